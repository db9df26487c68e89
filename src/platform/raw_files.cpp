/*
 * Carries out file and directory operations through direct Linux system calls.
 * PosixFileSystem::open turns a mode into flags, opens the descriptor, checks what it really got,
 * and only then hands it to a PosixFile through adopt, together with whether it may write. From
 * there the PosixFile owns the descriptor; -1 marks one that holds none, and its operations then
 * answer EBADF. The calls that take a path keep no state between them, and both they and the open
 * file report metadata through fill.
 */
#include "platform/raw_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <memory>

namespace tql::platform {
namespace {

// Shared by stat, linkStatus and PosixFile::status, so all three describe a file alike. The type
// flags are plain tests of st_mode; isLink can only come out true after lstat, since stat and
// fstat never report a link.
void fill(RawStat& out, const struct stat& st)
{
    out.isLink = S_ISLNK(st.st_mode);
    out.isDirectory = S_ISDIR(st.st_mode);
    out.isRegular = S_ISREG(st.st_mode);
    out.isCharacterDevice = S_ISCHR(st.st_mode);
    // Keeps the permission bits with setuid, setgid and sticky, and drops the file type: a mode of
    // 0100644 becomes 0644.
    out.permissions = static_cast<unsigned>(st.st_mode) & 07777u;
    out.size = static_cast<std::uint64_t>(st.st_size);
    out.device = static_cast<std::uint64_t>(st.st_dev);
    out.inode = static_cast<std::uint64_t>(st.st_ino);
    out.links = static_cast<std::uint64_t>(st.st_nlink);
    out.owner = static_cast<unsigned>(st.st_uid);
    out.group = static_cast<unsigned>(st.st_gid);
    // Seconds are widened to 64 bits before multiplying; 2 s and 5 ns give 2000000005.
    out.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

// One open descriptor and its owner. It is not copyable, because two copies would each close the
// same number, which by then might belong to another file.
class PosixFile final : public RawFile {
public:
    explicit PosixFile(int fd) : fd_(fd) {}
    ~PosixFile() override
    {
        if (fd_ >= 0) ::close(fd_);
    }
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;
    // Takes ownership of fd. It does not close a descriptor already held, so it is meant for an
    // object that still has -1.
    void adopt(int fd, bool writable)
    {
        fd_ = fd;
        writable_ = writable;
    }

    // A signal that interrupts the call before any byte moved gives EINTR, and the call is simply
    // made again. A short count is passed on as it is, and done stays 0 on an error.
    int read(void* buffer, std::size_t size, std::size_t& done) override
    {
        done = 0;
        if (fd_ < 0) return EBADF;
        for (;;) {
            ssize_t n = ::read(fd_, buffer, size);
            if (n >= 0) {
                done = static_cast<std::size_t>(n);
                return 0;
            }
            if (errno != EINTR) return errno;
        }
    }

    int write(const void* data, std::size_t size, std::size_t& done) override
    {
        done = 0;
        if (fd_ < 0) return EBADF;
        for (;;) {
            // One successful call ends the loop even when it took only part of the data; the
            // caller has to send the rest.
            ssize_t n = ::write(fd_, data, size);
            if (n >= 0) {
                done = static_cast<std::size_t>(n);
                return 0;
            }
            if (errno != EINTR) return errno;
        }
    }

    int sync() override
    {
        if (fd_ < 0) return EBADF;
        while (::fsync(fd_) != 0) {
            if (errno != EINTR) return errno;
        }
        return 0;
    }

    int chmod(unsigned permissions) override
    {
        if (fd_ < 0) return EBADF;
        while (::fchmod(fd_, static_cast<mode_t>(permissions)) != 0) {
            if (errno != EINTR) return errno;
        }
        return 0;
    }

    int chown(unsigned owner, unsigned group) override
    {
        if (fd_ < 0) return EBADF;
        while (::fchown(fd_, static_cast<uid_t>(owner), static_cast<gid_t>(group)) != 0) {
            if (errno != EINTR) return errno;
        }
        return 0;
    }

    int status(RawStat& out) override
    {
        if (fd_ < 0) return EBADF;
        struct stat st {};
        if (::fstat(fd_, &st) != 0) return errno;
        fill(out, st);
        return 0;
    }

    // Does not wait: a conflicting lock is reported at once. The kernel may answer either EACCES
    // or EAGAIN for that, so both are made EAGAIN.
    int lock() override
    {
        if (fd_ < 0) return EBADF;
        // Zeroing the structure also clears l_pid, which open file description locks require to be
        // 0.
        struct flock range {};
        // An exclusive lock needs a descriptor open for writing and a shared one needs it open for
        // reading, so the type must follow how the file was opened.
        range.l_type = writable_ ? F_WRLCK : F_RDLCK;
        range.l_whence = SEEK_SET;  // start 0, length 0: the whole file, however long
        while (::fcntl(fd_, F_OFD_SETLK, &range) != 0) {
            if (errno == EACCES) return EAGAIN;
            if (errno != EINTR) return errno;
        }
        return 0;
    }

    int close() override
    {
        if (fd_ < 0) return EBADF;
        int fd = fd_;
        // Forgotten before the call, so that a second close gets EBADF and the destructor leaves
        // the number alone.
        fd_ = -1;
        // On Linux the descriptor is released even when close reports an error
        // (EINTR included), so it must never be closed a second time.
        return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
    }

private:
    int fd_;
    bool writable_ = false;
};

// The NoFollow modes carry no O_CREAT, so a missing file fails with ENOENT instead of being made.
int flagsFor(RawOpenMode mode)
{
    switch (mode) {
    case RawOpenMode::Read: return O_RDONLY;
    case RawOpenMode::Truncate: return O_WRONLY | O_CREAT | O_TRUNC;
    case RawOpenMode::Append: return O_WRONLY | O_CREAT | O_APPEND;
    case RawOpenMode::CreateExclusive: return O_WRONLY | O_CREAT | O_EXCL;
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    case RawOpenMode::ReadNoFollow: return O_RDONLY | O_NOFOLLOW | O_NONBLOCK;
    case RawOpenMode::AppendNoFollow: return O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK;
    // O_TRUNC is left out on purpose: open empties the file itself, after it has seen that it is a
    // regular one.
    case RawOpenMode::TruncateNoFollow: return O_WRONLY | O_NOFOLLOW | O_NONBLOCK;
    case RawOpenMode::LockNoFollow: return O_RDWR | O_NOFOLLOW | O_NONBLOCK;
    }
    return O_RDONLY;
}

// The modes that take an existing regular file only, never through a link.
bool regularFileOnly(RawOpenMode mode) { return (flagsFor(mode) & O_NOFOLLOW) != 0; }

}  // namespace

// On failure file is left empty, as the reset comes first, and a descriptor already opened is
// closed before returning.
int PosixFileSystem::open(const std::string& path, RawOpenMode mode, unsigned permissions,
                          std::unique_ptr<RawFile>& file)
{
    file.reset();
    // CLOEXEC: a print spool command started later must not inherit our files.
    // NOCTTY: a name that happens to be a terminal must not become ours.
    int flags = flagsFor(mode) | O_CLOEXEC | O_NOCTTY;
    // Made before the file is opened, so that running out of memory cannot leak
    // a descriptor (or leave a file just created behind).
    auto made = std::make_unique<PosixFile>(-1);
    int fd;
    do {
        fd = ::open(path.c_str(), flags, static_cast<mode_t>(permissions));
    } while (fd < 0 && errno == EINTR);
    // The access mode is a two-bit field, not separate flags, so it has to be masked out and
    // compared.
    bool writable = (flags & O_ACCMODE) != O_RDONLY;
    // Only lack of write permission or a read-only file system leads to the second try; other
    // errors stand. A file opened that way gets a shared lock, since writable becomes false.
    if (fd < 0 && mode == RawOpenMode::LockNoFollow && (errno == EACCES || errno == EROFS)) {
        // A file we may only read is locked for reading.
        flags = (flags & ~O_ACCMODE) | O_RDONLY;
        writable = false;
        do {
            fd = ::open(path.c_str(), flags, 0);
        } while (fd < 0 && errno == EINTR);
    }
    // Only a FIFO without a reader, or a device, answers a non-blocking
    // write open so: no regular file either way.
    if (fd < 0 && regularFileOnly(mode) && mode != RawOpenMode::ReadNoFollow && errno == ENXIO) return EINVAL;
    if (fd < 0) return errno;
    // Linux lets a directory be opened read-only, so the refusal has to come from looking at the
    // descriptor.
    if (mode == RawOpenMode::Read) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(fd);
            return EISDIR;
        }
    }
    // The check is made on the open descriptor, not on the path, so the name cannot be switched to
    // another file between the check and the use.
    if (regularFileOnly(mode)) {
        struct stat st {};
        // The first test that applies decides: an fstat error, then a directory, then anything
        // else that is not a regular file.
        int e = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : !S_ISREG(st.st_mode) ? EINVAL : 0;
        // Non-blocking mode was only needed to get through the open; the other status flags, such
        // as O_APPEND, are kept.
        if (e == 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) e = errno;
        if (e == 0 && mode == RawOpenMode::TruncateNoFollow && ::ftruncate(fd, 0) != 0) e = errno;
        // The error is held in e, so the close below cannot overwrite it through errno.
        if (e) {
            ::close(fd);
            return e;
        }
    }
    made->adopt(fd, writable);
    file = std::move(made);
    return 0;
}

