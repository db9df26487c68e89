/*
 * Runs the printed reports as a user would and compares the bytes that reach the disk. A test
 * fills the class, queues the keys for the report's own box and then for the destination box,
 * calls the report, and reads back the file it wrote. The keys must be queued before the call,
 * because the report takes its answers while it runs. Output is then compared whole or split into
 * pages at the form feeds, so line widths, page limits and line endings all count. The channel,
 * the options and the class are members of the fixture; Google Test builds a new fixture for each
 * test, so settings carry over between reports within a test but not between tests.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../ui/frames.hpp"
#include "picture.hpp"
#include "print_fixture.hpp"

namespace tql::print {
namespace {

using testing::dos;
using testing::kHeader1;
using testing::PrintTest;
using testing::Student;
using Strings = std::vector<std::string>;

// One blank and 78 dashes make 79 characters, the width of a student's line in normal print.
const std::string kSeparator = " " + std::string(78, '-');

// Adds to the shared fixture the steps these tests repeat: run a report into a fresh file, cut the
// result into pages, and build the expected page header.
class Reports : public PrintTest {
protected:
    // Runs the report to a file and gives its bytes.
    template <class Report>
    std::string toFileOf(Report report, const std::string& before = {})
    {
        // A new name for each run (out1.txt, out2.txt, ...) keeps a second report in the same test
        // from meeting the first one's file.
        const std::string name = "out" + std::to_string(++files_made_) + ".txt";
        // The order matters: the report's own box or question comes first, so its keys precede
        // those for the destination box.
        keys(before + toFile(name));
        auto ctx = context();
        // EXPECT rather than ASSERT, since Google Test's ASSERT macros need a function that
        // returns void. A failed report therefore still goes on to the reads below.
        EXPECT_EQ(report(ctx), 1);
        // A key left over means that a box did not appear, and the key would otherwise answer
        // something in the next report.
        expectKeysUsed();
        return printed(name);
    }
    std::string gradeReport() { return toFileOf([](ReportContext& c) { return printGradeReport(c); }); }
    // The file's pages (split at each form feed).
    static Strings pages(const std::string& bytes)
    {
        // The result has one more element than there are form feeds. A report ends with a form
        // feed and CR LF, so a one-page report gives two elements, the last being "\r\n"; an empty
        // text gives one empty element.
        Strings out;
        std::size_t start = 0;
        for (;;) {
            const std::size_t ff = bytes.find('\f', start);
            out.push_back(bytes.substr(start, ff == std::string::npos ? std::string::npos : ff - start));
            if (ff == std::string::npos) return out;
            start = ff + 1;
        }
    }
    static std::string header(int page)
    {
        // The header constant ends in the page number 1, and that last character is replaced by
        // the wanted digit. This works for pages 1 to 9; page 10 would give ':'.
        std::string h(kHeader1);
        h.back() = static_cast<char>('0' + page);
        return h + "\r\n\r\n";
    }
    // Starts at 0 in each test, which is enough because each test also has its own directory.
    int files_made_ = 0;
};

// The bytes differ from plain CR LF pairs: the last line end of a blankLines call has a second CR.
// Expected texts must use these constants where the report skips lines and "\r\n" where it ends a
// line.
const std::string kBlank2 = "\r\n\r\r\n";  // blankLines(2) in a file
const std::string kBlank1 = "\r\r\n";      // blankLines(1)

TEST_F(Reports, GradeReportOfASmallClass)
{
    // Scores are given as pairs of a column index from 0 and the text, so index 0 is the column
    // printed as 1.
    add(Student("Abernathy, Rose", {{0, "    90"}, {1, "    85"}, {2, "     B"}}, " 87.50", "B+"));
    add(Student("Bautista, Marco", {{0, "    72"}, {1, "  68.5"}}, " 70.25", "C-"));
    add(Student("Chen, Lily Anne Montgomery", {{0, "   100"}}));
    // Row 1 is the second student, counted from 0. The note is what puts the '*' before Bautista's
    // name in the expected text.
    giveNote(1, "Needs a seat near the front.");
    // Three unused score columns of 7 characters each. The line prints six columns even when fewer
    // are in use.
    const std::string blanks3 = std::string(21, ' ');
    const std::string bytes = gradeReport();
    EXPECT_EQ(bytes,
              header(1) + kBlank2 +
                  //        no)  average grade   name                 1      2      3      4      5      6
                  "    1) 87.50  B+   Abernathy, Rose        90     85      B" + blanks3 + "\r\n" +
                  "    2) 70.25  C- * Bautista, Marco        72   68.5       " + blanks3 + "\r\n" +
                  "    3)             Chen, Lily Anne Mo    100              " + std::string(21, ' ') + "\r\n" +
                  "\f\r\n");
    // A student's line is 79 characters wide.
    const std::size_t first = bytes.find("    1)");
    // The width is made up of 19 characters before the name, 18 for the name and six cells of 7:
    // 19 + 18 + 42 = 79. The 18 is also why "Chen, Lily Anne Montgomery" is cut to "Chen, Lily
    // Anne Mo".
    EXPECT_EQ(bytes.find("\r\n", first) - first, 79u);
}

TEST_F(Reports, ScoreCellsAreRightJustifiedWhateverTheyHold)
{
    // The texts cover a full six-character score, trailing blanks, leading blanks, all blanks and
    // a single character. Blanks at either end must not move the text from the right edge: "8.5
    // " prints as "    8.5".
    add(Student("A", {{0, "123456"}, {1, "8.5   "}, {2, " B+"}, {3, "     x"}, {4, "      "}, {5, "7"}}));
    const std::string bytes = gradeReport();
    EXPECT_NE(bytes.find("A                  123456    8.5     B+      x             7\r\n"), std::string::npos);
    // A cell's bytes after its NUL are not its text.
    core::StudentRecord r(book.columnCount());
    r.setScore(0, "1");
    // Puts a stray digit in the sixth byte of the score, behind the end of the text "1". If the
    // report took the whole field instead of stopping at the NUL, the 9 would show up in the cell.
    r.bytes()[core::record::score(0).offset + 5] = '9';
    // Replaces student A with a record that has no name, so the 24 blanks before the 1 are 18 for
    // the name and 6 of the cell.
    book.roster.putRow(0, r.bytes());
    EXPECT_NE(gradeReport().find("                        1" + std::string(35, ' ') + "\r\n"), std::string::npos);
}

TEST_F(Reports, GradeReportWithContinuationLinesAndItsPages)
{
    // Indexes 6 and 7 are columns 7 and 8, which do not fit on a first line of six scores; they
    // force the continuation line.
    for (int i = 1; i <= 20; ++i) add(Student("Student " + std::to_string(i), {{0, "1"}, {6, "  7"}, {7, "8"}}));
    const std::string bytes = gradeReport();
    const Strings p = pages(bytes);
    // ASSERT, because the checks below index p[0] to p[2].
    ASSERT_EQ(p.size(), 3u);  // two pages and what follows the closing page break
    // Every student: a separator, the first line, one continuation line of
    // columns 7 to 12 after 37 blanks.
    const std::string first = header(1) + kBlank2 + kSeparator + "\r\n" +
                              "    1)             Student 1               1" + std::string(35, ' ') + "\r\n" +
                              std::string(37, ' ') + "      7      8" + std::string(28, ' ') + "\r\n" + kSeparator +
                              "\r\n" + "    2)";
    // Only as much of the page as the expected text is long gets compared; the text stops in the
    // second student's number to show that his separator comes first.
    EXPECT_EQ(p[0].substr(0, first.size()), first);
    // 16 students on the first page: the line count reaches 49 before the 17th,
    // and a separator closes the page.
    EXPECT_NE(p[0].find("   16) "), std::string::npos);
    EXPECT_EQ(p[0].find("   17) "), std::string::npos);
    // Takes the last 81 characters before the form feed: the separator's 79 and its CR LF.
    EXPECT_EQ(p[0].substr(p[0].size() - kSeparator.size() - 2), kSeparator + "\r\n");
    // The first 2 characters are the CR LF that follows the form feed, which the split leaves at
    // the start of the next page. The 8 at the end are a CR LF and the six characters "   17)".
    EXPECT_EQ(p[1].substr(0, 2 + header(2).size() + kBlank2.size() + kSeparator.size() + 8),
              "\r\n" + header(2) + kBlank2 + kSeparator + "\r\n   17)");
    EXPECT_EQ(p[2], "\r\n");
}

// Without continuation lines the limit is 50: the line count starts at 2 and
// reaches it before the 49th student.
TEST_F(Reports, GradeReportBreaksItsPageBeforeTheFortyNinthStudent)
{
    struct Case {
        int students;
        std::size_t pages;  // the pages, and what follows the closing page break
        int lastOnFirstPage;
    };
    // With 48 students the count reaches 2 + 48 = 50, but no student is left to ask for a new
    // page, so the report stays on one. The 49th begins the second page, and the 50th follows him
    // there.
    for (const Case c : {Case{48, 2, 48}, Case{49, 3, 48}, Case{50, 3, 48}}) {
        // Empties the roster, so that the numbering starts again at 1 for the next case.
        book.roster.reset(book.columnCount());
        for (int i = 1; i <= c.students; ++i) add(Student("Student " + std::to_string(i), {{0, "1"}}));
        const Strings p = pages(gradeReport());
        ASSERT_EQ(p.size(), c.pages) << c.students;
        // Builds the number as the report prints it, right-justified in five characters, for one
        // and two digits. The ") " after it keeps 4 from matching in 48.
        auto row = [](int n) { return (n < 10 ? "    " : "   ") + std::to_string(n) + ") "; };
        EXPECT_NE(p[0].find(row(c.lastOnFirstPage)), std::string::npos) << c.students;
        EXPECT_EQ(p[0].find(row(c.lastOnFirstPage + 1)), std::string::npos) << c.students;
        if (c.pages == 3) {
            EXPECT_EQ(p[1].substr(0, 2 + header(2).size() + kBlank2.size() + row(49).size()),
                      "\r\n" + header(2) + kBlank2 + row(49)) << c.students;
            EXPECT_NE(p[1].find(row(c.students)), std::string::npos) << c.students;
        }
    }
}

TEST_F(Reports, CompressedPrintGivesLongerNamesAndTwelveScores)
{
    // Set on the channel rather than in the options; the report takes its line width from it.
    channel.compressedFont = 1;
    // Index 11 is the last score that fits on the first line and index 12 the first on the
    // continuation line, so the two sides of the limit are both seen.
    add(Student("Chen, Lily Anne Montgomery", {{11, "    12"}, {12, "13"}}));
    const std::string bytes = gradeReport();
    const std::string line = "    1)             Chen, Lily Anne Montgom" + std::string(11 * 7, ' ') + "     12";
    const std::size_t first = bytes.find("    1)");
    // 19 characters before the name, 23 for the name and twelve cells of 7: 19 + 23 + 84 = 126.
    // The continuation line starts after 42 blanks, which is 19 + 23.
    EXPECT_EQ(bytes.find("\r\n", first) - first, 126u);
    const std::string sep = " " + std::string(126, '-');
    EXPECT_NE(bytes.find(sep + "\r\n" + line + "\r\n" + std::string(42, ' ') + "     13" + std::string(77, ' ') +
                         "\r\n" + sep + "\r\n\f"),
              std::string::npos);
}

TEST_F(Reports, AnEmptyClassWithTheCoverPageAndWithoutHeaders)
{
    // The cover page does not count as a page: the header that follows its form feed still says
    // Page: 1.
    options.coverPage = 1;
    EXPECT_EQ(gradeReport(),
              kBlank2 + "   TALLYQUILL     File: class.tql     Date: 12/21/26  10:30a\r\n\r\n\r\n" + kBlank2 +
                  // four blocks of five empty lines, each followed by three blank lines
                  [] {
                      std::string blocks;
                      for (int b = 0; b < 4; ++b) blocks += std::string("\r\n\r\n\r\n\r\n\r\n") + "\r\n\r\n\r\r\n";
                      return blocks;
                  }() +
                  "\f\r\r\n\r\r\n\r\r\n\r\r\n\r\n" + header(1) + kBlank2 + "\f\r\n");

    options.coverPage = 0;
    // Without headers a single blank line stands in the header's place, and the two blank lines
    // after it remain. The closing page break is written even for an empty class.
    options.headers = 0;
    EXPECT_EQ(gradeReport(), kBlank1 + kBlank2 + "\f\r\n");
}

TEST_F(Reports, TheCoverPageDescribesTheColumnsInUse)
{
    options.coverPage = 1;
    // Only some fields are set, so that defaults show as well: column 1 prints its weight as 1.000
    // and column 8 its points as 100.0.
    book.column(0)->title = "Quiz 1";
    book.column(0)->date = "9/14/26";
    book.column(0)->points = 10;
    // The leading blanks must go, as the title is printed from the left edge of its block.
    book.column(7)->title = "  Midterm";
    book.column(7)->weight = 2.5;
    add(Student("A", {{0, "9"}, {7, "80"}, {29, "1"}}));
    const std::string bytes = gradeReport();
    // Each entry is padded to 13 characters, and an empty date becomes 13 blanks, as in the second
    // block. Numbers are one more than the column's index, so index 7 is "Score # 8".
    const std::string block1 = "Score # 1    \r\nQuiz 1       \r\n9/14/26      \r\nPts:  10.0   \r\nWt:  1.000   \r\n";
    const std::string block2 = "Score # 8    \r\nMidterm      \r\n             \r\nPts: 100.0   \r\nWt:  2.500   \r\n";
    const std::string after = "\r\n\r\n\r\r\n";
    EXPECT_NE(bytes.find(block1 + after + block2 + after + "\r\n\r\n\r\n\r\n\r\n" + after), std::string::npos);
}

TEST_F(Reports, RosterGridOfTwentySevenStudents)
{
    // One more than the 26 rows a page holds, the smallest class that needs a second page.
    addStudents(27);
    const std::string bytes = toFileOf([](ReportContext& c) { return printRosterGrid(c); });
    const Strings p = pages(bytes);
    ASSERT_EQ(p.size(), 3u);
    // The rule is 25 + 10 * 5 + 1 = 76 characters wide, the same as a row: 5 for the number, 20
    // for the name and 51 for the cells.
    const std::string rule = std::string(25, '-') + [] {
        std::string cells;
        for (int i = 0; i < 10; ++i) cells += "+----";
        return cells;
    }() + "+";
    const std::string cells = "|    |    |    |    |    |    |    |    |    |    |";
    // The 7 is the length of the "\r\n\r\n\r\r\n" after the header, the 76 that of the first
    // student's row, and each 2 a CR LF.
    EXPECT_EQ(p[0].substr(0, header(1).size() + 7 + rule.size() + 2 + 76 + 2 + rule.size() + 2),
              header(1) + "\r\n\r\n\r\r\n" + rule + "\r\n" + "  1) Student 1           " + cells + "\r\n" + rule +
                  "\r\n");
    // The second page holds rows 27 to 52; only 27 has a name.
    EXPECT_NE(p[1].find(header(2) + "\r\n\r\n\r\r\n" + rule + "\r\n 27) Student 27          " + cells), std::string::npos);
    EXPECT_NE(p[1].find(" 28) " + std::string(20, ' ') + cells), std::string::npos);
    EXPECT_NE(p[1].find(" 52) " + std::string(20, ' ') + cells + "\r\n" + rule + "\r\n"), std::string::npos);
    EXPECT_EQ(p[1].find(" 53) "), std::string::npos);
    // 26 rows, a rule between each two and around them.
    std::size_t rows = 0, at = 0;
    while ((at = p[1].find(cells, at)) != std::string::npos) ++rows, ++at;
    // The page is filled to 26 rows although one student is on it. The cells match once in a row,
    // since a row ends right after them, so the count of matches is the count of rows.
    EXPECT_EQ(rows, 26u);

    // No students: nothing is printed.
    book.clearRoster();
    keys(toFile("empty.txt"));
    auto ctx = context();
    // An empty class is a success (1), not a cancelled report (0), and the file gets neither a
    // header nor a page break.
    EXPECT_EQ(printRosterGrid(ctx), 1);
    EXPECT_EQ(printed("empty.txt"), "");
}

TEST_F(Reports, RosterGridWithLineDrawingCharacters)
{
    // The characters are those of code page 437: C4 is the horizontal line and B3 the vertical
    // one.
    channel.graphicsCharacters = 1;
    addStudents(1);
    const std::string bytes = toFileOf([](ReportContext& c) { return printRosterGrid(c); });
    // The left part has no corner, so a rule is set by two characters: the joint between cells and
    // the right end. The top uses C2 and BF, the rules between rows C5 and B4, the bottom C1 and
    // D9. The joint is made a string first, because adding a char to a literal would move a
    // pointer instead of joining text.
    auto rule = [](char joint, char end) {
        std::string r(25, '\xC4');
        for (int i = 0; i < 10; ++i) r += std::string(1, joint) + "\xC4\xC4\xC4\xC4";
        return r + end;
    };
    std::string cells;
    for (int i = 0; i < 10; ++i) cells += "\xB3    ";
    cells += "\xB3";
    EXPECT_NE(bytes.find(rule('\xC2', '\xBF') + "\r\n  1) Student 1           " + cells + "\r\n" + rule('\xC5', '\xB4')),
              std::string::npos);
    EXPECT_NE(bytes.find(" 26) " + std::string(20, ' ') + cells + "\r\n" + rule('\xC1', '\xD9') + "\r\n\f"),
              std::string::npos);
}

TEST_F(Reports, WeightingTexts)
{
    // The columns are named variables because the cases below hold references to them.
    core::ScoreInfo numeric;  // 100 points, weight 1
    core::ScoreInfo letter;
    letter.type = "Let";
    letter.weight = 2.5;
    core::ScoreInfo fractional;
    fractional.points = 12.5;
    fractional.weight = 0.75;
    struct Case {
        const core::ScoreInfo& column;
        int method;
        std::string text;
    };
    // Weighted and grade point averages show the points and the weight, the two total methods no
    // weight. A letter column has no points to show, so it gives the weight alone, or an empty
    // text under a total method. A whole weight prints as " 1", others with two decimals.
    const Case cases[] = {
        {numeric, core::WeightedAverage, "/100  x  1"},
        {letter, core::WeightedAverage, "x 2.50"},
        {fractional, core::GradepointAverage, "/12.5  x 0.75"},
        {numeric, core::TotalPoints, "/100 "},
        {letter, core::NormalizedTotalPoints, ""},
        {fractional, core::TotalPoints, "/12.5 "},
    };
    // The text is also the failure message, which tells the cases apart.
    for (const Case& c : cases) EXPECT_EQ(weightingText(c.column, c.method), c.text) << c.text;
}

TEST_F(Reports, PrintStudentWithAndWithoutItsNote)
{
    book.settings.method = core::WeightedAverage;
    book.column(0)->title = "Quiz 1";
    book.column(0)->date = "9/14/26";
    // Column 2 has no scores and is missing from the expected list; the letter grade of column 3
    // follows that of column 1 directly.
    book.column(2)->type = "Let";
    book.column(2)->weight = 2.5;
    add(Student("Abernathy, Rose", {{0, "    90"}, {2, "B+"}}, " 87.50", "B+", "1001", "1"));
    add(Student("Bautista, Marco", {{0, "    72"}}));
    // Comes after the titles and dates are set, because saving the note is what right-aligns them
    // in the expected lines.
    giveNote(0, "Reads well.");

    const std::string block = kBlank1 + "      Name: Abernathy, Rose\r\n" + "      Id  : 1001\r\n" +
                              "      Sect: 1\r\n" + "      Aver:  87.50       Grade: B+\r\n" +
                              "      Averaging method:  Weighted Average\r\n" + "\r\n\r\n" +
                              "      Grade   Weight           Title        Date\r\n\r\n" +
                              // Saving the note wrote the gradebook, which leaves titles and
                              // dates right-aligned, as the file has them.
                              "        90   /100  x  1          Quiz 1    9/14/26  \r\n" +
                              "        B+   x 2.50     " + std::string(28, ' ') + "\r\n" + kBlank1;
    // YES: the note follows a separator.
    const std::string withNote =
        toFileOf([](ReportContext& c) { return printStudent(c, 0); }, "<Enter>");
    EXPECT_EQ(withNote, header(1) + block + kBlank1 + kSeparator + "\r\nReads well.\r\n\f\r\n");
    // Counts the boxes opened through the test's own prompter. The note itself was saved with the
    // silent one and adds nothing.
    EXPECT_EQ(prompter.questions, 1);
    EXPECT_TRUE(s.term.everShowed("Print note too?"));
    // NO: without it.
    EXPECT_EQ(toFileOf([](ReportContext& c) { return printStudent(c, 0); }, "<Right><Enter>"),
              header(1) + block + "\f\r\n");
    // Esc: nothing at all, not even the destination box.
    keys("<Esc>");
    auto ctx = context();
    // 0 stands for a report given up by the user, as against 1 for done and -1 for failed.
    EXPECT_EQ(printStudent(ctx, 0), 0);
    expectKeysUsed();
    // A student without a note is not asked about one.
    toFileOf([](ReportContext& c) { return printStudent(c, 1); });
    // Three questions from the three runs for the first student (yes, no, Esc); the run for the
    // second adds none.
    EXPECT_EQ(prompter.questions, 3);
}

TEST_F(Reports, PrintAllStudentsPacksPagesOrPutsOneOnEach)
{
    // With 20 lines each, two students take 40 lines and a third would make 60, so five students
    // fill three pages as 2, 2 and 1.
    for (int i = 1; i <= 5; ++i) add(Student("Student " + std::to_string(i), {{0, "1"}, {1, "2"}}));
    // Two columns in use: each student needs 20 lines, so two fit in 58.
    const std::string packed =
        toFileOf([](ReportContext& c) { return printAllStudents(c); }, "<Ctrl-Enter>");
    // The box is gone by the time the report returns, so it is looked up among the frames the
    // terminal has shown.
    const tui::Screen* box = tql::testing::firstFrameShowing(s.term, "[ Print Students ]");
    ASSERT_NE(box, nullptr);
    EXPECT_PICTURE(*box, (tql::testing::Picture{
        .row = 3, .column = 25,
        .text = {
            "┌──[ Print Students ]───┐  ",
            "│                       │  ",
            "│                       │  ",
            "│ Attach notes: No      │  ",
            "│                       │  ",
            "│ Save Paper:   Yes     │  ",
            "│                       │  ",
            "│      OK               │  ",
            "│                       │  ",
            "│      Cancel           │  ",
            "│                       │  ",
            "└ Space Bar for options ┘  ",
            "                           ",
        },
        .colours = {
            "ddddddddddddddddddddddddd..",
            "dddddddddddddddddddddddddss",
            "dddddddddddddddddddddddddss",
            "ddddddddddddddddcccddddddss",
            "dddddddddddddddddddddddddss",
            "ddddddddddddddddfffddddddss",
            "dddddddddddddddddddddddddss",
            "dddddddbbddddddddddddddddss",
            "dddddddddddddddddddddddddss",
            "dddddddbbbbbbddddddddddddss",
            "dddddddddddddddddddddddddss",
            "dddddddddddddddddddddddddss",
            "..sssssssssssssssssssssssss",
        }}));
    // Interior 10 x 23 at row 4, column 26.
    EXPECT_EQ(box->rowText(6).substr(26, 18), " Attach notes: No ");
    // Screen positions follow from the picture's corner at row 3, column 25: its sixth line is row
    // 8, and the first column inside the frame is 26.
    EXPECT_EQ(box->rowText(8).substr(26, 18), " Save Paper:   Yes");
    EXPECT_EQ(box->rowText(10).substr(32, 2), "OK");
    EXPECT_EQ(box->rowText(12).substr(32, 6), "Cancel");
    EXPECT_NE(box->rowText(14).find(" Space Bar for options "), std::string::npos);
    Strings p = pages(packed);
    // Three pages and the CR LF after the closing page break.
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0].substr(0, header(1).size() + kSeparator.size() + 2 + kBlank1.size()),
              header(1) + kSeparator + "\r\n" + kBlank1);
    // Each page must carry its own header and not the next one's, which would mean a missing form
    // feed between them.
    for (int page = 0; page < 3; ++page) {
        EXPECT_NE(p[page].find(header(page + 1)), std::string::npos) << page;
        EXPECT_EQ(p[page].find(header(page + 2)), std::string::npos) << page;
    }
    EXPECT_NE(p[0].find("Name: Student 2"), std::string::npos);
    EXPECT_NE(p[2].find("Name: Student 5"), std::string::npos);  // a new page also before the last

    // Without Save Paper: a page each, no separators.
    const std::string single =
        toFileOf([](ReportContext& c) { return printAllStudents(c); }, "<Down><Space>n<Ctrl-Enter>");
    p = pages(single);
    ASSERT_EQ(p.size(), 6u);
    EXPECT_EQ(single.find(kSeparator), std::string::npos);
    EXPECT_EQ(p[5], "\r\n");

    // Cancel: nothing.
    keys("<Down><Down><Down><Enter>");
    auto ctx = context();
    // Three steps down lead from Attach notes past Save Paper and OK to Cancel. No keys are queued
    // for a destination box, so the report must end without asking for one.
    EXPECT_EQ(printAllStudents(ctx), 0);
    expectKeysUsed();
}

// Save Paper packs a student on the page while used + need stays within 58
// lines: exactly 58 fits, 59 begins a new page.
TEST_F(Reports, SavePaperBreaksAtTheFiftyNinthLine)
{
    struct Case {
        int columns;       // columns in use: a student needs columns + 18 lines
        int noteWords;     // the second student's note ("word " each, 15 to a wrapped line)
        const char* keys;  // "[ Print Students ]"
        int lines;         // what the two students need together
        bool shared;       // both on the first page
    };
    // The sums: 2 * (11 + 18) = 58 and 2 * (12 + 18) = 60. Nine columns give 27 lines a student,
    // 54 for both; 20 words wrap to 2 lines and cost 4, making 58, while 40 words wrap to 3 and
    // cost 5, making 59. A note thus takes two lines besides its text.
    const Case cases[] = {
        {11, 0, "<Ctrl-Enter>", 58, true},
        {12, 0, "<Ctrl-Enter>", 60, false},
        {9, 20, "<Space>y<Ctrl-Enter>", 58, true},   // a note of 2 lines: 4 lines more
        {9, 40, "<Space>y<Ctrl-Enter>", 59, false},  // 3 lines: 5 more
    };
    for (const Case& c : cases) {
        book.roster.reset(book.columnCount());
        Student::Scores scores;
        for (int k = 0; k < c.columns; ++k) scores.push_back({k, "1"});
        add(Student("First", scores));
        add(Student("Second", scores));
        if (c.noteWords) {
            std::string note;
            for (int w = 0; w < c.noteWords; ++w) note += "word ";
            giveNote(1, note);
        }
        // A shared page gives two elements, the page and the closing CR LF; a break before the
        // second student gives three.
        const Strings p = pages(toFileOf([](ReportContext& ctx) { return printAllStudents(ctx); }, c.keys));
        EXPECT_EQ(p.size(), c.shared ? 2u : 3u) << c.lines;
        EXPECT_EQ(p[0].find("Name: Second") != std::string::npos, c.shared) << c.lines;
    }
}

TEST_F(Reports, PrintAllStudentsWithNotesAttached)
{
    addStudents(2);
    giveNote(1, "Moved to the front row.");
    const std::string bytes =
        toFileOf([](ReportContext& c) { return printAllStudents(c); }, "<Space>y<Ctrl-Enter>");
    // Here the note follows two blank lines with no separator, unlike the note printed with a
    // single student.
    EXPECT_NE(bytes.find(kBlank1 + kBlank1 + "Moved to the front row.\r\n\f"), std::string::npos);
}

TEST_F(Reports, PrintNotesGivesTheClassNoteThenEveryStudentNote)
{
    addStudents(3);
    classNote("Field trip on Friday.");
    giveNote(0, "Allergic to peanuts.");
    // At 91 characters the note is too long for one line; it is broken at its blank, and the blank
    // is dropped.
    giveNote(2, std::string(50, 'a') + " " + std::string(40, 'b'));
    // Student 2 has no note and is left out altogether, separator and name included. Names are
    // padded to 27 characters.
    EXPECT_EQ(toFileOf([](ReportContext& c) { return printNotes(c); }),
              header(1) + "Field trip on Friday.\r\n" + kBlank1 + kSeparator + "\r\n" + "Student 1" +
                  std::string(18, ' ') + "\r\n" + kBlank1 + "Allergic to peanuts.\r\n" + kBlank1 + kSeparator +
                  "\r\n" + "Student 3" + std::string(18, ' ') + "\r\n" + kBlank1 + std::string(50, 'a') + "\r\n" +
                  std::string(40, 'b') + "\r\n" + "\f\r\n");
}

// A disk that fills up in the middle of a report (the file's first 64 KiB
// reach it in one write): the report ends with failure (-1), the message said,
// and the channel is closed, ready for the next job.
TEST_F(Reports, AFailedLineEndsEveryReportWithFailure)
{
    // The class must be big enough for each report to pass 64 KiB, so that a write fails while
    // lines are still being printed. The grid, for example, takes two lines of 78 bytes a student,
    // or 78,000 bytes.
    addStudents(500);
    book.roster.putScore(0, 29, "     1");  // every column up to 30 printed
    // Ten notes of 8000 characters make 80,000 bytes, which carries the notes report past 64 KiB
    // as well. They are saved before the space is limited, since they go through the same faulty
    // file system.
    for (int i = 0; i < 10; ++i) giveNote(i * 50, std::string(8000, 'n'));
    struct Case {
        const char* name;
        std::string before;  // the report's own dialog, answered
        int (*report)(ReportContext&);
    };
    const Case cases[] = {
        {"grade.txt", "", [](ReportContext& c) { return printGradeReport(c); }},
        {"grid.txt", "", [](ReportContext& c) { return printRosterGrid(c); }},
        {"notes.txt", "", [](ReportContext& c) { return printNotes(c); }},
        {"all.txt", "<Ctrl-Enter>", [](ReportContext& c) { return printAllStudents(c); }},
    };
    for (const Case& c : cases) {
        // Set anew for each report and lifted at the end of the loop, so each one starts on a
        // working disk and fails at the same point.
        faulty.limitSpace(100);
        keys(c.before + toFile(c.name) + "<Enter>");  // OK on "A file error has occured"
        auto ctx = context();
        EXPECT_EQ(c.report(ctx), -1) << c.name;
        expectKeysUsed();
        EXPECT_EQ(channel.destination(), Closed) << c.name;
        // The failure mark must be gone once the channel is closed: all four reports share this
        // channel, and a mark left behind would spoil the next one.
        EXPECT_FALSE(channel.failed()) << c.name;
        EXPECT_FALSE(channel.printingBoxShown()) << c.name;
        // The part that fitted stays on the disk; a failed report does not remove its file.
        EXPECT_EQ(printed(c.name).size(), 100u) << c.name;
        faulty.clearFaults();
    }
    EXPECT_TRUE(s.term.everShowed("A file error has occured"));
}

}  // namespace
}  // namespace tql::print
