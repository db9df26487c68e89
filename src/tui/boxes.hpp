#pragma once
// Message and question boxes. The four every tql screen uses: one or two lines
// of text, each cut to 36 characters and centred, with OK or with YES and NO.
// Plain keys; the box is gone when the call returns. An empty second line is
// left out, so core's questions (one line or two) go straight to the two-line
// forms.
//
// Boxes of other sizes and buttons (tqlimport's) are built with buttonBox.

#include <string_view>

#include "tui/dialog.hpp"
#include "tui/session.hpp"

namespace tql::tui {

// OK boxes: 1 however they are closed.
int messageBox(Tui& tui, std::string_view line);
int messageBox(Tui& tui, std::string_view line1, std::string_view line2);

// YES/NO boxes: 1 YES, 0 NO, -1 Esc.
int yesNoBox(Tui& tui, std::string_view line);
int yesNoBox(Tui& tui, std::string_view line1, std::string_view line2);
// The same with the cursor on NO, for a question whose YES can lose work.
int yesNoBoxDefaultNo(Tui& tui, std::string_view line1, std::string_view line2 = {});

// Runs a box of texts and buttons, declared as a Dialog (dialog.hpp), until a
// button is pressed: that button's code, or kEscaped (form.hpp) after Esc. The
// cursor starts on the button named startButton (the first by default).
int buttonBox(Tui& tui, const Dialog& box, std::string_view startButton = {});

}  // namespace tql::tui
