/*
 * Draws into windows, composes a WindowStack onto a Screen and compares the characters and
 * attribute bytes that come out. Text is put in coordinates of the window's own interior; show
 * places a window on top of the stack, and compose turns the stack into screen cells and the
 * screen's cursor. The stack refers to the windows themselves, so a later put into a shown window
 * marks the stack changed and a destroyed window drops out of it.
 */
#include "tui/window.hpp"

#include <gtest/gtest.h>

#include "tui/colours.hpp"

namespace tql::tui {
namespace {

TEST(ColourTable, SchemesGiveTheirSlotValues)
{
    struct Case {
        int slot;
        std::uint8_t colour, schemeL, schemeB;
    };
    // One slot per entry with its attribute in the three schemes: slot 6 is 0x7E, 0x70 and 0x0F.
    const Case cases[] = {{0, 0x08, 0x07, 0x07},  {1, 0x3F, 0x0F, 0x70},  {6, 0x7E, 0x70, 0x0F},
                          {10, 0x7E, 0x70, 0x70}, {15, 0x3E, 0x70, 0x7F}, {18, 0x31, 0x07, 0x70},
                          {21, 0x7E, 0x70, 0x0F}, {25, 0x03, 0x00, 0x00}};
    for (const Case& c : cases) {
        EXPECT_EQ(ColourTable(ColourScheme::Colour)[c.slot], c.colour) << c.slot;
        EXPECT_EQ(ColourTable(ColourScheme::SchemeL)[c.slot], c.schemeL) << c.slot;
        EXPECT_EQ(ColourTable(ColourScheme::SchemeB)[c.slot], c.schemeB) << c.slot;
    }
    // The flag turns SchemeL into SchemeB; without it the scheme passes through.
    EXPECT_EQ(effectiveScheme(ColourScheme::SchemeL, true), ColourScheme::SchemeB);
    EXPECT_EQ(effectiveScheme(ColourScheme::SchemeL, false), ColourScheme::SchemeL);
}

TEST(Window, AFrameDrawnInsideLeavesWhatItEncloses)
{
    Window w({0, 0, 4, 6}, 0x30, FrameStyle::None);
    w.put(1, 0, "abcdef");
    // Covers rows 0 to 2 and columns 1 to 4: the border replaces b and e of row 1, while c and d
    // keep their text and attribute 0x30.
    w.drawFrame(0, 1, 3, 4, 0x31);
    EXPECT_EQ(w.rowText(0), " \xDA\xC4\xC4\xBF ");
    // The literal is split because c and f are hex digits and would be read as part of the escape
    // before them.
    EXPECT_EQ(w.rowText(1), "a\xB3" "cd\xB3" "f");
    EXPECT_EQ(w.rowText(2), " \xC0\xC4\xC4\xD9 ");
    EXPECT_EQ(w.rowText(3), "      ");
    EXPECT_EQ(w.cell(0, 1).attr, 0x31);
    EXPECT_EQ(w.cell(1, 2).attr, 0x30);
}

TEST(Window, FrameTitlesAndShadowAroundTheInterior)
{
    WindowStack stack;
    // The rectangle is the interior; the frame lies one cell outside it. Titles centre in the 10
    // columns between the corners, the odd cell going to the right: (10 - 5) / 2 = 2 line
    // characters before "[ T ]" and 3 after.
    Window w({6, 18, 2, 10}, 0x30, FrameStyle::Single, 0x31);
    w.setTitle("[ T ]");
    w.setBottomTitle("end");
    w.setShadow(true, 0x08);
    w.put(0, 0, "hello");
    stack.show(w);
    Screen s;
    s.fill(0, 0, kRows, kColumns, 'x', 0x07);
    stack.compose(s);
    // Frame at rows 5 and 8, columns 17 and 28; titles centred on the edges.
    EXPECT_EQ(s.rowText(5).substr(17, 12), "\xDA\xC4\xC4[ T ]\xC4\xC4\xC4\xBF");
    EXPECT_EQ(s.rowText(6).substr(17, 12), "\xB3hello     \xB3");
    EXPECT_EQ(s.rowText(8).substr(17, 12), "\xC0\xC4\xC4\xC4" "end\xC4\xC4\xC4\xC4\xD9");
    EXPECT_EQ(s.at(5, 17).attr, 0x31);
    EXPECT_EQ(s.at(6, 18).attr, 0x30);
    // The shadow: two columns to the right from the second row, one row below from the third column.
    EXPECT_EQ(s.at(5, 29).attr, 0x07);
    EXPECT_EQ(s.at(6, 29).attr, 0x08);
    EXPECT_EQ(s.at(9, 30).attr, 0x08);
    EXPECT_EQ(s.at(9, 19).attr, 0x08);
    EXPECT_EQ(s.at(9, 18).attr, 0x07);
    EXPECT_EQ(s.at(6, 29).ch, ' ');  // the screen was cleared, then shadowed
}

TEST(Window, StackComposesInOrderAndOnlyChangesMarkIt)
{
    WindowStack stack;
    Window low({0, 0, 3, 10}, 0x07, FrameStyle::None);
    Window high({1, 2, 1, 3}, 0x70, FrameStyle::None);
    low.put(1, 0, "abcdefghij");
    high.put(0, 0, "XYZ");
    stack.show(low);
    stack.show(high);
    Screen s;
    stack.compose(s);
    EXPECT_EQ(s.rowText(1).substr(0, 10), "abXYZfghij");
    // compose clears the mark, so what the checks below see comes from the puts that follow.
    EXPECT_FALSE(stack.changed());

    low.put(1, 0, "abc");  // the same text: nothing to compose
    EXPECT_FALSE(stack.changed());
    low.put(1, 0, "ABC");
    EXPECT_TRUE(stack.changed());

    stack.show(low);  // raised above the other
    stack.compose(s);
    EXPECT_EQ(s.rowText(1).substr(0, 10), "ABCdefghij");
    {
        Window temporary({2, 0, 1, 3}, 0x07, FrameStyle::None);
        stack.show(temporary);
        EXPECT_EQ(stack.size(), 3u);
    }
    EXPECT_EQ(stack.size(), 2u);  // a destroyed window leaves the stack
    stack.hide(high);
    EXPECT_FALSE(high.shown());
}

TEST(Window, CursorOfTheTopWindowInScreenCoordinates)
{
    WindowStack stack;
    Window a({2, 3, 5, 5}, 0x07);
    Window b({10, 10, 2, 2}, 0x07);
    a.setCursor(1, 2, CursorShape::Block);
    stack.show(b);
    stack.show(a);
    Screen s;
    stack.compose(s);
    EXPECT_EQ(s.cursor, (Cursor{3, 5, CursorShape::Block}));
    stack.show(b);
    stack.compose(s);
    // b is on top now and set no cursor, so the one of a below it must not show.
    EXPECT_EQ(s.cursor.shape, CursorShape::Hidden);
}

TEST(Window, KeepOnScreenMovesTheFrameInside)
{
    Window w({2, 0, 3, 10}, 0x07);
    w.keepOnScreen();
    EXPECT_EQ(w.interior().column, 1);
    Window low({22, 75, 4, 10}, 0x07);
    low.keepOnScreen();
    // Four rows and the bottom frame must end at row 24, so the interior starts at 20; ten columns
    // and the right frame end at column 79, so it starts at 69.
    EXPECT_EQ(low.interior(), (Rect{20, 69, 4, 10}));
}

TEST(Window, BackdropAlternatesDotsOverTwentyFourRows)
{
    auto backdrop = makeBackdrop(0x03);
    Window& w = *backdrop;
    EXPECT_EQ(w.rowText(0).substr(0, 4), "\xFA \xFA ");
    EXPECT_EQ(w.rowText(1).substr(0, 4), " \xFA \xFA");
    // Row 23 is odd like row 1, so its dots fall on the odd columns 77 and 79.
    EXPECT_EQ(w.rowText(23).substr(76, 4), " \xFA \xFA");
    EXPECT_EQ(w.rowText(24), std::string(80, ' '));
    EXPECT_EQ(w.cell(0, 0).attr, 0x03);
}

}  // namespace
}  // namespace tql::tui
