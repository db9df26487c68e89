#pragma once
// Whole score columns: which columns the column commands may use, the checks
// they make (each gives the message the user sees), and the changes
// themselves: fill a column, copy the averages into one, clear, copy or move
// one.
//
// Every change is one step: it is described whole first and then applied to
// the class through its one door (core/change.hpp), so a rescue save (on a
// signal or when memory runs out) finds the class as it was before the change
// or after it, never half-way. A change marks the book changed.
//
// Columns are counted from 0 here; the dialogs show them from 1.

#include <span>
#include <string>
#include <string_view>

#include "core/classbook.hpp"
#include "core/score_values.hpp"
#include "platform/clock.hpp"

namespace tql::core {

// The columns a command may fill or take from: 0..usableColumns()-1, those
// below both counts. The file stores nextColumnCount() as its column count and
// the next load reads only that many, so a column beyond it would lose its
// scores at the next load without a word.
int usableColumns(const ClassBook& book);
bool usableColumn(const ClassBook& book, int k);

// The first free column (one in which no student has an entry) among the
// usable ones; -1 when there is none ("All columns are full!"). A column that
// only has a title or points counts as free.
int suggestedColumn(const ClassBook& book, const ColumnSelection& inUse);

// The descriptor of a column a command makes: no title, today's date
// (dateText, cut to 8 characters), the type given, no drop, 100 points,
// weight 1.
ScoreInfo newColumnDescriptor(std::string_view type, const platform::LocalTime& today);
// A title and date as the dialogs store them: right-justified in 12 and 8.
void setTitleAndDate(ScoreInfo& info, std::string_view title, std::string_view date);

// The checks, in the order the commands make them; an empty text when the
// column may be used. A column number outside the usable columns is refused
// first, then a column in the wrong state.
//   a new column (Enter scores, Copy Average): "Invalid column number.",
//     "Column already filled."
std::string_view newColumnProblem(const ClassBook& book, const ColumnSelection& inUse, int k);
//   Delete Column: "Column number is invalid.", "Column is not occupied."
std::string_view deleteColumnProblem(const ClassBook& book, const ColumnSelection& inUse, int k);
//   Copy and Move Column (equal columns are the caller's: they stop silently):
//   "Source column number is invalid.", "Destination column number is
//   invalid.", "Source column is not occupied.", "Destination column is occupied."
std::string_view copyColumnProblem(const ClassBook& book, const ColumnSelection& inUse, int from, int to);

// Column k of every row takes its cell from cells (roster order; a row past
// the end gets an empty cell), then the column takes the descriptor. False,
// and nothing changed, when k is no column of the book.
bool fillColumn(ClassBook& book, int k, ScoreInfo info, std::span<const std::string> cells);
// The column takes the descriptor, then every row's cell the row's average
// text as it stands (a number, "     *", "   err", a z score, or nothing).
bool copyAveragesInto(ClassBook& book, int k, ScoreInfo info);
// The column's descriptor back to its defaults and every row's cell emptied;
// the other columns keep their places.
bool clearColumn(ClassBook& book, int k);
// The descriptor and every row's cell of from copied into to; for a move, from
// is then cleared.
bool copyColumn(ClassBook& book, int from, int to);
bool moveColumn(ClassBook& book, int from, int to);

}  // namespace tql::core
