/*
 * Builds a tree of menus and runs it as a modal loop. run() repaints the bar and whatever is open,
 * reads one key, and lets the key or click change current_, pullDown_ and submenu_; the next pass
 * shows the result. A null menu pointer in pullDown_ or submenu_ means closed, and the innermost
 * open one gets the keys. Items and entries are named by index, and an item's index is also its
 * row in the window. Zero from pick() and click() means carry on, so a non-zero code is what ends
 * the loop with a choice.
 */
#include "tui/menu_bar.hpp"

#include <algorithm>
#include <cctype>

#include "tui/colours.hpp"

namespace tql::tui {

namespace {

// std::tolower is undefined for negative values other than EOF, so a char above 127 has to pass
// through unsigned char first.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Where the hot-key letter stands in the text: its first occurrence as given,
// else in the other case; -1 when the text lacks it.
int hotKeyIndex(const std::string& text, char hotKey)
{
    if (!hotKey) return -1;
    // The exact case wins over an earlier letter in the other case: 'S' in "Use Save" gives 4,
    // while 's' gives 1. With 'A' in "Save" the exact search fails and the loop finds 1.
    std::size_t i = text.find(hotKey);
    if (i == std::string::npos)
        for (std::size_t k = 0; k < text.size(); ++k)
            if (lower(text[k]) == lower(hotKey)) return static_cast<int>(k);
    return i == std::string::npos ? -1 : static_cast<int>(i);
}

// One set of attributes for the bar, so that paintBar() chooses between active and inactive once
// instead of at each letter.
struct Colours {
    std::uint8_t item, cursor, hot, hotCursor;
};

}  // namespace

// ---------------------------------------------------------------- Menu

Menu& Menu::item(std::string text, char hotKey, int code)
{
    items_.push_back({std::move(text), hotKey, code, nullptr, false});
    return *this;
}

Menu& Menu::separator()
{
    // A separator takes a place in items_ like any item, which keeps index and window row equal.
    items_.push_back({{}, 0, 0, nullptr, true});
    return *this;
}

Menu& Menu::submenu(std::string text, char hotKey, int rows, int columns)
{
    // The size before the push is the row the new item will take. The 2 leaves room for the right
    // frame of this menu and the left frame of the submenu: with an interior at row 2, column 0,
    // 27 columns wide, the third item gives row 4, column 29.
    int row = interior_.row + static_cast<int>(items_.size());
    int column = interior_.column + interior_.columns + 2;
    // Children live on the heap, so the pointer in the item and the reference returned stay valid
    // when children_ grows.
    children_.push_back(std::make_unique<Menu>(Rect{row, column, rows, columns}));
    items_.push_back({std::move(text), hotKey, 0, children_.back().get(), false});
    // Returns the child, unlike item() and separator(), so calls chained after this one fill the
    // submenu.
    return *children_.back();
}

// ---------------------------------------------------------------- MenuBar

MenuBar::MenuBar(Tui& tui) : tui_(tui), window_({0, 0, 1, kColumns}, tui.colours()[slot::PullDown], FrameStyle::None)
{
}

Menu& MenuBar::addTitle(int column, std::string text, char hotKey, Rect pullDown)
{
    // The menu is owned through a pointer, so the caller can go on filling it after further
    // entries make entries_ reallocate.
    entries_.push_back({column, std::move(text), hotKey, 0, std::make_unique<Menu>(pullDown)});
    return *entries_.back().menu;
}

void MenuBar::addButton(int column, std::string text, int code)
{
    // The null menu is what marks an entry as a button; the code counts just for those.
    entries_.push_back({column, std::move(text), 0, code, nullptr});
}

void MenuBar::show()
{
    paintBar(false);
    tui_.show(window_);
}

int MenuBar::titleFor(char letter) const
{
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].menu && lower(entries_[i].hotKey) == lower(letter)) return static_cast<int>(i);
    return -1;
}

