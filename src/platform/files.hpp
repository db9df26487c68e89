#pragma once
// Files and directories. Every file call of the program goes through FileSystem,
// which is where a disk error (EIO, ENOSPC, EDQUOT, ...) reaches the critical-error
// hook: the hook answers Retry (the call is made again) or Fail (the call fails
// and the caller reports its own failure).
//
// Names: '/' separates directories and a typed '\' is taken as '/'. An existing
// name is found without regard to case, as on DOS: opening CLASS1.TQL finds
// class1.tql. A new file is created with the name as given.
//
// The OS underneath is a RawFileSystem (see raw_files.hpp): the POSIX one for the
// program, fakes and fault injectors for tests.
//
// Replacing a file keeps what others rely on: its owner, group and permissions
// stay (the new file is given them before it takes the old one's place), the
// user's own symbolic link stays a link (one another user made is replaced,
// never followed: see LinkRule), and a file with several names keeps them all
// (it is then written in place, after a complete copy of the old file was
// made: see openReplacement). The lock files that keep two programs from
// working on one file at once are in file_lock.hpp (locks()).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tql::platform {

class RawFile;
class RawFileSystem;
class FileLocks;

enum class DiskErrorAnswer { Retry, Fail };

class CriticalErrorHook {
public:
    virtual ~CriticalErrorHook() = default;
    // A disk error in the middle of a file call. Must not call FileSystem itself.
    virtual DiskErrorAnswer diskError(int errnum) = 0;
    // A device that is no disk (a printer named as a file) failed in the
    // middle of a file call: a critical error that is not the disk's. The
    // program's answer ends it; by default the call fails.
    virtual DiskErrorAnswer deviceError(int) { return DiskErrorAnswer::Fail; }
};

// True for the errno values that mean the disk itself failed or is full: EIO,
// ENOSPC and EDQUOT. ENOENT, EACCES, EPERM, EROFS (a file system mounted
// read-only: retrying cannot help), EISDIR and the rest are ordinary failures
// that the caller reports without asking the user.
bool isDiskError(int errnum);
// The same for a character device (a printer): those, and a device that is
// gone or does not answer (ENXIO, ENODEV, ETIMEDOUT).
bool isDeviceError(int errnum);

// What stat tells of a file.
struct RawStat {
    bool isLink = false;  // only from a call that does not follow links
    bool isDirectory = false;
    bool isRegular = false;
    bool isCharacterDevice = false;
    unsigned permissions = 0;  // the mode's 07777 bits
    std::uint64_t size = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t links = 1;  // names the file has (hard links)
    unsigned owner = 0;       // user and group ids
    unsigned group = 0;
    std::int64_t modifiedNs = 0;  // last modification, ns since 1970
};

// What tells one state of a file from another: the file replaced, or written
// since, has another. A file that is not there has exists false and zeros.
struct FileIdentity {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    bool operator==(const FileIdentity&) const = default;
    // The identity of a file that exists, from what stat told of it.
    static FileIdentity of(const RawStat& st) { return {true, st.device, st.inode, st.size, st.modifiedNs}; }
};

// The user's private directory for the program's own files:
// $XDG_STATE_HOME/tql, else $HOME/.local/state/tql; "" when neither is set (a
// relative XDG_STATE_HOME counts as unset, as the XDG rules say).
std::string defaultPrivateDirectory();

// The same name as DOS would take it: ASCII letters compared without regard
// to case, every other byte as it is.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

// The parts of a path around its last '/': "dir/name" gives "dir" and "name",
// "name" gives "" and "name", "/name" gives "/" and "name".
std::string directoryPart(std::string_view path);
std::string namePart(std::string_view path);

// The name openReplacement gives the new file for a file called name, in the
// same directory: ".NAME.<pid>-<n>~". A program killed while it saved leaves
// one behind; true when entry is such a name for name (of 200 bytes at most:
// a longer one is cut in the new file's name).
bool isReplacementName(std::string_view entry, std::string_view name);

enum class OpenMode {
    Read,    // existing file, from the start
    Write,   // created or emptied
    Append,  // created if missing, written at the end
    Create,  // a new file; fails with EEXIST when the name exists (in any case)
    // An existing regular file under its own name, for a name in a directory
    // others may write to: a symbolic link is refused (ELOOP), and so are a
    // directory (EISDIR), a device or a FIFO (EINVAL).
    ReadNoFollow,
};

