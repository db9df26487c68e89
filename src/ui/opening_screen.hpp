#pragma once
// The screen shown when no gradebook was opened from the command line: the
// program's name and two buttons, "Load File" and "New File".

namespace tql::ui {

class App;

// 1 when a gradebook is open (loaded or newly made), 0 when the user left
// with Esc.
int runOpeningScreen(App& app);

}  // namespace tql::ui
