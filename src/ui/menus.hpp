#pragma once
// The menu bar at the top of the screen: six titles with their pull-downs and
// the four column-scrolling buttons. A pick only gives its command code; the
// main loop dispatches it.

#include <memory>
#include <string>
#include <vector>

#include "tui/menu_bar.hpp"
#include "ui/commands.hpp"

namespace tql::ui {

class App;

// Gives app.menuBar every pull-down and submenu and shows it (inactive
// colours). 1.
int buildMenuBar(App& app);
// The bar is on the screen (start-up has built it, and no emergency took it off).
bool menuBarShown(App& app);

// The grid's frame meets the bar's row: the bar is kept above the grid.
void raiseMenuBar(App& app);

// Lets the user choose in the bar (active colours while it runs). With a
// title's letter (Alt+letter in the grid) that title's pull-down is open from
// the start. The code picked; 0 for Esc.
CommandCode runMenuBar(App& app, char title = 0);

// The bar's layout as data, for the builder and the tests.
struct MenuEntrySpec {
    std::string text;   // empty for a separator
    char hotKey = 0;
    CommandCode code = 0;
    // A submenu instead of a code: its size and its items.
    int subRows = 0;
    int subColumns = 0;
    std::vector<MenuEntrySpec> submenu;
};

struct MenuTitleSpec {
    int column;
    std::string text;
    char hotKey;
    tui::Rect pullDown;  // the interior, on the screen
    std::vector<MenuEntrySpec> items;
};

struct MenuButtonSpec {
    int column;
    std::string text;
    CommandCode code;
};

const std::vector<MenuTitleSpec>& menuTitles();
const std::vector<MenuButtonSpec>& menuButtons();

}  // namespace tql::ui
