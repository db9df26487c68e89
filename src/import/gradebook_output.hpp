#pragma once
// Putting the students of an import into a gradebook file, for both ways of
// importing (the screens and --csv).
//
// The whole result is written to a replacement file that takes the old file's
// place only when it is complete (platform::FileSystem::openReplacement): a new
// gradebook's head, or the old file's bytes up to the end marker of its student
// records; then the new records and the end marker. A kill, a full disk or a
// failed write at any moment leaves the old gradebook, or the new one, whole,
// and nothing at all where there was no file.
//
// While an import works on a gradebook it holds the gradebook's lock, the one
// tql holds while it has the file open (GradebookLock), so that neither writes
// the file under the other.

#include <span>
#include <string>
#include <string_view>

#include "core/book_files.hpp"
#include "core/errors.hpp"
#include "import/text_import.hpp"

namespace tql::core {
class Prompter;
}
namespace tql::platform {
class Clock;
class Drives;
class FileSystem;
}  // namespace tql::platform

namespace tql::import {

// The name ends in ".TQL", in any case (no extension is added to a name
// without one).
bool isGradebookName(std::string_view name);
// Something stands before the extension: ".tql" alone (the field as it
// starts) would make hidden files ".tql" and ".tqn" that no list shows.
bool hasBaseName(std::string_view name);
// The note file beside the gradebook: its name with ".tqn", in the case of the
// gradebook's extension.
std::string notePathOf(std::string_view gradebookPath);

enum class Target {
    NewFile,    // there is no such file: it is made
    Append,     // the students go after the file's own
    Overwrite,  // the file is replaced by a new gradebook of these students
};

// A gradebook with a journal of changes tql has not saved yet: its session
// ended without a save (or is still going on elsewhere, which its lock says
// too). Nothing is written into it: students or scores would stand between
// the file and those changes, which tql offers back when it opens the
// gradebook. A journal whose changes a save put in the file already counts
// the same: tql, not the import, tells the two apart and clears it.
bool hasUnsavedChanges(platform::FileSystem& files, std::string_view path);

// What is known of the gradebook before the students are put together: no
// refusal when the import may go on (then fit is how many students it takes),
// else the error that says why not.
struct TargetCheck {
    core::Error refusal = core::Error::None;
    int fit = 0;
};
// NewFile: the directory takes a new file. Overwrite: the file may be written.
// Append: the file may be written, is a gradebook tql reads, unenciphered,
// ending with the end marker of its student records, and not full; and tql's
// own reader loads it without a word, finding the students its lines hold
// ("This is not a TALLYQUILL file." otherwise). Nothing is changed on disk.
TargetCheck checkTarget(platform::FileSystem& files, std::string_view path, Target target);

// Writes the gradebook at path: a new one of these records (NewFile,
// Overwrite) or the old one with them after its students (Append, looked at
// again as checkTarget does). 1 written; 0 refused with its error and nothing
// written (more records than fit, or a refused target); -1 failed with its
// error (UnableToCreate where the file cannot be opened, else the record
// file's), the file as it was. Errors go to prompter.
int writeStudents(platform::FileSystem& files, const platform::Drives& drives, core::Prompter& prompter,
                  std::string_view path, Target target, std::span<const ImportedRecord> records);

// The note file after a completed import: a new or overwritten gradebook gets
// an empty one (an old note file is kept as NAME.bkn first: its notes belonged
// to the gradebook that was replaced); after an append an existing note file
// stays as it is and an empty one is made only where there is none. 1 made, 0
// left as it was, -1 it could not be made.
int makeNoteFile(platform::FileSystem& files, std::string_view notePath, Target target);

// The lock of the gradebook an import works on, held from the moment its name
// is settled until the import is over (or another name is chosen). tql holds
// the same lock while it has the file open.
class GradebookLock {
public:
    GradebookLock(platform::FileSystem& files, const platform::Clock& clock) : files_(files), clock_(clock) {}
    ~GradebookLock() { release(); }
    GradebookLock(const GradebookLock&) = delete;
    GradebookLock& operator=(const GradebookLock&) = delete;

    // Who has the gradebook, as tql says it (core::fileInUse).
    using InUse = core::FileInUse;
    // True when the lock of the gradebook at path is ours (also where no lock
    // file can be made: the gradebook is then used without one). False when
    // another program holds it, with inUse filled in.
    bool take(std::string_view path, InUse* inUse = nullptr);
    // Gives the lock back; nothing when none is held.
    void release();

private:
    platform::FileSystem& files_;
    const platform::Clock& clock_;
    std::string held_;
};

}  // namespace tql::import
