#pragma once
// Form fields. A field has a name (handlers and dialogs find it by name), a
// place (row and column inside its form's window, or the column inside a sled
// row), a width, a value kept as text, and hooks the screens attach:
//   onKey     sees every key before the field's own keys (true: the key is taken;
//             it may change the key and return false to pass another one on)
//   onEnter   the cursor arrived;  onLeave  the cursor left
//   validate  asked before the cursor may leave (false: it stays, with a tone)
//   skipWhen  while true the field is passed over (a password while a toggle says OFF)
// and `data` for whatever the screen wants to keep with it.

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tui/colours.hpp"
#include "tui/key.hpp"
#include "tui/window.hpp"

namespace tql::tui {

class Form;
class Sled;
class Field;

using FieldKeyHandler = std::function<bool(Form&, Field&, Key&)>;
using FieldHook = std::function<void(Form&, Field&)>;
using FieldCheck = std::function<bool(Form&, Field&)>;

class Field {
public:
    Field(std::string name, int row, int column, int width);
    virtual ~Field() = default;
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    const std::string& name() const { return name_; }
    int row() const { return row_; }
    int column() const { return column_; }
    int width() const { return width_; }
    virtual int height() const { return 1; }

    virtual std::string value() const = 0;
    virtual void setValue(std::string_view text) = 0;

    // What the field shows for a value when the cursor is elsewhere (sled rows use it).
    virtual std::string display(std::string_view value) const;
    // What it shows while the cursor is in it.
    virtual std::string liveDisplay() const { return display(value()); }
    // The cursor's column within the field while it is current; -1 for none.
    virtual int cursorColumn() const { return -1; }
    // The cursor's row within the field (multi-row fields).
    virtual int cursorRow() const { return 0; }

    // The cursor may stop here.
    bool enterable() const { return !isProtected && !hidden && !(skipWhen && skipWhen()) && canHoldCursor(); }
    virtual bool canHoldCursor() const { return true; }
    // Asked before the cursor leaves (validate; a numeric field's allowed values).
    virtual bool mayLeave(Form& form);
    // The cursor leaves (runs onLeave).
    virtual void leaving(Form& form);
    virtual bool isButton() const { return false; }
    // Ctrl+C reaches the field as a key (elsewhere it does nothing).
    virtual bool takesCtrlC() const { return false; }

    // Offers the key to the handlers attached (onKey; a sled offers it to the
    // current cell's first); true when one took it.
    virtual bool offer(Form& form, Key& key);
    // The field's own keys; true when the key was taken.
    virtual bool handleKey(Form& form, Key& key);
    // A character of pasted text; true when it was typed.
    virtual bool type(Form& form, std::uint8_t ch);
    // The cursor arrives (from the form's navigation or a focus call).
    virtual void entering(Form& form);
    // Draws the field into the window at its place.
    virtual void paint(Window& window, const Palette& palette, bool current) const;
    // A mouse press at (row, column) inside the field, in field coordinates;
    // wasCurrent tells whether the cursor was already here (a first click only
    // puts the cursor on a toggle or a choice).
    virtual bool click(Form& form, int row, int column, bool wasCurrent);

    std::uint8_t attrFor(const Palette& palette, bool current) const;

    // Shown, but the cursor never stops on it.
    bool isProtected = false;
    // The cursor stops on it, but its own editing keys do nothing (list rows to pick).
    bool readOnly = false;
    // Neither shown nor entered.
    bool hidden = false;
    // Whether the text cursor shows while the field is current.
    bool showCursor = true;
    std::function<bool()> skipWhen;
    FieldKeyHandler onKey;
    FieldHook onEnter;
    FieldHook onLeave;
    FieldCheck validate;
    // Colours instead of the form's palette.
    std::optional<std::uint8_t> attr;
    std::optional<std::uint8_t> cursorAttr;
    std::any data;

