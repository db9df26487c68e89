/*
 * Runs the whole score import on real files in a test directory: a gradebook and a CSV are
 * written, the import runs with command-line arguments, and its status, messages and the files
 * left behind are checked. The status is 0 when all went in, 3 when the gradebook was written but
 * some rows were not, 1 when a check stopped it, and 2 when the password was not had. To see what
 * was stored, the tests load class.tql again and read single cells. The file as it was before a
 * successful run is looked for in class.bkh.
 */
#include "import/scores_import.hpp"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/class_export.hpp"
#include "core/journal.hpp"
#include "core/sample_class.hpp"
#include "core/score_columns.hpp"
#include "core/score_values.hpp"
#include "core/student_record.hpp"
#include "core/text.hpp"
#include "gradebook_fixture.hpp"
#include "import/tqlimport.hpp"
#include "platform/file_lock.hpp"

namespace tql::import {
namespace {

// The test directory, the output streams, the clock and the file system come from the base
// fixture; this class adds ways to make gradebooks and to look into them.
class ScoresImportTest : public testing::CommandLineTest {
protected:
    // Hides the base's import so that each call here runs the scores import and not another kind.
    int import(std::vector<std::string> args) { return CommandLineTest::import(std::move(args), ImportCommandLine::Run::Scores); }

    // A class of these students ("name|id"), 30 columns, the first filled.
    std::string classOf(const std::vector<std::pair<std::string, std::string>>& students, int filled = 1)
    {
        // Columns are filled from the left, so the first free one is number filled, counted from
        // 0. With 30 filled, none is free.
        core::ClassBook book;
        book.makeNew(30);
        for (const auto& [name, id] : students) {
            core::StudentRecord r(30);
            r.setName(name);
            r.setId(id);
            // A stored score is six characters wide and right-justified, hence the five blanks.
            for (int k = 0; k < filled; ++k) r.setScore(k, "     7");
            book.roster.appendRow(r.bytes());
        }
        return savedAgain(book);
    }

    // The bytes tql writes for a book loaded from elsewhere.
    std::string savedAgain(core::ClassBook& book)
    {
        book.bookFile.onDisk = std::nullopt;
        return saved(book);
    }

