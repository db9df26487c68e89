/*
 * Draws into the 25 x 80 cell grid, clipping writes at its edges, and reads rows back as text
 * without attributes or cursor.
 */
#include "tui/screen.hpp"

#include <algorithm>

namespace tql::tui {

void Screen::clear(std::uint8_t attr)
{
    cells_.fill(Cell{' ', attr});
    cursor = Cursor{};
}

void Screen::put(int row, int column, std::string_view text, std::uint8_t attr)
{
    if (row < 0 || row >= kRows) return;
    // Text starting left of the screen loses its leading characters: "abcd" at column -2 shows
    // "cd" from column 0.
    for (std::size_t i = 0; i < text.size(); ++i) {
        int c = column + static_cast<int>(i);
        if (c < 0) continue;
        if (c >= kColumns) break;
        cells_[index(row, c)] = Cell{static_cast<std::uint8_t>(text[i]), attr};
    }
}

void Screen::fill(int row, int column, int rows, int columns, std::uint8_t ch, std::uint8_t attr)
{
    // The clamped bounds make a rectangle wholly off screen an empty loop.
    for (int r = std::max(row, 0); r < std::min(row + rows, kRows); ++r)
        for (int c = std::max(column, 0); c < std::min(column + columns, kColumns); ++c)
            cells_[index(r, c)] = Cell{ch, attr};
}

std::string Screen::rowText(int row) const
{
    std::string s(kColumns, ' ');
    for (int c = 0; c < kColumns; ++c) s[c] = static_cast<char>(at(row, c).ch);
    return s;
}

std::string Screen::dump() const
{
    std::string out;
    for (int r = 0; r < kRows; ++r) {
        out += cp437ToUtf8(rowText(r));
        out += '\n';
    }
    return out;
}

}  // namespace tql::tui
