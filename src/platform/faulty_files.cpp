/*
 * Wraps a real file system and makes its calls fail on request. The setters record the faults; an
 * operation then asks dead(), its counter if it has one, and the read-only marks that concern it,
 * and goes on to real_ when none refuses. Open files refer back to the file system that made them,
 * so counters, the space limit and the stop are shared by them all, and that object must outlive
 * its files. Within a call the order of checks decides which error wins and whether a counter
 * moves.
 */
#include "platform/faulty_files.hpp"

#include <algorithm>

namespace tql::platform {

class FaultyFile final : public RawFile {
public:
    FaultyFile(FaultyFileSystem& owner, bool readOnly, bool writing, const std::string& path)
        : owner_(owner), readOnly_(readOnly), writing_(writing), path_(path)
    {
    }

    int read(void* buffer, std::size_t size, std::size_t& done) override
    {
        // Zeroed before the faults are asked, so a refused read reports no bytes whatever the
        // caller's variable held.
        done = 0;
        if (int e = owner_.dead()) return e;
        if (int e = owner_.next(owner_.reads_)) return e;
        return real_->read(buffer, size, done);
    }

    // A full disk shows first as a short write that succeeds, then as an error. With 3 bytes left,
    // writing 5 puts down 3 and returns the real layer's result with done at 3; the next write
    // that isn't empty gets spaceError_. An empty write is let through even with no space left.
    int write(const void* data, std::size_t size, std::size_t& done) override
    {
        done = 0;
        if (int e = owner_.dead()) return e;
        if (int e = owner_.next(owner_.writes_)) return e;
        std::size_t allowed = size;
        if (owner_.spaceLimited_) {
            if (size > 0 && owner_.spaceLeft_ == 0) {
                ++owner_.injected_;
                return owner_.spaceError_;
            }
            allowed = static_cast<std::size_t>(
                std::min<std::uint64_t>(size, owner_.spaceLeft_));
        }
        int e = real_->write(data, allowed, done);
        // Charged with what was really written, not with what was allowed, so a real write that
        // falls short uses up only its own bytes.
        if (owner_.spaceLimited_) owner_.spaceLeft_ -= done;
        owner_.bytesWritten_ += done;
        return e;
    }

    int sync() override
    {
        if (int e = owner_.dead()) return e;
        if (int e = owner_.next(owner_.syncs_)) {
            // The write-back failed: the pages it was to write are gone.
            std::unique_ptr<RawFile> emptied;
            // Goes straight to the real layer, so emptying the file uses up no open or close fault
            // and no call of the stop. A file opened for reading or for its lock keeps its
            // contents.
            if (writing_ && owner_.real_.open(path_, RawOpenMode::Truncate, 0600, emptied) == 0) emptied->close();
            return e;
        }
        return real_->sync();
    }

    int chmod(unsigned permissions) override
    {
        if (int e = owner_.dead()) return e;
        if (owner_.readOnlySystem_) return EROFS;
        if (readOnly_) return EACCES;
        return real_->chmod(permissions);
    }

    int chown(unsigned owner, unsigned group) override
    {
        if (int e = owner_.dead()) return e;
        // Asked before the counter, so a refusal here leaves an armed chown fault for a later
        // call.
        if (owner_.readOnlySystem_) return EROFS;
        if (int e = owner_.next(owner_.chowns_)) return e;
        return real_->chown(owner, group);
    }

    int status(RawStat& out) override
    {
        if (int e = owner_.dead()) return e;
        return real_->status(out);
    }

    int lock() override
    {
        if (int e = owner_.dead()) return e;
        return real_->lock();
    }

