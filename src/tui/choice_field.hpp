#pragma once
// The choice field: its value is one of a comma-separated list of texts (empty
// items are skipped). Navigation keys behave as in any field; any other key (the
// space bar, as the forms' hints say) opens a pop-up list of the choices beside
// the field: one row per choice, the current value preselected, each choice's
// first character (its first non-blank one) as its hot key. Choosing replaces
// the value; Esc leaves it as it was.

#include <string>
#include <string_view>
#include <vector>

#include "tui/field.hpp"

namespace tql::tui {

class Tui;

// A framed list of texts beside a place on the screen (screen row and column of
// a field and its width), kept on the screen: vertically centred on the row where
// possible, moved up when it would pass the bottom. Returns the index chosen, or
// -1 for Esc (or a click outside the list).
int popupList(Tui& tui, const std::vector<std::string>& items, int current, int screenRow, int screenColumn,
              int fieldWidth, const Palette& palette);

class ChoiceField : public Field {
public:
    ChoiceField(std::string name, int row, int column, int width, std::string_view choices,
                std::string_view initial = {});

    std::string value() const override { return text_; }
    void setValue(std::string_view text) override { text_ = text; }
    bool handleKey(Form& form, Key& key) override;
    bool click(Form& form, int row, int column, bool wasCurrent) override;

    const std::vector<std::string>& choices() const { return choices_; }
    // Shows the list and takes the choice; false when it was left with Esc.
    bool choose(Form& form);

private:
    std::vector<std::string> choices_;
    std::string text_;
};

}  // namespace tql::tui
