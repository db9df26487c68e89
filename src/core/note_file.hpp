#pragma once
// The note file beside a gradebook (NAME.tqn): one free text for the class and
// one per student, found by the note number a student row carries.
//
// Layout (a DOS text file: CR LF on disk, read back as LF; Ctrl-Z ends it):
//   marker       optional byte: 0x1E texts enciphered, 0x1F plain
//   class note   its text, then the separator 0x0F
//   per note     "\n%d %s \n" (number, label), its text, the separator
// A header is read back as "%d %s" and the rest of its line skipped. A note
// whose number is 0 is what a deletion leaves: it is never found again.
// Enciphered texts use the fixed key, each counted from its own first byte;
// headers, markers and separators are never enciphered.
//
// Every change copies the file: the previous file is kept as NAME.bkn and the
// new one is written beside the old and put in its place only when complete,
// so a failure half-way leaves the old note file whole.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/gradebook_file.hpp"

namespace tql::core {

class ClassBook;

namespace note {
inline constexpr char kMarkerEnciphered = 0x1E;
inline constexpr char kMarkerPlain = 0x1F;
inline constexpr char kSeparator = 0x0F;
// Text limits of a student note and of the class note (what the editor takes;
// a longer text from elsewhere is still copied whole when the file is rewritten).
inline constexpr std::size_t kStudentLimit = 8172;
inline constexpr std::size_t kClassLimit = 24576;
}  // namespace note

// The seven-character label of a student's note: '<', five characters from the
// first five positions of the name ('_' for a blank, a letter or digit as it
// is, '#' for anything else or a position past the name's end), '>'.
std::string noteLabel(std::string_view name);

// The bytes of a freshly made note file: the marker and an empty class note.
std::string emptyNoteFile(bool enciphered);

// The note file of one open gradebook (book.bookFile.notePath). Results follow
// the program's rule: 1 done, 0 nothing done, -1 failure; every failure has
// shown its message through io.prompter.
class NoteFile {
public:
    NoteFile(BookIo& io, ClassBook& book) : io_(io), book_(book) {}

    // Makes the file's marker match the cipher state, rewriting the file when
    // it does not. A missing file is offered to be created ("Create new note
    // file?"); creating it clears every student's note number. 1 matched or
    // brought in line, 0 missing and not created, -1 failure.
    int syncNoteFile();

    // Note number (0 = the class note), at most capacity characters, deciphered,
    // after bringing the file in line (syncNoteFile). 1 with the text; 0 when
    // the file cannot be opened ("Can't open note file"); -1 when the note is
    // not in the file ("Error: Can't load note.").
    int loadNote(int number, std::size_t capacity, std::string& text);

    // Replaces note number (0 = the class note) with text, keeping at most
    // capacity - 1 characters (up to a NUL), or appends it when the file has
    // no such note. Then saves the gradebook as Save does (saveGradebook), so
    // the caller stores the number in the student's row first; saving a note
    // thus saves every other change too. 1 saved (even when the gradebook save
    // failed: it said so itself and left `changed` set), -1 not saved (and
    // nothing written; also for a negative number).
    int saveNote(int number, std::string_view label, std::string_view text, std::size_t capacity);

    // saveNote's change to the note file alone, without the gradebook save
    // (the rescue writes its gradebook itself). 1 written, -1 not.
    int writeNote(int number, std::string_view label, std::string_view text, std::size_t capacity);

    // The numbers (above 0) of the notes the file holds, in file order, also
    // those no row points to any more; nullopt when the file cannot be read.
    std::optional<std::vector<int>> noteNumbersInFile();

    // Gives the note the number 0, leaving its text in the file (every header
    // is written again without its trailing blank); the caller sets the
    // student's note number to 0. 1 done, -1 not done.
    int deleteNote(int number);

    // Writes a fresh note file at path (replacing one that is there), with
    // permissions when given. False when it could not be made; nothing is shown.
    static bool createEmpty(platform::FileSystem& files, std::string_view path, bool enciphered,
                            std::optional<unsigned> permissions = std::nullopt);

    // The note file at path (a backup) enciphered under cipher when it holds
    // plain texts, the same texts: true when it is enciphered now (or already
    // was), false when it could not be rewritten. Nothing is shown.
    static bool encipherCopy(platform::FileSystem& files, std::string_view path, const CipherState& cipher);

private:
    BookIo& io_;
    ClassBook& book_;
};

}  // namespace tql::core
