#pragma once
// Gradebook files made and read by tql's own writer and reader, so that what the
// import builds is checked against what tql will make of it.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/classbook.hpp"
#include "core/gradebook_file.hpp"
#include "core/gradebook_records.hpp"
#include "core/prompter.hpp"
#include "core/record_file.hpp"
#include "import/text_import.hpp"
#include "platform/clock.hpp"
#include "platform/drives.hpp"
#include "platform/faulty_files.hpp"
#include "platform/files.hpp"
#include "platform/raw_files.hpp"
#include "test_files.hpp"

namespace tql::import::testing {

class GradebookTest : public ::testing::Test {
protected:
    tql::testing::TempDir dir;
    platform::PosixFileSystem posix;
    platform::FaultyFileSystem faulty{posix};  // a disk that fails when a test says so
    platform::FileSystem files{faulty};
    platform::FixedClock clock;
    platform::NoDrives drives;
    core::SilentPrompter prompter;
    core::BookIo io{files, clock, drives, prompter};

    // A new gradebook of these records, put together as the import does it.
    std::string newFileWith(const std::vector<ImportedRecord>& records)
    {
        core::RecordFile file(files, drives, prompter);
        EXPECT_EQ(file.open(dir / "new.tql", core::RecordFile::Mode::Write), 1);
        core::GradebookRecords out(file);
        out.writeHead(newGradebookHead());
        out.writeEndMarker();
        out.writeStudentHeading();
        for (const ImportedRecord& r : records) out.writeStudent(r);
        out.writeEndMarker();
        EXPECT_EQ(file.close(), 1);
        return dir.read("new.tql");
    }

    // The bytes tql writes for the book.
    std::string saved(core::ClassBook& book)
    {
        book.bookFile.path = dir / "saved.tql";
        EXPECT_EQ(core::writeGradebook(io, book), 1);
        return dir.read("saved.tql");
    }

    // The book tql loads from these bytes, its blank rows dropped as after every load.
    core::ClassBook loaded(const std::string& bytes)
    {
        dir.write("loaded.tql", bytes);
        core::ClassBook book;
        book.bookFile.path = dir / "loaded.tql";
        EXPECT_EQ(core::readGradebook(io, book), 1);
        book.roster.deleteBlankRows();
        return book;
    }
};

}  // namespace tql::import::testing
