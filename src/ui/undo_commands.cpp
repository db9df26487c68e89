#include "ui/undo_commands.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/change.hpp"
#include "core/note_file.hpp"
#include "ui/app.hpp"
#include "ui/dispatch.hpp"
#include "ui/status_line.hpp"

namespace tql::ui {

namespace {

// The note file is outside undo: it was written when the student was deleted.
// A student an undo brings back whose note is no longer in the file comes back
// without it, so that the row points at no note of someone else's.
bool withoutLostNotes(App& app, int countBefore)
{
    core::ClassBook& book = app.book;
    const core::RosterGrid& roster = book.roster;
    if (roster.count() <= countBefore || !app.os.files || !app.os.clock || !app.os.drives) return false;
    bool anyNote = false;
    for (int i = 0; i < roster.count() && !anyNote; ++i) anyNote = roster.getNoteNumber(i) > 0;
    if (!anyNote) return false;
    core::BookIo io = bookIo(app);
    std::optional<std::vector<int>> inFile = core::NoteFile(io, book).noteNumbersInFile();
    if (!inFile) return false;
    core::ChangeBuilder cleared(book, "Note of a student brought back");
    for (int i = 0; i < roster.count(); ++i) {
        const int n = roster.getNoteNumber(i);
        if (n > 0 && std::find(inFile->begin(), inFile->end(), n) == inFile->end()) cleared.setNoteNumber(i, 0);
    }
    const core::Change change = cleared.take();
    if (change.empty()) return false;
    // Part of the undo: it is not a step of its own, and the deletion cannot
    // be done again over the changed row.
    book.apply(change, core::ChangeOrigin::Undo);
    app.history.forgetRedo();
    return true;
}

}  // namespace

int undoCommand(App& app)
{
    const int before = app.book.roster.count();
    const std::optional<std::string> undone = app.history.undo(app.book);
    if (!undone) {
        app.status.message("Nothing to undo.", core::StatusKind::Alert);
        return 0;
    }
    const bool noteLost = withoutLostNotes(app, before);
    app.status.message("Undone: " + *undone + (noteLost ? " (without the note)" : ""),
                  core::StatusKind::Notice);
    return 1;
}

int redoCommand(App& app)
{
    const std::optional<std::string> redone = app.history.redo(app.book);
    if (!redone) {
        app.status.message("Nothing to redo.", core::StatusKind::Alert);
        return 0;
    }
    app.status.message("Redone: " + *redone, core::StatusKind::Notice);
    return 1;
}

void installUndoCommands(App& app)
{
    app.commands.set(cmd::Undo, undoCommand);
    app.commands.set(cmd::Redo, redoCommand);
}

}  // namespace tql::ui