void MenuBar::paintBar(bool active)
{
    const ColourTable& c = tui_.colours();
    Colours col = active ? Colours{c[slot::MenuItem], c[slot::MenuItemCursor], c[slot::MenuHotKey],
                                   c[slot::MenuHotKeyCursor]}
                         : Colours{c[slot::MenuInactiveItem], c[slot::MenuInactiveItemCursor],
                                   c[slot::MenuInactiveHotKey], c[slot::MenuInactiveHotKeyCursor]};
    std::uint8_t background = active ? c[slot::ActiveBarBackground] : c[slot::PullDown];
    window_.setAttr(background);
    // The row is composed in memory first, so gaps between entries get the background and an entry
    // that overlaps an earlier one overwrites it.
    std::vector<Cell> row(kColumns, Cell{' ', background});
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        bool here = static_cast<int>(i) == current_;
        int hot = hotKeyIndex(e.text, e.hotKey);
        for (std::size_t k = 0; k < e.text.size(); ++k) {
            int x = e.column + static_cast<int>(k);
            // Text reaching past either end of the bar is clipped; without this the index into row
            // would be out of range.
            if (x < 0 || x >= kColumns) continue;
            bool isHot = static_cast<int>(k) == hot;
            std::uint8_t a = here ? (isHot ? col.hotCursor : col.cursor) : (isHot ? col.hot : col.item);
            row[static_cast<std::size_t>(x)] = Cell{static_cast<std::uint8_t>(e.text[k]), a};
        }
    }
    for (int x = 0; x < kColumns; ++x) window_.setCell(0, x, row[static_cast<std::size_t>(x)]);
}

int MenuBar::moveItem(const Menu& menu, int from, int direction) const
{
    int n = static_cast<int>(menu.items().size());
    for (int step = 1; step <= n; ++step) {
        // C++ keeps the sign of a negative remainder, hence the second addition: with n = 4, from
        // 0 upwards gives (-1 + 4) % 4 = 3. Starting from -1 with direction +1 tries item 0 first,
        // which is how a newly opened menu finds its first item.
        int i = ((from + direction * step) % n + n) % n;
        if (!menu.items()[static_cast<std::size_t>(i)].separator) return i;
    }
    // Reached for an empty menu or one of separators alone; the position is then left as it was.
    return from;
}

int MenuBar::moveEntry(int from, int direction, bool titlesOnly) const
{
    int n = static_cast<int>(entries_.size());
    for (int step = 1; step <= n; ++step) {
        int i = ((from + direction * step) % n + n) % n;
        // Buttons are passed over when titlesOnly is set, because a move between pull-downs needs
        // an entry that has one.
        if (!titlesOnly || entries_[static_cast<std::size_t>(i)].menu) return i;
    }
    return from;
}

void MenuBar::paintMenu(Open& open)
{
    // A closed menu is skipped quietly, so run() can paint both levels on each pass without asking
    // which are open.
    if (!open.menu || !open.window) return;
    const ColourTable& c = tui_.colours();
    Window& w = *open.window;
    const auto& items = open.menu->items();
    for (int r = 0; r < w.rows(); ++r) {
        if (r >= static_cast<int>(items.size())) {
            w.fill(r, 0, 1, w.columns(), ' ', c[slot::PullDown]);
            continue;
        }
        const MenuItem& it = items[static_cast<std::size_t>(r)];
        if (it.separator) {
            w.fill(r, 0, 1, w.columns(), 0xC4, c[slot::Frame]);
            continue;
        }
        bool here = r == open.item;
        std::string text = " " + it.text;
        // Pads short text so the cursor colour spans the whole width, and cuts long text. It also
        // guarantees that text[x] exists for each column.
        text.resize(static_cast<std::size_t>(w.columns()), ' ');
        int hot = hotKeyIndex(it.text, it.hotKey);
        for (int x = 0; x < w.columns(); ++x) {
            // The leading blank moves the letter one cell right. Without the test for -1, an item
            // lacking its letter would have that blank highlighted, since -1 + 1 is 0.
            bool isHot = hot >= 0 && x == hot + 1;
            std::uint8_t a = here ? c[isHot ? slot::MenuHotKeyCursor : slot::MenuItemCursor]
                                  : c[isHot ? slot::MenuHotKey : slot::MenuItem];
            w.setCell(r, x, Cell{static_cast<std::uint8_t>(text[static_cast<std::size_t>(x)]), a});
        }
    }
}

