#pragma once
// The changes of the roster commands, described against the class as it
// stands (core/change.hpp): students added, with the blank rows the roster is
// left with taken out, and a student deleted.

#include <span>
#include <string>

#include "core/change.hpp"
#include "core/student_record.hpp"

namespace tql::core {

// The records go in at the end, then every row without content goes, from the
// last to the first, unless the roster would hold fewer than two rows (then
// nothing goes). emptyStaysEmpty: a single record without content added to an
// empty class is not added at all (Add One student).
Change addStudentsChange(const ClassBook& book, std::span<const StudentRecord> records, std::string label,
                         bool emptyStaysEmpty = false);

// Every row without content out, as above, with nothing added.
Change blankRowsOutChange(const ClassBook& book, std::string label);

// Row i out; empty when there is no row i.
Change deleteStudentChange(const ClassBook& book, int i);

}  // namespace tql::core
