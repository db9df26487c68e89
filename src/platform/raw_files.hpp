#pragma once
// The operating system's file calls, one for one. Every call returns 0 or an errno
// value (never -1 with errno set), so a wrapper can fail any of them on purpose.
// Paths are used exactly as given: case-insensitive lookup and '\' belong to
// FileSystem above. PosixFileSystem is the real one; FaultyFileSystem
// (faulty_files.hpp) wraps any other to make the disk fail in tests.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.hpp"

namespace tql::platform {

enum class RawOpenMode {
    Read,             // O_RDONLY; a directory is refused with EISDIR
    Truncate,         // O_WRONLY | O_CREAT | O_TRUNC
    Append,           // O_WRONLY | O_CREAT | O_APPEND
    CreateExclusive,  // O_WRONLY | O_CREAT | O_EXCL; EEXIST when the name is taken
    // O_RDONLY | O_NOFOLLOW, and only a regular file: a symbolic link gives
    // ELOOP, a directory EISDIR, a device or FIFO EINVAL (and is never waited on).
    ReadNoFollow,
    // O_WRONLY | O_APPEND | O_NOFOLLOW, an existing regular file only, refused
    // as ReadNoFollow refuses.
    AppendNoFollow,
    // O_WRONLY | O_NOFOLLOW, an existing regular file only (refused as
    // ReadNoFollow refuses), emptied once that is known: a file written in place.
    TruncateNoFollow,
    // O_RDWR (O_RDONLY for a file that may only be read) | O_NOFOLLOW, an
    // existing regular file only: a descriptor that holds the file's lock.
    LockNoFollow,
};

inline bool opensForReading(RawOpenMode mode) { return mode == RawOpenMode::Read || mode == RawOpenMode::ReadNoFollow; }

enum class RawAccess { Exists, Read, Write };


class RawFile {
public:
    // Closes the file if still open, ignoring any error.
    virtual ~RawFile() = default;
    // Up to size bytes; done receives the count, 0 at the end of the file.
    virtual int read(void* buffer, std::size_t size, std::size_t& done) = 0;
    // Up to size bytes; done receives how many were taken, which may be fewer
    // (a disk that fills up takes part of a write, then fails the next one).
    virtual int write(const void* data, std::size_t size, std::size_t& done) = 0;
    virtual int sync() = 0;
    virtual int chmod(unsigned permissions) = 0;
    // Gives the file to another user and group; EPERM when we may not.
    virtual int chown(unsigned owner, unsigned group) = 0;
    // What fstat tells of the open file.
    virtual int status(RawStat& out) = 0;
    // Locks the whole file for as long as this open file lasts (an open file
    // description lock, F_OFD_SETLK: exclusive when opened for writing,
    // shared otherwise), whoever else opens it by whatever name; the kernel
    // lets it go when the file is closed or the process ends. EAGAIN when
    // another open file holds a lock that conflicts.
    virtual int lock() = 0;
    // The file is closed afterwards whatever the result: a close cannot be repeated.
    virtual int close() = 0;
};

class RawFileSystem {
public:
    virtual ~RawFileSystem() = default;
    // permissions apply to a file that the call creates (the umask still applies).
    virtual int open(const std::string& path, RawOpenMode mode, unsigned permissions,
                     std::unique_ptr<RawFile>& file) = 0;
    // Follows symbolic links.
    virtual int stat(const std::string& path, RawStat& out) = 0;
    // The name itself (lstat): a symbolic link tells of itself, isLink set.
    virtual int linkStatus(const std::string& path, RawStat& out) = 0;
    // The text of a symbolic link; EINVAL when path is not one.
    virtual int readLink(const std::string& path, std::string& target) = 0;
    // Replaces an existing `to`, as POSIX rename does.
    virtual int rename(const std::string& from, const std::string& to) = 0;
    virtual int unlink(const std::string& path) = 0;
    // Every entry but "." and ".."; a symbolic link counts as a directory when it
    // leads to one.
    virtual int listDirectory(const std::string& path, std::vector<DirEntry>& entries) = 0;
    virtual int currentDirectory(std::string& path) = 0;
    virtual int changeDirectory(const std::string& path) = 0;
    virtual int access(const std::string& path, RawAccess what) = 0;
    // Makes the directory's entries (a rename into it) durable.
    virtual int syncDirectory(const std::string& path) = 0;
    // A new directory with these permissions (the umask still applies); EEXIST
    // when the name is taken.
    virtual int makeDirectory(const std::string& path, unsigned permissions) = 0;
};

// The real calls. EINTR is retried here, so no caller sees it.
class PosixFileSystem final : public RawFileSystem {
public:
    int open(const std::string& path, RawOpenMode mode, unsigned permissions,
             std::unique_ptr<RawFile>& file) override;
    int stat(const std::string& path, RawStat& out) override;
    int linkStatus(const std::string& path, RawStat& out) override;
    int readLink(const std::string& path, std::string& target) override;
    int rename(const std::string& from, const std::string& to) override;
    int unlink(const std::string& path) override;
    int listDirectory(const std::string& path, std::vector<DirEntry>& entries) override;
    int currentDirectory(std::string& path) override;
    int changeDirectory(const std::string& path) override;
    int access(const std::string& path, RawAccess what) override;
    int syncDirectory(const std::string& path) override;
    int makeDirectory(const std::string& path, unsigned permissions) override;
};

}  // namespace tql::platform
