#include "platform/file_lock.hpp"

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/files.hpp"
#include "platform/raw_files.hpp"
#include "platform/signals.hpp"

namespace tql::platform {

namespace {

// A lock file that names nobody and is older than this was left by a program
// that died between making it and writing it.
constexpr std::int64_t kUnreadableStaleSeconds = 10;
constexpr std::size_t kLockFileMax = 1024;

std::string lockText(const LockOwner& owner)
{
    return std::to_string(owner.pid) + "\n" + owner.user + "\n" + owner.host + "\n" + std::to_string(owner.since) + "\n";
}

// Four lines: pid, user, host, time; nullopt when they are not there.
std::optional<LockOwner> parseLock(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (lines.size() < 4) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) return std::nullopt;
        lines.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
    auto number = [](const std::string& s, std::int64_t& out) {
        if (s.empty()) return false;
        char* end = nullptr;
        errno = 0;
        long long v = std::strtoll(s.c_str(), &end, 10);
        if (errno || *end != '\0') return false;
        out = v;
        return true;
    };
    LockOwner owner;
    std::int64_t pid = 0;
    if (!number(lines[0], pid) || pid <= 0 || !number(lines[3], owner.since)) return std::nullopt;
    owner.pid = static_cast<long>(pid);
    owner.user = lines[1];
    owner.host = lines[2];
    return owner;
}

// What /proc tells of a process: its state letter ('Z' a zombie, dead but not
// reaped yet; 0 when /proc cannot say) and the clock ticks after boot at which
// it started (0 when unknown).
struct ProcessState {
    char state = 0;
    unsigned long long startTicks = 0;
};

ProcessState processState(long pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The name in parentheses may hold blanks: the fields count from after it.
    ProcessState out;
    std::size_t close = text.rfind(')');
    if (close == std::string::npos) return out;
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    for (int i = 3; i <= 22 && (fields >> field); ++i) {
        if (i == 3) out.state = field.empty() ? 0 : field[0];
        if (i == 22) out.startTicks = std::strtoull(field.c_str(), nullptr, 10);
    }
    return out;
}

// Seconds since 1970 at which a process started ticks after boot; nullopt when /proc cannot say.
std::optional<std::int64_t> startTimeOf(unsigned long long ticks)
{
    if (ticks == 0) return std::nullopt;
    std::ifstream boot("/proc/stat");
    std::string word;
    long long bootTime = 0;
    while (boot >> word)
        if (word == "btime" && (boot >> bootTime)) break;
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    if (bootTime <= 0 || perSecond <= 0) return std::nullopt;
    return bootTime + static_cast<std::int64_t>(ticks / static_cast<unsigned long long>(perSecond));
}

}  // namespace

FileLocks::FileLocks(FileSystem& files) : files_(files), self_(thisProcess()), probe_(processRuns) {}

FileLocks::~FileLocks() { releaseAll(); }

LockOwner FileLocks::thisProcess()
{
    LockOwner self;
    self.pid = static_cast<long>(::getpid());
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0) self.host = host;
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
        self.user = found->pw_name;
    if (self.user.empty()) {
        const char* name = std::getenv("USER");
        self.user = name && *name ? name : std::to_string(::geteuid());
    }
    // A name is one line of the lock file.
    for (std::string* s : {&self.user, &self.host})
        std::replace(s->begin(), s->end(), '\n', ' ');
    return self;
}

bool FileLocks::processRuns(long pid, std::int64_t since)
{
    if (pid <= 0) return false;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
    // Dead and waiting for its parent to reap it: its files are closed (the
    // kernel let its locks on them go), and so is its hold on ours.
    const ProcessState process = processState(pid);
    if (process.state == 'Z' || process.state == 'X') return false;
    // The id may have been given to a newer process since: the holder started
    // before it took the lock. A second of slack for the clock's rounding.
    std::optional<std::int64_t> started = startTimeOf(process.startTicks);
    return !started || *started <= since + 1;
}

