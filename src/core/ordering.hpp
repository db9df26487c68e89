#pragma once
// The orders the roster can be sorted in. Every comparison first applies the
// state rule (rows vacated by a deletion, state 'X', stay behind the live ones)
// and returns a negative number when a belongs before b.

#include <cstdint>
#include <span>
#include <string_view>

#include "core/classbook.hpp"
#include "core/prompter.hpp"

namespace tql::core {

using RowBytes = std::span<const std::uint8_t>;

// Byte comparison with a..z folded to capitals; a prefix sorts first.
int compareText(std::string_view a, std::string_view b);

// By name when the grid shows names, by ID number when it shows IDs; ascending.
int compareAlphabetical(RowBytes a, RowBytes b, bool namesShown);
// Highest average first; averages that are not numbers come first, in
// descending text order.
int compareByAverage(RowBytes a, RowBytes b);
// Highest score of the column first, drop marks ignored; texts that are not
// numbers come first: letter grades best first, other texts ascending.
int compareByScore(RowBytes a, RowBytes b, int column);
// By section, then by name; ascending.
int compareBySection(RowBytes a, RowBytes b);

// The sort commands, all but the grid copy: each sorts the roster and marks
// the book changed, and returns 1. namesShown is the grid's name/ID toggle.
int alphabetizeCommand(ClassBook& book, bool namesShown);
int rankByAverageCommand(ClassBook& book);
// column is the cursor's score column (0..ncols-1); any other value reports
// "Cursor is not in a score column." and returns 0 with the order unchanged.
int sortByScoreCommand(ClassBook& book, int column, Prompter& prompter);
int groupBySectionCommand(ClassBook& book);

}  // namespace tql::core
