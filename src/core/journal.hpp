#pragma once
// The journal of unsaved changes: from the first change after a load or a
// save, every change the class's door applies is appended to a hidden file
// beside the gradebook (".NAME.tql.journal"), and synced within about a
// second (when the keyboard is idle, or at the next change a second later;
// never once per keystroke). A save that succeeds removes it; before the
// save's new file takes the old one's place, the journal notes the hash of
// its bytes, so that a journal a kill leaves just after the save is known to
// be saved already. The next open of the gradebook offers the changes back
// (journal_recovery.hpp).
//
// Where the gradebook's directory takes no new file, or the name would be too
// long, the journal is kept in the user's private directory
// ($XDG_STATE_HOME/tql, 0700; not used when others may write it), named by a
// hash of the gradebook's path. It has the gradebook's permissions and is
// never written through a symbolic link. A journal that cannot be written (a
// full disk) says so once on the status line; the work goes on, and the
// gradebook's own save is unchanged.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/change.hpp"
#include "core/journal_format.hpp"
#include "core/prompter.hpp"
#include "platform/clock.hpp"
#include "platform/files.hpp"

namespace tql::core {

// The journal's name beside the gradebook, and in the private directory.
std::string journalBeside(std::string_view gradebook);
std::string journalInPrivate(std::string_view privateDirectory, std::string_view gradebook);
// Where the journal of the gradebook is when there is one ("" when none).
std::string existingJournal(platform::FileSystem& files, std::string_view gradebook);

class Journal final : public ChangeListener {
public:
    // A sync is due this long after the first change not yet synced.
    static constexpr std::int64_t kSyncWithinMs = 1000;

    explicit Journal(ClassBook& book);
    // Where the journal goes: files is a file system without a critical-error
    // hook (a journal that cannot be written never brings up the disk-error
    // box). Until it is given, nothing is journaled.
    void attach(platform::FileSystem& files, const platform::Clock& clock);
    ~Journal() override;
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // Says what cannot be written (the status line); may be null.
    void setPrompter(Prompter* prompter) { prompter_ = prompter; }
    // Asked before the first change of a class that has no file yet (a class
    // made by New): writes it, so that the journal has a file to belong to.
    // True when the class is in its file.
    void setWriteNewClass(std::function<bool()> write) { writeNewClass_ = std::move(write); }

    // While false, changes are not journaled (a journal being replayed).
    void setRecording(bool on) { recording_ = on; }

    // The keyboard is idle: what was appended is synced when it waits.
    void idle();
    // Synced now (before the program ends on purpose).
    void syncNow();

    // The journal's file goes (a save that succeeded); the next change begins
    // a new one.
    void discard();
    // The changes are not wanted (NO to "Save file first?"): the journal goes,
    // and so does the file a class made by New was written to for it.
    void discardUnsaved();
    // Closed and kept where it is (the program stops without a save: the
    // rescue, the out-of-memory exit): the next open offers it.
    void close();
    // Protection changed: the journal is written again whole under it.
    void rewrite();
    // Goes on with a journal found at the gradebook's open and replayed: its
    // base and the changes it held (re-written whole, without a cut tail).
    bool resume(const std::string& path, const JournalBase& base, const std::vector<Change>& changes);

    bool active() const { return file_.has_value(); }
    const std::string& path() const { return path_; }
    // A change was journaled but the file could not take it.
    bool failed() const { return failed_; }

    void changeApplied(const Change& change, ChangeOrigin origin) override;
    void classReplaced() override;
    void saving(std::string_view path, std::uint64_t hash) override;
    void saved(std::string_view path) override;

private:
    // The file for the class's first change; inFile: the class was written
    // first (made by New), and the change with it.
    bool begin(bool& inFile);
    bool openFile(const std::string& path, const JournalBase& base, const std::vector<std::string>& payloads);
    void append(const std::string& record);
    void fail();
    unsigned permissions() const;
    std::string placeFor(const std::string& gradebook);

    ClassBook& book_;
    platform::FileSystem* files_ = nullptr;
    const platform::Clock* clock_ = nullptr;
    Prompter* prompter_ = nullptr;
    std::function<bool()> writeNewClass_;
    bool recording_ = true;

    std::optional<platform::File> file_;
    std::string path_;
    JournalBase base_;
    // The plain payloads of every change journaled, for a rewrite under new protection.
    std::vector<std::string> payloads_;
    std::int64_t unsyncedSinceMs_ = -1;
    bool failed_ = false;
    bool warned_ = false;
    // The class's file was written for the journal (a class made by New), not
    // saved by the user.
    std::string classFileMade_;
};

}  // namespace tql::core
