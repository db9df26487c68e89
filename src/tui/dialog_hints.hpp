#pragma once
// A field's hint (" Press SPACE for options "): shown on the bottom edge of its
// dialog while the cursor is on the field.

#include <string>

#include "tui/form.hpp"

namespace tql::tui {

inline void showHint(tui::Field& field, std::string hint)
{
    field.onEnter = [hint = std::move(hint)](tui::Form& f, tui::Field&) { f.window().setBottomTitle(hint); };
    field.onLeave = [](tui::Form& f, tui::Field&) { f.window().setBottomTitle({}); };
}

}  // namespace tql::tui
