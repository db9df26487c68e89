#pragma once
// Creating, loading and saving gradebooks, writing a names-only copy, and the
// rescue save: what the File menu, the opening screen, the command line and
// the emergency exits do with files. The dialogs are the caller's: each
// operation takes the name (or the answer) the user gave.
//
// Results follow the program's rule: 1 done, 0 refused or cancelled, -1 a
// failure; every refusal and failure has told the user through io.prompter.
//
// Files of a gradebook NAME, all in its directory: NAME.tql (the gradebook),
// NAME.tqn (its notes), NAME.bkh (the file as last loaded), NAME.tq2 (an old
// file before conversion), NAME.bkn (the note file before its last change).

#include <optional>
#include <string>
#include <string_view>

#include "core/file_names.hpp"
#include "core/gradebook_file.hpp"

namespace tql::platform {
class Clock;
struct LockOwner;
}  // namespace tql::platform

namespace tql::core {

class ClassBook;

// The gradebook a typed name stands for, by the one rule of every way a
// gradebook is named (the load dialog, the command line, an export): ".tql"
// added to a name without an extension. Nothing for a name with another
// extension ("File extension must be .TQL!").
std::optional<NameParts> gradebookNameOf(std::string_view name, const platform::Drives& drives);

// Checks a typed name and, when every check passes, makes it the book's
// BookFile (path, notePath beside it, stamp now). An empty extension becomes
// ".tql"; any other than .TQL is refused. Opening (create false) needs an
// existing file we may write, not reached through a link another user made;
// creating needs a name not in use in any form (a file of no bytes that no
// running program holds is no gradebook: it is removed), proves the
// gradebook file can be made (and removes it again) and makes the empty note
// file. 1 bound; 0 refused, and then nothing of the BookFile has changed.
int bindFileName(BookIo& io, ClassBook& book, bool create, std::string_view name);

// What "Save current file first?" leads to, given its answer (1 yes, 0 no,
// -1 cancel); the caller asks it when book.changed is set, after storing the
// grid. Yes writes the gradebook and brings the note file in line, without
// status messages, whatever the outcome, except that the user would not
// overwrite a file changed on disk. 0 when the operation is to stop (cancel,
// or that NO), else 1.
int answerSaveFirst(BookIo& io, ClassBook& book, int answer);

// A new, empty gradebook under name with this many score columns. Refused by
// bindFileName: 0, and the open gradebook, its rows and both column counts
// stay. Otherwise the counts take columns, the roster is emptied, every setting
// is the new-gradebook value and changed is set; the cipher state stays. 1.
int newGradebook(BookIo& io, ClassBook& book, std::string_view name, int columns);

// Loads the gradebook the user named (chosen in the load dialog or given on the
// command line): binds it, puts back what an unfinished in-place save of it
// kept in its rollback copy (saying so), reads it, deletes the blank rows and
// brings the note file in line. 1 loaded; 0 refused by bindFileName, or the
// file holds no byte (removed, "Can't locate file. "); -1 the file was not
// read (or its rollback copy could not be put back: the copy is named).
// The file is read into a book of its own that takes the place of this one
// only when the load is complete: after 0 or -1 the open gradebook, its names,
// its rows and its protection are exactly as before (at start-up: still no
// gradebook), so a file that failed to load can never be saved over.
int loadGradebookByName(BookIo& io, ClassBook& book, std::string_view name);

// Writes the book to its own file, then brings the note file in line. Status
// "Encrypted and saving file..." or "Saving file...", then "File encrypted and
// saved." / "File saved." or "FILE ERROR!". 1 saved (also when there is no
// gradebook to save), -1 not. The caller stores the grid first.
int saveGradebook(BookIo& io, ClassBook& book);

// Binds the book to a new name (as a new file), writes it there and copies the
// old note file over the new, empty one. 1 saved; 0 refused (the old names
// stay), or the write or the note copy failed ("FILE ERROR!"; the book is then
// bound to the new name).
int saveGradebookAs(BookIo& io, ClassBook& book, std::string_view name);

// Writes the roster alone to a new gradebook file, with an empty note file
// beside it, asking "File exists! Overwrite?" first when the name is taken.
// The open gradebook, its names and changed are not touched. 1 written, 0 not.
int writeNames(BookIo& io, const ClassBook& book, std::string_view name);

// The last save before the program has to stop (out of memory, the terminal
// gone, the system shutting down): binds the book to a name of its own,
// "save<n>.tql" in tmpDirectory (the TMP variable; "" when unset) when it is a
// directory that takes the file, else in the current directory, and writes
// it. "save<n>.$$$" is made beside it and kept, so a later rescue takes
// another number. Shows "File Saved as SAVExxxx.TQL" or "FILE ERROR!". Needs
// nobody to answer: works with a SilentPrompter. 1; 0 when there was nothing
// to rescue (no gradebook bound, or changed clear): then nothing is made or
// shown.
int rescueSave(BookIo& io, ClassBook& book, std::string_view tmpDirectory);

// What the user is told of a gradebook whose lock another program holds:
// "File in use by ann@school" and "since 12/21/2026 10:30a", or "File in use
// by another program." alone when the lock names nobody.
struct FileInUse {
    std::string who;
    std::string since;  // empty when the lock names nobody
};
FileInUse fileInUse(const platform::LockOwner& holder, const platform::Clock& clock);

}  // namespace tql::core
