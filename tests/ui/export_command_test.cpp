#include "ui/export_command.hpp"

#include <algorithm>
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
#include "core/gradebook_file.hpp"
#include "core/prompter.hpp"
#include "core/student_record.hpp"
#include "platform/clock.hpp"
#include "platform/drives.hpp"
#include "platform/files.hpp"
#include "platform/raw_files.hpp"
#include "test_files.hpp"

namespace tql::ui {
namespace {

struct Student {
    std::string name, id, section, average, grade;
    std::vector<std::string> scores;  // columns 0..4
};

// Five columns: 0 "Quiz" numeric of 10 points, 1 untitled, 2 "=SUM(A1)" a
// letter column, 3 in use by nobody, 4 "Lab" numeric.
core::ClassBook exportClassBook(const std::vector<Student>& students)
{
    core::ClassBook book;
    book.makeNew(30);
    book.columns()[0].title = "        Quiz";
    book.columns()[0].points = 10;
    book.columns()[2].title = "=SUM(A1)";
    book.columns()[2].type = "Let";
    book.columns()[4].title = "Lab";
    for (const Student& s : students) {
        core::StudentRecord r(30);
        r.setName(s.name);
        r.setId(s.id);
        r.setSection(s.section);
        r.setAverage(s.average);
        r.setGrade(s.grade);
        for (std::size_t k = 0; k < s.scores.size(); ++k) r.setScore(static_cast<int>(k), s.scores[k]);
        book.roster.appendRow(r.bytes());
    }
    return book;
}

const std::vector<Student> kStudents = {
    {"Lovelace, Ada", "1001", "1", " 91.50", "A-", {"   9.5", "L=  16", "    B+", "", "  85* "}},
    // CP437 0x81 is u-umlaut, 0x82 e-acute.
    {"M\x81ller, Jos\x82", "=1+1", "2", "   err", "", {"   L85", "    X ", "  c-  ", "", "E23456"}},
    {"O'Neil \"Pat\"", "-7", " ", "", "B", {"", "   92L", "     A", "", "    -5"}},
};

// A gradebook on disk for the command, made as tql saves one.
void saveClass(core::ClassBook& book, const std::string& path)
{
    platform::PosixFileSystem raw;
    platform::FileSystem files(raw);
    platform::FixedClock clock{{2026, 3, 14, 6, 9, 26, 53}};
    platform::NoDrives drives;
    core::SilentPrompter silent;
    core::BookIo io{files, clock, drives, silent};
    book.bookFile.path = path;
    ASSERT_EQ(core::writeGradebook(io, book), 1);
}

// The command: the gradebook is only read, the exit statuses say what happened.
TEST(ExportCommand, CommandReadsOnlyAndReportsFailures)
{
    tql::testing::TempDir dir;
    core::ClassBook book = exportClassBook(kStudents);
    saveClass(book, dir / "class.tql");
    const std::string before = dir.listing();

    std::ostringstream out, err;
    EXPECT_EQ(runExport({"canvas", dir / "CLASS.TQL", "-o", dir / "grades.csv"}, out, err), 0);
    EXPECT_EQ(dir.listing(), "class.tql grades.csv") << "no backup, no note file";
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find("E23456"), std::string::npos);
    EXPECT_EQ(dir.read("grades.csv"), core::exportClass(book, {core::ExportFormat::Canvas}).bytes);

