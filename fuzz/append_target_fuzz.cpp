// Any bytes as the gradebook tqlimport --append adds students to: the check
// and the append must end in a result, never a crash, and an append they let
// through must give a file tql reads with every student it read before,
// unchanged, and the new ones after them. A refused file is left as it was.
//
// Input: one byte, the number of students to add (1 to 4), then the file's bytes.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/classbook.hpp"
#include "core/gradebook_file.hpp"
#include "core/prompter.hpp"
#include "core/student_record.hpp"
#include "fuzz_check.hpp"
#include "import/gradebook_output.hpp"
#include "import/text_import.hpp"
#include "memory_files.hpp"
#include "platform/clock.hpp"
#include "platform/drives.hpp"
#include "platform/files.hpp"

namespace {

using namespace tql;
using tql::fuzzing::check;

// tql's load of the file: its result, and the book (blank rows still in it).
int loadAsTql(platform::FileSystem& files, const std::string& path, core::ClassBook& book)
{
    core::SilentPrompter quiet;
    platform::FixedClock clock;
    platform::NoDrives drives;
    core::BookIo io{files, clock, drives, quiet};
    book.bookFile.path = path;
    return core::readGradebook(io, book, core::ReadMode::Inspect);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    fuzzing::MemoryFileSystem raw;
    raw.put("class.tql", bytes);
    platform::FileSystem files(raw);

    std::vector<import::ImportedRecord> records;
    for (int i = 0; i <= data[0] % 4; ++i)
        records.push_back(import::recordOf({"Added " + std::to_string(i), std::to_string(9000 + i), " 1"}));

    const import::TargetCheck target = import::checkTarget(files, "class.tql", import::Target::Append);
    core::SilentPrompter quiet;
    platform::NoDrives drives;
    const int written = import::writeStudents(files, drives, quiet, "class.tql", import::Target::Append, records);
    if (target.refusal != core::Error::None || static_cast<std::size_t>(target.fit) < records.size()) {
        check(written == 0, "a refused target is not written");
        check(raw.get("class.tql") == bytes, "a refused target is left as it was");
        return 0;
    }
    check(written == 1, "an accepted target takes the students");

    core::ClassBook before;
    raw.put("before.tql", bytes);
    check(loadAsTql(files, "before.tql", before) == 1, "an accepted target loads in tql");
    core::ClassBook after;
    check(loadAsTql(files, "class.tql", after) == 1, "the appended file loads in tql");
    const int had = before.roster.count();
    check(after.roster.count() == had + static_cast<int>(records.size()), "tql reads every student, old and new");
    check(after.columnCount() == before.columnCount(), "the columns stay");
    for (int i = 0; i < had; ++i) {
        auto a = before.roster.row(i), b = after.roster.row(i);
        check(std::equal(a.begin(), a.end(), b.begin(), b.end()), "the old students are read as before");
    }
    for (std::size_t k = 0; k < records.size(); ++k) {
        const int row = had + static_cast<int>(k);
        check(after.roster.getName(row).starts_with("Added " + std::to_string(k)), "a new student is read as written");
    }
    return 0;
}