void MenuBar::openPullDown(int entry)
{
    closeAll();
    // Set before the menu is looked at, so asking for a button moves the cursor to it with nothing
    // open.
    current_ = entry;
    Menu* menu = entries_[static_cast<std::size_t>(entry)].menu.get();
    if (!menu) return;
    const ColourTable& c = tui_.colours();
    pullDown_.menu = menu;
    pullDown_.window = std::make_unique<Window>(menu->interior(), c[slot::PullDown], FrameStyle::Single, c[slot::Frame]);
    pullDown_.window->setShadow(true, c[slot::Shadow]);
    pullDown_.window->keepOnScreen();
    pullDown_.item = moveItem(*menu, -1, +1);
    paintMenu(pullDown_);
    tui_.show(*pullDown_.window);
}

void MenuBar::openSubmenu()
{
    closeSubmenu();
    const MenuItem& it = pullDown_.menu->items()[static_cast<std::size_t>(pullDown_.item)];
    if (!it.submenu) return;
    const ColourTable& c = tui_.colours();
    submenu_.menu = it.submenu;
    // Beside the item, wherever the pull-down itself had to be moved to.
    Rect r = it.submenu->interior();
    const Rect& pd = pullDown_.window->interior();
    // Only the size of the stored interior is used; the position worked out in Menu::submenu() is
    // replaced, because keepOnScreen() may have shifted the pull-down.
    r.row = pd.row + pullDown_.item;
    r.column = pd.column + pd.columns + 2;
    submenu_.window = std::make_unique<Window>(r, c[slot::PullDown], FrameStyle::Single, c[slot::Frame]);
    submenu_.window->setShadow(true, c[slot::Shadow]);
    submenu_.window->keepOnScreen();
    submenu_.item = moveItem(*it.submenu, -1, +1);
    paintMenu(submenu_);
    tui_.show(*submenu_.window);
}

void MenuBar::closeSubmenu()
{
    submenu_.window.reset();
    submenu_.menu = nullptr;
}

void MenuBar::closeAll()
{
    closeSubmenu();
    pullDown_.window.reset();
    pullDown_.menu = nullptr;
}

int MenuBar::pick(Open& open, int item)
{
    // Must come before openSubmenu(), which reads the chosen item from pullDown_.item.
    open.item = item;
    const MenuItem& it = open.menu->items()[static_cast<std::size_t>(item)];
    if (it.separator) return 0;
    if (it.submenu) {
        openSubmenu();
        return 0;
    }
    // A code of 0 would look like "nothing picked" to run(), so items meant to end the run need a
    // non-zero one.
    return it.code;
}

int MenuBar::itemForHotKey(const Menu& menu, char letter) const
{
    // The letter as typed first: a menu with both 'd' and 'D' reaches both items.
    const auto& items = menu.items();
    // Testing hotKey for zero keeps items without a hot key from matching a zero letter.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!items[i].separator && items[i].hotKey && items[i].hotKey == letter) return static_cast<int>(i);
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!items[i].separator && items[i].hotKey && lower(items[i].hotKey) == lower(letter))
            return static_cast<int>(i);
    return -1;
}

int MenuBar::click(const MouseEvent& m, bool& leave)
{
    auto inMenu = [&](Open& open) -> int {
        if (!open.window || !open.window->interior().contains(m.row, m.column)) return -1;
        int item = m.row - open.window->interior().row;
        // -1 means outside this menu, -2 inside but below its last item. The difference stops a
        // click on a blank row from falling through to what lies behind.
        return item < static_cast<int>(open.menu->items().size()) ? item : -2;
    };
    // The submenu is tried first because keepOnScreen() can push it over the pull-down.
    if (int i = inMenu(submenu_); i != -1) return i >= 0 ? pick(submenu_, i) : 0;
    if (int i = inMenu(pullDown_); i != -1) return i >= 0 ? pick(pullDown_, i) : 0;
    if (m.row == window_.interior().row) {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const Entry& e = entries_[i];
            if (m.column < e.column || m.column >= e.column + static_cast<int>(e.text.size())) continue;
            if (e.menu) {
                // A click on the title already open changes nothing, so its chosen item and any
                // submenu survive.
                if (!pullDown_.menu || current_ != static_cast<int>(i)) openPullDown(static_cast<int>(i));
                return 0;
            }
            current_ = static_cast<int>(i);
            return e.code;
        }
        return 0;
    }
    // The flag is needed because a return of 0 alone means the click was handled and the run goes
    // on.
    leave = true;
    return 0;
}