    struct Failure {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    const Failure failures[] = {
        {{"excel", dir / "class.tql"}, 2, "usage"},
        {{"csv"}, 2, "usage"},
        {{"csv", dir / "class.tql", "-o"}, 2, "-o needs"},
        {{"csv", dir / "missing.tql"}, 1, "no such gradebook"},
        {{"csv", dir / "class.tql", "-o", dir / "no/such/dir/out.csv"}, 1, "cannot be written"},
        {{"canvas", dir / "class.tql", "--as-points"}, 2, "--as-points is for --export moodle"},
    };
    for (const Failure& f : failures) {
        std::ostringstream o, e;
        EXPECT_EQ(runExport(f.args, o, e), f.status) << f.says;
        const std::string said = e.str();
        EXPECT_NE(said.find(f.says), std::string::npos) << said;
        // One line says what went wrong (the warnings of a class read are others).
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n') - (said.find("E23456") != std::string::npos), 1)
            << said;
    }
    EXPECT_EQ(before, "class.tql");
}

unsigned modeOf(const std::string& path) { return static_cast<unsigned>(std::filesystem::status(path).permissions()) & 0777u; }

// The CSV never takes the place of the class or one of its files, whatever
// the name it is given; nothing is read, asked or written then.
TEST(ExportCommand, TheOutputIsNeverTheGradebookOrOneOfItsFiles)
{
    tql::testing::TempDir dir;
    core::ClassBook book = exportClassBook(kStudents);
    saveClass(book, dir / "s2.tql");
    dir.write("s2.tqn", "notes");
    dir.write("s2.bkh", "backup");
    std::filesystem::create_hard_link(dir / "s2.tql", dir / "linked.dat");
    std::filesystem::create_symlink("s2.tqn", dir / "notes.csv");
    const std::string gradebook = dir.read("s2.tql");
    const std::string before = dir.listing();

    for (const char* output : {"s2.tql", "S2.TQL", "s2.tqn", "S2.tqn", "s2.bkh", "s2.BKN", "s2.tq2", "linked.dat",
                               "notes.csv", "./s2.tql"}) {
        std::ostringstream out, err;
        EXPECT_EQ(runExport({"csv", dir / "s2.tql", "-o", dir / output}, out, err), 1) << output;
        EXPECT_NE(err.str().find("is a file of the gradebook"), std::string::npos) << err.str();
    }
    EXPECT_EQ(dir.read("s2.tql"), gradebook);
    EXPECT_EQ(dir.read("s2.tqn"), "notes");
    EXPECT_EQ(dir.read("s2.bkh"), "backup");
    EXPECT_EQ(dir.listing(), before);

    std::ostringstream out, err;
    EXPECT_EQ(runExport({"csv", dir / "s2.tql", "-o", dir / "s2.csv"}, out, err), 0) << err.str();
}

// Written, but not whole: a student Moodle cannot match is left out, named,
// and the status says so; the same class goes to Canvas whole.
TEST(ExportCommand, AStudentLeftOutEndsInStatusThree)
{
    tql::testing::TempDir dir;
    std::vector<Student> students = kStudents;
    students[0].id.clear();
    core::ClassBook book = exportClassBook(students);
    saveClass(book, dir / "class.tql");
    std::ostringstream out, err;
    EXPECT_EQ(runExport({"moodle", dir / "class.tql", "-o", dir / "moodle.csv", "--as-points"}, out, err), 3);
    EXPECT_NE(err.str().find("tql: Lovelace, Ada: no ID number: the row is left out"), std::string::npos) << err.str();
    EXPECT_EQ(dir.read("moodle.csv"), core::exportClass(book, {core::ExportFormat::Moodle, true}).bytes);
    std::ostringstream o, e;
    EXPECT_EQ(runExport({"canvas", dir / "class.tql"}, o, e), 0) << e.str();
    EXPECT_EQ(o.str(), core::exportClass(book, {core::ExportFormat::Canvas}).bytes);
}

// A gradebook is named as tql takes a name to open: without an extension it
// is NAME.tql, with another it is refused.
TEST(ExportCommand, TakesTheGradebookNameAsTqlDoes)
{
    tql::testing::TempDir dir;
    core::ClassBook book = exportClassBook(kStudents);
    saveClass(book, dir / "sample.tql");
    std::ostringstream out, err;
    EXPECT_EQ(runExport({"csv", dir / "sample"}, out, err), 0) << err.str();
    EXPECT_EQ(out.str(), core::exportClass(book, {core::ExportFormat::Csv}).bytes);

    dir.write("sample.txt", dir.read("sample.tql"));
    std::ostringstream o, e;
    EXPECT_EQ(runExport({"csv", dir / "sample.txt"}, o, e), 1);
    EXPECT_NE(e.str().find("File extension must be .TQL!"), std::string::npos) << e.str();
    EXPECT_EQ(o.str(), "");
}

// The CSV holds the class in plain text: it is as private as the gradebook,
// whatever the umask, and an older export of it is made as private too.
TEST(ExportCommand, TheCsvIsAsPrivateAsTheGradebook)
{
    tql::testing::TempDir dir;
    core::ClassBook book = exportClassBook(kStudents);
    saveClass(book, dir / "class.tql");
    const ::mode_t umask = ::umask(022);
    struct Case {
        unsigned gradebook;
        bool csvExists;  // 0644 before the export
        unsigned csv;
    };
    for (const Case& c : {Case{0600, false, 0600}, Case{0640, false, 0640}, Case{0600, true, 0600},
                          Case{0644, false, 0644}, Case{0660, true, 0640}}) {
        std::filesystem::remove(dir / "out.csv");
        if (c.csvExists) {
            dir.write("out.csv", "old");
            ::chmod((dir / "out.csv").c_str(), 0644);
        }
        ::chmod((dir / "class.tql").c_str(), c.gradebook);
        std::ostringstream out, err;
        EXPECT_EQ(runExport({"csv", dir / "class.tql", "-o", dir / "out.csv"}, out, err), 0) << err.str();
        EXPECT_EQ(modeOf(dir / "out.csv"), c.csv) << std::oct << c.gradebook << " " << c.csvExists;
    }
    ::umask(umask);
}

// A protected gradebook asks on the terminal, without echo; a wrong password
// and a missing terminal are refusals (status 2).
TEST(ExportCommand, AProtectedGradebookAsksOnTheTerminal)
{
    tql::testing::TempDir dir;
    core::ClassBook book = exportClassBook(kStudents);
    book.cipher.turnOn(core::CipherState::normalForm("Secret"));
    saveClass(book, dir / "class.tql");
    const std::vector<std::string> args{"csv", dir / "class.tql", "-o", dir / "out.csv"};

    // The export in a child; what it says on err lands in err.txt. With typed
    // given it runs on a terminal of its own and the text is typed there.
    auto exportInChild = [&](const char* typed) {
        int master = -1;
        const pid_t child = typed ? ::forkpty(&master, nullptr, nullptr, nullptr) : ::fork();
        if (child == 0) {
            if (!typed) ::setsid();  // no terminal at all
            std::ostringstream out, err;
            const int status = runExport(args, out, err);
            dir.write("err.txt", err.str());
            std::_Exit(status);
        }
        std::string prompt;
        if (typed) {
            char c = 0;
            while (prompt.find(": ") == std::string::npos && ::read(master, &c, 1) == 1) prompt += c;
            const std::string line = std::string(typed) + "\r";
            EXPECT_EQ(::write(master, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        if (master >= 0) ::close(master);
        if (typed) {
            EXPECT_NE(prompt.find("Password for"), std::string::npos) << prompt;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(exportInChild(nullptr), 2);
    EXPECT_NE(dir.read("err.txt").find("no terminal"), std::string::npos) << dir.read("err.txt");
    EXPECT_EQ(exportInChild("wrong"), 2);
    EXPECT_NE(dir.read("err.txt").find("Password does not match file!"), std::string::npos);
    EXPECT_FALSE(dir.has("out.csv"));
    ::chmod(args[1].c_str(), 0644);
    EXPECT_EQ(exportInChild("  secret "), 0);
    EXPECT_EQ(modeOf(dir / "out.csv"), 0600u) << "a protected class's CSV is its owner's alone";
    EXPECT_EQ(dir.read("out.csv"), core::exportClass(book, {core::ExportFormat::Csv}).bytes);
}

}  // namespace
}  // namespace tql::ui
