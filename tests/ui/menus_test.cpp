/*
 * Checks the menus, the key reference and the commands behind them by typing scripted keys into a
 * headless terminal and reading back the frames it drew. One hand-written table of pull-downs
 * drives both the layout test and the hot-key test. The tests enter at three depths: runMenuBar()
 * gives back the code that was picked, dispatchCommand() and the rig's pass() run a single
 * command, and the shell's run() takes keys through the main loop to their commands. The keys a
 * call needs are queued before it, and startUp() comes before the first use of app().
 */
#include "ui/menus.hpp"

#include <gtest/gtest.h>

#include "picture.hpp"
#include "shell_fixture.hpp"
#include "tui/colours.hpp"
#include "ui/dispatch.hpp"
#include "ui/grid_view.hpp"
#include "ui/key_reference.hpp"
#include "ui/status_line.hpp"

namespace tql::ui {
namespace {

using testing::ShellRig;
using testing::Student;

// One expected row of a pull-down. Code 0 is shared by separators and by items that open a
// submenu, so the tests tell them apart by the text "-" or by the hot key, which is 0 for a
// separator.
struct Item {
    const char* text;  // "-" for a separator
    // Spelled in the case it has in the text, such as 'x' in "Exit". The case matters in one
    // pull-down, Layout, which has both 'd' and 'D'.
    char hotKey;
    CommandCode code;  // 0: opens the submenu that follows
    // The default lets plain rows leave the list out. The tests walk one level of submenu and no
    // deeper.
    std::vector<Item> submenu = {};
};

// One expected pull-down, with its place on the screen and its rows from top to bottom.
struct PullDown {
    // The hot-key letter of the title on the bar, which is not its first letter for Roster ('o')
    // and Stats ('t').
    char title;
    // Place and size of the interior, without the frame: the frame takes one more cell on each
    // side. The number of items has to equal rows, with separators counted.
    int row, column, rows, columns;
    std::vector<Item> items;
};

// The expected menus, written out by hand and not taken from the menu code, so a difference
// between the two shows up as a failure. The codes are plain numbers, so renumbering a command
// fails the tests as well.
const std::vector<PullDown>& pullDowns()
{
    // Built at the first call and kept until the program ends, so the reference handed out stays
    // valid for every caller.
    static const std::vector<PullDown> all = {
        {'F', 2, 0, 14, 27,
         {{"New file", 'N', 103}, {"Load file", 'L', 102}, {"Save file      (alt-s)", 'S', 101},
          {"Save as..", 'a', 109}, {"-", 0, 0}, {"Write names to..", 'W', 110},
          {"Scores per student", 'c', 111}, {"-", 0, 0}, {"Password protection", 'P', 112}, {"-", 0, 0},
          {"Key reference     (F1)", 'K', 108}, {"-", 0, 0}, {"Save & Quit    (alt-q)", 'Q', 104},
          {"Exit", 'x', 105}}},
        {'L', 2, 9, 11, 27,
         {{"Change layout  (F3,F4)", 'l', 310}, {"Save as default layout", 'd', 311}, {"-", 0, 0},
          {"Student data      (F2)", 'S', 800}, {"-", 0, 0}, {"Go to score..", 'G', 705}, {"-", 0, 0},
          {"Copy Column", 'C', 605}, {"Copy Average", 'A', 604}, {"Move Column", 'M', 606},
          {"Delete Column", 'D', 603}}},
        {'o', 2, 18, 9, 30,
         {{"Add New students", 'N', 307}, {"Add One student", 'O', 308}, {"Delete student", 'D', 309},
          {"-", 0, 0}, {"Alphabetize       (alt-a)", 'A', 302}, {"Rank by average   (alt-r)", 'R', 303},
          {"Sort by score", 'S', 304}, {"Group by section  (alt-g)", 'G', 305},
          {"Exchange name     (alt-x)", 'x', 306}}},
        {'t', 2, 27, 11, 29,
         {{"Enter scores", 'E', 0, {{"Numerical", 'N', 601}, {"Letter", 'L', 602}}},
          {"-", 0, 0},
          {"Averaging Method (alt-m)", 'M', 201},
          {"Letter grades", 'L', 211},
          {"-", 0, 0},
          {"Compute average  (alt-c)", 'C', 202},
          {"Average of...", 'A', 203},
          {"Distributions    (alt-d)", 'D', 204},
          {"Z scores", 'Z', 205},
          {"-", 0, 0},
          {"Drop scores", 'r', 0,
           {{"Drop low scores", 'D', 206}, {"Drop next lowest", 'n', 207}, {"Drop high and low", 'h', 208},
            {"Un-Drop all", 'U', 209}}}}},
        {'P', 2, 36, 9, 24,
         {{"Print Tallyquill", 'T', 401}, {"Print Roster grid", 'R', 402}, {"Print Student", 'S', 405},
          {"Print All students", 'A', 406}, {"Print Notes", 'N', 404}, {"-", 0, 0}, {"Custom print", 'C', 403},
          {"-", 0, 0}, {"Printer Options", 'O', 407}}},
        {'E', 2, 45, 5, 30,
         {{"Student Note      (alt-n)", 'N', 501}, {"Class note  (shift-alt-n)", 'C', 503}, {"-", 0, 0},
          {"View student      (alt-v)", 'V', 502}, {"View class  (shift-alt-v)", 'w', 504}}},
    };
    return all;
}

// Gives the letter as a one-character key script in the wanted case: withCase('N', false) is "n".
std::string withCase(char c, bool upper)
{
    return std::string(1, static_cast<char>(upper ? std::toupper(c) : std::tolower(c)));
}

// Starts the program on a small gradebook of one student before each test. Every test gets its own
// rig, so no keys, frames or changes carry over from one to the next.
class Menus : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes the test framework skip the test body, so the tests can use
        // app() without checking it.
        ASSERT_EQ(rig.startUp({rig.makeBook("class.tql", {{"Adams, Ann", "101", "1", {"90"}}})}), 1);
    }
    App& app() { return rig.app(); }
    ShellRig rig;
};

