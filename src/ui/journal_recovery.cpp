#include "ui/journal_recovery.hpp"

#include <string>

#include "core/cipher.hpp"
#include "core/journal_recovery.hpp"
#include "core/text.hpp"
#include "ui/app.hpp"
#include "ui/status_line.hpp"
#include "ui/ui_prompter.hpp"

namespace tql::ui {

namespace {

constexpr std::size_t kBoxLine = 36;

// The journal goes aside under a dated name, and the box names it.
void keepAside(App& app, const std::string& journal)
{
    const std::string aside = core::keepJournalAside(*app.os.files, journal, *app.os.clock);
    if (aside.empty()) return;
    app.prompter.message("Unsaved changes kept as", core::shortPath(aside, kBoxLine));
}

}  // namespace

void offerRecovery(App& app)
{
    if (!app.os.files || !app.os.clock) return;
    platform::FileSystem& files = *app.os.files;
    core::ClassBook& book = app.book;
    const core::FoundJournal found = core::inspectJournal(files, book.bookFile.path);
    switch (found.verdict) {
    case core::JournalVerdict::None: return;
    case core::JournalVerdict::Saved:
        // A save put these changes in the file just before the session ended.
        files.remove(found.path);
        return;
    case core::JournalVerdict::Garbled:
        app.prompter.message("Unsaved changes of this file", "cannot be read.");
        keepAside(app, found.path);
        return;
    case core::JournalVerdict::Changed:
        app.prompter.message("File changed since its unsaved", "changes were made: not applied.");
        keepAside(app, found.path);
        return;
    case core::JournalVerdict::Fits: break;
    }

    const core::JournalBase& base = found.contents->base;
    // The session the journal comes from may have protected the class, or
    // taken its protection away; the changes are read under that.
    core::CipherState cipher = book.cipher;
    if (base.enciphered && !(book.cipher.isOn() && book.cipher.checkValue() == base.checkValue)) {
        core::CipherState asked;
        if (!app.prompter.askPassword(base.checkValue, asked)) {
            keepAside(app, found.path);
            return;
        }
        cipher = asked;
    }
    if (app.prompter.askYesNo("Recover unsaved changes?") != 1) {
        keepAside(app, found.path);
        return;
    }
    std::vector<core::Change> changes = core::journalChanges(*found.contents, cipher);
    const bool cut = found.contents->cut || changes.size() < found.contents->changes.size();
    app.journal.setRecording(false);
    const core::Replayed replayed = core::replayJournal(book, changes, cut);
    app.journal.setRecording(true);
    if (base.enciphered)
        book.cipher = cipher;
    else
        book.cipher.turnOff();
    book.markChanged();
    // The journal goes on from here, without what could not be read: the
    // changes not applied are cut off in place, not the rest copied.
    changes.erase(changes.begin() + static_cast<std::ptrdiff_t>(replayed.applied), changes.end());
    app.journal.resume(found.path, base, changes);
    const std::size_t n = replayed.applied;
    std::string text = core::format(n == 1 ? "%zu change recovered." : "%zu changes recovered.", n);
    if (!replayed.whole) text += " The rest was damaged.";
    const core::StatusKind kind = replayed.whole ? core::StatusKind::Progress : core::StatusKind::Alert;
    if (app.status.message(text, kind) == 0) {
        app.shell.pendingStatus = text;
        app.shell.pendingStatusKind = kind;
    }
}

void dropUnsavedChanges(App& app) { app.journal.discardUnsaved(); }

}  // namespace tql::ui
