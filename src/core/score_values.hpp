#pragma once
// How a score cell is read. Every part of grading reads cells by these rules,
// so that averaging, dropping, statistics and sorting agree on what a cell holds.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/classbook.hpp"
#include "core/letter_grades.hpp"

namespace tql::core {

// The number at the start of a text, read like the "%f" conversion: leading
// white space skipped, an optional sign, digits with an optional decimal point
// (at least one digit), the rest of the text ignored. False when no number
// starts the text.
//
// Deliberately narrower than strtod: "inf", "nan", hexadecimal and exponent
// forms ("1e2" reads as 1) are not numbers. A six-character cell can then hold
// nothing beyond 999999, so no typed text can push a sum to infinity and poison
// the class's averages and statistics. A decimal too large for the type (only
// possible in long texts) is not a number either.
//
// Locale-independent and allocation-free; results are correctly rounded.
bool readNumber(std::string_view text, float& value);
bool readNumber(std::string_view text, double& value);

// The marks a score entry may start with: starred, error, dropped high or low,
// excluded.
bool isEntryMark(char c);

// A typed entry for a numeric score cell, checked the same wherever one is
// typed (the grid, the score lists, the student data box): right-aligned in six
// characters, it is kept when it starts with a blank or a mark. Otherwise, and
// when a number at its start is followed by anything but one '*', 'H' or 'L'
// ("8o", "1a", "18 R", which would be read as the number alone), its first
// character becomes 'E' and marked is set: the entry is stored, and read as an
// error. Marks in front of a number ("L85.25", "  L=85") are kept as they are.
std::string checkNumericEntry(std::string_view text, bool& marked);

// A typed entry for a letter score cell, checked the same wherever one is
// typed or imported: right-aligned in six characters; a lone letter stands in
// the fifth position, where a letter with a sign has its letter, and the
// grade letters a to f are made capitals. An entry that starts with anything
// but a blank or a mark gets 'E' as its first character, and marked is set.
std::string checkLetterEntry(std::string_view text, bool& marked);

// The readings of one score cell, in the order in which they are tested.
enum class ScoreCellKind : std::uint8_t {
    ScoreValue,       // a number (numeric column) or a letter grade (letter column)
    ScoreStarred,     // holds '*': the average cannot be formed yet
    ScoreDropped,     // holds a drop marker 'H' or 'L'
    ScoreExcluded,    // holds 'X' or 'x': left out, made up in proportion
    ScoreUnreadable,  // anything else, a blank cell included
};

// Classifies the cell text (its first 6 characters). For ScoreValue, score is
// the number read or the grade points of the letter grade.
ScoreCellKind classifyScoreCell(std::string_view cell, bool letterColumn, const LetterGradeTable& grades,
                                float& score);

// One flag per score column; nonzero means the column takes part.
using ColumnSelection = std::vector<std::int16_t>;

// 1 for every score column in which some student has a cell with a character
// other than a blank, 0 for the others; book.columnCount() entries.
ColumnSelection ColumnsInUse(const ClassBook& book);

// The points possible of a column as averaging and dropping use them: the
// column's points, or the top grade points for a letter column.
float columnPoints(const ScoreInfo& info, const LetterGradeTable& grades);

}  // namespace tql::core