int PosixFileSystem::stat(const std::string& path, RawStat& out)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno;
    fill(out, st);
    return 0;
}

int PosixFileSystem::linkStatus(const std::string& path, RawStat& out)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno;
    fill(out, st);
    return 0;
}

// readlink neither ends the text with a null nor says that it cut it short. A result that fills
// the buffer therefore counts as possibly cut: a target of exactly 256 bytes is read again with
// 512. target is changed only on success.
int PosixFileSystem::readLink(const std::string& path, std::string& target)
{
    std::string buffer(256, '\0');
    for (;;) {
        ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0) return errno;
        if (static_cast<std::size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(n));
            target = std::move(buffer);
            return 0;
        }
        if (buffer.size() >= PATH_MAX * 4u) return ENAMETOOLONG;
        buffer.resize(buffer.size() * 2);
    }
}

int PosixFileSystem::rename(const std::string& from, const std::string& to)
{
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int PosixFileSystem::unlink(const std::string& path)
{
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

// Entries read before an error stay in the list, so a nonzero result may come with a partial
// listing.
int PosixFileSystem::listDirectory(const std::string& path, std::vector<DirEntry>& entries)
{
    entries.clear();
    DIR* dir = ::opendir(path.empty() ? "." : path.c_str());
    if (!dir) return errno;
    // Closed however the listing ends, a failed allocation included.
    std::unique_ptr<DIR, int (*)(DIR*)> closer(dir, ::closedir);
    // This descriptor belongs to dir and goes with it; it must not be closed separately.
    int fd = ::dirfd(dir);
    int result = 0;
    for (;;) {
        // readdir returns null both at the end and on an error, and leaves errno alone at the end,
        // so only a cleared errno tells them apart.
        errno = 0;
        struct dirent* entry = ::readdir(dir);
        if (!entry) {
            result = errno;
            break;
        }
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        bool isDir = entry->d_type == DT_DIR;
        // Some file systems do not report a type, and a link's type says nothing of its target.
        // Flags of 0 make fstatat follow links; a dangling one fails and is listed as no
        // directory.
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat st {};
            isDir = ::fstatat(fd, entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        entries.push_back(DirEntry{std::move(name), isDir});
    }
    return result;
}

int PosixFileSystem::currentDirectory(std::string& path)
{
    std::string buffer(256, '\0');
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size())) {
            // getcwd ends the path with a null inside the larger buffer; the rest is cut off here.
            buffer.resize(std::char_traits<char>::length(buffer.c_str()));
            path = std::move(buffer);
            return 0;
        }
        if (errno != ERANGE) return errno;
        buffer.resize(buffer.size() * 2);
    }
}

int PosixFileSystem::changeDirectory(const std::string& path)
{
    return ::chdir(path.c_str()) == 0 ? 0 : errno;
}

// access checks with the real user and group IDs, not the effective ones.
int PosixFileSystem::access(const std::string& path, RawAccess what)
{
    int mode = what == RawAccess::Read ? R_OK : what == RawAccess::Write ? W_OK : F_OK;
    return ::access(path.c_str(), mode) == 0 ? 0 : errno;
}

int PosixFileSystem::syncDirectory(const std::string& path)
{
    int fd;
    do {
        fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno;
    int result = 0;
    while (::fsync(fd) != 0) {
        if (errno != EINTR) {
            // Saved before the close below, which may change errno.
            result = errno;
            break;
        }
    }
    ::close(fd);
    return result;
}

int PosixFileSystem::makeDirectory(const std::string& path, unsigned permissions)
{
    return ::mkdir(path.c_str(), static_cast<mode_t>(permissions)) == 0 ? 0 : errno;
}

}  // namespace tql::platform