    // Students and columns count from 0 here, while the program's messages count columns from 1:
    // cell(back, 0, 1) is in the column reported as 2.
    static std::string cell(const core::ClassBook& book, int i, int k)
    {
        return std::string(core::fieldText(book.roster.row(i), core::record::score(k)));
    }
};

// tql's csv export read back into the class without those columns gives
// the same cells but for the marks the export takes off.
TEST_F(ScoresImportTest, ACsvExportReadBackGivesTheSameCells)
{
    // Four cells are planted that the sample may not have: two with marks around a number, one
    // marked E, and one excused.
    core::ClassBook sample = core::sampleClass(dir.path().string());
    core::setFieldText(sample.roster.mutableRow(0), core::record::score(0), "L=   9");
    core::setFieldText(sample.roster.mutableRow(1), core::record::score(1), "  85* ");
    core::setFieldText(sample.roster.mutableRow(2), core::record::score(3), "E23456");
    core::setFieldText(sample.roster.mutableRow(3), core::record::score(4), "     X");
    // Original and emptied are both loaded from saved bytes, so they differ only by the columns
    // cleared below and not by anything saving does to a book.
    const core::ClassBook original = loaded(savedAgain(sample));
    dir.write("scores.csv", core::exportClass(original, {core::ExportFormat::Csv}).bytes);

    core::ClassBook emptied = loaded(savedAgain(sample));
    // The columns in use have to be noted before they are cleared; afterwards the book no longer
    // tells which they were.
    const core::ColumnSelection inUse = core::ColumnsInUse(emptied);
    std::vector<int> used;
    for (int k = 0; k < emptied.columnCount(); ++k)
        if (inUse[static_cast<std::size_t>(k)]) used.push_back(k);
    // With too few columns the loops below would compare next to nothing and still pass.
    ASSERT_GE(used.size(), 5u);
    for (const int k : used) core::clearColumn(emptied, k);
    const std::string before = savedAgain(emptied);
    dir.write("class.tql", before);

    EXPECT_EQ(import({"--scores", dir / "scores.csv", dir / "class.tql"}), 0) << err.str();
    // The count follows the sample, but the list of numbers is written out: a sample class with
    // other than ten columns in use needs this line changed.
    EXPECT_EQ(out.str(), std::to_string(used.size()) + " score columns (1, 2, 3, 4, 5, 6, 7, 8, 9, 10) written to " +
                             dir / "class.tql" + " for 30 students\n");
    EXPECT_EQ(dir.read("class.bkh"), before) << "the old file is kept";
    const core::ClassBook back = loaded(dir.read("class.tql"));
    ASSERT_EQ(back.roster.count(), original.roster.count());
    // The import fills free columns from the first one on, so column used[c] of the original comes
    // back as column c, even if there were gaps between the columns in use.
    for (std::size_t c = 0; c < used.size(); ++c) {
        const core::ScoreInfo& was = *original.column(used[c]);
        const core::ScoreInfo& is = *back.column(static_cast<int>(c));
        EXPECT_EQ(is.title, was.title);
        EXPECT_EQ(is.type, was.type);
        // A letter column's points come back as the export writes them: its
        // scale's top, as the averages read it.
        if (was.isLetterColumn()) EXPECT_EQ(static_cast<float>(is.points), core::columnPoints(was, original.letterGrades));
        else EXPECT_EQ(is.points, was.points);
        for (int i = 0; i < back.roster.count(); ++i) {
            // The marks are lost in the export, and the number is then justified anew: "  85* "
            // comes back as "    85". A cell marked E comes back blank.
            std::string expected = cell(original, i, used[c]);
            if (expected == "L=   9") expected = "     9";
            if (expected == "  85* ") expected = "    85";
            if (expected == "E23456") expected = "";
            if (core::trimBlanks(expected) == "x") expected = "     X";  // the export's excused is X
            EXPECT_EQ(cell(back, i, static_cast<int>(c)), expected) << "student " << i << ", column " << used[c];
        }
    }
}

// By ID first, then by name where the row or the student has no ID; the
// rows that find nobody, or several, or one student twice are named and not
// written: the status says the gradebook is not whole.
TEST_F(ScoresImportTest, RowsFindTheirStudentsByIdThenByName)
{
    // Two students share the name Baker, Bill and differ only by ID, and Müller has no ID, so a
    // row can reach him only by name.
    dir.write("class.tql", classOf({{"Abbott, Anne", "1001"},
                                    {"M\x81ller, Jos\x82", ""},
                                    {"Baker, Bill", "1003"},
                                    {"Baker, Bill", "1004"},
                                    {"Clark, Cy", "1005"}}));
    // The header is row 1, so Anne Abbott is on row 2 and the two Bakers' row is row 4, as the
    // messages below count them.
    dir.write("scores.csv", "Name,ID,Quiz\n"
                            "Anne Abbott,1001,9\n"        // the ID: the name may differ
                            "\"MULLER, Jose\",,8\n"       // the name, case and accents aside
                            "\"Baker, Bill\",,7\n"        // two Bakers: neither
                            "\"Student, Test\",,0\n"      // Canvas's own: left out, not counted
                            "\"Nobody, Ned\",9999,6\n"    // no such student
                            "\"Clark, Cy\",1005,5\n"      // Clark twice: neither row
                            "Cy Clark,1005,4\n");
    // Status 3 and not 1: the rows that found their student are written although others were left
    // out.
    EXPECT_EQ(import({"--scores", dir / "scores.csv", "--name", "Name", "--id", "ID", "--points", "10",
                      dir / "class.tql"}),
              3);
    // Column 2, because classOf has filled the first; the two students are Abbott and Müller.
    EXPECT_EQ(out.str(), "1 score column (2) written to " + dir / "class.tql" + " for 2 students\n");
    // Each line is looked for by itself, so neither the order of the messages nor the text around
    // them matters. Both of Clark's rows must be named, not just the second.
    const std::string said = err.str();
    for (const char* line : {"row 4 (Baker, Bill): more than one student has this ID or name",
                             "row 5 (Student, Test) is Canvas's test student: left out",
                             "row 6 (Nobody, Ned): no student of the gradebook has this ID or name",
                             "row 7 (Clark, Cy): Clark, Cy is on more than one row",
                             "row 8 (Cy Clark): Clark, Cy is on more than one row"})
        EXPECT_NE(said.find(line), std::string::npos) << line << "\n" << said;
    const core::ClassBook back = loaded(dir.read("class.tql"));
    EXPECT_EQ(cell(back, 0, 1), "     9");
    EXPECT_EQ(cell(back, 1, 1), "     8");
    // Both Bakers and Clark stay blank: a doubtful row writes nothing, not even the first of two
    // scores for one student.
    for (int i = 2; i < 5; ++i) EXPECT_EQ(cell(back, i, 1), "") << i;
    EXPECT_EQ(core::trimBlanks(back.column(1)->title), "Quiz");
    EXPECT_EQ(back.column(1)->points, 10.0);
    EXPECT_EQ(cell(back, 0, 0), "     7") << "the class's own columns stay";
}

// Every check comes before anything is written: the gradebook, its backup
// and its notes stay as they were.
TEST_F(ScoresImportTest, NothingIsWrittenWhenACheckFails)
{
    // All 30 columns are filled here, which leaves no room for even one new score column.
    const std::string full = classOf({{"Abbott, Anne", "1001"}}, 30);
    const std::string one = classOf({{"Abbott, Anne", "1001"}});
    dir.write("full.tql", full);
    dir.write("class.tql", one);
    dir.write("scores.csv", "Name,ID,Quiz\nAbbott,1001,9\n");
    dir.write("strangers.csv", "Name,ID,Quiz\nNobody,9,9\n");
    dir.write("text.csv", "Name,ID,Quiz\nAbbott,1001,absent\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        // Only a part of the message, looked for within the error output.
        std::string says;
    };
    // Each case fails at one check: no free column, no known student, text in a named column, no
    // points, no gradebook, no sheet.
    const Case cases[] = {
        {{"--scores", dir / "scores.csv", "--name", "Name", "--id", "ID", "--points", "10", dir / "full.tql"}, 1,
         "the sheet has 1 score columns and the gradebook 0 free: nothing was written"},
        {{"--scores", dir / "strangers.csv", "--name", "Name", "--id", "ID", "--points", "10", dir / "class.tql"}, 1,
         "no row is a student of the gradebook: nothing was written"},
        {{"--scores", dir / "text.csv", "--name", "Name", "--id", "ID", "--columns", "Quiz", "--points", "10",
          dir / "class.tql"},
         1, "the column \"Quiz\" holds text, not scores"},
        {{"--scores", dir / "scores.csv", "--name", "Name", "--id", "ID", dir / "class.tql"}, 1, "--points N"},
        {{"--scores", dir / "scores.csv", "--name", "Name", "--id", "ID", "--points", "10", dir / "none.tql"}, 1,
         "no such gradebook"},
        {{"--scores", dir / "none.csv", "--name", "Name", dir / "class.tql"}, 1, "No such file or directory"},
    };
    // Taken after the five files are written and compared after each run, so a backup or a
    // leftover temporary file would show. The contents are compared separately below.
    const std::string listing = dir.listing();
    for (const Case& c : cases) {
        EXPECT_EQ(import(c.args), c.status) << c.says;
        EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(dir.listing(), listing);
    }
    EXPECT_EQ(dir.read("full.tql"), full);
    EXPECT_EQ(dir.read("class.tql"), one);

    // Open in tql, or with changes tql has not saved: not written either.
    dir.write("list.csv", "Name,ID,Quiz\nAbbott,1001,9\n");
    // The journal's content does not matter for this check; that it lies beside the gradebook is
    // enough.
    dir.write(std::filesystem::path(core::journalBeside(dir / "class.tql")).filename().string(), "journal");
    EXPECT_EQ(import({"--scores", dir / "list.csv", "--name", "Name", "--points", "10", dir / "class.tql"}), 1);
    EXPECT_NE(err.str().find("tql has changes to it that are not saved"), std::string::npos) << err.str();
    // The journal has to go first, or the next refusal could come from it and not from the lock.
    std::filesystem::remove(core::journalBeside(dir / "class.tql"));
    // A second file system object over the same files plays the other tql, with process 100 as the
    // holder of the lock.
    platform::FileSystem tql{faulty};
    tql.locks().setIdentity({100, "ann", "school.example.org", clock.now()});
    // The importer's own side is told that process 100 is running, so the lock counts as held and
    // not as left behind.
    files.locks().setProcessProbe([](long pid, std::int64_t) { return pid == 100; });
    ASSERT_EQ(tql.locks().acquire(dir / "class.tql", clock.now()), platform::LockResult::Taken);
    EXPECT_EQ(import({"--scores", dir / "list.csv", "--name", "Name", "--points", "10", dir / "class.tql"}), 1);
    // The host name is shown only up to its first dot: school.example.org gives ann@school.
    EXPECT_NE(err.str().find("File in use by ann@school"), std::string::npos) << err.str();
    EXPECT_EQ(dir.read("class.tql"), one);
}

// A protected gradebook asks for its password on the terminal and is written
// enciphered, its owner's permissions kept; without a terminal, or with the
// wrong password, it is refused as tql --export refuses it.
TEST_F(ScoresImportTest, AProtectedGradebookAsksForItsPassword)
{
    // The book is built unprotected, loaded, and enciphered only by the second save, after the
    // cipher is turned on.
    core::ClassBook book = loaded(classOf({{"Abbott, Anne", "1001"}}));
    book.cipher.turnOn(core::CipherState::normalForm("Secret"));
    const std::string enciphered = savedAgain(book);
    // The mode set next, 0640, differs from the 0644 a new file commonly gets, so a rewrite that
    // forgot the old permissions would show.
    dir.write("class.tql", enciphered);
    ::chmod((dir / "class.tql").c_str(), 0640);
    dir.write("scores.csv", "Name,ID,Quiz\nAbbott,1001,9\n");
    const ImportCommandLine line = testing::commandLine(
        {"--scores", dir / "scores.csv", "--name", "Name", "--id", "ID", "--points", "10", dir / "class.tql"});
    // Runs the import in a child process, since a process's controlling terminal cannot be swapped
    // within the test itself. With a password the child gets a pseudo-terminal and the test types
    // at its other end; with nullptr it has no terminal. Returns the child's exit status.
    auto importInChild = [&](const char* typed) {
        int master = -1;
        const pid_t child = typed ? ::forkpty(&master, nullptr, nullptr, nullptr) : ::fork();
        if (child == 0) {
            // A new session starts without a controlling terminal. Without this the child would
            // inherit the one the tests were started from and could wait there for a password.
            if (!typed) ::setsid();  // no terminal at all
            // The child has its own copy of memory, so its messages can reach the test only
            // through a file; err.txt is written anew by each run.
            std::ostringstream o, e;
            const int status = runScoresImport(line, files, drives, clock, o, e);
            dir.write("err.txt", e.str());
            // Leaves at once, without running the test program's exit handlers or going on with
            // the remaining tests in the child.
            std::_Exit(status);
        }
        if (typed) {
            // The reply is held back until the prompt has come, so it is not typed before the
            // child asks. If the child ends without asking, read fails and the loop stops instead
            // of hanging.
            std::string prompt;
            char c = 0;
            while (prompt.find(": ") == std::string::npos && ::read(master, &c, 1) == 1) prompt += c;
            // A carriage return is what the Enter key sends on a terminal.
            const std::string reply = std::string(typed) + "\r";
            EXPECT_EQ(::write(master, reply.data(), reply.size()), static_cast<ssize_t>(reply.size()));
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // The terminal is closed only after the child has ended; closing it earlier would hang up
        // on a child still at work.
        if (master >= 0) ::close(master);
        // A child killed by a signal gives -1, which matches none of the statuses expected below.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(importInChild(nullptr), 2);
    EXPECT_NE(dir.read("err.txt").find("no terminal"), std::string::npos) << dir.read("err.txt");
    EXPECT_EQ(importInChild("wrong"), 2);
    EXPECT_NE(dir.read("err.txt").find("Password does not match file!"), std::string::npos);
    // After both refusals the file is byte for byte the same, and no backup has been made.
    EXPECT_EQ(dir.read("class.tql"), enciphered);
    EXPECT_FALSE(dir.has("class.bkh"));

    // The password was set as "Secret" and is typed in small letters: its case does not count.
    EXPECT_EQ(importInChild("secret"), 0) << dir.read("err.txt");
    // The backup holds the old enciphered bytes, so the names are not left readable there either.
    EXPECT_EQ(dir.read("class.bkh"), enciphered);
    EXPECT_EQ(static_cast<unsigned>(std::filesystem::status(dir / "class.tql").permissions()) & 0777u, 0640u);
    EXPECT_EQ(dir.read("class.tql").find("Abbott"), std::string::npos) << "the students stay enciphered";
    core::ClassBook back;
    back.cipher.turnOn(core::CipherState::normalForm("Secret"));
    back.bookFile.path = dir / "class.tql";
    // Answers the password question without a terminal, so the enciphered file can be read back
    // within the test process.
    struct Answers final : core::Prompter {
        void message(std::string_view, std::string_view) override {}
        int askYesNo(std::string_view, std::string_view) override { return 0; }
        bool askPassword(std::uint16_t stored, core::CipherState& cipher) override
        {
            return cipher.tryPassword("Secret", stored);
        }
        void status(std::string_view, core::StatusKind) override {}
        void alertTone() override {}
        bool floppyReady(char) override { return false; }
    } answers;
    core::BookIo withPassword{files, clock, drives, answers};
    // The read must succeed before a cell is looked at; otherwise the roster might have no row 0.
    ASSERT_EQ(core::readGradebook(withPassword, back, core::ReadMode::Inspect), 1);
    EXPECT_EQ(cell(back, 0, 1), "     9");
}

}  // namespace
}  // namespace tql::import