    int close() override
    {
        // The file is closed even when the close is made to fail, as a real one is.
        int died = owner_.dead();
        // After the stop the closes_ counter stands still. Of several errors the stop's is
        // reported first, then the injected one, then the real one.
        int injected = died ? 0 : owner_.next(owner_.closes_);
        int e = real_->close();
        return died ? died : injected ? injected : e;
    }

private:
    friend class FaultyFileSystem;
    FaultyFileSystem& owner_;
    // Filled in by open(), which hands the file out only after the real open succeeded; the
    // methods use it without a check.
    std::unique_ptr<RawFile> real_;
    // Taken when the file is opened: marks set or cleared later don't change what chmod answers on
    // this file.
    bool readOnly_;
    bool writing_;
    std::string path_;
};

namespace {

// Views, not copies: the checks run inside file calls that a test may be
// making while every allocation fails.
std::string_view directoryOf(std::string_view path)
{
    std::string_view::size_type slash = path.find_last_of('/');
    if (slash == std::string_view::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Drops trailing slashes so that one directory has one spelling: "/tmp//" gives "/tmp", "/" stays,
// and an empty name is ".". The view points into the argument.
std::string_view normalDirectory(std::string_view directory)
{
    while (directory.size() > 1 && directory.back() == '/') directory.remove_suffix(1);
    return directory.empty() ? "." : directory;
}

}  // namespace

// The limit is one allowance for all files together, counted from this call; removing a file gives
// nothing back.
void FaultyFileSystem::limitSpace(std::uint64_t bytes, int error)
{
    spaceLimited_ = true;
    spaceLeft_ = bytes;
    spaceError_ = error;
}

void FaultyFileSystem::makeDirectoryReadOnly(const std::string& directory)
{
    readOnlyDirectories_.emplace(normalDirectory(directory));
}

void FaultyFileSystem::stopAfter(long calls)
{
    // A negative callsLeft_ means no stop is set, so a negative request becomes 0, which refuses
    // the very next call.
    callsLeft_ = std::max(0L, calls);
    refusedAfterStop_ = 0;
}

void FaultyFileSystem::clearFaults()
{
    // An error of 0 is what next() takes as no fault. The tallies of injected faults, bytes
    // written and unlink calls are not reset here.
    for (Counter* c : {&writes_, &reads_, &syncs_, &closes_, &renames_, &opens_, &chowns_})
        arm(*c, Fault{0, 0, 0});
    spaceLimited_ = false;
    readOnlySystem_ = false;
    callsLeft_ = -1;
    readOnlyFiles_.clear();
    readOnlyDirectories_.clear();
}

// Decides by the call's place in the sequence. With skip 2 and times 1, the calls seen as 0 and 1
// pass, 2 fails and 3 passes again.
int FaultyFileSystem::next(Counter& counter)
{
    ++counter.calls;
    long seen = counter.seen++;
    const Fault& f = counter.fault;
    if (f.error == 0 || f.times <= 0 || seen < f.skip) return 0;
    if (f.times != kForever && seen - f.skip >= f.times) return 0;
    ++injected_;
    return f.error;
}

// Spends one call of the allowance: after stopAfter(2) two calls pass and each later one gets EIO,
// until the stop is set anew or cleared.
int FaultyFileSystem::dead()
{
    if (callsLeft_ < 0) return 0;
    if (callsLeft_ > 0) {
        --callsLeft_;
        return 0;
    }
    ++injected_;
    ++refusedAfterStop_;
    return EIO;
}

bool FaultyFileSystem::inReadOnlyDirectory(const std::string& path) const
{
    return readOnlyDirectories_.count(directoryOf(path)) != 0;
}

int FaultyFileSystem::open(const std::string& path, RawOpenMode mode, unsigned permissions,
                           std::unique_ptr<RawFile>& file)
{
    file.reset();
    if (int e = dead()) return e;
    if (int e = next(opens_)) return e;
    // A descriptor held for its lock writes nothing.
    bool writing = !opensForReading(mode) && mode != RawOpenMode::LockNoFollow;
    bool readOnly = readOnlyFiles_.count(path) != 0;
    if (writing && readOnlySystem_) return EROFS;
    if (writing && readOnly) return EACCES;
    // A read-only directory refuses new names only; a file already there may still be written. The
    // question goes to real_ so that it isn't counted as a call.
    if (writing && inReadOnlyDirectory(path) && real_.access(path, RawAccess::Exists) != 0)
        return EACCES;
    // Made before the file is opened, as the real layer does: running out of
    // memory must not leave a file just created behind.
    auto made = std::make_unique<FaultyFile>(*this, readOnly, writing, path);
    if (int e = real_.open(path, mode, permissions, made->real_)) return e;
    file = std::move(made);
    return 0;
}

int FaultyFileSystem::stat(const std::string& path, RawStat& out)
{
    if (int e = dead()) return e;
    return real_.stat(path, out);
}

int FaultyFileSystem::linkStatus(const std::string& path, RawStat& out)
{
    if (int e = dead()) return e;
    return real_.linkStatus(path, out);
}

int FaultyFileSystem::readLink(const std::string& path, std::string& target)
{
    if (int e = dead()) return e;
    return real_.readLink(path, target);
}

int FaultyFileSystem::rename(const std::string& from, const std::string& to)
{
    if (int e = dead()) return e;
    if (int e = next(renames_)) return e;
    if (readOnlySystem_) return EROFS;
    // Both ends count, since a rename takes a name out of one directory and puts it into another.
    // A read-only mark on the file itself doesn't hinder it, and stays with the old path.
    if (inReadOnlyDirectory(from) || inReadOnlyDirectory(to)) return EACCES;
    return real_.rename(from, to);
}

int FaultyFileSystem::unlink(const std::string& path)
{
    // Counted ahead of every check, so refused attempts are in the tally too.
    ++unlinkCalls_;
    if (int e = dead()) return e;
    if (readOnlySystem_) return EROFS;
    if (inReadOnlyDirectory(path)) return EACCES;
    return real_.unlink(path);
}

int FaultyFileSystem::listDirectory(const std::string& path, std::vector<DirEntry>& entries)
{
    if (int e = dead()) return e;
    return real_.listDirectory(path, entries);
}

int FaultyFileSystem::currentDirectory(std::string& path)
{
    if (int e = dead()) return e;
    return real_.currentDirectory(path);
}

int FaultyFileSystem::changeDirectory(const std::string& path)
{
    if (int e = dead()) return e;
    return real_.changeDirectory(path);
}

int FaultyFileSystem::access(const std::string& path, RawAccess what)
{
    if (int e = dead()) return e;
    if (what == RawAccess::Write) {
        if (readOnlySystem_) return EROFS;
        if (readOnlyFiles_.count(path)) return EACCES;
        // Here the path itself may be the marked directory; a file inside one is not refused,
        // which agrees with open().
        if (readOnlyDirectories_.count(normalDirectory(path))) return EACCES;
    }
    return real_.access(path, what);
}

// Only the stop can fail this call: a fault armed on syncs_ concerns the sync of files, and this
// neither meets it nor uses it up.
int FaultyFileSystem::syncDirectory(const std::string& path)
{
    if (int e = dead()) return e;
    return real_.syncDirectory(path);
}

int FaultyFileSystem::makeDirectory(const std::string& path, unsigned permissions)
{
    if (int e = dead()) return e;
    if (readOnlySystem_) return EROFS;
    if (inReadOnlyDirectory(path)) return EACCES;
    return real_.makeDirectory(path, permissions);
}

}  // namespace tql::platform
