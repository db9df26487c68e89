#pragma once
// Message and question boxes. The four every tql screen uses: one or two lines
// of text, each cut to 36 characters and centred, with OK or with YES and NO.
// Plain keys; the box is gone when the call returns. An empty second line is
// left out, so core's questions (one line or two) go straight to the two-line
// forms.
//
// Boxes of other sizes and buttons (tqlimport's) are built with buttonBox.

#include <span>
#include <string>
#include <string_view>

#include "tui/session.hpp"
#include "tui/window.hpp"

namespace tql::tui {

// OK boxes: 1 however they are closed.
int messageBox(Tui& tui, std::string_view line);
int messageBox(Tui& tui, std::string_view line1, std::string_view line2);

// YES/NO boxes: 1 YES, 0 NO, -1 Esc.
int yesNoBox(Tui& tui, std::string_view line);
int yesNoBox(Tui& tui, std::string_view line1, std::string_view line2);
// The same with the cursor on NO, for a question whose YES can lose work.
int yesNoBoxDefaultNo(Tui& tui, std::string_view line1, std::string_view line2 = {});

// A framed box with texts and buttons, all placed inside its interior.
struct BoxText {
    int row = 0;
    int column = 0;
    std::string text;
};
struct BoxButton {
    std::string_view name;  // the field's name ("doit_butt")
    int row = 0;
    int column = 0;
    std::string_view label;
    int result = 0;  // what pressing it returns
};

// Runs the box with plain keys until a button is pressed: that button's result,
// or kEscaped (form.hpp) after Esc. The button startButton (the first by
// default) has the cursor.
int buttonBox(Tui& tui, Rect interior, std::span<const BoxText> texts, std::span<const BoxButton> buttons,
              std::string_view title = {}, std::size_t startButton = 0);

}  // namespace tql::tui