// How openDerived opens a file the program keeps beside a gradebook.
enum class DerivedMode {
    // Made new, with O_CREAT|O_EXCL: EEXIST when the name is taken in any
    // form, a symbolic link (even one that leads nowhere) included.
    CreateNew,
    // An existing file, written at its end, opened with O_APPEND|O_NOFOLLOW:
    // ELOOP for a symbolic link, EISDIR or EINVAL for what is no regular
    // file, EPERM for a file that is another user's or has a second name.
    Append,
};

// What openReplacement does with a symbolic link at the name.
enum class LinkRule {
    // A name the user chose (a gradebook, its notes, an export): a link that
    // is the user's own (or root's) is followed, the file it leads to
    // replaced and the link kept. A link anyone else made is not followed:
    // the new file takes the link's own place, so that a link planted in a
    // shared directory leads the write nowhere.
    FollowOwn,
    // A file the program derives from another (a backup, a rescue file, a
    // settings file): a link at the name is never followed; the new file
    // takes its place.
    ReplaceLink,
    // A link at the name is refused (ELOOP).
    Refuse,
};

// How openReplacement treats the name, and how the file it makes is set up.
struct ReplaceOptions {
    LinkRule links = LinkRule::FollowOwn;
    // The permissions of the file when path does not exist yet (or is a link
    // that the new file replaces); without them it gets those of any new
    // file (0666 less the umask).
    std::optional<unsigned> newPermissions = std::nullopt;
    // The permissions the file gets whether it existed or not (a copy takes
    // those of its source).
    std::optional<unsigned> permissions = std::nullopt;
};

// A buffered open file. Move-only; destroying it closes it (a replacement that
// was not closed is discarded, see FileSystem::openReplacement). It must not
// outlive the FileSystem that opened it, whose hook it asks. Bytes pass
// unchanged both ways: line ends and Ctrl-Z are the caller's business.
class File {
public:
    File(File&&) noexcept;
    File& operator=(File&&) noexcept;
    ~File();

    // Up to size bytes (fewer only at the end or before an error); the number
    // read, 0 at the end, -1 on an error. After an error every read fails.
    long read(void* buffer, std::size_t size);
    // One byte 0..255, or -1 at the end or on an error.
    int getByte();
    // All the bytes or false; after a failure every write fails.
    bool write(const void* data, std::size_t size);
    bool write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }
    bool flush();
    // Flushes and makes what was written durable (fsync). False when either
    // failed; a failed sync is not retried (what it was to write may be
    // lost whatever a second one reports): it fails the file, as any error.
    bool sync();
    // Flushes and closes. A replacement is synced and renamed over its target
    // (which keeps its owner, group and permissions); false when any of it
    // failed, and then the target is as it was. A file written in place is
    // synced, and its safety copy removed once it is.
    bool close();
    // Closes without flushing; a replacement is removed. A file written in
    // place keeps its safety copy, which is whole.
    void discard();
    // Close errors do not reach the critical-error hook: a close cannot be
    // repeated, so there is nothing to retry. Neither does a second sync: after
    // a failed sync the data may be gone while a second one reports success.
    // So when a sync fails the hook is asked once; on Retry the file is thrown
    // away (close() returns false) and rewriteRequested() tells the caller to
    // write it again from the start, with a new openReplacement.
    bool rewriteRequested() const;
    // A file written in place: the complete copy of the old file made before
    // it was opened. It stays when the write did not complete (then it is the
    // one whole copy, to be named to the user); empty otherwise.
    std::string safetyCopy() const;

    bool isOpen() const;
    // The errno of the first failure, 0 when none.
    int error() const;

