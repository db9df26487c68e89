#pragma once
// The menu bar: a row of titles, each with a pull-down menu, and buttons that
// stand on the bar itself. Items carry a code that run() returns when they are
// picked; an item may open a submenu beside it instead.
//
//   MenuBar bar(tui);
//   Menu& file = bar.addTitle(0, "  File  ", 'F', {2, 0, 14, 27});
//   file.item("New file", 'N', 103);
//   file.separator();
//   Menu& enter = stats.submenu("Enter scores", 'E', 2, 13);
//   enter.item("Numerical", 'N', 601);
//   bar.addButton(56, "  <<  ", 701);
//   bar.show();                       // drawn in the inactive colours
//   int code = bar.run(bar.titleFor('t'));   // Stats already open; 0 for Esc
//
// Keys: Left/Right move along the bar (from title to title while a pull-down is
// open), Enter or Down opens a pull-down or presses a button, Up/Down move in a
// pull-down, Enter picks (or opens a submenu, as Right does), an item's hot-key
// letter in either case picks it, a title's letter (also with Alt) opens its
// pull-down, Esc closes a submenu and otherwise leaves the bar with 0. A click on
// a title opens it, on a button or an item picks it, anywhere else leaves.

#include <memory>
#include <string>
#include <vector>

#include "tui/session.hpp"
#include "tui/window.hpp"

namespace tql::tui {

class Menu;

struct MenuItem {
    std::string text;
    char hotKey = 0;
    int code = 0;
    Menu* submenu = nullptr;
    bool separator = false;
};

class Menu {
public:
    explicit Menu(Rect interior) : interior_(interior) {}

    Menu& item(std::string text, char hotKey, int code);
    Menu& separator();
    // A submenu of rows x columns beside this item; returns it to be filled.
    Menu& submenu(std::string text, char hotKey, int rows, int columns);

    const std::vector<MenuItem>& items() const { return items_; }
    const Rect& interior() const { return interior_; }

private:
    Rect interior_;
    std::vector<MenuItem> items_;
    std::vector<std::unique_ptr<Menu>> children_;
};

class MenuBar {
public:
    explicit MenuBar(Tui& tui);

    // A title at a column of row 0 with its pull-down (interior on the screen).
    Menu& addTitle(int column, std::string text, char hotKey, Rect pullDown);
    // A button on the bar: picking it returns code.
    void addButton(int column, std::string text, int code);

    void show();
    Window& window() { return window_; }
    // Draws the bar in the inactive colours.
    void paint() { paintBar(false); }
    // Lets the user choose; returns the code picked or 0. openTitle: the index of
    // the title whose pull-down is open from the start (-1: none).
    int run(int openTitle = -1);
    // The index of the title with that hot-key letter (either case), or -1.
    int titleFor(char letter) const;

private:
    struct Entry {
        int column;
        std::string text;
        char hotKey;
        int code;                    // buttons
        std::unique_ptr<Menu> menu;  // titles
    };
    struct Open {
        Menu* menu = nullptr;
        std::unique_ptr<Window> window;
        int item = 0;
    };

    void paintBar(bool active);
    void openPullDown(int entry);
    void openSubmenu();
    void closeSubmenu();
    void closeAll();
    void paintMenu(Open& open);
    int moveItem(const Menu& menu, int from, int direction) const;
    int moveEntry(int from, int direction, bool titlesOnly) const;
    // What a pick of item i of the open menu does: a code (> 0 ends the run), or 0 after opening a submenu.
    int pick(Open& open, int item);
    int itemForHotKey(const Menu& menu, char letter) const;
    int click(const MouseEvent& m, bool& leave);

    Tui& tui_;
    Window window_;
    std::vector<Entry> entries_;
    int current_ = 0;
    Open pullDown_;
    Open submenu_;
};

}  // namespace tql::tui
