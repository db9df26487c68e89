/*
 * Builds the roster changes without touching the class: each function reads the book as it stands,
 * records removals and appended rows in a ChangeBuilder and returns the result for the caller to
 * apply. Adding students and clearing blank rows share rosterChange; the latter just passes no
 * records.
 */
#include "core/roster_edits.hpp"

#include <algorithm>

#include "core/text.hpp"

namespace tql::core {

namespace {

// The rows the roster keeps of itself and of the records: with two rows or
// more in all, only those with content.
Change rosterChange(const ClassBook& book, std::span<const StudentRecord> records, std::string label,
                    bool emptyStaysEmpty)
{
    ChangeBuilder change(book, std::move(label));
    const RosterGrid& roster = book.roster;
    const int count = std::max(roster.count(), 0);
    const int total = count + static_cast<int>(records.size());
    if (total < 2) {
        for (const StudentRecord& r : records)
            if (!emptyStaysEmpty || count > 0 || r.hasContent()) change.appendRow(r.bytes());
        return change.take();
    }
    // Going down keeps the smaller indices right: with rows 1 and 3 blank, 3 goes first and 1 is
    // still row 1. The appends come after, so the new rows need no index.
    for (int i = count - 1; i >= 0; --i)
        if (!hasContent(roster.row(i))) change.removeRow(i);
    for (const StudentRecord& r : records)
        if (r.hasContent()) change.appendRow(r.bytes());
    return change.take();
}

}  // namespace

Change addStudentsChange(const ClassBook& book, std::span<const StudentRecord> records, std::string label,
                         bool emptyStaysEmpty)
{
    return rosterChange(book, records, std::move(label), emptyStaysEmpty);
}

Change blankRowsOutChange(const ClassBook& book, std::string label)
{
    return rosterChange(book, {}, std::move(label), false);
}

Change deleteStudentChange(const ClassBook& book, int i)
{
    // An index outside the roster gives an empty name, and so the plain label.
    const std::string name(trimBlanks(book.roster.getName(i)));
    ChangeBuilder change(book, name.empty() ? std::string("Delete student") : "Delete student " + name);
    change.removeRow(i);
    return change.take();
}

}  // namespace tql::core
