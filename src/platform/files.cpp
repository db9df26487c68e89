#include "platform/files.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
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
int FileSystem::withRetry(Primitive&& primitive)
{
    for (;;) {
        int e = primitive();
        if (e == 0) return 0;
        if (!isDiskError(e) || !hook_ || hook_->diskError(e) == DiskErrorAnswer::Fail)
            return fail(e);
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
        int e = s.fs->withRetry([&] { return s.raw->read(into, want, done); });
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
            [&] { return s.raw->write(s.buffer.data() + sent, s.filled - sent, done); });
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
        if (ok) {
            if (int e = s.fs->withRetry([&] { return raw.rename(s.temporaryPath, s.targetPath); })) {
                s.error = e;
                ok = false;
            }
        }
        if (ok) {
            // The file is in place; a directory that cannot be synced (some
            // file systems refuse) does not undo that, so the answer stays yes.
            raw.syncDirectory(s.targetDirectory);
        } else {
            raw.unlink(s.temporaryPath);
        }
    } else if (s.inPlace && ok) {
        // The file is whole again: its copy has done its work.
        s.fs->raw().unlink(s.safetyCopy);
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
    if (options.followLinks) {
        if (int e = followLinks(raw_, target)) {
            fail(e);
            return std::nullopt;
        }
    } else if (std::string link; raw_.readLink(target, link) == 0) {
        // A link made after this test is no danger: the rename at close
        // replaces the link itself, never what it leads to.
        fail(ELOOP);
        return std::nullopt;
    }
    // A missing target or a taken temporary name on the way is no failure of this call.
    const int earlierError = lastError_;
    RawStat st;
    int e = withRetry([&] { return raw_.stat(target, st); });
    bool exists = e == 0;
    if (e && e != ENOENT) return std::nullopt;
    if (exists) {
        if (st.isDirectory) e = EISDIR;
        else if (!st.isRegular) e = EINVAL;
        else e = raw_.access(target, RawAccess::Write);
        if (e) {
            fail(e);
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
    if (withRetry([&] { return raw_.open(target, RawOpenMode::Truncate, 0666, rawFile); })) return std::nullopt;
    state->fs = this;
    state->raw = std::move(rawFile);
    state->inPlace = true;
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
        if (written == target && raw_.stat(copy, there) == 0) return copy;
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
    const std::string name = namePart(target).substr(0, 200) + ".copy";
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
    for (;;) {
        std::size_t got = 0;
        if (int error = withRetry([&] { return in->read(block.data(), block.size(), got); })) return give(error);
        if (got == 0) break;
        for (std::size_t sent = 0; sent < got;) {
            std::size_t done = 0;
            int error = withRetry([&] { return out->write(block.data() + sent, got - sent, done); });
            if (!error && done == 0) error = EIO;
            if (error) return give(error);
            sent += done;
        }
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

void FileSystem::forgetSafetyCopy(const std::string& target)
{
    std::erase_if(safetyCopies_, [&](const auto& entry) { return entry.first == target; });
}

bool FileSystem::exists(std::string_view path) { return status(path).has_value(); }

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
