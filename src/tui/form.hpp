#pragma once
// A form: a window with fields, run modally until a button or an exit key ends
// it. Build it from its declaration (dialog.hpp), run it, read the fields back:
//
//   constexpr DialogItem kItems[] = {
//       label(1, 0, "   Encryption:"),
//       toggleField("FLD_toggle", 1, 15, 3, " ON,OFF"),
//       hiddenField("FLD_password", 3, 14, 18),
//       button("doit_butt", 5, 3, "  Accept  ", 1),
//       button("cancel_butt", 5, 24, "  Cancel  ", 0),
//   };
//   constexpr Dialog kProtection{{8, 21, 7, 38}, "[ Password Protection ]", KeyConvention::Form, kItems};
//   Form form(tui, kProtection);
//   auto& onOff = form.field<ToggleField>("FLD_toggle");
//   form["FLD_password"].skipWhen = [&] { return onOff.value() == "OFF"; };
//   int result = form.run();   // 1, 0, or kEscaped
//
// (The add* calls build a form field by field, for what is made at run time.)
//
// A key goes, in this order, to the current field's onKey, the form's onKey, the
// field's own keys, and then the form's key convention:
//   Plain: Tab, arrows move between fields (Shift+Tab, Left, Up backwards), Enter
//          presses a button or moves on, Esc ends the form with kEscaped.
//   Form:  as Plain, but Up/Down (also with Ctrl) and Ctrl+Left/Right move to the
//          field in that direction, Esc moves to `doit_butt` without pressing it,
//          Ctrl+Enter moves to `doit_butt` and presses it.
// Enter on the last field ends the form with kEnteredLast. Pasted keys are only
// typed into the current field. Ctrl+C reaches no form unless its current field
// takes it (a text editor's Copy). A mouse press puts the cursor on a field and
// presses a button.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tui/dialog.hpp"
#include "tui/field.hpp"
#include "tui/session.hpp"
#include "tui/window.hpp"

namespace tql::tui {

class ChoiceField;
class Sled;
class TextEditor;

inline constexpr int kEscaped = -1;      // Esc in the plain convention
inline constexpr int kEnteredLast = -2;  // Enter on the last field

class Form {
public:
    // A framed dialog window with a shadow in the palette's colours (the dialog
    // palette when none is given).
    Form(Tui& tui, Rect interior, KeyConvention keys = KeyConvention::Form, std::string_view title = {});
    Form(Tui& tui, Rect interior, KeyConvention keys, std::string_view title, const Palette& palette);
    // The dialog as its declaration has it (dialog.hpp); make turns its custom
    // items into fields.
    explicit Form(Tui& tui, const Dialog& dialog, const FieldMaker& make = {});
    ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    Tui& tui() { return tui_; }
    Window& window() { return window_; }
    const Palette& palette() const { return palette_; }
    KeyConvention keys() const { return keys_; }

    // --- building (positions inside the window's interior)
    // Fixed text in the background colour.
    void label(int row, int column, std::string_view text);
    // A single-line frame in the background colour (Window::drawFrame), for
    // labels and fields to stand in or on.
    void frame(int row, int column, int rows, int columns);
    TextField& addText(std::string name, int row, int column, int width, int capacity = 0,
                       std::string_view initial = {});
    // Hidden entry: each character shows as '*'.
    TextField& addHidden(std::string name, int row, int column, int width);
    // Shown, never entered.
    TextField& addProtected(std::string name, int row, int column, int width, std::string_view text = {});
    NumericField& addNumeric(std::string name, int row, int column, int width, std::string_view initial = {},
                             int capacity = 0);
    ToggleField& addToggle(std::string name, int row, int column, int width, std::string_view choices,
                           std::string_view initial = {});
    ChoiceField& addChoice(std::string name, int row, int column, int width, std::string_view choices,
                           std::string_view initial = {});
    Button& addButton(std::string name, int row, int column, std::string_view label, int code);
    TextEditor& addEditor(std::string name, int row, int column, int rows, int columns);
    Sled& addSled(std::string name, int row, int column, int rows, int width);
    // Any field made elsewhere; the form owns it.
    template <class F>
    F& add(std::unique_ptr<F> field)
    {
        F& f = *field;
        fields_.push_back(std::move(field));
        return f;
    }

    // --- fields by name (the first with that name)
    Field* find(std::string_view name);
    // Throws std::out_of_range when there is no such field.
    Field& operator[](std::string_view name);
    // The field of that name as the class it is (a ToggleField, a Sled); throws
    // std::out_of_range when there is none, std::bad_cast when it is another.
    template <class F>
    F& field(std::string_view name)
    {
        return dynamic_cast<F&>((*this)[name]);
    }
    std::string value(std::string_view name) { return (*this)[name].value(); }
    // Every field with that name, sled columns included (the six FLD_score cells).
    std::vector<Field*> fieldsNamed(std::string_view name);
    // Attaches the key handler to every field with that name; returns how many.
    int setKeyHandler(std::string_view name, const FieldKeyHandler& handler);
    const std::vector<std::unique_ptr<Field>>& fields() const { return fields_; }

    // --- the cursor
    Field* current() { return current_; }
    // Puts the cursor on the field (its onLeave/onEnter run; no validation).
    void focus(Field& field);
    void focus(std::string_view name) { focus((*this)[name]); }
    // The field's first cell on the screen (for a box drawn over a field).
    std::pair<int, int> screenPosition(const Field& field) const;
    // A place inside the window on the screen (a sled's cellPosition, for one).
    std::pair<int, int> screenPosition(int row, int column) const
    {
        return {window_.interior().row + row, window_.interior().column + column};
    }

    // --- running
    // Shows the window (it stays shown until the form is destroyed or hidden) and
    // handles keys until something ends the form; returns the code it ended with.
    int run();
    void end(int code);
    // Presses a button: runs its onPress, then ends the form with its code.
    void press(Button& button);
    // The field the cursor was on when the form ended (the button pressed).
    const std::string& endedOn() const { return endedOn_; }
    // Draws every field into the window.
    void paint();
    // Hands a key to the form as if it had been typed (handlers use it to pass keys on).
    void dispatch(Key key);

    // Sees every key after the current field's onKey and before its own keys.
    std::function<bool(Form&, Key&)> onKey;
    // Enter on the last field ends the form (kEnteredLast) instead of wrapping.
    bool enterOnLastEnds = true;
    // Tab on the last field ends the form (kEnteredLast) too.
    bool tabOnLastEnds = false;

private:
    void build(std::span<const DialogItem> items, const FieldMaker& make);
    Field& addItem(const DialogItem& item, const FieldMaker& make);
    bool leaveCurrent();
    void arrive(Field& field);
    bool navigate(Key& key);
    bool moveInOrder(int direction, bool wrap);
    bool moveSpatially(int dRow, int dColumn);
    bool isLastEnterable(const Field& field) const;
    void handleMouse(const Key& key);
    Field* doitButton();

    Tui& tui_;
    Window window_;
    KeyConvention keys_;
    Palette palette_;
    std::vector<std::unique_ptr<Field>> fields_;
    Field* current_ = nullptr;
    bool ending_ = false;
    int code_ = 0;
    std::string endedOn_;
};

}  // namespace tql::tui
