/*
 * Drives the import program's text screens with scripted keys and checks what they return and what
 * they draw. A test queues keys on the session's terminal, calls a screen method that reads them
 * until it ends, then compares the result and the frames the terminal recorded. Drawn windows are
 * compared in two ways: as raw code page 437 rows cut out by windowRows against rows built by
 * framed, and as UTF-8 pictures with a colour map beside them. Because calls on one screens object
 * share state, such as the kept text name and the open editor, the order of calls inside a test
 * matters.
 */
#include "import/import_screens.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../tui/test_support.hpp"
#include "../ui/frames.hpp"
#include "picture.hpp"

namespace tql::import {
namespace {

using tql::testing::Session;
using tql::testing::firstFrameShowing;

// Joined to its neighbours with + instead of being written inside longer literals, because a hex
// escape takes in the hex digits that follow it: in front of "001)" the byte and the zeros would
// be read as one escape.
const std::string kV = "\xB3";  // the single vertical line of code page 437

// The rows of a framed window on the frame, from its frame's top-left corner.
std::vector<std::string> windowRows(const tui::Screen& frame, int top, int left, int rows, int columns)
{
    // The origin is counted from 0 while the notes in the tests count from 1, and the size
    // includes the frame. A 52 x 13 window at row 5, column 12 is therefore asked for as top 4,
    // left 11, 15 rows, 54 columns.
    std::vector<std::string> out;
    // Cutting by byte offset works only while a row's text has one byte per screen cell, as it has
    // in code page 437; in UTF-8 a frame character would take three bytes and shift the columns.
    // substr throws if left lies beyond the end of the row.
    for (int r = top; r < top + rows; ++r)
        out.push_back(frame.rowText(r).substr(static_cast<std::size_t>(left), static_cast<std::size_t>(columns)));
    return out;
}

// A framed box of this interior width with these inner rows.
std::vector<std::string> framed(int width, const std::vector<std::string>& inner, const std::string& title = {})
{
    // 0xDA and 0xBF are the top corners and 0xC4 the horizontal line, so the row is width + 2
    // bytes long.
    std::string top = "\xDA" + std::string(static_cast<std::size_t>(width), '\xC4') + "\xBF";
    // Centres the title between the corners by overwriting the line, so the row keeps its length.
    // For the 34-character help title in a width of 78 the offset is 1 + (78 - 34) / 2 = 23. An
    // odd remainder is rounded down, which puts the title one cell further left. The title must
    // not be longer than the width.
    if (!title.empty()) top.replace(static_cast<std::size_t>(1 + (width - static_cast<int>(title.size())) / 2), title.size(), title);
    std::vector<std::string> out = {top};
    for (const std::string& line : inner) {
        // Works on a copy because resize changes the string, and inner is const. Short rows are
        // filled with blanks, so callers can leave out trailing spaces or pass "" for an empty
        // row. A row longer than the width is cut without notice, so a typing slip there shows up
        // as a mismatch at the right edge.
        std::string padded = line;
        padded.resize(static_cast<std::size_t>(width), ' ');
        out.push_back(kV + padded + kV);
    }
    out.push_back("\xC0" + std::string(static_cast<std::size_t>(width), '\xC4') + "\xD9");
    return out;
}

// Gives each test its own session and screens, so no queued key, kept name or open editor passes
// from one test to the next. Insert mode is switched on here because the expected texts depend on
// it: typing "class" in front of ".tql" has to push the suffix along, not replace it.
class ImportScreensTest : public ::testing::Test {
protected:
    explicit ImportScreensTest() { s.tui.setInsertMode(true); }
    // Must stay declared before screens: members are constructed in the order of declaration, and
    // screens is built from s.tui. It is also destroyed after screens for the same reason.
    Session s;
    ImportScreens screens{s.tui};
};

// Calls the main screen three times on one object, to show which field keeps its content between
// calls and how each way of leaving is reported.
TEST_F(ImportScreensTest, TheMainScreenTakesBothNamesKeepsTheTextNameAndStartsTheGradebookAtDotTql)
{
    // The keys are queued before the call because mainScreen does not return until it has read the
    // ones that end it. Tab goes on to the second field, and Enter there finishes.
    s.term.type("list.txt<Tab>class<Enter>");
    std::string textName, bookName;
    // Both names come back through the reference arguments; the return value says whether the
    // screen was finished (1) or left with Esc (0).
    EXPECT_EQ(screens.mainScreen(textName, bookName), 1);
    EXPECT_EQ(textName, "list.txt");
    EXPECT_EQ(bookName, "class.tql") << "the cursor starts in front of .tql, inserting";

    // 52 x 13 at row 5, column 12, no title.
    EXPECT_EQ(windowRows(s.term.frames().front(), 4, 11, 15, 54),
              framed(52, {"", "                 TALLYQUILL IMPORT", "",
                          "  Import columnar data from a plain text file to a ",
                          "  TALLYQUILL file. Data may be imported into a new ",
                          "  file or appended to an existing file.", "", "  Import from text file:",
                          "  to TALLYQUILL file:    .tql", "", "", "", ""}));
    // The text name's field under the cursor, the gradebook's in the field colour.
    EXPECT_PICTURE(s.term.frames().front(), (tql::testing::Picture{
        .row = 4, .column = 11,
        .text = {
            "┌────────────────────────────────────────────────────┐  ",
            "│                                                    │  ",
            "│                 TALLYQUILL IMPORT                  │  ",
            "│                                                    │  ",
            "│  Import columnar data from a plain text file to a  │  ",
            "│  TALLYQUILL file. Data may be imported into a new  │  ",
            "│  file or appended to an existing file.             │  ",
            "│                                                    │  ",
            "│  Import from text file:                            │  ",
            "│  to TALLYQUILL file:    .tql                       │  ",
            "│                                                    │  ",
            "│                                                    │  ",
            "│                                                    │  ",
            "│                                                    │  ",
            "└────────────────────────────────────────────────────┘  ",
            "                                                        ",
        },
        .colours = {
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddd..",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddcccccccccccccccccccccccdddddss",
            "ddddddddddddddddddddddddddfffffffffffffffffffffffdddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "..ssssssssssssssssssssssssssssssssssssssssssssssssssssss",
        }}));

    // Shown again: the text name as it was, the gradebook's back to ".tql";
    // Enter in the last field finishes, Tab there too, Esc leaves with 0.
    s.term.type("<Tab><Tab>");
    // bookName still holds "class.tql" when it is passed in and comes back as ".tql", so the
    // gradebook field starts from its default and not from the argument. For the text name the
    // argument and the remembered value are the same here, so this call does not tell which of
    // them fills the field.
    EXPECT_EQ(screens.mainScreen(textName, bookName), 1);
    EXPECT_EQ(textName, "list.txt");
    EXPECT_EQ(bookName, ".tql");
    // Esc comes with no other key before it, so the field checked below shows what the screen put
    // there by itself on its third showing.
    s.term.type("<Esc>");
    EXPECT_EQ(screens.mainScreen(textName, bookName), 0);
    // Reads the current screen after the call has returned, so the window is still drawn at that
    // point. Row 12, column 37 is the text name's field: the window's origin 4, 11 plus 8 rows and
    // 26 columns. The field is 23 cells wide, 8 for the name and 15 blanks.
    EXPECT_EQ(s.term.row(12).substr(37, 23), "list.txt               ");
}

// Opens the help in the middle of typing a name, which checks both the help window and that the
// half-typed field survives it.
TEST_F(ImportScreensTest, F1ShowsTheInstructionsWithTheirExampleUntilAKeyAndComesBackToTheSamePlace)
{
    // The Space only closes the help and must not reach the field, or the name would become "list
    // .txt". The first Enter moves from the text name to the gradebook, the second finishes the
    // screen.
    s.term.type("list<F1><Space>.txt<Enter><Enter>");
    std::string textName, bookName;
    EXPECT_EQ(screens.mainScreen(textName, bookName), 1);
    EXPECT_EQ(textName, "list.txt") << "typing goes on where it stopped";

    // Searches with the bracketed title because the main screen also contains the words TALLYQUILL
    // IMPORT; without the bracket and the last word an earlier frame would match.
    const tui::Screen* help = firstFrameShowing(s.term, "[ TALLYQUILL IMPORT INSTRUCTIONS ]");
    // An assertion that ends the test, since the pointer is dereferenced below and is null when no
    // frame shows the title.
    ASSERT_NE(help, nullptr);
    // The two labels with arrows are also exactly 20 characters long, so they can stand in place
    // of this margin and the example box stays aligned.
    const std::string box = "                    ";  // the 20 columns left of the example
    // The window takes the full 80 columns: 22 inner rows plus the frame give 24 rows. The example
    // has to line up, since users copy it: inside its box the n's start at column 6 above the
    // names, the i's cover columns 28 to 38 like the ID numbers, and the single s stands at column
    // 49, above the last digit of PSY101.1.
    EXPECT_EQ(windowRows(*help, 0, 0, 24, 80),
              framed(78,
                     {"",
                      "This program reads columnar data from a plain text file and writes it to a ",
                      "TALLYQUILL file. You need to identify where to find the data in the text file.",
                      "",
                      "The contents of the text file are displayed in a standard editor, you move ",
                      "around with the PgUp, PgDn, Home, End, and arrow keys, delete characters with ",
                      "the Delete key, and delete lines with Ctrl-Delete.",
                      "",
                      "To identify where the names can be found, place a string of n's in the first",
                      "line above the names in the data list. Place a string of i's above the ID",
                      "numbers, and s's above the section number.",
                      "",
                      "EXAMPLE:",
                      box + "\xDA" + std::string(53, '\xC4') + "\xBF",
                      "First line -------->" + kV + "      " + std::string(20, 'n') + "  " + std::string(11, 'i') +
                          std::string(10, ' ') + "s   " + kV,
                      box + kV + "001)  Adams, John           123-456-789   PSY101.1   " + kV,
                      box + kV + "002)  Baker, Mary           234-567-890   PSY101.2   " + kV,
                      box + kV + "003)  Clark, Susan          345-678-901   PSY101.1   " + kV,
                      "Delete this row---->" + kV + "***************" + std::string(38, ' ') + kV,
                      box + kV + std::string(53, ' ') + kV,
                      box + "\xC0" + std::string(53, '\xC4') + "\xD9",
                      ""},
                     "[ TALLYQUILL IMPORT INSTRUCTIONS ]"));
    // The whole screen: the window and its shadow on the last row.
    EXPECT_PICTURE(*help, (tql::testing::Picture{
        .row = 0, .column = 0,
        .text = {
            "┌──────────────────────[ TALLYQUILL IMPORT INSTRUCTIONS ]──────────────────────┐",
            "│                                                                              │",
            "│This program reads columnar data from a plain text file and writes it to a    │",
            "│TALLYQUILL file. You need to identify where to find the data in the text file.│",
            "│                                                                              │",
            "│The contents of the text file are displayed in a standard editor, you move    │",
            "│around with the PgUp, PgDn, Home, End, and arrow keys, delete characters with │",
            "│the Delete key, and delete lines with Ctrl-Delete.                            │",
            "│                                                                              │",
            "│To identify where the names can be found, place a string of n's in the first  │",
            "│line above the names in the data list. Place a string of i's above the ID     │",
            "│numbers, and s's above the section number.                                    │",
            "│                                                                              │",
            "│EXAMPLE:                                                                      │",
            "│                    ┌─────────────────────────────────────────────────────┐   │",
            "│First line -------->│      nnnnnnnnnnnnnnnnnnnn  iiiiiiiiiii          s   │   │",
            "│                    │001)  Adams, John           123-456-789   PSY101.1   │   │",
            "│                    │002)  Baker, Mary           234-567-890   PSY101.2   │   │",
            "│                    │003)  Clark, Susan          345-678-901   PSY101.1   │   │",
            "│Delete this row---->│***************                                      │   │",
            "│                    │                                                     │   │",
            "│                    └─────────────────────────────────────────────────────┘   │",
            "│                                                                              │",
            "└──────────────────────────────────────────────────────────────────────────────┘",
            "                                                                                ",
        },
        .colours = {
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd",
            "..ssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss",
        }}));
}

// Runs one long key script through a single editorScreen call, then looks back through the
// recorded frames for the editor, the ready box and the help.
TEST_F(ImportScreensTest, TheEditorScreenEditsUnderItsHeaderAndOnlyEscWithTheReadyBoxEndsIt)
{
    // Typed in insert mode; Ctrl+Del takes the line away; Ctrl+Enter does not
    // end the editing; F1 and back; Esc, then Go Back: on where it was.
    s.term.type("nn<Down><Ctrl-Del><Ctrl-Enter><F1>x<Esc>");
    // The ready box opens with Do it selected, so two steps to the right reach Go Back, which
    // returns to the editor without ending the call.
    s.term.type("<Right><Right><Enter>");  // Go Back (the third button)
    // The second ready box starts on Do it again and not on the Go Back chosen before, so a plain
    // Enter is enough.
    s.term.type("i<Esc><Enter>");          // Do it
    // Trace: nn makes the first line "nnJones 1"; Down and Ctrl-Del remove "Smith 2", which brings
    // "Brown 3" up under the cursor. Ctrl-Enter leaves the text alone and x closes the help
    // without being typed. The i entered after Go Back then lands in front of Brown. The limit of
    // 1000 is far above what the script needs.
    EditingText text{"Jones 1\nSmith 2\nBrown 3", 1000};
    EXPECT_EQ(screens.editorScreen(text), kDoIt);
    EXPECT_EQ(text.text, "nnJones 1\niBrown 3") << "Smith's line went; after Go Back the cursor is where it was";

    // The first frame dates from before the typed keys took effect, so it shows "Jones 1" although
    // text.text has already been changed by now.
    const tui::Screen& first = s.term.frames().front();
    // These rows have no frame and do not pass through framed, so each must be written out to the
    // full 80 cells: 39 before the vertical line, the line itself and 40 after it. The ninth row
    // is the first line of the text and shows that it starts directly under the eight header rows.
    const std::vector<std::string> header = {
        "                               TALLYQUILL IMPORT                                ",
        std::string(80, ' '),
        "  On the FIRST line of the file:       " + kV + "   Press F1 for Help. Remove any        ",
        "  put nnn..nnn above the name field,   " + kV + "   unwanted or blank lines. Fields      ",
        "  put iii..iii above the id field,     " + kV + "   need not be connected.               ",
        "  put ss above the section number ,    " + kV + std::string(40, ' '),
        "  and press Esc when finished.         " + kV + "   Ctrl-Delete =  Delete a line         ",
        std::string(80, ' '),
        "Jones 1" + std::string(73, ' '),
    };
    EXPECT_EQ(windowRows(first, 0, 0, 9, 80), header);
    // Row 8, counted from 0, is the first row below the header, so editing starts at the first
    // character of the text.
    EXPECT_EQ(first.cursor.row, 8);
    EXPECT_EQ(first.cursor.column, 0);
    // The whole screen: the header in the dialog colour, the text below it in the field colour.
    EXPECT_PICTURE(first, (tql::testing::Picture{
        .row = 0, .column = 0,
        .text = {
            "                               TALLYQUILL IMPORT                                ",
            "                                                                                ",
            "  On the FIRST line of the file:       │   Press F1 for Help. Remove any        ",
            "  put nnn..nnn above the name field,   │   unwanted or blank lines. Fields      ",
            "  put iii..iii above the id field,     │   need not be connected.               ",
            "  put ss above the section number ,    │                                        ",
            "  and press Esc when finished.         │   Ctrl-Delete =  Delete a line         ",
            "                                                                                ",
            "Jones 1                                                                         ",
            "Smith 2                                                                         ",
            "Brown 3                                                                         ",
            "                                                                                ",
            "                                                                                ",
            "                                                                                ",
            "                                                                                ",
            "                                                                                ",
            "                                                                                ",
            "                                                                                ",
            "                                                                                ",
            "                                                                                ",
            "                                                                                ",
            "                                                                                ",
            "                                                                                ",
            "                                                                                ",
            "                                                                                ",
        },
        .colours = {
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd",
            "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
            "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
            "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
            "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
            "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
            "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
            "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
            "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
            "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
            "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
            "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
            "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
            "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
            "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
            "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
            "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
            "................................................................................",
        }}));

    // The ready box: 56 x 5 at row 10, column 12.
    const tui::Screen* ready = firstFrameShowing(s.term, std::string(kReadyToImport));
    // The box was shown twice in this script; the search gives the first showing, before the Right
    // keys moved the selection.
    ASSERT_NE(ready, nullptr);
    // The three buttons are 11, 10 and 11 cells wide with 6 blanks before each, which makes 50;
    // framed fills the rest up to 56.
    EXPECT_EQ(windowRows(*ready, 9, 11, 7, 58),
              framed(56, {"", "       Ready to import data to a TALLYQUILL file?   ", "",
                          "      " + std::string("   Do it   ") + "      " + "  Cancel  " + "      " + "  Go Back  ", ""}));
    // The c cells mark the selected button and the b cells the other two. The shadow s starts one
    // row down and two columns in, so the f cells at the top right and bottom left are the
    // editor's text area still visible behind the box.
    EXPECT_PICTURE(*ready, (tql::testing::Picture{
        .row = 9, .column = 11,
        .text = {
            "┌────────────────────────────────────────────────────────┐  ",
            "│                                                        │  ",
            "│       Ready to import data to a TALLYQUILL file?       │  ",
            "│                                                        │  ",
            "│         Do it           Cancel          Go Back        │  ",
            "│                                                        │  ",
            "└────────────────────────────────────────────────────────┘  ",
            "                                                            ",
        },
        .colours = {
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddff",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "dddddddcccccccccccddddddbbbbbbbbbbddddddbbbbbbbbbbbdddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ffssssssssssssssssssssssssssssssssssssssssssssssssssssssssss",
        }}));
    // Shows that F1 opens the instructions from the editor as well. The text check above covers
    // the other half, that the key closing them is not typed into the text.
    EXPECT_TRUE(firstFrameShowing(s.term, "[ TALLYQUILL IMPORT INSTRUCTIONS ]"));
}

// Three calls on the same screens object: the editor stays open between the first two, and
// closeEditor ends that before the third.
TEST_F(ImportScreensTest, TheEditorGoesOnWithItsTextUntilClosed)
{
    s.term.type("a<Esc><Right><Enter>");  // Cancel
    EditingText text{"first\nsecond", 1000};
    EXPECT_EQ(screens.editorScreen(text), kCancel);
    // The edited text is handed back on Cancel too, so a caller cannot take an unchanged text as
    // the sign of a cancelled import; it has to look at the return value.
    EXPECT_EQ(text.text, "afirst\nsecond");

    s.term.type("b<Esc><Enter>");
    // While an editor is open, the text passed in is not loaded but overwritten with the editor's
    // own. The b typed right after the a proves that the cursor position was kept as well.
    EditingText ignored{"not taken", 1000};
    EXPECT_EQ(screens.editorScreen(ignored), kDoIt);
    EXPECT_EQ(ignored.text, "abfirst\nsecond") << "the text and the cursor as they were left";

    // Without this call the next editorScreen would go on with "abfirst" and its second line.
    // Afterwards the argument is loaded again, and with no typing it comes back as it was.
    screens.closeEditor();
    s.term.type("<Esc><Enter>");
    EditingText fresh{"fresh", 1000};
    EXPECT_EQ(screens.editorScreen(fresh), kDoIt);
    EXPECT_EQ(fresh.text, "fresh");
}

TEST_F(ImportScreensTest, TheEditorRefusesToGrowPastItsLimit)
{
    // The text has 5 characters and the limit is 7, so a and b fit in front of it and c would be
    // the eighth. It is dropped while the editing goes on, as the Esc and Enter after it still
    // work.
    s.term.type("abc<Esc><Enter>");
    EditingText text{"12345", 7};
    EXPECT_EQ(screens.editorScreen(text), kDoIt);
    EXPECT_EQ(text.text, "ab12345");
    // One refused key gives one tone; the accepted keys must not sound it.
    EXPECT_EQ(s.tone.count(1800), 1);
}

// Plays the same key scripts to both three-button boxes, then checks how the exists box and the
// message box are drawn.
TEST_F(ImportScreensTest, TheBoxesAnswerWithTheirButtons)
{
    // One key script with the answer expected from each box. The columns differ in meaning at the
    // same position: the second button is Cancel in the ready box but Overwrite in the exists box,
    // where Cancel comes third.
    struct Case {
        const char* keys;
        int ready;
        int exists;
    };
    // Covers the first button by default, moving on with Right and with Tab, and Esc, which has
    // its own result constant in both boxes.
    const Case cases[] = {
        {"<Enter>", kDoIt, kAppend},
        {"<Right><Enter>", kCancel, kOverwrite},
        {"<Tab><Tab><Enter>", kGoBack, kExistsCancel},
        {"<Esc>", kReadyEsc, kExistsEsc},
    };
    for (const Case& c : cases) {
        // A new session for each case keeps leftover keys or a failed case from disturbing the
        // next one. It must be declared before the screens object that is built from its tui.
        Session box;
        ImportScreens on(box.tui);
        box.term.type(c.keys);
        EXPECT_EQ(on.readyBox(), c.ready) << c.keys;
        // The first box has used up its keys, so the script is queued again. Both boxes run on the
        // same object, which also shows that the second one starts at its first button whatever
        // was chosen in the first.
        box.term.type(c.keys);
        EXPECT_EQ(on.existsBox(), c.exists) << c.keys;
    }

    // Queues one Enter for existsBox and one for the messageBox call further down, which is made
    // without typing anything before it.
    s.term.type("<Enter><Enter>");
    screens.existsBox();
    // 55 x 5 at row 7, column 12.
    EXPECT_EQ(windowRows(s.term.screen(), 6, 11, 7, 57),
              framed(55, {"", "            TALLYQUILL file already exists.         ", "",
                          "      " + std::string("  Append  ") + "      " + " Overwrite " + "      " + "  Cancel  ", ""}));
    // Taken from the screen after existsBox has returned, so the box is expected to be still
    // visible then, with Append selected as at the start.
    EXPECT_PICTURE(s.term.screen(), (tql::testing::Picture{
        .row = 6, .column = 11,
        .text = {
            "┌───────────────────────────────────────────────────────┐  ",
            "│                                                       │  ",
            "│            TALLYQUILL file already exists.            │  ",
            "│                                                       │  ",
            "│        Append         Overwrite         Cancel        │  ",
            "│                                                       │  ",
            "└───────────────────────────────────────────────────────┘  ",
            "                                                           ",
        },
        .colours = {
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddddd..",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "dddddddccccccccccddddddbbbbbbbbbbbddddddbbbbbbbbbbdddddddss",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "..sssssssssssssssssssssssssssssssssssssssssssssssssssssssss",
        }}));
    // Opens at the same corner as the exists box but is smaller. The background cells to the right
    // of its top row lay under the wider box before, so the picture also checks that the earlier
    // box has been taken away. OK's position counts from 0 inside the frame, which puts it at row
    // 4, column 21 of the picture.
    screens.messageBox("Unable to open text file");
    // 52 x 4 at row 7, column 12; OK at row 3, column 20.
    EXPECT_EQ(windowRows(s.term.screen(), 6, 11, 6, 54),
              framed(52, {"", "              Unable to open text file            ", "",
                          std::string(20, ' ') + "    OK    "}));
    EXPECT_PICTURE(s.term.screen(), (tql::testing::Picture{
        .row = 6, .column = 11,
        .text = {
            "┌────────────────────────────────────────────────────┐  ",
            "│                                                    │  ",
            "│              Unable to open text file              │  ",
            "│                                                    │  ",
            "│                        OK                          │  ",
            "└────────────────────────────────────────────────────┘  ",
            "                                                        ",
        },
        .colours = {
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddd..",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddccccccccccdddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "..ssssssssssssssssssssssssssssssssssssssssssssssssssssss",
        }}));
}

}  // namespace
}  // namespace tql::import
