#pragma once
// "Go to score.." (Layout menu): asks for a column number and scrolls the
// grid's score cells to begin at it.

namespace tql::ui {

class App;

// 1 when the grid scrolled; 0 in NameList, for Esc, or for a number that is
// no column ("Invalid Number.").
int goToScoreCommand(App& app);

}  // namespace tql::ui
