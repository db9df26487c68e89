/*
 * Turns a key or a pasted character on a cell into an edit box laid over it, and puts the checked
 * text back into the field. handleKey() and type() both end in edit(), which finds the cell on the
 * screen, calls runEditBox() and hands the result to stored(). The cell's kind, told by the score
 * column or by the field's name, settles the box's width, its field and the check on Enter. The
 * rescue for a box still open when the program must stop goes through the same check and the same
 * stored().
 */
#include "ui/cell_entry.hpp"

#include <algorithm>
#include <cctype>

#include "core/score_values.hpp"
#include "ui/app.hpp"
#include "ui/key_bindings.hpp"
#include "ui/roster_sync.hpp"
#include "ui/status_line.hpp"

namespace tql::ui {

CellKind scoreCellKind(const core::ClassBook& book, int column)
{
    // An index outside the book, negative ones included, is answered before columns() is indexed
    // with it.
    if (column < 0 || column >= static_cast<int>(book.columns().size())) return CellKind::Plain;
    const std::string& type = book.columns()[static_cast<std::size_t>(column)].type;
    if (type.empty()) return CellKind::Plain;
    if (type[0] == 'N') return CellKind::NumericScore;
    if (book.columns()[static_cast<std::size_t>(column)].isLetterColumn()) return CellKind::LetterScore;
    return CellKind::Plain;
}

CellKind cellKindByName(std::string_view fieldName)
{
    if (fieldName == "FLD_name" || fieldName == "FLD_id") return CellKind::Name;
    if (fieldName == "FLD_grade") return CellKind::Grade;
    return CellKind::Plain;
}

int editBoxWidth(CellKind kind, int cellWidth)
{
    // Scores and names take their record width whatever the cell's width. For the rest the caller
    // may pass a width less its prefix, which can come to 0 or below, so the box keeps at least
    // one column.
    switch (kind) {
    case CellKind::NumericScore:
    case CellKind::LetterScore: return kScoreCellWidth;
    case CellKind::Name: return kNameCellWidth;
    default: return std::max(cellWidth, 1);
    }
}

std::string nameRule(std::string_view text) { return tui::leftJustified(text, kNameCellWidth); }

std::string applyCellRule(CellKind kind, std::string_view text, bool& marked)
{
    marked = false;
    switch (kind) {
    case CellKind::NumericScore: return core::checkNumericEntry(text, marked);
    case CellKind::LetterScore: return core::checkLetterEntry(text, marked);
    case CellKind::Name: return nameRule(text);
    default: return std::string(text);
    }
}

std::optional<std::string> runEditBox(tui::Tui& tui, int row, int column, CellKind kind, int cellWidth,
                                      std::string_view text, std::uint8_t typed, const EditRescue& rescue)
{
    const int width = editBoxWidth(kind, cellWidth);
    tui::Palette palette = tui.dialogPalette();
    palette.frame = tui.colours()[tui::slot::FieldCursor];
    tui::Form box(tui, {row, column, 1, width}, tui::KeyConvention::Plain, {}, palette);

    std::string initial(text);
    // Letter scores and names are kept with blanks for position or fill. These come off for
    // editing, and applyCellRule() puts them back on Enter.
    if (kind == CellKind::LetterScore || kind == CellKind::Name) initial = tui::trimmed(text);
    // A paste replaces what the cell held.
    if (typed) initial.clear();
    tui::Field* field = nullptr;
    if (kind == CellKind::NumericScore) {
        field = &box.addNumeric("FLD_edit", 0, 0, width, initial);
    } else {
        tui::TextField& text = box.addText("FLD_edit", 0, 0, width, width, initial);
        // Names are spelled as they are ("M\x81ller, Jos\x82"); scores keep to ASCII.
        text.takesAllCharacters = kind == CellKind::Name;
        field = &text;
    }
    // The character that opened the box goes in before run() takes the next key, so it stands
    // first in the emptied field.
    if (typed) {
        box.focus(*field);
        field->type(box, typed);
    }
    // Declared after box, so it is destroyed before it: the callback reads field, which belongs to
    // box.
    RosterSync::HandOver handOver;
    if (rescue.sync && rescue.store)
        handOver = rescue.sync->handOver([&] {
            // The same check as on Enter, but the mark is dropped, so the rescue sounds no tone.
            bool marked = false;
            rescue.store(applyCellRule(kind, field->value(), marked));
        });

    // An ending other than Enter on the last field counts as giving up, and the cell keeps its old
    // value.
    if (box.run() != tui::kEnteredLast) return std::nullopt;
    bool marked = false;
    std::string result = applyCellRule(kind, field->value(), marked);
    if (marked) tui.alertTone();
    return result;
}

// Arrows, Tab, Esc and the page keys count with or without modifiers. Enter, Home and End count
// only with exactly Ctrl, so a plain Enter is not passed on and opens the cell's box.
bool isFormMovementKey(const tui::Key& key)
{
    switch (key.code) {
    case tui::KeyCode::Up:
    case tui::KeyCode::Down:
    case tui::KeyCode::Left:
    case tui::KeyCode::Right:
    case tui::KeyCode::Tab:
    case tui::KeyCode::Esc:
    case tui::KeyCode::PgUp:
    case tui::KeyCode::PgDn: return true;
    case tui::KeyCode::Enter: return key.mods == tui::kCtrl;
    case tui::KeyCode::Home:
    case tui::KeyCode::End: return key.mods == tui::kCtrl;
    default: return false;
    }
}

// ---------------------------------------------------------------- CellField

CellField::CellField(App& app, std::string name, int column, int width, int capacity, int row)
    : tui::TextField(std::move(name), row, column, width, capacity), app_(app)
{
    showCursor = false;
}

// Asked afresh at each call, because one sled field serves many rows and its kind can change with
// the current row.
CellKind CellField::kind() const { return kindOf ? kindOf() : cellKindByName(name()); }

std::string CellField::display(std::string_view value) const
{
    if (prefix.empty()) return tui::fitted(value, width());
    return tui::fitted(prefix + std::string(value), width());
}

// A sled has one field object per column, so this field is found there by its address and placed
// on the current row. Outside a sled its own row and column are used. Both are counted from the
// window's interior.
std::pair<int, int> CellField::screenCell(tui::Form& form) const
{
    const tui::Rect& in = form.window().interior();
    if (tui::Sled* s = sled()) {
        for (int i = 0; i < s->columnCount(); ++i)
            if (&s->field(i) == this) {
                auto [r, c] = s->cellPosition(s->currentRow(), i);
                return {in.row + r, in.column + c};
            }
    }
    return {in.row + row(), in.column + column()};
}

bool CellField::edit(tui::Form& form, std::uint8_t typed)
{
    auto [row, column] = screenCell(form);
    // The box starts past the prefix and is offered that much less width: a plain cell 10 wide
    // with a one-character prefix gets a box 9 wide, one column to the right.
    const int skip = static_cast<int>(prefix.size());
    // The rescue comes in the middle of this key, before the sled has taken
    // the value back: the text goes into the sled's cell itself.
    const EditRescue rescue{&app_.sync, [this](const std::string& text) {
                                setValue(text);
                                if (tui::Sled* s = sled())
                                    for (int i = 0; i < s->columnCount(); ++i)
                                        if (&s->field(i) == this) s->setCell(s->currentRow(), i, text);
                                stored();
                            }};
    std::optional<std::string> text =
        runEditBox(form.tui(), row, column + skip, kind(), width() - skip, value(), typed, rescue);
    if (!text) return false;
    // The value goes in before stored(), since onStored is handed only the field and has to find
    // the new text there.
    setValue(*text);
    stored();
    return true;
}

// An owner that sets onStored takes over marking the book too: markChanged() runs only without it.
void CellField::stored()
{
    if (onStored)
        onStored(*this);
    else
        app_.book.markChanged();
}

bool CellField::handleKey(tui::Form& form, tui::Key& key)
{
    using tui::KeyCode;
    if (key.code == KeyCode::None || key.code == KeyCode::Mouse || key.code == KeyCode::Resize) return false;
    // Asked before Ins, undo and the typing hint, so the owner can claim those keys as well.
    if (passes && passes(key)) return false;
    // The session has switched the Insert state; the key does nothing more here.
    if (key.is(KeyCode::Ins)) return true;
    // Undo and redo are the grid's; they never open the box.
    if (isUndoOrRedoKey(key)) return true;
    if ((key.isPrintable() && key.ch != ' ') || key.isExtendedCharacter()) {
        app_.status.message("Press SPACE to edit data.", core::StatusKind::Prompt);
        form.tui().refuseTone();
        return true;
    }
    // What is left opens the box: Space, but also Enter and other keys that passes did not claim.
    edit(form);
    return true;
}

bool CellField::type(tui::Form& form, std::uint8_t ch)
{
    // Pasted text goes into the edit box, never straight into the cell.
    if (ch < 32 || ch == 127 || (ch > 127 && kind() != CellKind::Name)) return false;
    // The character counts as taken even when the box is then left with Esc. Codes above 127 get
    // this far only for names.
    edit(form, ch);
    return true;
}

}  // namespace tql::ui
