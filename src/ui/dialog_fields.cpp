#include "ui/dialog_fields.hpp"

#include <charconv>

#include "core/score_values.hpp"
#include "core/text.hpp"

namespace tql::ui {

bool isIntegerCharacter(std::uint8_t c) { return c >= '0' && c <= '9'; }
bool isDecimalCharacter(std::uint8_t c) { return isIntegerCharacter(c) || c == '.' || c == '-'; }

tui::NumericField& addIntegerField(tui::Form& form, std::string name, int row, int column, int width, int value)
{
    auto& f = form.addNumeric(std::move(name), row, column, width, std::to_string(value));
    f.accepts = isIntegerCharacter;
    return f;
}

tui::NumericField& addDecimalField(tui::Form& form, std::string name, int row, int column, int width,
                                   double value)
{
    auto& f = form.addNumeric(std::move(name), row, column, width, decimalText(value, width));
    f.accepts = isDecimalCharacter;
    return f;
}

tui::NumericField& addDecimalColumn(tui::Sled& sled, std::string name, int column, int width)
{
    auto& f = sled.addNumeric(std::move(name), column, width);
    f.accepts = isDecimalCharacter;
    return f;
}

std::optional<int> typedInteger(std::string_view text)
{
    text = tui::trimmed(text);
    int value = 0;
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
    return tui::trimmed(text) == shown ? value : decimalOf(text);
}

}  // namespace tql::ui
