/*
 * Runs the averaging method and letter grades dialogs on scripted keys, then checks the command's
 * result (1 for Accept, 0 for Cancel), the class data, and the frames the headless terminal kept.
 * MethodFixture loads columns whose stored values differ from what the table shows, so a test can
 * tell whether the dialog stored the shown text or kept the original. A window is compared twice,
 * first as code page bytes and then as a picture with a colour letter for each cell. The changed
 * flag is cleared before a run whose effect on it is checked.
 */
#include "ui/grading_dialogs.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "columns_fixture.hpp"
#include "picture.hpp"

namespace tql::ui {
namespace {

using testing::ColumnsFixture;
using testing::Picture;
using Rows = std::vector<std::string>;

// Text and number convert both ways, and a value outside the four methods falls back to Total
// Points in either direction. Each text is 25 characters wide, the width inside the method's frame
// in the dialog: Weighted Average takes one blank, 16 characters and 8 blanks.
TEST(AveragingMethod, ChoicesAndTheirNumbers)
{
    struct Case {
        std::int16_t method;
        const char* shown;
    };
    for (const Case c : {Case{core::WeightedAverage, " Weighted Average        "},
                         Case{core::TotalPoints, " Total Points            "},
                         Case{core::NormalizedTotalPoints, " Normalized Total Points "},
                         Case{core::GradepointAverage, " Gradepoint Average      "}, Case{7, " Total Points            "}}) {
        EXPECT_EQ(methodChoiceText(c.method), c.shown);
        // Method 7 has no text of its own. It is shown as Total Points, so reading that text back
        // gives TotalPoints and not 7, while the other four come back as the number they started
        // from.
        EXPECT_EQ(methodOfChoice(c.shown), c.method == 7 ? std::int16_t{core::TotalPoints} : c.method);
    }
    // An empty text matches none of the choices and takes the same fallback.
    EXPECT_EQ(methodOfChoice(""), core::TotalPoints);
}

// Gives several columns one oddity each: points that rounding would alter, a real letter column, a
// type that is neither word, and an empty type. The columns left alone keep Num, no drop, 100
// points and weight 1, as the expected table shows.
struct MethodFixture : ColumnsFixture {
    MethodFixture()
    {
        // Titles are held right-justified in 12 characters, here six blanks and six characters of
        // text, so the literal carries its own padding.
        column(0).title = "      Quiz 1";
        column(0).date = "09/08/26";
        column(0).points = 33.333;  // shown rounded, kept unless edited
        column(0).drop = 1;
        column(1).type = "Let";
        // This 10 does not survive the opening of the dialog, which replaces a letter column's
        // points with the value of the top grade, 4 in the table below.
        column(1).points = 10;
        column(2).type = "Xyz";  // neither kind: grading takes it as letters
        column(4).type = "";     // no type at all: grading takes it as numbers
        app.book.settings.method = core::WeightedAverage;
        // Cleared last, so that a 1 seen later comes from the dialog and not from this setup.
        app.book.changed = 0;
    }
};

TEST(AveragingMethod, TheTableOfEveryColumn)
{
    MethodFixture f;
    // Esc leaves the table for the buttons, Right goes from Accept to Cancel, and Enter presses
    // it, hence the 0.
    EXPECT_EQ(f.run(cmd::AveragingMethod, "<Esc><Right><Enter>"), 0);
    const tui::Screen* shown = f.frameShowing("[ Averaging Method ]");
    // Asserted, because the frame is dereferenced next. The expected rows follow from the fixture:
    // 33.333 is rounded to 33.33, the letter column's 10 has become 4, Xyz is listed as Let but
    // keeps its 100, and the empty type is listed as Num.
    ASSERT_NE(shown, nullptr);
    // Interior 18 x 58 at row 2, column 8.
    EXPECT_EQ(testing::frameRows(*shown, 2, 19, 8, 58),
              (Rows{
                  "      Title         Date     Type  Drop  Points  Weight   ",
                  "  1        Quiz 1   09/08/26 Num   Yes   33.33      1     ",
                  "  2                          Let   No        4      1     ",
                  "  3                          Let   No      100      1     ",
                  "  4                          Num   No      100      1     ",
                  "  5                          Num   No      100      1     ",
                  "  6                          Num   No      100      1     ",
                  "  7                          Num   No      100      1     ",
                  "  8                          Num   No      100      1     ",
                  "  9                          Num   No      100      1     ",
                  " 10                          Num   No      100      1     ",
                  "                   \xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF            ",
                  "  Averaging Method:\xB3 Weighted Average        \xB3            ",
                  "                   \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9            ",
                  "                                                          ",
                  "                                                          ",
                  "               Accept                Cancel               ",
                  "                                                          ",
              }));
    // The cursor starts on the first title; the method stands in a frame of its own.
    EXPECT_PICTURE(*shown, (Picture{
        .row = 1, .column = 7,
        .text = {
            "┌───────────────────[ Averaging Method ]───────────────────┐  ",
            "│      Title         Date     Type  Drop  Points  Weight   │  ",
            "│  1        Quiz 1   09/08/26 Num   Yes   33.33      1     │  ",
            "│  2                          Let   No        4      1     │  ",
            "│  3                          Let   No      100      1     │  ",
            "│  4                          Num   No      100      1     │  ",
            "│  5                          Num   No      100      1     │  ",
            "│  6                          Num   No      100      1     │  ",
            "│  7                          Num   No      100      1     │  ",
            "│  8                          Num   No      100      1     │  ",
            "│  9                          Num   No      100      1     │  ",
            "│ 10                          Num   No      100      1     │  ",
            "│                   ┌─────────────────────────┐            │  ",
            "│  Averaging Method:│ Weighted Average        │            │  ",
            "│                   └─────────────────────────┘            │  ",
            "│                                                          │  ",
            "│                                                          │  ",
            "│               Accept                Cancel               │  ",
            "│                                                          │  ",
            "└──────────────────────────────────────────────────────────┘  ",
            "                                                              ",
        },
        .colours = {
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddGG",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddfffdccccccccccccdddffffffffdfffdddfffdddfffffdddffffddddddss",
            "ddfffdffffffffffffdddffffffffdfffdddfffdddfffffdddffffddddddss",
            "ddfffdffffffffffffdddffffffffdfffdddfffdddfffffdddffffddddddss",
            "ddfffdffffffffffffdddffffffffdfffdddfffdddfffffdddffffddddddss",
            "ddfffdffffffffffffdddffffffffdfffdddfffdddfffffdddffffddddddss",
            "ddfffdffffffffffffdddffffffffdfffdddfffdddfffffdddffffddddddss",
            "ddfffdffffffffffffdddffffffffdfffdddfffdddfffffdddffffddddddss",
            "ddfffdffffffffffffdddffffffffdfffdddfffdddfffffdddffffddddddss",
            "ddfffdffffffffffffdddffffffffdfffdddfffdddfffffdddffffddddddss",
            "ddfffdffffffffffffdddffffffffdfffdddfffdddfffffdddffffddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddfffffffffffffffffffffffffddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddbbbbbbbbbbddddddddddddbbbbbbbbbbddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "GGssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss",
        }}));
    // All the columns are listed: the last at the end of the table.
    MethodFixture g;
    // Ten lines fit in the window, so column 30 can appear only once the table scrolls, which
    // Ctrl-End brings about. The fresh fixture keeps these frames apart from those of the first
    // run.
    g.run(cmd::AveragingMethod, "<Ctrl-End><Esc><Right><Enter>");
    EXPECT_NE(g.frameShowing(" 30                          Num   No      100      1"), nullptr);
}

// Letter columns are worth the top grade points from the moment the dialog
// opens, also when it is cancelled; nothing else changes then.
TEST(AveragingMethod, CancelLeavesAllButTheLetterColumnsPoints)
{
    MethodFixture f;
    // With A+ as the top grade a letter column is worth 4.25; with plain A, as in the test above,
    // it is worth 4.
    f.app.book.letterGrades.topGradeIsAPlus = 1;
    // Something is typed into the table first, so that Cancel has an edit to throw away.
    EXPECT_EQ(f.run(cmd::AveragingMethod, "<Tab>Test<Esc><Right><Enter>"), 0);
    EXPECT_EQ(f.column(1).points, 4.25);
    EXPECT_EQ(f.column(2).points, 100.0);  // not a letter column for this rule
    EXPECT_EQ(f.column(0).title, "      Quiz 1");
    EXPECT_EQ(f.column(0).points, 33.333);
    EXPECT_EQ(f.app.book.settings.method, core::WeightedAverage);
    // Giving the letter column its new points does not count as an edit: the flag stays 0 although
    // 10 was replaced by 4.25.
    EXPECT_EQ(f.app.book.changed, 0);
}

// Points and types are written back only where the user edited them, even if the table showed
// something else. Without that rule, accepting an untouched line would turn 33.333 into 33.33, Xyz
// into Let and the empty type into Num.
TEST(AveragingMethod, AcceptStoresEveryLineAndTheMethod)
{
    MethodFixture f;
    // Line 2: points and title; line 4: type and drop switched. Then the
    // method list: G picks "Gradepoint Average".
    const std::string keys =
        "<Down><Tab><Tab><Tab><Tab><Ctrl-BS>25"
        "<Shift-Tab><Shift-Tab><Shift-Tab><Shift-Tab>Lab"
        "<Down><Down><Tab><Tab><Space><Tab><Space>"
        "<Esc><Up><Space>G<Ctrl-Enter>";
    // Four Tabs lead from the title through date, type and drop to the points, and four Shift-Tabs
    // lead back. Esc goes to the buttons, Up from there to the method, and Space opens its list.
    // Ctrl-Enter accepts from the method without a return to the Accept button.
    EXPECT_EQ(f.run(cmd::AveragingMethod, keys), 1);
    EXPECT_EQ(f.column(0).points, 33.333);        // left as shown: kept
    EXPECT_EQ(f.column(0).drop, 1);
    // This is the letter column that was set to 4 when the dialog opened; an amount typed
    // afterwards wins over that value.
    EXPECT_EQ(f.column(1).points, 25.0);
    // Lab is padded on the left to the 12 characters of a title: nine blanks and three letters.
    EXPECT_EQ(f.column(1).title, "         Lab");
    EXPECT_EQ(f.column(2).type, "Xyz");           // shown as Let, left alone
    EXPECT_EQ(f.column(4).type, "");              // shown as Num, left alone
    // One Space on the type cell switches Num to Let, and one on the drop cell switches No to Yes,
    // stored as 1.
    EXPECT_EQ(f.column(3).type, "Let");
    EXPECT_EQ(f.column(3).drop, 1);
    EXPECT_EQ(f.column(3).date, "        ");      // stored right-justified in 8
    EXPECT_EQ(f.app.book.settings.method, core::GradepointAverage);
    EXPECT_EQ(f.app.book.changed, 1);
}

// The thirteen grades run from A+ at index 0 to F at index 12, and eight lines show at a time. The
// test accepts first and cancels afterwards on the same class, so the second run starts from the
// values the first one stored.
TEST(LetterGrades, TheThirteenValuesAndTheTopGrade)
{
    ColumnsFixture f;
    f.app.book.changed = 0;
    // Three Downs reach index 3, the B+ line, where 3.25 is replaced by 3.3. Esc and Up lead to
    // the top grade, which Space switches from A to A+, and Ctrl-Enter accepts both edits.
    EXPECT_EQ(f.run(cmd::LetterGrades, "<Down><Down><Down><Ctrl-BS>3.3<Esc><Up><Space><Ctrl-Enter>"), 1);
    // A reference to the class's own table, so the checks after the second run read its current
    // values and not a copy.
    const core::LetterGradeTable& grades = f.app.book.letterGrades;
    // The suffix matters: 3.3 has no exact binary form, so the nearest float and the nearest
    // double differ, and a plain 3.3 would not match.
    EXPECT_EQ(grades.points[3], 3.3f);  // B+
    EXPECT_EQ(grades.points[0], 4.25f);
    EXPECT_EQ(grades.points[12], 0.0f);
    EXPECT_EQ(grades.topGradeIsAPlus, 1);
    EXPECT_EQ(f.app.book.changed, 1);
    // The frame compared here shows the dialog before the edits, with B+ still at 3.25 and the top
    // grade still A.
    const tui::Screen* shown = f.frameShowing("[ Letter Grades ]");
    ASSERT_NE(shown, nullptr);
    // Interior 16 x 20 at row 3, column 25; the table scrolls through 13 lines.
    EXPECT_EQ(testing::frameRows(*shown, 3, 18, 25, 20), (Rows{
                                                               "   A+   4.25        ",
                                                               "   A       4        ",
                                                               "   A-   3.75        ",
                                                               "   B+   3.25        ",
                                                               "   B       3        ",
                                                               "   B-   2.75        ",
                                                               "   C+   2.25        ",
                                                               "   C       2        ",
                                                               "                    ",
                                                               " Total points       ",
                                                               "   based on: A      ",
                                                               "                    ",
                                                               "       Accept       ",
                                                               "                    ",
                                                               "       Cancel       ",
                                                               "                    ",
                                                           }));

    // The picture starts one row above and one column left of the interior, so it takes in the
    // frame, and it extends to the shadow on the right and below. The c cells show the cursor on
    // the first value, that of A+.
    EXPECT_PICTURE(*shown, (Picture{
        .row = 2, .column = 24,
        .text = {
            "┌─[ Letter Grades ]──┐  ",
            "│   A+   4.25        │  ",
            "│   A       4        │  ",
            "│   A-   3.75        │  ",
            "│   B+   3.25        │  ",
            "│   B       3        │  ",
            "│   B-   2.75        │  ",
            "│   C+   2.25        │  ",
            "│   C       2        │  ",
            "│                    │  ",
            "│ Total points       │  ",
            "│   based on: A      │  ",
            "│                    │  ",
            "│       Accept       │  ",
            "│                    │  ",
            "│       Cancel       │  ",
            "│                    │  ",
            "└────────────────────┘  ",
            "                        ",
        },
        .colours = {
            "ddddddddddddddddddddddgg",
            "ddddffddcccccdddddddddss",
            "ddddffddfffffdddddddddss",
            "ddddffddfffffdddddddddss",
            "ddddffddfffffdddddddddss",
            "ddddffddfffffdddddddddss",
            "ddddffddfffffdddddddddss",
            "ddddffddfffffdddddddddss",
            "ddddffddfffffdddddddddss",
            "ddddddddddddddddddddddss",
            "ddddddddddddddddddddddss",
            "ddddddddddddddffddddddss",
            "ddddddddddddddddddddddss",
            "ddddddbbbbbbbbbbddddddss",
            "ddddddddddddddddddddddss",
            "ddddddbbbbbbbbbbddddddss",
            "ddddddddddddddddddddddss",
            "ddddddddddddddddddddddss",
            "GGssssssssssssssssssssss",
        }}));

    // Cancel changes nothing; A+ shows as it is.
    f.app.book.changed = 0;
    // F is cleared and given a 9, and the top grade is switched back to A, so there is an edit of
    // each kind to discard. Cancel stands below Accept in this dialog, so Down reaches it where
    // the averaging dialog needs Right.
    EXPECT_EQ(f.run(cmd::LetterGrades, "<Ctrl-End><Ctrl-BS>9<Esc><Up><Space><Esc><Down><Enter>"), 0);
    EXPECT_NE(f.frameShowing("   F       0 "), nullptr);
    EXPECT_EQ(grades.points[12], 0.0f);
    // Still the 1 that the first run accepted, although Space switched the top grade in the dialog
    // before Cancel.
    EXPECT_EQ(grades.topGradeIsAPlus, 1);
    EXPECT_EQ(f.app.book.changed, 0);
    EXPECT_NE(f.frameShowing("   based on: A+"), nullptr);
}

}  // namespace
}  // namespace tql::ui
