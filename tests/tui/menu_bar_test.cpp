#include "tui/menu_bar.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace tql::tui {
namespace {

using testing::Session;

// Enough of the program's bar to exercise it: separators, submenus, buttons.
void build(MenuBar& bar)
{
    Menu& file = bar.addTitle(0, "  File  ", 'F', {2, 0, 6, 27});
    file.item("New file", 'N', 103).item("Load file", 'L', 102).separator();
    file.item("Save & Quit    (alt-q)", 'Q', 104).item("Exit", 'x', 105);
    Menu& layout = bar.addTitle(9, " Layout ", 'L', {2, 9, 2, 27});
    layout.item("Change layout  (F3,F4)", 'l', 310).item("Save as default layout", 'd', 311);
    Menu& stats = bar.addTitle(27, " Stats  ", 't', {2, 27, 5, 29});
    stats.submenu("Enter scores", 'E', 2, 13).item("Numerical", 'N', 601).item("Letter", 'L', 602);
    stats.separator();
    stats.item("Compute average  (alt-c)", 'C', 202);
    stats.separator();
    stats.submenu("Drop scores", 'r', 4, 21)
        .item("Drop low scores", 'D', 206)
        .item("Drop next lowest", 'n', 207)
        .item("Drop high and low", 'h', 208)
        .item("Un-Drop all", 'U', 209);
    Menu& print = bar.addTitle(36, " Print  ", 'P', {2, 36, 2, 24});
    print.item("Print Tallyquill", 'T', 401).item("Print Student", 'S', 405);
    bar.addButton(56, "  <<  ", 701);
    bar.addButton(74, "  >>  ", 704);
}

int choose(const char* keys, char open = 0)
{
    Session s(keys);
    MenuBar bar(s.tui);
    build(bar);
    bar.show();
    return bar.run(open ? bar.titleFor(open) : -1);
}

TEST(MenuBar, PicksByKeys)
{
    struct Case {
        const char* keys;
        char open;
        int code;
    };
    const Case cases[] = {
        {"<Esc>", 0, 0},
        {"<Enter><Down><Enter>", 0, 102},
        {"<Down><Up><Up><Enter>", 0, 104},          // the list wraps, separators are passed over
        {"c", 't', 202},                             // Alt+T from the grid, then the item's letter
        {"C", 't', 202},
        {"x", 'f', 105},
        {"el", 't', 602},                            // a submenu by its letter, then its item
        {"rh", 't', 208},
        {"<Right><Down><Enter>", 't', 602},          // Right opens the submenu beside the item
        {"e<Esc><Down><Enter>", 't', 202},           // Esc closes only the submenu
        {"e<Esc><Esc>", 't', 0},
        {"<Alt-p>s", 'f', 405},                      // Alt+letter switches to another title
        {"p<Down><Enter>", 0, 405},                  // on the bar a plain letter opens the title
        {"<Right><Enter>", 'p', 103},                // Right from the last title wraps past the buttons
        {"<Left><Enter>", 0, 704},                   // on the bar the buttons are reached too
        {"<Left><Left><Enter>", 0, 701},
        {"<Left><Enter>", 'l', 103},
    };
    for (const Case& c : cases) EXPECT_EQ(choose(c.keys, c.open), c.code) << c.keys << " " << c.open;
    // A letter that no item has does nothing: the bar waits for more keys.
    EXPECT_THROW(choose("q", 'l'), ScriptExhausted);
}

TEST(MenuBar, InactiveAndActiveColours)
{
    Session s("<wait><Esc>");
    MenuBar bar(s.tui);
    build(bar);
    bar.show();
    s.tui.refresh();
    // Inactive: background slot 17, items 18, hot keys 20, the remembered item 19 / 21.
    EXPECT_EQ(s.at(0, 0, 16), "  File    Layout");
    EXPECT_EQ(s.attr(0, 8), 0x30);
    EXPECT_EQ(s.attr(0, 9), 0x31);
    EXPECT_EQ(s.attr(0, 10), 0x3E);
    EXPECT_EQ(s.attr(0, 0), 0x7F);
    EXPECT_EQ(s.attr(0, 2), 0x7E);
    std::vector<Screen> seen;
    s.tui.setIdleHook([&] { seen.push_back(s.screen()); });
    bar.run(bar.titleFor('f'));
    ASSERT_EQ(seen.size(), 1u);
    const Screen& a = seen[0];
    // Active: background 18, items 13, hot keys 15, the title under the cursor 14 / 16.
    EXPECT_EQ(a.at(0, 8).attr, 0x31);
    EXPECT_EQ(a.at(0, 9).attr, 0x3F);
    EXPECT_EQ(a.at(0, 10).attr, 0x3E);
    EXPECT_EQ(a.at(0, 0).attr, 0x7F);
    EXPECT_EQ(a.at(0, 2).attr, 0x7E);
    // The File pull-down, kept on the screen: its frame from column 0, below the bar.
    EXPECT_EQ(a.rowText(1).substr(0, 3), "\xDA\xC4\xC4");
    EXPECT_EQ(a.rowText(2).substr(1, 10), " New file ");
    EXPECT_EQ(a.at(2, 2).attr, 0x7E);  // hot key of the item under the cursor
    EXPECT_EQ(a.at(2, 3).attr, 0x7F);
    EXPECT_EQ(a.at(3, 2).attr, 0x3E);
    EXPECT_EQ(a.at(3, 3).attr, 0x3F);
    EXPECT_EQ(a.rowText(4).substr(1, 27), std::string(27, '\xC4'));
    EXPECT_EQ(a.at(2, 20).attr, 0x7F);
    // After the run: inactive again, the pull-down gone.
    s.tui.refresh();
    EXPECT_EQ(s.attr(0, 9), 0x31);
    EXPECT_EQ(s.at(2, 1, 10), std::string(10, ' '));
}

TEST(MenuBar, SubmenuStandsBesideItsItem)
{
    Session s("<wait><Esc><Esc>");
    MenuBar bar(s.tui);
    build(bar);
    bar.show();
    std::vector<Screen> seen;
    s.tui.setIdleHook([&] { seen.push_back(s.screen()); });
    s.tui.feedKey(Key::character('r'));
    bar.run(bar.titleFor('t'));
    ASSERT_EQ(seen.size(), 1u);
    // Stats: interior at column 27, 29 wide; "Drop scores" is its fifth row (screen row 6).
    EXPECT_EQ(seen[0].rowText(6).substr(58, 17), " Drop low scores ");
    EXPECT_EQ(seen[0].rowText(5)[57], '\xDA');
}

TEST(MenuBar, MouseClicksChoose)
{
    auto clicked = [](std::vector<std::pair<int, int>> clicks) {
        Session s;
        for (auto [r, c] : clicks) {
            Key k = Key::of(KeyCode::Mouse);
            k.mouse = MouseEvent{r, c, 0, true};
            s.term.press(k);
        }
        MenuBar bar(s.tui);
        build(bar);
        bar.show();
        return bar.run();
    };
    EXPECT_EQ(clicked({{0, 30}, {4, 30}}), 202);      // the Stats title, then its item
    EXPECT_EQ(clicked({{0, 30}, {2, 30}, {3, 60}}), 602);  // a submenu, then its item
    EXPECT_EQ(clicked({{0, 58}}), 701);               // a button on the bar
    EXPECT_EQ(clicked({{0, 3}, {15, 40}}), 0);        // anywhere else leaves
}

}  // namespace
}  // namespace tql::tui
