/*
 * Keeps each window's picture in its own cell buffer and paints the stacked windows onto the
 * screen. Drawing calls change only the buffer and, through touch(), mark the stack the window is
 * on; nothing reaches the Screen until compose() repaints it from the bottom window up. Window and
 * stack point at each other without owning: show() and hide() set and clear both links together,
 * and either destructor breaks them, so the two may be destroyed in any order.
 */
#include "tui/window.hpp"

#include <algorithm>

namespace tql::tui {

namespace {

// One glyph serves both horizontal edges and one both vertical edges; the values are CP437
// box-drawing codes.
struct FrameGlyphs {
    std::uint8_t topLeft, top, topRight, side, bottomLeft, bottomRight;
};

constexpr FrameGlyphs kSingle{0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9};
constexpr FrameGlyphs kDouble{0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC};

void putClipped(Screen& screen, int row, int column, std::uint8_t ch, std::uint8_t attr)
{
    if (Screen::contains(row, column)) screen.at(row, column) = Cell{ch, attr};
}

// A title centred on a frame edge, cut to fit between the corners.
void putTitle(Screen& screen, int row, int left, int width, const std::string& title, std::uint8_t attr)
{
    if (title.empty() || width <= 0) return;
    // Cut before centring, so that a long title never covers the corners. "Save" on a 10-column
    // edge starts 3 columns in.
    std::string t = title.substr(0, static_cast<std::size_t>(width));
    int start = left + (width - static_cast<int>(t.size())) / 2;
    // When the title begins left of the screen, its first -start characters are dropped and the
    // rest starts at column 0, so the visible part keeps its place.
    screen.put(row, std::max(start, 0), start < 0 ? std::string_view(t).substr(static_cast<std::size_t>(-start)) : t,
               attr);
}

}  // namespace

// The buffer is sized once, row by row, and later moves change only the position, so its indices
// stay valid. Negative sizes count as 0 and give an empty buffer.
Window::Window(Rect interior, std::uint8_t attr, FrameStyle frame, std::uint8_t frameAttr)
    : interior_(interior),
      attr_(attr),
      frame_(frame),
      frameAttr_(frameAttr),
      cells_(static_cast<std::size_t>(std::max(interior.rows, 0) * std::max(interior.columns, 0)), Cell{' ', attr})
{
}

// Leaves the stack first, as the stack holds a plain pointer that would otherwise dangle.
Window::~Window()
{
    if (stack_) stack_->hide(*this);
}

void Window::moveTo(int row, int column)
{
    if (interior_.row == row && interior_.column == column) return;
    interior_.row = row;
    interior_.column = column;
    touch();
}

void Window::keepOnScreen()
{
    int f = frame_ == FrameStyle::None ? 0 : 1;
    int row = interior_.row, column = interior_.column;
    // The lower and right limits are applied first and the upper and left ones last, so a window
    // too large for the screen keeps its top-left corner visible. A framed window of 5 rows asked
    // for at row 22 moves to 25 - 1 - 5 = 19, which puts its bottom edge on row 24.
    row = std::min(row, kRows - f - interior_.rows);
    column = std::min(column, kColumns - f - interior_.columns);
    row = std::max(row, f);
    column = std::max(column, f);
    moveTo(row, column);
}

void Window::setTitle(std::string_view title)
{
    if (title_ == title) return;
    title_ = title;
    touch();
}

void Window::setBottomTitle(std::string_view title)
{
    if (bottomTitle_ == title) return;
    bottomTitle_ = title;
    touch();
}

void Window::setShadow(bool on, std::uint8_t attr)
{
    shadow_ = on;
    shadowAttr_ = attr;
    touch();
}

void Window::setFrame(FrameStyle frame)
{
    frame_ = frame;
    touch();
}

void Window::clear() { clear(attr_); }

void Window::clear(std::uint8_t attr)
{
    std::fill(cells_.begin(), cells_.end(), Cell{' ', attr});
    touch();
}

void Window::setCell(int row, int column, Cell cell)
{
    // Cells outside the interior are dropped here; put, fill and drawFrame rely on this check for
    // their clipping.
    if (row < 0 || row >= interior_.rows || column < 0 || column >= interior_.columns) return;
    Cell& c = cells_[static_cast<std::size_t>(row * interior_.columns + column)];
    // Writing the same cell again does not mark the stack, so repainting unchanged content causes
    // no new composition.
    if (c == cell) return;
    c = cell;
    touch();
}

Cell Window::cell(int row, int column) const
{
    if (row < 0 || row >= interior_.rows || column < 0 || column >= interior_.columns) return Cell{};
    return cells_[static_cast<std::size_t>(row * interior_.columns + column)];
}

void Window::put(int row, int column, std::string_view text, std::uint8_t attr)
{
    if (row < 0 || row >= interior_.rows) return;
    for (std::size_t i = 0; i < text.size(); ++i) {
        int c = column + static_cast<int>(i);
        // Characters left of the interior are skipped one by one, so a text with a negative column
        // shows its tail.
        if (c < 0) continue;
        if (c >= interior_.columns) break;
        setCell(row, c, Cell{static_cast<std::uint8_t>(text[i]), attr});
    }
}

void Window::fill(int row, int column, int rows, int columns, std::uint8_t ch, std::uint8_t attr)
{
    for (int r = row; r < row + rows; ++r)
        for (int c = column; c < column + columns; ++c) setCell(r, c, Cell{ch, attr});
}

void Window::drawFrame(int row, int column, int rows, int columns, std::uint8_t attr)
{
    // Four separate corners need at least 2 x 2; anything smaller draws nothing. At exactly 2 the
    // edge fills have length 0.
    if (rows < 2 || columns < 2) return;
    const int bottom = row + rows - 1, right = column + columns - 1;
    fill(row, column + 1, 1, columns - 2, kSingle.top, attr);
    fill(bottom, column + 1, 1, columns - 2, kSingle.top, attr);
    fill(row + 1, column, rows - 2, 1, kSingle.side, attr);
    fill(row + 1, right, rows - 2, 1, kSingle.side, attr);
    setCell(row, column, Cell{kSingle.topLeft, attr});
    setCell(row, right, Cell{kSingle.topRight, attr});
    setCell(bottom, column, Cell{kSingle.bottomLeft, attr});
    setCell(bottom, right, Cell{kSingle.bottomRight, attr});
}

std::string Window::rowText(int row) const
{
    std::string s;
    for (int c = 0; c < interior_.columns; ++c) s += static_cast<char>(cell(row, c).ch);
    return s;
}

// The position is not checked against the interior; compose() hides a cursor that ends up off the
// screen.
void Window::setCursor(int row, int column, CursorShape shape)
{
    Cursor c{row, column, shape};
    if (c == cursor_) return;
    cursor_ = c;
    touch();
}

void Window::hideCursor()
{
    if (cursor_.shape == CursorShape::Hidden) return;
    cursor_.shape = CursorShape::Hidden;
    touch();
}

void Window::touch()
{
    // A window on no stack has nothing to mark; show() marks the stack when it is added.
    if (stack_) stack_->markChanged();
}

void Window::shadowOn(Screen& screen) const
{
    if (!shadow_) return;
    int f = frame_ == FrameStyle::None ? 0 : 1;
    int top = interior_.row - f, left = interior_.column - f;
    int bottom = interior_.row + interior_.rows - 1 + f;  // last row of the frame
    int right = interior_.column + interior_.columns - 1 + f;
    // Only the attribute changes, so the characters drawn by the windows below show through the
    // shadow.
    auto dim = [&](int r, int c) {
        if (Screen::contains(r, c)) screen.at(r, c).attr = shadowAttr_;
    };
    // The shadow is two columns wide and one row high, shifted down and right. A framed interior
    // at (5, 10) of 3 x 20 has its frame on rows 4-8 and columns 9-30; the shadow takes columns
    // 31-32 on rows 5-9 and columns 11-30 on row 9.
    for (int r = top + 1; r <= bottom + 1; ++r) {
        dim(r, right + 1);
        dim(r, right + 2);
    }
    for (int c = left + 2; c <= right; ++c) dim(bottom + 1, c);
}

void Window::drawOn(Screen& screen) const
{
    shadowOn(screen);
    const Rect& in = interior_;
    for (int r = 0; r < in.rows; ++r) {
        int sr = in.row + r;
        if (sr < 0 || sr >= kRows) continue;
        for (int c = 0; c < in.columns; ++c) {
            int sc = in.column + c;
            if (sc < 0 || sc >= kColumns) continue;
            screen.at(sr, sc) = cells_[static_cast<std::size_t>(r * in.columns + c)];
        }
    }
    if (frame_ == FrameStyle::None) return;
    const FrameGlyphs& g = frame_ == FrameStyle::Double ? kDouble : kSingle;
    int top = in.row - 1, bottom = in.row + in.rows, left = in.column - 1, right = in.column + in.columns;
    for (int c = left + 1; c < right; ++c) {
        putClipped(screen, top, c, g.top, frameAttr_);
        putClipped(screen, bottom, c, g.top, frameAttr_);
    }
    for (int r = top + 1; r < bottom; ++r) {
        putClipped(screen, r, left, g.side, frameAttr_);
        putClipped(screen, r, right, g.side, frameAttr_);
    }
    putClipped(screen, top, left, g.topLeft, frameAttr_);
    putClipped(screen, top, right, g.topRight, frameAttr_);
    putClipped(screen, bottom, left, g.bottomLeft, frameAttr_);
    putClipped(screen, bottom, right, g.bottomRight, frameAttr_);
    // Titles go last because they overwrite part of the edges just drawn.
    putTitle(screen, top, left + 1, in.columns, title_, frameAttr_);
    putTitle(screen, bottom, left + 1, in.columns, bottomTitle_, frameAttr_);
}

WindowStack::~WindowStack()
{
    // Clears the back pointers, so windows that outlive the stack do not call into it from touch()
    // or their destructor.
    for (Window* w : windows_) w->stack_ = nullptr;
}

void WindowStack::show(Window& window)
{
    // A window is on one stack at a time, since it has a single back pointer.
    if (window.stack_ && window.stack_ != this) window.stack_->hide(window);
    auto it = std::find(windows_.begin(), windows_.end(), &window);
    if (it != windows_.end()) {
        // Already on top: the order stays the same and nothing is marked.
        if (it + 1 == windows_.end()) return;
        windows_.erase(it);
    }
    windows_.push_back(&window);
    window.stack_ = this;
    changed_ = true;
}

void WindowStack::hide(Window& window)
{
    auto it = std::find(windows_.begin(), windows_.end(), &window);
    if (it == windows_.end()) return;
    windows_.erase(it);
    window.stack_ = nullptr;
    changed_ = true;
}

void WindowStack::compose(Screen& screen)
{
    screen.clear();
    // The order matters: each window covers, and its shadow dims, what the lower ones have drawn.
    for (const Window* w : windows_) w->drawOn(screen);
    screen.cursor = Cursor{};
    if (!windows_.empty()) {
        const Window& w = *windows_.back();
        // Only the top window's cursor counts, even when it is hidden; its interior position is
        // turned into a screen position here.
        screen.cursor = Cursor{w.interior_.row + w.cursor_.row, w.interior_.column + w.cursor_.column, w.cursor_.shape};
    }
    if (!Screen::contains(screen.cursor.row, screen.cursor.column)) screen.cursor.shape = CursorShape::Hidden;
    changed_ = false;
}

void paintBackdrop(Window& window)
{
    window.clear();
    // The last screen row stays blank. Cells are set in pairs, with the dot first on even rows and
    // second on odd ones; with an odd width the last column stays blank too.
    for (int r = 0; r < std::min(window.rows(), kRows - 1); ++r)
        for (int c = 0; c + 1 < window.columns(); c += 2) {
            bool dotFirst = r % 2 == 0;
            window.setCell(r, c, Cell{static_cast<std::uint8_t>(dotFirst ? 0xFA : ' '), window.attr()});
            window.setCell(r, c + 1, Cell{static_cast<std::uint8_t>(dotFirst ? ' ' : 0xFA), window.attr()});
        }
}

// The caller owns the window and still has to show it on a stack.
std::unique_ptr<Window> makeBackdrop(std::uint8_t attr)
{
    auto w = std::make_unique<Window>(Rect{0, 0, kRows, kColumns}, attr, FrameStyle::None);
    paintBackdrop(*w);
    return w;
}

}  // namespace tql::tui
