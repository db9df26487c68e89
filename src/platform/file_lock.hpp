#pragma once
// Locks: a mark that a program has a file open, so that a second program
// (another session of tql, tqlimport writing the same gradebook) does not open
// it too and overwrite the first one's work, by whatever name it reaches the
// file (another spelling, a symbolic link, a second name).
//
// A lock is two things:
//  - a lock file beside the file it guards (beside the file a symbolic link
//    leads to), which says who holds it:
//
//      .~lock.NAME#       four lines: process id, user, host, time taken
//                         (seconds since 1970)
//
//    made with O_CREAT|O_EXCL, so that of two programs only one can make it
//    (a NAME too long for such a name gives ".~lock.<its first 200
//    bytes>~<a hash of it>#");
//  - a lock on the file itself (RawFile::lock, an open file description
//    lock), held through a descriptor of the file for as long as the lock
//    lasts: it finds the same file under a second name, and holds where no
//    lock file can be made. A save that renames a new file over the name
//    locks the new file before the rename (lockNewFile, replaced), and a
//    taker checks that the name still leads to the file it locked.
//
// The lock lives as long as the program keeps the file open and goes on every
// way out: release(), releaseAll() (the emergency exits call it), the
// destructor, and the crash handler, which removes the lock files registered
// with it (platform/signals.hpp); the kernel lets the file's own lock go when
// the process ends. A lock file whose process is gone (on this host: no such
// process, a zombie, or one started after the lock was taken) is stale and is
// taken over; so is one that cannot be read once it is more than a few
// seconds old (its maker died before writing it), or at once when the file's
// own lock was free (its maker would hold that first). Where neither can be
// had (a read-only directory over a file not made yet), the file is used
// without a lock. A lock never brings up the disk-error box: it is made
// through the raw layer.
//
//   platform::FileLocks& locks = files.locks();
//   platform::LockOwner holder;
//   if (locks.acquire(path, clock.now(), &holder) == platform::LockResult::InUse)
//       ... tell the user: in use by holder.user on holder.host since holder.since
//   ...
//   locks.release(path);  // the file is no longer open here
//
// Every FileSystem has one FileLocks (FileSystem::locks()); tqlimport takes the
// same lock through its own before it writes a gradebook.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tql::platform {

class FileSystem;
class RawFile;

// Who holds a lock, as its file says.
struct LockOwner {
    long pid = 0;
    std::string user;
    std::string host;
    std::int64_t since = 0;  // seconds since 1970
};

enum class LockResult {
    Taken,        // the lock is ours now
    AlreadyHeld,  // it was ours already
    InUse,        // another program holds it (the holder is filled in)
    Unavailable,  // no lock file can be made here: go on without one
};

class FileLocks {
public:
    // True when a process with the id runs on this host (a zombie, dead but
    // not yet reaped, does not) and has run since the time given (so is not a
    // newer one that took the id of a dead one).
    using ProcessProbe = std::function<bool(long pid, std::int64_t since)>;

    explicit FileLocks(FileSystem& files);
    ~FileLocks();
    FileLocks(const FileLocks&) = delete;
    FileLocks& operator=(const FileLocks&) = delete;

    // This process as its locks name it: its id, the user it runs as, the host.
    static LockOwner thisProcess();
    // The real probe: kill(pid, 0), the process's state and its start time.
    static bool processRuns(long pid, std::int64_t since);

    // Tests: another identity, another probe.
    void setIdentity(LockOwner self) { self_ = std::move(self); }
    const LockOwner& identity() const { return self_; }
    void setProcessProbe(ProcessProbe probe) { probe_ = std::move(probe); }

    // Takes the lock of the file at path (which need not exist yet), taking
    // over a stale one. now is written into the lock. On InUse, holder (when
    // given) receives who has it; a lock file that cannot be read, or a file
    // locked under another of its names, names nobody (empty user and host,
    // pid 0).
    LockResult acquire(std::string_view path, std::int64_t now, LockOwner* holder = nullptr);
    // Removes the lock of path when this program holds it (found by the path
    // given to acquire, or by the lock file's name), unless another program
    // has taken it over meanwhile. Nothing else happens.
    void release(std::string_view path);
    void releaseAll();
    // Held by path, or by another name of the same file.
    bool holds(std::string_view path);
    // Tests: as a program killed, the locks on the files go and the lock files stay.
    void abandonAll();

    // A save is about to rename newFile over target: when target's lock is
    // held here, newFile is locked for the holder (null otherwise, or when it
    // cannot be). Then replaced() after a rename that succeeded: the holder
    // holds newFile from then on, and target's old file is let go. Nothing
    // is allocated there: it runs right after the rename.
    std::unique_ptr<RawFile> lockNewFile(const std::string& target, const std::string& newFile);
    void replaced(const std::string& target, std::unique_ptr<RawFile>& locked) noexcept;

    // ".~lock.NAME#" beside the file path leads to, as an absolute name.
    std::string lockPathOf(std::string_view path);

private:
    struct Held {
        std::string path;      // as given to acquire
        std::string lockPath;  // absolute; empty when no lock file could be made
        std::string target;    // the file path leads to, as a save names it
        // The lock file as made: one with another identity was made by a
        // program that took ours over.
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t modifiedNs = 0;
        int crashSlot = -1;
        // The lock on the file itself, and which file that is.
        std::unique_ptr<RawFile> file;
        std::uint64_t fileDevice = 0;
        std::uint64_t fileInode = 0;
    };
    std::vector<Held>::iterator find(std::string_view path, const std::string& lockPath);
    // The held lock of the file (by its device and inode), if any.
    std::vector<Held>::iterator findFile(std::uint64_t device, std::uint64_t inode);
    // The held lock of path: by the name or its lock file, else by the file it leads to.
    std::vector<Held>::iterator findHeld(std::string_view path);
    void drop(std::vector<Held>::iterator held);
    // Locks the file at target itself: 0 with file and its identity set,
    // EAGAIN when another holds it, ENOENT when there is no file yet, or
    // another errno when it cannot be locked (then none is needed).
    int lockFile(const std::string& target, std::unique_ptr<RawFile>& file, std::uint64_t& device,
                 std::uint64_t& inode);
    // The owner the lock file names; nullopt when it cannot be read or parsed.
    std::optional<LockOwner> readLock(const std::string& lockPath, int& error);
    bool isStale(const std::string& lockPath, const std::optional<LockOwner>& owner, std::int64_t now,
                 bool fileLockFree);

    FileSystem& files_;
    LockOwner self_;
    ProcessProbe probe_;
    std::vector<Held> held_;
};

}  // namespace tql::platform
