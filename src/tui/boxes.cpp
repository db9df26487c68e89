/*
 * Builds small boxes from one or two centred texts and a row of buttons, then runs them as a Form
 * until it ends. The OK and YES/NO functions pass their lines and flags to runBox, which declares
 * the Dialog and hands it to buttonBox. Codes given to the buttons come back as the result.
 */
#include "tui/boxes.hpp"

#include <string>
#include <vector>

#include "tui/form.hpp"
#include "tui/text_util.hpp"

namespace tql::tui {

namespace {

// 36 columns of text starting at column 2 leave two free on either side of the 40.
constexpr int kTextWidth = 36;
constexpr int kBoxColumns = 40;
constexpr int kLineColumn = 2;

// One line or two in a box of 40 columns at row 6, column 18, the buttons on
// the row after a blank one.
int runBox(Tui& tui, std::initializer_list<std::string_view> lines, bool yesNo, bool startOnNo = false)
{
    // Two lines give 5 rows: texts on 1 and 2, a blank 3, buttons on 4.
    const int rows = static_cast<int>(lines.size()) + 3;
    const int buttonRow = rows - 1;
    std::vector<std::string> texts;
    for (std::string_view line : lines) texts.push_back(centred(line, kTextWidth));
    std::vector<DialogItem> items;
    for (std::size_t k = 0; k < texts.size(); ++k) items.push_back(label(1 + static_cast<int>(k), kLineColumn, texts[k]));
    if (yesNo) {
        items.push_back(button("yes_butt", buttonRow, 7, "   YES   ", 1));
        items.push_back(button("no_butt", buttonRow, 25, "   NO   ", 0));
    } else {
        items.push_back(button("doit_butt", buttonRow, 15, "    OK    ", 1));
    }
    const int result = buttonBox(tui, Dialog({6, 18, rows, kBoxColumns}, {}, KeyConvention::Plain, items),
                                 startOnNo ? "no_butt" : "");
    // The result is dropped here, so Esc also counts as OK.
    if (!yesNo) return 1;
    // Any code other than the two buttons' own becomes -1.
    return result == 1 ? 1 : result == 0 ? 0 : -1;
}

}  // namespace

int buttonBox(Tui& tui, const Dialog& box, std::string_view startButton)
{
    Form form(tui, box);
    if (!startButton.empty()) form.focus(startButton);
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
    // Calls runBox directly, because yesNoBox cannot pass startOnNo.
    return line2.empty() ? runBox(tui, {line1}, true, true) : runBox(tui, {line1, line2}, true, true);
}

}  // namespace tql::tui
