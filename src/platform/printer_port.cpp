/*
 * Carries print jobs byte by byte to a device file or a spool command, answering in PC printer
 * status bits. Both real ports gather bytes in held_, and a job lasts as long as their descriptor
 * is open: open() creates it, and abandon() closes it, also at the end of a successful finish().
 * The device port writes as it goes, while the spool port fills an unlinked temporary file that
 * finish() hands to the command. A failed finish() leaves the descriptor open, so the job is still
 * there to retry or drop. The fake port counts calls and returns failures set up beforehand.
 */
#include "platform/printer_port.hpp"

#include <errno.h>
#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

extern char** environ;

namespace tql::platform {

namespace {

// Bytes are written to a device in chunks of this size, and to a spool job's file.
constexpr std::size_t kChunk = 4096;
constexpr std::size_t kSpoolChunk = 64 * 1024;

// Each answer contains a not-ready bit, so printerReady() is false whatever error is passed in.
unsigned statusFromErrno(int err)
{
    switch (err) {
    case ENOSPC: return kPrinterSelected | kPrinterOutOfPaper;  // the lp driver's answer to paper-out
    case EAGAIN: return kPrinterSelected | kPrinterTimeOut;
    default: return kPrinterIoError;
    }
}

// All of data to fd, waiting for the device up to timeOutMs at a time; the
// bytes written go into `written`. kPrinterReady, or the not-ready bits.
unsigned writeAll(int fd, const std::uint8_t* data, std::size_t size, int timeOutMs, std::size_t& written)
{
    written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return statusFromErrno(errno);
        // The device is opened non-blocking, so a full one answers EAGAIN and the waiting happens
        // here. Each wait gets the whole time-out again, so a slow printer that keeps taking bytes
        // does not run into it.
        pollfd p{fd, POLLOUT, 0};
        int r;
        do {
            r = ::poll(&p, 1, timeOutMs);
        } while (r < 0 && errno == EINTR);
        if (r == 0) return statusFromErrno(EAGAIN);
        if (r < 0 || (p.revents & (POLLERR | POLLNVAL))) return kPrinterIoError;
    }
    return kPrinterReady;
}

bool isExecutableFile(const std::string& path)
{
    struct stat st{};
    // Directories can pass the X_OK test too, hence the check for a regular file.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string temporaryDirectory()
{
    const char* tmp = ::getenv("TMPDIR");
    struct stat st{};
    if (tmp && tmp[0] == '/' && ::stat(tmp, &st) == 0 && S_ISDIR(st.st_mode)) return tmp;
    return "/tmp";
}

}  // namespace

unsigned biosStatusFromLp(int lp)
{
    unsigned bios = 0;
    if (lp & LP_PSELECD) bios |= kPrinterSelected;
    if (lp & LP_POUTPA) bios |= kPrinterOutOfPaper;
    // For example, 0x18 (selected, error line high) becomes 0x10, while 0x30 (selected, paper out,
    // error line low) becomes 0x38.
    if (!(lp & LP_PERRORP)) bios |= kPrinterIoError;
    return bios;
}

std::string findProgram(const std::string& name)
{
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) return isExecutableFile(name) ? name : std::string();
    const char* path = ::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = dirs.find(':', start);
        std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        // An empty PATH element means the current directory, so ":/bin" tries "./name" before
        // "/bin/name".
        if (dir.empty()) dir = ".";
        std::string candidate = dir + "/" + name;
        if (isExecutableFile(candidate)) return candidate;
        if (colon == std::string::npos) return {};
        start = colon + 1;
    }
}

// ---------------------------------------------------------------- device

DevicePrinterPort::DevicePrinterPort(std::string path, int timeOutMs) : path_(std::move(path)), timeOutMs_(timeOutMs) {}

DevicePrinterPort::~DevicePrinterPort() { abandon(); }

bool DevicePrinterPort::open()
{
    // Returning early keeps the bytes already held for the open job.
    if (fd_ >= 0) return true;
    do {
        fd_ = ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR);
    probed_ = false;
    held_.clear();
    return fd_ >= 0;
}

unsigned DevicePrinterPort::lineStatus()
{
    int lp = 0;
    if (fd_ < 0) return kPrinterTimeOut;
    // A device that does not answer (a plain file, a pipe) is as ready as its writes.
    if (::ioctl(fd_, LPGETSTATUS, &lp) != 0) return kPrinterReady;
    // The busy line is not translated, so the not-busy bit is added here; a healthy selected
    // printer then gives 0x90, equal to kPrinterReady.
    return biosStatusFromLp(lp) | kPrinterNotBusy;
}

unsigned DevicePrinterPort::flushHeld()
{
    std::size_t written = 0;
    const unsigned st = writeAll(fd_, held_.data(), held_.size(), timeOutMs_, written);
    // Only what the device took is removed, even after a failure, so the next attempt resumes at
    // the first unsent byte and prints nothing twice.
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(written));
    return st;
}

unsigned DevicePrinterPort::sendByte(std::uint8_t byte)
{
    if (fd_ < 0) return kPrinterTimeOut;
    held_.push_back(byte);
    // The job's first byte (the readiness probe) goes out at once, so that a
    // printer that takes nothing shows at the probe; the rest in chunks, the
    // printer's status looked at before each.
    if (probed_ && held_.size() < kChunk) return kPrinterReady;
    unsigned st = lineStatus();
    if (printerReady(st)) st = flushHeld();
    if (!printerReady(st)) {
        // Not taken: the caller may send it again.
        if (!held_.empty()) held_.pop_back();
        return st;
    }
    probed_ = true;
    return st;
}

unsigned DevicePrinterPort::status()
{
    if (fd_ < 0) return kPrinterTimeOut;
    return lineStatus();
}

