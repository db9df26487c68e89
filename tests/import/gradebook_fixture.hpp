#pragma once
// Gradebook files made and read by tql's own writer and reader, so that what the
// import builds is checked against what tql will make of it.

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/classbook.hpp"
#include "core/gradebook_file.hpp"
#include "core/prompter.hpp"
#include "import/gradebook_output.hpp"
#include "import/text_import.hpp"
#include "platform/clock.hpp"
#include "platform/drives.hpp"
#include "platform/faulty_files.hpp"
#include "platform/files.hpp"
#include "platform/raw_files.hpp"
#include "test_files.hpp"

namespace tql::import::testing {

inline std::string trimmedRight(std::string_view text)
{
    return std::string(text.substr(0, text.find_last_not_of(' ') + 1));
}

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

    // The bytes of a new gradebook of these records, as the import writes it.
    std::string newFileWith(const std::vector<ImportedRecord>& records)
    {
        EXPECT_EQ(writeStudents(files, drives, prompter, dir / "new.tql", Target::NewFile, records), 1);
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

    // Each student of the book as "name|ID|section", the name and the ID
    // without their trailing blanks.
    static std::vector<std::string> rosterLines(const core::ClassBook& book)
    {
        std::vector<std::string> rows;
        for (int i = 0; i < book.roster.count(); ++i)
            rows.push_back(trimmedRight(book.roster.getName(i)) + "|" + trimmedRight(book.roster.getId(i)) + "|" +
                           book.roster.getSection(i));
        return rows;
    }
    // The students tql loads from the gradebook of that name in the directory.
    std::vector<std::string> roster(const std::string& name) { return rosterLines(loaded(dir.read(name))); }
};

}  // namespace tql::import::testing
