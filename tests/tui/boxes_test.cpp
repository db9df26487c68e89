/*
 * Runs the message and yes/no boxes against scripted keys and checks both the number each call
 * returns and the cells it drew. The keys go into the Session before the box is called, since the
 * call does not return until a key ends the box. The layout is then read from the terminal's
 * recorded frames or its current screen, as row text with CP437 frame bytes, as single attributes,
 * or as whole pictures. One Session can serve two boxes in turn, so its key string must hold an
 * ending key for each.
 */
#include "tui/boxes.hpp"

#include <gtest/gtest.h>

#include "../tui/test_support.hpp"
#include "picture.hpp"

namespace tql::tui {
namespace {

using testing::Session;

TEST(MessageBoxes, OneLineOkLayout)
{
    Session s("<Enter>");
    EXPECT_EQ(messageBox(s.tui, "Invalid Number."), 1);
    const tui::Screen& box = s.term.frames().front();
    // Interior 4 x 40 at row 6, column 18: the frame from row 5, column 17.
    EXPECT_EQ(box.rowText(5).substr(17, 42), "\xDA" + std::string(40, '\xC4') + "\xBF");
    // The 15 characters leave 25 of the 40 interior columns; the odd blank goes to the right, 12
    // before and 13 after.
    EXPECT_EQ(box.rowText(7).substr(18, 40), std::string(12, ' ') + "Invalid Number." + std::string(13, ' '));
    // The button is 10 wide, so it starts (40 - 10) / 2 = 15 columns into the interior, at 18 + 15
    // = 33.
    EXPECT_EQ(box.rowText(9).substr(33, 10), "    OK    ");
    EXPECT_EQ(box.rowText(10).substr(17, 42), "\xC0" + std::string(40, '\xC4') + "\xD9");
    EXPECT_EQ(box.at(9, 33).attr, 0x7E);  // the button under the cursor
    EXPECT_EQ(box.at(7, 20).attr, 0x30);
    // The box is gone when the call returns.
    s.tui.refresh();
    // Read from the tui's own screen after a refresh; the recorded frame above still holds the
    // box.
    EXPECT_EQ(s.tui.screen().rowText(7), std::string(80, ' '));
}

TEST(MessageBoxes, TwoLineBoxesAndLongLines)
{
    // Esc ends the message box with the same result as Enter, 1; the Enter is left for the yes/no
    // box.
    Session s("<Esc><Enter>");
    EXPECT_EQ(messageBox(s.tui, "The new value will take effect the", "next time the file is loaded"), 1);
    const tui::Screen& ok = s.term.frames().front();
    // Text lies in 36 columns from column 20, two in from each side of the interior; this line has
    // 34 characters, so one blank remains at each end.
    EXPECT_EQ(ok.rowText(7).substr(20, 36), " The new value will take effect the ");
    EXPECT_EQ(ok.rowText(8).substr(20, 36), "    next time the file is loaded    ");
    EXPECT_EQ(ok.rowText(10).substr(33, 10), "    OK    ");
    // A second text line makes the box one row taller: the button moves to row 10 and the bottom
    // frame to row 11.
    EXPECT_EQ(ok.rowText(11)[17], '\xC0');

    EXPECT_EQ(yesNoBox(s.tui, "Are you SURE you want to delete", "column 3, titled \"a very long title\"?"), 1);
    // The first frame belongs to the message box, so the second box is read from what the terminal
    // shows now.
    const tui::Screen& yn = s.term.screen();
    // The line has 37 characters, so the cut drops just the question mark.
    EXPECT_EQ(yn.rowText(8).substr(20, 36), "column 3, titled \"a very long title\"");  // cut to 36
    EXPECT_EQ(yn.rowText(10).substr(25, 9), "   YES   ");
    EXPECT_EQ(yn.rowText(10).substr(43, 8), "   NO   ");
}

TEST(MessageBoxes, AnEmptySecondLineIsLeftOut)
{
    // Core asks with one line or two; one line gives the one-line box.
    Session s("<Enter><Enter>");
    EXPECT_EQ(messageBox(s.tui, "File saved.", ""), 1);
    // A default-constructed second line counts as empty too, so the buttons stay on row 9.
    EXPECT_EQ(yesNoBox(s.tui, "Save file first?", {}), 1);
    const tui::Screen& ok = s.term.frames().front();
    EXPECT_EQ(ok.rowText(9).substr(33, 10), "    OK    ");
    EXPECT_EQ(ok.rowText(10)[17], '\xC0');
    const tui::Screen& yn = s.term.frames().back();
    EXPECT_EQ(yn.rowText(9).substr(25, 9), "   YES   ");
    EXPECT_EQ(yn.rowText(10)[17], '\xC0');
}

TEST(MessageBoxes, YesNoResults)
{
    struct Case {
        const char* keys;
        int result;
    };
    // YES has the cursor at first. A second Right wraps round to it, and a plain y picks nothing:
    // the Esc after it still gives -1.
    const Case cases[] = {{"<Enter>", 1},       {"<Right><Enter>", 0}, {"<Tab><Enter>", 0},
                          {"<Esc>", -1},        {"<Right><Right><Enter>", 1}, {"y<Esc>", -1}};
    for (const Case& c : cases) {
        // A fresh Session for each case makes the first frame this case's box, before its keys
        // have moved the cursor.
        Session s(c.keys);
        EXPECT_EQ(yesNoBox(s.tui, "Save file first?"), c.result) << c.keys;
        const tui::Screen& first = s.term.frames().front();
        EXPECT_EQ(first.rowText(9).substr(25, 9), "   YES   ");
        EXPECT_EQ(first.rowText(9).substr(43, 8), "   NO   ");
    }
}

TEST(MessageBoxes, Pictures)
{
    Session s("<Enter><Enter>");
    messageBox(s.tui, "Invalid Number.");
    // The picture is two columns wider and one row taller than the box to take in the shadow,
    // which starts one row down and two columns in.
    EXPECT_PICTURE(s.term.frames().front(), (testing::Picture{
        .row = 5, .column = 17,
        .text = {
            "┌────────────────────────────────────────┐  ",
            "│                                        │  ",
            "│            Invalid Number.             │  ",
            "│                                        │  ",
            "│                   OK                   │  ",
            "└────────────────────────────────────────┘  ",
            "                                            ",
        },
        .colours = {
            "dddddddddddddddddddddddddddddddddddddddddd..",
            "ddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddccccccccccddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddss",
            "..ssssssssssssssssssssssssssssssssssssssssss",
        }}));
    // A question whose YES can lose work starts on NO.
    yesNoBoxDefaultNo(s.tui, "Are you SURE you want to delete", "column 3, titled \"Quiz\"?");
    // The colours tell the default: NO has the cursor's c, YES the plain button's b.
    EXPECT_PICTURE(s.term.frames().back(), (testing::Picture{
        .row = 5, .column = 17,
        .text = {
            "┌────────────────────────────────────────┐  ",
            "│                                        │  ",
            "│    Are you SURE you want to delete     │  ",
            "│        column 3, titled \"Quiz\"?        │  ",
            "│                                        │  ",
            "│          YES               NO          │  ",
            "└────────────────────────────────────────┘  ",
            "                                            ",
        },
        .colours = {
            "dddddddddddddddddddddddddddddddddddddddddd..",
            "ddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddbbbbbbbbbdddddddddccccccccddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddss",
            "..ssssssssssssssssssssssssssssssssssssssssss",
        }}));
}

}  // namespace
}  // namespace tql::tui
