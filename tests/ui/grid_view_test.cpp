/*
 * Exercises the grade grid in a headless App: keys are scripted, the grid runs until one of them
 * ends its turn, and the tests check the command returned, the roster and the screen.
 * GridFixture's turn() also stores the grid into the class and loads it again, so roster checks
 * after it see what was stored. A test that changes the roster, the first column or the name/ID
 * choice directly must call showRoster() before it looks at the cells. The screen is read through
 * screen() or at(), which refresh it first.
 */
#include "ui/grid_view.hpp"

#include <gtest/gtest.h>

#include "grid_fixture.hpp"
#include "picture.hpp"
#include "tui/menu_bar.hpp"
#include "ui/go_to_score.hpp"
#include "ui/menus.hpp"

namespace tql::ui {
namespace {

using testing::addStudent;
using testing::GridFixture;
using testing::kGridLeft;
using testing::kGridTop;
using testing::scoreScreenColumn;

// Sled columns of the ScoreGrid row, in their order along the row.
constexpr int kGradeCell = 2, kNameCell = 5, kSecCell = 6;
// Seven cells come before the scores in a row. Here j counts score cells from the left of the
// window and not the class's score columns: with the first column at 6, cell j = 1 stands for
// score slot 7.
constexpr int scoreCell(int j) { return 7 + j; }

// Fixes the place of each field in a ScoreGrid row, counted from the interior's left edge: line
// number at 0, average at 5, grade at 12, row marker at 14, note star at 15, name at 16, section
// at 33, and score cell j at 36 + 7j.
TEST(GradeGrid, ScoreGridRowsHeaderAndColours)
{
    // Starts with no students, because the two rows needed here have fields that the fixture's
    // generated students leave empty.
    GridFixture g(0);
    addStudent(g.app.book, {"Alvarez, Maria", "4411", "2", "B+", " 85.50", {{0, "    92"}, {5, "    77"}}, 3});
    addStudent(g.app.book, {"Brown, Tom", "4412", "1", "", "", {{1, "     x"}}});
    // The students went straight into the roster after the grid was loaded, so the grid has to be
    // loaded again before its turn.
    g.app.sync.showRoster();
    EXPECT_EQ(g.turn("<Esc>"), cmd::OpenMenu);
    const tui::Screen& s = g.screen();
    // The frame from row 1, the header as its title; the interior from row 2, column 1.
    EXPECT_EQ(s.rowText(1), "\xDA       Ave  Gr *Name/ID          Sn      1      2      3      4      5      6 \xBF");
    const std::string blankScore(7, ' ');
    // The star stands before the student whose note number is 3; the other has none. Score slot 5
    // starts at 36 + 35 = 71, and the 92 of slot 0 ends at 41, which leaves the 29 blanks between
    // them before the padded 77.
    EXPECT_EQ(s.rowText(kGridTop).substr(kGridLeft, 78),
              "  1)  85.50 B+\x10*Alvarez, Maria   2      92" + std::string(29, ' ') + "    77 ");
    // The empty average and grade stay blank. The x is the last of the six characters of score
    // cell 1, which starts at 43, so it stands at 48.
    EXPECT_EQ(s.rowText(kGridTop + 1).substr(kGridLeft, 50),
              "  2)" + std::string(12, ' ') + "Brown, Tom" + std::string(7, ' ') + "1" + std::string(14, ' ') + "x ");
    EXPECT_EQ(s.rowText(23)[0], '\xC0');
    // Cells in slot 9, the cell under the cursor (the first grade cell) in 10,
    // the background in 11, the frame in 12.
    EXPECT_EQ(s.at(kGridTop, kGridLeft + 17).attr, 0x1F);
    // The cursor starts on the grade, since the average before it is not a cell the cursor can
    // enter.
    EXPECT_EQ(s.at(kGridTop, kGridLeft + 12).attr, 0x7E);
    EXPECT_EQ(s.at(kGridTop, kGridLeft + 4).attr, 0x17);
    EXPECT_EQ(s.at(1, 0).attr, 0x17);
    EXPECT_EQ(s.at(kGridTop + 1, 79).attr, 0x17);
    // The whole screen: the grid's frame with the header in it, the status line below.
    EXPECT_PICTURE(s, (tql::testing::Picture{
        .row = 0, .column = 0,
        .text = {
            "                                                                                ",
            "┌       Ave  Gr *Name/ID          Sn      1      2      3      4      5      6 ┐",
            "│  1)  85.50 B+►*Alvarez, Maria   2      92                                 77 │",
            "│  2)            Brown, Tom       1              x                             │",
            "│                                                                              │",
            "│                                                                              │",
            "│                                                                              │",
            "│                                                                              │",
            "│                                                                              │",
            "│                                                                              │",
            "│                                                                              │",
            "│                                                                              │",
            "│                                                                              │",
            "│                                                                              │",
            "│                                                                              │",
            "│                                                                              │",
            "│                                                                              │",
            "│                                                                              │",
            "│                                                                              │",
            "│                                                                              │",
            "│                                                                              │",
            "│                                                                              │",
            "│                                                                              │",
            "└──────────────────────────────────────────────────────────────────────────────┘",
            "512k                                                                      10:30a",
        },
        .colours = {
            "................................................................................",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "GggggGggggggGccggggggggggggggggggGggGggggggGggggggGggggggGggggggGggggggGggggggGG",
            "GggggGggggggGggggggggggggggggggggGggGggggggGggggggGggggggGggggggGggggggGggggggGG",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii",
        }}));
    // The status line, shown before the grid, stays above the grid's shadow.
    EXPECT_EQ(s.at(24, 10).attr, 0x31);

    // Exchange name: the name column shows the ID.
    g.view.setShowNames(false);
    // Switching between names and IDs changes what the cells should hold, so the grid is loaded
    // again. The ID then fills the 16 places of the name cell, padded with blanks.
    g.app.sync.showRoster();
    EXPECT_EQ(g.at(kGridTop, kGridLeft + 16, 16), "4411            ");
}

// The marker has to move with the cursor, leaving no copy behind on the rows it passed, and the
// line number has to stay right-justified when it reaches two digits.
TEST(GradeGrid, LineNumbersAndTheRowMarkerFollowTheCursor)
{
    GridFixture g(12);
    // F1 is there to end the turn. Two Downs from the first row give index 2, as students are
    // counted from 0.
    EXPECT_EQ(g.turn("<Down><Down><F1>"), cmd::KeyReference);
    EXPECT_EQ(g.view.currentStudentIndex(), 2);
    const tui::Screen& s = g.screen();
    EXPECT_EQ(s.rowText(kGridTop + 9).substr(kGridLeft, 4), " 10)");
    // Checks the marker's place in the first five rows: the arrow character in row 2 and a blank
    // in the others.
    for (int r = 0; r < 5; ++r) EXPECT_EQ(s.at(kGridTop + r, kGridLeft + 14).ch, r == 2 ? 0x10 : ' ') << r;
}

// This layout shows nothing but the name, so the test also makes sure that storing such a row
// leaves the fields it does not show as they were.
TEST(GradeGrid, NameListLayout)
{
    GridFixture g(2, core::NameList);
    // A score the layout cannot show, put there so that the end of the test can tell whether
    // storing the grid wiped it.
    g.roster().putScore(0, 0, "    90");
    EXPECT_EQ(g.turn("<Esc>"), cmd::OpenMenu);
    const tui::Screen& s = g.screen();
    // Interior 18 x 26 at row 5, column 2; a blank before the name; no header,
    // line numbers or row marker.
    EXPECT_EQ(s.rowText(4).substr(1, 28), "\xDA" + std::string(26, '\xC4') + "\xBF");
    EXPECT_EQ(s.rowText(5).substr(2, 26), "  Student 1               ");
    // The name cell begins one column into the interior and has the cursor's colour; the blank
    // before it has the background's.
    EXPECT_EQ(s.at(5, 3).attr, 0x7E);
    EXPECT_EQ(s.at(5, 2).attr, 0x17);
    EXPECT_PICTURE(s, (tql::testing::Picture{
        .row = 0, .column = 0,
        .text = {
            "                                                                                ",
            "                                                                                ",
            "                                                                                ",
            "                                                                                ",
            " ┌──────────────────────────┐                                                   ",
            " │  Student 1               │                                                   ",
            " │  Student 2               │                                                   ",
            " │                          │                                                   ",
            " │                          │                                                   ",
            " │                          │                                                   ",
            " │                          │                                                   ",
            " │                          │                                                   ",
            " │                          │                                                   ",
            " │                          │                                                   ",
            " │                          │                                                   ",
            " │                          │                                                   ",
            " │                          │                                                   ",
            " │                          │                                                   ",
            " │                          │                                                   ",
            " │                          │                                                   ",
            " │                          │                                                   ",
            " │                          │                                                   ",
            " │                          │                                                   ",
            " └──────────────────────────┘                                                   ",
            "512k                                                                      10:30a",
        },
        .colours = {
            "................................................................................",
            "................................................................................",
            "................................................................................",
            "................................................................................",
            ".GGGGGGGGGGGGGGGGGGGGGGGGGGGG...................................................",
            ".GGccccccccccccccccccccGGggGGss.................................................",
            ".GGggggggggggggggggggggGGggGGss.................................................",
            ".GGGGGGGGGGGGGGGGGGGGGGGGGGGGss.................................................",
            ".GGGGGGGGGGGGGGGGGGGGGGGGGGGGss.................................................",
            ".GGGGGGGGGGGGGGGGGGGGGGGGGGGGss.................................................",
            ".GGGGGGGGGGGGGGGGGGGGGGGGGGGGss.................................................",
            ".GGGGGGGGGGGGGGGGGGGGGGGGGGGGss.................................................",
            ".GGGGGGGGGGGGGGGGGGGGGGGGGGGGss.................................................",
            ".GGGGGGGGGGGGGGGGGGGGGGGGGGGGss.................................................",
            ".GGGGGGGGGGGGGGGGGGGGGGGGGGGGss.................................................",
            ".GGGGGGGGGGGGGGGGGGGGGGGGGGGGss.................................................",
            ".GGGGGGGGGGGGGGGGGGGGGGGGGGGGss.................................................",
            ".GGGGGGGGGGGGGGGGGGGGGGGGGGGGss.................................................",
            ".GGGGGGGGGGGGGGGGGGGGGGGGGGGGss.................................................",
            ".GGGGGGGGGGGGGGGGGGGGGGGGGGGGss.................................................",
            ".GGGGGGGGGGGGGGGGGGGGGGGGGGGGss.................................................",
            ".GGGGGGGGGGGGGGGGGGGGGGGGGGGGss.................................................",
            ".GGGGGGGGGGGGGGGGGGGGGGGGGGGGss.................................................",
            ".GGGGGGGGGGGGGGGGGGGGGGGGGGGGss.................................................",
            "iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii",
        }}));
    // A value that no column index can have, so that a write to it would be noticed. In NameList
    // the call returns 0 and leaves its argument alone.
    int column = -7;
    EXPECT_EQ(g.view.currentScoreColumn(column), 0);
    EXPECT_EQ(column, -7);
    // A name typed in NameList changes the name and nothing else.
    EXPECT_EQ(g.turn("<Space><End><BS><BS><BS><BS><BS><BS><BS><BS><BS>Renamed<Enter><Alt-s>"), cmd::Save);
    // The nine backspaces remove the nine characters of "Student 1". The new name is stored padded
    // to 25 characters, here 7 and 18 blanks.
    EXPECT_EQ(g.roster().getName(0), "Renamed" + std::string(18, ' '));
    // The score put in before the edit has survived the store.
    EXPECT_EQ(g.roster().getScore(0, 0), "    90");
}

// The score columns form a ring: scrolling past either end goes on at the other. The cursor
// follows its score column as far as the window allows, and a cursor on the name stays there.
TEST(GradeGrid, HeaderAndColumnScrolling)
{
    struct Case {
        int first;
        CommandCode code;
        int cursorCell;  // score cell j, or -1 for the name cell
        int firstAfter;
        int cursorAfter;
    };
    // With 30 columns and six score cells, a page right from 27 gives (27 + 6) mod 30 = 3, and a
    // page left from 2 gives 26. One step left moves cell 2 to cell 3, still on the same score,
    // but cell 5 stays at the edge. After the page right, cell 3 would have to go to -3, so it
    // stops at 0.
    const Case cases[] = {
        {27, cmd::ScrollRightPage, 3, 3, 0}, {2, cmd::ScrollLeftPage, -1, 26, -1},
        {0, cmd::ScrollLeft, 2, 29, 3},      {0, cmd::ScrollLeft, 5, 29, 5},
        {29, cmd::ScrollRight, 2, 0, 1},     {29, cmd::ScrollRight, 0, 0, 0},
    };
    for (const Case& c : cases) {
        GridFixture g(2);
        g.view.setFirstColumn(c.first);
        g.app.sync.showRoster();
        // Uses the second row, so that the check on the student index below can show that
        // scrolling sideways keeps the row.
        g.view.sled()->setCursor(1, c.cursorCell < 0 ? kNameCell : scoreCell(c.cursorCell));
        EXPECT_EQ(g.view.scrollColumns(c.code), 1);
        EXPECT_EQ(g.view.firstColumn(), c.firstAfter) << c.first << " " << c.code;
        EXPECT_EQ(g.view.sled()->currentColumn(), c.cursorAfter < 0 ? kNameCell : scoreCell(c.cursorAfter));
        EXPECT_EQ(g.view.currentStudentIndex(), 1);
    }
    GridFixture g(1);
    g.view.setFirstColumn(27);
    g.app.sync.showRoster();
    // From slot 27 the six cells stand for slots 27, 28, 29, 0, 1 and 2, and the header numbers
    // them from 1, so 30 is followed by 1.
    EXPECT_NE(g.screen().rowText(1).find("Sn     28     29     30      1      2      3"), std::string::npos);
    // Scrolling wraps the cells too: slot 29 is shown in the third score cell.
    g.roster().putScore(0, 29, "    64");
    g.app.sync.showRoster();
    EXPECT_EQ(g.at(kGridTop, scoreScreenColumn(2), 6), "    64");
    int column = 0;
    // Cell 4 stands for slot (27 + 4) mod 30 = 1. The call returns 1 and puts that slot into its
    // argument.
    g.view.sled()->setCursor(0, scoreCell(4));
    EXPECT_EQ(g.view.currentScoreColumn(column), 1);
    EXPECT_EQ(column, 1);
    g.view.sled()->setCursor(0, kSecCell);
    // The section is a cell of the ScoreGrid but not a score, which is told by -1, apart from the
    // 0 of a layout without scores.
    EXPECT_EQ(g.view.currentScoreColumn(column), -1);
}

// An edit must reach the one field its cell stands for. The neighbours, the scores scrolled out of
// view, and whichever of name and ID is not shown have to keep their values.
TEST(GradeGrid, ACellTypedChangesItsFieldAndNothingElse)
{
    GridFixture g(1);
    // With the first column at 6 the window holds slots 6 to 11, so this score is out of sight
    // during the edits.
    g.roster().putScore(0, 20, "    55");
    g.view.setFirstColumn(6);
    g.app.sync.showRoster();
    g.view.sled()->setCursor(0, kNameCell);
    // Into the class as the box closes, before the turn ends.
    g.s.term.type("<Space><End><BS><BS><BS><BS><BS><BS><BS><BS><BS>Renamed<Enter><Tab><Tab><Tab> 71<Enter><Alt-s>");
    // Calls the grid itself and not turn(), which would store the whole grid afterwards and hide
    // whether each edit reached the class on its own.
    g.view.runGrid();
    const std::string renamed = "Renamed" + std::string(18, ' ');
    EXPECT_EQ(g.roster().getName(0), renamed);
    // Still without the padding that a stored ID gets, so the edit of the name did not rewrite it.
    EXPECT_EQ(g.roster().getId(0), "ID1");
    // Three Tabs from the name pass the section and score cell 0 and end on cell 1, which is slot
    // 6 + 1 = 7. The typed 71 is right-justified in six characters.
    EXPECT_EQ(g.roster().getScore(0, 7), "    71");
    EXPECT_EQ(g.roster().getScore(0, 20), "    55");
    // With IDs shown, the ID is written and the name kept.
    g.view.setShowNames(false);
    // The same cell now stands for the ID, so it must be loaded again before it is edited;
    // otherwise it would still hold the name.
    g.app.sync.showRoster();
    g.view.sled()->setCursor(0, kNameCell);
    g.turn("<Space><Ctrl-BS>X-99<Enter><Alt-s>");
    EXPECT_EQ(g.roster().getName(0), renamed);
    EXPECT_EQ(g.roster().getId(0), "X-99" + std::string(21, ' '));
}

// An empty class still shows one blank row, so that there is a place to type. That row becomes a
// student when something other than blanks is stored from it; walking through its cells creates
// nobody.
TEST(GradeGrid, EmptyClassGetsItsFirstStudentByTyping)
{
    {
        GridFixture g(0);
        EXPECT_EQ(g.view.sled()->rowCount(), 1);
        // The blank row has the row marker but no line number, because there is no student to
        // count.
        EXPECT_EQ(g.at(kGridTop, kGridLeft, 40), std::string(14, ' ') + "\x10" + std::string(25, ' '));
        // Typing a name into the blank row and leaving the cell: the store makes the student.
        EXPECT_EQ(g.turn("<Tab> Lee, Ann<Enter><Tab><Alt-s>"), cmd::Save);
        // Asserted, since the name of row 0 is read next and exists only if the store made a
        // student.
        ASSERT_EQ(g.roster().count(), 1);
        EXPECT_EQ(g.roster().getName(0), "Lee, Ann" + std::string(17, ' '));
        // Loads the new student, whose row now has its line number.
        g.app.sync.showRoster();
        EXPECT_EQ(g.at(kGridTop, kGridLeft, 4), "  1)");
    }
    {
        // Moving through the cells and ending the turn stores the row as well, but with nothing
        // typed the class has to stay empty.
        GridFixture g(0);
        EXPECT_EQ(g.turn("<Tab><Tab><Tab><Alt-s>"), cmd::Save);
        EXPECT_EQ(g.roster().count(), 0);
        // A name box confirmed blank stores only blanks: still nobody.
        EXPECT_EQ(g.turn("<Tab> <Enter><Alt-s>"), cmd::Save);
        EXPECT_EQ(g.roster().count(), 0);
    }
    {
        // After the last student is deleted the one row is blank again.
        GridFixture g(1);
        // Removed from the roster behind the grid's back, so the grid is loaded again to show it.
        // The nine places checked are those "Student 1" took up.
        g.roster().deleteRow(0);
        g.app.sync.showRoster();
        EXPECT_EQ(g.at(kGridTop, kGridLeft + 16, 9), "         ");
    }
}

// Each hot key must end the turn with its own command and must not reach the cell under the
// cursor, where it could start an edit.
TEST(GradeGrid, HotKeys)
{
    // The title is the letter of the menu to open and is 0 for a key that names no menu, as Esc
    // and F10 do.
    struct Case {
        const char* keys;
        CommandCode code;
        char title;
    };
    const Case cases[] = {
        {"<Esc>", cmd::OpenMenu, 0},         {"<F10>", cmd::OpenMenu, 0},
        {"<Alt-f>", cmd::OpenMenu, 'F'},     {"<Alt-t>", cmd::OpenMenu, 'T'},
        {"<Alt-o>", cmd::OpenMenu, 'O'},     {"<Alt-e>", cmd::OpenMenu, 'E'},
        {"<Alt-l>", cmd::OpenMenu, 'L'},     {"<Alt-p>", cmd::OpenMenu, 'P'},
        {"<F1>", cmd::KeyReference, 0},      {"<F3>", cmd::ChangeLayout, 0},
        {"<Alt-s>", cmd::Save, 0},           {"<Alt-q>", cmd::SaveAndQuit, 0},
        {"<Alt-a>", cmd::Alphabetize, 0},    {"<Alt-r>", cmd::RankByAverage, 0},
        {"<Alt-g>", cmd::GroupBySection, 0}, {"<Alt-x>", cmd::ExchangeName, 0},
        {"<Alt-z>", cmd::ExchangeName, 0},   {"<Alt-m>", cmd::AveragingMethod, 0},
        {"<Alt-c>", cmd::ComputeAverage, 0}, {"<Alt-d>", cmd::Distributions, 0},
        {"<Alt-n>", cmd::StudentNote, 0},    {"<Shift-Alt-n>", cmd::ClassNote, 0},
        {"<Ctrl-Alt-n>", cmd::ClassNote, 0}, {"<Alt-v>", cmd::ViewStudentNote, 0},
        {"<Shift-Alt-v>", cmd::ViewClassNote, 0},
        {"<Grey+>", cmd::QuickAdder, 0},     {"<Alt-=>", cmd::QuickAdder, 0},
        {"<lt>", cmd::ScrollLeft, 0},        {">", cmd::ScrollRight, 0},
        {"<Ctrl-PgUp>", cmd::ScrollLeftPage, 0}, {"<Ctrl-PgDn>", cmd::ScrollRightPage, 0},
        // F4 in ScoreGrid does nothing and reaches no cell.
        {"<F4><Alt-s>", cmd::Save, 0},
    };
    // A new fixture for each key, since everShowed looks through all the frames kept and an
    // earlier key's frames would count against a later one.
    for (const Case& c : cases) {
        GridFixture g(2);
        EXPECT_EQ(g.turn(c.keys), c.code) << c.keys;
        EXPECT_EQ(g.chosen.menuTitle, c.title) << c.keys;
        EXPECT_EQ(g.s.term.keysLeft(), 0u) << c.keys;
        EXPECT_FALSE(g.s.term.everShowed("Press SPACE")) << c.keys;
        // The cursor starts on the two-character grade cell, so the top of a box opened around it
        // would be two lines wide between its corners.
        EXPECT_FALSE(g.s.term.everShowed("\xDA\xC4\xC4\xBF")) << c.keys;  // no edit box
    }
    // In NameList F3 does nothing and F4 changes the layout.
    GridFixture g(2, core::NameList);
    // F3 is passed over and the turn goes on until F4. In ScoreGrid the two keys have the opposite
    // parts.
    EXPECT_EQ(g.turn("<F3><F4>"), cmd::ChangeLayout);
    EXPECT_EQ(g.app.commands.run(g.app, cmd::ChangeLayout), 1);
    EXPECT_EQ(g.view.currentLayout(), core::ScoreGrid);
}

// The box opens within the grid's turn, and the fixture's recorder stands in for it, noting the
// student index each time. Quitting from the box is the case where it does end the turn.
TEST(GradeGrid, StudentDataBoxFromF2EnterAndTheMouse)
{
    // F2 opens the box at once and the turn goes on.
    GridFixture g(5);
    // One turn takes in both openings and ends with Esc, at the students with index 1 and 2.
    EXPECT_EQ(g.turn("<Down><F2><Down><F2><Esc>"), cmd::OpenMenu);
    EXPECT_EQ(g.dataBoxOpenedAt, (std::vector<int>{1, 2}));

    // The box's Save & Quit (which saved) ends the turn, and the program.
    g.app.commands.set(cmd::StudentData, [](App& a) {
        a.shell.quitRequested = true;
        return 1;
    });
    // The quit request, and no hot key, ends the turn, so there is no command to return.
    EXPECT_EQ(g.turn("<F2>"), cmd::None);
    g.s.term.type("<Esc>");
    // The request is still set, so the grid gives up again at once. Had it acted on the waiting
    // Esc, the code would be OpenMenu.
    EXPECT_EQ(g.view.runGrid().code, cmd::None);

    // Enter in NameList opens it; in ScoreGrid it is Down, and on the last row nothing.
    GridFixture list(3, core::NameList);
    EXPECT_EQ(list.turn("<Down><Enter><Esc>"), cmd::OpenMenu);
    EXPECT_EQ(list.dataBoxOpenedAt, std::vector<int>{1});
    GridFixture grid(3);
    // Four Enters on three rows: two move the cursor to index 2 and the others find no row below
    // it.
    EXPECT_EQ(grid.turn("<Enter><Enter><Enter><Enter><Esc>"), cmd::OpenMenu);
    EXPECT_EQ(grid.view.currentStudentIndex(), 2);
    EXPECT_TRUE(grid.dataBoxOpenedAt.empty());

    // A left click puts the cursor on the cell; a right click, or a second left
    // click on the row, opens the box for that row.
    GridFixture m(6);
    // Queues a mouse key at a screen place. Button 0 is the left one and 2 the right one in the
    // calls below.
    auto click = [&](int row, int column, int button) {
        tui::Key k = tui::Key::of(tui::KeyCode::Mouse);
        k.mouse = {row, column, button, true};
        m.s.term.press(k);
    };
    // One left click moves the cursor to row 3 and opens nothing, so 3 is missing from the list
    // expected below.
    click(kGridTop + 3, kGridLeft + 20, 0);
    click(kGridTop + 4, scoreScreenColumn(1) + 2, 2);
    click(kGridTop + 1, kGridLeft + 20, 0);
    click(kGridTop + 1, kGridLeft + 20, 0);
    click(kGridTop + 15, kGridLeft + 20, 0);  // below the last student: nothing
    m.s.term.type("<Esc>");
    // The clicks and the Esc are queued already, so the turn gets no further keys.
    m.turn("");
    // The 4 comes from the right click, although the cursor was on row 3. The 1 comes from the
    // second left click on row 1, the first having moved the cursor there.
    EXPECT_EQ(m.dataBoxOpenedAt, (std::vector<int>{4, 1}));
    EXPECT_EQ(m.view.sled()->currentColumn(), kNameCell);

    // A click on the menu bar opens the bar and hands it the click.
    buildMenuBar(m.app);
    click(0, 30, 0);
    EXPECT_EQ(m.turn(""), cmd::OpenMenu);
    // The click that ended the turn is waiting in the input again, with its position, so that the
    // menu bar can act on it as if it had come there first.
    std::optional<tui::Key> handed = m.s.tui.pollKey();
    ASSERT_TRUE(handed.has_value());
    EXPECT_EQ(handed->code, tui::KeyCode::Mouse);
    EXPECT_EQ(handed->mouse.column, 30);
}

// The window holds 21 rows, so with 40 students the top row goes up to 19. Up or Down at an edge
// scrolls by one row, or by five when the same key is already waiting, so that a key held down
// keeps pace.
TEST(GradeGrid, UpDownScrollAndTypematicRepeat)
{
    struct Case {
        int row;           // the cursor's row before the keys
        const char* keys;  // ended by Esc
        int rowAfter;
        int topAfter;
    };
    // Row 20 is the last in a window whose top is 0. One Down moves to 21 with top 1. Two Downs
    // count as one jump of five, to 25 with top 5: the waiting key is used up, or the cursor would
    // end beyond 25.
    const Case cases[] = {
        {20, "<Down>", 21, 1},              // one row at the bottom edge
        {20, "<Down><Down>", 25, 5},        // a key waiting: five rows
        {20, "<Down>a", 21, 1},             // another key waiting is not a repeat
        {39, "<Down>", 39, 19},             // the last student: nothing
        {5, "<Up><Up>", 3, 0},              // inside the window: a row each
        {25, "<PgDn>", 39, 19},             // the rest of the way on the last page
        {3, "<PgDn><PgUp>", 3, 0},
    };
    for (const Case& c : cases) {
        GridFixture g(40);
        g.view.sled()->setCursor(c.row);
        // The cursor was placed directly and not by a key, so the marker is brought to its row
        // before the turn starts.
        g.view.updateRowArrow();
        EXPECT_EQ(g.turn(std::string(c.keys) + "<Esc>"), cmd::OpenMenu) << c.keys;
        EXPECT_EQ(g.view.currentStudentIndex(), c.rowAfter) << c.keys;
        EXPECT_EQ(g.view.sled()->top(), c.topAfter) << c.keys;
        // The marker must be right after scrolling too: for row 25 and top 5 it stands in the
        // window's row 20, the bottom one.
        EXPECT_EQ(g.screen().at(kGridTop + c.rowAfter - c.topAfter, kGridLeft + 14).ch, 0x10) << c.keys;
    }
    // Up at the top of the window scrolls too.
    GridFixture g(40);
    // Puts the cursor on the first visible row, with ten more students above it. The two Ups make
    // one jump of five, as Down does at the bottom edge.
    g.view.sled()->setTop(10);
    g.view.sled()->setCursor(10);
    EXPECT_EQ(g.turn("<Up><Up><Esc>"), cmd::OpenMenu);
    EXPECT_EQ(g.view.currentStudentIndex(), 5);
    EXPECT_EQ(g.view.sled()->top(), 5);
}

// Tab, Right and Ctrl-Right each go one cell forward, and their counterparts one cell back. From
// the grade the first three pass the name and the section and end on the first score.
TEST(GradeGrid, TabAndArrowsMoveBetweenCells)
{
    GridFixture g(2);
    EXPECT_EQ(g.turn("<Tab><Right><Ctrl-Right><Esc>"), cmd::OpenMenu);
    EXPECT_EQ(g.view.sled()->currentColumn(), scoreCell(0));
    // Three keys are enough to get back to the grade; the fourth finds no cell to its left that
    // can be entered and leaves the cursor there.
    EXPECT_EQ(g.turn("<Shift-Tab><Left><Ctrl-Left><Left><Esc>"), cmd::OpenMenu);
    EXPECT_EQ(g.view.sled()->currentColumn(), kGradeCell);
    EXPECT_FALSE(g.s.term.everShowed("Press SPACE"));
}

// Numbers are typed from 1 to the class's 30 columns and stored from 0, so 12 makes 11 the first
// column. Anything else brings up a message and changes nothing.
TEST(GradeGrid, GoToScore)
{
    struct Case {
        const char* keys;
        int result;
        int first;
        bool invalid;
    };
    // The first BS removes the 1 the box opens with. In the rejected cases the first Enter
    // confirms the number and the second closes the message; the result is 0 and the first column
    // stays at 4. An empty field is rejected just like 0, 31, -1 and 1x.
    const Case cases[] = {
        {"<BS>12<Enter>", 1, 11, false}, {"<BS>0<Enter><Enter>", 0, 4, true},
        {"<BS>31<Enter><Enter>", 0, 4, true}, {"<BS>30<Enter>", 1, 29, false},
        {"<Esc>", 0, 4, false}, {"<BS><Enter><Enter>", 0, 4, true},
        {"<BS>-1<Enter><Enter>", 0, 4, true}, {"<BS>1x<Enter><Enter>", 0, 4, true},
    };
    for (const Case& c : cases) {
        GridFixture g(1);
        g.view.setFirstColumn(4);
        g.s.term.type(c.keys);
        EXPECT_EQ(goToScoreCommand(g.app), c.result) << c.keys;
        EXPECT_EQ(g.view.firstColumn(), c.first) << c.keys;
        EXPECT_EQ(g.s.term.everShowed("Invalid Number."), c.invalid) << c.keys;
        // The box offers 1 although the window starts at the fifth column, so its default does not
        // depend on the scroll position.
        EXPECT_TRUE(g.s.term.everShowed("Go to score:  1")) << c.keys;
        // frameShowing gives the first frame with the box, so the picture shows it before the keys
        // change the number. The number is right-justified in a field three cells wide, marked by
        // the c cells.
        EXPECT_PICTURE(*g.frameShowing("Go to score:"), (testing::Picture{
            .row = 8, .column = 27,
            .text = {
                "┌─────────────────────┐  ",
                "│                     │  ",
                "│  Go to score:  1    │  ",
                "│                     │  ",
                "└─────────────────────┘  ",
                "                         ",
            },
            .colours = {
                "dddddddddddddddddddddddGG",
                "dddddddddddddddddddddddss",
                "dddddddddddddddcccdddddss",
                "dddddddddddddddddddddddss",
                "dddddddddddddddddddddddss",
                "GGsssssssssssssssssssssss",
            }})) << c.keys;
    }
    // NameList has no score columns to go to or to scroll. Both commands return 0, and no keys are
    // typed here because no box is to wait for them.
    GridFixture list(1, core::NameList);
    EXPECT_EQ(goToScoreCommand(list.app), 0);
    EXPECT_EQ(list.view.scrollColumns(cmd::ScrollRight), 0);
}

// Changing the layout rebuilds the grid, so the cursor's student has to be carried over and
// scrolled into view; here it is index 25, beyond the 18 rows a NameList shows.
TEST(GradeGrid, ChangeLayoutKeepsTheStudentAndSaveDefault)
{
    GridFixture g(30);
    g.view.sled()->setCursor(25, kNameCell);
    EXPECT_EQ(g.command(cmd::ChangeLayout), 1);
    EXPECT_EQ(g.view.currentLayout(), core::NameList);
    EXPECT_EQ(g.view.currentStudentIndex(), 25);
    // The NameList interior starts at screen row 5, so the student's row is 5 plus the distance
    // from the top row. Index 25 is named "Student 26", as the names count from 1.
    EXPECT_NE(g.screen().rowText(5 + 25 - g.view.sled()->top()).find("Student 26"), std::string::npos);
    // Makes the layout now in use the class's default. This is stored with the class, so the
    // changed flag, cleared by the fixture, goes to 1.
    EXPECT_EQ(g.view.saveDefaultLayout(), 1);
    EXPECT_EQ(g.app.book.settings.defaultLayout, core::NameList);
    EXPECT_EQ(g.app.book.changed, 1);
}

// A class with four columns leaves two of the six score cells over. They must stay blank and
// closed to the cursor, and not wrap around to columns already shown.
TEST(GradeGrid, FewerColumnsThanCellsShowEachColumnOnce)
{
    GridFixture g(1, core::ScoreGrid, 4);
    g.roster().putScore(0, 0, "    10");
    g.app.sync.showRoster();
    EXPECT_NE(g.screen().rowText(1).find("Sn      1      2      3      4         "), std::string::npos);
    EXPECT_EQ(g.at(kGridTop, scoreScreenColumn(4), 6), "      ");
    g.view.sled()->setCursor(0, scoreCell(0));
    g.turn("<Space><Ctrl-BS>11<Enter><Alt-s>");
    // If cell 4 wrapped, it would stand for slot (0 + 4) mod 4 = 0 again, and storing the row
    // could put its old 10 over the 11 just typed.
    EXPECT_EQ(g.roster().getScore(0, 0), "    11");
    EXPECT_FALSE(g.view.sled()->field(scoreCell(4)).enterable());
}

}  // namespace
}  // namespace tql::ui
