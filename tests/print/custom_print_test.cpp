/*
 * Checks custom printing at three levels: the ordered set of item codes by itself, the dialog that
 * fills it, and the text made from it. The dialog tests queue a key script first, run the dialog
 * on the fixture's layout, then compare the resulting codes and the last screen frame. The
 * printing tests fill the layout directly and compare single lines and whole output files byte for
 * byte. Within one test the layout carries over from call to call, so the order of the steps
 * matters.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../ui/frames.hpp"
#include "picture.hpp"
#include "print/custom_print.hpp"
#include "print_fixture.hpp"

namespace tql::print {
namespace {

using testing::PrintTest;
using testing::Student;

// Reads the codes back in the order they were chosen, so one comparison covers order, count and
// absence of repeats.
std::vector<int> codesOf(const CustomLayout& layout)
{
    std::vector<int> codes;
    for (int i = 0; i < layout.length(); ++i) codes.push_back(layout.itemAt(i));
    return codes;
}

TEST(CustomLayoutRules, ItemsAreAddedOnceEachInOrder)
{
    CustomLayout layout;
    EXPECT_EQ(layout.length(), 0);
    EXPECT_EQ(layout.itemAt(0), -1);
    // Three tabs are three codes; each code goes in once.
    for (int code : {7, 8, 9, 4}) EXPECT_EQ(layout.addItem(code), 1);
    // A refused code returns 0 and leaves the layout as it was: first a repeat, then a code on
    // either side of the valid range 0 to kCapacity - 1.
    EXPECT_EQ(layout.addItem(4), 0);
    EXPECT_EQ(layout.addItem(-1), 0);
    EXPECT_EQ(layout.addItem(CustomLayout::kCapacity), 0);
    EXPECT_EQ(layout.addItem(CustomLayout::kCapacity - 1), 1);
    EXPECT_EQ(codesOf(layout), (std::vector<int>{7, 8, 9, 4, 44}));
    // The number is the one-based position in the order of choosing, not the code: 4 was added
    // fourth and 44 fifth. An item not chosen gets four blanks, so the columns stay aligned.
    EXPECT_EQ(layout.marker(4), "(4> ");
    EXPECT_EQ(layout.marker(44), "(5> ");
    EXPECT_EQ(layout.marker(0), "    ");
    layout.clearLayout();
    EXPECT_EQ(layout.length(), 0);
    EXPECT_FALSE(layout.isChosen(7));
    // With all 45 codes in, the last has a two-digit position; it takes the place of the trailing
    // blank and the marker stays four wide.
    for (int code = 0; code < CustomLayout::kCapacity; ++code) layout.addItem(code);
    EXPECT_EQ(layout.marker(44), "(45>");
}

class CustomPrint : public PrintTest {
protected:
    // The keys must be queued before the dialog runs, since it reads them as it goes. A script
    // with keys left over fails the test, which catches a dialog that closed too early. The result
    // is 1 for Accept and 0 for Exit.
    int dialog(std::string_view script)
    {
        keys(script);
        const int result = runCustomPrintDialog(s.tui, layout, book);
        expectKeysUsed();
        return result;
    }
};

TEST_F(CustomPrint, TheDialog)
{
    book.column(0)->title = "Quiz 1";
    // The leading blanks are there on purpose: the scores list shows this title without them.
    book.column(1)->title = "  Lab report";
    // Enter chooses Line Number and goes on to Average; Right to the Tab
    // beside it; Space chooses it; Down to the next Tab is another code.
    EXPECT_EQ(dialog("<Enter><Right><Space><Down><Space><Esc><Right><Right><Enter>"), 0);
    // The Tab beside Line Number is code 7, so the one beside Average is 8 and the next one down
    // is 9.
    EXPECT_EQ(codesOf(layout), (std::vector<int>{0, 8, 9}));
    const tui::Screen& shown = s.term.frames().back();
    // The items and the scores as the layout marks them; Exit under the cursor.
    EXPECT_PICTURE(shown, (tql::testing::Picture{
        .row = 3, .column = 4,
        .text = {
            "┌──────────────────────────[ Custom Print ]──────────────────────────┐  ",
            "│                                       ┌──────── scores ────────┐   │  ",
            "│  (1> Line Number       Tab            │      1) Quiz 1         │   │  ",
            "│      Average       (2> Tab            │      2) Lab report     │   │  ",
            "│      Grade         (3> Tab            │      3)                │   │  ",
            "│      Note Flag         New Line       │      4)                │   │  ",
            "│      Name              New Line       │      5)                │   │  ",
            "│      Id Number         New Line       │      6)                │   │  ",
            "│      Sec Number        Page Brk       └────────────────────────┘   │  ",
            "│                                                                    │  ",
            "│                                                                    │  ",
            "│         Accept              Clear               Exit               │  ",
            "│                                                                    │  ",
            "└────────────────────────────────────────────────────────────────────┘  ",
            "                                                                        ",
        },
        .colours = {
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd..",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "dddfffffffffffffffdddffffffffffffddddddddffffffffffffffffffffffffdddddss",
            "dddfffffffffffffffdddffffffffffffddddddddffffffffffffffffffffffffdddddss",
            "dddfffffffffffffffdddffffffffffffddddddddffffffffffffffffffffffffdddddss",
            "dddfffffffffffffffdddffffffffffffddddddddffffffffffffffffffffffffdddddss",
            "dddfffffffffffffffdddffffffffffffddddddddffffffffffffffffffffffffdddddss",
            "dddfffffffffffffffdddffffffffffffddddddddffffffffffffffffffffffffdddddss",
            "dddfffffffffffffffdddffffffffffffdddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddbbbbbbddddddddddddddbbbbbdddddddddddddddccccddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "..ssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss",
        }}));
    // Interior 12 x 68 at row 4, column 5.
    EXPECT_NE(shown.rowText(3).find("[ Custom Print ]"), std::string::npos);
    // Column 5 is the first inside the frame; 33 columns take in both item columns and stop short
    // of the scores list.
    EXPECT_EQ(shown.rowText(5).substr(5, 33), "  (1> Line Number       Tab      ");
    EXPECT_EQ(shown.rowText(6).substr(5, 33), "      Average       (2> Tab      ");
    EXPECT_EQ(shown.rowText(7).substr(5, 33), "      Grade         (3> Tab      ");
    EXPECT_EQ(shown.rowText(11).substr(5, 33), "      Sec Number        Page Brk ");
    // The scores list with its frame and title.
    EXPECT_EQ(shown.rowText(4).substr(44, 26), "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4 scores \xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
    EXPECT_EQ(shown.rowText(5).substr(45, 22), "      1) Quiz 1       ");
    EXPECT_EQ(shown.rowText(6).substr(45, 22), "      2) Lab report   ");
    EXPECT_EQ(shown.rowText(14).substr(14, 6), "Accept");
    EXPECT_EQ(shown.rowText(14).substr(34, 5), "Clear");
    EXPECT_EQ(shown.rowText(14).substr(54, 4), "Exit");
    // Exit kept the choices.

    // A repeated item sounds the tone and changes nothing; in the list score
    // column 3 is chosen after two Downs; Left leaves the list; Clear empties.
    EXPECT_EQ(dialog("<Space><Right><Right><Down><Down><Space><Left><Space><Esc><Right><Right><Enter>"), 0);
    // Score columns start at code 14, so the third is 16. The Space after Left then chooses the
    // top Tab, code 7, which lands behind it.
    EXPECT_EQ(codesOf(layout), (std::vector<int>{0, 8, 9, 16, 7}));
    EXPECT_EQ(s.tone.count(1500), 1);
    EXPECT_EQ(s.term.frames().back().rowText(7).substr(45, 22), "(4>   3)              ");
    // Clear leaves the dialog open, so Exit is one more Right away. Exit does not bring back the
    // cleared choices.
    EXPECT_EQ(dialog("<Esc><Right><Enter><Right><Enter>"), 0);
    EXPECT_EQ(layout.length(), 0);
    // Accept.
    EXPECT_EQ(dialog("<Space><Ctrl-Enter>"), 1);
    EXPECT_EQ(codesOf(layout), (std::vector<int>{0}));
}

TEST_F(CustomPrint, LineNumberTabName)
{
    addStudents(3);
    for (int code : {0, 7, 4}) layout.addItem(code);
    // Students are counted from 0 here but printed from 1. The line carries no line end of its
    // own; printing adds it.
    EXPECT_EQ(customLine(book, 2, layout), "  3) \tStudent 3                ");

    // One script answers two questions in turn: the dialog, accepted with the layout as filled
    // above, then the destination.
    keys("<Ctrl-Enter>" + toFile("custom.txt"));
    auto ctx = context();
    EXPECT_EQ(customPrint(ctx, layout), 1);
    expectKeysUsed();
    EXPECT_EQ(printed("custom.txt"), std::string(testing::kHeader1) + "\r\n\r\n" +
                                         "  1) \tStudent 1                \r\n"
                                         "  2) \tStudent 2                \r\n"
                                         "  3) \tStudent 3                \r\n"
                                         "\f\r\n");
}

TEST_F(CustomPrint, EveryItemAndTheEmbeddedBreaks)
{
    add(Student("Abernathy, Rose", {{0, "    90"}, {23, "24"}, {24, "25"}, {29, "30"}}, " 87.50", "B+", "  1001", "1"));
    giveNote(0, "x");
    // Scores are code minus 14: 14 is score 0 and 37 is score 23. Codes 38 and 43 stand for scores
    // 24 and 29, which this student has, yet they add nothing to the expected line. Codes 10 and
    // 11 are line ends and 13 is a form feed, all placed inside the one line.
    for (int code : {0, 1, 2, 3, 4, 5, 6, 10, 14, 13, 37, 38, 43, 11}) layout.addItem(code);
    EXPECT_EQ(customLine(book, 0, layout), "  1) 87.50 B+ * Abernathy, Rose          1001                     1  \r\n"
                                           "     90\f     24\r\n");

    // An empty layout: the cover page when it is on, the header, one empty line per student.
    layout.clearLayout();
    // With the student added above this makes three, hence three empty lines before the form feed.
    // The carriage return and line end ahead of them are written even with headers off.
    addStudents(2);
    options.headers = 0;
    keys("<Ctrl-Enter>" + toFile("empty.txt"));
    auto ctx = context();
    EXPECT_EQ(customPrint(ctx, layout), 1);
    EXPECT_EQ(printed("empty.txt"), "\r\r\n\r\n\r\n\r\n\f\r\n");
    // Exit prints nothing.
    keys("<Esc><Right><Right><Enter>");
    // The script holds no destination keys: Exit has to return before a destination is asked for.
    EXPECT_EQ(customPrint(ctx, layout), 0);
    expectKeysUsed();
}

}  // namespace
}  // namespace tql::print
