/*
 * Implements the entry fields of a form: what each one shows, how keys, typed characters and
 * clicks change its value, and when the cursor may leave it. The base class gives neutral answers,
 * and the text, numeric, toggle and button fields override the parts they need. A handler
 * returning true has taken the key, even when it refused it with a tone; false hands it back to
 * the caller. Painting reads liveDisplay for the current field and display for the others, so
 * scrolling shows only under the cursor.
 */
#include "tui/field.hpp"

#include <algorithm>

#include "tui/form.hpp"
#include "tui/text_util.hpp"

namespace tql::tui {

// ---------------------------------------------------------------- Field

Field::Field(std::string name, int row, int column, int width)
    : name_(std::move(name)), row_(row), column_(column), width_(std::max(width, 0))
{
}

std::string Field::display(std::string_view value) const { return fitted(value, width_); }

bool Field::mayLeave(Form& form) { return !validate || validate(form, *this); }

void Field::leaving(Form& form)
{
    if (onLeave) onLeave(form, *this);
}

bool Field::offer(Form& form, Key& key) { return onKey && onKey(form, *this, key); }
bool Field::handleKey(Form&, Key&) { return false; }
bool Field::type(Form&, std::uint8_t) { return false; }
void Field::entering(Form&) {}
bool Field::click(Form&, int, int, bool) { return false; }

std::uint8_t Field::attrFor(const Palette& palette, bool current) const
{
    // A colour set on the field wins over the palette. The two settings are independent: with attr
    // alone set, the field still takes the palette's cursor colour while it is current.
    if (current) return cursorAttr.value_or(isButton() ? palette.buttonCursor : palette.fieldCursor);
    return attr.value_or(isButton() ? palette.button : palette.field);
}

void Field::paint(Window& window, const Palette& palette, bool current) const
{
    if (hidden) return;
    window.put(row_, column_, current ? liveDisplay() : display(value()), attrFor(palette, current));
}

// ---------------------------------------------------------------- TextField

TextField::TextField(std::string name, int row, int column, int width, int capacity)
    : Field(std::move(name), row, column, width), capacity_(capacity > 0 ? capacity : std::max(width, 1))
{
}

void TextField::setValue(std::string_view text)
{
    // Text beyond the capacity is cut without a tone. Cursor and scroll offset go back to the
    // start together, so neither can point past the new, perhaps shorter, text.
    text_ = text.substr(0, static_cast<std::size_t>(capacity_));
    cursor_ = 0;
    offset_ = 0;
}

std::string TextField::display(std::string_view value) const
{
    std::string shown = fitted(value, width());
    // Only positions that hold a character of the value are masked; the padding after it stays as
    // it is.
    if (echo)
        for (std::size_t i = 0; i < shown.size() && i < value.size(); ++i) shown[i] = echo;
    return shown;
}

std::string TextField::liveDisplay() const
{
    std::string_view t(text_);
    // substr throws when it starts past the end of the text, so the start is limited to the text's
    // size.
    std::string shown = fitted(t.substr(std::min<std::size_t>(static_cast<std::size_t>(offset_), t.size())), width());
    if (echo)
        for (int i = 0; i < width() && offset_ + i < static_cast<int>(text_.size()); ++i)
            shown[static_cast<std::size_t>(i)] = echo;
    return shown;
}

int TextField::lastPosition() const
{
    // The cursor may stand after the text; in a full field that is its end,
    // shown on the last position, where typing is refused.
    return std::min(static_cast<int>(text_.size()), capacity_);
}

// With capacity 25 and 25 characters entered, cursor_ is 25 but shows at 24, the last position
// that exists.
int TextField::shownPosition() const { return std::min(cursor_, capacity_ - 1); }

void TextField::setCursor(int position)
{
    cursor_ = std::clamp(position, 0, lastPosition());
    keepCursorShown();
}

void TextField::keepCursorShown()
{
    // Scrolls by the least that brings the cursor into view. With width 25 and offset 0, a cursor
    // moving to 25 in a longer field makes the offset 1, and the cursor shows in column 24.
    const int shown = shownPosition();
    if (shown < offset_) offset_ = shown;
    if (shown >= offset_ + width()) offset_ = shown - width() + 1;
    offset_ = std::max(offset_, 0);
}

void TextField::entering(Form&)
{
    cursor_ = std::min(cursor_, lastPosition());
    keepCursorShown();
}

bool TextField::type(Form& form, std::uint8_t ch)
{
    if (ch < 32 || ch == 127 || (ch > 127 && !takesAllCharacters)) return false;
    auto pos = static_cast<std::size_t>(cursor_);
    // Typing at the end of the text appends in overwrite mode too, as there is no character there
    // to replace.
    if (form.tui().insertMode() || pos >= text_.size()) {
        // In a full field of four holding "AB  ", inserting X at the start drops one trailing
        // blank and gives "XAB ". The cursor at the end is refused before anything is dropped: the
        // text would otherwise become shorter than pos, and insert throws there.
        if (static_cast<int>(text_.size()) >= capacity_) {
            // At the end of a full field, or with no trailing blank to give up.
            if (pos >= text_.size() || text_.back() != ' ') {
                form.tui().refuseTone();
                return true;
            }
            text_.pop_back();  // a trailing blank makes room
        }
        text_.insert(pos, 1, static_cast<char>(ch));
    } else {
        text_[pos] = static_cast<char>(ch);
    }
    setCursor(cursor_ + 1);
    return true;
}

bool TextField::handleKey(Form& form, Key& key)
{
    if (key.isPrintable() || (takesAllCharacters && key.isExtendedCharacter())) return type(form, key.ch);
    if (key.mods != kNoMod) return false;
    switch (key.code) {
    case KeyCode::Home: setCursor(0); return true;
    case KeyCode::End: {
        // End goes just after the last character that is not a blank: to 2 in "AB  ", and to 0 in
        // a blank text.
        std::size_t end = text_.find_last_not_of(' ');
        setCursor(end == std::string::npos ? 0 : static_cast<int>(end) + 1);
        return true;
    }
    case KeyCode::Left:
        // At either end of the text the arrow is not taken, so the caller can use it, while
        // Backspace at the start is taken and does nothing.
        if (cursor_ == 0) return false;
        setCursor(cursor_ - 1);
        return true;
    case KeyCode::Right:
        if (cursor_ >= lastPosition()) return false;
        setCursor(cursor_ + 1);
        return true;
    case KeyCode::Backspace:
        if (cursor_ > 0) {
            text_.erase(static_cast<std::size_t>(cursor_ - 1), 1);
            setCursor(cursor_ - 1);
        }
        return true;
    case KeyCode::Del:
        if (cursor_ < static_cast<int>(text_.size())) text_.erase(static_cast<std::size_t>(cursor_), 1);
        setCursor(cursor_);
        return true;
    case KeyCode::Ins:
        return true;  // the session switched the flag; the cursor follows it
    default: return false;
    }
}

bool TextField::click(Form&, int, int column, bool)
{
    // setCursor limits the position, so a click to the right of the text puts the cursor at its
    // end.
    setCursor(offset_ + column);
    return true;
}

// ---------------------------------------------------------------- NumericField

NumericField::NumericField(std::string name, int row, int column, int width, int capacity)
    : Field(std::move(name), row, column, width), text_(static_cast<std::size_t>(std::max({width, capacity, 1})), ' ')
{
    // text_ is padded with blanks to a fixed length of at least one, and the edits below keep that
    // length: each character added or removed at the right is balanced by one at the left. The
    // last index is therefore the calculator's entry position.
    cursor_ = static_cast<int>(text_.size()) - 1;
}

void NumericField::setValue(std::string_view text)
{
    text_ = rightJustified(trimmed(text), static_cast<int>(text_.size()));
    cursor_ = static_cast<int>(text_.size()) - 1;
}

std::string NumericField::display(std::string_view value) const { return rightJustified(trimmed(value), width()); }

int NumericField::offset() const
{
    // The offset is worked out from the cursor each time and not stored. With 10 positions and
    // width 3, cursor 9 gives offset 7, cursor 4 gives 2 and cursor 0 gives 0. The inner max keeps
    // clamp's upper bound from falling below its lower one.
    const int hidden = static_cast<int>(text_.size()) - width();
    return std::clamp(cursor_ - width() + 1, 0, std::max(hidden, 0));
}

std::string NumericField::liveDisplay() const
{
    return fitted(std::string_view(text_).substr(static_cast<std::size_t>(offset())), width());
}

void NumericField::entering(Form&) { cursor_ = static_cast<int>(text_.size()) - 1; }

bool NumericField::type(Form& form, std::uint8_t ch)
{
    if (ch < 32 || ch > 126) return false;
    // Typing fills the field's width, whatever it may hold.
    const bool full = text_[text_.size() - static_cast<std::size_t>(std::max(width(), 1))] != ' ';
    // With width 3, " 12" takes a 5 and becomes "125"; the next character finds the first position
    // of the width occupied and is refused. Entry is at the right end wherever the cursor stands,
    // and the cursor returns there.
    if (full || (accepts && !accepts(ch))) {
        form.tui().refuseTone();
        return true;
    }
    text_.erase(0, 1);
    text_.push_back(static_cast<char>(ch));
    cursor_ = static_cast<int>(text_.size()) - 1;
    return true;
}

bool NumericField::handleKey(Form& form, Key& key)
{
    if (key.isPrintable()) return type(form, key.ch);
    int last = static_cast<int>(text_.size()) - 1;
    // These keys come before the modifier check because Ctrl has a meaning for them. Both remove
    // the last character, not the one at the cursor, which the arrows move only to look at a
    // longer value.
    if (key.code == KeyCode::Backspace || key.code == KeyCode::Del) {
        if (key.mods == kCtrl) {
            text_.assign(text_.size(), ' ');
        } else if (key.mods == kNoMod) {
            text_.pop_back();
            text_.insert(0, 1, ' ');
        } else {
            return false;
        }
        cursor_ = last;
        return true;
    }
    if (key.mods != kNoMod) return false;
    switch (key.code) {
    case KeyCode::Left:
        if (cursor_ == 0) return false;
        --cursor_;
        return true;
    case KeyCode::Right:
        if (cursor_ >= last) return false;
        ++cursor_;
        return true;
    case KeyCode::Home: cursor_ = 0; return true;
    case KeyCode::End: cursor_ = last; return true;
    case KeyCode::Ins: return true;
    default: return false;
    }
}

bool NumericField::mayLeave(Form& form)
{
    // The allowed values are checked first; validate is not asked about a text that fails them.
    if (!allowedNow()) {
        form.tui().refuseTone();
        return false;
    }
    return Field::mayLeave(form);
}

bool NumericField::allowedNow() const
{
    if (allowedValues.empty()) return true;
    // Both sides are trimmed, so the padded "  7" matches an entry "7". A blank field passes only
    // if a blank entry is listed.
    std::string_view t = trimmed(text_);
    return std::any_of(allowedValues.begin(), allowedValues.end(),
                       [&](const std::string& v) { return trimmed(v) == t; });
}

// ---------------------------------------------------------------- ToggleField

ToggleField::ToggleField(std::string name, int row, int column, int width, std::string_view choices,
                         std::string_view initial)
    : Field(std::move(name), row, column, width), choices_(splitChoices(choices))
{
    // One entry must exist: value() indexes the list unchecked and setIndex divides by its size.
    if (choices_.empty()) choices_.emplace_back();
    if (!initial.empty()) setValue(initial);
}

std::string ToggleField::value() const { return choices_[static_cast<std::size_t>(index_)]; }

void ToggleField::setValue(std::string_view text)
{
    // An exact match is tried over the whole list before blanks are ignored, so choices differing
    // only in blanks can still be told apart. Among equal choices the first wins, and with no
    // match the index stays as it was.
    for (std::size_t i = 0; i < choices_.size(); ++i)
        if (choices_[i] == text) {
            index_ = static_cast<int>(i);
            return;
        }
    for (std::size_t i = 0; i < choices_.size(); ++i)
        if (trimmed(choices_[i]) == trimmed(text)) {
            index_ = static_cast<int>(i);
            return;
        }
}

void ToggleField::setIndex(int i)
{
    int n = static_cast<int>(choices_.size());
    // The second modulo brings negative steps into range: with three choices, -1 gives 2, and 3
    // gives 0.
    index_ = ((i % n) + n) % n;
}

bool ToggleField::handleKey(Form&, Key& key)
{
    // Only Alt and Ctrl are ruled out, so a space typed with Shift held steps the choice as well.
    if (key.code == KeyCode::Char && key.ch == ' ' && (key.mods & (kAlt | kCtrl)) == 0) {
        setIndex(index_ + 1);
        return true;
    }
    return false;
}

bool ToggleField::click(Form&, int, int, bool wasCurrent)
{
    if (wasCurrent) setIndex(index_ + 1);
    return true;
}

// ---------------------------------------------------------------- Button

Button::Button(std::string name, int row, int column, std::string_view label, int code)
    : Field(std::move(name), row, column, static_cast<int>(label.size())), code(code), label_(label)
{
    // A button marks itself as current by its colour instead of the text cursor. Its width comes
    // from the label given here; setValue later replaces the text but not the width.
    showCursor = false;
}

}  // namespace tql::tui
