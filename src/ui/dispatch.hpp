#pragma once
// Carrying out the command the grid or the menu bar chose, and the commands
// the shell owns.

#include "core/gradebook_file.hpp"
#include "ui/commands.hpp"

namespace tql::ui {

class App;

// Carries out what the grid's turn chose: 99 first runs the menu bar and takes
// the code picked there; then the command table. The command's result.
int dispatchCommand(App& app, Choice choice);
inline int dispatchCommand(App& app, CommandCode code) { return dispatchCommand(app, Choice{code}); }

// Puts the handlers of every command that exists into app.commands (the rest
// keep "Not Yet Available").
void installCommands(App& app);

// The file services and the prompter, as the gradebook file code takes them.
core::BookIo bookIo(App& app);

// "Save & Quit": quits only when the save succeeds. 1.
int saveAndQuit(App& app);
// "Exit": quits at once when nothing changed; otherwise asks "Save file
// first?" (YES saves and quits only when the save succeeds, NO quits, Esc
// stays). 1.
int exitProgram(App& app);

}  // namespace tql::ui
