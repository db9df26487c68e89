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

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tql::platform {

class RawFile;
class RawFileSystem;

enum class DiskErrorAnswer { Retry, Fail };

class CriticalErrorHook {
public:
    virtual ~CriticalErrorHook() = default;
    // A disk error in the middle of a file call. Must not call FileSystem itself.
    virtual DiskErrorAnswer diskError(int errnum) = 0;
};

// True for the errno values that mean the disk itself failed or is full: EIO,
// ENOSPC, EDQUOT and EROFS (a write-protected medium, which the user may be able
// to put right). ENOENT, EACCES, EISDIR and the rest are ordinary failures that
// the caller reports without asking the user.
bool isDiskError(int errnum);

// The same name as DOS would take it: ASCII letters compared without regard
// to case, every other byte as it is.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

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

// How openReplacement treats the name.
struct ReplaceOptions {
    // A symbolic link is followed and the file it leads to replaced; without,
    // a link at the name is refused (ELOOP), so that a link put in a shared
    // directory cannot lead the write elsewhere.
    bool followLinks = true;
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
    // Flushes and closes. A replacement is synced and renamed over its target
    // (keeping the target's permissions); false when any of it failed, and then
    // the target is as it was.
    bool close();
    // Closes without flushing; a replacement is removed.
    void discard();
    // Close errors do not reach the critical-error hook: a close cannot be
    // repeated, so there is nothing to retry.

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
    void setCriticalErrorHook(CriticalErrorHook* hook) { hook_ = hook; }

    // Files are created with permissions 0666 less the umask.
    std::optional<File> open(std::string_view path, OpenMode mode);
    // A file that takes the place of path only when close() succeeds: the bytes go
    // to a new file in the same directory, which close() syncs and renames over
    // path. Until then, and after any failure, path is untouched.
    //  - A symbolic link is followed: the file it leads to is replaced and the
    //    link stays as it was (unless options.followLinks is false: see there).
    //  - Refused (nullopt) when path is a directory (EISDIR), a device or other
    //    non-regular file (EINVAL), an existing file we may not write (EACCES),
    //    or when the directory takes no new file (its errno, EACCES for one we
    //    may not write): the file is never written in place.
    //  - The new file is named ".NAME.<pid>-<n>~" beside the target, so that a
    //    leftover from a killed program matches no pattern the program lists.
    std::optional<File> openReplacement(std::string_view path, const ReplaceOptions& options = {});

    bool exists(std::string_view path);
    bool isDirectory(std::string_view path);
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

private:
    friend class File;
    // Runs primitive (which returns 0 or an errno) until it succeeds, fails with
    // an ordinary error, or the hook answers Fail; records a failure in lastError_.
    template <class Primitive>
    int withRetry(Primitive&& primitive);
    int fail(int errnum);

    RawFileSystem& raw_;
    CriticalErrorHook* hook_;
    int lastError_ = 0;
    unsigned long replacements_ = 0;
};

}  // namespace tql::platform