// Opens each pull-down in turn, leaves it with Esc and compares the last frame drawn with the
// table. The File menu is also compared as a whole screen, colours included.
TEST_F(Menus, PullDownTextsPlacesAndSizes)
{
    for (const PullDown& p : pullDowns()) {
        // The key must be queued first, because runMenuBar() reads keys until the menu is left. It
        // then gives 0, which means that no command was picked.
        rig.term.type("<Esc>");
        EXPECT_EQ(runMenuBar(app(), p.title), 0) << p.title;
        const tui::Screen& open = rig.term.frames().back();
        // The File pull-down open over the grid, its first item under the cursor.
        if (p.title == 'F') {
            // The whole screen, 25 rows of text and 25 of colours. It covers what the row checks
            // below do not: the cells around the frame, the highlighted first item and the status
            // line. File's texts stand both here and in pullDowns(), so a change to them has to be
            // made in both.
            EXPECT_PICTURE(open, (tql::testing::Picture{
                .row = 0, .column = 0,
                .text = {
                    "  File    Layout   Roster   Stats    Print     Edit       <<     <    >     >>  ",
                    "┌───────────────────────────┐     Sn      1      2      3      4      5      6 ┐",
                    "│ New file                  │                                                  │",
                    "│ Load file                 │                                                  │",
                    "│ Save file      (alt-s)    │                                                  │",
                    "│ Save as..                 │                                                  │",
                    "│───────────────────────────│                                                  │",
                    "│ Write names to..          │                                                  │",
                    "│ Scores per student        │                                                  │",
                    "│───────────────────────────│                                                  │",
                    "│ Password protection       │                                                  │",
                    "│───────────────────────────│                                                  │",
                    "│ Key reference     (F1)    │                                                  │",
                    "│───────────────────────────│                                                  │",
                    "│ Save & Quit    (alt-q)    │                                                  │",
                    "│ Exit                      │                                                  │",
                    "└───────────────────────────┘                                                  │",
                    "│                                                                              │",
                    "│                                                                              │",
                    "│                                                                              │",
                    "│                                                                              │",
                    "│                                                                              │",
                    "│                                                                              │",
                    "└──────────────────────────────────────────────────────────────────────────────┘",
                    "512k  class.tql                                                           10:30a",
                },
                .colours = {
                    "mmcmmmmmifhffffffiffhfffffiffhfffffifhffffffiffhfffffiiiffffffffffffffffffffffff",
                    "dddddddddddddddddddddddddddddGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
                    "dmcmmmmmmmmmmmmmmmmmmmmmmmmmdssGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
                    "dfhfffffffffffffffffffffffffdssGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
                    "dfhfffffffffffffffffffffffffdssGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
                    "dffhffffffffffffffffffffffffdssGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
                    "dddddddddddddddddddddddddddddssGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
                    "dfhfffffffffffffffffffffffffdssGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
                    "dffhffffffffffffffffffffffffdssGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
                    "dddddddddddddddddddddddddddddssGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
                    "dfhfffffffffffffffffffffffffdssGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
                    "dddddddddddddddddddddddddddddssGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
                    "dfhfffffffffffffffffffffffffdssGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
                    "dddddddddddddddddddddddddddddssGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
                    "dffffffffhffffffffffffffffffdssGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
                    "dffhffffffffffffffffffffffffdssGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
                    "dddddddddddddddddddddddddddddssGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
                    "GGsssssssssssssssssssssssssssssGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
                    "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
                    "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
                    "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
                    "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
                    "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
                    "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
                    "iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii",
                }}));
        }
        // A frame cannot stand left of the screen: File's moves in by one.
        const std::size_t column = static_cast<std::size_t>(std::max(p.column, 1));
        // For Layout, at column 9 with width 27 and 11 rows from row 2, the right edge is expected
        // in column 36, the top edge in row 1 and the bottom edge in row 13.
        const std::size_t width = static_cast<std::size_t>(p.columns);
        // The frame lies around the interior: its corners, then every row of text.
        EXPECT_EQ(open.rowText(p.row - 1)[column + width], '\xBF') << p.title;
        // rowText() holds one byte for each cell, so box characters are compared as code page 437
        // bytes: BF is the top right corner, D9 the bottom right one and C4 the horizontal line.
        EXPECT_EQ(open.rowText(p.row + p.rows)[column + width], '\xD9') << p.title;
        // Fatal, because the loop below indexes the items up to p.rows and would read past the end
        // of a shorter list.
        ASSERT_EQ(static_cast<int>(p.items.size()), p.rows) << p.title;
        for (int i = 0; i < p.rows; ++i) {
            const Item& it = p.items[static_cast<std::size_t>(i)];
            const std::string row = open.rowText(p.row + i);
            if (std::string(it.text) == "-") {
                // A separator fills the whole width with the line character, without the blank
                // that starts an ordinary row.
                EXPECT_EQ(row.substr(column, width), std::string(width, '\xC4'))
                    << p.title << " row " << i;
            } else {
                // An item's text starts one cell in from the frame and is padded with blanks to
                // the full width, so leftovers of the grid behind the menu would fail the
                // comparison too.
                std::string shown = " " + std::string(it.text);
                shown.resize(width, ' ');
                EXPECT_EQ(row.substr(column, width), shown)
                    << p.title << " row " << i;
            }
        }
    }
    // The bar shows the hot-key letters in their own colour, active and inactive.
    const tui::ColourTable& c = app().tui.colours();
    // Leaving the menu adds no frame of its own here: the last frame still shows the bar with a
    // pull-down open.
    EXPECT_EQ(rig.term.frames().back().at(0, 2).attr, c[tui::slot::MenuHotKey]);  // 'F', the bar active
    // Puts the bar without an open menu on the terminal, so the two checks that follow read the
    // terminal's cells and not the stored frame. Column 2 is the F of File, column 3 a plain
    // letter of the same title.
    app().tui.refresh();
    EXPECT_EQ(rig.term.attr(0, 2), c[tui::slot::MenuInactiveHotKey]);
    EXPECT_EQ(rig.term.attr(0, 3), c[tui::slot::MenuInactiveItem]);
}

