/*
 * Checks the CSV export of a gradebook from two sides: the text exportClass returns for each
 * layout, and the runExport command with its exit statuses, messages and files. Cells are compared
 * only after Python's csv module has parsed the text, so quoting is judged by an independent
 * reader and python3 must be on the path. exportClassBook builds the same class from kStudents for
 * each test. The command tests save that class with writeGradebook first, then compare the file
 * written with what exportClass gives for the book in memory.
 */
#include "ui/csv_export.hpp"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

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

using Rows = std::vector<std::vector<std::string>>;

// The file read back by Python's csv module: each row's cells, as the module
// sees them. Cells are passed back separated by US and rows by RS, bytes as they are.
Rows parsedByPython(const tql::testing::TempDir& dir, const std::string& csv)
{
    dir.write("export.csv", csv);
    // The script stands in single quotes for the shell, so it must contain none itself. newline=""
    // leaves CR LF to the csv module, and the strict settings turn bad UTF-8 or bad quoting into a
    // failed exit status. The slash binds tighter than the plus, so the path is complete before it
    // is appended as sys.argv[1].
    const std::string command = "python3 -c '"
                                "import csv, sys\n"
                                "with open(sys.argv[1], newline=\"\", encoding=\"utf-8\", errors=\"strict\") as f:\n"
                                "    rows = list(csv.reader(f, strict=True))\n"
                                "sys.stdout.write(\"\\x1e\".join(\"\\x1f\".join(r) for r in rows))\n"
                                "' " + dir / "export.csv";
    FILE* p = ::popen(command.c_str(), "r");
    // ASSERT_NE cannot be used in a function that returns a value, so the lines below test p again
    // before using it.
    EXPECT_NE(p, nullptr);
    std::string out;
    char buffer[4096];
    for (std::size_t n; p && (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    // pclose gives the wait status, which is 0 only if the script ran through; a parse error in
    // Python therefore shows here.
    EXPECT_EQ(p ? ::pclose(p) : -1, 0) << "python3 could not parse the export";
    Rows rows;
    std::size_t start = 0;
    // Empty output gives no rows at all. Otherwise a US b RS c becomes {{a, b}, {c}}, and an RS at
    // the very end still adds a last row of one empty cell, which is why start may equal the size.
    while (start <= out.size() && !out.empty()) {
        std::size_t end = out.find('\x1e', start);
        const std::string line = out.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::vector<std::string> cells;
        std::size_t c = 0;
        for (;;) {
            std::size_t sep = line.find('\x1f', c);
            cells.push_back(line.substr(c, sep == std::string::npos ? std::string::npos : sep - c));
            if (sep == std::string::npos) break;
            c = sep + 1;
        }
        rows.push_back(cells);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return rows;
}

struct Student {
    std::string name, id, section, average, grade;
    std::vector<std::string> scores;  // columns 0..4
};

// Five columns: 0 "Quiz" numeric of 10 points, 1 untitled, 2 "=SUM(A1)" a
// letter column, 3 in use by nobody, 4 "Lab" numeric.
core::ClassBook exportClassBook(const std::vector<Student>& students)
{
    // Thirty columns, though the tests touch only five. The points of columns 1 and 4 are left as
    // makeNew sets them, and the export is expected to show 100 for both.
    core::ClassBook book;
    book.makeNew(30);
    book.columns()[0].title = "        Quiz";
    book.columns()[0].points = 10;
    book.columns()[2].title = "=SUM(A1)";
    book.columns()[2].type = "Let";
    book.columns()[4].title = "Lab";
    for (const Student& s : students) {
        // Made for the same 30 columns as the book, because appendRow takes the record as raw
        // bytes.
        core::StudentRecord r(30);
        r.setName(s.name);
        r.setId(s.id);
        r.setSection(s.section);
        r.setAverage(s.average);
        r.setGrade(s.grade);
        // Scores past the end of the list are not set.
        for (std::size_t k = 0; k < s.scores.size(); ++k) r.setScore(static_cast<int>(k), s.scores[k]);
        book.roster.appendRow(r.bytes());
    }
    return book;
}

// Each row brings its own hard cases: a comma in the name and scores with extra marks ("L=  16"
// must come out as 16, "  85* " as 85); CP437 letters, an ID that looks like a formula and the
// entry E23456, which gives an empty cell and a warning; quotes, a negative ID and a name without
// a comma. The fourth score is empty in every row, which keeps column 3 unused.
const std::vector<Student> kStudents = {
    {"Lovelace, Ada", "1001", "1", " 91.50", "A-", {"   9.5", "L=  16", "    B+", "", "  85* "}},
    // CP437 0x81 is u-umlaut, 0x82 e-acute.
    {"M\x81ller, Jos\x82", "=1+1", "2", "   err", "", {"   L85", "    X ", "  c-  ", "", "E23456"}},
    {"O'Neil \"Pat\"", "-7", " ", "", "B", {"", "   92L", "     A", "", "    -5"}},
};

TEST(CsvExport, EachLayoutReadsBackCellByCell)
{
    tql::testing::TempDir dir;
    const core::ClassBook book = exportClassBook(kStudents);
    struct Case {
        ExportFormat format;
        Rows expected;
        std::size_t warnings;
    };
    // Column 3 has no title and no entry, so no layout lists it; column 1 has entries and is
    // headed by its number, Score 2. A leading = gets an apostrophe, while -7 and -5 stay as they
    // are. X stays X in Csv, becomes EX in Canvas and an empty cell in Moodle. Moodle has no
    // points row and splits the name at the comma; a name without one goes whole into the last
    // name.
    const Case cases[] = {
        {ExportFormat::Csv,
         {{"Name", "ID", "Section", "Average", "Grade", "Quiz", "Score 2", "'=SUM(A1)", "Lab"},
          {"Points Possible", "", "", "", "", "10", "100", "4", "100"},
          {"Lovelace, Ada", "1001", "1", "91.50", "A-", "9.5", "16", "B+", "85"},
          {"M\u00fcller, Jos\u00e9", "'=1+1", "2", "err", "", "85", "X", "c-", ""},
          {"O'Neil \"Pat\"", "-7", "", "", "B", "", "92", "A", "-5"}},
         1},
        {ExportFormat::Canvas,
         {{"Student", "ID", "SIS User ID", "SIS Login ID", "Section", "Quiz", "Score 2", "'=SUM(A1)", "Lab"},
          {"Points Possible", "", "", "", "", "10", "100", "4", "100"},
          {"Lovelace, Ada", "", "1001", "", "1", "9.5", "16", "B+", "85"},
          {"M\u00fcller, Jos\u00e9", "", "'=1+1", "", "2", "85", "EX", "c-", ""},
          {"O'Neil \"Pat\"", "", "-7", "", "", "", "92", "A", "-5"}},
         1},
        {ExportFormat::Moodle,
         {{"First name", "Last name", "ID number", "Quiz", "Score 2", "'=SUM(A1)", "Lab"},
          {"Ada", "Lovelace", "1001", "9.5", "16", "B+", "85"},
          {"Jos\u00e9", "M\u00fcller", "'=1+1", "85", "", "c-", ""},
          {"", "O'Neil \"Pat\"", "-7", "", "92", "A", "-5"}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        std::vector<std::string> warnings;
        const std::string csv = exportClass(book, c.format, warnings);
        EXPECT_EQ(parsedByPython(dir, csv), c.expected);
        // ASSERT, because warnings[0] is read next.
        ASSERT_EQ(warnings.size(), c.warnings);
        EXPECT_NE(warnings[0].find("M\u00fcller, Jos\u00e9, Lab"), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("E23456"), std::string::npos);
        // Every line ends in CR LF; no byte-order mark.
        EXPECT_EQ(csv.substr(csv.size() - 2), "\r\n");
        EXPECT_NE(csv.substr(0, 3), "\xEF\xBB\xBF");
        // The two positions agree only if the first line feed has a CR right before it; if there
        // is no line feed at all, npos is compared with 0 and the check fails.
        EXPECT_EQ(csv.find('\n'), csv.find("\r\n") + 1);
    }
}

// The command: the gradebook is only read, the exit statuses say what happened.
TEST(CsvExport, CommandReadsOnlyAndReportsFailures)
{
    tql::testing::TempDir dir;
    core::ClassBook book = exportClassBook(kStudents);
    platform::PosixFileSystem raw;
    platform::FileSystem files(raw);
    platform::FixedClock clock{{2026, 3, 14, 6, 9, 26, 53}};
    platform::NoDrives drives;
    core::SilentPrompter silent;
    core::BookIo io{files, clock, drives, silent};
    book.bookFile.path = dir / "class.tql";
    ASSERT_EQ(core::writeGradebook(io, book), 1);
    const std::string before = dir.listing();

    std::ostringstream out, err;
    // The file is class.tql but is asked for as CLASS.TQL: the command must find it whatever the
    // case. A warning alone leaves the status at 0.
    EXPECT_EQ(runExport({"canvas", dir / "CLASS.TQL", "-o", dir / "grades.csv"}, out, err), 0);
    EXPECT_EQ(dir.listing(), "class.tql grades.csv") << "no backup, no note file";
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find("E23456"), std::string::npos);
    std::vector<std::string> ignored;
    EXPECT_EQ(dir.read("grades.csv"), exportClass(book, ExportFormat::Canvas, ignored));

    struct Failure {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    // Mistakes in the arguments give 2, files that cannot be found or written give 1.
    const Failure failures[] = {
        {{"excel", dir / "class.tql"}, 2, "usage"},
        {{"csv"}, 2, "usage"},
        {{"csv", dir / "class.tql", "-o"}, 2, "-o needs"},
        {{"csv", dir / "missing.tql"}, 1, "no such gradebook"},
        {{"csv", dir / "class.tql", "-o", dir / "no/such/dir/out.csv"}, 1, "cannot be written"},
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

// A protected gradebook asks on the terminal, without echo; a wrong password
// and a missing terminal are refusals (status 2).
TEST(CsvExport, AProtectedGradebookAsksOnTheTerminal)
{
    tql::testing::TempDir dir;
    core::ClassBook book = exportClassBook(kStudents);
    book.cipher.turnOn(core::CipherState::normalForm("Secret"));
    platform::PosixFileSystem raw;
    platform::FileSystem files(raw);
    platform::FixedClock clock{{2026, 3, 14, 6, 9, 26, 53}};
    platform::NoDrives drives;
    core::SilentPrompter silent;
    core::BookIo io{files, clock, drives, silent};
    book.bookFile.path = dir / "class.tql";
    ASSERT_EQ(core::writeGradebook(io, book), 1);
    const std::vector<std::string> args{"csv", dir / "class.tql", "-o", dir / "out.csv"};

    // The export in a child; what it says on err lands in err.txt. With typed
    // given it runs on a terminal of its own and the text is typed there.
    auto exportInChild = [&](const char* typed) {
        // Stays -1 without a terminal, so the close further down is skipped.
        int master = -1;
        const pid_t child = typed ? ::forkpty(&master, nullptr, nullptr, nullptr) : ::fork();
        // The child works on a copy of the memory, so its streams never reach the parent; only
        // err.txt and the exit status carry the result back.
        if (child == 0) {
            if (!typed) ::setsid();  // no terminal at all
            std::ostringstream out, err;
            const int status = runExport(args, out, err);
            dir.write("err.txt", err.str());
            // Ends the child without running destructors or exit handlers, so it neither tears
            // down its copy of dir nor goes on with the tests.
            std::_Exit(status);
        }
        std::string prompt;
        if (typed) {
            // Reads the prompt one character at a time up to its ": ", so that nothing is typed
            // before the child asks. The loop also ends when the child closes the terminal.
            char c = 0;
            while (prompt.find(": ") == std::string::npos && ::read(master, &c, 1) == 1) prompt += c;
            const std::string line = std::string(typed) + "\r";
            EXPECT_EQ(::write(master, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // Closed only after the child has ended; closing the master earlier would hang up the
        // child's terminal.
        if (master >= 0) ::close(master);
        if (typed) {
            EXPECT_NE(prompt.find("Password for"), std::string::npos) << prompt;
        }
        // A child killed by a signal gives -1, which matches none of the expected statuses.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(exportInChild(nullptr), 2);
    EXPECT_NE(dir.read("err.txt").find("no terminal"), std::string::npos) << dir.read("err.txt");
    EXPECT_EQ(exportInChild("wrong"), 2);
    EXPECT_NE(dir.read("err.txt").find("Password does not match file!"), std::string::npos);
    EXPECT_FALSE(dir.has("out.csv"));
    // Blanks at the ends and the case do not count: this opens a file whose password was set from
    // "Secret".
    EXPECT_EQ(exportInChild("  secret "), 0);
    std::vector<std::string> ignored;
    EXPECT_EQ(dir.read("out.csv"), exportClass(book, ExportFormat::Csv, ignored));
}

}  // namespace
}  // namespace tql::ui
