#pragma once
// "Average of..." (Stats menu, 203): the averages over the columns the user
// picks in "[ Select Score Columns ]". The pick is remembered in TQL.ADF
// (core/column_selection_file.hpp) and offered again the next time, for the
// columns that still hold entries.

#include "core/score_values.hpp"

namespace tql::ui {

class App;

// "[ Select Score Columns ]": one line per available column, marked ('\xFB')
// when it is in selection; Enter or Space switches a mark. 1 accepted
// (selection holds the marks, columns not listed unselected), 0 cancelled or
// nothing available ("No Scores!" on the status line).
int SelectScoreColumns(App& app, const core::ColumnSelection& available, core::ColumnSelection& selection);

// The command: the columns in use, combined with the file's choice; the
// dialog; on Accept the choice written and the averages computed over it.
// The book is marked changed either way. 1.
int averageOfCommand(App& app);

// Points command 203 at averageOfCommand.
void installColumnSelection(App& app);

}  // namespace tql::ui
