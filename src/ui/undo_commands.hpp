#pragma once
// Ctrl-Z and Ctrl-Y in the grid: the last change to the class taken back, or
// done again, with a line on the status line that names it.

namespace tql::ui {

class App;

int undoCommand(App& app);
int redoCommand(App& app);

// Points cmd::Undo and cmd::Redo at them.
void installUndoCommands(App& app);

}  // namespace tql::ui
