#include "core/book_files.hpp"

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>

#include "core/classbook.hpp"
#include "core/file_names.hpp"
#include "core/note_file.hpp"
#include "core/number_scanner.hpp"
#include "core/prompter.hpp"
#include "core/text.hpp"
#include "platform/clock.hpp"
#include "platform/file_lock.hpp"
#include "platform/files.hpp"

namespace tql::core {

namespace {

// A save that failed, on the status line.
void tellSaveFailed(BookIo& io) { io.prompter.status(errorText(Error::SaveFailed).line1, StatusKind::Alert); }

// The typed name split, with ".tql" for a missing extension. Empty when the
// extension is wrong or a floppy drive is not ready (after the message).
std::optional<NameParts> checkedName(BookIo& io, std::string_view name)
{
    std::optional<NameParts> named = gradebookNameOf(name, io.drives);
    if (!named) {
        io.prompter.error(Error::WrongExtension);
        return std::nullopt;
    }
    NameParts& parts = *named;
    if (parts.onFloppy() && !io.prompter.floppyReady(parts.driveLetter())) {
        io.prompter.error(Error::CantOpenName);
        return std::nullopt;
    }
    return named;
}

// Makes "save<n>.$$$" in directory, the first number whose rescue names are
// all free, and keeps it. A name taken in any form, a link that leads nowhere
// included, is not free: in a shared directory it may be another's trap. The
// name without its extension, or "" when the directory takes no new file.
std::string reserveRescueName(platform::FileSystem& files, std::string_view directory)
{
    for (int n = 0; n < 100000; ++n) {
        std::string base = inDirectory(directory, format("save%d", n));
        if (files.linkStatus(base + ".tql") || files.linkStatus(base + ".tqn")) continue;
        if (auto made = files.open(base + ".$$$", platform::OpenMode::Create)) {
            if (made->close()) return base;
        }
        if (files.lastError() != EEXIST) return {};
    }
    return {};
}

// The lock of path, taken before the name is bound: false when another program
// has the file open (after the message saying who, and since when). Where no
// lock can be made the file is used without one.
bool lockName(BookIo& io, const std::string& path)
{
    platform::LockOwner holder;
    if (io.files.locks().acquire(path, io.clock.now(), &holder) != platform::LockResult::InUse) return true;
    const FileInUse inUse = fileInUse(holder, io.clock);
    io.prompter.report(Error::FileInUse, {inUse.who, inUse.since});
    return false;
}

// The lock of a name the book did not keep (or no longer has) goes.
void unlockUnless(BookIo& io, const std::string& path, const std::string& kept)
{
    if (!path.empty() && path != kept) io.files.locks().release(path);
}

// Replacements left by a program that was killed while it saved this
// gradebook or one of its companions (".NAME.<pid>-<n>~"). Only while its
// lock is ours: then nobody else can be saving it.
void removeLeftovers(BookIo& io, const std::string& path)
{
    if (!io.files.locks().holds(path)) return;
    const std::string target = io.files.target(path);
    const std::string directory = platform::directoryPart(target);
    std::vector<std::string> names{platform::namePart(target)};
    for (std::string_view extension : {".tqn", ".bkh", ".bkn", ".tq2"})
        names.push_back(companionPath(names.front(), extension));
    auto entries = io.files.list(directory.empty() ? "." : directory);
    if (!entries) return;
    for (const platform::DirEntry& entry : *entries) {
        const bool leftover = !entry.isDirectory && std::any_of(names.begin(), names.end(), [&](const std::string& of) {
            return platform::isReplacementName(entry.name, of);
        });
        if (leftover) io.files.remove(inDirectory(directory, entry.name));
    }
}

// An in-place save of the gradebook, its notes or a backup that did not
// finish left the old file whole in its rollback copy: it is put back before
// anything reads the file. Only while its lock is ours. False when a copy
// could not be put back (the user is told where it is): the file is not to be
// read then.
bool undoUnfinishedSaves(BookIo& io, const std::string& path)
{
    if (!io.files.locks().holds(path)) return true;
    for (const std::string& file : filesOfGradebook(path)) {
        const platform::FileSystem::UnfinishedWrite undone = io.files.undoUnfinishedWrite(file);
        using Outcome = platform::FileSystem::UnfinishedWrite::Outcome;
        if (undone.outcome == Outcome::PutBack) {
            io.prompter.message("The last save did not finish:", "the file before it is put back.");
        } else if (undone.outcome == Outcome::Failed) {
            io.prompter.message("The old file is kept as", shortPath(undone.copy, 36));
            return false;
        }
    }
    return true;
}

// A file of no bytes that no running program holds is no gradebook: a program
// killed while it proved that a new name could be made (New, Save As) left it.
bool isEmptyFile(const std::optional<platform::RawStat>& st) { return st && st->isRegular && st->size == 0; }

// The empty file at path goes once the name's lock is ours, unless it is a
// gradebook an unfinished save emptied (its rollback copy puts it back). 1
// removed, with the lock held; 0 not such a file; -1 another program holds
// the name (it was said).
int removeStray(BookIo& io, const std::string& path, const std::string& kept)
{
    if (!lockName(io, path)) return -1;
    if (undoUnfinishedSaves(io, path) && isEmptyFile(io.files.linkStatus(path)) &&
        io.files.remove(path))
        return 1;
    unlockUnless(io, path, kept);
    return 0;
}

// True unless the gradebook file says it is enciphered (version 300 with the
// flag set); a file that cannot be read counts as plain.
bool plainGradebook(platform::FileSystem& files, const std::string& path)
{
    auto file = files.open(path, platform::OpenMode::Read);
    if (!file) return true;
    char head[512];
    const long n = file->read(head, sizeof head);
    if (n <= 0) return true;
    std::string_view text(head, static_cast<std::size_t>(n));
    // The first line that is no heading.
    while (!text.empty() && text.front() == '#') {
        const std::size_t end = text.find('\n');
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    long long version = 0, stamp = 0, enciphered = 0;
    NumberScanner line(text.substr(0, text.find('\n')));
    return !(line.integer(version) && line.integer(stamp) && line.integer(enciphered)) ||
           version != kGradebookVersion || enciphered == 0;
}

// After a protected save: the backups must not keep the class in the clear.
// Each is written again enciphered, with the same content, or removed.
void protectBackups(BookIo& io, const ClassBook& book)
{
    bool removed = false;
    const std::string bkh = companionPath(book.bookFile.path, ".bkh");
    if (io.files.exists(bkh) && plainGradebook(io.files, bkh)) {
        bool rewritten = false;
        try {
            SilentPrompter quiet;
            BookIo silent{io.files, io.clock, io.drives, quiet};
            ClassBook copy;
            copy.bookFile.path = bkh;
            if (readGradebook(silent, copy, ReadMode::Inspect) == 1) {
                copy.cipher = book.cipher;
                rewritten = writeGradebook(silent, copy) == 1;
            }
        } catch (const std::bad_alloc&) {
        }
        if (!rewritten) removed = io.files.remove(bkh) || removed;
    }
    const std::string bkn = companionPath(book.bookFile.notePath, ".bkn");
    if (io.files.exists(bkn) && !NoteFile::encipherCopy(io.files, bkn, book.cipher))
        removed = io.files.remove(bkn) || removed;
    if (removed) io.prompter.status("Backups in the clear removed.", StatusKind::Notice);
}

// Writes the gradebook and brings its notes in line (writeGradebook's
// result). Under protection the notes go first: a gradebook left plain by a
// kill or a failed write keeps readable notes (their key is fixed), while one
// enciphered never stands beside notes in the clear.
int writeWithNotes(BookIo& io, ClassBook& book)
{
    const bool enciphered = book.cipher.isOn();
    if (enciphered) NoteFile(io, book).syncNoteFile();
    const int written = writeGradebook(io, book);
    if (written != 0 && !enciphered) NoteFile(io, book).syncNoteFile();
    return written;
}

}  // namespace

std::optional<NameParts> gradebookNameOf(std::string_view name, const platform::Drives& drives)
{
    NameParts parts = splitName(name, drives);
    if (parts.extension.empty()) parts.extension = ".tql";
    if (!platform::equalsIgnoringCase(parts.extension, ".tql")) return std::nullopt;
    return parts;
}

int bindFileName(BookIo& io, ClassBook& book, bool create, std::string_view name)
{
    std::optional<NameParts> parts = checkedName(io, name);
    if (!parts) return 0;
    platform::FileSystem& files = io.files;
    const std::string path = files.resolve(parts->joined());
    const std::string notePath = companionPath(path, ".tqn");
    if (!create) {
        if (!files.exists(path)) {
            io.prompter.error(Error::CantLocateFile);
            return 0;
        }
        // A gradebook or notes reached through a link that someone else made
        // may be any file of the user's, which the load's copies would
        // carry into the link's directory.
        if (!files.isWritable(path) || files.leadsThroughOthersLink(path) || files.leadsThroughOthersLink(notePath)) {
            io.prompter.error(Error::CantAccessFile);
            return 0;
        }
    } else if (const std::optional<platform::RawStat> there = files.linkStatus(path)) {
        const int stray = isEmptyFile(there) ? removeStray(io, path, book.bookFile.path) : 0;
        if (stray < 0) return 0;
        if (stray == 0) {
            io.prompter.error(Error::FileAlreadyExists);
            return 0;
        }
    }
    // Before anything is made: not even a new name's note file is touched while
    // another program has that name open.
    if (!lockName(io, path)) return 0;
    try {
        if (create) {
            // The gradebook itself is written at the first save; making it now
            // proves that it can be.
            auto probe = files.open(path, platform::OpenMode::Create);
            const bool made = probe && probe->close();
            if (made) files.remove(path);
            if (!made || !NoteFile::createEmpty(files, notePath, book.cipher.isOn(), book.bookFile.permissions)) {
                unlockUnless(io, path, book.bookFile.path);
                io.prompter.error(Error::CantOpenName);
                return 0;
            }
        }
        BookFile bound = book.bookFile;
        bound.path = path;
        bound.notePath = notePath;
        bound.stamp = static_cast<std::int32_t>(io.clock.now());
        bound.onDisk = files.identity(path);
        bound.partlyRead = false;
        book.bookFile = std::move(bound);
    } catch (const std::bad_alloc&) {
        unlockUnless(io, path, book.bookFile.path);
        throw;
    }
    return 1;
}

int answerSaveFirst(BookIo& io, ClassBook& book, int answer)
{
    if (answer < 0) return 0;
    if (answer == 1) {
        // Not overwriting a file someone else changed keeps the class here:
        // going on would throw it away.
        const int written = writeWithNotes(io, book);
        if (written == 0) return 0;
        if (written == 1 && book.cipher.isOn()) protectBackups(io, book);
    }
    return 1;
}

int newGradebook(BookIo& io, ClassBook& book, std::string_view name, int columns)
{
    if (columns < 1 || columns > kMaxColumns) return 0;
    const std::string oldPath = book.bookFile.path;
    // A new class's files are made as any new file is.
    const std::optional<unsigned> oldPermissions = book.bookFile.permissions;
    book.bookFile.permissions.reset();
    if (bindFileName(io, book, true, name) != 1) {
        book.bookFile.permissions = oldPermissions;
        return 0;
    }
    unlockUnless(io, oldPath, book.bookFile.path);
    book.makeNew(columns);
    return 1;
}

int loadGradebookByName(BookIo& io, ClassBook& book, std::string_view name)
{
    std::string oldPath;
    try {
        oldPath = book.bookFile.path;
        // Everything the reader leaves alone (the protection of a converted
        // file, for one) carries over from the open book, as it would if the
        // file were read into it.
        ClassBook fresh = book;
        if (bindFileName(io, fresh, false, name) != 1) return 0;
        // Until the load is complete the new name's lock is not the book's:
        // a load that fails, however, lets it go.
        struct PendingLock {
            BookIo& io;
            const std::string& path;
            const std::string& kept;
            bool loaded = false;
            ~PendingLock()
            {
                try {
                    if (!loaded) unlockUnless(io, path, kept);
                } catch (const std::bad_alloc&) {
                }
            }
        } pending{io, fresh.bookFile.path, oldPath};
        removeLeftovers(io, fresh.bookFile.path);
        if (!undoUnfinishedSaves(io, fresh.bookFile.path)) return -1;
        if (io.files.locks().holds(fresh.bookFile.path) && isEmptyFile(io.files.linkStatus(fresh.bookFile.path))) {
            // No gradebook: what a killed New or Save As left, and nothing to load.
            io.files.remove(fresh.bookFile.path);
            io.prompter.error(Error::CantLocateFile);
            return 0;
        }
        fresh.clearRoster();
        if (readGradebook(io, fresh) != 1) return -1;
        fresh.roster.deleteBlankRows();
        pending.loaded = true;
        book = std::move(fresh);
        book.replaced();
    } catch (const std::bad_alloc&) {
        return -1;
    }
    try {
        unlockUnless(io, oldPath, book.bookFile.path);
    } catch (const std::bad_alloc&) {
        // Held a little longer: released at the latest when the program ends.
    }
    NoteFile(io, book).syncNoteFile();
    // A protected class's backups may still be plain (a protect save that was
    // killed, or could not rewrite the notes): they follow the gradebook now.
    if (book.cipher.isOn()) protectBackups(io, book);
    return 1;
}

int saveGradebook(BookIo& io, ClassBook& book)
{
    if (!book.roster.created()) return 1;
    const bool enciphered = book.cipher.isOn();
    io.prompter.status(enciphered ? "Encrypted and saving file..." : "Saving file...", StatusKind::Progress);
    const int written = writeWithNotes(io, book);
    if (written == 0) {
        // The user would not overwrite the file: nothing is saved, nothing failed.
        io.prompter.status("File NOT saved.", StatusKind::Notice);
        return -1;
    }
    if (written == 1) {
        io.prompter.status(enciphered ? "File encrypted and saved." : "File saved.", StatusKind::Progress);
        if (enciphered) protectBackups(io, book);
    } else {
        tellSaveFailed(io);
    }
    return written == 1 ? 1 : -1;
}

int saveGradebookAs(BookIo& io, ClassBook& book, std::string_view name)
{
    const BookFile oldFile = book.bookFile;
    if (bindFileName(io, book, true, name) != 1) return 0;
    if (!book.roster.created()) {
        unlockUnless(io, oldFile.path, book.bookFile.path);
        return 1;
    }
    io.prompter.status("Saving file...", StatusKind::Progress);
    // The notes first: whenever the program stops, the new gradebook is
    // never there without them (at worst the notes are there without it).
    if (!copyFile(io.files, oldFile.notePath, book.bookFile.notePath)) {
        io.prompter.error(Error::UnableToCopyNoteFile);
        tellSaveFailed(io);
        if (io.files.exists(oldFile.notePath)) {
            // Notes that could not be copied must not be left behind
            // empty beside the class: the book keeps its old names.
            io.files.remove(book.bookFile.notePath);
            unlockUnless(io, book.bookFile.path, oldFile.path);
            book.bookFile = oldFile;
            return 0;
        }
        // No notes to copy: the class is written all the same.
        writeGradebook(io, book);
        unlockUnless(io, oldFile.path, book.bookFile.path);
        return 0;
    }
    const bool written = writeGradebook(io, book) == 1;
    unlockUnless(io, oldFile.path, book.bookFile.path);
    if (!written) {
        tellSaveFailed(io);
        return 0;
    }
    // The gradebook was just written under the current protection; its
    // notes must not stay behind in the clear (or enciphered after
    // protection was turned off) until some later save.
    NoteFile(io, book).syncNoteFile();
    io.prompter.status("File Saved.", StatusKind::Progress);
    return 1;
}

int writeNames(BookIo& io, const ClassBook& book, std::string_view name)
{
    io.prompter.status("Writing file...", StatusKind::Progress);
    std::optional<NameParts> parts = checkedName(io, name);
    if (!parts) return 0;
    const std::string path = io.files.resolve(parts->joined());
    // Over its own file the names would empty the open class's notes and leave
    // it unmarked: its scores would survive only in the backup.
    if (!book.bookFile.path.empty() && io.files.sameFile(path, book.bookFile.path)) {
        io.prompter.error(Error::NamesOverOpenBook);
        return 0;
    }
    if (io.files.exists(path) && io.prompter.askYesNo("File exists! Overwrite?") != 1) return 0;
    if (writeNamesOnly(io, book, path) != 1) {
        tellSaveFailed(io);
        return 0;
    }
    // A names-only file is never enciphered, and neither are its notes.
    if (!NoteFile::createEmpty(io.files, companionPath(path, ".tqn"), false, book.bookFile.permissions))
        io.prompter.error(Error::CantCreateNoteFile);
    io.prompter.status("File Written.", StatusKind::Progress);
    return 1;
}

int rescueSave(BookIo& io, ClassBook& book, std::string_view tmpDirectory)
{
    // No class (the opening screen, a load that failed or ran out of memory)
    // or none of its work unsaved: the files on disk hold everything, and a
    // rescue would only be an empty or needless copy.
    if (!book.roster.created() || book.bookFile.path.empty() || !book.changed) return 0;
    bool saved = false;
    try {
        std::string base;
        if (!tmpDirectory.empty() && io.files.isDirectory(tmpDirectory))
            base = reserveRescueName(io.files, tmpDirectory);
        // A shared directory: the rescue files are the user's alone. Beside
        // the program they are as private as the gradebook they rescue.
        const bool shared = !base.empty();
        if (base.empty()) base = reserveRescueName(io.files, "");
        // Refused (or no name to be had): the book is written under its own name.
        std::string oldNotePath = book.bookFile.notePath;
        const std::optional<unsigned> oldPermissions = book.bookFile.permissions;
        if (shared) book.bookFile.permissions = 0600;
        const std::string oldPath = book.bookFile.path;
        const bool rebound = !base.empty() && bindFileName(io, book, true, base + ".tql") == 1;
        if (rebound)
            unlockUnless(io, oldPath, book.bookFile.path);
        else
            book.bookFile.permissions = oldPermissions;
        saved = writeGradebook(io, book) == 1;
        // The rows keep their note numbers, so the rescue file keeps the notes
        // they point to; the original note file stays as it was.
        if (saved && rebound && !oldNotePath.empty() && io.files.exists(oldNotePath))
            copyFile(io.files, oldNotePath, book.bookFile.notePath,
                     {.links = platform::LinkRule::ReplaceLink, .permissions = book.bookFile.permissions});
    } catch (const std::bad_alloc&) {
    }
    if (saved)
        io.prompter.message("File Saved as SAVExxxx.TQL");
    else
        io.prompter.error(Error::SaveFailed);
    return 1;
}

FileInUse fileInUse(const platform::LockOwner& holder, const platform::Clock& clock)
{
    if (holder.user.empty()) return {std::string(errorText(Error::FileInUse).line1), ""};
    const std::string host = holder.host.substr(0, holder.host.find('.'));
    const platform::LocalTime t = clock.localAt(holder.since);
    return {"File in use by " + holder.user + "@" + host, format("since %d/%d/%d ", t.month, t.day, t.year) + timeText(t)};
}

}  // namespace tql::core
