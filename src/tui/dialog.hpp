#pragma once
// A dialog declared as data: its window (the interior on the screen, the title,
// the key convention), its fixed texts and frames, and its fields and buttons
// in the order the cursor visits them. A Form is built from it:
//
//   constexpr tui::DialogItem kDeleteItems[] = {
//       tui::label(1, 1, "Delete column number:"),
//       tui::numericField("FLD_column", 1, 23, 3),
//   };
//   constexpr tui::Dialog kDelete{{4, 26, 3, 28}, "[ Delete Column ]", tui::KeyConvention::Plain, kDeleteItems};
//   tui::Form form(tui, kDelete);
//   form.field<tui::NumericField>("FLD_column").setValue("1");
//
// Labels, frames and rules are drawn in the order they are listed (a label may
// stand on the edge of a frame listed before it); the fields are drawn over
// them. The columns of a sled follow the sled's item (sledText, sledNumeric,
// ...; their place is a column of the row). What a dialog makes only at run
// time (the texts of a message box, a list as wide as its longest entry) goes
// into items built then; what the toolkit has no kind for (a field class of
// the screen's own) is a custom item, which the form's FieldMaker turns into
// the field. A table the builder cannot follow (a custom item and no maker, a
// sled's column without its sled) throws std::logic_error.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "tui/window.hpp"

namespace tql::tui {

class Field;

// How a form takes its keys (form.hpp): Plain for message boxes, Form for data entry.
enum class KeyConvention : std::uint8_t { Plain, Form };

struct DialogItem {
    enum class Kind : std::uint8_t {
        Label,      // text in the background colour
        Frame,      // a single-line frame in the background colour
        Rule,       // a horizontal line `width` long in the background colour
        Text,       // free text, `capacity` characters in `width` columns
        Hidden,     // text that shows '*' for each character
        Protected,  // shown, never entered
        ReadOnly,   // the cursor stops on it, nothing is typed (a list's rows)
        Numeric,    // calculator entry; `accepts` picks the characters it takes,
                    // `capacity` a longer value the program may set
        Toggle,     // space steps through `text`, a comma-separated list
        Choice,     // a pop-up list of `text`
        Button,     // `text` its label, `code` what pressing it ends the form with
        Editor,     // the multi-line editor, `rows` x `width`
        Sled,       // a scrolling list, `rows` shown, `width` wide; its columns follow
        Custom,     // made by the form's FieldMaker
    };

    Kind kind = Kind::Label;
    std::string_view name;
    int row = 0;
    int column = 0;
    int width = 0;
    int rows = 1;
    int capacity = 0;
    std::string_view text;
    int code = 0;
    // What the field holds when the form is built.
    std::string_view initial;
    // Shown on the bottom edge of the window while the cursor is on the field.
    std::string_view hint;
    bool (*accepts)(std::uint8_t) = nullptr;
    // Takes the characters beyond ASCII (names, file names).
    bool allCharacters = false;
    // A column of the sled before it; `row` is unused.
    bool inSled = false;

    constexpr DialogItem withInitial(std::string_view value) const
    {
        DialogItem item = *this;
        item.initial = value;
        return item;
    }
    constexpr DialogItem withHint(std::string_view value) const
    {
        DialogItem item = *this;
        item.hint = value;
        return item;
    }
    constexpr DialogItem accepting(bool (*check)(std::uint8_t)) const
    {
        DialogItem item = *this;
        item.accepts = check;
        return item;
    }
    constexpr DialogItem takingAllCharacters() const
    {
        DialogItem item = *this;
        item.allCharacters = true;
        return item;
    }
};

struct DialogOptions {
    // Enter on the last field ends the form (kEnteredLast) instead of wrapping.
    bool enterOnLastEnds = true;
    // Tab on the last field ends the form too.
    bool tabOnLastEnds = false;
    // A dialog as large as the screen has no room for a frame or a shadow.
    bool framed = true;
};

struct Dialog {
    // A constructor, not an aggregate: a bare rectangle in braces is a Form's
    // interior, never a Dialog.
    constexpr Dialog(Rect interior, std::string_view title, KeyConvention keys, std::span<const DialogItem> items,
                     DialogOptions options = {})
        : interior(interior), title(title), keys(keys), items(items), options(options)
    {
    }

