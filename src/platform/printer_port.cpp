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

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string_view>
#include <thread>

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

// A file private to this process from the start and gone with it; -1 when
// none can be made.
int privateTemporaryFile()
{
    std::string pattern = temporaryDirectory() + "/tql-print-XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    ::unlink(pattern.c_str());
    return fd;
}

// How long a spool command that is stopped may take to end before it is killed.
constexpr int kStopGraceMs = 500;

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

SpoolPrinterPort::SpoolPrinterPort(std::vector<std::string> command, int timeOutMs)
    : command_(std::move(command)), timeOutMs_(timeOutMs)
{
}

SpoolPrinterPort::~SpoolPrinterPort() { abandon(); }

bool SpoolPrinterPort::open()
{
    if (jobFd_ >= 0) return true;
    // A command that is not there would only fail at the end of the job.
    if (command_.empty() || findProgram(command_.front()).empty()) return false;
    jobFd_ = privateTemporaryFile();
    if (jobFd_ < 0) return false;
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

bool SpoolPrinterPort::startCommand()
{
    if (::lseek(jobFd_, 0, SEEK_SET) != 0) return false;
    errorFd_ = privateTemporaryFile();
    if (errorFd_ < 0) return false;

    std::vector<char*> argv;
    for (std::string& word : command_) argv.push_back(word.data());
    argv.push_back(nullptr);

    // The job on standard input; what the command says would scribble on the
    // screen, so its output goes nowhere and its errors to a file of ours.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, jobFd_, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errorFd_, 2);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
    // A group of its own, so that stopping it stops what it started too.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, argv.front(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ::close(errorFd_);
        errorFd_ = -1;
        return false;
    }
    child_ = pid;
    return true;
}

bool SpoolPrinterPort::waitForCommand(int timeOutMs, int& wstatus)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeOutMs);
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        const pid_t r = ::waitpid(child_, &wstatus, WNOHANG);
        if (r == child_) return true;
        if (r < 0 && errno != EINTR) {
            // Reaped by someone else: it has ended, how is not known.
            wstatus = -1;
            return true;
        }
        const auto now = Clock::now();
        if (now >= deadline) return false;
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

void SpoolPrinterPort::readMessage()
{
    if (errorFd_ < 0) return;
    char buffer[512];
    const ssize_t n = ::pread(errorFd_, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    std::string_view text(buffer, static_cast<std::size_t>(n));
    text = text.substr(0, text.find_first_of("\r\n"));
    std::string line;
    for (char c : text) line += static_cast<std::uint8_t>(c) < 32 ? ' ' : c;
    message_ = line;
}

unsigned SpoolPrinterPort::finish()
{
    if (child_ < 0) {
        if (jobFd_ < 0) return kPrinterReady;
        if (!held_.empty() && !flushHeld()) return kPrinterIoError;
        if (writeFailed_) return kPrinterIoError;
        message_.clear();
        if (!startCommand()) return kPrinterTimeOut;
    }
    int wstatus = 0;
    const bool ended = waitForCommand(timeOutMs_, wstatus);
    readMessage();
    // Still at work: the job is with it, and the next finish() waits for it again.
    if (!ended) return kPrinterSelected | kPrinterTimeOut;
    child_ = -1;
    ::close(errorFd_);
    errorFd_ = -1;
    if (wstatus == -1 || !WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0) return kPrinterIoError;
    abandon();
    return kPrinterReady;
}

void SpoolPrinterPort::stopCommand()
{
    if (child_ < 0) return;
    ::kill(-child_, SIGTERM);
    int wstatus = 0;
    if (!waitForCommand(kStopGraceMs, wstatus)) {
        ::kill(-child_, SIGKILL);
        pid_t r;
        do {
            r = ::waitpid(child_, &wstatus, 0);
        } while (r < 0 && errno == EINTR);
    }
    child_ = -1;
}

void SpoolPrinterPort::abandon()
{
    stopCommand();
    if (errorFd_ >= 0) ::close(errorFd_);
    errorFd_ = -1;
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
    message_.clear();
    if (finishFailuresLeft_ > 0) {
        --finishFailuresLeft_;
        message_ = finishMessage_;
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

void FakePrinterPort::failFinish(int times, unsigned status, std::string message)
{
    finishFailuresLeft_ = times;
    finishFailure_ = status;
    finishMessage_ = std::move(message);
}

}  // namespace tql::platform
