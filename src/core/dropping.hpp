#pragma once
// Dropped scores. Nothing is deleted: a dropped score carries the marker 'L'
// (low) or 'H' (high), with '=' after it, in the leading blanks of its cell,
// where averaging reads it as ScoreDropped; undropping blanks the marker again.

#include <string_view>

#include "core/classbook.hpp"
#include "core/score_values.hpp"

namespace tql::core {

enum class DropKind { Low, High };

// Cell texts are at most 6 characters; buffers hold the text and its NUL.

// Writes the marker into the cell's leading blanks: with n of them (n >= 2),
// position n becomes '=' and position n - 1 the marker; with one, the marker
// alone. False, and the cell untouched, when it has no leading blank: a score
// that fills its cell cannot be marked without losing a character.
bool markDropped(char* cell, char marker);
// After the leading blanks, a marker 'H' or 'L' becomes a blank, and an '='
// right after it too. True when the cell changed.
bool undropCell(char* cell);
// The cell text with any drop mark removed.
std::string_view withoutDropMark(std::string_view cell, char (&buffer)[8]);

// The columns in use whose drop flag is set.
ColumnSelection DroppableColumns(const ClassBook& book);

// Drops one score per student among the droppable columns: the lowest (or
// highest) comparable value, ties to the lower column. A student with a
// droppable cell that holds no score and no X gets no drop; so does one whose
// choice fills its cell and no other cell of the same value can take the mark.
// Returns 1; -1 when working memory ran out (nothing changed).
int DropOneScore(ClassBook& book, const ColumnSelection& droppable, DropKind kind);

// The drop commands, all but the grid copy; each marks the book changed.
// 1, or -1 when memory ran out.
int dropLowScoresCommand(ClassBook& book);   // undrop all, drop one low
int dropNextLowestCommand(ClassBook& book);  // drop one more low
int dropHighAndLowCommand(ClassBook& book);  // undrop all, drop one low, one high
int undropAllCommand(ClassBook& book);      // the drop marks off every cell of every column, drop flag or not

}  // namespace tql::core