private:
    friend class FileSystem;
    struct State;
    explicit File(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

struct DirEntry {
    std::string name;  // as the system spells it
    bool isDirectory = false;
};

class FileSystem {
public:
    // hook may be null (then every disk error fails at once) and set later.
    explicit FileSystem(RawFileSystem& raw, CriticalErrorHook* hook = nullptr);
    ~FileSystem();
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;
    void setCriticalErrorHook(CriticalErrorHook* hook) { hook_ = hook; }

    // Files are created with permissions 0666 less the umask; given
    // permissions, a file this call writes gets exactly those (a copy of a
    // private class stays private whatever the umask).
    std::optional<File> open(std::string_view path, OpenMode mode, std::optional<unsigned> permissions = std::nullopt);
    // A file that takes the place of path only when close() succeeds: the bytes go
    // to a new file in the same directory, which close() syncs and renames over
    // path. Until then, and after any failure, path is untouched.
    //  - A symbolic link is followed or replaced as options.links says; a
    //    link replaced is not followed at any point, the rename included.
    //    Replacing another user's link in a sticky directory that is not
    //    ours is refused at once (EPERM), as the rename would be.
    //  - Refused (nullopt) when path is a directory (EISDIR), a device or other
    //    non-regular file (EINVAL), an existing file we may not write (EACCES),
    //    or when the directory takes no new file (its errno, EACCES for one we
    //    may not write) and there is no file to write in place (below).
    //  - The new file is named ".NAME.<pid>-<n>~" beside the target, so that a
    //    leftover from a killed program matches no pattern the program lists.
    //    It is private (0600) until close() gives it its permissions.
    //  - An existing target keeps its owner and group: the new file is given
    //    them as soon as it is made (fchown), and its permissions before it is
    //    renamed (fchmod).
    // Written in place instead, after a complete copy of the old file has been
    // made and synced with its record (".NAME.copy.rollback": which file, its
    // size and checksum), when a new file cannot take the target's place: the
    // target has more than one name (hard links), the directory takes no new
    // file but the file may be written, or the new file may not be given the
    // target's owner or group (only root may give a file away). The copy is
    // made beside the target when the directory allows ("NAME.copy", the first
    // such name free), else in the private directory (setPrivateDirectory;
    // made 0700, the copy 0600); one that is still there from an earlier
    // attempt on the same target is used again. Refused when no copy can be
    // made. A failure at any point leaves one whole copy: the old file, or the
    // safety copy (File::safetyCopy), which the next load of the file puts
    // back (undoUnfinishedWrite); the copy and its record go once the file
    // written in place is synced.
    std::optional<File> openReplacement(std::string_view path, const ReplaceOptions& options = {});

    // A file the program writes as it goes beside a gradebook (the journal of
    // unsaved changes is one): never through a symbolic link, never into
    // another user's file, so that nobody sharing the directory can lead the
    // bytes elsewhere or read them. The name is found as open() finds it
    // (another spelling of an existing name is that name). The file has
    // exactly the permissions given (the umask plays no part): a new one from
    // the start, an existing one from the moment it is opened. Writes are
    // buffered: sync() when they must be on the disk. Refused (nullopt, with
    // the errno in lastError()) as DerivedMode says.
    //
    //   auto journal = files.openDerived(companion, DerivedMode::CreateNew, 0600);
    //   if (!journal && files.lastError() == EEXIST)
    //       journal = files.openDerived(companion, DerivedMode::Append, 0600);
    //   journal->write(entry); journal->sync();
    std::optional<File> openDerived(std::string_view path, DerivedMode mode, unsigned permissions);

    // What a load of the file at path does first: an in-place write of it
    // that did not finish (the program was killed, the disk failed and the
    // user gave up) left the old file whole in its rollback copy, which is
    // put back byte for byte, made durable, and then removed with its
    // record. The copy is looked for beside the file and in the private
    // directory; a copy without its record (torn: the program died while it
    // was made, so the file itself is still whole) is removed when it is a
    // part of the file as it stands, and a record without its copy is
    // removed. A copy and record are taken only from a user who could have
    // written the file anyway (we, root, its owner, or a member of a group
    // that may write it). Only for a file whose lock we hold: another
    // program may be writing it in place right now.
    struct UnfinishedWrite {
        enum class Outcome {
            None,     // nothing was left to undo
            PutBack,  // the file is as it was before the write
            Failed,   // the copy could not be put back: it stays, the one whole copy
        };
        Outcome outcome = Outcome::None;
        std::string copy;  // PutBack, Failed: the rollback copy
    };
    UnfinishedWrite undoUnfinishedWrite(std::string_view path);

    // The file's bytes, read whole; nothing when it is a directory or cannot
    // be opened or read, with the errno value that says why in error.
    std::optional<std::string> readWhole(std::string_view path, int* error = nullptr);

    bool exists(std::string_view path);
    // What lstat tells of the name itself (a link is not followed); nullopt
    // when there is nothing by that name, not even a link.
    std::optional<RawStat> linkStatus(std::string_view path);
    // The name is, or leads through, a symbolic link another user made (not
    // we, not root): what such a name leads to is not ours to trust.
    bool leadsThroughOthersLink(std::string_view path);
    bool isDirectory(std::string_view path);
    // What stat tells of the file (links followed); nullopt when it cannot.
    std::optional<RawStat> status(std::string_view path);
    FileIdentity identity(std::string_view path);
    // The file the name leads to: resolved, then symbolic links followed (the
    // name itself when a link cannot be read).
    std::string target(std::string_view path);
    // The two names lead to one file: the same target, or the same device and
    // inode (another hard link, another spelling).
    bool sameFile(std::string_view a, std::string_view b);
    // The file exists and may be written by us.
    bool isWritable(std::string_view path);
    bool remove(std::string_view path);
    // Replaces an existing `to`. Renaming a file to another spelling of its own
    // name changes the spelling.
    bool rename(std::string_view from, std::string_view to);
    // Entries of a directory, "." and ".." left out, in no particular order.
    std::optional<std::vector<DirEntry>> list(std::string_view directory);
    std::string currentDirectory();
    bool changeDirectory(std::string_view path);

    // The name as typed with '\' taken as '/' and every existing component found
    // without regard to case; components that do not exist are kept as typed.
    // The exact spelling wins; among several other spellings the first in byte
    // order. Letters are compared as ASCII. Lookups here never ask the hook.
    std::string resolve(std::string_view typed);

    // errno of the last failed call.
    int lastError() const { return lastError_; }

    RawFileSystem& raw() { return raw_; }

    // Where the safety copy of a file written in place goes when its own
    // directory takes no new file ($XDG_STATE_HOME/tql for the program; made
    // with its parents when first needed). Empty: nowhere else.
    void setPrivateDirectory(std::string path) { privateDirectory_ = std::move(path); }
    // Makes the private directory (and its missing parents) 0700 when it is
    // not there; true when it is a directory.
    bool makePrivateDirectory();
    // The private directory is there, the user's own, and nobody else may
    // write to it: only then are files kept in it.
    bool privateDirectoryIsSafe();
    const std::string& privateDirectory() const { return privateDirectory_; }

    // The lock files this program holds (file_lock.hpp).
    FileLocks& locks() { return *locks_; }

private:
    friend class File;
    // Runs primitive (which returns 0 or an errno) until it succeeds, fails with
    // an ordinary error, or the hook answers Fail; records a failure in lastError_.
    // On a device (a file that is a character device) the hook hears of it as
    // a device's error.
    template <class Primitive>
    int withRetry(Primitive&& primitive, bool device = false);
    int fail(int errnum);
    // The hook's answer to a failed sync: true for Retry.
    bool retryAfterSync(int errnum);
    std::optional<File> openInPlace(std::string target, const RawStat& st,
                                    std::optional<unsigned> permissions);
    // The safety copy of target for writing it in place; "" when none can be made.
    std::string safetyCopyOf(const std::string& target, const RawStat& st);
    std::string copyInto(const std::string& target, const RawStat& st, const std::string& directory,
                         unsigned permissions);
    void forgetSafetyCopy(const std::string& target);
    // The checksum of the file's bytes (read without following a link, each
    // read retried as the hook says); nullopt when it cannot be read whole.
    std::optional<std::uint64_t> checksumOf(const std::string& path);
    // Every byte of data written to out, each write retried as the hook says;
    // 0 or the errno (EIO for a write that takes nothing).
    int writeAll(RawFile& out, const void* data, std::size_t size);
    // The copy's bytes written over target in place and synced; 0 or the errno.
    int putBack(const std::string& copy, const std::string& target);
    // The copy is a start of target (or all of it): it holds nothing target lacks.
    bool isStartOf(const std::string& copy, const std::string& target);

    RawFileSystem& raw_;
    CriticalErrorHook* hook_;
    int lastError_ = 0;
    unsigned long replacements_ = 0;
    std::string privateDirectory_;
    // Targets written in place whose safety copy is still on disk: target, copy.
    std::vector<std::pair<std::string, std::string>> safetyCopies_;
    std::unique_ptr<FileLocks> locks_;
};

}  // namespace tql::platform
