#pragma once
// The errors a user can meet, by name. What the user is told of one comes from
// two tables: the words of its message box, and the exit status a command line
// ends with. Code decides by the name, never by the words: two errors may be
// worded alike today and differently tomorrow (and "Can't open file" and
// "Can't open file. " are two texts already).
//
// A new error is one enumerator here and one row in each table (errors.cpp);
// the compiler names a table that lacks its row (-Wswitch, an error in our
// builds).

#include <string_view>

namespace tql::core {

enum class Error {
    None,  // nothing went wrong: done, written

    // The line layer of a file (RecordFile).
    CantOpenFile,       // the file could not be opened
    FileErrorOccurred,  // a line could not be read or written
    UnableToCloseFile,  // the last of a file could not be made sure

    // A gradebook name the user typed.
    WrongExtension,      // the extension is not .TQL
    CantOpenName,        // the floppy is not ready, or the new file cannot be made
    CantLocateFile,      // the gradebook to open is not there
    CantAccessFile,      // ... or may not be written
    FileAlreadyExists,   // a new gradebook's name is taken
    FileInUse,           // another program holds the gradebook's lock
    InvalidFilename,     // nothing before the extension (the import)
    NamesOverOpenBook,   // Write names aimed at the open gradebook's own file

    // Reading a gradebook.
    WrongVersion,        // neither version 300 nor 200
    DamagedHead,         // the version line is neither whole nor the version alone
    ProbableCorruption,  // the settings line does not read
    StudentsNotAllRead,  // more than 2000 students: the first 2000 were read

    // Writing a gradebook and its backups.
    SaveFailed,             // a save, Save As or rescue did not write the gradebook
    DiskErrorNotSaved,      // the gradebook's save failed on the disk
    MemoryErrorNotSaved,    // ... for want of memory
    UnableToCreateFile,     // a names-only file could not be made
    DiskErrorNotWritten,    // ... failed on the disk
    MemoryErrorNotWritten,  // ... for want of memory
    NoBackup,               // the .bkh or .tq2 copy could not be made

    // The note file.
    UnableToCopyNoteFile,  // Save As could not copy the notes
    CantCreateNoteFile,    // a new names-only file's empty note file
    NoteFileMissing,       // the note file cannot be opened on bringing it in line
    CantCreateFile,        // a new empty note file could not be made
    CantOpenNoteFile,      // the note file cannot be read for a note
    CantLoadNote,          // the note a row points to is not in the file
    NoteFileNotSaved,      // bringing the note file in line: no backup, or not written
    NoteBackupNotSaved,    // saving a note: no backup
    NoteNotSaved,          // saving a note: the file not written
    NoteBackupNotDeleted,  // deleting a note: no backup
    NoteNotDeleted,        // deleting a note: the file not written

    // Putting students into a gradebook (tqlimport).
    UnableToCreate,      // the gradebook cannot be made or written
    NotAGradebook,       // the file to append to is no gradebook tql reads
    OldGradebook,        // ... is a version 200 file
    EncipheredAppend,    // ... has enciphered student records
    NoEndMarker,         // ... does not end with its end marker
    TooManyStudents,     // more students than fit
    FileFull,            // the file to append to holds 2000 students
    UnableToOpenText,    // the class list cannot be read
    TextTooBig,          // ... is larger than the editor takes
    FileReadError,       // ... failed to read part-way
    NotEnoughMemory,     // no memory for the editor's buffer
    NotAClassList,       // the class list does not hold what was asked for
    NoStudents,          // the class list holds no student

    // The password.
    PasswordMismatch,  // the password typed is not the file's

    // The command line.
    Usage,             // a wrong command line
    TerminalUnusable,  // the screens cannot be shown on this terminal
    NotWhole,          // written, but rows were left out (each named)

    // Grades out (tql --export) and scores in (tqlimport --scores).
    OutputIsGradebookFile,  // the output named is the gradebook or one of its files
    NotAScoreSheet,         // the CSV does not hold the score columns asked for
    UnsavedJournal,         // the gradebook has a journal of changes not saved yet
    NotEnoughColumns,       // the gradebook has fewer free columns than the CSV brings
    NoStudentMatched,       // no row of the CSV is a student of the gradebook
};

// The message box of an error: one line, or two.
struct ErrorText {
    std::string_view line1 = {};
    std::string_view line2 = {};
};

// What the message box says. Empty for None and for the errors only a command
// line reports (it words them itself).
ErrorText errorText(Error error);

// Exit statuses of the command lines.
inline constexpr int kExitDone = 0;     // done, written
inline constexpr int kExitNotDone = 1;  // a file could not be read or written, or was refused
inline constexpr int kExitRefused = 2;  // a wrong command line, or a wrong password
inline constexpr int kExitNotWhole = 3; // written, but not whole: a row left out

// The status a command line ends with after error.
int exitStatus(Error error);

}  // namespace tql::core