// Types the hot key of each item, and for a submenu also the letter of each item inside it, and
// expects the code from the table. The case alternates from item to item, so half of the letters
// are typed in upper case and half in lower; each item is tried in one of the two.
TEST_F(Menus, EveryHotKeyPicksItsCommandInEitherCase)
{
    bool upper = false;
    int picks = 0;
    for (const PullDown& p : pullDowns()) {
        for (const Item& it : p.items) {
            // Separators have no hot key and do not flip the case either.
            if (!it.hotKey) continue;
            // The key scripts for this item with the code each should give: one for an item with a
            // code, one for each submenu entry otherwise.
            std::vector<std::pair<std::string, CommandCode>> tries;
            // Layout has both 'd' and 'D': each is reached by its own case.
            const bool exact = p.title == 'L' && std::tolower(it.hotKey) == 'd';
            // Layout's 'd' gives 311 and its 'D' gives 603, so changing the case there would pick
            // the other item. In the other pull-downs no two items share a letter, whatever the
            // case.
            if (it.code) tries.push_back({exact ? std::string(1, it.hotKey) : withCase(it.hotKey, upper), it.code});
            // Two keys, the first opening the submenu and the second picking in it, in opposite
            // cases. "Enter scores" is reached with upper still false, so its entries are tried as
            // "eN" for 601 and "eL" for 602; "Drop scores" comes on an upper turn and starts with
            // "Rd" for 206.
            for (const Item& sub : it.submenu)
                tries.push_back({withCase(it.hotKey, upper) + withCase(sub.hotKey, !upper), sub.code});
            for (const auto& [keys, code] : tries) {
                SCOPED_TRACE(std::string(1, p.title) + " " + keys);
                rig.term.type(keys);
                EXPECT_EQ(runMenuBar(app(), p.title), code) << p.title << " " << keys;
                ++picks;
            }
            // Flipped once for each item and not for each pick, so all entries of one submenu are
            // typed in the same pair of cases.
            upper = !upper;
        }
    }
    // Guards against rows dropping out of the loop unnoticed: File 10, Layout 8, Roster 8, Stats 6
    // plus 6 in its submenus, Print 7 and Edit 4. A new menu item needs this count raised.
    EXPECT_EQ(picks, 49);
    // The four buttons on the bar, each clicked.
    const std::pair<int, CommandCode> buttons[] = {{57, 701}, {64, 702}, {70, 703}, {76, 704}};
    // No title is passed here, so the bar starts without a pull-down and the click decides.
    // Columns 57 and 64 are blanks just left of "<<" and "<", while 70 and 76 are on ">" and ">>":
    // a button takes clicks beside its arrow too.
    for (const auto& [column, code] : buttons) {
        tui::Key click = tui::Key::of(tui::KeyCode::Mouse);
        click.mouse = {0, column, 0, true};
        rig.term.press(click);
        EXPECT_EQ(runMenuBar(app()), code) << column;
    }
    EXPECT_EQ(rig.term.frames().back().rowText(0).substr(56, 24), "  <<     <    >     >>  ");
}

