/*
 * Runs the score column commands with scripted keys and checks what they leave behind. A test
 * fills the class directly, calls showRoster where the grid has to know of it, runs a command with
 * a key string, and then compares the return value, the stored cells, the column's descriptor and
 * the recorded frames. The frames outlast the dialogs, so a screen can be checked after the
 * command has ended. Commands return 1 for a change, 0 when stopped and -1 when they could not
 * start. Code counts columns from 0 and the screen from 1, so column(0) is column 1. An untouched
 * cell is "", while a blank entry stored from the list is six spaces.
 */
#include "ui/score_column_dialogs.hpp"

#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "columns_fixture.hpp"
#include "picture.hpp"
#include "platform/allocation.hpp"

namespace tql::ui {
namespace {

using testing::Cells;
using testing::ColumnsFixture;
using testing::Picture;
using Rows = std::vector<std::string>;

// The interior of a dialog at (row, column) of rows x width, as first shown.
Rows dialogShown(ColumnsFixture& f, std::string_view title, int row, int column, int rows, int width)
{
    // A title that was not shown gives a one-line result, which matches no expected interior, so
    // the comparison fails with readable text and no null frame is read.
    const tui::Screen* frame = f.frameShowing(title);
    if (!frame) return {"never shown"};
    // The title stands in the top border, one row above the interior. This catches a wrong row
    // argument before the rows themselves are compared.
    EXPECT_NE(frame->rowText(row - 1).find(title), std::string::npos);
    // frameRows takes the last row inclusively, hence the - 1: row 4 with 14 rows reads rows 4 to
    // 18 - 1 = 17.
    return testing::frameRows(*frame, row, row + rows - 1, column, width);
}

// A stored cell is six characters wide. Numbers are set flush right, so "7" gets five spaces
// before it. In letter columns the sixth position belongs to the sign: "B+" ends there, while "B"
// and "AB" keep a space after them so that letters line up under letters.
TEST(EntryCells, NumbersByTheGridsRuleLettersAsTyped)
{
    // typed goes in and stored comes back; marked is the value expected in the function's third
    // argument, which it sets by reference.
    struct Case {
        const char* typed;
        bool letter;
        const char* stored;
        bool marked;
    };
    // The rows cover the edges: nothing typed gives six spaces in both modes, "123.45" fills the
    // cell with no padding, " a" loses its own leading space before it is placed, and "x" in a
    // number column is stored as it is without being marked.
    const Case cases[] = {
        {"7", false, "     7", false},       {"95.5", false, "  95.5", false}, {"", false, "      ", false},
        {"x", false, "     x", false},       {"B", true, "    B ", false},     {"B+", true, "    B+", false},
        {"c-", true, "    c-", false},       {"X", true, "    X ", false},     {"", true, "      ", false},
        {" a", true, "    a ", false},       {"AB", true, "   AB ", false},   {"123.45", false, "123.45", false},
    };
    for (const Case& c : cases) {
        // Starting from the opposite of the expected value proves that entryCellText sets the flag
        // itself; a flag it left alone would fail the check below.
        bool marked = !c.marked;
        EXPECT_EQ(entryCellText(c.typed, c.letter, marked), c.stored) << c.typed;
        EXPECT_EQ(marked, c.marked) << c.typed;
    }
    // The top and bottom rows of the keypad give the same letters, 7 8 9 and 1 2 3 both being A B
    // C, and the middle row 4 5 6 gives D F X. The first letter is wrapped in a std::string
    // because adding two plain chars would sum their codes.
    EXPECT_EQ(std::string(1, keypadLetter('7')) + keypadLetter('2') + keypadLetter('9') + keypadLetter('4') +
                  keypadLetter('5') + keypadLetter('6') + keypadLetter('1') + keypadLetter('8') + keypadLetter('3'),
              "ABCDFXABC");
    // 0 means that the key stands for no letter. With '+' unmapped, a sign typed after a letter
    // can stay a sign, as "8+" becoming B+ in LetterGradesFromTheKeypad needs.
    EXPECT_EQ(keypadLetter('0'), 0);
    EXPECT_EQ(keypadLetter('+'), 0);
}

// The three dialogs share their frame and most fields but differ in height: 14 interior rows for
// numbers, 13 for letters, which have Quick in place of Points and Adder, and 12 for Copy Average,
// which has neither Adder nor Quick nor Sort.
TEST(EnterScores, DialogsAsShown)
{
    // shown holds the bare interior and picture the whole window with its colours, so a failure
    // tells a wrong text from a wrong colour or frame.
    struct Case {
        CommandCode code;
        const char* title;
        Rows shown;  // the interior, 23 wide, at row 4, column 26
        Picture picture;  // the window
    };
    // Each picture starts one row above and one column left of the interior, at (3, 25). It also
    // takes in two columns to the right and one row below the frame, where the shadow falls; the
    // shadow is shifted, so the top right and bottom left corners of the picture show the
    // background. The twelve c cells are the title field, where the cursor starts.
    const Case cases[] = {
        {cmd::EnterNumericScores, "[ Enter Scores ]",
         {
             "                       ",
             " Title:                ",
             " Date:  12/21/26       ",
             " Drop:  No             ",
             " Points:  100          ",
             " Weight:   1           ",
             " Column:   1           ",
             " Adder: Grey +         ",
             " Sort:  Yes            ",
             "                       ",
             "          OK           ",
             "                       ",
             "        Cancel         ",
             "                       ",
         },
         Picture{
             .row = 3, .column = 25,
             .text = {
                 "┌───[ Enter Scores ]────┐  ",
                 "│                       │  ",
                 "│ Title:                │  ",
                 "│ Date:  12/21/26       │  ",
                 "│ Drop:  No             │  ",
                 "│ Points:  100          │  ",
                 "│ Weight:   1           │  ",
                 "│ Column:   1           │  ",
                 "│ Adder: Grey +         │  ",
                 "│ Sort:  Yes            │  ",
                 "│                       │  ",
                 "│          OK           │  ",
                 "│                       │  ",
                 "│        Cancel         │  ",
                 "│                       │  ",
                 "└───────────────────────┘  ",
                 "                           ",
             },
             .colours = {
                 "dddddddddddddddddddddddddGg",
                 "dddddddddddddddddddddddddss",
                 "dddddddddccccccccccccddddss",
                 "dddddddddffffffffddddddddss",
                 "dddddddddffffddddddddddddss",
                 "dddddddddfffffdddddddddddss",
                 "dddddddddffffddddddddddddss",
                 "dddddddddffffddddddddddddss",
                 "dddddddddffffffddddddddddss",
                 "dddddddddffffddddddddddddss",
                 "dddddddddddddddddddddddddss",
                 "dddddddbbbbbbbbbbddddddddss",
                 "dddddddddddddddddddddddddss",
                 "dddddddbbbbbbbbbbddddddddss",
                 "dddddddddddddddddddddddddss",
                 "dddddddddddddddddddddddddss",
                 "GGsssssssssssssssssssssssss",
             }}},
        {cmd::EnterLetterScores, "[ Enter Scores ]",
         {
             "                       ",
             " Title:                ",
             " Date:  12/21/26       ",
             " Drop:  No             ",
             " Weight:   1           ",
             " Column:   1           ",
             " Quick: Yes            ",
             " Sort:  Yes            ",
             "                       ",
             "          OK           ",
             "                       ",
             "        Cancel         ",
             "                       ",
         },
         Picture{
             .row = 3, .column = 25,
             .text = {
                 "┌───[ Enter Scores ]────┐  ",
                 "│                       │  ",
                 "│ Title:                │  ",
                 "│ Date:  12/21/26       │  ",
                 "│ Drop:  No             │  ",
                 "│ Weight:   1           │  ",
                 "│ Column:   1           │  ",
                 "│ Quick: Yes            │  ",
                 "│ Sort:  Yes            │  ",
                 "│                       │  ",
                 "│          OK           │  ",
                 "│                       │  ",
                 "│        Cancel         │  ",
                 "│                       │  ",
                 "└───────────────────────┘  ",
                 "                           ",
             },
             .colours = {
                 "dddddddddddddddddddddddddGg",
                 "dddddddddddddddddddddddddss",
                 "dddddddddccccccccccccddddss",
                 "dddddddddffffffffddddddddss",
                 "dddddddddfffdddddddddddddss",
                 "dddddddddffffddddddddddddss",
                 "dddddddddffffddddddddddddss",
                 "dddddddddffffddddddddddddss",
                 "dddddddddffffddddddddddddss",
                 "dddddddddddddddddddddddddss",
                 "dddddddbbbbbbbbbbddddddddss",
                 "dddddddddddddddddddddddddss",
                 "dddddddbbbbbbbbbbddddddddss",
                 "dddddddddddddddddddddddddss",
                 "dddddddddddddddddddddddddss",
                 "GGsssssssssssssssssssssssss",
             }}},
        {cmd::CopyAverage, "[ Copy Average ]",
         {
             "                       ",
             " Title:                ",
             " Date:  12/21/26       ",
             " Drop:  No             ",
             " Points:  100          ",
             " Weight:   1           ",
             " Column:   1           ",
             "                       ",
             "          OK           ",
             "                       ",
             "        Cancel         ",
             "                       ",
         },
         Picture{
             .row = 3, .column = 25,
             .text = {
                 "┌───[ Copy Average ]────┐  ",
                 "│                       │  ",
                 "│ Title:                │  ",
                 "│ Date:  12/21/26       │  ",
                 "│ Drop:  No             │  ",
                 "│ Points:  100          │  ",
                 "│ Weight:   1           │  ",
                 "│ Column:   1           │  ",
                 "│                       │  ",
                 "│          OK           │  ",
                 "│                       │  ",
                 "│        Cancel         │  ",
                 "│                       │  ",
                 "└───────────────────────┘  ",
                 "                           ",
             },
             .colours = {
                 "dddddddddddddddddddddddddGg",
                 "dddddddddddddddddddddddddss",
                 "dddddddddccccccccccccddddss",
                 "dddddddddffffffffddddddddss",
                 "dddddddddffffddddddddddddss",
                 "dddddddddfffffdddddddddddss",
                 "dddddddddffffddddddddddddss",
                 "dddddddddffffddddddddddddss",
                 "dddddddddddddddddddddddddss",
                 "dddddddbbbbbbbbbbddddddddss",
                 "dddddddddddddddddddddddddss",
                 "dddddddbbbbbbbbbbddddddddss",
                 "dddddddddddddddddddddddddss",
                 "dddddddddddddddddddddddddss",
                 "GGsssssssssssssssssssssssss",
             }}},
    };
    // Every case gets a fresh fixture, because frameShowing looks for the first frame with the
    // title, and two of the cases have the same title.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ColumnsFixture f;
        // The keys serve to close the dialog so that run can return; what is compared is the
        // dialog as it stood before them.
        f.run(c.code, "<Esc><Down><Enter>");
        // The height comes from the expected rows, so one check serves all three dialogs.
        EXPECT_EQ(dialogShown(f, c.title, 4, 26, static_cast<int>(c.shown.size()), 23), c.shown);
        EXPECT_PICTURE(*f.frameShowing(c.title), c.picture);
    }
}

// Goes the whole way from dialog to stored column: title and points are typed in the dialog, the
// scores in the list, and the result is looked up in the class, in the descriptor, on the grid and
// in the frames.
TEST(EnterScores, ANumericColumnTypedInTheList)
{
    ColumnsFixture f(0);
    // The sort comes first: Ann, Bea, Cole.
    for (const char* name : {"Cole", "Ann", "Bea"}) testing::addStudent(f.app.book, {name, "", "", "", "", {}});
    // The students were added to the class directly, so the grid has to be told of them before the
    // command runs.
    f.app.sync.showRoster();
    // Title, then the points; Ctrl+Enter takes the dialog. In the list Enter
    // goes down; from the last student it leaves for Done.
    EXPECT_EQ(f.run(cmd::EnterNumericScores,
                    "Quiz 1<Down><Down><Down><Ctrl-BS>20<Ctrl-Enter>7<Enter><Enter>95.5<Enter><Enter>"),
              1);
    // Cole was added first, yet row 0 is Ann: the scores typed below belong to the sorted order,
    // not to the order of adding.
    EXPECT_EQ(f.roster().getName(0), "Ann");
    // The keys after Ctrl+Enter are 7 and Enter for Ann, Enter alone for Bea, 95.5 and Enter for
    // Cole, then Enter on Done. Bea's skipped entry is stored as six spaces, not left as an empty
    // string.
    EXPECT_EQ(f.cells(0), (Cells{"     7", "      ", "  95.5"}));
    // Title and points were typed; the rest are the dialog's defaults, with Drop's No stored as 0.
    // The title is set flush right in twelve characters: six spaces and then "Quiz 1".
    const core::ScoreInfo& info = f.column(0);
    EXPECT_EQ(info.title, "      Quiz 1");
    EXPECT_EQ(info.date, "12/21/26");
    EXPECT_EQ(info.type, "Num");
    EXPECT_EQ(info.points, 20.0);
    EXPECT_EQ(info.weight, 1.0);
    EXPECT_EQ(info.drop, 0);
    EXPECT_EQ(f.app.book.changed, 1);
    // The grid shows the new column.
    EXPECT_EQ(f.view.sled()->cell(0, f.view.sled()->columnIndex("FLD_score")), "     7");

    // The list as it was shown: the entries at column 1, the names at 7.
    const tui::Screen* list = f.frameShowing("     7 Ann");
    // An ASSERT, because the checks below read through the pointer and could not go on without a
    // frame.
    ASSERT_NE(list, nullptr);
    // The window starts at (1, 17), so its interior starts at (2, 18). The frame was picked by the
    // text "     7 Ann", which puts it after the 7 was typed and before Cole got his score.
    EXPECT_EQ(testing::frameRows(*list, 2, 4, 18, 26),
              (Rows{"     7 Ann                ", "       Bea                ", "       Cole               "}));
    // The button row is the eighteenth below the top border: 1 + 18 = 19. The 34 characters are
    // the full interior width.
    EXPECT_EQ(list->rowText(19).substr(18, 34), "       Done           Cancel      ");
    // The window keeps its full height with three students: the unused rows stay blank and carry
    // no field colour. The c cells are the entry under the cursor, still Ann's.
    EXPECT_PICTURE(*list, (Picture{
        .row = 1, .column = 17,
        .text = {
            "┌─────────[ Enter Scores ]─────────┐  ",
            "│     7 Ann                        │  ",
            "│       Bea                        │  ",
            "│       Cole                       │  ",
            "│                                  │  ",
            "│                                  │  ",
            "│                                  │  ",
            "│                                  │  ",
            "│                                  │  ",
            "│                                  │  ",
            "│                                  │  ",
            "│                                  │  ",
            "│                                  │  ",
            "│                                  │  ",
            "│                                  │  ",
            "│                                  │  ",
            "│                                  │  ",
            "│                                  │  ",
            "│       Done           Cancel      │  ",
            "│                                  │  ",
            "└──────────────────────────────────┘  ",
            "                                      ",
        },
        .colours = {
            "ddddddddddddddddddddddddddddddddddddGG",
            "ddcccccdfffffffffffffffffffdddddddddss",
            "ddfffffdfffffffffffffffffffdddddddddss",
            "ddfffffdfffffffffffffffffffdddddddddss",
            "ddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddss",
            "dddddbbbbbbbbbbddddddbbbbbbbbbbdddddss",
            "ddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddss",
            "GGssssssssssssssssssssssssssssssssssss",
        }}));
}

// A letter column's list: the entry is four wide, the names follow at column 7.
TEST(EnterScores, TheLetterListAsShown)
{
    // The fixture names its students "Student 1" and "Student 2"; both have to appear even though
    // the second gets no grade.
    ColumnsFixture f(2);
    // Ctrl+Enter takes the dialog unchanged and B+ goes to the first student. Of the three Enters,
    // the first goes down, the second leaves the last student for Done, and the third presses
    // Done.
    EXPECT_EQ(f.run(cmd::EnterLetterScores, "<Ctrl-Enter>B+<Enter><Enter><Enter>"), 1);
    EXPECT_EQ(f.cells(0), (Cells{"    B+", "      "}));
    // The last frame with the buttons is wanted here, so the cursor colour lies on Done and both
    // entries have the plain field colour. The entry shows "B+" flush left while the stored cell
    // is "    B+": the list's layout and the cell's layout are separate.
    EXPECT_PICTURE(*testing::lastFrameShowing(f.s.term, "   Done   "), (Picture{
        .row = 1, .column = 17,
        .text = {
            "┌─────────[ Enter Scores ]─────────┐  ",
            "│ B+    Student 1                  │  ",
            "│       Student 2                  │  ",
            "│                                  │  ",
            "│                                  │  ",
            "│                                  │  ",
            "│                                  │  ",
            "│                                  │  ",
            "│                                  │  ",
            "│                                  │  ",
            "│                                  │  ",
            "│                                  │  ",
            "│                                  │  ",
            "│                                  │  ",
            "│                                  │  ",
            "│                                  │  ",
            "│                                  │  ",
            "│                                  │  ",
            "│       Done           Cancel      │  ",
            "│                                  │  ",
            "└──────────────────────────────────┘  ",
            "                                      ",
        },
        .colours = {
            "ddddddddddddddddddddddddddddddddddddGG",
            "ddffffddfffffffffffffffffffdddddddddss",
            "ddffffddfffffffffffffffffffdddddddddss",
            "ddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddss",
            "dddddccccccccccddddddbbbbbbbbbbdddddss",
            "ddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddss",
            "GGssssssssssssssssssssssssssssssssssss",
        }}));
}

// Quick entry turns keypad digits into letters as they are typed. The first half checks it
// switched on, as the dialog offers it, and the second half checks the same list with it switched
// off.
TEST(EnterScores, LetterGradesFromTheKeypad)
{
    // Six students, one for each way of entering a grade: a digit alone, a digit with a typed
    // sign, a letter typed directly, the X key, and a digit followed by Grey + or Grey -.
    ColumnsFixture f(6);
    f.s.keys.numLock = false;
    // Grey + and Grey - type their signs.
    EXPECT_EQ(f.run(cmd::EnterLetterScores, "<Ctrl-Enter>8<Enter>8+<Enter>c-<Enter>6<Enter>7<Grey+><Enter>9<Grey->"
                                            "<Ctrl-Enter>"),
              1);
    // 8 gives "B" with the sign position blank, 8+ gives "B+", 6 gives X, 7 with Grey + gives A+,
    // and 9 with Grey - gives C-. A letter typed directly keeps its case, so "c-" stays small.
    EXPECT_EQ(f.cells(0), (Cells{"    B ", "    B+", "    c-", "    X ", "    A+", "    C-"}));
    EXPECT_EQ(f.column(0).type, "Let");
    EXPECT_TRUE(f.everShowed("NumLock is OFF! Set it ON!"));
    // Grey + was pressed once in this run and went into the grade as a sign, so no adder may have
    // opened.
    EXPECT_FALSE(f.everShowed("[ Adder ]"));

    // Without quick entry digits are digits and Grey + opens the adder.
    ColumnsFixture g(1);
    // Five Downs lead from Title past Date, Drop, Weight and Column to Quick, and Space turns its
    // Yes into No. In the list the two Enters after 1+2 finish the adder, and Ctrl+Enter ends the
    // list.
    EXPECT_EQ(g.run(cmd::EnterLetterScores, "<Down><Down><Down><Down><Down><Space><Ctrl-Enter>"
                                            "<Grey+>1+2<Enter><Enter><Ctrl-Enter>"),
              1);
    // The total is laid out as a letter entry, with the sign position left blank; in a number
    // column a 3 would stand in the sixth position.
    EXPECT_EQ(g.cells(0), (Cells{"    3 "}));
    EXPECT_FALSE(g.everShowed("NumLock is OFF!"));
}

// Auto mode: the adder opens for the first student at once and for each blank
// student Enter reaches; a student with an entry is passed over.
TEST(EnterScores, AutoModeOpensTheAdderForBlankStudentsOnly)
{
    // Four students are enough for the cases that matter: opened at once, typed without the adder,
    // passed over, and opened by Enter.
    ColumnsFixture f(4);
    // Adder: the seventh field; Space makes it Auto.
    const std::string dialog = "<Down><Down><Down><Down><Down><Down><Space><Ctrl-Enter>";
    // Student 1 through the adder; student 2 typed straight; back up, and Enter
    // passes student 2 for student 3 without an adder (the 9 is typed there);
    // Enter then opens the adder for student 4.
    EXPECT_EQ(f.run(cmd::EnterNumericScores,
                    dialog + "10+20<Enter><Enter><Down>7<Up><Enter>9<Enter>1<Enter><Enter><Ctrl-Enter>"),
              1);
    // The 30 is 10+20 from the adder. The 7 and the 9 were typed straight into the list, and the 1
    // went through the second adder.
    EXPECT_EQ(f.cells(0), (Cells{"    30", "     7", "     9", "     1"}));
    // Two adders were opened: for student 1 and student 4.
    int adders = 0;
    // An open adder is on many frames, so what is counted is its appearances: a frame with the
    // adder whose predecessor has none. The i == 0 test keeps the look back from going below the
    // first frame.
    for (std::size_t i = 0, n = f.s.term.frames().size(); i < n; ++i)
        if (testing::frameShows(f.s.term.frames()[i], "[ Adder ]") &&
            (i == 0 || !testing::frameShows(f.s.term.frames()[i - 1], "[ Adder ]")))
            ++adders;
    EXPECT_EQ(adders, 2);
}

// The adder's total goes into the entry whole, as the grid's quick adder puts
// it into a cell (never cut, never marked), though the entry shows five of
// its characters.
TEST(EnterScores, TheAddersTotalIsStoredAsTheGridStoresIt)
{
    // The sums are chosen for their width: 123.45, 105.55 and 100000 fill all six positions, one
    // more than the entry can show. "1+x" cannot be added up and gives " error", and 2+3 is the
    // plain short case.
    const std::vector<std::string> sums = {"100+23.45", "60+45.55", "99999+1", "1+x", "2+3"};
    ColumnsFixture f(static_cast<int>(sums.size()));
    std::string keys = "<Ctrl-Enter>";
    // There is one student for each sum. Grey + opens the adder, two Enters finish it, and the
    // third goes down to the next student.
    for (const std::string& sum : sums) keys += "<Grey+>" + sum + "<Enter><Enter><Enter>";
    EXPECT_EQ(f.run(cmd::EnterNumericScores, keys + "<Ctrl-Enter>"), 1);
    EXPECT_EQ(f.cells(0), (Cells{"123.45", "105.55", "100000", " error", "     5"}));
    // Neither the totals that are wider than the entry nor the sum that fails may count as a
    // refused key.
    EXPECT_EQ(f.s.term.beeps(), 0);
    // The same sums go through the grid's own quick adder, each in a fresh grid with the cursor
    // set on the first score cell. This ties the list to the grid's behaviour, not merely to the
    // literals above.
    for (std::size_t i = 0; i < sums.size(); ++i) {
        testing::GridFixture grid(1);
        grid.view.sled()->setCursor(0, grid.view.sled()->columnIndex("FLD_score"));
        EXPECT_EQ(grid.run(cmd::QuickAdder, sums[i] + "<Enter><Enter>"), 1);
        EXPECT_EQ(grid.roster().getScore(0, 0), f.cells(0)[i]) << sums[i];
    }
    const tui::Screen* list = testing::lastFrameShowing(f.s.term, "Done           Cancel");
    ASSERT_NE(list, nullptr);
    // The list shows the first five characters: 100000 appears as 10000 and 123.45 as 123.4, while
    // the cells checked above hold all six.
    EXPECT_EQ(testing::frameRows(*list, 2, 4, 18, 16), (Rows{" 123.4 Student 1", " 105.5 Student 2", " 10000 Student 3"}));

    // Typing takes the five positions; what follows a total is typed as ever.
    ColumnsFixture g(1);
    // The sixth digit finds no room: 123456 leaves 12345, which is then set flush right as "
    // 12345".
    EXPECT_EQ(g.run(cmd::EnterNumericScores, "<Ctrl-Enter>123456<Ctrl-Enter>"), 1);
    EXPECT_EQ(g.cells(0), (Cells{" 12345"}));
    ColumnsFixture h(1);
    // Backspace works on the whole total and not on its visible part: 123.45 loses its last 5 and
    // becomes 123.4. Had the hidden character been dropped first, 123. would be left.
    EXPECT_EQ(h.run(cmd::EnterNumericScores, "<Ctrl-Enter><Grey+>100+23.45<Enter><Enter><BS><Ctrl-Enter>"), 1);
    EXPECT_EQ(h.cells(0), (Cells{" 123.4"}));
}

// Cancel in the list asks before it throws entries away. The first half answers NO and goes on
// typing; the second answers YES and must find the class as it was.
TEST(EnterScores, CancelAsksAndNoKeepsTheEntries)
{
    ColumnsFixture f(2);
    f.column(0).title = "   Old title";
    // Esc goes to Done, Right to Cancel; NO returns to the list.
    EXPECT_EQ(f.run(cmd::EnterNumericScores, "<Ctrl-Enter>5<Esc><Right><Enter><Right><Enter>6<Ctrl-Enter>"), 1);
    // The 5 was typed before the question and the 6 after it, both into the same entry, hence 56.
    EXPECT_EQ(f.cells(0), (Cells{"    56", "      "}));  // back on the first student, its entry kept
    EXPECT_TRUE(f.everShowed("Cancel Operation?"));

    ColumnsFixture g(2);
    g.column(0).title = "   Old title";
    g.app.book.changed = 0;
    // Seven Downs reach Sort, and Space turns it off, so that a sorted class cannot be mistaken
    // for a change made by the cancelled command. After the 5, Esc and Right lead to Cancel, one
    // Enter presses it, and the next takes YES, where the question starts.
    EXPECT_EQ(g.run(cmd::EnterNumericScores, "<Down><Down><Down><Down><Down><Down><Down><Space><Ctrl-Enter>"
                                             "5<Esc><Right><Enter><Enter>"),
              0);
    // The cells are still empty strings: a cancelled list does not even store the six spaces of a
    // blank entry.
    EXPECT_EQ(g.cells(0), (Cells{"", ""}));
    EXPECT_EQ(g.column(0).title, "   Old title");
    EXPECT_EQ(g.app.book.changed, 0);  // no sort was asked for either
}

// A column with a title and points but no entries is free: it is suggested,
// filled, and its descriptor replaced.
TEST(ColumnCommands, AColumnWithADescriptorButNoEntriesIsFree)
{
    // Column 2 gets a score, so that the only free column below it is the described one. Taking
    // another column would leave "Described" standing and fail the checks.
    for (CommandCode code : {cmd::EnterNumericScores, cmd::CopyAverage}) {
        ColumnsFixture f(2);
        f.column(0).title = "   Described";
        f.column(0).points = 50;
        f.roster().putAverage(0, " 88.00");
        f.roster().putScore(0, 1, "    10");
        f.app.sync.showRoster();
        // Copy Average is finished with its dialog; Enter Scores goes on to the list, so it needs
        // an entry and a second Ctrl+Enter.
        EXPECT_EQ(f.run(code, "<Ctrl-Enter>" + std::string(code == cmd::CopyAverage ? "" : "4<Ctrl-Enter>")), 1);
        // The title left blank in the dialog replaces the old one as twelve spaces, and the
        // dialog's 100 points replace the 50. Nothing of the old descriptor is merged in.
        EXPECT_EQ(f.column(0).title, "            ");
        EXPECT_EQ(f.column(0).points, 100.0);
        // The second student has no average and stays an empty string after Copy Average, whereas
        // the list stores six spaces for an entry left blank.
        EXPECT_EQ(f.cells(0), (code == cmd::CopyAverage ? Cells{" 88.00", ""} : Cells{"     4", "      "}));
    }
    for (CommandCode code : {cmd::CopyColumn, cmd::MoveColumn}) {
        ColumnsFixture f(2);
        f.column(0).title = "   Described";
        f.roster().putScore(1, 1, "    10");
        f.column(1).title = "      Quiz 2";
        f.app.sync.showRoster();
        // Source 2, destination the suggestion: column 1.
        EXPECT_EQ(f.run(code, "<Ctrl-BS>2<Enter><Enter>"), 1);
        EXPECT_EQ(f.column(0).title, "      Quiz 2");
        EXPECT_EQ(f.cells(0), (Cells{"", "    10"}));
        // Both commands fill the destination alike; the source tells them apart, being emptied by
        // a move and kept by a copy.
        EXPECT_EQ(f.cells(1), (code == cmd::MoveColumn ? Cells{"", ""} : Cells{"", "    10"}));
    }
}

// Columns at or beyond the next load's count are refused by every command:
// their scores would be gone at the next load.
TEST(ColumnCommands, AColumnBeyondTheNextColumnCountIsRefusedByEveryCommand)
{
    // The keys depend on the order of the fields. Column is five Downs from Title with Points
    // above it and four without. After the message the cursor is back on Column, so Cancel is four
    // Tabs away where two more fields and OK lie between, and two Tabs away in Copy Average.
    struct Case {
        CommandCode code;
        const char* keys;
        const char* message;
    };
    // Column field: Ctrl+Backspace clears it. Enter scores and Copy Average show
    // their dialog again after the message: Cancel ends them.
    const Case cases[] = {
        {cmd::EnterNumericScores, "<Down><Down><Down><Down><Down><Ctrl-BS>11<Ctrl-Enter><Enter><Tab><Tab><Tab><Tab><Enter>",
         "Invalid column number."},
        {cmd::EnterLetterScores, "<Down><Down><Down><Down><Ctrl-BS>11<Ctrl-Enter><Enter><Tab><Tab><Tab><Tab><Enter>",
         "Invalid column number."},
        {cmd::CopyAverage, "<Down><Down><Down><Down><Down><Ctrl-BS>30<Ctrl-Enter><Enter><Tab><Tab><Enter>",
         "Invalid column number."},
        {cmd::DeleteColumn, "<Ctrl-BS>11<Enter><Enter>", "Column number is invalid."},
        {cmd::CopyColumn, "<Ctrl-BS>11<Enter><Enter><Enter>", "Source column number is invalid."},
        {cmd::CopyColumn, "<Enter><Ctrl-BS>12<Enter><Enter>", "Destination column number is invalid."},
        {cmd::MoveColumn, "<Ctrl-BS>11<Enter><Enter><Enter>", "Source column number is invalid."},
        {cmd::MoveColumn, "<Enter><Ctrl-BS>12<Enter><Enter>", "Destination column number is invalid."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ColumnsFixture f(2);
        f.roster().putScore(0, 0, "    80");
        // Index 10 is column 11, the first one past a count of 10. It holds a score, so the
        // refusals of 11 as a source come from its number and not from its being empty.
        f.roster().putScore(1, 10, "    70");  // beyond the next count: no source either
        f.app.sync.showRoster();
        f.app.book.setNextColumnCount(10);
        f.app.book.changed = 0;
        EXPECT_EQ(f.run(c.code, c.keys), 0);
        // A box line holds 36 characters: "Destination column number is invalid."
        // loses its full stop.
        EXPECT_TRUE(f.everShowed(std::string(c.message).substr(0, 36)));
        EXPECT_EQ(f.cells(0), (Cells{"    80", ""}));
        EXPECT_EQ(f.cells(10), (Cells{"", "    70"}));
        // Indexes 10, 11 and 29 are the columns 11, 12 and 30 typed in the cases: a refused
        // command must not leave a descriptor behind either.
        for (int k : {10, 11, 29}) EXPECT_TRUE(f.column(k).atDefaults());
    }
    // With room only beyond it, every new column is refused at once.
    ColumnsFixture full(1);
    // A count of 1 leaves column 1 as the only usable one, and the score below fills it. Delete
    // Column is not in the list of commands because it needs no free column.
    full.app.book.setNextColumnCount(1);
    full.roster().putScore(0, 0, "     1");
    full.app.sync.showRoster();
    for (CommandCode code : {cmd::EnterNumericScores, cmd::CopyAverage, cmd::CopyColumn, cmd::MoveColumn}) {
        EXPECT_EQ(full.run(code, "<Enter>"), 0);
        EXPECT_TRUE(full.everShowed("All columns are full!"));
    }
}

TEST(EnterScores, AFilledColumnGivesTheSuggestionBack)
{
    // Columns 1 and 3 are filled, so the suggestion has to be the gap between them and not the
    // column after the last filled one.
    ColumnsFixture f(1);
    f.roster().putScore(0, 0, "    80");
    f.roster().putScore(0, 2, "    70");
    f.app.sync.showRoster();
    // Suggested: column 2. Column 3 is filled: the field goes back to 2 and the
    // cursor waits there; OK then takes column 2.
    EXPECT_EQ(f.run(cmd::CopyAverage, "<Down><Down><Down><Down><Down><Ctrl-BS>3<Ctrl-Enter><Enter><Ctrl-Enter>"), 1);
    EXPECT_TRUE(f.everShowed("Column already filled."));
    // The descriptor shows which column was taken: index 1 is column 2, the suggestion, although 3
    // had been typed.
    EXPECT_EQ(f.column(1).type, "Num");
    EXPECT_EQ(f.column(1).date, "12/21/26");
    EXPECT_EQ(f.cells(2), (Cells{"    70"}));
}

// Deleting clears the scores and the descriptor of one column after a question that names it; the
// columns to its right stay where they are.
TEST(DeleteColumn, AsksWithTheTitleThenClears)
{
    struct Case {
        const char* title;
        const char* keys;  // on the dialog, then on the question
        const char* question;
        bool deleted;
    };
    // The first Enter accepts the suggested column and the rest answers the question: Enter alone
    // takes YES, Right goes to NO first, and Esc counts as NO. The question shows the title
    // without its padding.
    const Case cases[] = {
        {"      Quiz 1", "<Enter><Enter>", "column 2, titled \"Quiz 1\"?", true},
        {"", "<Enter><Enter>", "column 2, untitled?", true},
        {"      Quiz 1", "<Enter><Right><Enter>", "column 2, titled \"Quiz 1\"?", false},
        {"      Quiz 1", "<Enter><Esc>", "column 2, titled \"Quiz 1\"?", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ColumnsFixture f(2);
        f.column(1).title = c.title;
        f.roster().putScore(0, 1, "    80");
        f.roster().putScore(1, 2, "    90");
        f.app.sync.showRoster();
        f.view.sled()->setCursor(0, f.view.sled()->columnIndex("FLD_score", 1));  // the default: column 2
        f.app.book.changed = 0;
        EXPECT_EQ(f.run(cmd::DeleteColumn, c.keys), c.deleted ? 1 : 0);
        EXPECT_TRUE(f.everShowed("Are you SURE you want to delete"));
        EXPECT_TRUE(f.everShowed(c.question));
        EXPECT_EQ(f.cells(1), (c.deleted ? Cells{"", ""} : Cells{"    80", ""}));
        // An untitled column was at its defaults from the start, so it is expected there whether
        // or not it was deleted.
        EXPECT_EQ(f.column(1).atDefaults(), c.deleted || !*c.title);
        EXPECT_EQ(f.cells(2), (Cells{"", "    90"}));  // nothing moves into the gap
        EXPECT_EQ(f.app.book.changed, c.deleted ? 1 : 0);
    }
    // Nothing is filled here, so the suggested column 1 is refused without a question; the second
    // Enter closes the message.
    ColumnsFixture f(1);
    EXPECT_EQ(f.run(cmd::DeleteColumn, "<Enter><Enter>"), 0);  // off the score columns: column 1
    EXPECT_TRUE(f.everShowed("Column is not occupied."));
    EXPECT_EQ(dialogShown(f, "[ Delete Column ]", 4, 26, 3, 28),
              (Rows{"                            ", " Delete column number:   1  ", "                            "}));
    EXPECT_PICTURE(*f.frameShowing("[ Delete Column ]"), (Picture{
        .row = 3, .column = 25,
        .text = {
            "┌─────[ Delete Column ]──────┐  ",
            "│                            │  ",
            "│ Delete column number:   1  │  ",
            "│                            │  ",
            "└────────────────────────────┘  ",
            "                                ",
        },
        .colours = {
            "ddddddddddddddddddddddddddddddGG",
            "ddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddcccdddss",
            "ddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddss",
            "GGssssssssssssssssssssssssssssss",
        }}));
    // Esc closes this small dialog at once, with no question and no button to pass.
    EXPECT_EQ(f.run(cmd::DeleteColumn, "<Esc>"), 0);
}

TEST(CopyAndMoveColumn, DefaultsChecksAndTheChange)
{
    // Student 1 has a score in column 4 and student 2 in column 1. A column counts as filled if
    // any student has an entry in it, so the first free one is 2, although student 1 is blank in
    // column 1.
    ColumnsFixture f(2);
    f.roster().putScore(0, 3, "    80");
    f.roster().putScore(1, 0, "    60");
    f.column(3).title = "       Lab 1";
    f.app.sync.showRoster();
    // The cursor on score column 4: the source; the destination the first free one.
    f.view.sled()->setCursor(0, f.view.sled()->columnIndex("FLD_score", 3));
    EXPECT_EQ(f.run(cmd::CopyColumn, "<Enter><Enter>"), 1);
    EXPECT_EQ(dialogShown(f, "[ Copy Column ]", 4, 27, 4, 26),
              (Rows{"                          ", " Copy column number:   4  ", "   to column number:   2  ",
                    "                          "}));
    // The first frame is compared, so the cursor colour is on the source field; the move at the
    // end of this test shows it on the destination.
    EXPECT_PICTURE(*f.frameShowing("[ Copy Column ]"), (Picture{
        .row = 3, .column = 26,
        .text = {
            "┌─────[ Copy Column ]──────┐  ",
            "│                          │  ",
            "│ Copy column number:   4  │  ",
            "│   to column number:   2  │  ",
            "│                          │  ",
            "└──────────────────────────┘  ",
            "                              ",
        },
        .colours = {
            "ddddddddddddddddddddddddddddgg",
            "ddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddcccdddss",
            "ddddddddddddddddddddddfffdddss",
            "ddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddss",
            "GGssssssssssssssssssssssssssss",
        }}));
    // The score arrives with its title, and the source keeps its own. From here on columns 1, 2
    // and 4 are filled, which the cases below rely on.
    EXPECT_EQ(f.cells(1), (Cells{"    80", ""}));
    EXPECT_EQ(f.column(1).title, "       Lab 1");
    EXPECT_EQ(f.cells(3), (Cells{"    80", ""}));

    struct Case {
        const char* keys;
        const char* message;  // none: stopped silently
    };
    // Column 3 to itself stops without a message although 3 is empty, so equal numbers are noticed
    // before the source is looked at. Cases with a message need one more Enter to close it, and an
    // emptied field counts as an invalid number.
    const Case refused[] = {
        {"<Ctrl-BS>3<Enter><Ctrl-BS>3<Enter>", nullptr},
        {"<Ctrl-BS>3<Enter><Ctrl-BS>5<Enter><Enter>", "Source column is not occupied."},
        {"<Ctrl-BS>4<Enter><Ctrl-BS>1<Enter><Enter>", "Destination column is occupied."},
        {"<Ctrl-BS><Enter><Enter><Enter>", "Source column number is invalid."},
        {"<Esc>", nullptr},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.keys);
        // The fixture is used again for every case, so the search for the message starts at the
        // first new frame; an older frame cannot satisfy it.
        const std::size_t frames = f.s.term.frames().size();
        EXPECT_EQ(f.run(cmd::MoveColumn, c.keys), 0);
        if (c.message) {
            EXPECT_GE(testing::frameIndexShowing(f.s.term, c.message, frames), 0);
        }
        // Each refused move must leave both columns as they were, or the next case would start
        // from a different class.
        EXPECT_EQ(f.cells(0), (Cells{"", "    60"}));
        EXPECT_EQ(f.cells(3), (Cells{"    80", ""}));
    }
    // Column 30 is accepted here because no smaller next count was set, unlike in the test of
    // columns beyond the count.
    EXPECT_EQ(f.run(cmd::MoveColumn, "<Ctrl-BS>4<Enter><Ctrl-BS>30<Enter>"), 1);
    EXPECT_EQ(f.cells(29), (Cells{"    80", ""}));
    EXPECT_EQ(f.column(29).title, "       Lab 1");
    EXPECT_EQ(f.cells(3), (Cells{"", ""}));
    // A move leaves nothing at the source: its cells are empty strings and its descriptor is back
    // at the defaults.
    EXPECT_TRUE(f.column(3).atDefaults());
    EXPECT_TRUE(f.everShowed("[ Move Column ]"));
    // As it was left by the last move: 30 typed over the suggestion.
    EXPECT_PICTURE(*testing::lastFrameShowing(f.s.term, "[ Move Column ]"), (Picture{
        .row = 3, .column = 26,
        .text = {
            "┌─────[ Move Column ]──────┐  ",
            "│                          │  ",
            "│ Move column number:   4  │  ",
            "│   to column number:  30  │  ",
            "│                          │  ",
            "└──────────────────────────┘  ",
            "                              ",
        },
        .colours = {
            "ddddddddddddddddddddddddddddgg",
            "ddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddfffdddss",
            "ddddddddddddddddddddddcccdddss",
            "ddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddss",
            "GGssssssssssssssssssssssssssss",
        }}));
}

// The column occupancy cannot be had: nothing is shown and nothing written.
TEST(ColumnCommands, WithoutTheOccupancyNothingIsWritten)
{
    using Command = int (*)(App&);
    // The commands are called directly, without keys, because they must give up before they read
    // one. The lambdas fix the bool that selects the variant; they capture nothing, which lets
    // them stand as plain function pointers beside copyAverage and deleteColumn.
    const Command commands[] = {
        [](App& a) { return enterScores(a, false); }, [](App& a) { return enterScores(a, true); },
        copyAverage, deleteColumn, [](App& a) { return copyColumnCommand(a, false); },
        [](App& a) { return copyColumnCommand(a, true); },
    };
    for (Command command : commands) {
        ColumnsFixture f(2);
        f.roster().putScore(0, 0, "    80");
        f.app.book.changed = 0;
        const std::size_t frames = f.s.term.frames().size();
        int result = 0;
        {
            // The braces limit the failure to the command itself. The checks below build strings
            // and vectors of their own, so it has to be over before they run; result is declared
            // outside for the same reason.
            platform::AllocationFailure failure(0, 1);
            result = command(f.app);
        }
        // -1 sets this apart from the 0 of a command that the user stopped.
        EXPECT_EQ(result, -1);
        EXPECT_EQ(f.cells(0), (Cells{"    80", ""}));
        EXPECT_EQ(f.app.book.changed, 0);
        // No new frame means that not even a message was drawn, let alone a dialog.
        EXPECT_EQ(f.s.term.frames().size(), frames);
    }
}

// The program told to stop while scores are being typed: the rescue finds
// them in the column, as Done would have stored them.
TEST(EnterScores, TypedScoresAreHandedOverToTheRescue)
{
    // Three students give the three states an entry can be in when the signal comes: finished with
    // Enter, still being typed, and not reached.
    ColumnsFixture f(3);
    std::vector<std::string> rescued;
    // The signal comes as the list reads the key after "2" (three keys are then left).
    const std::string keys = "<Ctrl-Enter>85<Enter>2<Esc><Right><Enter><Enter>";
    // The first function is asked for a signal and answers 0 for none. After "2" four keys remain;
    // taking Esc leaves three, so SIGHUP is reported while the list is still open and Done has not
    // been pressed.
    f.s.tui.setTerminationHook([&] { return f.s.term.keysLeft() == 3 ? SIGHUP : 0; },
                               [&](int) {
                                   // The open list has handed its entries over through sync, so
                                   // collecting makes it store them now. The cells are copied at
                                   // once, because the run goes on afterwards and ends in Cancel.
                                   f.app.sync.collectForRescue();
                                   rescued = f.cells(0);
                               });
    // In the test the handler returns, so the remaining keys are read too: Cancel and then YES,
    // which gives 0.
    EXPECT_EQ(f.run(cmd::EnterNumericScores, keys), 0);  // here the program would have ended
    // The 2 counts although no Enter followed it, and the third student gets the six spaces that
    // Done would store.
    EXPECT_EQ(rescued, (Cells{"    85", "     2", "      "}));
    // The descriptor is stored along with the scores, here with the dialog's date, and it is still
    // in place after the cancel.
    EXPECT_EQ(f.column(0).date, "12/21/26");
}

}  // namespace
}  // namespace tql::ui
