#pragma once
// Whether students may be added to an existing gradebook file, and where.
//
// The new records go where tql's loader will find them: in place of the end
// marker that closes the student records, which must be the file's last line.
// The file is looked at as the loader reads it (CR bytes dropped, a Ctrl-Z
// ends it, '#' lines are headings), so that the count of its students is the
// loader's count and nothing the loader reads is lost or left unread.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/errors.hpp"
#include "core/roster_grid.hpp"

namespace tql::import {

struct AppendTarget {
    // None: the students may be appended. NotAGradebook: no gradebook, or one
    // tql could not load. OldGradebook: a version 200 gradebook (tql converts
    // it when it loads it). EncipheredAppend: its student records are
    // enciphered, and plain ones added would not read. NoEndMarker: the end
    // marker of the student records is not its last line.
    core::Error refusal = core::Error::NotAGradebook;
    // With no refusal: the bytes to keep, everything before the line of the
    // final end marker. The new records and a new end marker follow them.
    std::size_t keptBytes = 0;
    // The student records the file holds, blank ones included (the loader reads
    // the first 2000 records before it drops the blank ones).
    int students = 0;
};

// Looks at the bytes of the gradebook file students are to be appended to.
AppendTarget inspectAppendTarget(std::string_view fileBytes);

// How many more student records tql will read from a file that holds this many
// (0 when it is full). A new file takes 2000. An import with more records than
// fit writes none.
inline int studentsThatFit(int studentsInFile) { return studentsInFile >= core::kMaxStudents ? 0 : core::kMaxStudents - studentsInFile; }

// "Too many students! Only %d more fit." (Error::FileFull's words for 0).
std::string tooManyStudentsMessage(int fit);

}  // namespace tql::import
