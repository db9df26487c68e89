/*
 * Checks how typed text becomes the contents of a grid cell: first the rules alone, then the whole
 * way from keys through the grid and its edit box into the roster. The grid tests place the sled's
 * cursor where needed, run a turn of scripted keys ending in Alt+S, and then read the roster, the
 * tones, the status line or the frames drawn. Where a test writes records straight into the book,
 * it calls showRoster before the keys, so that the grid works on the new contents.
 */
#include "ui/cell_entry.hpp"

#include <gtest/gtest.h>

#include "grid_fixture.hpp"

namespace tql::ui {
namespace {

using testing::addStudent;
using testing::GridFixture;
using testing::kGridTop;
using testing::scoreScreenColumn;

// Positions of the cells within a grid row, as setCursor takes them; the scores follow one another
// from 7, so scoreCell(1) is 8.
constexpr int kGradeCell = 2, kNameCell = 5;
constexpr int scoreCell(int j) { return 7 + j; }

TEST(CellRules, NumericLetterAndName)
{
    struct Case {
        CellKind kind;
        const char* typed;
        const char* stored;
        bool marked;
    };
    // Numeric scores are set to the right of six places. Letter scores put the letter in the fifth
    // place and the sign in the sixth, with a, b, c and f made capital and q left as typed. An
    // entry filling all six places loses its first character to an E and is marked, as 123456
    // becomes E23456; Hb+xyz is the exception. Names drop leading blanks and are filled up to 25.
    const Case cases[] = {
        {CellKind::NumericScore, "85", "    85", false},     {CellKind::NumericScore, "95.5", "  95.5", false},
        {CellKind::NumericScore, "123456", "E23456", true},  {CellKind::NumericScore, "x", "     x", false},
        {CellKind::NumericScore, "*", "     *", false},      {CellKind::NumericScore, "L92", "   L92", false},
        {CellKind::NumericScore, "", "      ", false},       {CellKind::NumericScore, "abcdef", "Ebcdef", true},
        {CellKind::LetterScore, "a", "    A ", false},       {CellKind::LetterScore, "b+", "    B+", false},
        {CellKind::LetterScore, "q", "    q ", false},       {CellKind::LetterScore, "c-", "    C-", false},
        {CellKind::LetterScore, "f", "    F ", false},       {CellKind::LetterScore, "X", "    X ", false},
        {CellKind::LetterScore, "abcdef", "Ebcdef", true},   {CellKind::LetterScore, "Hb+xyz", "Hb+xyz", false},
        {CellKind::Name, "  Lee, Ann", "Lee, Ann                 ", false},
        {CellKind::Grade, "b+", "b+", false},                {CellKind::Plain, " 3", " 3", false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so a rule that never sets it fails.
        bool marked = !c.marked;
        EXPECT_EQ(applyCellRule(c.kind, c.typed, marked), c.stored) << c.typed;
        EXPECT_EQ(marked, c.marked) << c.typed;
    }
}

TEST(CellRules, KindsAndBoxWidths)
{
    core::ClassBook book;
    // Column 0 keeps its default type, which counts as numeric. An unknown or empty type gives
    // Plain, and so do the column numbers -1 and 30.
    book.columns()[1].type = "Let";
    book.columns()[2].type = "Xyz";
    book.columns()[3].type = "";
    EXPECT_EQ(scoreCellKind(book, 0), CellKind::NumericScore);
    EXPECT_EQ(scoreCellKind(book, 1), CellKind::LetterScore);
    EXPECT_EQ(scoreCellKind(book, 2), CellKind::Plain);
    EXPECT_EQ(scoreCellKind(book, 3), CellKind::Plain);
    EXPECT_EQ(scoreCellKind(book, -1), CellKind::Plain);
    EXPECT_EQ(scoreCellKind(book, 30), CellKind::Plain);
    EXPECT_EQ(cellKindByName("FLD_id"), CellKind::Name);
    EXPECT_EQ(cellKindByName("FLD_grade"), CellKind::Grade);
    EXPECT_EQ(cellKindByName("FLD_sec"), CellKind::Plain);
    // Names and letter scores have a fixed width whatever the cell's own; grade and plain cells
    // use the width passed in.
    EXPECT_EQ(editBoxWidth(CellKind::Name, 16), 25);
    EXPECT_EQ(editBoxWidth(CellKind::LetterScore, 4), 6);
    EXPECT_EQ(editBoxWidth(CellKind::Grade, 3), 3);
    EXPECT_EQ(editBoxWidth(CellKind::Plain, 2), 2);
}

// Keys on the first score cell of a column of the given type, then Alt+S.
TEST(CellEntry, ScoreCellsThroughTheEditBox)
{
    struct Case {
        const char* type;
        const char* keys;
        const char* stored;
        int errorTones;   // 1500 Hz: the E mark (and the hint's status alert)
        int refuseTones;  // 1800 Hz: a printable key on the cell
        bool changed;
    };
    // The blank that starts most scripts is the Space that opens the box, not part of the entry.
    // So "85" without it types nothing and each digit sounds both tones, while " 8o" is set to the
    // right as "    8o" and then marked, giving "E   8o".
    const Case cases[] = {
        {"Num", "85", "", 2, 2, false},  // the hint, twice, and nothing typed
        {"Num", " 85<Enter>", "    85", 0, 0, true},
        {"Num", " 123456<Enter>", "E23456", 1, 0, true},
        {"Num", " 95.5<Enter>", "  95.5", 0, 0, true},
        {"Num", " x<Enter>", "     x", 0, 0, true},
        {"Num", " 8o<Enter>", "E   8o", 1, 0, true},  // a typo for 80 is no 8
        {"Num", " 1234567<Enter>", "E23456", 1, 1, true},  // the seventh digit is refused
        {"Num", " 85<Esc>", "", 0, 0, false},
        {"Num", "<F5>7<Enter>", "     7", 0, 0, true},  // any key nobody takes opens the box
        {"Num", "<Ctrl-c>", "", 0, 0, false},           // but Ctrl+C does nothing
        {"Let", " a<Enter>", "    A ", 0, 0, true},
        {"Let", " b+<Enter>", "    B+", 0, 0, true},
        {"Let", " q<Enter>", "    q ", 0, 0, true},
        {"Oth", " ab<Enter>", "ab", 0, 0, true},
    };
    for (const Case& c : cases) {
        GridFixture g(1);
        g.app.book.columns()[0].type = c.type;
        g.view.sled()->setCursor(0, scoreCell(0));
        // Save shows that Alt+S reached the grid, and that no open box swallowed it.
        EXPECT_EQ(g.turn(std::string(c.keys) + "<Alt-s>"), cmd::Save) << c.keys;
        EXPECT_EQ(g.roster().getScore(0, 0), c.stored) << c.keys;
        EXPECT_EQ(g.s.tone.count(1500), c.errorTones) << c.keys;
        EXPECT_EQ(g.s.tone.count(1800), c.refuseTones) << c.keys;
        // An entry given up with Esc, or a key refused on the cell, must not mark the book as
        // changed.
        EXPECT_EQ(g.app.book.changed != 0, c.changed) << c.keys;
    }
    GridFixture g(1);
    g.view.sled()->setCursor(0, scoreCell(0));
    g.turn("8<Alt-s>");
    EXPECT_EQ(g.status.areaText().substr(0, 34), "         Press SPACE to edit data.");
}

TEST(CellEntry, TheEditBoxLiesOverTheCell)
{
    // ScoreGrid: a 6-wide box exactly over the second score cell of row 2.
    GridFixture g(3);
    g.roster().putScore(1, 1, "    64");
    g.app.sync.showRoster();
    g.view.sled()->setCursor(1, scoreCell(1));
    g.turn(" <Esc><Alt-s>");
    // Esc has closed the box by the time turn returns, so it is looked for among the frames drawn
    // on the way.
    const tui::Screen* box = g.frameShowing("\xB3    64\xB3");
    ASSERT_NE(box, nullptr);
    // The second student is one row below the top of the grid. The frame stands one column outside
    // the cell, so the slices start at column - 1 and are 6 + 2 = 8 wide.
    const int row = kGridTop + 1, column = scoreScreenColumn(1);
    EXPECT_EQ(box->rowText(row).substr(column - 1, 8), "\xB3    64\xB3");
    EXPECT_EQ(box->rowText(row - 1).substr(column - 1, 8), "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
    EXPECT_EQ(box->at(row, column).attr, 0x7E);      // the field under the cursor, slot 2
    EXPECT_EQ(box->at(row, column - 1).attr, 0x7E);  // the frame, slot 2

    // NameList: 25 wide, one column past the cell's leading blank.
    GridFixture list(2, core::NameList);
    list.turn(" <Esc><Alt-s>");
    const tui::Screen* nameBox = list.frameShowing("\xB3Student 1");
    ASSERT_NE(nameBox, nullptr);
    // "Student 1" is 9 characters and 16 blanks bring it to 25; the two sides make 27.
    EXPECT_EQ(nameBox->rowText(5).substr(3, 27), "\xB3Student 1" + std::string(16, ' ') + "\xB3");
}

TEST(CellEntry, NamesGradesAndSections)
{
    GridFixture g(0);
    // Name with two leading blanks; grade and section as typed.
    EXPECT_EQ(g.turn("<Tab>   Lee, Ann<Enter><Shift-Tab> b<Enter><Tab><Tab> 3<Enter><Alt-s>"), cmd::Save);
    // The roster began empty: entering the name made the record, and the grade and section went
    // into the same one. Of the three blanks before the name, the first opened the box and the
    // other two were dropped.
    ASSERT_EQ(g.roster().count(), 1);
    EXPECT_EQ(g.roster().getName(0), "Lee, Ann                 ");
    EXPECT_EQ(g.roster().getGrade(0), "b");
    EXPECT_EQ(g.roster().getSection(0), "3");
}

TEST(CellEntry, GradeCarriesDownWithEnter)
{
    GridFixture g(0);
    addStudent(g.app.book, {"A", "", "", "B+", "", {}});
    for (const char* n : {"B", "C", "D"}) addStudent(g.app.book, {n, "", "", "", "", {}});
    addStudent(g.app.book, {"E", "", "", "A", "", {}});
    addStudent(g.app.book, {"F", "", "", "", "", {}});
    g.app.sync.showRoster();
    // Five Enters go from row 0 to row 5. B+ is carried into rows 1 to 3, row 4 keeps its A, and
    // that A is then carried into row 5.
    g.view.sled()->setCursor(0, kGradeCell);
    // Down does not carry; Enter does, into blank cells only.
    EXPECT_EQ(g.turn("<Down><Up><Enter><Enter><Enter><Enter><Enter><Alt-s>"), cmd::Save);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(g.roster().getGrade(i), i < 4 ? "B+" : "A") << i;
    // Four grades were filled in, yet the value is 1: it tells that the book changed, not how
    // often.
    EXPECT_EQ(g.app.book.changed, 1);

    GridFixture plain(3);
    // Writes the grade byte into the record itself; the two Downs that follow must leave row 2
    // blank.
    plain.roster().mutableRow(0)[core::record::kGrade.offset] = 'C';
    plain.app.sync.showRoster();
    plain.view.sled()->setCursor(0, kGradeCell);
    plain.turn("<Down><Down><Alt-s>");
    EXPECT_EQ(plain.roster().getGrade(2), "");
}

TEST(CellEntry, PastedTextGoesIntoTheBoxNeverToHotKeys)
{
    GridFixture g(2);
    g.view.sled()->setCursor(0, scoreCell(0));
    for (char c : std::string("<85")) {
        // The keys are pressed one by one to set their pasted mark. They wait in the terminal
        // ahead of the script that turn adds.
        tui::Key k = tui::Key::character(static_cast<std::uint8_t>(c));
        k.pasted = true;
        g.s.term.press(k);
    }
    // The '<' of the paste opened the box instead of scrolling, and the rest of
    // the paste was typed into the box.
    EXPECT_EQ(g.turn("<BS><BS><BS>85<Enter><Alt-s>"), cmd::Save);
    EXPECT_EQ(g.roster().getScore(0, 0), "    85");
    // Still the first column: the '<' did not act as a scroll key.
    EXPECT_EQ(g.view.firstColumn(), 0);
}

// A name keeps its letters beyond ASCII (CP437 0x81, 0x82); a score does not take them.
TEST(CellEntry, NamesTakeEveryCp437LetterScoresDoNot)
{
    GridFixture g(1);
    g.view.sled()->setCursor(0, kNameCell);
    // The box opens with the present name in it, and <Ctrl-BS> clears that before the new one is
    // typed.
    EXPECT_EQ(g.turn("<Space><Ctrl-BS>M\x81ller, Jos\x82<Enter><Alt-s>"), cmd::Save);
    // The name has 12 characters, one byte each in CP437, so 13 blanks fill it up to 25.
    EXPECT_EQ(g.roster().getName(0), "M\x81ller, Jos\x82" + std::string(13, ' '));
    g.view.sled()->setCursor(0, scoreCell(0));
    // The literal is split because a hex escape takes in every hex digit after it: unsplit, the 5
    // would become part of the escape. The box refuses 0x81 and keeps the 8 and the 5.
    EXPECT_EQ(g.turn("<Space>8\x81" "5<Enter><Alt-s>"), cmd::Save);
    EXPECT_EQ(g.roster().getScore(0, 0), "    85");
}

TEST(CellEntry, InsertKeyOnlySwitchesTheState)
{
    GridFixture g(1);
    g.view.sled()->setCursor(0, kNameCell);
    EXPECT_EQ(g.turn("<Ins><Alt-s>"), cmd::Save);
    // Ins is an exception among the keys that type nothing: F5 opens the box, but Ins must leave
    // it closed.
    EXPECT_FALSE(g.s.term.everShowed("\xB3Student 1"));
}

}  // namespace
}  // namespace tql::ui
