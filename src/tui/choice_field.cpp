/*
 * Lets a field take its value from a pop-up list of texts instead of typing. A key or a second
 * click on a ChoiceField leads to choose(), which finds the current text among the choices and
 * calls popupList() with its index and screen place. That function runs a nested form holding a
 * single sled, whose key handler ends the form with a row number or kEscaped. The row number comes
 * back as an index, and choose() copies the text it points to into the field.
 */
#include "tui/choice_field.hpp"

#include <algorithm>
#include <cctype>

#include "tui/form.hpp"
#include "tui/session.hpp"
#include "tui/sled.hpp"
#include "tui/text_util.hpp"

namespace tql::tui {

namespace {

// Leaves one column on each side for the list's frame.
constexpr int kMaxItemWidth = kColumns - 2;

// An item that is empty or all blanks yields a space, so the space bar picks it. The cast to
// unsigned char matters because tolower is undefined for the negative values that characters above
// 127 can have.
char hotKeyOf(const std::string& item)
{
    std::size_t i = item.find_first_not_of(' ');
    return i == std::string::npos ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(item[i])));
}

// Decides which keys the choice field gives back to its caller. Any key with Alt or Ctrl counts as
// navigation, even a letter.
bool isNavigation(const Key& k)
{
    if (k.mods & (kAlt | kCtrl)) return true;
    switch (k.code) {
    case KeyCode::Char:
    case KeyCode::Backspace:
    case KeyCode::Del:
    case KeyCode::Ins: return false;
    default: return true;
    }
}

}  // namespace

int popupList(Tui& tui, const std::vector<std::string>& items, int current, int screenRow, int screenColumn,
              int fieldWidth, const Palette& palette)
{
    if (items.empty()) return -1;
    const int n = static_cast<int>(items.size());
    int width = 1;
    for (const auto& it : items) width = std::max(width, static_cast<int>(it.size()));
    width = std::min(width, kMaxItemWidth);
    const int shown = std::min(n, kRows - 2);

    int column = screenColumn + fieldWidth + 1;
    // The list goes right of the field unless its right frame would pass the screen edge. On 80
    // columns, a field at 65 of width 8 puts a list of width 10 at 74; 74 + 10 + 1 = 85 is too
    // far, so it moves to 65 - 1 - 10 = 54, its frame ending just before the field.
    if (column + width + 1 > kColumns) column = screenColumn - 1 - width;
    Palette p = palette;
    p.background = palette.field;
    p.frame = palette.field;
    Form list(tui, {screenRow - (shown - 1) / 2, column, shown, width}, KeyConvention::Plain, {}, p);
    list.window().keepOnScreen();
    Sled& sled = list.addSled("list", 0, 0, shown, width);
    sled.addReadOnly("item", 0, width);
    sled.setRowCount(n);
    for (int i = 0; i < n; ++i) sled.setCell(i, 0, items[static_cast<std::size_t>(i)]);
    sled.setCursor(std::clamp(current, 0, n - 1));

    list.onKey = [&](Form& f, Key& k) {
        if (k.is(KeyCode::Enter)) {
            f.end(sled.currentRow());
            return true;
        }
        if (k.code == KeyCode::Mouse) {
            const MouseEvent& m = k.mouse;
            // Releases and other buttons are not taken; only a press of button 0 picks a row or
            // closes the list.
            if (!m.press || m.button != 0) return false;
            if (!f.window().interior().contains(m.row, m.column)) {
                f.end(kEscaped);
                return true;
            }
            if (int r = sled.rowAt(f, m); r >= 0) f.end(r);
            return true;
        }
        if (k.isPrintable()) {
            char want = static_cast<char>(std::tolower(k.ch));
            std::vector<int> matches;
            for (int i = 0; i < n; ++i)
                if (hotKeyOf(items[static_cast<std::size_t>(i)]) == want) matches.push_back(i);
            if (matches.size() == 1) {
                f.end(matches.front());
            } else if (!matches.empty()) {
                // Several share the letter: step to the next of them.
                auto next = std::upper_bound(matches.begin(), matches.end(), sled.currentRow());
                // The matches are in ascending order and upper_bound finds the first one below the
                // cursor. With matches 1, 4 and 6, the cursor goes from 4 to 6 and from 6 back to
                // 1.
                sled.moveTo(f, next == matches.end() ? matches.front() : *next);
            }
            return true;
        }
        return false;
    };
    int chosen = list.run();
    return chosen >= 0 ? chosen : -1;
}

ChoiceField& Form::addChoice(std::string name, int row, int column, int width, std::string_view choices,
                             std::string_view initial)
{
    return add(std::make_unique<ChoiceField>(std::move(name), row, column, width, choices, initial));
}

ChoiceField::ChoiceField(std::string name, int row, int column, int width, std::string_view choices,
                         std::string_view initial)
    : Field(std::move(name), row, column, width), choices_(splitChoices(choices))
{
    for (auto& c : choices_)
        if (static_cast<int>(c.size()) > 80) c.resize(80);
    // An initial text is kept even when it is not among the choices; choose() then preselects the
    // first row.
    text_ = initial.empty() && !choices_.empty() ? choices_.front() : std::string(initial);
    showCursor = false;
}

bool ChoiceField::choose(Form& form)
{
    int current = 0;
    for (std::size_t i = 0; i < choices_.size(); ++i)
        if (choices_[i] == text_) current = static_cast<int>(i);
    auto [r, c] = form.screenPosition(*this);
    int chosen = popupList(form.tui(), choices_, current, r, c, width(), form.palette());
    if (chosen < 0) return false;
    text_ = choices_[static_cast<std::size_t>(chosen)];
    return true;
}

bool ChoiceField::handleKey(Form& form, Key& key)
{
    // With no choices the key is left to the caller. Otherwise it counts as taken even when the
    // list is left with Esc.
    if (isNavigation(key) || choices_.empty()) return false;
    choose(form);
    return true;
}

bool ChoiceField::click(Form& form, int, int, bool wasCurrent)
{
    if (wasCurrent) choose(form);
    return true;
}

}  // namespace tql::tui
