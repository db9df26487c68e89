/*
 * Turns numbers into field text that fits a given width and reads typed text back, with 0 standing
 * in for text that does not read.
 */
#include "ui/dialog_fields.hpp"

#include <charconv>

#include "core/score_values.hpp"
#include "core/text.hpp"

namespace tql::ui {

bool isIntegerCharacter(std::uint8_t c) { return c >= '0' && c <= '9'; }
bool isDecimalCharacter(std::uint8_t c) { return isIntegerCharacter(c) || c == '.' || c == '-'; }

void showInteger(tui::Field& field, int value) { field.setValue(std::to_string(value)); }

void showDecimal(tui::Field& field, double value) { field.setValue(decimalText(value, field.width())); }

std::optional<int> typedInteger(std::string_view text)
{
    text = tui::trimmed(text);
    int value = 0;
    // from_chars stops at the first character it cannot use, so "12a" succeeds with 12; only the
    // ptr test below rejects it.
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

int integerOf(std::string_view text) { return typedInteger(text).value_or(0); }

double decimalOf(std::string_view text)
{
    double value = 0;
    return core::readNumber(text, value) ? value : 0.0;
}

std::string decimalText(double value, int width)
{
    for (int places = 2; places >= 0; --places) {
        std::string text = core::format("%.*f", places, value);
        // Without this guard the "%.0f" text would lose real digits: 100 would become "1".
        if (places > 0) {
            while (text.back() == '0') text.pop_back();
            if (text.back() == '.') text.pop_back();
        }
        if (static_cast<int>(text.size()) <= width) return text;
    }
    return core::format("%.0f", value);
}

ShownNumber::ShownNumber(double v, int width)
    : value(v), shown(tui::trimmed(tui::rightJustified(decimalText(v, width), width)))
{
}

double ShownNumber::readBack(std::string_view text) const
{
    // With 33.333 shown as "33.33", that text gives 33.333 again, while "33.3" is read as 33.3.
    return tui::trimmed(text) == shown ? value : decimalOf(text);
}

}  // namespace tql::ui
