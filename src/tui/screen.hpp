#pragma once
// The 25 x 80 text screen: each cell a CP437 character and a PC attribute byte
// (high nibble background, low nibble foreground, bit 7 blink/bright
// background), plus the cursor. Windows are composed into a Screen, and a
// Terminal presents it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/code_page.hpp"

namespace tql::tui {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
    bool operator==(const Cell&) const = default;
};

enum class CursorShape : std::uint8_t { Hidden, Underline /* overwrite */, Block /* insert */ };

struct Cursor {
    int row = 0;
    int column = 0;
    CursorShape shape = CursorShape::Hidden;
    bool operator==(const Cursor&) const = default;
};

class Screen {
public:
    Screen() { clear(); }

    void clear(std::uint8_t attr = 0x07);
    Cell& at(int row, int column) { return cells_[index(row, column)]; }
    const Cell& at(int row, int column) const { return cells_[index(row, column)]; }
    static bool contains(int row, int column) { return row >= 0 && row < kRows && column >= 0 && column < kColumns; }

    // Writes CP437 text from (row, column), clipped at the screen's edge.
    void put(int row, int column, std::string_view text, std::uint8_t attr);
    void fill(int row, int column, int rows, int columns, std::uint8_t ch, std::uint8_t attr);

    // A row as text (CP437 bytes), for tests and diagnostics.
    std::string rowText(int row) const;
    // The whole screen as 25 lines of UTF-8 text, for a test's failure message.
    std::string dump() const;

    Cursor cursor;

    bool operator==(const Screen&) const = default;

private:
    static int index(int row, int column) { return row * kColumns + column; }
    std::array<Cell, kRows * kColumns> cells_{};
};

// The CP437 characters that rules, frames and charts are drawn with.
namespace cp437 {
inline constexpr char kHorizontal = '\xC4';   // ─
inline constexpr char kVertical = '\xB3';     // │
inline constexpr char kTopLeft = '\xDA';      // ┌
inline constexpr char kTopRight = '\xBF';     // ┐
inline constexpr char kBottomLeft = '\xC0';   // └
inline constexpr char kBottomRight = '\xD9';  // ┘
inline constexpr char kTopTee = '\xC2';       // ┬
inline constexpr char kBottomTee = '\xC1';    // ┴
inline constexpr char kLeftTee = '\xC3';      // ├
inline constexpr char kRightTee = '\xB4';     // ┤
inline constexpr char kCross = '\xC5';        // ┼
inline constexpr char kUpperHalf = '\xDF';    // ▀
inline constexpr char kLowerHalf = '\xDC';    // ▄
inline constexpr char kFullBlock = '\xDB';    // █
}  // namespace cp437

// CP437 <-> Unicode and UTF-8, as the platform has them.
using platform::appendUtf8;
using platform::cp437ToUnicode;
using platform::cp437ToUtf8;
using platform::readUtf8;
using platform::unicodeToCp437;
using platform::Utf8Char;

}  // namespace tql::tui
