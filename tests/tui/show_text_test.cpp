/*
 * Runs showText in a scripted headless session and checks the window it draws: its place on the
 * screen, the wrapping of the text, and scrolling down and sideways. The keys drive everything:
 * view adds the closing Esc and records the screen at each <wait>, so the pictures come back in
 * the order of the waits. Screen rows and columns count from zero, and the expected positions
 * follow from the size asked for.
 */
#include "tui/show_text.hpp"

#include <gtest/gtest.h>

#include "../tui/test_support.hpp"
#include "picture.hpp"
#include "tui/text_util.hpp"

namespace tql::tui {
namespace {

using testing::Session;

std::string numberedLines(int n)
{
    std::string t;
    // No newline after the last line, so that the text has exactly n lines.
    for (int i = 1; i <= n; ++i) t += "line " + std::to_string(i) + (i < n ? "\n" : "");
    return t;
}

// The screens seen at each <wait> of the keys.
std::vector<tui::Screen> view(const std::string& keys, const std::string& text, int rows, int columns)
{
    // The added Esc closes the window, so the keys passed in need not do so.
    Session s(keys + "<Esc>");
    std::vector<tui::Screen> seen;
    // Keeps a copy of each screen, since the session goes on drawing after the wait.
    s.tui.setIdleHook([&] { seen.push_back(s.screen()); });
    // Closing with Esc gives 1.
    EXPECT_EQ(showText(s.tui, text, rows, columns, "[ Al Smith ]"), 1);
    s.tui.refresh();
    EXPECT_EQ(s.tui.windows().size(), 0u);  // gone after Esc
    return seen;
}

TEST(ShowText, PlacedByItsSizeAndWrappedToWidthLessThree)
{
    // 11 x 50: the interior's corner at row 6, column 15.
    auto seen = view("<wait>", "The quick brown fox jumps over the lazy dog and keeps running far away", 11, 50);
    ASSERT_EQ(seen.size(), 1u);
    const tui::Screen& s = seen[0];
    // The frame lies just outside the interior, so its corner is one row up and one column left of
    // 6, 15.
    EXPECT_EQ(s.rowText(5)[14], '\xDA');
    // The title is 12 wide, centred over 50: (50 - 12) / 2 = 19, and 15 + 19 = 34.
    EXPECT_EQ(s.rowText(5).substr(34, 12), "[ Al Smith ]");
    // The line up to "and" has 47 characters, exactly 50 less three, so "keeps" moves down. One
    // blank stands before the text and two are left after it.
    EXPECT_EQ(s.rowText(6).substr(15, 50), " The quick brown fox jumps over the lazy dog and  ");
    EXPECT_EQ(s.rowText(7).substr(15, 25), " keeps running far away  ");
    EXPECT_EQ(s.at(6, 16).attr, 0x30);
    // The picture reaches two columns and one row beyond the frame, to take in the shadow: the s
    // cells begin one row down on the right and two columns in below.
    EXPECT_PICTURE(s, (tql::testing::Picture{
        .row = 5, .column = 14,
        .text = {
            "┌───────────────────[ Al Smith ]───────────────────┐  ",
            "│ The quick brown fox jumps over the lazy dog and  │  ",
            "│ keeps running far away                           │  ",
            "│                                                  │  ",
            "│                                                  │  ",
            "│                                                  │  ",
            "│                                                  │  ",
            "│                                                  │  ",
            "│                                                  │  ",
            "│                                                  │  ",
            "│                                                  │  ",
            "│                                                  │  ",
            "└──────────────────────────────────────────────────┘  ",
            "                                                      ",
        },
        .colours = {
            "dddddddddddddddddddddddddddddddddddddddddddddddddddd..",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "..ssssssssssssssssssssssssssssssssssssssssssssssssssss",
        }}));
    // 14 x 60: row 4, column 10.
    auto big = view("<wait>", "x", 14, 60);
    EXPECT_EQ(big[0].rowText(3)[9], '\xDA');
    EXPECT_EQ(big[0].rowText(4).substr(10, 2), " x");
}

TEST(ShowText, ScrollKeys)
{
    struct Case {
        const char* keys;
        const char* firstLine;
    };
    const Case cases[] = {
        {"<Down><Down>", "line 3"},  {"<Down><Up><Up>", "line 1"}, {"<PgDn>", "line 6"},
        {"<End>", "line 26"},        {"<End><Down>", "line 26"},   {"<End><PgUp><Home>", "line 1"},
        {"<PgDn><PgDn><PgDn><PgDn><PgDn><PgDn>", "line 26"},
    };
    for (const Case& c : cases) {
        auto seen = view(std::string(c.keys) + "<wait>", numberedLines(30), 5, 30);
        ASSERT_EQ(seen.size(), 1u) << c.keys;
        // Interior of 5 x 30 at row 9, column 25.
        EXPECT_EQ(seen[0].rowText(9).substr(26, 7), tui::fitted(c.firstLine, 7)) << c.keys;
    }
}

TEST(ShowText, SidewaysForLinesThatCannotWrap)
{
    // The second line is 50 characters without a blank, wider than the window. Its runs of a,
    // digits and b show how far the view has moved.
    std::string text = "short\n" + std::string(20, 'a') + "0123456789" + std::string(20, 'b');
    auto seen = view("<Right><wait><Right><wait><Ctrl-Right><wait><Right><Left><Ctrl-Left><wait>", text, 4, 20);
    ASSERT_EQ(seen.size(), 4u);
    // The interior's corner is half the size up and left of row 11, column 40: for 4 x 20 that is
    // row 9, column 30.
    const int row = 11 - 2, column = 40 - 10;
    // Each Right moves five columns: five of the twenty a's are gone here, ten in the next
    // picture.
    EXPECT_EQ(seen[0].rowText(row + 1).substr(column + 1, 19), std::string(15, 'a') + "0123");
    EXPECT_EQ(seen[1].rowText(row + 1).substr(column + 1, 19), std::string(10, 'a') + "012345678");
    // Nineteen characters show at a time, so the right edge starts at 50 - 19 = 31, inside the
    // b's.
    EXPECT_EQ(seen[2].rowText(row + 1).substr(column + 1, 19), std::string(19, 'b'));  // the right edge
    // Looks at the first line, which shows from its start only when the view is back at column 0.
    EXPECT_EQ(seen[3].rowText(row).substr(column + 1, 19), tui::fitted("short", 19));
}

}  // namespace
}  // namespace tql::tui
