/*
 * Weighs a leftover journal against the gradebook by content hash, and leaves acting on the
 * verdict to the caller. Only keepJournalAside changes the disk, by a rename; replayJournal
 * changes only the class it is given.
 */
#include "core/journal_recovery.hpp"

#include "core/classbook.hpp"
#include "core/content_hash.hpp"
#include "core/journal.hpp"
#include "core/text.hpp"

namespace tql::core {

FoundJournal inspectJournal(platform::FileSystem& files, std::string_view gradebook)
{
    FoundJournal found;
    found.path = existingJournal(files, gradebook);
    if (found.path.empty()) return found;
    std::optional<std::string> bytes = files.readWhole(found.path);
    if (bytes) found.contents = readJournal(*bytes);
    if (!found.contents) {
        found.verdict = JournalVerdict::Garbled;
        return found;
    }
    const std::optional<std::string> book = files.readWhole(gradebook);
    const std::uint64_t now = book ? hashOf(*book) : 0;
    // Tested before the base hash: a finished save changes the file's bytes, so the journal would
    // otherwise count as Changed.
    if (book && found.contents->saving && *found.contents->saving == now) {
        found.verdict = JournalVerdict::Saved;
        return found;
    }
    // Another gradebook's journal under this name (renamed, copied) does not
    // fit either: the hash decides, with the name.
    const bool sameBook = platform::equalsIgnoringCase(platform::namePart(found.contents->base.path), platform::namePart(gradebook));
    // Directories are not compared, so a gradebook moved elsewhere under the same name still fits.
    found.verdict = book && sameBook && found.contents->base.hash == now ? JournalVerdict::Fits : JournalVerdict::Changed;
    return found;
}

std::string keepJournalAside(platform::FileSystem& files, const std::string& journal, const platform::Clock& clock)
{
    const platform::LocalTime t = clock.local();
    const std::string stem = journal + format(".%04d-%02d-%02d-%02d%02d", t.year, t.month, t.day, t.hour, t.minute);
    for (int n = 0; n < 100; ++n) {
        const std::string aside = n == 0 ? stem : stem + format("-%d", n);
        // A second journal within the same minute gets "-1", up to "-99", so an earlier one is not
        // overwritten.
        if (files.exists(aside)) continue;
        return files.rename(journal, aside) ? aside : std::string();
    }
    return {};
}

Replayed replayJournal(ClassBook& book, const std::vector<Change>& changes, bool cut)
{
    Replayed r;
    for (const Change& c : changes) {
        if (!book.apply(c, ChangeOrigin::Recovery)) {
            // Changes already applied stay: if the third of five is refused, applied is 2.
            r.whole = false;
            return r;
        }
        ++r.applied;
    }
    r.whole = !cut;
    return r;
}

}  // namespace tql::core
