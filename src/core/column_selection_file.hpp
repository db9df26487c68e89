#pragma once
// TQL.ADF: the columns last chosen for "Average of...", kept between runs.
// The text is "31 ", the number of score columns of the class it was written
// for, and one flag per column (1 chosen, 0 not), each number followed by one
// blank, with no line end.
//
// It lives beside a directory rather than in it: the directory's last
// component is replaced by the file's name, so with the working directory
// /home/teacher/grades/math the file is /home/teacher/grades/TQL.ADF, and with
// the root it is /TQL.ADF. Two such places are tried: the one of the directory
// current at start-up and the one of the directory current now. Neither
// reading nor writing ever reports a failure; a file that cannot be had just
// leaves the choice to its default.
//
// The parent may be a directory others write to (a /tmp subdirectory's
// parent is /tmp), so the file is never reached through a symbolic link:
// reading refuses a link, a device or a FIFO, and writing makes a new file
// that takes the name's place, never following a link put there.

#include <string>
#include <string_view>

#include "core/score_values.hpp"
#include "platform/files.hpp"

namespace tql::core {

inline constexpr std::string_view kColumnSelectionName = "TQL.ADF";
inline constexpr int kColumnSelectionKind = 31;

// The place of the file for a directory: its last component replaced by the
// file's name; the root's place is in the root. Empty for an empty directory.
std::string columnSelectionPlace(std::string_view directory);

// The file's text for a selection.
std::string columnSelectionText(const ColumnSelection& selection);
// Reads a file's text made for a class of `columns` columns: the kind, the
// column count, then the flags (any nonzero flag selects). False when a number
// is missing, is no number, or the kind or the count differs; selection is
// then to be discarded.
bool parseColumnSelection(std::string_view text, int columns, ColumnSelection& selection);

// 1 when a file was found and fully read: the working place first, then the
// start-up place. 0 otherwise.
int ReadColumnSelection(platform::FileSystem& files, std::string_view startupDirectory, int columns,
                        ColumnSelection& selection);
// 1 when the file was written: the start-up place first, then the working
// place. 0 otherwise.
int WriteColumnSelection(platform::FileSystem& files, std::string_view startupDirectory,
                         const ColumnSelection& selection);

}  // namespace tql::core
