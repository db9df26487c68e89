#pragma once
// Adding and deleting students (Roster menu, commands 307 to 309). The
// dialogs work on the roster, which holds the whole class whenever a command
// runs (roster_sync.hpp). New students go to the end of
// the roster in the order typed. Results: 1 done, 0 refused or cancelled.

namespace tql::ui {

class App;

// "[ Add Students ]": up to 50 lines (fewer as the roster nears 2000) of name,
// ID number and section. On Accept every line with a name or an ID becomes a
// student, whatever its section. Accepted or not, rows without content are
// then removed from the roster. "Too many students!" when it is full.
int addNewStudents(App& app);

// "[ Add Student ]": one name, ID number and section; an entry without name
// and ID adds nothing. "Too many students!" when the roster is full.
int addOneStudent(App& app);

// Asks to delete the student under the grid cursor; "Do it" removes the
// student's note from the note file, then the row. A note file that is there
// but cannot be rewritten keeps the student (-1, after the note file's message).
int deleteStudent(App& app);

// Points commands 307, 308 and 309 at the dialogs above.
void installRosterDialogs(App& app);

}  // namespace tql::ui
