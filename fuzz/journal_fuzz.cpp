// Any bytes as a journal of unsaved changes, and as the payload of one of its
// changes (which a journal's checksum would otherwise keep the fuzzer from):
// reading must end in a result, never a crash; the changes read back the same
// once written again; replaying them over a small class leaves a class of the
// shape it had (one descriptor per column, rows as wide as the book, at most
// 2000 students), and undoing every change replayed, when undo can, gives the
// class back byte for byte.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/change.hpp"
#include "core/change_history.hpp"
#include "core/classbook.hpp"
#include "core/journal_format.hpp"
#include "core/journal_recovery.hpp"
#include "core/student_record.hpp"
#include "core/text.hpp"
#include "fuzz_check.hpp"

using namespace tql;
using tql::fuzzing::check;

namespace {

void checkReplayed(const std::vector<core::Change>& changes, bool cut)
{
    for (const core::Change& c : changes) {
        const std::string encoded = core::encodeChange(c);
        const std::optional<core::Change> again = core::decodeChange(encoded);
        check(again && core::encodeChange(*again) == encoded, "a change reads back as it was written");
    }

    core::ClassBook book;
    book.makeNew(30);
    for (int i = 0; i < 3; ++i) {
        core::StudentRecord r(30);
        r.setName(core::format("Student %d", i + 1));
        r.setScore(0, core::format("%6d", 70 + i));
        book.roster.appendRow(r.bytes());
    }
    const std::string before = core::classImage(book);
    core::ChangeHistory history(SIZE_MAX);  // no step let go: every one can be undone
    book.addListener(history);
    const core::Replayed replayed = core::replayJournal(book, changes, cut);
    check(replayed.applied <= changes.size(), "no change applied twice");
    check(!replayed.whole || (replayed.applied == changes.size() && !cut), "whole only when all of it went in");
    check(static_cast<int>(book.columns().size()) == book.columnCount(), "one descriptor per column");
    check(book.roster.columns() == book.columnCount(), "rows as wide as the book");
    check(book.roster.count() >= 0 && book.roster.count() <= core::kMaxStudents, "at most 2000 students");

    bool undone = true;
    while (undone && history.canUndo()) undone = history.undo(book).has_value();
    if (undone) check(core::classImage(book) == before, "undo gives the class back");
    book.removeListener(history);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (std::optional<core::Change> change = core::decodeChange(bytes)) checkReplayed({std::move(*change)}, false);

    const std::optional<core::JournalContents> contents = core::readJournal(bytes);
    if (!contents) return 0;
    check(contents->wholeBytes <= size, "the whole records lie within the bytes");
    check(contents->cut == (contents->wholeBytes != size), "cut exactly when something follows the whole records");
    core::CipherState plain;
    const std::vector<core::Change> changes = core::journalChanges(*contents, plain);
    check(changes.size() <= contents->changes.size(), "at most one change a record");
    checkReplayed(changes, contents->cut);
    return 0;
}
