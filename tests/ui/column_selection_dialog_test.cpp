/*
 * Runs the Average Of command by typed keys and checks the selection box, the averages it stores
 * and the file that remembers the choice. SelectionFixture builds a small class with a gap between
 * its used columns, and run feeds the keys and gives the command's result. The box offers the
 * columns that have entries, with marks taken from the file of an earlier run if that file fits
 * the class. Accept stores the choice and averages over the marked columns, so tests that need an
 * earlier choice either run the command first or write the file themselves.
 */
#include "ui/column_selection_dialog.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "columns_fixture.hpp"
#include "picture.hpp"

namespace tql::ui {
namespace {

using testing::Cells;
using testing::ColumnsFixture;
using testing::Picture;
using Rows = std::vector<std::string>;

// The path is relative to the temporary directory, which the program sees as its root. The program
// starts in grades/math and the file belongs one level higher, in grades.
const std::string kFile = "home/teacher/grades/TQL.ADF";

// Three students with scores in columns 1, 2 and 4 (counted from 1), worth
// 10, 20 and 100 points; Total Points.
struct SelectionFixture : ColumnsFixture {
    explicit SelectionFixture(int columns = 30) : ColumnsFixture(3, columns)
    {
        const char* scores[3][3] = {{"     8", "    10", "    50"}, {"     6", "    20", "   100"}, {"    10", "     5", "    70"}};
        // Index 2 is left out on purpose: the third column stays empty between used ones, which
        // shows that the box skips it and still numbers the next one 4.
        const int used[3] = {0, 1, 3};
        const double points[3] = {10, 20, 100};
        for (int j = 0; j < 3; ++j) {
            column(used[j]).points = points[j];
            column(used[j]).title = "      Test " + std::to_string(j + 1);
            column(used[j]).date = " 9/ 8/26";
            for (int i = 0; i < 3; ++i) roster().putScore(i, used[j], scores[i][j]);
        }
        // The scores went straight into the roster, so the grid has to be brought up to date
        // before keys are typed into it. The mark is cleared so that a later 1 comes from the
        // command.
        app.sync.showRoster();
        app.book.changed = 0;
    }
    Cells averages()
    {
        Cells out;
        for (int i = 0; i < roster().count(); ++i) out.push_back(roster().getAverage(i));
        return out;
    }
    // The flags of a 30-column file with the given columns (from 0) selected.
    static std::string fileSelecting(std::initializer_list<int> selected, int columns = 30)
    {
        // The text is 31, the number of columns, and then a 1 or 0 for each column, with a blank
        // after every number. Selecting 0, 1 and 3 of 30 gives "31 30 1 1 0 1 0" and so on with
        // zeros. The blank at the end counts, because the tests compare the whole file.
        std::string text = "31 " + std::to_string(columns) + " ";
        for (int k = 0; k < columns; ++k) text += std::find(selected.begin(), selected.end(), k) != selected.end() ? "1 " : "0 ";
        return text;
    }
};

TEST(AverageOf, FirstUseMarksEveryColumnWithEntries)
{
    SelectionFixture f;
    // Esc leaves the list for the buttons, where Accept comes first, so Enter accepts the marks as
    // they were offered.
    EXPECT_EQ(f.run(cmd::AverageOf, "<Esc><Enter>"), 1);
    const tui::Screen* shown = f.frameShowing("[ Select Score Columns ]");
    ASSERT_NE(shown, nullptr);
    // Interior 15 x 38 at row 3, column 17; only the columns with entries.
    EXPECT_EQ(testing::frameRows(*shown, 3, 17, 17, 38), (Rows{
                                                               " Press ESC when done.                 ",
                                                               "      Col    Title         Date       ",
                                                               "  \xFB     1       Test 1    9/ 8/26     ",
                                                               "  \xFB     2       Test 2    9/ 8/26     ",
                                                               "  \xFB     4       Test 3    9/ 8/26     ",
                                                               "                                      ",
                                                               "                                      ",
                                                               "                                      ",
                                                               "                                      ",
                                                               "                                      ",
                                                               "                                      ",
                                                               "                                      ",
                                                               "                                      ",
                                                               "      Accept              Cancel      ",
                                                               "                                      ",
                                                           }));
    // This picture starts one row and one column outside the interior, so it takes in the border
    // and the shadow to the right and below. In the colours, c is the place under the cursor: the
    // mark of the first column.
    EXPECT_PICTURE(*shown, (Picture{
        .row = 2, .column = 16,
        .text = {
            "┌───────[ Select Score Columns ]───────┐  ",
            "│ Press ESC when done.                 │  ",
            "│      Col    Title         Date       │  ",
            "│  √     1       Test 1    9/ 8/26     │  ",
            "│  √     2       Test 2    9/ 8/26     │  ",
            "│  √     4       Test 3    9/ 8/26     │  ",
            "│                                      │  ",
            "│                                      │  ",
            "│                                      │  ",
            "│                                      │  ",
            "│                                      │  ",
            "│                                      │  ",
            "│                                      │  ",
            "│                                      │  ",
            "│      Accept              Cancel      │  ",
            "│                                      │  ",
            "└──────────────────────────────────────┘  ",
            "                                          ",
        },
        .colours = {
            "ddddddddddddddddddddddddddddddddddddddddgG",
            "ddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddss",
            "dddcdddfffdffffffffffffdddffffffffddddddss",
            "dddfdddfffdffffffffffffdddffffffffddddddss",
            "dddfdddfffdffffffffffffdddffffffffddddddss",
            "ddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddss",
            "dddddbbbbbbbbbbddddddddddbbbbbbbbbbdddddss",
            "ddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddss",
            "GGssssssssssssssssssssssssssssssssssssssss",
        }}));
    // (8 + 10 + 50) of 130, on the scale of 130 points.
    EXPECT_EQ(f.averages(), (Cells{"  68.0", " 126.0", "  85.0"}));
    // The file holds a flag for all 30 columns, not just for the three that were listed.
    EXPECT_EQ(f.dir.read(kFile), SelectionFixture::fileSelecting({0, 1, 3}));
    EXPECT_EQ(f.app.book.changed, 1);
}

TEST(AverageOf, AnUnmarkedColumnStaysUnmarkedNextTime)
{
    SelectionFixture f;
    // Down to column 2, Space takes its mark off.
    EXPECT_EQ(f.run(cmd::AverageOf, "<Down><Space><Esc><Enter>"), 1);
    // Without column 2 the sums are 8 + 50, 6 + 100 and 10 + 70, on a scale of 110 points.
    EXPECT_EQ(f.averages(), (Cells{"  58.0", " 106.0", "  80.0"}));
    EXPECT_EQ(f.dir.read(kFile), SelectionFixture::fileSelecting({0, 3}));

    // Next time column 2 is offered unmarked; Enter marks it again.
    const std::size_t before = f.s.term.frames().size();
    // Right moves from Accept to Cancel, so this run looks at the box and leaves the stored choice
    // alone. The result is 1 for Cancel as well.
    EXPECT_EQ(f.run(cmd::AverageOf, "<Esc><Right><Enter>"), 1);
    // The search starts behind the frames of the first run; otherwise it would find the earlier
    // box, where column 2 still had its mark.
    const int shown = testing::frameIndexShowing(f.s.term, "[ Select Score Columns ]", before);
    ASSERT_GE(shown, 0);
    const tui::Screen& again = f.s.term.frames()[static_cast<std::size_t>(shown)];
    EXPECT_EQ(testing::frameRows(again, 5, 7, 17, 22),
              (Rows{"  \xFB     1       Test 1", "        2       Test 2", "  \xFB     4       Test 3"}));
    // In the list Enter toggles a mark as Space does; after Esc the same key presses the button.
    EXPECT_EQ(f.run(cmd::AverageOf, "<Down><Enter><Esc><Enter>"), 1);
    EXPECT_EQ(f.averages(), (Cells{"  68.0", " 126.0", "  85.0"}));
}

TEST(AverageOf, TheFilesChoiceCombinedWithTheColumnsInUse)
{
    struct Case {
        const char* what;
        std::string file;
        Cells averages;  // Accepted at once: over what was marked
    };
    // In the first case the average covers columns that are both chosen and in use: 8 + 10, 6 + 20
    // and 10 + 5. The others give the file no say and fall back to all used columns. The file for
    // 60 columns selects column 1 alone, so obeying it would give 8, 6 and 10 instead of 68, 126
    // and 85.
    const Case cases[] = {
        {"column 4 not chosen, column 3 chosen but empty", SelectionFixture::fileSelecting({0, 1, 2}),
         {"  18.0", "  26.0", "  15.0"}},
        {"written for another number of columns: every column", SelectionFixture::fileSelecting({0}, 60),
         {"  68.0", " 126.0", "  85.0"}},
        {"garbled: every column", "31 30 1 0 x", {"  68.0", " 126.0", "  85.0"}},
        {"another kind of file: every column", "32 30 1 0 0 0", {"  68.0", " 126.0", "  85.0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectionFixture f;
        f.dir.write(kFile, c.file);
        EXPECT_EQ(f.run(cmd::AverageOf, "<Esc><Enter>"), 1);
        EXPECT_EQ(f.averages(), c.averages);
    }
    // Column 3 (chosen, but empty) is not listed; column 4 is, unmarked.
    SelectionFixture f;
    f.dir.write(kFile, SelectionFixture::fileSelecting({0, 1, 2}));
    f.run(cmd::AverageOf, "<Esc><Enter>");
    const tui::Screen* shown = f.frameShowing("[ Select Score Columns ]");
    ASSERT_NE(shown, nullptr);
    // The fourth row is read as well, to show that the list ends after three columns.
    EXPECT_EQ(testing::frameRows(*shown, 5, 8, 17, 16),
              (Rows{"  \xFB     1       ", "  \xFB     2       ", "        4       ", "                "}));
}

TEST(AverageOf, NothingMarkedOrNothingToMark)
{
    {
        SelectionFixture f;
        // A known average is put in first, so that the blanks expected below prove that the old
        // value was removed.
        f.roster().putAverage(0, " 99.00");
        f.app.sync.showRoster();
        EXPECT_EQ(f.run(cmd::AverageOf, "<Space><Down><Space><Down><Space><Esc><Enter>"), 1);
        EXPECT_EQ(f.averages(), (Cells{"", "", ""}));
        EXPECT_TRUE(f.everShowed("No Scores!"));
    }
    {
        // This fixture has students but no scores, so the command ends without opening the box and
        // needs no keys. Its constructor leaves the change mark alone, which is why the mark is
        // cleared by hand.
        ColumnsFixture f(2);
        f.app.book.changed = 0;
        EXPECT_EQ(f.run(cmd::AverageOf, ""), 1);
        EXPECT_TRUE(f.everShowed("No Scores!"));
        EXPECT_FALSE(f.everShowed("[ Select Score Columns ]"));
        EXPECT_EQ(f.app.book.changed, 1);
    }
}

TEST(AverageOf, CancelWritesNothingAndAveragesNothing)
{
    SelectionFixture f;
    f.roster().putAverage(0, " 99.00");
    f.app.sync.showRoster();
    // Space takes the mark off column 1 before Cancel, so there is a changed choice that must not
    // reach the file.
    EXPECT_EQ(f.run(cmd::AverageOf, "<Space><Esc><Right><Enter>"), 1);
    EXPECT_EQ(f.roster().getAverage(0), " 99.00");
    EXPECT_FALSE(f.dir.has(kFile));
    // The change mark is set even though the average and the file are untouched.
    EXPECT_EQ(f.app.book.changed, 1);
}

TEST(AverageOf, StartedInTheRootTheFileIsInTheRoot)
{
    SelectionFixture f;
    // The file system's current directory and the startup directory are set together, so that both
    // name the same place. The root has no parent, so the file stays in the root itself.
    f.rooted.setCurrent("/");
    f.app.shell.startupDirectory = "/";
    EXPECT_EQ(f.run(cmd::AverageOf, "<Down><Space><Esc><Enter>"), 1);
    EXPECT_EQ(f.dir.read("TQL.ADF"), SelectionFixture::fileSelecting({0, 3}));
    EXPECT_FALSE(f.dir.has(kFile));
}

// Where the file cannot be written at all, the averages are computed all the same.
TEST(AverageOf, AFileThatCannotBeWrittenIsNoReasonNotToAverage)
{
    // The startup directory does not exist, so the file has nowhere to go.
    SelectionFixture f;
    f.rooted.setCurrent("/nowhere/at/all");
    f.app.shell.startupDirectory = "/nowhere/at/all";
    EXPECT_EQ(f.run(cmd::AverageOf, "<Esc><Enter>"), 1);
    EXPECT_EQ(f.averages(), (Cells{"  68.0", " 126.0", "  85.0"}));
    // The listing still shows nothing but home: the failed write has not created the missing
    // directories or put the file elsewhere.
    EXPECT_EQ(f.dir.listing(), "home");
}

}  // namespace
}  // namespace tql::ui