    Rect interior;
    std::string_view title;
    KeyConvention keys;
    std::span<const DialogItem> items;
    DialogOptions options;
};

// Makes the field of a custom item (inSled: a sled's column, placed by its column).
using FieldMaker = std::function<std::unique_ptr<Field>(const DialogItem&)>;

// ---------------------------------------------------------------- the items

constexpr DialogItem label(int row, int column, std::string_view text)
{
    DialogItem item;
    item.kind = DialogItem::Kind::Label;
    item.row = row;
    item.column = column;
    item.text = text;
    return item;
}

constexpr DialogItem frame(int row, int column, int rows, int columns)
{
    DialogItem item;
    item.kind = DialogItem::Kind::Frame;
    item.row = row;
    item.column = column;
    item.rows = rows;
    item.width = columns;
    return item;
}

constexpr DialogItem rule(int row, int column, int width)
{
    DialogItem item;
    item.kind = DialogItem::Kind::Rule;
    item.row = row;
    item.column = column;
    item.width = width;
    return item;
}

constexpr DialogItem fieldItem(DialogItem::Kind kind, std::string_view name, int row, int column, int width)
{
    DialogItem item;
    item.kind = kind;
    item.name = name;
    item.row = row;
    item.column = column;
    item.width = width;
    return item;
}

constexpr DialogItem textField(std::string_view name, int row, int column, int width, int capacity = 0)
{
    DialogItem item = fieldItem(DialogItem::Kind::Text, name, row, column, width);
    item.capacity = capacity;
    return item;
}

constexpr DialogItem hiddenField(std::string_view name, int row, int column, int width)
{
    return fieldItem(DialogItem::Kind::Hidden, name, row, column, width);
}

constexpr DialogItem protectedField(std::string_view name, int row, int column, int width)
{
    return fieldItem(DialogItem::Kind::Protected, name, row, column, width);
}

constexpr DialogItem readOnlyField(std::string_view name, int row, int column, int width)
{
    return fieldItem(DialogItem::Kind::ReadOnly, name, row, column, width);
}

constexpr DialogItem numericField(std::string_view name, int row, int column, int width, int capacity = 0)
{
    DialogItem item = fieldItem(DialogItem::Kind::Numeric, name, row, column, width);
    item.capacity = capacity;
    return item;
}

constexpr DialogItem toggleField(std::string_view name, int row, int column, int width, std::string_view choices)
{
    DialogItem item = fieldItem(DialogItem::Kind::Toggle, name, row, column, width);
    item.text = choices;
    return item;
}

constexpr DialogItem choiceField(std::string_view name, int row, int column, int width, std::string_view choices)
{
    DialogItem item = fieldItem(DialogItem::Kind::Choice, name, row, column, width);
    item.text = choices;
    return item;
}

constexpr DialogItem button(std::string_view name, int row, int column, std::string_view label, int code)
{
    DialogItem item = fieldItem(DialogItem::Kind::Button, name, row, column, static_cast<int>(label.size()));
    item.text = label;
    item.code = code;
    return item;
}

constexpr DialogItem editorField(std::string_view name, int row, int column, int rows, int columns)
{
    DialogItem item = fieldItem(DialogItem::Kind::Editor, name, row, column, columns);
    item.rows = rows;
    return item;
}

constexpr DialogItem sledField(std::string_view name, int row, int column, int rows, int width)
{
    DialogItem item = fieldItem(DialogItem::Kind::Sled, name, row, column, width);
    item.rows = rows;
    return item;
}

constexpr DialogItem customField(std::string_view name, int row, int column, int width, int rows = 1)
{
    DialogItem item = fieldItem(DialogItem::Kind::Custom, name, row, column, width);
    item.rows = rows;
    return item;
}

// The columns of a sled: the item of that kind, placed at a column of the row.
constexpr DialogItem sledColumn(DialogItem item)
{
    item.inSled = true;
    item.row = 0;
    return item;
}

constexpr DialogItem sledText(std::string_view name, int column, int width, int capacity = 0)
{
    return sledColumn(textField(name, 0, column, width, capacity));
}

constexpr DialogItem sledProtected(std::string_view name, int column, int width)
{
    return sledColumn(protectedField(name, 0, column, width));
}

constexpr DialogItem sledReadOnly(std::string_view name, int column, int width)
{
    return sledColumn(readOnlyField(name, 0, column, width));
}

constexpr DialogItem sledNumeric(std::string_view name, int column, int width, int capacity = 0)
{
    return sledColumn(numericField(name, 0, column, width, capacity));
}

constexpr DialogItem sledToggle(std::string_view name, int column, int width, std::string_view choices)
{
    return sledColumn(toggleField(name, 0, column, width, choices));
}

constexpr DialogItem sledCustom(std::string_view name, int column, int width)
{
    return sledColumn(customField(name, 0, column, width));
}

}  // namespace tql::tui
