#pragma once
// Notes (Edit menu, commands 501 to 504): a free text per student and one for
// the whole class, kept in the gradebook's note file (core/note_file.hpp); a
// student's row carries only the number of its note (0: none), which the grid
// shows as '*'.
//
//   installNoteCommands(app);        // 501 502 503 504, on the grid cursor's student
//   editStudentNote(app, student);   // the student data box's Edit button and Alt-N
//   viewStudentNote(app, student);   // its View button and Alt-V
//
// `student` is a roster index. Each function takes the roster access itself
// (roster_sync.hpp), so it may be called between the grid's turns or from a
// dialog shown over the grid; the grid shows the row's note flag afterwards.
//
// Every opening for editing appends a date line to the text ("\nMon Dec 21: ")
// for the new entry; it is saved with the note unless the dialog is left by
// Cancel. Accept writes the note through the note file's replacement and then
// saves the gradebook as Save does, so that the student's note number reaches
// it (every other unsaved change goes with it). A note that cannot be written
// leaves the note file as it was and the dialog open with the text, so nothing
// typed is lost by the failure; Cancel then gives it up. While the dialog is
// open a text that was changed is handed to the rescue (a closed terminal, a
// stopped system), which writes it into the rescue's note file as Accept would.
//
// Results: 1 the operation ran, 0 it did not (no such student, the note file
// unavailable, nothing to show).

#include <cstddef>
#include <string>

#include "platform/clock.hpp"

namespace tql::ui {

class App;

namespace notes {
// What the note editors take: the editor's own limit, and the texts at which
// the length warnings begin.
inline constexpr std::size_t kStudentEditorLimit = 8162;
inline constexpr std::size_t kClassEditorLimit = 24576;
// A student note is read into 8192 characters for viewing; a longer text to be
// edited is cut to 8191, a class text over 24576 to 24575.
inline constexpr std::size_t kStudentBuffer = 8192;
}  // namespace notes

// The line each editing of a note begins with: a line feed, the weekday, the
// month and the day ("%2d"), ':' and a blank; "\nMon Dec 21: ", 13 characters.
std::string noteDateLine(const platform::LocalTime& t);

// The note dialog of the student (8162 characters; Accept, Cancel, Delete).
// Delete asks "Delete note?" and takes the note out of the note file.
int editStudentNote(App& app, int student);
// "[ name ]" over the student's note, read only; "No note available." when the
// student has none, "Error: can't load note." when it cannot be read.
int viewStudentNote(App& app, int student);
// The class note's dialog (24576 characters; Accept, Cancel).
int editClassNote(App& app);
// "[ Class Note ]", read only; "Error: can't load class note." when it cannot be read.
int viewClassNote(App& app);

// Points commands 501 to 504 at the functions above, for the student under
// the grid's cursor.
void installNoteCommands(App& app);

}  // namespace tql::ui