// Runs the menu as a command, through its code, where the tests above call the bar directly.
// Leaving with Esc still counts as a command that was carried out, so the result is 1.
TEST_F(Menus, EscOpensTheBarAndEscLeavesItWithNoCommand)
{
    rig.term.type("<Esc>");
    EXPECT_EQ(dispatchCommand(app(), cmd::OpenMenu), 1);
    // Column 12 is a plain letter inside "Layout", neither a hot key nor part of the File title.
    // Its colour shows that the bar was active in the last frame.
    EXPECT_EQ(rig.term.frames().back().at(0, 12).attr, app().tui.colours()[tui::slot::MenuItem]);
    // Neither box may appear: one of them would mean that the code for opening the menu had no
    // handler.
    EXPECT_FALSE(rig.term.everShowed("Not Yet Available"));
    EXPECT_FALSE(rig.term.everShowed("Internal Error"));
}

// A code that nothing handles must end in a message box and not pass silently. NotYetAvailable has
// a box of its own, and the unknown codes 4242 and 98 share the other.
TEST_F(Menus, CodesWithoutAHandler)
{
    struct Case {
        CommandCode code;
        const char* box;
    };
    const Case cases[] = {{cmd::NotYetAvailable, "Not Yet Available"},
                          {4242, "Internal Error"},
                          {98, "Internal Error"}};
    for (const Case& c : cases) {
        rig.term.type("<Enter>");
        // The result is 1 here too, so a caller cannot tell from it that the code was unknown; the
        // box is the only sign.
        EXPECT_EQ(dispatchCommand(app(), c.code), 1) << c.code;
        EXPECT_NE(rig.term.frames().back().rowText(7).find(c.box), std::string::npos) << c.code;
        // The box has to take the Enter. A key left over would be read by the next case and close
        // its box in place of its own key.
        EXPECT_EQ(rig.term.keysLeft(), 0u);
    }
}

