/*
 * Runs a window of fields as a modal dialog. A declaration is turned into fields by build(), or
 * callers add them one by one; fields_ owns them and current_ points at the one with the cursor.
 * run() alternates paint() and dispatch() until a handler, a button or a navigation key calls
 * end(), which only sets ending_ and the result for the loop to find. Cursor moves by key or mouse
 * go through leaveCurrent(), which may refuse, and then arrive(), so the old field's leaving step
 * comes before the new field's entering step.
 */
#include "tui/form.hpp"

#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "tui/choice_field.hpp"
#include "tui/sled.hpp"
#include "tui/text_editor.hpp"

namespace tql::tui {

Form::Form(Tui& tui, Rect interior, KeyConvention keys, std::string_view title)
    : Form(tui, interior, keys, title, tui.dialogPalette())
{
}

Form::Form(Tui& tui, Rect interior, KeyConvention keys, std::string_view title, const Palette& palette)
    : tui_(tui),
      window_(interior, palette.background, FrameStyle::Single, palette.frame),
      keys_(keys),
      palette_(palette)
{
    window_.setTitle(title);
    window_.setShadow(true, palette.shadow);
}

// The delegated constructor has finished before this body runs, so the window and palette are
// ready when build() draws labels and adds fields. It also gives every window a frame and shadow,
// which is why an unframed dialog has them taken off again here.
Form::Form(Tui& tui, const Dialog& dialog, const FieldMaker& make)
    : Form(tui, dialog.interior, dialog.keys, dialog.title)
{
    enterOnLastEnds = dialog.options.enterOnLastEnds;
    tabOnLastEnds = dialog.options.tabOnLastEnds;
    if (!dialog.options.framed) {
        window_.setFrame(FrameStyle::None);
        window_.setShadow(false);
    }
    build(dialog.items, make);
}

Form::~Form() = default;

// ---------------------------------------------------------------- building

void Form::label(int row, int column, std::string_view text) { window_.put(row, column, text, palette_.background); }

void Form::frame(int row, int column, int rows, int columns)
{
    window_.drawFrame(row, column, rows, columns, palette_.background);
}

// The returned reference stays good while more fields are added: the vector moves its pointers
// when it grows, not the fields they own.
TextField& Form::addText(std::string name, int row, int column, int width, int capacity, std::string_view initial)
{
    auto& f = add(std::make_unique<TextField>(std::move(name), row, column, width, capacity));
    f.setValue(initial);
    return f;
}

TextField& Form::addHidden(std::string name, int row, int column, int width)
{
    auto& f = addText(std::move(name), row, column, width);
    f.echo = '*';
    return f;
}

TextField& Form::addProtected(std::string name, int row, int column, int width, std::string_view text)
{
    auto& f = addText(std::move(name), row, column, width, 0, text);
    f.isProtected = true;
    return f;
}

NumericField& Form::addNumeric(std::string name, int row, int column, int width, std::string_view initial,
                               int capacity)
{
    auto& f = add(std::make_unique<NumericField>(std::move(name), row, column, width, capacity));
    f.setValue(initial);
    return f;
}

ToggleField& Form::addToggle(std::string name, int row, int column, int width, std::string_view choices,
                             std::string_view initial)
{
    return add(std::make_unique<ToggleField>(std::move(name), row, column, width, choices, initial));
}

Button& Form::addButton(std::string name, int row, int column, std::string_view label, int code)
{
    return add(std::make_unique<Button>(std::move(name), row, column, label, code));
}

namespace {

// An empty make and a make that returns null for the item end in the same logic_error, so a custom
// item never yields a null field.
std::unique_ptr<Field> made(const FieldMaker& make, const DialogItem& item)
{
    std::unique_ptr<Field> field = make ? make(item) : nullptr;
    if (!field) throw std::logic_error("no field made for " + std::string(item.name));
    return field;
}

// The field's hint shows on the window's bottom edge while the cursor is on it.
void showHint(Field& field, std::string_view hint)
{
    // The hint is copied into the handler, which runs long after the view passed in may have gone.
    // Both assignments replace what the field had in onEnter and onLeave, and setting either one
    // later switches off that half of the hint.
    field.onEnter = [hint = std::string(hint)](Form& f, Field&) { f.window().setBottomTitle(hint); };
    field.onLeave = [](Form& f, Field&) { f.window().setBottomTitle({}); };
}

// Options are matched to the field's actual class, so custom fields get them too, and an option
// that does not suit the class is silently passed over.
void applyItemOptions(Field& field, const DialogItem& item)
{
    if (auto* text = dynamic_cast<TextField*>(&field); text && item.allCharacters) text->takesAllCharacters = true;
    if (auto* number = dynamic_cast<NumericField*>(&field); number && item.accepts) number->accepts = item.accepts;
    if (!item.hint.empty()) showHint(field, item.hint);
}

// Makes one column of a sled. The item's row and initial value are not used here, and a kind
// without a case below, such as a button or a choice, throws.
Field& addColumn(Sled& sled, const DialogItem& item, const FieldMaker& make)
{
    using Kind = DialogItem::Kind;
    std::string name(item.name);
    Field* field = nullptr;
    switch (item.kind) {
    case Kind::Text: field = &sled.addText(std::move(name), item.column, item.width, item.capacity); break;
    case Kind::Protected: field = &sled.addProtected(std::move(name), item.column, item.width); break;
    case Kind::ReadOnly: field = &sled.addReadOnly(std::move(name), item.column, item.width); break;
    case Kind::Numeric: field = &sled.addNumeric(std::move(name), item.column, item.width, item.capacity); break;
    case Kind::Toggle: field = &sled.addToggle(std::move(name), item.column, item.width, item.text); break;
    case Kind::Custom: field = &sled.addColumn(made(make, item)); break;
    default: throw std::logic_error("no sled column of this kind: " + name);
    }
    applyItemOptions(*field, item);
    return *field;
}

}  // namespace

void Form::build(std::span<const DialogItem> items, const FieldMaker& make)
{
    using Kind = DialogItem::Kind;
    // The sled that column items currently belong to. Columns must follow their sled directly,
    // because any other item resets this to null: sled, column, label, column throws at the second
    // column.
    Sled* sled = nullptr;
    for (const DialogItem& item : items) {
        if (item.inSled) {
            if (!sled) throw std::logic_error("a sled column without its sled: " + std::string(item.name));
            addColumn(*sled, item, make);
            continue;
        }
        sled = nullptr;
        if (item.kind == Kind::Label) {
            label(item.row, item.column, item.text);
        } else if (item.kind == Kind::Frame) {
            frame(item.row, item.column, item.rows, item.width);
        } else if (item.kind == Kind::Rule) {
            // A rule is one row high whatever the item's rows say; its width is the length of the
            // line.
            window_.fill(item.row, item.column, 1, item.width, static_cast<std::uint8_t>(cp437::kHorizontal),
                         palette_.background);
        } else {
            Field& field = addItem(item, make);
            // The cast relies on addItem() making a Sled for this kind.
            if (item.kind == Kind::Sled) sled = &static_cast<Sled&>(field);
        }
    }
}

Field& Form::addItem(const DialogItem& item, const FieldMaker& make)
{
    using Kind = DialogItem::Kind;
    std::string name(item.name);
    Field* field = nullptr;
    switch (item.kind) {
    case Kind::Text:
        field = &addText(std::move(name), item.row, item.column, item.width, item.capacity, item.initial);
        break;
    case Kind::Hidden: field = &addHidden(std::move(name), item.row, item.column, item.width); break;
    case Kind::Protected:
        field = &addProtected(std::move(name), item.row, item.column, item.width, item.initial);
        break;
    // A read-only field takes no typing because dispatch() skips its own keys and drops pasted
    // ones, and paint() hides the cursor while it is current.
    case Kind::ReadOnly: {
        TextField& f = addText(std::move(name), item.row, item.column, item.width, 0, item.initial);
        f.readOnly = true;
        f.showCursor = false;
        field = &f;
        break;
    }
    case Kind::Numeric:
        field = &addNumeric(std::move(name), item.row, item.column, item.width, item.initial, item.capacity);
        break;
    case Kind::Toggle:
        field = &addToggle(std::move(name), item.row, item.column, item.width, item.text, item.initial);
        break;
    case Kind::Choice:
        field = &addChoice(std::move(name), item.row, item.column, item.width, item.text, item.initial);
        break;
    case Kind::Button: field = &addButton(std::move(name), item.row, item.column, item.text, item.code); break;
    case Kind::Editor: field = &addEditor(std::move(name), item.row, item.column, item.rows, item.width); break;
    case Kind::Sled: field = &addSled(std::move(name), item.row, item.column, item.rows, item.width); break;
    case Kind::Custom: field = &add(made(make, item)); break;
    // build() draws these three itself, so they arrive here only by a wrong call.
    case Kind::Label:
    case Kind::Frame:
    case Kind::Rule: throw std::logic_error("not a field");
    }
    applyItemOptions(*field, item);
    return *field;
}

// ---------------------------------------------------------------- fields

Field* Form::find(std::string_view name)
{
    // Searches the form's own fields only. A sled is found by its name, but its columns are not;
    // fieldsNamed() looks into those.
    for (auto& f : fields_)
        if (f->name() == name) return f.get();
    return nullptr;
}

Field& Form::operator[](std::string_view name)
{
    Field* f = find(name);
    if (!f) throw std::out_of_range("no field named " + std::string(name));
    return *f;
}

std::vector<Field*> Form::fieldsNamed(std::string_view name)
{
    std::vector<Field*> found;
    for (auto& f : fields_) {
        if (f->name() == name) found.push_back(f.get());
        if (auto* sled = dynamic_cast<Sled*>(f.get()))
            for (int c = 0; c < sled->columnCount(); ++c)
                if (sled->field(c).name() == name) found.push_back(&sled->field(c));
    }
    return found;
}

// Replaces whatever onKey the fields had. An unknown name gives 0 and no exception, unlike
// operator[], so callers can check the count.
int Form::setKeyHandler(std::string_view name, const FieldKeyHandler& handler)
{
    auto found = fieldsNamed(name);
    for (Field* f : found) f->onKey = handler;
    return static_cast<int>(found.size());
}

// With the interior starting at row 8, column 21, a field at 3, 14 is at 11, 35 on the screen.
std::pair<int, int> Form::screenPosition(const Field& field) const
{
    return {window_.interior().row + field.row(), window_.interior().column + field.column()};
}

// Null when the form has no field of this name; then Esc ends a Form-convention dialog and
// Ctrl+Enter does nothing in navigate().
Field* Form::doitButton() { return find("doit_butt"); }

// ---------------------------------------------------------------- the cursor

void Form::arrive(Field& field)
{
    // Set first, so that the hooks below already see the new field as current(). Whether the field
    // is enterable is for the caller to check.
    current_ = &field;
    field.entering(*this);
    if (field.onEnter) field.onEnter(*this, field);
}

// False means the field refused and the cursor must stay. After true, current_ still points at the
// field just left, so the caller has to go on with arrive() or end().
bool Form::leaveCurrent()
{
    if (!current_) return true;
    if (!current_->mayLeave(*this)) return false;
    current_->leaving(*this);
    return true;
}

// Does not ask mayLeave(), so it works even from a field whose content would be refused. Focusing
// the current field again repeats its entering step without a leaving step.
void Form::focus(Field& field)
{
    if (current_ && current_ != &field) current_->leaving(*this);
    arrive(field);
}

// Last in the order the fields were added, not by place on the screen. With A, B, C where C cannot
// be entered at the moment, B is the last.
bool Form::isLastEnterable(const Field& field) const
{
    bool seen = false;
    for (const auto& f : fields_) {
        if (f.get() == &field) {
            seen = true;
            continue;
        }
        if (seen && f->enterable()) return false;
    }
    return true;
}

bool Form::moveInOrder(int direction, bool wrap)
{
    int n = static_cast<int>(fields_.size());
    if (n == 0) return false;
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (fields_[static_cast<std::size_t>(i)].get() == current_) at = i;
    // With no current field the search starts just outside the list, so the first step lands on
    // index 0 going forwards or n - 1 going backwards.
    if (at < 0) at = direction > 0 ? -1 : n;
    for (int step = 1; step <= n; ++step) {
        int i = at + direction * step;
        if (!wrap && (i < 0 || i >= n)) return false;
        // The second % keeps the index positive when moving backwards: with n = 4, index -1
        // becomes 3, and going forwards 4 becomes 0.
        i = ((i % n) + n) % n;
        Field& f = *fields_[static_cast<std::size_t>(i)];
        // Back at the start: no other field can be entered, so the cursor stays and no leaving
        // hook runs.
        if (&f == current_) return false;
        if (f.enterable()) {
            if (!leaveCurrent()) return false;
            arrive(f);
            return true;
        }
    }
    return false;
}

bool Form::moveSpatially(int dRow, int dColumn)
{
    if (!current_) return moveInOrder(dRow + dColumn > 0 ? 1 : -1, true);
    const Field& cur = *current_;
    Field* best = nullptr;
    long bestScore = std::numeric_limits<long>::max();
    for (auto& fp : fields_) {
        Field& f = *fp;
        if (&f == current_ || !f.enterable()) continue;
        long score;
        // Rows count first and columns only break ties, as long as columns differ by less than
        // 1000. From a one-row field at 3, 14 going down, a field at 5, 3 scores 2011 and one at
        // 5, 24 scores 2010, so the second wins. Distance runs from the facing edges, so a tall
        // field is left from its bottom row.
        if (dRow != 0) {
            int distance = dRow > 0 ? f.row() - (cur.row() + cur.height() - 1) : cur.row() - (f.row() + f.height() - 1);
            if (distance <= 0) continue;
            score = distance * 1000L + std::abs(f.column() - cur.column());
        } else {
            // True when the two row ranges overlap: a field on rows 2 to 4 is beside a one-row
            // field on row 4.
            bool sameRow = f.row() < cur.row() + cur.height() && cur.row() < f.row() + f.height();
            int distance = dColumn > 0 ? f.column() - cur.column() : cur.column() - f.column();
            if (!sameRow || distance <= 0) continue;
            score = distance;
        }
        // On equal scores the field added first is kept.
        if (score < bestScore) {
            bestScore = score;
            best = &f;
        }
    }
    // Nothing lies that way, so the key falls back to the order of adding, with wrap. One of the
    // two deltas is 0, so their sum gives the direction.
    if (!best) return moveInOrder(dRow + dColumn > 0 ? 1 : -1, true);
    if (!leaveCurrent()) return false;
    arrive(*best);
    return true;
}

// ---------------------------------------------------------------- running

void Form::end(int code)
{
    // Only marks the end: the calling handler runs on, and a later end() overwrites the code.
    ending_ = true;
    code_ = code;
    endedOn_ = current_ ? current_->name() : std::string();
}

void Form::press(Button& button)
{
    // An onPress that returns false keeps the form open. If it calls end() itself, it must return
    // false too, or the button's code replaces the one it set.
    if (button.onPress && !button.onPress(*this, button)) return;
    end(button.code);
    // end() recorded the current field, which need not be the button when press() is called from
    // outside.
    endedOn_ = button.name();
}

void Form::paint()
{
    for (const auto& f : fields_) f->paint(window_, palette_, f.get() == current_);
    if (current_ && current_->showCursor && current_->cursorColumn() >= 0) {
        window_.setCursor(current_->row() + current_->cursorRow(), current_->column() + current_->cursorColumn(),
                          tui_.editCursor());
    } else {
        window_.hideCursor();
    }
}

int Form::run()
{
    ending_ = false;
    code_ = 0;
    endedOn_.clear();
    if (!window_.shown()) tui_.show(window_);
    // A form can be run again: values and cursor are kept from the last run, but a current field
    // that can no longer be entered gives way to the first that can. With none at all the loop
    // still runs, and Esc can end it.
    if (!current_ || !current_->enterable()) {
        current_ = nullptr;
        for (auto& f : fields_)
            if (f->enterable()) {
                current_ = f.get();
                break;
            }
    }
    if (current_) arrive(*current_);
    while (!ending_) {
        paint();
        dispatch(tui_.readKey(current_ && current_->takesCtrlC()));
    }
    // The last key was handled after the last paint, and the window stays shown, so its effect is
    // drawn here.
    paint();
    return code_;
}

void Form::dispatch(Key key)
{
    // Pasted keys bypass the handlers and navigate(), so a line break in pasted text cannot press
    // a button or end the form.
    if (key.pasted) {
        if (!current_ || current_->readOnly) return;
        if (key.code == KeyCode::Char && (key.mods & (kAlt | kCtrl)) == 0) current_->type(*this, key.ch);
        else if (key.code == KeyCode::Enter) current_->type(*this, '\n');
        else if (key.code == KeyCode::Tab) current_->type(*this, '\t');
        return;
    }
    if (current_ && current_->offer(*this, key)) return;
    // A handler may end the form and still return false. Without these checks the same key would
    // go on, and an Enter could press a button and overwrite the code.
    if (ending_) return;
    if (onKey && onKey(*this, key)) return;
    if (ending_) return;
    if (key.code == KeyCode::Mouse) {
        handleMouse(key);
        return;
    }
    // A read-only field is passed over, so its arrows and Enter go straight to navigate().
    if (current_ && !current_->readOnly && current_->handleKey(*this, key)) return;
    if (ending_) return;
    navigate(key);
}

void Form::handleMouse(const Key& key)
{
    const MouseEvent& m = key.mouse;
    // The wheel acts on the current field wherever the pointer is, as three Up or Down keys. They
    // go to the field's own handler and not to navigate(), so the wheel does not move between
    // fields.
    if (m.press && (m.button == 64 || m.button == 65)) {
        if (!current_) return;
        Key k = Key::of(m.button == 64 ? KeyCode::Up : KeyCode::Down);
        for (int i = 0; i < 3; ++i) current_->handleKey(*this, k);
        return;
    }
    if (!m.press || m.button != 0) return;
    int r = m.row - window_.interior().row, c = m.column - window_.interior().column;
    for (auto& fp : fields_) {
        Field& f = *fp;
        if (f.hidden || r < f.row() || r >= f.row() + f.height() || c < f.column() || c >= f.column() + f.width())
            continue;
        // The first field under the pointer decides: if it cannot be entered, the press is
        // dropped.
        if (!f.enterable()) return;
        // Noted before arrive() changes current_, so that click() can tell a press that brought
        // the cursor here from one inside the current field.
        bool wasCurrent = &f == current_;
        if (!wasCurrent) {
            if (!leaveCurrent()) return;
            arrive(f);
        }
        if (f.isButton())
            press(static_cast<Button&>(f));
        else
            f.click(*this, r - f.row(), c - f.column(), wasCurrent);
        return;
    }
}

bool Form::navigate(Key& key)
{
    const bool form = keys_ == KeyConvention::Form;
    const std::uint8_t mods = key.mods;
    switch (key.code) {
    case KeyCode::Enter:
        if (mods == kCtrl && form) {
            Field* doit = doitButton();
            if (!doit) return false;
            if (current_ != doit) {
                // A refused field stops the shortcut before the button is pressed, so Ctrl+Enter
                // does not get round the field's check.
                if (!leaveCurrent()) return true;
                arrive(*doit);
            }
            if (doit->isButton()) press(static_cast<Button&>(*doit));
            return true;
        }
        // Tested before the last-field rule, so Enter on a button in last place gives the button's
        // code and not kEnteredLast.
        if (current_ && current_->isButton()) {
            press(static_cast<Button&>(*current_));
            return true;
        }
        if (enterOnLastEnds && (!current_ || isLastEnterable(*current_))) {
            if (leaveCurrent()) end(kEnteredLast);
            return true;
        }
        moveInOrder(+1, true);
        return true;
    case KeyCode::Esc:
        if (form) {
            Field* doit = doitButton();
            // Esc is used up here even when the cursor is already on the button or the current
            // field refuses to let go. Only without an enterable button does it end the form, and
            // then without asking mayLeave().
            if (doit && doit->enterable()) {
                if (current_ != doit && leaveCurrent()) arrive(*doit);
                return true;
            }
        }
        end(kEscaped);
        return true;
    case KeyCode::Tab:
        if (!(mods & kShift) && tabOnLastEnds && current_ && isLastEnterable(*current_)) {
            if (leaveCurrent()) end(kEnteredLast);
            return true;
        }
        moveInOrder(mods & kShift ? -1 : +1, true);
        return true;
    case KeyCode::Up:
    case KeyCode::Down:
        if (form) moveSpatially(key.code == KeyCode::Up ? -1 : 1, 0);
        else moveInOrder(key.code == KeyCode::Up ? -1 : 1, true);
        return true;
    case KeyCode::Left:
    case KeyCode::Right:
        // The modifiers are not looked at: a plain Left or Right gets here when the field did not
        // take it for itself.
        if (form) moveSpatially(0, key.code == KeyCode::Left ? -1 : 1);
        else moveInOrder(key.code == KeyCode::Left ? -1 : 1, true);
        return true;
    default: return false;
    }
}

}  // namespace tql::tui
