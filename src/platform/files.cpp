#include "platform/files.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/file_lock.hpp"
#include "platform/raw_files.hpp"

namespace tql::platform {

bool isDiskError(int errnum)
{
    return errnum == EIO || errnum == ENOSPC || errnum == EDQUOT;
}

bool isDeviceError(int errnum)
{
    return isDiskError(errnum) || errnum == ENXIO || errnum == ENODEV || errnum == ETIMEDOUT;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string directoryPart(std::string_view path)
{
    const std::string_view::size_type slash = path.find_last_of('/');
    if (slash == std::string_view::npos) return "";
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

std::string namePart(std::string_view path)
{
    const std::string_view::size_type slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool isReplacementName(std::string_view entry, std::string_view name)
{
    // "." NAME "." then <pid>-<n>, each at least one digit, then "~".
    if (entry.size() < name.size() + 2 || entry[0] != '.' || entry.substr(1, name.size()) != name ||
        entry[name.size() + 1] != '.' || !entry.ends_with('~'))
        return false;
    const std::string_view rest = entry.substr(name.size() + 2, entry.size() - name.size() - 3);
    const std::size_t dash = rest.find('-');
    auto digits = [](std::string_view d) {
        return !d.empty() && d.find_first_not_of("0123456789") == std::string_view::npos;
    };
    return dash != std::string_view::npos && digits(rest.substr(0, dash)) && digits(rest.substr(dash + 1));
}

std::string defaultPrivateDirectory()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return std::string(state) + "/tql";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/state/tql";
    return {};
}

template <class Primitive>
int FileSystem::withRetry(Primitive&& primitive, bool device)
{
    for (;;) {
        int e = primitive();
        if (e == 0) return 0;
        if (device) {
            if (!isDeviceError(e) || !hook_ || hook_->deviceError(e) == DiskErrorAnswer::Fail) return fail(e);
        } else if (!isDiskError(e) || !hook_ || hook_->diskError(e) == DiskErrorAnswer::Fail) {
            return fail(e);
        }
    }
}

int FileSystem::fail(int errnum)
{
    lastError_ = errnum;
    return errnum;
}

bool FileSystem::retryAfterSync(int errnum)
{
    return isDiskError(errnum) && hook_ && hook_->diskError(errnum) == DiskErrorAnswer::Retry;
}

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr int kMaxLinks = 40;  // as the kernel's own limit on a path

std::string withSlashes(std::string_view typed)
{
    std::string path(typed);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string join(const std::string& directory, const std::string& name)
{
    if (directory.empty()) return name;
    if (directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

// The new file's name for a replacement of the file called name.
std::string replacementName(std::string_view name, unsigned long number)
{
    return "." + std::string(name) + "." + std::to_string(::getpid()) + "-" + std::to_string(number) + "~";
}

// The file a chain of symbolic links ends at (the path itself when it is none).
int followLinks(RawFileSystem& raw, std::string& path)
{
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        std::string target;
        int e = raw.readLink(path, target);
        if (e == EINVAL || e == ENOENT) return 0;
        if (e) return e;
        path = target.starts_with('/') ? target : join(directoryPart(path), target);
    }
    return ELOOP;
}

// ---- rollback copies
//
// A file written in place is first copied whole ("NAME.copy", synced), then a
// small record beside the copy (".NAME.copy.rollback", synced) says which file
// it is the old state of and how to tell it whole: until both are gone the
// in-place write has not finished, and the next load puts the copy back.

constexpr std::string_view kRollbackHeading = "tql rollback copy";

// FNV-1a over the bytes: enough to tell a whole copy from a torn or changed one.
struct Checksum {
    std::uint64_t value = 14695981039346656037ull;
    void add(const unsigned char* bytes, std::size_t size)
    {
        for (std::size_t i = 0; i < size; ++i) value = (value ^ bytes[i]) * 1099511628211ull;
    }
};

struct RollbackRecord {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::uint64_t checksum = 0;
};

std::string rollbackRecordOf(const std::string& copy)
{
    return join(directoryPart(copy), "." + namePart(copy) + ".rollback");
}

// "NAME.copy" for a file called name: a long name is cut, so that the copy's
// own name, a number after it and its record's name all fit.
std::string copyStemOf(std::string_view name) { return std::string(name.substr(0, 200)) + ".copy"; }

// "NAME.copy", "NAME.copy2", ... for a file called name.
bool isCopyName(std::string_view entry, std::string_view name)
{
    const std::string stem = copyStemOf(name);
    if (!entry.starts_with(stem)) return false;
    const std::string_view number = entry.substr(stem.size());
    return number.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string recordText(const RollbackRecord& r, const std::string& target)
{
    // The name is for whoever looks; the device and inode say which file it is.
    return std::string(kRollbackHeading) + "\n" + target + "\n" + std::to_string(r.device) + " " +
           std::to_string(r.inode) + " " + std::to_string(r.size) + " " + std::to_string(r.checksum) + "\n";
}

std::optional<RollbackRecord> parseRecord(std::string_view text)
{
    const std::size_t first = text.find('\n');
    const std::size_t second = first == std::string_view::npos ? first : text.find('\n', first + 1);
    if (second == std::string_view::npos || text.substr(0, first) != kRollbackHeading || !text.ends_with('\n'))
        return std::nullopt;
    const std::string numbers(text.substr(second + 1));
    RollbackRecord r;
    unsigned long long v[4];
    int used = 0;
    if (std::sscanf(numbers.c_str(), "%llu %llu %llu %llu\n%n", &v[0], &v[1], &v[2], &v[3], &used) != 4 ||
        static_cast<std::size_t>(used) != numbers.size())
        return std::nullopt;
    r.device = v[0];
    r.inode = v[1];
    r.size = v[2];
    r.checksum = v[3];
    return r;
}

// The record at path, read without following a link; nullopt when it cannot
// be read or is torn.
std::optional<RollbackRecord> readRecord(RawFileSystem& raw, const std::string& path)
{
    std::unique_ptr<RawFile> in;
    char text[1024];
    std::size_t got = 0;
    std::optional<RollbackRecord> record;
    if (raw.open(path, RawOpenMode::ReadNoFollow, 0, in) == 0 && in->read(text, sizeof text, got) == 0)
        record = parseRecord(std::string_view(text, got));
    if (in) in->close();
    return record;
}

// A link that another user made: nothing it leads to is to be trusted.
bool othersLink(const RawStat& st)
{
    const unsigned self = ::geteuid();
    return st.isLink && st.owner != self && st.owner != 0;
}

// Follows the links of the user's own (or root's) from path; stops at a link
// another user made, which path then names.
int followOwnLinks(RawFileSystem& raw, std::string& path)
{
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        RawStat st;
        int e = raw.linkStatus(path, st);
        if (e == ENOENT) return 0;
        if (e) return e;
        if (!st.isLink || othersLink(st)) return 0;
        std::string target;
        if ((e = raw.readLink(path, target))) return e;
        path = target.starts_with('/') ? target : join(directoryPart(path), target);
    }
    return ELOOP;
}

}  // namespace

// ---------------------------------------------------------------- File

struct File::State {
    FileSystem* fs = nullptr;
    std::unique_ptr<RawFile> raw;
    bool reading = false;
    std::vector<unsigned char> buffer;
    std::size_t position = 0;  // next byte to read
    std::size_t filled = 0;    // bytes held (read: valid bytes; write: bytes to send)
    bool atEnd = false;
    int error = 0;

    bool device = false;       // a character device (a printer), no disk's file
    bool replacement = false;  // a new file renamed over the target at close
    bool inPlace = false;      // the target itself, with a safety copy beside
    bool rewrite = false;      // a sync failed and the user asked to write again
    std::string temporaryPath;
    std::string targetPath;
    std::string targetDirectory;  // kept ready: nothing may allocate after the rename
    std::string safetyCopy;
    std::optional<unsigned> permissions;  // given to the file at close
};

File::File(std::unique_ptr<State> state) : state_(std::move(state)) {}

File::File(File&&) noexcept = default;

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        if (isOpen()) {
            if (state_->replacement || state_->inPlace)
                discard();
            else
                close();
        }
        state_ = std::move(other.state_);
    }
    return *this;
}

File::~File()
{
    if (!isOpen()) return;
    if (state_->replacement || state_->inPlace)
        discard();
    else
        close();
}

bool File::isOpen() const { return state_ && state_->raw; }

int File::error() const { return state_ ? state_->error : 0; }

bool File::rewriteRequested() const { return state_ && state_->rewrite; }

std::string File::safetyCopy() const { return state_ ? state_->safetyCopy : std::string(); }

long File::read(void* buffer, std::size_t size)
{
    if (!isOpen() || !state_->reading) {
        if (state_ && !state_->error) state_->error = EBADF;
        return -1;
    }
    State& s = *state_;
    if (s.error) return -1;
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t total = 0;
    while (total < size) {
        if (s.position < s.filled) {
            std::size_t n = std::min(size - total, s.filled - s.position);
            std::memcpy(out + total, s.buffer.data() + s.position, n);
            s.position += n;
            total += n;
            continue;
        }
        if (s.atEnd) break;
        // A large request goes straight to the caller's buffer.
        bool direct = size - total >= kBufferSize;
        unsigned char* into = direct ? out + total : s.buffer.data();
        std::size_t want = direct ? size - total : kBufferSize;
        std::size_t done = 0;
        int e = s.fs->withRetry([&] { return s.raw->read(into, want, done); }, s.device);
        if (e) {
            // What came before the error is the caller's; the error shows next time.
            s.error = e;
            return total > 0 ? static_cast<long>(total) : -1;
        }
        if (done == 0) {
            s.atEnd = true;
            break;
        }
        if (direct) {
            total += done;
        } else {
            s.position = 0;
            s.filled = done;
        }
    }
    return static_cast<long>(total);
}

int File::getByte()
{
    if (state_ && state_->reading && state_->position < state_->filled)
        return state_->buffer[state_->position++];
    unsigned char byte = 0;
    return read(&byte, 1) == 1 ? byte : -1;
}

bool File::write(const void* data, std::size_t size)
{
    if (!isOpen() || state_->reading) {
        if (state_ && !state_->error) state_->error = EBADF;
        return false;
    }
    State& s = *state_;
    if (s.error) return false;
    const auto* in = static_cast<const unsigned char*>(data);
    while (size > 0) {
        if (s.filled == kBufferSize && !flush()) return false;
        std::size_t n = std::min(size, kBufferSize - s.filled);
        std::memcpy(s.buffer.data() + s.filled, in, n);
        s.filled += n;
        in += n;
        size -= n;
    }
    return true;
}

bool File::flush()
{
    if (!isOpen()) return false;
    State& s = *state_;
    if (s.error) return false;
    if (s.reading) return true;
    std::size_t sent = 0;
    while (sent < s.filled) {
        std::size_t done = 0;
        int e = s.fs->withRetry(
            [&] { return s.raw->write(s.buffer.data() + sent, s.filled - sent, done); }, s.device);
        // A write that takes nothing and reports nothing would loop for ever.
        if (!e && done == 0) e = s.fs->fail(EIO);
        if (e) {
            s.error = e;
            return false;
        }
        sent += done;
    }
    s.filled = 0;
    return true;
}

bool File::sync()
{
    if (!flush()) return false;
    State& s = *state_;
    if (s.reading) return true;
    if (int e = s.raw->sync()) {
        s.error = s.fs->fail(e);
        return false;
    }
    return true;
}

bool File::close()
{
    if (!isOpen()) return false;
    State& s = *state_;
    bool ok = flush();
    if (ok && (s.replacement || s.inPlace)) {
        if (s.permissions) {
            // In place the file may be another's: its permissions then stay.
            if (int e = s.raw->chmod(*s.permissions); e && s.replacement) s.error = s.fs->fail(e);
        }
        if (!s.error) {
            // Asked once: what a failed sync was to write may be lost, and a
            // second sync would report success all the same.
            if (int e = s.raw->sync()) {
                s.error = s.fs->fail(e);
                s.rewrite = s.fs->retryAfterSync(e);
            }
        }
        ok = s.error == 0;
    }
    if (int e = s.raw->close(); e && !s.error) s.error = s.fs->fail(e);
    s.raw.reset();
    ok = ok && s.error == 0;
    if (s.replacement) {
        RawFileSystem& raw = s.fs->raw();
        // The lock of the file goes with the name: the new file is locked
        // before it takes the old one's place (and the old let go after).
        std::unique_ptr<RawFile> newLock;
        if (ok) newLock = s.fs->locks().lockNewFile(s.targetPath, s.temporaryPath);
        if (ok) {
            if (int e = s.fs->withRetry([&] { return raw.rename(s.temporaryPath, s.targetPath); })) {
                s.error = e;
                ok = false;
            }
        }
        if (ok) s.fs->locks().replaced(s.targetPath, newLock);
        if (ok) {
            // The file is in place; a directory that cannot be synced (some
            // file systems refuse) does not undo that, so the answer stays yes.
            raw.syncDirectory(s.targetDirectory);
        } else {
            raw.unlink(s.temporaryPath);
        }
    } else if (s.inPlace && ok) {
        // The file is whole again: its copy has done its work. The copy goes
        // first: a record without its copy asks nothing of the next load.
        RawFileSystem& raw = s.fs->raw();
        raw.unlink(s.safetyCopy);
        raw.unlink(rollbackRecordOf(s.safetyCopy));
        raw.syncDirectory(s.targetDirectory);
        s.fs->forgetSafetyCopy(s.targetPath);
        s.safetyCopy.clear();
    }
    s.buffer.clear();
    s.buffer.shrink_to_fit();
    return ok;
}

void File::discard()
{
    if (!isOpen()) return;
    State& s = *state_;
    s.raw->close();
    s.raw.reset();
    if (s.replacement) s.fs->raw().unlink(s.temporaryPath);
    s.buffer.clear();
    s.buffer.shrink_to_fit();
}

// ---------------------------------------------------------------- FileSystem

FileSystem::FileSystem(RawFileSystem& raw, CriticalErrorHook* hook)
    : raw_(raw), hook_(hook), locks_(std::make_unique<FileLocks>(*this))
{
}

FileSystem::~FileSystem() = default;

std::string FileSystem::resolve(std::string_view typed)
{
    std::string path = withSlashes(typed);
    if (path.empty()) return path;
    std::string out = path.front() == '/' ? "/" : "";
    bool missing = false;
    std::string::size_type start = 0;
    while (start <= path.size()) {
        std::string::size_type slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        std::string part = path.substr(start, slash - start);
        start = slash + 1;
        if (part.empty()) continue;
        std::string candidate = join(out, part);
        if (!missing && part != "." && part != ".." &&
            raw_.access(candidate, RawAccess::Exists) != 0) {
            std::vector<DirEntry> entries;
            const std::string* best = nullptr;
            if (raw_.listDirectory(out.empty() ? "." : out, entries) == 0) {
                for (const DirEntry& entry : entries) {
                    if (entry.name == part) {
                        best = &entry.name;  // e.g. a link that leads nowhere
                        break;
                    }
                    if (equalsIgnoringCase(entry.name, part) && (!best || entry.name < *best))
                        best = &entry.name;
                }
            }
            if (best)
                candidate = join(out, *best);
            else
                missing = true;
        }
        out = std::move(candidate);
    }
    if (path.back() == '/' && out.back() != '/') out += '/';
    return out;
}

std::optional<File> FileSystem::open(std::string_view path, OpenMode mode, std::optional<unsigned> permissions)
{
    std::string name = resolve(path);
    RawOpenMode rawMode = RawOpenMode::Read;
    switch (mode) {
    case OpenMode::Read: rawMode = RawOpenMode::Read; break;
    case OpenMode::Write: rawMode = RawOpenMode::Truncate; break;
    case OpenMode::Append: rawMode = RawOpenMode::Append; break;
    case OpenMode::Create: rawMode = RawOpenMode::CreateExclusive; break;
    case OpenMode::ReadNoFollow: rawMode = RawOpenMode::ReadNoFollow; break;
    }
    std::unique_ptr<RawFile> rawFile;
    if (withRetry([&] { return raw_.open(name, rawMode, permissions.value_or(0666), rawFile); })) return std::nullopt;
    if (permissions && !opensForReading(rawMode) && withRetry([&] { return rawFile->chmod(*permissions); })) {
        rawFile->close();
        return std::nullopt;
    }
    auto state = std::make_unique<File::State>();
    state->fs = this;
    state->raw = std::move(rawFile);
    state->reading = opensForReading(rawMode);
    // A printer named as a file fails as a device, not as a disk.
    RawStat st;
    state->device = state->raw->status(st) == 0 && st.isCharacterDevice;
    state->buffer.resize(kBufferSize);
    return File(std::move(state));
}

std::optional<File> FileSystem::openDerived(std::string_view path, DerivedMode mode, unsigned permissions)
{
    const std::string name = resolve(path);
    const bool createNew = mode == DerivedMode::CreateNew;
    auto state = std::make_unique<File::State>();
    state->buffer.resize(kBufferSize);
    std::unique_ptr<RawFile> rawFile;
    const RawOpenMode rawMode = createNew ? RawOpenMode::CreateExclusive : RawOpenMode::AppendNoFollow;
    if (withRetry([&] { return raw_.open(name, rawMode, permissions & 0777u, rawFile); })) return std::nullopt;
    int e = 0;
    if (!createNew) {
        // Bytes appended to another's file, or to one that has a name
        // elsewhere too, would be read there.
        RawStat st;
        e = rawFile->status(st);
        if (!e && (st.owner != ::geteuid() || st.links != 1)) e = EPERM;
    }
    if (!e) e = rawFile->chmod(permissions & 07777u);
    if (e) {
        rawFile->close();
        if (createNew) raw_.unlink(name);
        fail(e);
        return std::nullopt;
    }
    state->fs = this;
    state->raw = std::move(rawFile);
    return File(std::move(state));
}

std::optional<File> FileSystem::openReplacement(std::string_view path, const ReplaceOptions& options)
{
    std::string target = resolve(path);
    if (target.empty()) {
        fail(ENOENT);
        return std::nullopt;
    }
    switch (options.links) {
    case LinkRule::FollowOwn:
        if (int e = followOwnLinks(raw_, target)) {
            fail(e);
            return std::nullopt;
        }
        break;
    case LinkRule::ReplaceLink: break;
    case LinkRule::Refuse:
        if (std::string link; raw_.readLink(target, link) == 0) {
            // A link made after this test is no danger: the rename at close
            // replaces the link itself, never what it leads to.
            fail(ELOOP);
            return std::nullopt;
        }
        break;
    }
    // A missing target or a taken temporary name on the way is no failure of this call.
    const int earlierError = lastError_;
    RawStat st;
    int e = withRetry([&] { return raw_.linkStatus(target, st); });
    if (e && e != ENOENT) return std::nullopt;
    // A link still at the name is one to be replaced: the new file is made as
    // a new one, never given the link's owner.
    const bool replacingLink = e == 0 && st.isLink;
    bool exists = e == 0 && !replacingLink;
    if (exists) {
        if (st.isDirectory) e = EISDIR;
        else if (!st.isRegular) e = EINVAL;
        else e = raw_.access(target, RawAccess::Write);
        if (e) {
            fail(e);
            return std::nullopt;
        }
    }
    if (replacingLink && st.owner != ::geteuid() && ::geteuid() != 0) {
        // A sticky directory keeps another's entry from being replaced by us.
        RawStat directory;
        const std::string where = directoryPart(target);
        if (raw_.stat(where.empty() ? "." : where, directory) == 0 && (directory.permissions & 01000u) &&
            directory.owner != ::geteuid()) {
            fail(EPERM);
            return std::nullopt;
        }
    }
    const std::optional<unsigned> permissions =
        options.permissions ? options.permissions : exists ? std::optional<unsigned>(st.permissions) : options.newPermissions;
    // Renaming a new file over one of several names would part it from the others.
    if (exists && st.links > 1) return openInPlace(std::move(target), st, permissions);

    // Until it is complete the new file may hold what the old one protects, so it
    // is private; close() gives it its permissions.
    const unsigned creation = permissions ? 0600u : 0666u;
    std::string directory = directoryPart(target);
    std::string name = namePart(target).substr(0, 200);
    // Everything the open file needs is taken before the file is made, so that
    // running out of memory cannot leave a stray new file behind.
    auto state = std::make_unique<File::State>();
    state->buffer.resize(kBufferSize);
    std::unique_ptr<RawFile> rawFile;
    std::string temporary;
    for (int attempt = 0;; ++attempt) {
        temporary = join(directory, replacementName(name, ++replacements_));
        e = withRetry([&] {
            return raw_.open(temporary, RawOpenMode::CreateExclusive, creation, rawFile);
        });
        if (e != EEXIST || attempt == 100) break;
    }
    // A directory that takes no new file, over a file we may write.
    if (exists && (e == EACCES || e == EPERM)) {
        lastError_ = earlierError;
        return openInPlace(std::move(target), st, permissions);
    }
    if (e) {
        fail(e);
        return std::nullopt;
    }
    if (exists) {
        // Whoever saves, the file stays its owner's and its group's. Only root
        // may give a file to another user: anyone else writes it in place.
        if (rawFile->chown(st.owner, st.group) != 0) {
            rawFile->close();
            rawFile.reset();
            raw_.unlink(temporary);
            lastError_ = earlierError;
            return openInPlace(std::move(target), st, permissions);
        }
    }
    lastError_ = earlierError;
    state->fs = this;
    state->raw = std::move(rawFile);
    state->replacement = true;
    state->temporaryPath = std::move(temporary);
    state->targetDirectory = std::move(directory);
    state->targetPath = std::move(target);
    state->permissions = permissions;
    return File(std::move(state));
}

std::optional<File> FileSystem::openInPlace(std::string target, const RawStat& st, std::optional<unsigned> permissions)
{
    auto state = std::make_unique<File::State>();
    state->buffer.resize(kBufferSize);
    std::string copy = safetyCopyOf(target, st);
    if (copy.empty()) return std::nullopt;
    std::unique_ptr<RawFile> rawFile;
    // The name was resolved: a link put there since is not followed.
    if (withRetry([&] { return raw_.open(target, RawOpenMode::TruncateNoFollow, 0666, rawFile); })) return std::nullopt;
    state->fs = this;
    state->raw = std::move(rawFile);
    state->inPlace = true;
    state->targetDirectory = directoryPart(copy);
    if (state->targetDirectory.empty()) state->targetDirectory = ".";
    state->targetPath = std::move(target);
    state->safetyCopy = std::move(copy);
    // The file keeps its own permissions unless others are asked for.
    if (permissions && *permissions != st.permissions) state->permissions = permissions;
    return File(std::move(state));
}

std::string FileSystem::safetyCopyOf(const std::string& target, const RawStat& st)
{
    // A copy from an earlier attempt is of the file as it was before that
    // attempt began to write it: the one to keep.
    for (const auto& [written, copy] : safetyCopies_) {
        RawStat there;
        if (written == target && raw_.stat(copy, there) == 0 && raw_.stat(rollbackRecordOf(copy), there) == 0)
            return copy;
    }
    forgetSafetyCopy(target);
    std::string copy = copyInto(target, st, directoryPart(target), st.permissions);
    if (copy.empty() && !privateDirectory_.empty() && makePrivateDirectory())
        copy = copyInto(target, st, privateDirectory_, 0600);
    if (!copy.empty()) safetyCopies_.emplace_back(target, copy);
    return copy;
}

std::string FileSystem::copyInto(const std::string& target, const RawStat& st, const std::string& directory,
                                 unsigned permissions)
{
    const std::string name = copyStemOf(namePart(target));
    std::unique_ptr<RawFile> out;
    std::string copy;
    int e = 0;
    for (int n = 1; n <= 100; ++n) {
        // An older copy may be the one whole copy of a save that failed: never replaced.
        copy = join(directory, n == 1 ? name : name + std::to_string(n));
        e = withRetry([&] { return raw_.open(copy, RawOpenMode::CreateExclusive, 0600, out); });
        if (e != EEXIST) break;
    }
    if (e) {
        fail(e);
        return {};
    }
    auto give = [&](int error) {
        out->close();
        raw_.unlink(copy);
        fail(error);
        return std::string();
    };
    std::unique_ptr<RawFile> in;
    if (int error = withRetry([&] { return raw_.open(target, RawOpenMode::Read, 0, in); })) return give(error);
    std::vector<unsigned char> block(kBufferSize);
    std::uint64_t copied = 0;
    Checksum sum;
    for (;;) {
        std::size_t got = 0;
        if (int error = withRetry([&] { return in->read(block.data(), block.size(), got); })) return give(error);
        if (got == 0) break;
        sum.add(block.data(), got);
        if (int error = writeAll(*out, block.data(), got)) return give(error);
        copied += got;
    }
    if (copied != st.size) return give(EIO);
    // Owned by whoever saves; as readable as the file itself, and no more.
    out->chmod(permissions & 0777u);
    if (int error = out->sync()) return give(error);
    if (int error = out->close()) {
        raw_.unlink(copy);
        fail(error);
        return {};
    }
    // Only with its record is the copy one the next load puts back.
    std::string absolute = target;
    if (!absolute.starts_with('/')) {
        std::string here;
        if (raw_.currentDirectory(here) == 0) absolute = join(here, target);
    }
    const std::string text = recordText({st.device, st.inode, copied, sum.value}, absolute);
    const std::string record = rollbackRecordOf(copy);
    // The copy's name was free: a record by its name is one left without it.
    raw_.unlink(record);
    std::unique_ptr<RawFile> made;
    int error = withRetry([&] { return raw_.open(record, RawOpenMode::CreateExclusive, 0600, made); });
    if (!error) error = writeAll(*made, text.data(), text.size());
    if (!error) error = made->sync();
    if (made && made->close() != 0 && !error) error = EIO;
    if (error) {
        raw_.unlink(record);
        raw_.unlink(copy);
        fail(error);
        return {};
    }
    // Both names on the disk before the first byte is written in place (a
    // directory that cannot be synced is no reason to give up).
    raw_.syncDirectory(directory.empty() ? "." : directory);
    return copy;
}

bool FileSystem::makePrivateDirectory()
{
    // Each missing component, the private directory's parents included.
    std::string::size_type at = privateDirectory_.front() == '/' ? 1 : 0;
    for (;;) {
        std::string::size_type slash = privateDirectory_.find('/', at);
        std::string part = privateDirectory_.substr(0, slash);
        RawStat st;
        if (!part.empty() && raw_.stat(part, st) != 0) {
            int e = raw_.makeDirectory(part, 0700);
            if (e && e != EEXIST) {
                fail(e);
                return false;
            }
        }
        if (slash == std::string::npos) break;
        at = slash + 1;
    }
    RawStat st;
    return raw_.stat(privateDirectory_, st) == 0 && st.isDirectory;
}

bool FileSystem::privateDirectoryIsSafe()
{
    RawStat st;
    if (privateDirectory_.empty() || raw_.stat(privateDirectory_, st) != 0 || !st.isDirectory) return false;
    return st.owner == ::geteuid() && (st.permissions & 022u) == 0;
}

void FileSystem::forgetSafetyCopy(const std::string& target)
{
    std::erase_if(safetyCopies_, [&](const auto& entry) { return entry.first == target; });
}

FileSystem::UnfinishedWrite FileSystem::undoUnfinishedWrite(std::string_view path)
{
    UnfinishedWrite result;
    std::string target = resolve(path);
    RawStat st;
    if (target.empty() || followOwnLinks(raw_, target) != 0 || raw_.linkStatus(target, st) != 0 || !st.isRegular)
        return result;
    const std::string name = namePart(target);
    const unsigned self = ::geteuid();
    // Whoever could write the file anyway may have left its copy.
    auto trusted = [&](const RawStat& left) {
        return left.isRegular && (left.owner == self || left.owner == 0 || left.owner == st.owner ||
                                  (st.permissions & 002u) || ((st.permissions & 020u) && left.group == st.group));
    };
    std::vector<std::string> places{directoryPart(target)};
    if (!privateDirectory_.empty()) places.push_back(privateDirectory_);
    for (const std::string& place : places) {
        std::vector<DirEntry> entries;
        if (raw_.listDirectory(place.empty() ? "." : place, entries) != 0) continue;
        // The records first, of copies made under any name of the file (a
        // second name, another spelling): each says which file it is of.
        for (const DirEntry& entry : entries) {
            const std::string_view e = entry.name;
            if (entry.isDirectory || e.size() < 16 || !e.starts_with('.') || !e.ends_with(".rollback")) continue;
            const std::string copyName(e.substr(1, e.size() - 10));
            const std::size_t dot = copyName.rfind(".copy");
            if (dot == std::string::npos || dot == 0 || !isCopyName(copyName, copyName.substr(0, dot))) continue;
            const std::string copy = join(place, copyName);
            const std::string record = join(place, entry.name);
            RawStat recordStat;
            if (raw_.linkStatus(record, recordStat) != 0 || !trusted(recordStat)) continue;
            const std::optional<RollbackRecord> of = readRecord(raw_, record);
            if (!of) {
                // Torn (the program died while it wrote it): the file was not touched yet.
                if (isCopyName(copyName, name)) raw_.unlink(record);
                continue;
            }
            RawStat copyStat;
            const bool haveCopy = raw_.linkStatus(copy, copyStat) == 0;
            // A record outlives its copy only once the write it guarded is done.
            if (haveCopy && (of->device != st.device || of->inode != st.inode)) continue;  // another file's
            // Whole, as the record says: the write it guarded did not finish.
            if (haveCopy && trusted(copyStat) && copyStat.size == of->size && checksumOf(copy) == of->checksum) {
                result.copy = copy;
                if (int failure = putBack(copy, target)) {
                    fail(failure);
                    result.outcome = UnfinishedWrite::Outcome::Failed;
                    return result;
                }
                raw_.unlink(copy);
                raw_.unlink(record);
                raw_.syncDirectory(place.empty() ? "." : place);
                forgetSafetyCopy(target);
                result.outcome = UnfinishedWrite::Outcome::PutBack;
                return result;
            }
            // Its copy is gone (the write finished) or is not what it vouched for.
            raw_.unlink(record);
        }
        // Then copies that no record vouches for: one torn while it was made is
        // a start of the file, which then is still whole. Anything else is not
        // the program's to remove.
        for (const DirEntry& entry : entries) {
            if (entry.isDirectory || !isCopyName(entry.name, name)) continue;
            const std::string copy = join(place, entry.name);
            RawStat there;
            if (raw_.linkStatus(rollbackRecordOf(copy), there) == 0) continue;
            if (isStartOf(copy, target)) raw_.unlink(copy);
        }
    }
    return result;
}

std::optional<std::uint64_t> FileSystem::checksumOf(const std::string& path)
{
    std::unique_ptr<RawFile> in;
    if (raw_.open(path, RawOpenMode::ReadNoFollow, 0, in) != 0) return std::nullopt;
    Checksum sum;
    std::vector<unsigned char> block(kBufferSize);
    for (;;) {
        std::size_t got = 0;
        if (withRetry([&] { return in->read(block.data(), block.size(), got); })) {
            in->close();
            return std::nullopt;
        }
        if (got == 0) break;
        sum.add(block.data(), got);
    }
    in->close();
    return sum.value;
}

int FileSystem::writeAll(RawFile& out, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t sent = 0; sent < size;) {
        std::size_t done = 0;
        if (int e = withRetry([&] { return out.write(bytes + sent, size - sent, done); })) return e;
        // A write that takes nothing and reports nothing would loop for ever.
        if (done == 0) return EIO;
        sent += done;
    }
    return 0;
}

int FileSystem::putBack(const std::string& copy, const std::string& target)
{
    std::unique_ptr<RawFile> in, out;
    if (int e = withRetry([&] { return raw_.open(copy, RawOpenMode::ReadNoFollow, 0, in); })) return e;
    if (int e = withRetry([&] { return raw_.open(target, RawOpenMode::TruncateNoFollow, 0, out); })) return e;
    std::vector<unsigned char> block(kBufferSize);
    for (;;) {
        std::size_t got = 0;
        if (int e = withRetry([&] { return in->read(block.data(), block.size(), got); })) return e;
        if (got == 0) break;
        if (int e = writeAll(*out, block.data(), got)) return e;
    }
    // Not retried: after a failed sync a second may report success over lost
    // data. The copy stays, and the next load puts it back again.
    if (int e = out->sync()) return e;
    return out->close();
}

bool FileSystem::isStartOf(const std::string& copy, const std::string& target)
{
    std::unique_ptr<RawFile> a, b;
    if (raw_.open(copy, RawOpenMode::ReadNoFollow, 0, a) != 0 || raw_.open(target, RawOpenMode::ReadNoFollow, 0, b) != 0)
        return false;
    std::vector<unsigned char> x(kBufferSize), y(kBufferSize);
    for (;;) {
        std::size_t got = 0;
        if (a->read(x.data(), x.size(), got) != 0) return false;
        if (got == 0) return true;
        for (std::size_t have = 0; have < got;) {
            std::size_t more = 0;
            if (b->read(y.data() + have, got - have, more) != 0 || more == 0) return false;
            have += more;
        }
        if (std::memcmp(x.data(), y.data(), got) != 0) return false;
    }
}

bool FileSystem::exists(std::string_view path) { return status(path).has_value(); }

std::optional<RawStat> FileSystem::linkStatus(std::string_view path)
{
    std::string name = resolve(path);
    RawStat st;
    if (withRetry([&] { return raw_.linkStatus(name, st); })) return std::nullopt;
    return st;
}

bool FileSystem::leadsThroughOthersLink(std::string_view path)
{
    std::string name = resolve(path);
    RawStat st;
    return followOwnLinks(raw_, name) == 0 && raw_.linkStatus(name, st) == 0 && othersLink(st);
}

std::optional<RawStat> FileSystem::status(std::string_view path)
{
    std::string name = resolve(path);
    RawStat st;
    if (withRetry([&] { return raw_.stat(name, st); })) return std::nullopt;
    return st;
}

FileIdentity FileSystem::identity(std::string_view path)
{
    const std::optional<RawStat> st = status(path);
    return st ? FileIdentity::of(*st) : FileIdentity{};
}

std::string FileSystem::target(std::string_view path)
{
    std::string name = resolve(path);
    std::string followed = name;
    return followLinks(raw_, followed) == 0 ? followed : name;
}

std::optional<std::string> FileSystem::readWhole(std::string_view path, int* error)
{
    const auto fail = [&](int errnum) {
        if (error) *error = errnum;
        return std::nullopt;
    };
    if (isDirectory(path)) return fail(EISDIR);
    auto file = open(path, OpenMode::Read);
    if (!file) return fail(lastError());
    std::string bytes;
    // A block at a time on the stack: the rescue reads the note file this way
    // when memory has run out.
    char block[16384];
    for (;;) {
        const long n = file->read(block, sizeof block);
        if (n < 0) return fail(file->error());
        if (n == 0) return bytes;
        bytes.append(block, static_cast<std::size_t>(n));
    }
}

bool FileSystem::sameFile(std::string_view a, std::string_view b)
{
    if (target(a) == target(b)) return true;
    const FileIdentity x = identity(a), y = identity(b);
    return x.exists && y.exists && x.device == y.device && x.inode == y.inode;
}

bool FileSystem::isDirectory(std::string_view path)
{
    const std::optional<RawStat> st = status(path);
    return st && st->isDirectory;
}

bool FileSystem::isWritable(std::string_view path)
{
    std::string name = resolve(path);
    return withRetry([&] { return raw_.access(name, RawAccess::Write); }) == 0;
}

bool FileSystem::remove(std::string_view path)
{
    std::string name = resolve(path);
    return withRetry([&] { return raw_.unlink(name); }) == 0;
}

bool FileSystem::rename(std::string_view from, std::string_view to)
{
    std::string source = resolve(from);
    std::string destination = resolve(to);
    // Another spelling of the same name: the file takes the new spelling.
    if (destination == source)
        destination = join(directoryPart(source), namePart(withSlashes(to)));
    if (destination == source) return true;
    return withRetry([&] { return raw_.rename(source, destination); }) == 0;
}

std::optional<std::vector<DirEntry>> FileSystem::list(std::string_view directory)
{
    std::string name = resolve(directory);
    if (name.empty()) name = ".";
    std::vector<DirEntry> entries;
    if (withRetry([&] { return raw_.listDirectory(name, entries); })) return std::nullopt;
    return entries;
}

std::string FileSystem::currentDirectory()
{
    std::string path;
    if (withRetry([&] { return raw_.currentDirectory(path); })) return {};
    return path;
}

bool FileSystem::changeDirectory(std::string_view path)
{
    std::string name = resolve(path);
    return withRetry([&] { return raw_.changeDirectory(name); }) == 0;
}

}  // namespace tql::platform