// Compares the key reference box three times: its edges by position, the whole box with its
// colours, and each line of text padded to the full width. The texts stand twice in this test, so
// a new wording has to be entered in both places.
TEST_F(Menus, KeyReference)
{
    // The box closes on any key; a letter without a meaning of its own is used to show that.
    rig.term.type("x");
    EXPECT_EQ(dispatchCommand(app(), cmd::KeyReference), 1);
    const tui::Screen& shown = rig.term.frames().back();
    // Interior 17 x 55 at row 3, column 11, the titles on its edges.
    EXPECT_EQ(shown.rowText(2).substr(10, 57), "\xDA" + std::string(19, '\xC4') + "[ Key Reference ]" +
                                                   std::string(19, '\xC4') + "\xBF");
    // The bottom edge is row 20, which is the first interior row, 3, plus the 17 rows of text.
    EXPECT_NE(shown.rowText(20).find("Press any key to continue..."), std::string::npos);
    // The frame measures 19 by 57, and the picture is one row and two columns larger, so that it
    // takes in the band of differently coloured cells below and to the right of the box.
    EXPECT_PICTURE(shown, (tql::testing::Picture{
        .row = 2, .column = 10,
        .text = {
            "┌───────────────────[ Key Reference ]───────────────────┐  ",
            "│                                                       │  ",
            "│  Movement keys:              Scroll Score Columns:    │  ",
            "│         CTRL-ARROWS,            SHIFT->, SHIFT-<,     │  ",
            "│         TAB, SHIFT-TAB          CTRL-PgUp, CTRL-PgDn  │  ",
            "│                                                       │  ",
            "│  Student data box:   F2      save data:        ALT-S  │  ",
            "│                              save & quit:      ALT-Q  │  ",
            "│  spreadsheet layout: F3      aver method:      ALT-M  │  ",
            "│  roster layout:      F4      compute aver:     ALT-C  │  ",
            "│                              distributions:    ALT-D  │  ",
            "│  edit field:   SPACE      alphabetize:      ALT-A     │  ",
            "│  carrydown grade: ENTER      rank by aver:     ALT-R  │  ",
            "│                              switch name/id:   ALT-X  │  ",
            "│  menu:      ESC or  F10      edit note:        ALT-N  │  ",
            "│                              view note:        ALT-V  │  ",
            "│  quick adder:    Grey +                               │  ",
            "│  undo, redo: CTRL-Z, CTRL-Y                           │  ",
            "└─────────────Press any key to continue...──────────────┘  ",
            "                                                           ",
        },
        .colours = {
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddGG",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "GGsssssssssssssssssssssssssssssssssssssssssssssssssssssssss",
        }}));
    const char* const lines[] = {
        "",
        "  Movement keys:              Scroll Score Columns:",
        "         CTRL-ARROWS,            SHIFT->, SHIFT-<,",
        "         TAB, SHIFT-TAB          CTRL-PgUp, CTRL-PgDn",
        "",
        "  Student data box:   F2      save data:        ALT-S",
        "                              save & quit:      ALT-Q",
        "  spreadsheet layout: F3      aver method:      ALT-M",
        "  roster layout:      F4      compute aver:     ALT-C",
        "                              distributions:    ALT-D",
        "  edit field:   SPACE      alphabetize:      ALT-A",
        "  carrydown grade: ENTER      rank by aver:     ALT-R",
        "                              switch name/id:   ALT-X",
        "  menu:      ESC or  F10      edit note:        ALT-N",
        "                              view note:        ALT-V",
        "  quick adder:    Grey +",
        "  undo, redo: CTRL-Z, CTRL-Y",
    };
    // The bound is the number of entries in lines, and the box has the same number of interior
    // rows. All three change together when a line is added.
    for (int i = 0; i < 17; ++i) {
        std::string expected = lines[i];
        expected.resize(55, ' ');
        EXPECT_EQ(shown.rowText(3 + i).substr(11, 55), expected) << "line " << i + 1;
    }
    EXPECT_EQ(shown.at(3, 11).attr, app().tui.colours()[tui::slot::Dialog]);
    // One key was typed and one was used: the box waits for a key, and does so once.
    EXPECT_EQ(rig.term.keysLeft(), 0u);
}

