#pragma once
// The student data box (command 800: "Student data" in the Layout menu, F2,
// Enter in NameList, a double click): one student at a time with every score
// beside its column's title, date and points/weight, over the grade grid.
// The name, the ID number, the letter grade and the scores are edited with the
// grid's cell rules (ui/cell_entry.hpp); Next and Prev (PgDn, PgUp) store the
// student and step to the next or previous one, and the grid's cursor follows,
// so that after Done it stands on the last student shown; Undo gives up the
// edits since the student was last stored. The student's note (Edit, Alt+N;
// View, Alt+V), "Compute average" (Alt+C) and the student's page of the
// Distributions screen (Alt+D) are at hand without leaving the box; Alt+Q
// closes it and is then taken as the grid's Save & Quit.
//
// It runs inside a roster access, so it may open from inside the grid's turn:
// the roster holds the grid's edits when it opens, and the grid shows every
// student the box stores. What is typed in it is handed to the rescue.

#include <string>

#include "core/classbook.hpp"

namespace tql::ui {

class App;

// The box on roster row `student`; 1 when it was closed, 0 when there is no
// such student.
int openStudentBox(App& app, int student);

// A column's points/weight text as the box shows it beside the column's
// scores: empty for a column at its defaults; otherwise the points ("/50 ")
// for the point-summing methods, and points and weight ("/50 x  2") for the
// weighted ones, a letter-grade column showing only its weight ("x  2") or
// nothing.
std::string pointsWeightText(const core::ScoreInfo& info, std::int16_t method);

// Points command 800 at the box, on the student under the grid's cursor.
void installStudentBox(App& app);

}  // namespace tql::ui
