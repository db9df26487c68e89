#pragma once
// The number fields of the column and grading dialogs: integer fields take
// digits only, decimal fields digits, a point and a minus sign. What they hold
// is read back with a fallback, never a failure: an integer that does not read
// is 0 (which no column number is), a decimal that does not read is 0, as a
// cleared field holds.
//
// A decimal shown in a narrow field may be rounded to fit ("33.333" in five
// positions shows "33.33"), so a value read back from a field the user left
// as it was is the value it showed, not its rounding: see ShownNumber.

#include <optional>
#include <string>
#include <string_view>

#include "tui/toolkit.hpp"

namespace tql::ui {

bool isIntegerCharacter(std::uint8_t c);
bool isDecimalCharacter(std::uint8_t c);

// The fields as items of a dialog's table (tui/dialog.hpp).
constexpr tui::DialogItem integerField(std::string_view name, int row, int column, int width)
{
    return tui::numericField(name, row, column, width).accepting(isIntegerCharacter);
}
constexpr tui::DialogItem decimalField(std::string_view name, int row, int column, int width)
{
    return tui::numericField(name, row, column, width).accepting(isDecimalCharacter);
}
// The column of a sled.
constexpr tui::DialogItem decimalColumn(std::string_view name, int column, int width)
{
    return tui::sledNumeric(name, column, width).accepting(isDecimalCharacter);
}

// The number as the field shows it: an integer as it is, a decimal by decimalText in the field's width.
void showInteger(tui::Field& field, int value);
void showDecimal(tui::Field& field, double value);

// The one reading of an integer the user typed: the text without its blanks
// is an optional minus sign and digits, and nothing else; nothing when it is
// not, or does not fit an int.
std::optional<int> typedInteger(std::string_view text);
// The field's number; 0 when it does not read (or does not fit an int).
int integerOf(std::string_view text);
double decimalOf(std::string_view text);

// The shortest of "%.2f", "%.1f", "%.0f" (trailing zeros of the fraction
// dropped) that fits width; "%.0f" when none does.
std::string decimalText(double value, int width);

// A number as a field showed it: read back, it is the original value while
// the text is still the one shown.
struct ShownNumber {
    double value = 0;
    std::string shown;

    ShownNumber() = default;
    // shown: the text as a field of that width holds it (cut when nothing fits).
    ShownNumber(double v, int width);
    double readBack(std::string_view text) const;
};

}  // namespace tql::ui
