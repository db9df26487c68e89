/*
 * Builds small question and message boxes on top of Form. The one-line and two-line calls go
 * through runBox, which lays out centred texts and buttons and hands them to buttonBox; that fills
 * a Form and returns what its run yields. An empty second line falls back to the one-line layout.
 */
#include "tui/boxes.hpp"

#include <vector>

#include "tui/form.hpp"
#include "tui/text_util.hpp"

namespace tql::tui {

namespace {

constexpr int kTextWidth = 36;

int runBox(Tui& tui, std::initializer_list<std::string_view> lines, bool yesNo, bool startOnNo = false)
{
    // Two lines give rows = 5: texts at rows 1 and 2, buttons at row 4, so row 3 stays blank.
    const int rows = static_cast<int>(lines.size()) + 3;
    std::vector<BoxText> texts;
    int row = 1;
    for (std::string_view line : lines) texts.push_back({row++, 2, centred(line, kTextWidth)});
    const int buttonRow = rows - 1;
    if (yesNo) {
        const BoxButton buttons[] = {{"yes_butt", buttonRow, 7, "   YES   ", 1}, {"no_butt", buttonRow, 25, "   NO   ", 0}};
        // The last argument is an index into buttons, so 1 selects NO here although NO's result is
        // 0.
        const int result = buttonBox(tui, {6, 18, rows, 40}, texts, buttons, {}, startOnNo ? 1 : 0);
        // Whatever is neither button's result, such as kEscaped, becomes -1.
        return result == 1 ? 1 : result == 0 ? 0 : -1;
    }
    const BoxButton ok[] = {{"doit_butt", buttonRow, 15, "    OK    ", 1}};
    buttonBox(tui, {6, 18, rows, 40}, texts, ok);
    return 1;
}

}  // namespace

int buttonBox(Tui& tui, Rect interior, std::span<const BoxText> texts, std::span<const BoxButton> buttons,
              std::string_view title, std::size_t startButton)
{
    Form form(tui, interior, KeyConvention::Plain, title);
    for (const BoxText& t : texts) form.label(t.row, t.column, t.text);
    for (const BoxButton& b : buttons) form.addButton(std::string(b.name), b.row, b.column, std::string(b.label), b.result);
    // Index 0 or one past the end leaves the form's own starting focus.
    if (startButton > 0 && startButton < buttons.size()) form.focus(buttons[startButton].name);
    return form.run();
}

int messageBox(Tui& tui, std::string_view line) { return runBox(tui, {line}, false); }

int messageBox(Tui& tui, std::string_view line1, std::string_view line2)
{
    return line2.empty() ? messageBox(tui, line1) : runBox(tui, {line1, line2}, false);
}

int yesNoBox(Tui& tui, std::string_view line) { return runBox(tui, {line}, true); }

int yesNoBox(Tui& tui, std::string_view line1, std::string_view line2)
{
    return line2.empty() ? yesNoBox(tui, line1) : runBox(tui, {line1, line2}, true);
}

int yesNoBoxDefaultNo(Tui& tui, std::string_view line1, std::string_view line2)
{
    return line2.empty() ? runBox(tui, {line1}, true, true) : runBox(tui, {line1, line2}, true, true);
}

}  // namespace tql::tui