unsigned DevicePrinterPort::finish()
{
    if (fd_ < 0) return kPrinterReady;
    if (!held_.empty()) {
        unsigned st = lineStatus();
        if (printerReady(st)) st = flushHeld();
        // The job stays open here, and another finish() sends just the bytes still held.
        if (!printerReady(st)) return st;
    }
    abandon();
    return kPrinterReady;
}

void DevicePrinterPort::abandon()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    held_.clear();
    probed_ = false;
}

// ---------------------------------------------------------------- spool

SpoolPrinterPort::SpoolPrinterPort(std::vector<std::string> command) : command_(std::move(command)) {}

SpoolPrinterPort::~SpoolPrinterPort() { abandon(); }

bool SpoolPrinterPort::open()
{
    if (jobFd_ >= 0) return true;
    // A command that is not there would only fail at the end of the job.
    if (command_.empty() || findProgram(command_.front()).empty()) return false;
    std::string pattern = temporaryDirectory() + "/tql-print-XXXXXX";
    // mkostemp writes the chosen name over the X's in pattern, which is why the unlink below can
    // use the same string.
    jobFd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (jobFd_ < 0) return false;
    // Private to this process from the start, and gone with it.
    ::fchmod(jobFd_, S_IRUSR | S_IWUSR);
    ::unlink(pattern.c_str());
    writeFailed_ = false;
    held_.clear();
    held_.reserve(kSpoolChunk);
    return true;
}

bool SpoolPrinterPort::flushHeld()
{
    std::size_t done = 0;
    while (done < held_.size()) {
        const ssize_t n = ::write(jobFd_, held_.data() + done, held_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The flag stays set until abandon() clears it, so after one failed write sendByte()
            // refuses further bytes and finish() does not run the command on an incomplete file.
            writeFailed_ = true;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    held_.clear();
    return true;
}

unsigned SpoolPrinterPort::sendByte(std::uint8_t byte)
{
    if (jobFd_ < 0) return kPrinterTimeOut;
    if (writeFailed_) return kPrinterIoError;
    held_.push_back(byte);
    if (held_.size() >= kSpoolChunk && !flushHeld()) return kPrinterIoError;
    return kPrinterReady;
}

unsigned SpoolPrinterPort::status()
{
    if (jobFd_ < 0) return kPrinterTimeOut;
    return writeFailed_ ? kPrinterIoError : kPrinterReady;
}

unsigned SpoolPrinterPort::finish()
{
    if (jobFd_ < 0) return kPrinterReady;
    if (!held_.empty() && !flushHeld()) return kPrinterIoError;
    if (writeFailed_) return kPrinterIoError;
    // The command shares this descriptor's file offset, which the writes left at the end.
    // Rewinding lets it read the job from the start, also on a retry after an earlier run has read
    // the file.
    if (::lseek(jobFd_, 0, SEEK_SET) != 0) return kPrinterIoError;

    std::vector<char*> argv;
    // The pointers refer to the strings in command_ itself, so those must stay unchanged until the
    // spawn.
    for (std::string& word : command_) argv.push_back(word.data());
    argv.push_back(nullptr);

    // The job on standard input; what the command says would scribble on the
    // screen, so its output goes nowhere.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the order added: the job has to be copied to descriptor 0 before the
    // closing step below drops everything from 3 up.
    posix_spawn_file_actions_adddup2(&actions, jobFd_, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, argv.front(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself. Nothing has read the job at this point, and it
    // stays open for another finish().
    if (spawned != 0) return kPrinterTimeOut;

    int wstatus = 0;
    pid_t r;
    do {
        r = ::waitpid(pid, &wstatus, 0);
    } while (r < 0 && errno == EINTR);
    // finish() blocks until the command ends. Death by a signal counts as failure just as a
    // non-zero exit does, and either way the file is kept.
    if (r != pid || !WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0) return kPrinterIoError;
    abandon();
    return kPrinterReady;
}

void SpoolPrinterPort::abandon()
{
    // The file has no name any more, so closing the last descriptor on it also frees its contents.
    if (jobFd_ >= 0) ::close(jobFd_);
    jobFd_ = -1;
    held_.clear();
    writeFailed_ = false;
}

// ---------------------------------------------------------------- fake

bool FakePrinterPort::open()
{
    // Failed attempts are counted too.
    ++opens_;
    isOpen_ = !failOpen_;
    return isOpen_;
}

unsigned FakePrinterPort::sendByte(std::uint8_t byte)
{
    if (offline_ || refusalsLeft_ > 0) {
        // The countdown runs even while offline: after refuse(2), two bytes sent offline use up
        // both refusals.
        if (refusalsLeft_ > 0) --refusalsLeft_;
        ++refused_;
        return refusal_;
    }
    bytes_.push_back(byte);
    return kPrinterReady;
}

unsigned FakePrinterPort::finish()
{
    ++finishes_;
    // A failure set by failFinish() returns before the job is counted as done, and isOpen_ keeps
    // its value.
    if (finishFailuresLeft_ > 0) {
        --finishFailuresLeft_;
        return finishFailure_;
    }
    ++jobsDone_;
    isOpen_ = false;
    return kPrinterReady;
}

void FakePrinterPort::abandon()
{
    ++abandoned_;
    isOpen_ = false;
}

void FakePrinterPort::refuse(int times, unsigned status)
{
    refusalsLeft_ = times;
    refusal_ = status;
}

void FakePrinterPort::setOffline(bool offline, unsigned status)
{
    offline_ = offline;
    // refuse() shares this status, so the later of the two calls decides it. Going back online
    // with refusals left makes those answer with the status given here.
    refusal_ = status;
}

void FakePrinterPort::failFinish(int times, unsigned status)
{
    finishFailuresLeft_ = times;
    finishFailure_ = status;
}

}  // namespace tql::platform
