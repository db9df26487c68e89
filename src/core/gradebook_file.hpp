#pragma once
// The gradebook file (.tql), version 300, and the reading of version 200 files.
//
//   #TQL data file
//   300 <stamp> <enciphered 0/1> <password check>     ("%d %ld %d %u")
//   #Parameter Settings
//   <method> <averageScale> <defaultLayout> <reserved> <maxScores>
//   #Letter grade information
//   <topGradeIsAPlus>, then 13 grade points A+ .. F    ("%f")
//   #Score information
//   one fixed-layout record per column not at its defaults, then 07 "END"
//   #Student records
//   one student row per line (72 + 7 x d bytes, d = columns in use), then 07 "END"
//
// Lines end in CR LF; student records may hold NULs and, when the book is
// protected, are enciphered (nothing else is). Results follow the program's
// convention: 1 done, 0 nothing done, -1 failure; every failure has told the
// user through the Prompter before it returns.
//
// Out of memory: an allocation that fails runs the program's new-handler (the
// out-of-memory exit), which only returns, by throwing std::bad_alloc, when that
// exit is already under way. These functions catch it and fail cleanly.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/classbook.hpp"
#include "platform/files.hpp"

namespace tql::platform {
class FileSystem;
class Clock;
class Drives;
}  // namespace tql::platform

namespace tql::core {

class Prompter;

// The services the file code needs, handed in by the caller.
struct BookIo {
    platform::FileSystem& files;
    const platform::Clock& clock;    // the stamp of a file that carries none
    const platform::Drives& drives;  // which names are on a floppy
    Prompter& prompter;
};

inline constexpr int kGradebookVersion = 300;
inline constexpr int kOldGradebookVersion = 200;

// Writes the whole book to book.bookFile.path. On success clears changed and
// returns 1. Column titles, dates and types of the columns written are left
// right-aligned in their descriptors, as they are in the file. -1 on failure
// ("Disk error: file NOT saved", "Memory error: file NOT saved"); the file on
// disk is then as it was, or, written in place, its whole copy is named
// ("The old file is kept as"). First asks, NO chosen at first, when the file
// on disk is not the one loaded or last saved ("File changed on disk since"
// / "it was loaded. Overwrite?") and before the first save over a file whose
// load read only 2000 of its students; 0 when the answer is not YES.
int writeGradebook(BookIo& io, ClassBook& book);

// Open: the load of a gradebook to work on. Inspect: reading it only (an
// export): no conversion question and no .tq2 for a version 200 file (it is
// read as it is), and no .bkh. Update: reading it to write it back at once
// with no screen (tqlimport --scores): a version 200 file is offered for
// conversion as by Open, but no .bkh is made; the caller keeps the old file
// as .bkh when it writes the new one.
enum class ReadMode { Open, Inspect, Update };

// Reads book.bookFile.path into book: 1 loaded (blank rows not yet deleted),
// 0 the file could not be opened, -1 any other failure or refusal (the book is
// then partly replaced), a disk error part-way included. Asks for the password
// of a protected file and, when opening, offers to convert a version 200 file
// (kept as NAME.tq2 first) and makes NAME.bkh after every completed load. Of a
// file with more than 2000 students the first 2000 are read, and the user is
// told so ("Only the first 2000 students" / "were read."). Notes in bookFile
// the file's identity and permissions.
int readGradebook(BookIo& io, ClassBook& book, ReadMode mode = ReadMode::Open);

// The roster alone, for a new term: 72-byte records with no average, grade or
// note, never enciphered; no score columns; settings with scale 100. The open
// book is not touched. 1 written, -1 not ("Unable to create file.",
// "Disk error: file NOT written", "Memory error: file NOT written").
int writeNamesOnly(BookIo& io, const ClassBook& book, std::string_view path);

// Copies the file at from byte for byte to to; the file at to is replaced only
// when the copy is complete, as options say (a link at to is followed only
// when it is the user's own, unless they say otherwise). The copy has the
// permissions given, else those of its source. False when it could not be
// done; nothing is shown.
bool copyFile(platform::FileSystem& files, std::string_view from, std::string_view to,
              platform::ReplaceOptions options = {});

// copyFile from file.path to companionPath(file.path, extension), a backup:
// never written through a link at its name. 1, or -1 with "File error: No
// backup!".
int copyWithExtension(BookIo& io, const BookFile& file, std::string_view extension);

// path with its extension replaced by extension (".bkh", ".tqn", ...), in the
// case of the old one: CLASS.TQL gives CLASS.BKH, class.tql gives class.bkh.
std::string companionPath(std::string_view path, std::string_view extension);

// The gradebook at path and the files that belong to it, which nothing but
// the program's own saves may replace: its notes (.tqn) and its backups
// (.bkh, .bkn, .tq2), named as companionPath names them.
std::vector<std::string> filesOfGradebook(std::string_view path);

// The permissions of a copy of the class in another form (a CSV export, a
// print file), which holds what the gradebook holds in plain text: the
// gradebook's own read and write bits, only the owner's for a protected
// class, and 0600 when the gradebook's bits are not known.
unsigned copyPermissions(const BookFile& file, bool enciphered);

// The name without drive, directory and extension: "A:\\GR\\CLASS.TQL" gives "CLASS".
std::string baseName(std::string_view path);

}  // namespace tql::core
