/*
 * Tests the distributions screen from the chart it draws to the lines it prints.
 * DistributionsFixture types all keys in advance, runs the dialog until it ends and then reads the
 * recorded frames, so a test looks back at pages that are no longer on the screen. The chart tests
 * build the expected lines from the bucket width and compare them character by character. The
 * printing tests first send a page to RecordingChannel, which logs the calls, and then print
 * through the program's own channel into a file. Characters above 126 are written as code page 437
 * bytes, in which the blocks can fill half a line.
 */
#include "ui/distributions.hpp"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "grid_fixture.hpp"
#include "picture.hpp"
#include "print/print_channel.hpp"
#include "test_files.hpp"
#include "ui/dispatch.hpp"

namespace tql::ui {
namespace {

using tql::testing::GridFixture;
using Rows = std::vector<std::string>;

const std::string kSide = "\xB3";

// The screen's interior: 18 x 70 at row 2, column 4; the page's lines stand
// at these rows of it.
constexpr int kTop = 2;
constexpr int kLeft = 4;
constexpr int kLineRows[] = {1, 2, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15};

struct DistributionsFixture : GridFixture {
    explicit DistributionsFixture(int students = 4) : GridFixture(students) { installCommands(app); }

    // The roster holds the class; the grid shows it.
    void score(int student, int column, std::string_view text)
    {
        // Scores are stored right-justified in six characters, so "40" goes in as "    40".
        roster().putScore(student, column, tui::rightJustified(text, 6));
        app.sync.showRoster();
    }
    // The keys must be waiting before the call, since the dialog reads them while it runs, and
    // they must end by closing it. Keys left over afterwards mean that the dialog closed too
    // early. The default student of -1 opens the pages without a student's name and score.
    int show(std::string_view keys, int student = -1)
    {
        s.term.type(keys);
        const int result = showDistributions(app, student);
        EXPECT_EQ(s.term.keysLeft(), 0u) << keys;
        return result;
    }
    // A line of the page as the frame showed it, 70 characters.
    static std::string line(const tui::Screen& frame, int i)
    {
        return frame.rowText(kTop + kLineRows[i]).substr(kLeft, 70);
    }
    // The pages shown, one after another: the first two lines of each,
    // blanks at the ends removed.
    std::vector<std::string> pages() const
    {
        std::vector<std::string> shown;
        for (const tui::Screen& frame : s.term.frames()) {
            // Frames of the grid or of another box have no page lines at these places and would
            // add rubbish to the list.
            if (!tql::testing::frameShows(frame, "[ Normalized Distributions ]")) continue;
            std::string page = std::string(tui::trimmed(line(frame, 0))) + " | " + std::string(tui::trimmed(line(frame, 1)));
            // Several frames can show the same page, so equal neighbours count once. A key that
            // stays on its page therefore leaves no trace here, while a page visited again later
            // is listed again.
            if (shown.empty() || shown.back() != page) shown.push_back(page);
        }
        return shown;
    }
};

std::string padded(std::string text, std::size_t width = 70)
{
    // resize also cuts a longer text, so an expected line above the width would lose its end
    // without a sign.
    text.resize(width, ' ');
    return text;
}

TEST(Distributions, ScreenOfANumericColumn)
{
    // 40, 45 and 50 of 50 points and a blank: 80, 90 and 100 percent.
    DistributionsFixture f;
    f.app.book.column(0)->title = "  Quiz 1";
    // With 50 points the scores 40, 45 and 50 become 80, 90 and 100 percent. The deviations are
    // -10, 0 and 10, and dividing by all three values gives the square root of 200 / 3, or 8.16;
    // dividing by two would give 10.00. The student without a score is the one error among four.
    f.app.book.column(0)->points = 50;
    f.score(0, 0, "40");
    f.score(1, 0, "45");
    f.score(2, 0, "50");
    EXPECT_EQ(f.show("<Enter><Esc>"), 1);

    // The chart has 20 buckets of two characters with a separator between them: 20 * 3 - 1 = 59.
    const std::string rule(59, '\xC4');
    const std::string cross = "   \xC3" + rule + "\xC5";
    std::string base = "   \xC3";
    for (int b = 0; b < 20; ++b) base += b < 19 ? "\xC4\xC4\xC2" : "\xC4\xC4\xB4";
    // One value in each of the buckets 75-80, 85-90 and 95-100.
    base.replace(4 + 3 * 15, 2, "\xDF\xDF");
    // Bucket b starts at 4 + 3 * b, behind three blanks and the left edge. A value on a boundary
    // belongs to the bucket below it, so 90 percent is in bucket 17, from 85 to 90, and 100
    // percent in the last one, 19.
    base.replace(4 + 3 * 17, 2, "\xDF\xDF");
    base.replace(4 + 3 * 19, 2, "\xDF\xDF");
    auto side = [&](const std::string& text) { return kSide + padded(text) + kSide; };
    const std::string title = "[ Normalized Distributions ]";
    EXPECT_EQ(f.window("Quiz 1", 1, 20, 3, 72),
              (Rows{"\xDA" + std::string(21, '\xC4') + title + std::string(21, '\xC4') + "\xBF",
                    side(""),
                    side("     Quiz 1                    "),
                    side("     Column:  1                        "),
                    side(""),
                    side("     Average:  90.00          Shown:   3"),
                    side("     Std dev:   8.16          Error:   1"),
                    side("     Median:   90.00          Total:   4"),
                    side(""),
                    side("   \xDA" + rule + "\xC2 12"),
                    side(cross + " 10"),
                    side(cross + "  8"),
                    side(cross + "  6"),
                    side(cross + "  4"),
                    side(cross + "  2"),
                    side(base + "   "),
                    side("   0     10    20    30    40    50    60    70    80    90   100"),
                    side(""),
                    side("        Next            Prev            Print            Exit  "),
                    "\xC0" + std::string(70, '\xC4') + "\xD9"}));
    // The page's lines in the field colour, Next under the cursor.
    EXPECT_PICTURE(*tql::testing::lastFrameShowing(f.s.term, "Quiz 1"), (tql::testing::Picture{
        .row = 1, .column = 3,
        .text = {
            "┌─────────────────────[ Normalized Distributions ]─────────────────────┐  ",
            "│                                                                      │  ",
            "│     Quiz 1                                                           │  ",
            "│     Column:  1                                                       │  ",
            "│                                                                      │  ",
            "│     Average:  90.00          Shown:   3                              │  ",
            "│     Std dev:   8.16          Error:   1                              │  ",
            "│     Median:   90.00          Total:   4                              │  ",
            "│                                                                      │  ",
            "│   ┌───────────────────────────────────────────────────────────┬ 12   │  ",
            "│   ├───────────────────────────────────────────────────────────┼ 10   │  ",
            "│   ├───────────────────────────────────────────────────────────┼  8   │  ",
            "│   ├───────────────────────────────────────────────────────────┼  6   │  ",
            "│   ├───────────────────────────────────────────────────────────┼  4   │  ",
            "│   ├───────────────────────────────────────────────────────────┼  2   │  ",
            "│   ├──┬──┬──┬──┬──┬──┬──┬──┬──┬──┬──┬──┬──┬──┬──┬▀▀┬──┬▀▀┬──┬▀▀┤      │  ",
            "│   0     10    20    30    40    50    60    70    80    90   100     │  ",
            "│                                                                      │  ",
            "│        Next            Prev            Print            Exit         │  ",
            "└──────────────────────────────────────────────────────────────────────┘  ",
            "                                                                          ",
        },
        .colours = {
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddGG",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "dffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffdss",
            "dffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffdss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "dffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffdss",
            "dffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffdss",
            "dffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffdss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "dffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffdss",
            "dffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffdss",
            "dffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffdss",
            "dffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffdss",
            "dffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffdss",
            "dffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffdss",
            "dffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffdss",
            "dffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffdss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "dddddddccccccccddddddddbbbbbbbbddddddddbbbbbbbbbddddddddbbbbbbbbddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "GGssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss",
        }}));
    // Exit: the grid again.
    f.s.tui.refresh();
    EXPECT_FALSE(f.s.term.shows(title));
}

TEST(Distributions, NextAndPrevWithoutScoresStayOnTheAverage)
{
    DistributionsFixture f;
    // Next twice, then Prev twice. With no column in use there is nowhere to go, so pages sees a
    // single page throughout.
    EXPECT_EQ(f.show("<Enter><Enter><Tab><Enter><Enter><Esc>"), 1);
    EXPECT_EQ(f.pages(), (std::vector<std::string>{"Normalized Average | "}));
    // Four blank averages: nothing shown, four errors.
    const tui::Screen* frame = f.frameShowing("Normalized Average");
    ASSERT_NE(frame, nullptr);
    // With no values at all the figures are shown as 0.00, not as the result of a division by
    // zero.
    EXPECT_EQ(DistributionsFixture::line(*frame, 2), padded("     Average:   0.00          Shown:   0"));
    EXPECT_EQ(DistributionsFixture::line(*frame, 3), padded("     Std dev:   0.00          Error:   4"));
}

TEST(Distributions, NextAndPrevVisitTheColumnsInUse)
{
    DistributionsFixture f;
    f.score(0, 0, "10");
    f.score(1, 3, "x");  // not a number, but an entry
    f.score(3, 6, "7");
    // The cursor starts on Next; Tab goes to Prev.
    EXPECT_EQ(f.show("<Enter><Enter><Enter><Enter><Tab><Enter><Enter><Enter><Enter><Enter><Esc>"), 1);
    // The average's page is one stop in a ring with the used columns. Four times Next goes through
    // columns 1, 4 and 7 and back to the average; five times Prev goes the other way round and one
    // page past the average again. The first half of a column's entry is empty because these
    // columns have no titles.
    EXPECT_EQ(f.pages(), (std::vector<std::string>{"Normalized Average | ", " | Column:  1", " | Column:  4",
                                                   " | Column:  7", "Normalized Average | ", " | Column:  7",
                                                   " | Column:  4", " | Column:  1", "Normalized Average | ",
                                                   " | Column:  7"}));
}

TEST(Distributions, StudentPageNamesTheStudentAndTheScoreAsAPercentage)
{
    DistributionsFixture f;
    f.app.book.column(0)->title = "Lab";
    f.app.book.column(0)->points = 50;
    f.app.book.column(1)->type = "Let";
    f.score(1, 0, "45");
    f.score(1, 1, "B+");
    // The average is stored directly and appears on the page unchanged, while 45 of 50 points in
    // column 1 is turned into 90.00.
    f.roster().putAverage(1, " 87.50");
    f.app.sync.showRoster();
    EXPECT_EQ(f.show("<Enter><Enter><Esc>", 1), 1);
    // On a column's page the student's name starts at position 29: five blanks, a title field of
    // 12 and 12 more blanks. Lab fills three places of the field, hence the 9.
    const Rows heads = {
        padded("     Normalized Average       Student 2"),
        padded("                              Score:  87.50"),
        padded("     Lab" + std::string(9 + 12, ' ') + "Student 2"),
        padded("     Column:  1               Score:  90.00"),
        // A letter grade is shown as it stands.
        padded(std::string(5 + 12 + 12, ' ') + "Student 2"),
        padded("     Column:  2               Score:     B+"),
    };
    Rows shown;
    // The blank after Lab belongs to the search text. Each of the three texts stands on one of the
    // pages visited, and the first two lines of that page are collected.
    for (const char* showing : {"Normalized Average", "Lab ", "Column:  2"}) {
        const tui::Screen* frame = f.frameShowing(showing);
        ASSERT_NE(frame, nullptr) << showing;
        shown.push_back(DistributionsFixture::line(*frame, 0));
        shown.push_back(DistributionsFixture::line(*frame, 1));
    }
    EXPECT_EQ(shown, heads);
}

// A column of 0 points (the dialogs take 0): the student's score is figured
// as the page's values are, never shown as inf or nan.
TEST(Distributions, AColumnOfNoPointsShowsNoInfinity)
{
    DistributionsFixture f;
    f.app.book.column(0)->points = 0;
    // With 0 points a plain division would give infinity for 45 and not-a-number for 0, so the two
    // students cover both.
    f.score(1, 0, "45");
    f.score(0, 0, "0");
    f.app.sync.showRoster();
    for (int student : {0, 1}) {
        EXPECT_EQ(f.show("<Enter><Esc>", student), 1);
        const tui::Screen* frame = f.frameShowing("Column:  1");
        ASSERT_NE(frame, nullptr);
        const std::string score = DistributionsFixture::line(*frame, 1);
        EXPECT_EQ(score.find("inf"), std::string::npos) << score;
        EXPECT_EQ(score.find("nan"), std::string::npos) << score;
    }
}

TEST(Distributions, LetterChart)
{
    DistributionsFixture f(5);
    f.app.book.column(2)->type = "Let";
    f.score(0, 2, "A");
    f.score(1, 2, "A");
    f.score(2, 2, "A");
    // The small letter is deliberate: b+ has to be counted under B+.
    f.score(3, 2, "b+");
    f.score(4, 2, "F");
    EXPECT_EQ(f.show("<Enter><Esc>"), 1);
    const tui::Screen* frame = f.frameShowing("Column:  3");
    ASSERT_NE(frame, nullptr);
    Rows chart;
    for (int i = 5; i <= 12; ++i) chart.push_back(DistributionsFixture::line(*frame, i));

    // The letter chart has 13 buckets of three characters with a separator between them: 13 * 4 -
    // 1 = 51.
    const std::string rule(51, '\xC4');
    const std::string cross = "   \xC3" + rule + "\xC5";
    std::string base = "   \xC3";
    for (int b = 0; b < 13; ++b) base += b < 12 ? "\xC4\xC4\xC4\xC2" : "\xC4\xC4\xC4\xB4";
    // Three A (shown as 2, two half-lines high), one B+ and one F.
    std::string two = cross;
    // Bucket b starts at 4 + 4 * b. In the order of the scale F is 0, B+ is 9 and A is 11. The bar
    // for A fills the upper half of the base line and the lower half of the line above it, two
    // half-lines in all.
    two.replace(4 + 4 * 11, 3, "\xDC\xDC\xDC");
    base.replace(4 + 4 * 11, 3, "\xDF\xDF\xDF");
    base.replace(4 + 4 * 9, 3, "\xDF\xDF\xDF");
    base.replace(4, 3, "\xDF\xDF\xDF");
    EXPECT_EQ(chart, (Rows{padded("   \xDA" + rule + "\xC2 12"), padded(cross + " 10"), padded(cross + "  8"),
                           padded(cross + "  6"), padded(cross + "  4"), padded(two + "  2"), padded(base + "   "),
                           padded("   \xB3 F \xB3 -   D   + \xB3 -   C   + \xB3 -   B   + \xB3 -   A   + \xB3   ")}));
}

TEST(Distributions, TallBarsAndTheScaleUnit)
{
    // 30 values in one bucket: lowered to 29, v = 29 / 12 + 1 = 3, drawn 29 / 3 + 1 = 10 high.
    DistributionsFixture f(30);
    // The scores go straight into the roster and the grid is refreshed once at the end, instead of
    // 30 times through score.
    for (int i = 0; i < 30; ++i) f.roster().putScore(i, 0, "    77");
    f.app.sync.showRoster();
    EXPECT_EQ(f.show("<Enter><Esc>"), 1);
    const tui::Screen* frame = f.frameShowing("Column:  1");
    ASSERT_NE(frame, nullptr);
    const std::size_t at = 4 + 3 * 15;  // 75 to 80
    Rows bar;
    // Takes the two characters of the bucket and the three of the scale number from each chart
    // line. The number starts at 64, behind the 63 characters of margin, edge and rule and the
    // right edge itself.
    for (int i = 5; i <= 11; ++i) bar.push_back(DistributionsFixture::line(*frame, i).substr(at, 2) + "|" +
                                                DistributionsFixture::line(*frame, i).substr(64, 3));
    // With a unit of 3 the scale numbers go up in sixes to 12 * 3 = 36. The ten half-lines are one
    // on the base line, two each on the lines for 6, 12, 18 and 24, and one on the line for 30.
    EXPECT_EQ(bar, (Rows{"\xC4\xC4| 36", "\xDC\xDC| 30", "\xDB\xDB| 24", "\xDB\xDB| 18", "\xDB\xDB| 12",
                         "\xDB\xDB|  6", "\xDF\xDF|   "}));
}

TEST(Distributions, ChartLinesForAPrinterWithoutLineCharacters)
{
    struct Case {
        std::string line;
        std::string upper;
        std::string lower;
    };
    // One chart line becomes two printed ones, so a half block can be shown as # in one of them.
    // The lower half block gives # below, the upper one # above and the full block both. Rules and
    // scale numbers go into the lower line, which is why the upper line of the first case is
    // blank, while letters and signs appear in both.
    const Case cases[] = {
        {"   \xDA\xC4\xC4\xC2 12", std::string(10, ' '), "   +--+ 12"},
        {"   \xC3\xC4\xDC\xDB\xC5  2", "   |  #|   ", "   |-##|  2"},
        {"   \xC3\xDF\xDF\xC4\xB4   ", "   |## |   ", "   |---|   "},
        // Letters and signs stay; other characters above 126 and controls go.
        {"a+ \xB3\x7F\x01", "a+    ", "a+    "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chartLineForPrinter(c.line, true), c.upper) << c.line;
        EXPECT_EQ(chartLineForPrinter(c.line, false), c.lower) << c.line;
    }
}

// A print channel that records what it is asked to do. As the real one, an
// open channel answers open() at once, and a failed line ends the job.
struct RecordingChannel {
    int open()
    {
        // An open channel returns before the log, so the number of "open" entries is the number of
        // jobs started and not the number of calls.
        if (isOpen) return 1;
        log.push_back("open");
        isOpen = opens == 1;
        return opens;
    }
    int writeLine(std::string_view text)
    {
        // failAt counts calls of writeLine from 0 and ignores blank lines. Because of the short
        // circuit, lines advances only while failAt is set. The channel closes itself on the
        // failing call, before the caller can react.
        if (failAt >= 0 && lines++ == failAt) {
            log.push_back("failed " + std::string(text));
            isOpen = false;
            return -1;
        }
        log.push_back(std::string(text));
        return 1;
    }
    int blankLines(int n)
    {
        log.push_back("blank " + std::to_string(n));
        return 1;
    }
    int newPage(int n)
    {
        log.push_back("page " + std::to_string(n));
        return 1;
    }
    // Suspending leaves isOpen as it is, which lets the next page continue the same job.
    int suspend()
    {
        log.push_back("suspend");
        return 1;
    }
    int close()
    {
        log.push_back("close");
        isOpen = false;
        return 1;
    }
    std::int16_t graphicsCharacters = 1;
    bool isOpen = false;
    // What open() answers: 1 opens the channel, and any other value is returned with the channel
    // still closed.
    int opens = 1;
    int failAt = -1;
    int lines = 0;
    Rows log;
};

// Makes a page without a screen, from a class of one student with a B+ in a letter column. The
// statistics have to be computed first, because the page is filled from them. The expected bar is
// therefore a single one, in the B+ bucket.
DistributionPage letterPage()
{
    core::ClassBook book;
    book.makeNew(30);
    book.column(0)->type = "Let";
    tql::testing::addStudent(book, {"Al", "", "", "", "", {{0, "    B+"}}});
    core::ColumnStatistics stats;
    EXPECT_EQ(core::ComputeColumnStatistics(book, 0, stats), 1);
    DistributionPage page;
    fillDistributionPage(book, stats, page);
    return page;
}

TEST(Distributions, PrintedPage)
{
    const DistributionPage page = letterPage();
    // Eleven entries come before the chart. The tests below rely on that number when they index
    // the log.
    Rows expected{"open", "blank 5", "     Distribution", "blank 2", page.lines[0], page.lines[1], "blank 2",
                  page.lines[2], page.lines[3], page.lines[4], "blank 2"};
    for (int i = 5; i <= 12; ++i) expected.push_back(page.lines[static_cast<std::size_t>(i)]);
    expected.insert(expected.end(), {"page 1", "suspend"});
    RecordingChannel channel;
    EXPECT_EQ(printDistributionPage(channel, page), 1);
    // A finished page leaves the job open, so that more pages can follow.
    EXPECT_TRUE(channel.isOpen);
    EXPECT_EQ(channel.log, expected);

    // Without line characters: each chart line as its upper and lower half;
    // the letter scale as it is, its bars included.
    channel = RecordingChannel{};
    channel.graphicsCharacters = 0;
    EXPECT_EQ(printDistributionPage(channel, page), 1);
    // After the 11 entries of the heading come seven chart lines in two halves each, the letter
    // scale in one line, and the page and suspend calls: 28 in all.
    ASSERT_EQ(channel.log.size(), 11 + 14 + 1 + 2);
    EXPECT_EQ(channel.log[2], "Distribution");
    EXPECT_EQ(channel.log[11], chartLineForPrinter(page.lines[5], true));
    EXPECT_EQ(channel.log[12], chartLineForPrinter(page.lines[5], false));
    // The base line with the B+ bar.
    std::string upper(59, ' ');
    // The edges stand at 3 and at 4 + 51 = 55. The B+ bar is one half-line high, so its #
    // characters are in the upper line and the lower one shows the plain rule. The base line is
    // the seventh chart line, so its halves are entries 11 + 2 * 6 = 23 and 24.
    upper[3] = upper[55] = '|';
    upper.replace(4 + 4 * 9, 3, "###");
    std::string lower = "   |";
    for (int b = 0; b < 13; ++b) lower += b < 12 ? "---+" : "---|";
    EXPECT_EQ(channel.log[23], upper);
    EXPECT_EQ(channel.log[24], lower + "   ");
    EXPECT_EQ(channel.log[25], "   \xB3 F \xB3 -   D   + \xB3 -   C   + \xB3 -   B   + \xB3 -   A   + \xB3   ");
}

TEST(Distributions, PagesGoIntoOneJobAndAFailedLineClosesIt)
{
    const DistributionPage page = letterPage();
    RecordingChannel channel;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(printDistributionPage(channel, page), 1);
    EXPECT_EQ(std::count(channel.log.begin(), channel.log.end(), "open"), 1);
    EXPECT_EQ(std::count(channel.log.begin(), channel.log.end(), "suspend"), 3);
    EXPECT_EQ(std::count(channel.log.begin(), channel.log.end(), "close"), 0) << "the screen closes the job";

    // The third line fails: nothing more of the page, the job closed; the
    // next page opens a new one.
    channel = RecordingChannel{};
    // Counted from 0, call 2 is the third written line: the heading and the first page line go
    // through, and the second page line fails.
    channel.failAt = 2;
    EXPECT_EQ(printDistributionPage(channel, page), -1);
    EXPECT_FALSE(channel.isOpen);
    // The page is closed explicitly although the channel has already marked itself closed, so
    // "close" follows the failure in the log.
    EXPECT_EQ(channel.log, (Rows{"open", "blank 5", "     Distribution", "blank 2", page.lines[0],
                                 "failed " + page.lines[1], "close"}));
    // With the failure switched off the same channel can be used again, and the second "open"
    // shows that a new job was started.
    channel.failAt = -1;
    EXPECT_EQ(printDistributionPage(channel, page), 1);
    EXPECT_EQ(std::count(channel.log.begin(), channel.log.end(), "open"), 2);

    // A job that does not open prints nothing.
    channel = RecordingChannel{};
    channel.opens = 0;
    // The results differ: 1 for a printed page, 0 when the job does not open and -1 when a line
    // fails. A job that never opened is not closed either.
    EXPECT_EQ(printDistributionPage(channel, page), 0);
    EXPECT_EQ(channel.log, Rows{"open"});
}

// How often the text came onto the screen (frames showing it one after
// another count once).
int showings(const tui::HeadlessTerminal& term, std::string_view text)
{
    int count = 0;
    bool shown = false;
    for (const tui::Screen& frame : term.frames()) {
        const bool now = tql::testing::frameShows(frame, text);
        // Adds one when the text is there and was missing from the frame before, so a box that
        // stays for many frames counts once and one that returns counts again.
        count += now && !shown;
        shown = now;
    }
    return count;
}

// The lines of a print file, CR dropped.
Rows fileLines(const std::string& bytes)
{
    // Starts with one empty line and adds another at each line feed, so a file ending in a line
    // feed gives an empty last line. Form feeds are kept as part of their line.
    Rows lines(1);
    for (char c : bytes) {
        if (c == '\n') lines.emplace_back();
        else if (c != '\r') lines.back() += c;
    }
    return lines;
}

TEST(Distributions, ThreePagesPrintedIntoOneFile)
{
    DistributionsFixture f;
    f.score(0, 0, "10");
    f.score(1, 3, "7");
    tql::testing::TempDir dir;
    // The file name typed below has no directory, so the process has to stand in the temporary
    // directory while it prints. The old directory is restored before the checks, because a
    // failing ASSERT would leave the test at once.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    // Print: the destination box, File, the file's name. Then Next and Print,
    // twice: no more questions. Exit closes the job.
    const int result = f.show("<Tab><Tab><Enter><Right><Enter>dist.txt<Enter>"
                              "<Shift-Tab><Shift-Tab><Enter><Tab><Tab><Enter>"
                              "<Shift-Tab><Shift-Tab><Enter><Tab><Tab><Enter><Esc>");
    std::filesystem::current_path(previous);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(showings(f.s.term, "Send print output to:"), 1);
    EXPECT_EQ(showings(f.s.term, "[ Print File ]"), 1);
    EXPECT_EQ(f.app.print.destination(), print::Closed);

    const std::string bytes = dir.read("dist.txt");
    // Each of the three printed pages brings one form feed: the average, column 1 and column 4.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\f'), 3);
    // The first page, the average's, as a printer without line characters
    // takes it (the option's default).
    core::ColumnStatistics stats;
    // The column number one past the last column asks for the statistics of the averages.
    ASSERT_EQ(core::ComputeColumnStatistics(f.app.book, f.app.book.columnCount(), stats), 1);
    DistributionPage page;
    fillDistributionPage(f.app.book, stats, page);
    Rows expected{"", "", "", "", "", "Distribution", "", "", page.lines[0], page.lines[1], "", "",
                  page.lines[2], page.lines[3], page.lines[4], "", ""};
    for (int i = 5; i <= 11; ++i) {
        expected.push_back(chartLineForPrinter(page.lines[static_cast<std::size_t>(i)], true));
        expected.push_back(chartLineForPrinter(page.lines[static_cast<std::size_t>(i)], false));
    }
    expected.push_back(page.lines[12]);
    const Rows lines = fileLines(bytes);
    // Must stop the test if it fails, because the next two checks read as far as
    // lines[expected.size()].
    ASSERT_GT(lines.size(), expected.size());
    EXPECT_EQ(Rows(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
    // The form feed comes after the line feed of the scale, so it is the first character of the
    // following line.
    EXPECT_EQ(lines[expected.size()].substr(0, 1), "\f");
    // Then the pages of columns 1 and 4.
    EXPECT_NE(bytes.find("     Column:  1 "), std::string::npos);
    EXPECT_NE(bytes.find("     Column:  4 "), std::string::npos);
}

TEST(Distributions, FromTheStatsMenuAndAltD)
{
    DistributionsFixture f;
    EXPECT_EQ(f.turn("<Alt-d>"), cmd::Distributions);
    // Esc is typed before the command runs, since the dialog would otherwise find no key to end
    // it.
    f.s.term.type("<Esc>");
    EXPECT_EQ(f.command(cmd::Distributions), 1);
    EXPECT_TRUE(f.s.term.everShowed("[ Normalized Distributions ]"));
    EXPECT_EQ(f.s.term.keysLeft(), 0u);
}

}  // namespace
}  // namespace tql::ui
