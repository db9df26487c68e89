#pragma once
// A RawFileSystem for tests that passes every call to another one and fails the
// calls it is told to: a disk that fills up after so many bytes, a write, read,
// sync, close or rename that reports EIO, a file or directory that may not be
// written. Counters tell a test how often each call was made.
//
//   PosixFileSystem posix;
//   FaultyFileSystem faulty(posix);
//   faulty.limitSpace(1000);               // the disk holds 1000 more bytes
//   faulty.failWrites({.error = EIO, .skip = 2, .times = 1});  // the 3rd write fails
//   FileSystem files(faulty, &hook);

#include <cerrno>
#include <cstdint>
#include <functional>
#include <limits>
#include <set>
#include <string>

#include "platform/raw_files.hpp"

namespace tql::platform {

class FaultyFileSystem final : public RawFileSystem {
public:
    static constexpr long kForever = std::numeric_limits<long>::max();

    // Fails `times` calls of one kind with `error`, after letting `skip` pass.
    struct Fault {
        int error = EIO;
        long skip = 0;
        long times = kForever;
    };

    explicit FaultyFileSystem(RawFileSystem& real) : real_(real) {}

    void failWrites(Fault fault) { arm(writes_, fault); }
    void failReads(Fault fault) { arm(reads_, fault); }
    void failSyncs(Fault fault) { arm(syncs_, fault); }
    void failCloses(Fault fault) { arm(closes_, fault); }
    void failRenames(Fault fault) { arm(renames_, fault); }
    // Opens of any kind (reads included).
    void failOpens(Fault fault) { arm(opens_, fault); }
    // The disk takes `bytes` more bytes in all; the write that reaches the limit
    // is taken in part and every later one fails with `error`.
    void limitSpace(std::uint64_t bytes, int error = ENOSPC);
    // The file may be read but not written: opens for writing, chmod and the
    // write-access test give EACCES. Paths are compared as given to this layer.
    void makeReadOnly(const std::string& path) { readOnlyFiles_.insert(path); }
    // No entry of the directory may be created, removed or renamed (EACCES);
    // its existing files may still be written. "" or "." is the current directory.
    void makeDirectoryReadOnly(const std::string& directory);
    // Back to a healthy disk; counters are kept.
    void clearFaults();

    long writeCalls() const { return writes_.calls; }
    long readCalls() const { return reads_.calls; }
    long syncCalls() const { return syncs_.calls; }
    long closeCalls() const { return closes_.calls; }
    long renameCalls() const { return renames_.calls; }
    long openCalls() const { return opens_.calls; }
    long unlinkCalls() const { return unlinkCalls_; }
    // Calls that this wrapper failed on purpose.
    long injectedFailures() const { return injected_; }
    std::uint64_t bytesWritten() const { return bytesWritten_; }

    int open(const std::string& path, RawOpenMode mode, unsigned permissions,
             std::unique_ptr<RawFile>& file) override;
    int stat(const std::string& path, RawStat& out) override { return real_.stat(path, out); }
    int readLink(const std::string& path, std::string& target) override
    {
        return real_.readLink(path, target);
    }
    int rename(const std::string& from, const std::string& to) override;
    int unlink(const std::string& path) override;
    int listDirectory(const std::string& path, std::vector<DirEntry>& entries) override
    {
        return real_.listDirectory(path, entries);
    }
    int currentDirectory(std::string& path) override { return real_.currentDirectory(path); }
    int changeDirectory(const std::string& path) override { return real_.changeDirectory(path); }
    int access(const std::string& path, RawAccess what) override;
    int syncDirectory(const std::string& path) override { return real_.syncDirectory(path); }

private:
    friend class FaultyFile;

    struct Counter {
        Fault fault{0, 0, 0};
        long calls = 0;
        long seen = 0;  // calls since the fault was set
    };
    static void arm(Counter& counter, Fault fault)
    {
        counter.fault = fault;
        counter.seen = 0;
    }
    // Counts a call; the errno to fail it with, or 0.
    int next(Counter& counter);
    bool inReadOnlyDirectory(const std::string& path) const;

    RawFileSystem& real_;
    Counter writes_, reads_, syncs_, closes_, renames_, opens_;
    long unlinkCalls_ = 0;
    long injected_ = 0;
    bool spaceLimited_ = false;
    std::uint64_t spaceLeft_ = 0;
    int spaceError_ = ENOSPC;
    std::uint64_t bytesWritten_ = 0;
    std::set<std::string, std::less<>> readOnlyFiles_;
    std::set<std::string, std::less<>> readOnlyDirectories_;
};

}  // namespace tql::platform
