#pragma once
// The four message boxes every screen uses: one or two lines of text, each cut
// to 36 characters and centred, with OK or with YES and NO. Plain keys; the box
// is gone when the call returns. An empty second line is left out, so core's
// questions (one line or two) go straight to the two-line forms.

#include <string_view>

#include "tui/session.hpp"

namespace tql::ui {

// OK boxes: 1 however they are closed.
int messageBox(tui::Tui& tui, std::string_view line);
int messageBox(tui::Tui& tui, std::string_view line1, std::string_view line2);

// YES/NO boxes: 1 YES, 0 NO, -1 Esc.
int yesNoBox(tui::Tui& tui, std::string_view line);
int yesNoBox(tui::Tui& tui, std::string_view line1, std::string_view line2);
// The same with the cursor on NO, for a question whose YES can lose work.
int yesNoBoxDefaultNo(tui::Tui& tui, std::string_view line1, std::string_view line2 = {});

}  // namespace tql::ui