// The commands that work on the roster reach the grading code and mark the class changed.
TEST(Dispatch, RosterCommandsChangeTheClass)
{
    // One command, a function that reads the part of the roster it should have changed, and what
    // that function should return afterwards.
    struct Case {
        CommandCode code;
        std::function<std::string(const core::RosterGrid&)> look;
        const char* expected;
    };
    auto names = [](const core::RosterGrid& r) { return r.getName(0) + "|" + r.getName(1) + "|" + r.getName(2); };
    auto averages = [](const core::RosterGrid& r) { return r.getAverage(0) + "|" + r.getAverage(1) + "|" + r.getAverage(2); };
    auto firstScores = [](const core::RosterGrid& r) { return r.getScore(0, 0) + "|" + r.getScore(0, 1); };
    // The expected averages are the sums of the two scores, as 80 + 90 = 170.0 for Cole.
    // GroupBySection puts Adams before Cole inside section 1, although the file has them the other
    // way round. A dropped score keeps its place and its width of six, with L= or H= written over
    // the blanks.
    const Case cases[] = {
        {cmd::ComputeAverage, averages, " 170.0| 190.0| 130.0"},
        {cmd::Alphabetize, names, "Adams|Baker|Cole"},
        {cmd::GroupBySection, names, "Adams|Cole|Baker"},
        {cmd::DropLow, firstScores, "  L=80|    90"},
        {cmd::DropHighAndLow, firstScores, "  L=80|  H=90"},
        {cmd::UndropAll, firstScores, "    80|    90"},
    };
    // A new program and gradebook for each case, because the commands reorder or rewrite the
    // roster and the next case expects it as loaded.
    for (const Case& c : cases) {
        ShellRig rig;
        ASSERT_EQ(rig.startUp({rig.makeBook("class.tql", {{"Cole", "3", "1", {"    80", "    90"}},
                                                          {"Adams", "1", "1", {"    90", "   100"}},
                                                          {"Baker", "2", "2", {"    70", "    60"}}})}),
                  1);
        App& app = rig.app();
        app.book.columns()[0].drop = app.book.columns()[1].drop = 1;
        // UndropAll needs a dropped score to work on, so one is planted; the expected "    80" is
        // the score with its mark taken off again.
        if (c.code == cmd::UndropAll) app.book.roster.putScore(0, 0, "  L=80");
        // Cleared after the preparation, so the mark checked at the end can only come from the
        // command itself.
        app.book.changed = 0;
        EXPECT_EQ(rig.pass(c.code), 1) << c.code;
        EXPECT_EQ(c.look(app.book.roster), c.expected) << c.code;
        EXPECT_TRUE(app.book.changed) << c.code;
    }
}

// The second step builds on the first. Ranking puts 90, 80 and 70 in that order, which places
// Cole's 80 at index 1; the mean is also 80, so that student's Z score is 0.000. Without the
// ranking, index 1 would still be Adams with 90.
TEST(Dispatch, RankAndZScoresWorkOnTheAverages)
{
    ShellRig rig;
    ASSERT_EQ(rig.startUp({rig.makeBook("class.tql", {{"Cole", "3", "1", {}}, {"Adams", "1", "1", {}}, {"Baker", "2", "2", {}}})}), 1);
    App& app = rig.app();
    const char* averages[] = {" 80.00", " 90.00", " 70.00"};
    for (int i = 0; i < 3; ++i) app.book.roster.putAverage(i, averages[i]);
    rig.pass(cmd::RankByAverage);
    EXPECT_EQ(app.book.roster.getName(0) + app.book.roster.getName(2), "AdamsBaker");
    rig.pass(cmd::ZScores);
    EXPECT_EQ(app.book.roster.getAverage(1), " 0.000");
}

