/*
 * Keeps unsaved changes in a side file, so that they outlive a program that is killed. The first
 * change creates the file: begin notes which gradebook it belongs to, placeFor picks its directory
 * and openFile writes it. Later changes are encoded, appended and flushed, and synced when a sync
 * is due or the keyboard is idle. A save adds a note through saving and removes the file through
 * saved, while close leaves it for the next open. file_, path_, base_ and payloads_ describe one
 * journal and must change together; failed_ stops new journals until a save, a resume or another
 * class clears it.
 */
#include "core/journal.hpp"

#include <cerrno>
#include <cstdio>

#include "core/classbook.hpp"
#include "core/content_hash.hpp"
#include "core/file_names.hpp"

namespace tql::core {

namespace {

constexpr std::string_view kJournalSuffix = ".journal";
constexpr std::size_t kLongestName = 255;
constexpr std::string_view kNotWritten = "Unsaved changes NOT journaled.";

}  // namespace

// The gradebook's extension stays in the name: CLASS.TQL gives .CLASS.TQL.journal.
std::string journalBeside(std::string_view gradebook)
{
    return inDirectory(platform::directoryPart(gradebook), "." + platform::namePart(gradebook) + std::string(kJournalSuffix));
}

std::string journalInPrivate(std::string_view privateDirectory, std::string_view gradebook)
{
    char name[32];
    // Padding to 16 hex digits gives names of one length, however long the gradebook's path is.
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hashOf(gradebook)));
    return inDirectory(privateDirectory, std::string(name) + std::string(kJournalSuffix));
}

// Looks in the order placeFor chooses, beside the gradebook first, and with the same limit on the
// name's length.
std::string existingJournal(platform::FileSystem& files, std::string_view gradebook)
{
    const std::string beside = journalBeside(gradebook);
    if (platform::namePart(beside).size() <= kLongestName && files.exists(beside)) return beside;
    if (!files.privateDirectory().empty()) {
        const std::string kept = journalInPrivate(files.privateDirectory(), gradebook);
        if (files.exists(kept)) return kept;
    }
    return {};
}

// ---------------------------------------------------------------- Journal

Journal::Journal(ClassBook& book) : book_(book) { book_.addListener(*this); }

void Journal::attach(platform::FileSystem& files, const platform::Clock& clock)
{
    // close also empties path_, so a later discard cannot remove an old path through the new file
    // system.
    close();
    files_ = &files;
    clock_ = &clock;
}

Journal::~Journal()
{
    // Unregistered first, so that no change arrives while the journal closes. The file is closed,
    // not discarded, and stays for the next open.
    book_.removeListener(*this);
    close();
}

unsigned Journal::permissions() const
{
    // The mask keeps the nine permission bits alone: 0100644 gives 0644. With neither noted bits
    // nor a file to ask, only the owner may read the journal.
    if (book_.bookFile.permissions) return *book_.bookFile.permissions & 0777u;
    if (!files_) return 0600u;
    if (std::optional<platform::RawStat> st = files_->status(book_.bookFile.path)) return st->permissions & 0777u;
    return 0600u;
}

std::string Journal::placeFor(const std::string& gradebook)
{
    const std::string beside = journalBeside(gradebook);
    const std::string directory = platform::directoryPart(gradebook);
    if (platform::namePart(beside).size() <= kLongestName && files_->isWritable(directory.empty() ? "." : directory))
        return beside;
    // The private directory, made 0700 when it is not there; one others may
    // write to is not used.
    const std::string& mine = files_->privateDirectory();
    // An empty result means no usable place, which begin turns into a failure.
    if (mine.empty()) return {};
    if (!files_->isDirectory(mine)) files_->makePrivateDirectory();
    if (!files_->privateDirectoryIsSafe()) return {};
    return journalInPrivate(mine, gradebook);
}

// On failure file_, path_ and base_ are as they were. payloads_ is the caller's to keep in step
// with what is written here.
bool Journal::openFile(const std::string& path, const JournalBase& base, const std::vector<std::string>& payloads)
{
    // Written whole under a new name, then put in place, so that a kill
    // leaves the old journal or the new one, never half of one.
    const std::string fresh = path + ".new";
    files_->remove(fresh);
    std::optional<platform::File> f = files_->openDerived(fresh, platform::DerivedMode::CreateNew, permissions());
    if (!f) return false;
    bool ok = f->write(journalStart(base));
    for (const std::string& payload : payloads) {
        if (!ok) break;
        ok = f->write(journalChangeRecord(payload, base.enciphered, book_.cipher));
    }
    // Synced before the rename; otherwise a power failure could leave the journal's name on a file
    // whose contents never reached the disk.
    ok = ok && f->sync();
    if (!ok || !files_->rename(fresh, path)) {
        f->discard();
        files_->remove(fresh);
        return false;
    }
    file_ = std::move(f);
    path_ = path;
    base_ = base;
    unsyncedSinceMs_ = -1;
    return true;
}

