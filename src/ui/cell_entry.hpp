#pragma once
// Cell entry: values are never typed straight into a cell. The cursor moves
// from cell to cell; Space opens a small edit box exactly over the cell, and
// only Enter in the box checks, normalises and writes the text. A printable
// key on a cell only gives the hint "Press SPACE to edit data.".
//
// The behaviour lives in CellField, a field any form or sled can hold: the
// grade grid's editable cells, and the editable fields of the student data box
// and its score list. The owner tells the field which keys it moves with
// (`passes`: those go on to the owner's navigation), how to decide the kind of
// a score cell (`kindOf`), and where a stored value goes (`onStored`).
//
//   auto& score = sled.addColumn(std::make_unique<CellField>(app, "FLD_sledscore", 27, 6));
//   score.kindOf = [&] { return scoreCellKind(app.book, sled.currentRow()); };
//   score.passes = isFormMovementKey;

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/classbook.hpp"
#include "core/student_record.hpp"
#include "tui/toolkit.hpp"

namespace tql::ui {

class App;
class RosterSync;

enum class CellKind : std::uint8_t {
    NumericScore,  // 6 wide, right-aligned; a bad first character becomes 'E'
    LetterScore,   // 6 wide; a lone letter stands in the fifth position
    Plain,         // stored as typed, as wide as the cell
    Name,          // 25 wide, left-aligned and filled with blanks
    Grade,         // stored as typed, as wide as the cell
};

inline constexpr int kScoreCellWidth = static_cast<int>(core::record::kScoreChars);
inline constexpr int kNameCellWidth = static_cast<int>(core::record::kNameChars);

// A score cell of column k (0-based): numeric for type 'N', letter for 'L',
// plain for any other type or a column outside the book.
CellKind scoreCellKind(const core::ClassBook& book, int column);
// The kind a cell's name gives: FLD_name and FLD_id names, FLD_grade grades,
// anything else plain (score cells are decided by their column).
CellKind cellKindByName(std::string_view fieldName);
// The edit box's width.
int editBoxWidth(CellKind kind, int cellWidth);

// The checks made when the edit box is confirmed; `marked` tells that the text
// was refused and marked with a leading 'E' (the caller sounds the tone). The
// numeric and letter rules are core's checkNumericEntry and checkLetterEntry.
std::string nameRule(std::string_view text);
std::string applyCellRule(CellKind kind, std::string_view text, bool& marked);

// The edit box: a one-row framed box whose interior starts at the screen cell
// (row, column), with a numeric field for numeric scores and a text field for
// the other kinds. `typed` is typed into it at once (a pasted character; 0 for
// none). Enter gives the checked text (with the 1500 Hz tone when it was
// marked), Esc nothing.
//
// When the program must stop while the box is open (the terminal closed),
// what it holds is not lost: with `rescue` given, the box registers with the
// roster's owner, and the rescue stores the text, checked as Enter would
// check it, through rescue.store.
struct EditRescue {
    RosterSync* sync = nullptr;
    std::function<void(const std::string&)> store;
};
std::optional<std::string> runEditBox(tui::Tui& tui, int row, int column, CellKind kind, int cellWidth,
                                      std::string_view text, std::uint8_t typed = 0,
                                      const EditRescue& rescue = {});

// Keys a data-entry form moves with (arrows, Tab, Esc, Ctrl+Enter, PgUp/PgDn,
// and Alt or function keys that end it): a ready `passes` for form fields.
bool isFormMovementKey(const tui::Key& key);

class CellField : public tui::TextField {
public:
    // column and width inside the row (a sled column) or the form (row given).
    CellField(App& app, std::string name, int column, int width, int capacity = 0, int row = 0);

    // The cell's kind when the box opens; by default by the field's name.
    std::function<CellKind()> kindOf;
    // Keys the owner moves with: declined here so they go on.
    std::function<bool(const tui::Key&)> passes;
    // Where a stored value goes beyond the cell (the field holds it): the grid
    // hands it to the class as a change. Called when Enter stores it and when
    // the rescue takes what an open box holds. Without it the class is only
    // marked changed (the data box stores the whole student when it moves on).
    std::function<void(CellField&)> onStored;
    // Shown in front of the value (NameList shows a blank before the name); the
    // edit box opens past it.
    std::string prefix;

    CellKind kind() const;
    // Opens the edit box over the cell; true when a value was stored.
    bool edit(tui::Form& form, std::uint8_t typed = 0);
    // The cell's top-left corner on the screen.
    std::pair<int, int> screenCell(tui::Form& form) const;

    std::string display(std::string_view value) const override;
    std::string liveDisplay() const override { return display(value()); }
    bool handleKey(tui::Form& form, tui::Key& key) override;
    bool type(tui::Form& form, std::uint8_t ch) override;
    bool click(tui::Form&, int, int, bool) override { return true; }

private:
    void stored();
    App& app_;
};

}  // namespace tql::ui