    // The sled this field is a column of, or null.
    Sled* sled() const { return sled_; }

protected:
    friend class Sled;
    void setPlace(int row, int column) { row_ = row; column_ = column; }
    Sled* sled_ = nullptr;

private:
    std::string name_;
    int row_;
    int column_;
    int width_;
};

// Free text up to `capacity` characters shown in `width` columns (scrolling
// sideways when the capacity is larger). Insert or overwrite by the keyboard's
// Insert state; a full field refuses with the 1800 Hz tone an insertion, and
// with the Insert state either way a character typed at its end (the cursor
// after its last character, shown on it). With `echo` set
// (hidden entry) every typed character shows as that character.
class TextField : public Field {
public:
    TextField(std::string name, int row, int column, int width, int capacity = 0);

    std::string value() const override { return text_; }
    void setValue(std::string_view text) override;
    std::string display(std::string_view value) const override;
    std::string liveDisplay() const override;
    int cursorColumn() const override { return shownPosition() - offset_; }
    bool handleKey(Form& form, Key& key) override;
    bool type(Form& form, std::uint8_t ch) override;
    void entering(Form& form) override;
    bool click(Form& form, int row, int column, bool wasCurrent) override;

    int capacity() const { return capacity_; }
    int cursor() const { return cursor_; }
    void setCursor(int position);

    char echo = 0;
    // Takes the characters beyond ASCII (CP437 128..255) as well: names
    // ("M\x81ller"), and file names, which the name check then refuses with
    // its message rather than losing the character unseen.
    bool takesAllCharacters = false;

private:
    void keepCursorShown();
    int lastPosition() const;
    // Where the cursor shows: the end of a full field shows on its last position.
    int shownPosition() const;

    std::string text_;
    int capacity_;
    int cursor_ = 0;
    int offset_ = 0;
};

// Calculator-style entry, right-aligned in its width: a character enters at the
// right end while the first position is blank; Backspace and Del take off the
// last character, Ctrl+Backspace and Ctrl+Del clear. With allowed values the
// cursor may leave only when the text (blanks trimmed) is one of them. With
// `accepts` set only the characters it accepts are taken (an integer field's
// digits); the others are refused with the tone. A `capacity` beyond the width
// holds a longer value set by the program (typing still fills the width only):
// the field then shows its first characters, and while it is current the
// part with the cursor.
class NumericField : public Field {
public:
    NumericField(std::string name, int row, int column, int width, int capacity = 0);

    std::string value() const override { return text_; }
    void setValue(std::string_view text) override;
    std::string display(std::string_view value) const override;
    std::string liveDisplay() const override;
    int cursorColumn() const override { return cursor_ - offset(); }
    bool handleKey(Form& form, Key& key) override;
    bool type(Form& form, std::uint8_t ch) override;
    void entering(Form& form) override;
    bool mayLeave(Form& form) override;

    // True when no allowed values are set or the text is one of them.
    bool allowedNow() const;
    std::vector<std::string> allowedValues;
    std::function<bool(std::uint8_t)> accepts;

private:
    // Where the shown part of a value wider than the field begins.
    int offset() const;

    std::string text_;
    int cursor_ = 0;
};

// Steps through a comma-separated list of choices with the space bar.
class ToggleField : public Field {
public:
    ToggleField(std::string name, int row, int column, int width, std::string_view choices,
                std::string_view initial = {});

    std::string value() const override;
    // Selects the choice equal to text (blanks aside); text that is no choice is ignored.
    void setValue(std::string_view text) override;
    bool handleKey(Form& form, Key& key) override;
    bool click(Form& form, int row, int column, bool wasCurrent) override;

    int index() const { return index_; }
    void setIndex(int i);
    const std::vector<std::string>& choices() const { return choices_; }

private:
    std::vector<std::string> choices_;
    int index_ = 0;
};

// A button: Enter (or a click) presses it. Pressing calls onPress; unless that
// returns false the form ends with the button's code.
class Button : public Field {
public:
    Button(std::string name, int row, int column, std::string_view label, int code);

    std::string value() const override { return label_; }
    void setValue(std::string_view text) override { label_ = text; }
    std::string display(std::string_view value) const override { return std::string(value); }
    bool isButton() const override { return true; }

    int code;
    std::function<bool(Form&, Button&)> onPress;

private:
    std::string label_;
};

}  // namespace tql::tui
