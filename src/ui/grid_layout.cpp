/*
 * Composes the score grid's heading line by writing each heading over a line of blanks.
 */
#include "ui/grid_layout.hpp"

#include "core/text.hpp"

namespace tql::ui::grid {

std::string scoreGridHeader(int first, int columnCount)
{
    std::string h(static_cast<std::size_t>(kScoreGridInterior.columns), ' ');
    auto put = [&h](int at, std::string_view text) { h.replace(static_cast<std::size_t>(at), text.size(), text); };
    for (const Column& c : kHeadedCells) put(c.headingAt, c.heading);
    // Numbers wrap past the last column: with 8 columns and first 6 the cells read 7, 8, 1, 2, 3,
    // 4.
    for (int j = 0; j < kScoreCells && j < columnCount; ++j)
        put(scoreCell(j).headingAt, core::format("%3d", (first + j) % columnCount + 1));
    return h;
}

}  // namespace tql::ui::grid
