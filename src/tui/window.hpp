#pragma once
// Windows and the stack they are composed from. A window is placed by its
// interior (row, column, rows x columns on the 25 x 80 screen); the frame, the
// titles on its top and bottom edges and the shadow lie outside the interior.
// Every change marks the stack, and only a changed stack is composed again.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tui/screen.hpp"

namespace tql::tui {

struct Rect {
    int row = 0;
    int column = 0;
    int rows = 0;
    int columns = 0;

    bool contains(int r, int c) const { return r >= row && r < row + rows && c >= column && c < column + columns; }
    bool operator==(const Rect&) const = default;
};

enum class FrameStyle : std::uint8_t { None, Single, Double };

class WindowStack;

class Window {
public:
    explicit Window(Rect interior, std::uint8_t attr = 0x07, FrameStyle frame = FrameStyle::Single,
                    std::uint8_t frameAttr = 0x07);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const Rect& interior() const { return interior_; }
    int rows() const { return interior_.rows; }
    int columns() const { return interior_.columns; }
    void moveTo(int row, int column);
    // Moves the window so that its frame lies on the screen (pop-ups and pull-downs).
    void keepOnScreen();

    void setTitle(std::string_view title);
    void setBottomTitle(std::string_view title);
    void setShadow(bool on, std::uint8_t attr = 0x08);
    // A form that fills the screen has no room for a frame.
    void setFrame(FrameStyle frame);
    std::uint8_t attr() const { return attr_; }
    void setAttr(std::uint8_t attr) { attr_ = attr; }

    // Drawing in interior coordinates, clipped at the interior's edges.
    void clear();
    void clear(std::uint8_t attr);
    void put(int row, int column, std::string_view text, std::uint8_t attr);
    void put(int row, int column, std::string_view text) { put(row, column, text, attr_); }
    void fill(int row, int column, int rows, int columns, std::uint8_t ch, std::uint8_t attr);
    // A single-line frame inside the interior, rows x columns with its top-left
    // corner at (row, column), the frame included; what it encloses is left as it is.
    void drawFrame(int row, int column, int rows, int columns, std::uint8_t attr);
    void setCell(int row, int column, Cell cell);
    Cell cell(int row, int column) const;
    // A row of the interior as text (tests).
    std::string rowText(int row) const;

    // The cursor (interior coordinates) of the topmost window is the screen's cursor.
    void setCursor(int row, int column, CursorShape shape);
    void hideCursor();
    const Cursor& cursor() const { return cursor_; }

    bool shown() const { return stack_ != nullptr; }

private:
    friend class WindowStack;
    void touch();
    void drawOn(Screen& screen) const;
    void shadowOn(Screen& screen) const;

    Rect interior_;
    std::uint8_t attr_;
    FrameStyle frame_;
    std::uint8_t frameAttr_;
    bool shadow_ = false;
    std::uint8_t shadowAttr_ = 0x08;
    std::string title_;
    std::string bottomTitle_;
    std::vector<Cell> cells_;
    Cursor cursor_{};
    WindowStack* stack_ = nullptr;
};

class WindowStack {
public:
    WindowStack() { windows_.reserve(32); }
    ~WindowStack();
    WindowStack(const WindowStack&) = delete;
    WindowStack& operator=(const WindowStack&) = delete;

    // Puts the window on top (raising it when it is already shown).
    void show(Window& window);
    void hide(Window& window);
    std::size_t size() const { return windows_.size(); }

    bool changed() const { return changed_; }
    void markChanged() { changed_ = true; }
    // Draws every window bottom to top onto a cleared screen; the cursor is the top window's.
    void compose(Screen& screen);

private:
    std::vector<Window*> windows_;
    bool changed_ = true;
};

// The full-screen dotted backdrop: 24 rows alternating "\xFA " and " \xFA".
void paintBackdrop(Window& window);
// A full-screen, frameless backdrop window in the given attribute (slot 25), painted.
std::unique_ptr<Window> makeBackdrop(std::uint8_t attr);

}  // namespace tql::tui
