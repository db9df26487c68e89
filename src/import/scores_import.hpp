#pragma once
// A sheet of scores (score_sheet.hpp) into the class: each score column
// becomes a new column of the gradebook at the next free one, through core's
// column change (core::fillColumn), so that the class takes it as it takes
// Enter scores.
//
// Rows are matched to students by the ID first, then by the name (the case
// of the letters, their accents and the blanks aside: student_match.hpp)
// where the row or the student has no ID. A row that matches no student, or
// several, and the rows of a student matched twice, are named and their
// scores are not written; Canvas's test student is left out with a line.
// A cell is stored as the grid stores one typed: a number right-justified
// in six characters (rounded to the grid's five: 8.333333 is 8.333), a letter grade
// where the grid puts it, anything else marked E as the grid marks it, and
// named.

#include <string>
#include <vector>

#include "core/classbook.hpp"
#include "core/errors.hpp"
#include "import/score_sheet.hpp"
#include "platform/clock.hpp"

namespace tql::import {

struct ScoresApplied {
    // None when the scores are in the class; else why nothing was changed.
    core::Error error = core::Error::None;
    std::string why;                    // the error in the command line's words
    std::vector<std::string> warnings;  // UTF-8, one line each
    std::vector<int> columns;           // where the score columns went, from 0
    int students = 0;                   // whose scores were written
    int rowsNotWritten = 0;             // rows matched to nobody, to several, or twice
};

// Checks everything first: nothing is changed when the class has not free
// columns enough or no row is one of its students.
ScoresApplied applyScores(core::ClassBook& book, const ScoreSheet& sheet, const platform::LocalTime& today);

// A score of the sheet as the cell stores it (numbers and letters as typed
// in the grid); marked is set for what the grid would mark E.
std::string storedScore(std::string_view score, bool letters, bool& marked);

}  // namespace tql::import
