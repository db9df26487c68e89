#include "core/book_files.hpp"

#include <cerrno>
#include <new>
#include <optional>

#include "core/classbook.hpp"
#include "core/file_names.hpp"
#include "core/note_file.hpp"
#include "core/prompter.hpp"
#include "core/text.hpp"
#include "platform/files.hpp"

namespace tql::core {

namespace {

constexpr std::string_view kWrongExtension = "File extension must be .TQL!";
constexpr std::string_view kCantOpenFile = "Can't open file. ";
constexpr std::string_view kFileError = "FILE ERROR!";

// The typed name split, with ".tql" for a missing extension. Empty when the
// extension is wrong or a floppy drive is not ready (after the message).
std::optional<NameParts> checkedName(BookIo& io, std::string_view name)
{
    NameParts parts = splitName(name, io.drives);
    if (parts.extension.empty()) parts.extension = ".tql";
    if (!platform::equalsIgnoringCase(parts.extension, ".tql")) {
        io.prompter.message(kWrongExtension);
        return std::nullopt;
    }
    if (parts.onFloppy() && !io.prompter.floppyReady(parts.driveLetter())) {
        io.prompter.message(kCantOpenFile);
        return std::nullopt;
    }
    return parts;
}

std::string inDirectory(std::string_view directory, std::string_view name)
{
    std::string path(directory);
    if (!path.empty() && path.back() != '/') path += '/';
    return path + std::string(name);
}

// Makes "save<n>.$$$" in directory, the first number whose rescue names are
// both free, and keeps it. The name without its extension, or "" when the
// directory takes no new file.
std::string reserveRescueName(platform::FileSystem& files, std::string_view directory)
{
    for (int n = 0; n < 100000; ++n) {
        std::string base = inDirectory(directory, format("save%d", n));
        if (files.exists(base + ".tql")) continue;
        if (auto made = files.open(base + ".$$$", platform::OpenMode::Create)) {
            if (made->close()) return base;
        }
        if (files.lastError() != EEXIST) return {};
    }
    return {};
}

}  // namespace

int bindFileName(BookIo& io, ClassBook& book, bool create, std::string_view name)
{
    std::optional<NameParts> parts = checkedName(io, name);
    if (!parts) return 0;
    platform::FileSystem& files = io.files;
    const std::string path = files.resolve(parts->joined());
    const std::string notePath = companionPath(path, ".tqn");
    if (!create) {
        if (!files.exists(path)) {
            io.prompter.message("Can't locate file. ");
            return 0;
        }
        if (!files.isWritable(path)) {
            io.prompter.message("Can't access file. ");
            return 0;
        }
    } else {
        if (files.exists(path)) {
            io.prompter.message("File already exists!");
            return 0;
        }
        // The gradebook itself is written at the first save; making it now
        // proves that it can be.
        auto probe = files.open(path, platform::OpenMode::Create);
        if (!probe || !probe->close()) {
            io.prompter.message(kCantOpenFile);
            return 0;
        }
        files.remove(path);
        if (!NoteFile::createEmpty(files, notePath, book.cipher.isOn())) {
            io.prompter.message(kCantOpenFile);
            return 0;
        }
    }
    book.bookFile.path = path;
    book.bookFile.notePath = notePath;
    book.bookFile.stamp = static_cast<std::int32_t>(io.clock.now());
    return 1;
}

int answerSaveFirst(BookIo& io, ClassBook& book, int answer)
{
    if (answer < 0) return 0;
    if (answer == 1) {
        writeGradebook(io, book);
        NoteFile(io, book).syncNoteFile();
    }
    return 1;
}

int newGradebook(BookIo& io, ClassBook& book, std::string_view name, int columns)
{
    if (columns < 1 || columns > kMaxColumns) return 0;
    if (bindFileName(io, book, true, name) != 1) return 0;
    book.makeNew(columns);
    return 1;
}

int loadGradebookByName(BookIo& io, ClassBook& book, std::string_view name)
{
    try {
        // Everything the reader leaves alone (the protection of a converted
        // file, for one) carries over from the open book, as it would if the
        // file were read into it.
        ClassBook fresh = book;
        if (bindFileName(io, fresh, false, name) != 1) return 0;
        fresh.clearRoster();
        if (readGradebook(io, fresh) != 1) return -1;
        fresh.roster.deleteBlankRows();
        book = std::move(fresh);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    NoteFile(io, book).syncNoteFile();
    return 1;
}

int saveGradebook(BookIo& io, ClassBook& book)
{
    if (!book.roster.created()) return 1;
    const bool enciphered = book.cipher.isOn();
    io.prompter.status(enciphered ? "Encrypted and saving file..." : "Saving file...", StatusKind::Progress);
    const int written = writeGradebook(io, book);
    NoteFile(io, book).syncNoteFile();
    if (written == 1)
        io.prompter.status(enciphered ? "File encrypted and saved." : "File saved.", StatusKind::Progress);
    else
        io.prompter.status(kFileError, StatusKind::Alert);
    return written == 1 ? 1 : -1;
}

int saveGradebookAs(BookIo& io, ClassBook& book, std::string_view name)
{
    const std::string oldNotePath = book.bookFile.notePath;
    if (bindFileName(io, book, true, name) != 1) return 0;
    if (!book.roster.created()) return 1;
    io.prompter.status("Saving file...", StatusKind::Progress);
    if (writeGradebook(io, book) != 1) {
        io.prompter.status(kFileError, StatusKind::Alert);
        return 0;
    }
    if (!copyFile(io.files, oldNotePath, book.bookFile.notePath)) {
        io.prompter.message("Unable to copy note file.");
        io.prompter.status(kFileError, StatusKind::Alert);
        return 0;
    }
    // The gradebook was just written under the current protection; its notes
    // must not stay behind in the clear (or enciphered after protection was
    // turned off) until some later save.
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
    if (io.files.exists(path) && io.prompter.askYesNo("File exists! Overwrite?") != 1) return 0;
    if (writeNamesOnly(io, book, path) != 1) {
        io.prompter.status(kFileError, StatusKind::Alert);
        return 0;
    }
    // A names-only file is never enciphered, and neither are its notes.
    if (!NoteFile::createEmpty(io.files, companionPath(path, ".tqn"), false))
        io.prompter.message("Can't create note file. ");
    io.prompter.status("File Written.", StatusKind::Progress);
    return 1;
}

int rescueSave(BookIo& io, ClassBook& book, std::string_view tmpDirectory)
{
    // Nothing open, nothing to keep: no rescue files either.
    if (!book.roster.created()) return 1;
    bool saved = false;
    try {
        std::string base;
        if (!tmpDirectory.empty() && io.files.isDirectory(tmpDirectory))
            base = reserveRescueName(io.files, tmpDirectory);
        if (base.empty()) base = reserveRescueName(io.files, "");
        // Refused (or no name to be had): the book is written under its own name.
        std::string oldNotePath = book.bookFile.notePath;
        bool rebound = !base.empty() && bindFileName(io, book, true, base + ".tql") == 1;
        saved = writeGradebook(io, book) == 1;
        // The rows keep their note numbers, so the rescue file keeps the notes
        // they point to; the original note file stays as it was.
        if (saved && rebound && !oldNotePath.empty() && io.files.exists(oldNotePath))
            copyFile(io.files, oldNotePath, book.bookFile.notePath);
    } catch (const std::bad_alloc&) {
    }
    io.prompter.message(saved ? "File Saved as SAVExxxx.TQL" : kFileError);
    return 1;
}

}  // namespace tql::core
