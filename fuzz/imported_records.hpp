#pragma once
// What both class-list readers must give: records that tqlimport writes into a
// new gradebook and that tql then reads one for one, each with the name, ID
// and section the record holds.

#include <span>
#include <string>

#include "core/classbook.hpp"
#include "core/gradebook_file.hpp"
#include "core/prompter.hpp"
#include "core/roster_grid.hpp"
#include "core/student_record.hpp"
#include "fuzz_check.hpp"
#include "import/gradebook_output.hpp"
#include "import/text_import.hpp"
#include "memory_files.hpp"
#include "platform/clock.hpp"
#include "platform/drives.hpp"
#include "platform/files.hpp"

namespace tql::fuzzing {

inline void checkWrittenAndRead(std::span<const import::ImportedRecord> records)
{
    namespace record = core::record;
    MemoryFileSystem raw;
    platform::FileSystem files(raw);
    platform::NoDrives drives;
    platform::FixedClock clock;
    core::SilentPrompter quiet;
    const int written = import::writeStudents(files, drives, quiet, "class.tql", import::Target::NewFile, records);
    if (records.size() > static_cast<std::size_t>(core::kMaxStudents)) {
        check(written == 0, "more than 2000 students are refused");
        return;
    }
    check(written == 1, "the students are written");
    core::BookIo io{files, clock, drives, quiet};
    core::ClassBook book;
    book.bookFile.path = "class.tql";
    check(core::readGradebook(io, book, core::ReadMode::Inspect) == 1, "tql reads the new gradebook");
    check(book.roster.count() == static_cast<int>(records.size()), "one student for each record");
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto row = book.roster.row(static_cast<int>(i));
        for (core::RecordField f : {record::kName, record::kId, record::kSection})
            check(core::fieldText(row, f) == core::fieldText(records[i], f), "each field read as written");
    }
}

}  // namespace tql::fuzzing
