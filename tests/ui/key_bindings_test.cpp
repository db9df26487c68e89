#include "ui/key_bindings.hpp"

#include <gtest/gtest.h>

#include "grid_fixture.hpp"
#include "ui/menus.hpp"

namespace tql::ui {
namespace {

using tql::testing::GridFixture;

// The keys a menu item shows, "(alt-s)" or "(F3,F4)", as key-script names.
std::vector<std::string> shownKeys(const std::string& text)
{
    std::vector<std::string> keys;
    const std::size_t open = text.rfind('(');
    if (open == std::string::npos || text.back() != ')') return keys;
    std::string inside = text.substr(open + 1, text.size() - open - 2);
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = inside.find(',', start);
        keys.push_back("<" + inside.substr(start, comma - start) + ">");
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return keys;
}

// What the key does in the grid of that layout: the command it ends the turn
// with, or the one it runs over the grid; 0 for none.
CommandCode whatTheKeyDoes(const std::string& key, core::GradeGridLayout layout)
{
    GridFixture g(2, layout);
    // F10 ends the turn when the key did not.
    const CommandCode ended = g.turn(key + "<F10>");
    // The student data box is the one command run over the grid; the fixture records it.
    if (!g.dataBoxOpenedAt.empty()) return cmd::StudentData;
    return ended == cmd::OpenMenu && key != "<F10>" ? cmd::None : ended;
}

void collect(const std::vector<MenuEntrySpec>& items, std::vector<const MenuEntrySpec*>& out)
{
    for (const MenuEntrySpec& e : items) {
        if (!e.submenu.empty()) collect(e.submenu, out);
        if (e.code != 0) out.push_back(&e);
    }
}

// Every key a menu item shows does what the item does, in one layout at
// least, and nothing else in the other.
TEST(KeyBindings, EveryKeyAMenuItemShowsRunsThatItem)
{
    std::vector<const MenuEntrySpec*> items;
    for (const MenuTitleSpec& t : menuTitles()) collect(t.items, items);
    int checked = 0;
    for (const MenuEntrySpec* item : items) {
        for (const std::string& key : shownKeys(item->text)) {
            SCOPED_TRACE(item->text + " " + key);
            const CommandCode inGrid = whatTheKeyDoes(key, core::ScoreGrid);
            const CommandCode inList = whatTheKeyDoes(key, core::NameList);
            EXPECT_TRUE(inGrid == item->code || inList == item->code);
            EXPECT_TRUE(inGrid == item->code || inGrid == cmd::None);
            EXPECT_TRUE(inList == item->code || inList == cmd::None);
            ++checked;
        }
    }
    EXPECT_EQ(checked, 17);
}

}  // namespace
}  // namespace tql::ui
