/*
 * Builds all the boxes with one helper, runBox: the public functions choose the lines, the buttons
 * and the starting button, and runBox lays out a form, runs it and reduces its result to a small
 * answer. The two-line functions drop an empty second line before they get there.
 */
#include "ui/boxes.hpp"

#include <initializer_list>

#include "tui/form.hpp"
#include "tui/text_util.hpp"

namespace tql::ui {

namespace {

constexpr int kTextWidth = 36;

int runBox(tui::Tui& tui, std::initializer_list<std::string_view> lines, bool yesNo, bool startOnNo = false)
{
    // One row above the text, one blank row below it and one for the buttons: two lines give 5
    // rows, with text on rows 1 and 2 and buttons on row 4.
    const int rows = static_cast<int>(lines.size()) + 3;
    tui::Form form(tui, {6, 18, rows, 40}, tui::KeyConvention::Plain);
    int row = 1;
    for (std::string_view line : lines) form.label(row++, 2, tui::centred(line, kTextWidth));
    const int buttonRow = rows - 1;
    if (yesNo) {
        form.addButton("yes_butt", buttonRow, 7, "   YES   ", 1);
        form.addButton("no_butt", buttonRow, 25, "   NO   ", 0);
        if (startOnNo) form.focus("no_butt");
    } else {
        form.addButton("doit_butt", buttonRow, 15, "    OK    ", 1);
    }
    int result = form.run();
    if (!yesNo) return 1;
    // Any result that is not a button's own value becomes -1, so leaving the box is never taken
    // for NO.
    return result == 1 ? 1 : result == 0 ? 0 : -1;
}

}  // namespace

int messageBox(tui::Tui& tui, std::string_view line) { return runBox(tui, {line}, false); }

int messageBox(tui::Tui& tui, std::string_view line1, std::string_view line2)
{
    return line2.empty() ? messageBox(tui, line1) : runBox(tui, {line1, line2}, false);
}

int yesNoBox(tui::Tui& tui, std::string_view line) { return runBox(tui, {line}, true); }

int yesNoBox(tui::Tui& tui, std::string_view line1, std::string_view line2)
{
    return line2.empty() ? yesNoBox(tui, line1) : runBox(tui, {line1, line2}, true);
}

int yesNoBoxDefaultNo(tui::Tui& tui, std::string_view line1, std::string_view line2)
{
    return line2.empty() ? runBox(tui, {line1}, true, true) : runBox(tui, {line1, line2}, true, true);
}

}  // namespace tql::ui