// Sort by score from the Roster menu, with the cursor moved in the grid first
// (it starts on the grade cell; Tab goes to the name, the section, the first score).
TEST(MainLoop, SortByScoreTakesTheCursorsColumn)
{
    // The keys that place the cursor, the order of names expected after the sort, and whether the
    // sort should be refused.
    struct Case {
        const char* moves;
        const char* order;
        bool refused;
    };
    const Case cases[] = {
        {"<Tab>", "Cole|Adams", true},            // the name cell
        {"", "Cole|Adams", true},                 // the grade cell
        {"<Tab><Tab><Tab>", "Adams|Cole", false}, // score 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moves);
        // The script moves the cursor, opens the Roster menu with Alt-o and picks "Sort by score"
        // with s. Nothing is read until run() starts the main loop.
        ShellRig rig(std::string(c.moves) + "<Alt-o>s");
        ASSERT_EQ(rig.startUp({rig.makeBook("class.tql", {{"Cole", "3", "1", {"    70"}}, {"Adams", "1", "1", {"    90"}}})}), 1);
        App& app = rig.app();
        app.book.changed = 0;
        // After the sort Esc opens the bar and Esc leaves it; then the loop ends.
        bool ended = false;
        // Called when the keys run out. The first call asks for the end and types two more keys,
        // which the loop still has to read before it sees the request; the second call gives
        // false, as there is nothing to add. Without it the loop would have no key that ends it.
        rig.term.onScriptEnd([&app, &ended](tui::HeadlessTerminal& t) {
            if (ended) return false;
            ended = app.shell.quitRequested = true;
            t.type("<Esc><Esc>");
            return true;
        });
        rig.shell->run();
        // A sort puts the highest score first, so Adams with 90 moves ahead of Cole with 70. A
        // refusal leaves the loaded order, shows the message, sounds the tone once and does not
        // mark the class changed.
        EXPECT_EQ(app.book.roster.getName(0) + "|" + app.book.roster.getName(1), c.order);
        EXPECT_EQ(rig.term.everShowed("Cursor is not in a score column."), c.refused);
        EXPECT_EQ(rig.tone.count(1500), c.refused ? 1 : 0);
        EXPECT_EQ(app.book.changed != 0, !c.refused);
    }
}

// Switching what the name column shows belongs to the grid and not to the class, so it must not
// make the program ask for a save. A second run switches it back.
TEST(Dispatch, ExchangeNameFlipsTheGridOnly)
{
    ShellRig rig;
    ASSERT_EQ(rig.startUp({rig.makeBook("class.tql", {{"Cole", "3", "1", {}}})}), 1);
    App& app = rig.app();
    app.book.changed = 0;
    rig.pass(cmd::ExchangeName);
    EXPECT_FALSE(app.grid.showNames());
    EXPECT_FALSE(app.book.changed);
    rig.pass(cmd::ExchangeName);
    EXPECT_TRUE(app.grid.showNames());
}

// Keys in the grid through the main loop to the commands.
TEST(MainLoop, HotKeysAndPullDownLettersReachTheirCommands)
{
    // In order: open and leave the menu, show and close the key reference, the four note keys,
    // "Compute average" through the Stats menu, and save and quit.
    ShellRig rig("<Esc><Esc><F1>x<Alt-n><Shift-Alt-n><Alt-v><Shift-Alt-v><Alt-t>c<Alt-q>");
    std::vector<CommandCode> ran;
    // Set before startUp(), so the replacements are in the command table by the time keys are
    // read. They record their code and return at once, which keeps the real note commands from
    // taking the keys that follow.
    rig.onContext = [&](App& app) {
        for (CommandCode c : {cmd::StudentNote, cmd::ClassNote, cmd::ViewStudentNote, cmd::ViewClassNote})
            app.commands.set(c, [&ran, c](App&) {
                ran.push_back(c);
                return 1;
            });
    };
    const std::string book = rig.makeBook("class.tql", {{"Adams, Ann", "101", "1", {"    90"}}});
    ASSERT_EQ(rig.startUp({book}), 1);
    rig.shell->run();
    // Written as numbers in the order of the keys: the class note, 503, comes before viewing the
    // student's note, 502.
    EXPECT_EQ(ran, (std::vector<CommandCode>{501, 503, 502, 504}));
    EXPECT_TRUE(rig.term.everShowed("[ Key Reference ]"));
    EXPECT_FALSE(rig.term.everShowed("Not Yet Available"));
    EXPECT_EQ(rig.app().book.roster.getAverage(0), "  90.0");
    EXPECT_TRUE(rig.app().shell.quitRequested);
    rig.shell->shutDown();
    // The gradebook was made with a score and no average, so finding "  90.0" in the file shows
    // that the average computed through the menu was saved.
    EXPECT_NE(rig.dir.read("class.tql").find("  90.0"), std::string::npos);
}

}  // namespace
}  // namespace tql::ui