bool Journal::begin(bool& inFile)
{
    inFile = false;
    // The returns from here to the class's first writing do not call fail, so the next change
    // tries again. Later ones do, and then no change is journaled until failed_ is cleared.
    if (failed_) return false;
    const std::string gradebook = book_.bookFile.path;
    if (gradebook.empty()) return false;
    platform::FileIdentity id = files_->identity(gradebook);
    if (!id.exists) {
        // A class made by New gets its file first; what changed is in it.
        if (!writeNewClass_ || !writeNewClass_()) return false;
        id = files_->identity(gradebook);
        if (!id.exists) return false;
        inFile = true;
        classFileMade_ = gradebook;
    }
    JournalBase base;
    base.path = gradebook;
    base.device = id.device;
    base.inode = id.inode;
    base.size = id.size;
    // Whole seconds, the rest dropped: 5,900,000,000 ns gives 5.
    base.modified = id.modifiedNs / 1'000'000'000;
    // The file this class came from: another one saved over it since is no
    // base (hash 0 fits no file).
    const bool ours = !book_.bookFile.onDisk || *book_.bookFile.onDisk == id || inFile;
    if (ours) {
        std::optional<std::string> bytes = files_->readWhole(gradebook);
        if (!bytes) {
            fail();
            return false;
        }
        base.hash = hashOf(*bytes);
    }
    base.enciphered = book_.cipher.isOn();
    base.checkValue = book_.cipher.checkValue();
    base.started = clock_->now();
    const std::string path = placeFor(gradebook);
    if (path.empty()) {
        fail();
        return false;
    }
    // A journal already there is no session's (the lock says so): it is kept aside.
    if (files_->exists(path)) files_->rename(path, path + "." + std::to_string(clock_->now()));
    payloads_.clear();
    if (!openFile(path, base, {})) {
        fail();
        return false;
    }
    return true;
}

// path_ is kept, so that discard can still remove the file once the class is saved. A record half
// written at the tail is what readJournal reports as cut.
void Journal::fail()
{
    failed_ = true;
    if (file_) file_->discard();
    file_.reset();
    if (!warned_ && prompter_) prompter_->status(kNotWritten, StatusKind::Warning);
    warned_ = true;
}

void Journal::append(const std::string& record)
{
    if (!file_) return;
    // The flush hands each record to the system, so a kill of the program does not lose it; only
    // the slower sync guards against a power failure.
    if (!file_->write(record) || !file_->flush()) {
        fail();
        return;
    }
    const std::int64_t now = clock_->monotonicMs();
    // The time is that of the oldest unsynced record, and -1 means none. With changes at 5000,
    // 5400 and 6100 ms, the second waits (400) and the third syncs (1100).
    if (unsyncedSinceMs_ < 0) unsyncedSinceMs_ = now;
    else if (now - unsyncedSinceMs_ >= kSyncWithinMs) syncNow();
}

void Journal::changeApplied(const Change& change, ChangeOrigin)
{
    if (!recording_ || !files_) return;
    if (!file_) {
        bool inFile = false;
        // When begin has just written a new class to its file, this change is in that file
        // already; recording it too would apply it twice at recovery.
        if (!begin(inFile) || inFile) return;
    }
    // Kept plain here while the file gets an enciphered copy, so that rewrite can write it under
    // another password.
    payloads_.push_back(encodeChange(change));
    append(journalChangeRecord(payloads_.back(), base_.enciphered, book_.cipher));
}

void Journal::idle()
{
    if (file_ && unsyncedSinceMs_ >= 0) syncNow();
}

void Journal::syncNow()
{
    if (!file_) return;
    if (!file_->sync()) {
        fail();
        return;
    }
    unsyncedSinceMs_ = -1;
}

void Journal::saving(std::string_view path, std::uint64_t hash)
{
    // A save to any other path does not replace the file this journal is based on, so it gets no
    // note.
    if (!file_ || path != base_.path) return;
    append(journalSavingRecord(hash));
    syncNow();
}

void Journal::saved(std::string_view path)
{
    // The class is saved (under its name, or a new one by Save As): what the
    // journal held is in the file. A save anywhere else (a rescue file) is not.
    if (path != book_.bookFile.path) return;
    discard();
    classFileMade_.clear();
    failed_ = false;
    warned_ = false;
}

void Journal::discardUnsaved()
{
    discard();
    // saved empties classFileMade_, so a file the user has since saved to is not removed here.
    if (!classFileMade_.empty() && files_) files_->remove(classFileMade_);
    classFileMade_.clear();
}

void Journal::discard()
{
    if (file_) file_->discard();
    file_.reset();
    if (!path_.empty() && files_) files_->remove(path_);
    path_.clear();
    payloads_.clear();
    unsyncedSinceMs_ = -1;
}

void Journal::close()
{
    if (file_) {
        file_->sync();
        file_->close();
    }
    file_.reset();
    // Forgetting the path keeps a later discard from removing the journal left for recovery.
    path_.clear();
    payloads_.clear();
    unsyncedSinceMs_ = -1;
}

void Journal::classReplaced()
{
    // What became of the old class's journal was settled before it went.
    close();
    classFileMade_.clear();
    failed_ = false;
    warned_ = false;
}

// The class's cipher must already be in its new state. Only the protection fields of the base
// change; its path and hash still describe the same gradebook file.
void Journal::rewrite()
{
    if (!file_) return;
    JournalBase base = base_;
    base.enciphered = book_.cipher.isOn();
    base.checkValue = book_.cipher.checkValue();
    const std::string path = path_;
    file_->close();
    file_.reset();
    if (!openFile(path, base, payloads_)) fail();
}

bool Journal::resume(const std::string& path, const JournalBase& base, const std::vector<Change>& changes)
{
    close();
    if (!files_) return false;
    failed_ = false;
    payloads_.clear();
    for (const Change& c : changes) payloads_.push_back(encodeChange(c));
    // The journal stays at the path where it was found, but takes the class's present protection,
    // since openFile enciphers with the class's present cipher.
    JournalBase now = base;
    now.enciphered = book_.cipher.isOn();
    now.checkValue = book_.cipher.checkValue();
    if (!openFile(path, now, payloads_)) {
        fail();
        return false;
    }
    return true;
}

}  // namespace tql::core
