#pragma once
// What the open of a gradebook does with a journal of unsaved changes left by
// a session that is gone (core/journal.hpp): the journal is read and weighed
// against the gradebook as it is on disk, then replayed through the class's
// door, or kept aside under a dated name.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/change.hpp"
#include "core/journal_format.hpp"
#include "platform/clock.hpp"
#include "platform/files.hpp"

namespace tql::core {

enum class JournalVerdict {
    None,     // no journal
    Garbled,  // a file that is no journal: never applied
    Saved,    // a save put the journal's changes in the file (a kill came just after it)
    Changed,  // the gradebook is not the file the journal began from: never applied
    Fits,     // its changes may be replayed over the gradebook
};

struct FoundJournal {
    JournalVerdict verdict = JournalVerdict::None;
    std::string path;
    std::optional<JournalContents> contents;
};

// The gradebook's journal, read and weighed against the gradebook's bytes.
FoundJournal inspectJournal(platform::FileSystem& files, std::string_view gradebook);

// The journal renamed beside itself with the date and time in its name
// (".NAME.tql.journal.2027-01-02-1351"); the new name, or "" when it could not
// be renamed.
std::string keepJournalAside(platform::FileSystem& files, const std::string& journal, const platform::Clock& clock);

struct Replayed {
    std::size_t applied = 0;  // changes applied, in order from the first
    bool whole = true;        // every record of the journal was applied
};

// The changes applied through the class's door in order (origin Recovery),
// until one does not fit; nothing is applied twice.
Replayed replayJournal(ClassBook& book, const std::vector<Change>& changes, bool cut);

}  // namespace tql::core
