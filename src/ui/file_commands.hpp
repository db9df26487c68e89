#pragma once
// The File menu's commands on gradebook files, and the opening screen's two
// buttons: each runs its dialog, then core's operation (core/book_files.hpp),
// and shows the outcome on the grid and the status line. Results follow the
// program's rule: 1 done, 0 cancelled or refused, -1 a failure.
//
// A load reads the file into a gradebook of its own and takes its place only
// when it is complete: after a load that fails (a wrong password given up, a
// conversion declined, an unreadable file) the previous gradebook and its
// names are still open, so a file that failed to load can never be saved over.
//
//   installFileCommands(app);                       // 101 102 103 109 110 111 112
//   newGradebookCommand(app, false);                // the opening screen's "New File"
//   loadGradebookCommand(app, false);               // its "Load File"
//   loadGradebookByNameCommand(app, "CLASS1.TQL");  // a name from the command line

#include <string_view>

namespace tql::ui {

class App;
struct FileContext;

// "[ New File ]", then a new, empty gradebook under that name. With askSave
// ("New file", 103) the grid is stored first, a changed class is offered
// "Save current file first?" (Esc ends the command) and the grid shows the new
// gradebook afterwards.
int newGradebookCommand(FileContext& ctx, bool askSave);
// "[ Load File ]", then the chosen gradebook is loaded; askSave as above (102).
int loadGradebookCommand(FileContext& ctx, bool askSave);
// The named gradebook is loaded, without dialogs (the command line).
int loadGradebookByNameCommand(FileContext& ctx, std::string_view name);
// 101: the gradebook written to its own file. 1 saved, -1 not.
int saveCommand(FileContext& ctx);
// 109: "[ New File Name ]", then saved under that name, the notes copied beside it.
int saveAsCommand(FileContext& ctx);
// 110: "[ Write Names ]", then the roster alone written to that name.
int writeNamesCommand(FileContext& ctx);
// 112: "[ Password Protection ]".
int passwordProtectionCommand(FileContext& ctx);

// The same, with the program's context (fileContextOf).
int newGradebookCommand(App& app, bool askSave);
int loadGradebookCommand(App& app, bool askSave);
int loadGradebookByNameCommand(App& app, std::string_view name);
int saveGradebookCommand(App& app);

// Sets the handlers of 101, 102, 103, 109, 110, 111 and 112 in app.commands,
// and the password dialog of app.prompter.
void installFileCommands(App& app);

}  // namespace tql::ui
