#pragma once
// Gradebook files made and read by tql's own writer and reader, so that what the
// import builds is checked against what tql will make of it.

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/classbook.hpp"
#include "core/gradebook_file.hpp"
#include "core/prompter.hpp"
#include "import/gradebook_output.hpp"
#include "import/text_import.hpp"
#include "import/tqlimport.hpp"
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

// tqlimport's command line with these arguments after the program's name.
inline ImportCommandLine commandLine(std::vector<std::string> args)
{
    args.insert(args.begin(), "tqlimport");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    return parseImportCommandLine(static_cast<int>(argv.size()), argv.data());
}

// tqlimport's imports from the command line, on the fixture's files.
class CommandLineTest : public GradebookTest {
protected:
    std::ostringstream out, err;  // its standard output and standard error, of the last import

    // The import these arguments name, which must be a right command line
    // for that run; its exit status.
    int import(std::vector<std::string> args, ImportCommandLine::Run run)
    {
        const ImportCommandLine line = commandLine(std::move(args));
        EXPECT_EQ(line.error, "");
        EXPECT_EQ(line.run, run);
        out.str({});
        err.str({});
        return run == ImportCommandLine::Run::Scores ? runScoresImport(line, files, drives, clock, out, err)
                                                     : runCsvImport(line, files, drives, clock, out, err);
    }
};

}  // namespace tql::import::testing
