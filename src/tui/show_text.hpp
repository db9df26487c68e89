#pragma once
// A read-only text in a framed window until Esc (viewing notes).

#include <string_view>

#include "tui/session.hpp"

namespace tql::tui {

// Interior of rows x columns with its corner at row 11 - rows/2, column
// 40 - columns/2, the title on the frame; the text word-wrapped to columns - 3.
// Up/Down scroll a line, PgUp/PgDn a window, Home/End go to the top/bottom,
// Left/Right five columns sideways, Ctrl+Left/Ctrl+Right to the left/right edge.
// Returns 1.
int showText(tui::Tui& tui, std::string_view text, int rows, int columns, std::string_view title);

}  // namespace tql::tui
