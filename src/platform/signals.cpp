#include "platform/signals.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace tql::platform {
namespace {

// What the handlers need, and no more. Set once by installSignalHandlers()
// (the pipe) or atomically (the rest), so a handler may read them at any time.
volatile std::sig_atomic_t terminationSignal = 0;
volatile std::sig_atomic_t crashing = 0;
int wakePipe[2] = {-1, -1};
std::atomic<CrashRestoreFn> crashRestore{nullptr};
static_assert(std::atomic<CrashRestoreFn>::is_always_lock_free);

// The crash handler runs here, so that a stack overflow can still be reported.
alignas(16) char alternateStack[64 * 1024];

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// A slot's path is written while the slot is free and only then marked used,
// so the handler never sees half a name.
char crashRemovalPaths[kCrashRemovals][kCrashRemovalPathMax];
std::atomic<bool> crashRemovalUsed[kCrashRemovals];
static_assert(std::atomic<bool>::is_always_lock_free);

void onTermination(int signal)
{
    int savedErrno = errno;
    terminationSignal = signal;
    if (wakePipe[1] >= 0) {
        char byte = 1;
        // A full pipe already wakes the reader; the byte is not needed then.
        [[maybe_unused]] ssize_t ignored = ::write(wakePipe[1], &byte, 1);
    }
    errno = savedErrno;
}

void onCrash(int signal)
{
    cleanUpBeforeSuddenEnd();
    // Die of the same signal, as if no handler had been there: the signal stays
    // blocked until this handler returns, then the default action takes it.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

void setHandler(int signal, void (*handler)(int), int flags, const sigset_t& mask)
{
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = mask;
    action.sa_flags = flags;
    ::sigaction(signal, &action, nullptr);
}

bool makeWakePipe()
{
    if (wakePipe[0] >= 0) return true;
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    wakePipe[0] = fds[0];
    wakePipe[1] = fds[1];
    return true;
}

}  // namespace

void installSignalHandlers()
{
    makeWakePipe();

    sigset_t none;
    sigemptyset(&none);
    for (int signal : {SIGINT, SIGQUIT, SIGTSTP, SIGPIPE}) setHandler(signal, SIG_IGN, 0, none);

    sigset_t terminations;
    sigemptyset(&terminations);
    sigaddset(&terminations, SIGHUP);
    sigaddset(&terminations, SIGTERM);
    for (int signal : {SIGHUP, SIGTERM}) setHandler(signal, onTermination, SA_RESTART, terminations);

    stack_t stack {};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);
    sigset_t crashes;
    sigemptyset(&crashes);
    for (int signal : kCrashSignals) sigaddset(&crashes, signal);
    for (int signal : kCrashSignals) setHandler(signal, onCrash, SA_ONSTACK, crashes);
}

int terminationRequested() { return terminationSignal; }

void clearTerminationRequest()
{
    terminationSignal = 0;
    if (wakePipe[0] < 0) return;
    char buffer[64];
    while (::read(wakePipe[0], buffer, sizeof buffer) > 0) {
    }
}

int terminationWakeFd() { return wakePipe[0]; }

void setCrashRestore(CrashRestoreFn fn) { crashRestore.store(fn); }

void cleanUpBeforeSuddenEnd()
{
    if (crashing) return;
    crashing = 1;
    if (CrashRestoreFn restore = crashRestore.load()) restore();
    for (int slot = 0; slot < kCrashRemovals; ++slot)
        if (crashRemovalUsed[slot].load()) ::unlink(crashRemovalPaths[slot]);
}

int addCrashRemoval(std::string_view path)
{
    if (path.empty() || path.size() >= static_cast<std::size_t>(kCrashRemovalPathMax)) return -1;
    for (int slot = 0; slot < kCrashRemovals; ++slot) {
        if (crashRemovalUsed[slot].load()) continue;
        std::memcpy(crashRemovalPaths[slot], path.data(), path.size());
        crashRemovalPaths[slot][path.size()] = '\0';
        crashRemovalUsed[slot].store(true);
        return slot;
    }
    return -1;
}

void dropCrashRemoval(int slot)
{
    if (slot >= 0 && slot < kCrashRemovals) crashRemovalUsed[slot].store(false);
}

}  // namespace tql::platform