std::string FileLocks::lockPathOf(std::string_view path)
{
    std::string target = files_.target(path);
    if (target.empty() || target.front() != '/') {
        std::string here;
        if (files_.raw().currentDirectory(here) == 0) target = here + (here.ends_with('/') ? "" : "/") + target;
    }
    const std::string directory = directoryPart(target);
    std::string name = namePart(target);
    // A name may be 255 bytes, and so may the lock's: a long one is cut, and
    // told from others cut alike by a hash of the whole.
    if (name.size() > 255 - std::string_view(".~lock.#").size()) {
        std::uint64_t hash = 14695981039346656037ull;
        for (unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
        char digits[17];
        std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
        name = name.substr(0, 200) + "~" + digits;
    }
    return (directory == "/" ? "" : directory) + "/.~lock." + name + "#";
}

std::vector<FileLocks::Held>::iterator FileLocks::find(std::string_view path, const std::string& lockPath)
{
    return std::find_if(held_.begin(), held_.end(),
                        [&](const Held& h) { return h.path == path || h.lockPath == lockPath; });
}

std::vector<FileLocks::Held>::iterator FileLocks::findFile(std::uint64_t device, std::uint64_t inode)
{
    return std::find_if(held_.begin(), held_.end(),
                        [&](const Held& h) { return h.file && h.fileDevice == device && h.fileInode == inode; });
}

std::vector<FileLocks::Held>::iterator FileLocks::findHeld(std::string_view path)
{
    auto held = find(path, lockPathOf(path));
    if (held != held_.end()) return held;
    RawStat st;
    return files_.raw().stat(files_.target(path), st) == 0 ? findFile(st.device, st.inode) : held_.end();
}

bool FileLocks::holds(std::string_view path) { return findHeld(path) != held_.end(); }

int FileLocks::lockFile(const std::string& target, std::unique_ptr<RawFile>& file, std::uint64_t& device,
                        std::uint64_t& inode)
{
    RawFileSystem& raw = files_.raw();
    for (int round = 0; round < 3; ++round) {
        file.reset();
        if (int e = raw.open(target, RawOpenMode::LockNoFollow, 0, file)) return e;
        RawStat st;
        int e = file->status(st);
        if (!e && findFile(st.device, st.inode) != held_.end()) e = EALREADY;
        if (!e) e = file->lock();
        if (e) {
            file.reset();
            return e;
        }
        // A save by rename may have put a new file under the name meanwhile:
        // that one is the file to hold.
        RawStat named;
        if (raw.stat(target, named) == 0 && named.device == st.device && named.inode == st.inode) {
            device = st.device;
            inode = st.inode;
            return 0;
        }
    }
    file.reset();
    return EAGAIN;
}

std::optional<LockOwner> FileLocks::readLock(const std::string& lockPath, int& error)
{
    RawFileSystem& raw = files_.raw();
    std::unique_ptr<RawFile> file;
    error = raw.open(lockPath, RawOpenMode::Read, 0, file);
    if (error) return std::nullopt;
    std::string text(kLockFileMax, '\0');
    std::size_t got = 0;
    error = file->read(text.data(), text.size(), got);
    file->close();
    if (error) return std::nullopt;
    text.resize(got);
    return parseLock(text);
}

bool FileLocks::isStale(const std::string& lockPath, const std::optional<LockOwner>& owner, std::int64_t now,
                        bool fileLockFree)
{
    if (!owner) {
        // Its maker would have held the file's own lock before making it.
        if (fileLockFree) return true;
        RawStat st;
        if (files_.raw().stat(lockPath, st) != 0) return false;
        return st.modifiedNs / 1'000'000'000 + kUnreadableStaleSeconds < now;
    }
    // Another host's processes cannot be asked about.
    return owner->host == self_.host && !probe_(owner->pid, owner->since);
}

LockResult FileLocks::acquire(std::string_view path, std::int64_t now, LockOwner* holder)
{
    const std::string lockPath = lockPathOf(path);
    if (find(path, lockPath) != held_.end()) return LockResult::AlreadyHeld;
    RawFileSystem& raw = files_.raw();
    LockOwner mine = self_;
    mine.since = now;
    const std::string text = lockText(mine);
    // Everything taken before the lock file is made: running out of memory
    // after it would leave a lock nobody releases.
    Held entry;
    entry.path = std::string(path);
    entry.lockPath = lockPath;
    entry.target = files_.target(path);
    held_.reserve(held_.size() + 1);
    // The file itself first: it is held however it was reached.
    const int fileLock = lockFile(entry.target, entry.file, entry.fileDevice, entry.fileInode);
    if (fileLock == EALREADY) return LockResult::AlreadyHeld;
    std::optional<LockOwner> other;
    if (fileLock == EAGAIN) {
        // Held under this name or another: the lock file tells who, when it
        // names a program that runs.
        int readError = 0;
        other = readLock(lockPath, readError);
        if (other && isStale(lockPath, other, now, false)) other.reset();
        if (holder) *holder = other.value_or(LockOwner{});
        return LockResult::InUse;
    }
    const bool fileLocked = fileLock == 0;
    auto withoutLockFile = [&] {
        if (!fileLocked) return LockResult::Unavailable;
        entry.lockPath.clear();
        held_.push_back(std::move(entry));
        return LockResult::Taken;
    };
    // A stale lock is removed and made again; another program may be doing the
    // same, so a few rounds.
    for (int round = 0; round < 3; ++round) {
        std::unique_ptr<RawFile> file;
        int e = raw.open(lockPath, RawOpenMode::CreateExclusive, 0644, file);
        if (e == 0) {
            std::size_t done = 0;
            int w = file->write(text.data(), text.size(), done);
            int c = file->close();
            RawStat made;
            if (w || c || done != text.size() || raw.stat(lockPath, made) != 0) {
                raw.unlink(lockPath);
                return withoutLockFile();
            }
            entry.device = made.device;
            entry.inode = made.inode;
            entry.modifiedNs = made.modifiedNs;
            entry.crashSlot = addCrashRemoval(entry.lockPath);
            held_.push_back(std::move(entry));
            return LockResult::Taken;
        }
        if (e != EEXIST) return withoutLockFile();
        int readError = 0;
        other = readLock(lockPath, readError);
        if (readError == ENOENT) continue;  // gone meanwhile: try again
        if (!isStale(lockPath, other, now, fileLocked)) break;
        raw.unlink(lockPath);
    }
    // Closing the file lets its lock go.
    entry.file.reset();
    if (holder) *holder = other.value_or(LockOwner{});
    return LockResult::InUse;
}

void FileLocks::drop(std::vector<Held>::iterator held)
{
    // Only our own lock file is removed: one taken over meanwhile (ours was
    // thought stale) is another file, and belongs to the program that took it.
    if (!held->lockPath.empty()) {
        RawStat st;
        const int e = files_.raw().stat(held->lockPath, st);
        const bool ours = st.device == held->device && st.inode == held->inode && st.modifiedNs == held->modifiedNs;
        if (e != ENOENT && (e != 0 || ours)) files_.raw().unlink(held->lockPath);
    }
    dropCrashRemoval(held->crashSlot);
    held_.erase(held);
}

std::unique_ptr<RawFile> FileLocks::lockNewFile(const std::string& target, const std::string& newFile)
{
    RawStat st;
    const bool there = files_.raw().stat(target, st) == 0;
    auto held = std::find_if(held_.begin(), held_.end(), [&](const Held& h) {
        return h.target == target || (there && h.file && h.fileDevice == st.device && h.fileInode == st.inode);
    });
    if (held == held_.end()) return nullptr;
    std::unique_ptr<RawFile> file;
    if (files_.raw().open(newFile, RawOpenMode::LockNoFollow, 0, file) != 0 || file->lock() != 0) return nullptr;
    // replaced() finds the holder by this name.
    held->target = target;
    return file;
}

void FileLocks::replaced(const std::string& target, std::unique_ptr<RawFile>& locked) noexcept
{
    if (!locked) return;
    RawStat st;
    if (locked->status(st) != 0) return;
    for (Held& h : held_) {
        if (h.target != target) continue;
        // The old file's lock goes with the pointer handed back.
        h.file.swap(locked);
        h.fileDevice = st.device;
        h.fileInode = st.inode;
        return;
    }
}

void FileLocks::abandonAll()
{
    for (Held& h : held_) dropCrashRemoval(h.crashSlot);
    held_.clear();
}

void FileLocks::release(std::string_view path)
{
    auto held = findHeld(path);
    if (held != held_.end()) drop(held);
}

void FileLocks::releaseAll()
{
    while (!held_.empty()) drop(held_.end() - 1);
}

}  // namespace tql::platform
