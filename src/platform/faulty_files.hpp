#pragma once
// A RawFileSystem for tests that passes every call to another one and fails the
// calls it is told to: a disk that fills up after so many bytes, a write, read,
// sync, close or rename that reports EIO, a file or directory that may not be
// written, a file that may not be given to another user, a read-only file
// system, a program that dies at a given call. Counters tell a test how often
// each call was made.
//
// A sync made to fail loses what was written to the file, as a real disk's
// failed write-back may: a second sync that then succeeds syncs an empty file.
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
    // fchown: EPERM is what a user who is not root gets for another's file.
    void failChowns(Fault fault) { arm(chowns_, fault); }
    // The program dies after `calls` more calls of any kind: every later one
    // fails with EIO, so nothing more reaches the disk (clearFaults revives it).
    void stopAfter(long calls);
    // A call was refused since the last stopAfter: the program died before
    // what it was doing was done.
    bool stopped() const { return refusedAfterStop_ > 0; }
    // The disk takes `bytes` more bytes in all; the write that reaches the limit
    // is taken in part and every later one fails with `error`.
    void limitSpace(std::uint64_t bytes, int error = ENOSPC);
    // The file may be read but not written: opens for writing, chmod and the
    // write-access test give EACCES. Paths are compared as given to this layer.
    void makeReadOnly(const std::string& path) { readOnlyFiles_.insert(path); }
    // No entry of the directory may be created, removed or renamed (EACCES);
    // its existing files may still be written. "" or "." is the current directory.
    void makeDirectoryReadOnly(const std::string& directory);
    // Everything is mounted read-only: every change fails with EROFS.
    void makeFileSystemReadOnly() { readOnlySystem_ = true; }
    // Back to a healthy disk; counters are kept.
    void clearFaults();

    long writeCalls() const { return writes_.calls; }
    long readCalls() const { return reads_.calls; }
    long syncCalls() const { return syncs_.calls; }
    long closeCalls() const { return closes_.calls; }
    long renameCalls() const { return renames_.calls; }
    long openCalls() const { return opens_.calls; }
    long chownCalls() const { return chowns_.calls; }
    long unlinkCalls() const { return unlinkCalls_; }
    // Calls that this wrapper failed on purpose.
    long injectedFailures() const { return injected_; }
    std::uint64_t bytesWritten() const { return bytesWritten_; }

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
    // EIO once the program is dead (stopAfter), else 0; every call asks it first.
    int dead();
    bool inReadOnlyDirectory(const std::string& path) const;

    RawFileSystem& real_;
    Counter writes_, reads_, syncs_, closes_, renames_, opens_, chowns_;
    long callsLeft_ = -1;  // before the program dies; -1: it does not
    long refusedAfterStop_ = 0;
    bool readOnlySystem_ = false;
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
