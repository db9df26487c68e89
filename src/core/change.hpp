#pragma once
// A change to the class, described once. Every command that changes the
// class builds a Change and hands it to ClassBook::apply (the one door): the
// book applies it, sets the change mark and tells its listeners, so that what
// is saved, journaled, recovered after a crash and undone is the same
// description.
//
// A change is a list of edits over the class's data, each holding the bytes
// or values before and after, so that it can be applied and reverted byte for
// byte:
//
//   FieldEdit    bytes of one row (a cell, the average, a name, a note number,
//                the whole record), raw: the NUL padding is part of them
//   RowInsert    a row put in at a place (the rows after it move down)
//   RowRemove    a row taken out (the rows after it move up)
//   RowOrder     the rows reordered at once (a sort)
//   ColumnEdit   one score column's descriptor
//   SettingsEdit the class-wide settings, the letter-grade table and the
//                column count of the next load
//
// Edits apply in order and revert in the reverse order; an edit's row index is
// the row's place when that edit applies.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/classbook.hpp"

namespace tql::core {

struct FieldEdit {
    int row = 0;
    std::uint16_t offset = 0;
    std::string before;  // the same length as after
    std::string after;
};

struct RowInsert {
    int at = 0;
    std::vector<std::uint8_t> bytes;
};

struct RowRemove {
    int at = 0;
    std::vector<std::uint8_t> bytes;  // the row as it was
};

struct RowOrder {
    // Row i after the change is row order[i] before it.
    std::vector<int> order;
};

struct ColumnEdit {
    int column = 0;
    ScoreInfo before;
    ScoreInfo after;
};

struct ClassSettings {
    ParameterSettings settings;
    LetterGradeTable letterGrades;
    int nextColumnCount = 0;
};

struct SettingsEdit {
    ClassSettings before;
    ClassSettings after;
};

using Edit = std::variant<FieldEdit, RowInsert, RowRemove, RowOrder, ColumnEdit, SettingsEdit>;

struct Change {
    // What the change did, as the status line names it ("Delete column 4").
    std::string label;
    std::vector<Edit> edits;

    bool empty() const { return edits.empty(); }
    // The change that takes this one back: the edits reversed, each inverted.
    Change inverse() const;
    // About the memory the change holds, for the undo history's limit.
    std::size_t footprint() const;
};

// Where a change comes from, for the listeners: a command (or a cell typed),
// the undo or redo of an earlier one, the replay of a journal, or the inverse
// of the change just applied, taken back because what it went with failed (a
// note file that could not be written).
enum class ChangeOrigin : std::uint8_t { Command, Undo, Redo, Recovery, TakenBack };

class ChangeListener {
public:
    virtual ~ChangeListener() = default;
    // After the change is in the class.
    virtual void changeApplied(const Change& change, ChangeOrigin origin) = 0;
    // The class was replaced or emptied (a load, New): earlier changes no
    // longer apply to it.
    virtual void classReplaced() {}
    // A save of the class to path is about to put a file of bytes with this
    // hash in place (core/content_hash.hpp).
    virtual void saving(std::string_view /*path*/, std::uint64_t /*hash*/) {}
    // The class is in its file at path: what changed before is saved.
    virtual void saved(std::string_view /*path*/) {}
};

// The current settings of the book as one value.
ClassSettings settingsOf(const ClassBook& book);

// Builds a change against the book as it stands; the book is not touched
// until the change is applied. Each field of a row is set at most once per
// change, and a row an insert or a removal moves is not edited after it in
// the same change.
class ChangeBuilder {
public:
    ChangeBuilder(const ClassBook& book, std::string label);

    // The field of row i takes text (cut to fit, NUL-padded); nothing when
    // that is what it holds.
    void setField(int i, RecordField field, std::string_view text);
    void setScore(int i, int k, std::string_view text) { setField(i, record::score(k), text); }
    // Row i's note number ("%4.4d"); false, and nothing, for a number the
    // field cannot hold.
    bool setNoteNumber(int i, int number);
    // Row i takes the whole record (its length is the roster's row length).
    void setRow(int i, std::span<const std::uint8_t> bytes);
    void insertRow(int at, std::span<const std::uint8_t> bytes);
    void appendRow(std::span<const std::uint8_t> bytes);
    void removeRow(int at);
    // Row i after the change is row order[i] before it; nothing when the order
    // is the one the rows have.
    void reorder(std::vector<int> order);
    // Column k takes the descriptor; nothing when it has it already.
    void setColumn(int k, ScoreInfo info);
    void setSettings(const ClassSettings& after);

    // Room for this many edits, taken before the work begins, so that running
    // out of memory comes before anything is worked out.
    void reserve(std::size_t edits) { change_.edits.reserve(edits); }
    Change take() { return std::move(change_); }

private:
    const ClassBook& book_;
    Change change_;
    int rows_ = 0;
};

// The class's data as bytes (settings, the descriptors' texts as a save writes
// them, every row), for tests that check that a change and its inverse give
// the same class back.
std::string classImage(const ClassBook& book);

}  // namespace tql::core
