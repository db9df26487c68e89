/*
 * Maps each Error to the words shown for it and to the exit status a program ends with. The two
 * functions are separate switches over the same enumerators and share no state, so a new Error
 * needs a case in both. Some errors have no words here and return the same empty text as
 * Error::None; the exit status still tells them from success.
 */
#include "core/errors.hpp"

namespace tql::core {

// The words are the program's own, blanks and spelling included: files and
// tests look for them as they stand.
ErrorText errorText(Error error)
{
    // The switch has no default, so a compiler that warns about unhandled enumerators can point
    // out an Error added without a case.
    switch (error) {
    // Empty for success, but also for errors such as NoStudents and Usage further down, so an
    // empty text does not prove that nothing went wrong.
    case Error::None: return {};
    case Error::CantOpenFile: return {"Can't open file"};
    case Error::FileErrorOccurred: return {"A file error has occured"};
    case Error::UnableToCloseFile: return {"Unable to close file"};
    case Error::WrongExtension: return {"File extension must be .TQL!"};
    // The blank after the full stop is part of the text, here and in the next two. It also keeps
    // this one distinct from CantOpenFile, which has neither stop nor blank.
    case Error::CantOpenName: return {"Can't open file. "};
    case Error::CantLocateFile: return {"Can't locate file. "};
    case Error::CantAccessFile: return {"Can't access file. "};
    case Error::FileAlreadyExists: return {"File already exists!"};
    case Error::FileInUse: return {"File in use by another program."};
    case Error::InvalidFilename: return {"Invalid filename"};
    // Where there are two strings, the first says what happened and the second what became of the
    // work; they are kept apart rather than joined into one sentence.
    case Error::NamesOverOpenBook: return {"That is the open gradebook.", "Names NOT written."};
    case Error::WrongVersion: return {"File Error: Wrong Version!"};
    case Error::DamagedHead: return {"File Error."};
    case Error::ProbableCorruption: return {"File Error: Probable corruption."};
    // The number is spelled out in the text and not taken from a constant, so a change to the
    // limit on students has to be made here too.
    case Error::StudentsNotAllRead: return {"Only the first 2000 students", "were read."};
    case Error::SaveFailed: return {"FILE ERROR!"};
    // The disk and memory errors come in two pairs that differ in their last word, "saved" here
    // and "written" below. Anything that looks for the words must match the right pair.
    case Error::DiskErrorNotSaved: return {"Disk error: file NOT saved"};
    case Error::MemoryErrorNotSaved: return {"Memory error: file NOT saved"};
    case Error::UnableToCreateFile: return {"Unable to create file."};
    case Error::DiskErrorNotWritten: return {"Disk error: file NOT written"};
    case Error::MemoryErrorNotWritten: return {"Memory error: file NOT written"};
    case Error::NoBackup: return {"File error: No backup!"};
    case Error::UnableToCopyNoteFile: return {"Unable to copy note file."};
    case Error::CantCreateNoteFile: return {"Can't create note file. "};
    case Error::NoteFileMissing: return {"ERROR: Can't open note file"};
    case Error::CantCreateFile: return {"Can't create file."};
    case Error::CantOpenNoteFile: return {"Can't open note file"};
    case Error::CantLoadNote: return {"Error: Can't load note."};
    // The note errors below combine two causes, no backup or a file error, with two outcomes, not
    // saved or not deleted. Their full stops are not uniform, so a match has to include them
    // exactly as written.
    case Error::NoteFileNotSaved: return {"Unable to make backup.", "Note file NOT saved."};
    case Error::NoteBackupNotSaved: return {"Unable to make backup.", "Note NOT saved"};
    case Error::NoteNotSaved: return {"A file error has occured.", "Note NOT saved."};
    case Error::NoteBackupNotDeleted: return {"Unable to make backup.", "Note NOT deleted"};
    case Error::NoteNotDeleted: return {"A file error has occured.", "Note NOT deleted"};
    case Error::UnableToCreate: return {"Unable to create TALLYQUILL file"};
    case Error::NotAGradebook: return {"This is not a TALLYQUILL file."};
    case Error::OldGradebook: return {"Old file: open and save it in TALLYQUILL first."};
    case Error::EncipheredAppend: return {"A password-protected file can't be appended."};
    case Error::NoEndMarker: return {"The file does not end like a TALLYQUILL file."};
    // This whole text is also the beginning of the one for FileFull, so a search for it finds both
    // errors.
    case Error::TooManyStudents: return {"Too many students!"};
    case Error::FileFull: return {"Too many students! The file is full."};
    case Error::UnableToOpenText: return {"Unable to open text file"};
    case Error::TextTooBig: return {"Text file is too big. Cut it up and append."};
    case Error::FileReadError: return {"File read error."};
    case Error::NotEnoughMemory: return {"Sorry- not enough memory."};
    // No words for this one or the next: a caller that wants to tell the user something has to
    // bring its own message.
    case Error::NotAClassList: return {};
    case Error::NoStudents: return {};
    case Error::PasswordMismatch: return {"Password does not match file!"};
    case Error::Usage: return {};
    case Error::TerminalUnusable: return {};
    case Error::NotWhole: return {};
    case Error::OutputIsGradebookFile: return {};
    case Error::NotAScoreSheet: return {};
    case Error::UnsavedJournal: return {"tql has unsaved changes to it:", "open it in tql first."};
    case Error::NotEnoughColumns: return {};
    case Error::NoStudentMatched: return {};
    }
    // Reached only by a value that matches none of the enumerators above, which C++ allows an enum
    // to hold after a cast.
    return {};
}

// Four outcomes are told apart: done, not done, refused and not whole. Only Error::None gives
// kExitDone, so a script can rely on the status even where errorText() has nothing to say.
int exitStatus(Error error)
{
    switch (error) {
    case Error::None: return kExitDone;
    case Error::CantOpenFile: return kExitNotDone;
    case Error::FileErrorOccurred: return kExitNotDone;
    case Error::UnableToCloseFile: return kExitNotDone;
    case Error::WrongExtension: return kExitNotDone;
    case Error::CantOpenName: return kExitNotDone;
    case Error::CantLocateFile: return kExitNotDone;
    case Error::CantAccessFile: return kExitNotDone;
    case Error::FileAlreadyExists: return kExitNotDone;
    case Error::FileInUse: return kExitNotDone;
    case Error::InvalidFilename: return kExitNotDone;
    case Error::NamesOverOpenBook: return kExitNotDone;
    case Error::WrongVersion: return kExitNotDone;
    case Error::DamagedHead: return kExitNotDone;
    case Error::ProbableCorruption: return kExitNotDone;
    // Counts as not done although its text says that the first students were read; kExitNotWhole
    // is kept for Error::NotWhole alone.
    case Error::StudentsNotAllRead: return kExitNotDone;
    case Error::SaveFailed: return kExitNotDone;
    case Error::DiskErrorNotSaved: return kExitNotDone;
    case Error::MemoryErrorNotSaved: return kExitNotDone;
    case Error::UnableToCreateFile: return kExitNotDone;
    case Error::DiskErrorNotWritten: return kExitNotDone;
    case Error::MemoryErrorNotWritten: return kExitNotDone;
    case Error::NoBackup: return kExitNotDone;
    case Error::UnableToCopyNoteFile: return kExitNotDone;
    case Error::CantCreateNoteFile: return kExitNotDone;
    case Error::NoteFileMissing: return kExitNotDone;
    case Error::CantCreateFile: return kExitNotDone;
    case Error::CantOpenNoteFile: return kExitNotDone;
    case Error::CantLoadNote: return kExitNotDone;
    case Error::NoteFileNotSaved: return kExitNotDone;
    case Error::NoteBackupNotSaved: return kExitNotDone;
    case Error::NoteNotSaved: return kExitNotDone;
    case Error::NoteBackupNotDeleted: return kExitNotDone;
    case Error::NoteNotDeleted: return kExitNotDone;
    case Error::UnableToCreate: return kExitNotDone;
    case Error::NotAGradebook: return kExitNotDone;
    case Error::OldGradebook: return kExitNotDone;
    case Error::EncipheredAppend: return kExitNotDone;
    case Error::NoEndMarker: return kExitNotDone;
    case Error::TooManyStudents: return kExitNotDone;
    case Error::FileFull: return kExitNotDone;
    case Error::UnableToOpenText: return kExitNotDone;
    case Error::TextTooBig: return kExitNotDone;
    case Error::FileReadError: return kExitNotDone;
    case Error::NotEnoughMemory: return kExitNotDone;
    case Error::NotAClassList: return kExitNotDone;
    case Error::NoStudents: return kExitNotDone;
    // A wrong password and wrong usage share the refused status, which sets them apart from work
    // that was tried and failed.
    case Error::PasswordMismatch: return kExitRefused;
    case Error::Usage: return kExitRefused;
    case Error::TerminalUnusable: return kExitNotDone;
    // The one error with this status. It has no text of its own, so the status is what
    // distinguishes it here from the other wordless errors.
    case Error::NotWhole: return kExitNotWhole;
    case Error::OutputIsGradebookFile: return kExitNotDone;
    case Error::NotAScoreSheet: return kExitNotDone;
    case Error::UnsavedJournal: return kExitNotDone;
    case Error::NotEnoughColumns: return kExitNotDone;
    case Error::NoStudentMatched: return kExitNotDone;
    }
    // A value without a case is reported as a failure, so an unknown error cannot pass for
    // success.
    return kExitNotDone;
}

}  // namespace tql::core