int MenuBar::run(int openTitle)
{
    // Also protects the clamp below, whose upper bound would be -1 with no entries.
    if (entries_.empty()) return 0;
    if (!window_.shown()) tui_.show(window_);
    current_ = std::clamp(current_, 0, static_cast<int>(entries_.size()) - 1);
    // An index out of range opens nothing, so the -1 of a failed titleFor() can be passed straight
    // in.
    if (openTitle >= 0 && openTitle < static_cast<int>(entries_.size())) openPullDown(openTitle);
    int result = 0;
    for (;;) {
        paintBar(true);
        paintMenu(pullDown_);
        paintMenu(submenu_);
        Key k = tui_.readKey();
        // Pasted text is ignored, or its letters would act as hot keys.
        if (k.pasted) continue;
        if (k.code == KeyCode::Mouse) {
            if (!k.mouse.press || k.mouse.button != 0) continue;
            bool leave = false;
            result = click(k.mouse, leave);
            if (result != 0 || leave) break;
            continue;
        }
        if (k.is(KeyCode::Esc) || k.is(KeyCode::F10)) {
            if (submenu_.menu) {
                closeSubmenu();
                continue;
            }
            break;
        }
        // Alt+letter, and a plain letter on the bar, open that title.
        if (k.code == KeyCode::Char && (k.mods & kAlt || !pullDown_.menu)) {
            // With a pull-down open, plain letters belong to its items, so Alt is needed to reach
            // another title. An Alt+letter that matches no title falls through and does nothing.
            int t = titleFor(static_cast<char>(k.ch));
            if (t >= 0) {
                openPullDown(t);
                continue;
            }
        }
        Open* open = submenu_.menu ? &submenu_ : pullDown_.menu ? &pullDown_ : nullptr;
        if (!open) {
            // On the bar itself.
            if (k.is(KeyCode::Left) || k.is(KeyCode::Right)) {
                current_ = moveEntry(current_, k.is(KeyCode::Left) ? -1 : 1, false);
            } else if (k.is(KeyCode::Enter) || k.is(KeyCode::Down)) {
                const Entry& e = entries_[static_cast<std::size_t>(current_)];
                if (e.menu) {
                    openPullDown(current_);
                } else if (k.is(KeyCode::Enter)) {
                    // Down on a button is ignored; Enter alone presses it.
                    result = e.code;
                    break;
                }
            }
            continue;
        }
        if (k.is(KeyCode::Up) || k.is(KeyCode::Down)) {
            open->item = moveItem(*open->menu, open->item, k.is(KeyCode::Up) ? -1 : 1);
        } else if (k.is(KeyCode::Enter)) {
            result = pick(*open, open->item);
            if (result != 0) break;
        } else if (k.is(KeyCode::Right)) {
            // Right inside a submenu, or on an item without one, goes to the next title;
            // openPullDown() closes both levels first.
            if (open == &pullDown_ && pullDown_.menu->items()[static_cast<std::size_t>(pullDown_.item)].submenu)
                openSubmenu();
            else
                openPullDown(moveEntry(current_, 1, true));
        } else if (k.is(KeyCode::Left)) {
            if (open == &submenu_) closeSubmenu();
            else openPullDown(moveEntry(current_, -1, true));
        } else if (k.code == KeyCode::Char && !(k.mods & (kAlt | kCtrl))) {
            int i = itemForHotKey(*open->menu, static_cast<char>(k.ch));
            if (i >= 0) {
                result = pick(*open, i);
                if (result != 0) break;
            }
        }
    }
    // current_ is kept, so the next run() starts on the entry where this one ended.
    closeAll();
    paintBar(false);
    return result;
}

}  // namespace tql::tui
