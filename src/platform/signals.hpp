#pragma once
// Signals. A terminal program meets these:
//  - SIGHUP (the terminal closed) and SIGTERM (the system stops us): the work
//    must be saved. The handler only records the signal and wakes the key wait;
//    the program then saves in ordinary code (nothing else is safe in a handler).
//  - SIGINT, SIGQUIT, SIGTSTP from the keyboard: ignored (Ctrl-C and Ctrl-Break
//    do nothing; raw mode normally keeps them from being raised at all).
//  - crash signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT): the terminal is put
//    back as it was and the registered files (lock files) are removed, then the
//    signal is raised again so the process dies as usual.

#include <string_view>

namespace tql::platform {

// Installs the handlers above. Safe to call more than once.
void installSignalHandlers();

// The termination signal received (SIGHUP or SIGTERM), or 0.
int terminationRequested();
// Forgets a received termination signal (tests).
void clearTerminationRequest();

// A file descriptor that becomes readable when a termination signal arrives, so
// that a wait for input (poll) ends at once. -1 before installSignalHandlers().
int terminationWakeFd();

// Called from the crash handler before the signal is raised again. Must only use
// async-signal-safe calls (write, tcsetattr). One function; a later call replaces it;
// nullptr removes it.
using CrashRestoreFn = void (*)();
void setCrashRestore(CrashRestoreFn fn);

// What the crash handler does before the process dies, for a program that
// must end at once in ordinary code (memory gone for good): the crash restore
// runs and the registered files are removed. Async-signal-safe; only once,
// whoever asks first.
void cleanUpBeforeSuddenEnd();

// Files the crash handler removes: the lock files this process holds
// (file_lock.hpp), which would otherwise keep others out until found stale.
// At most kCrashRemovals of them, each an absolute name shorter than
// kCrashRemovalPathMax bytes. The slot, or -1 when none is free or the name
// does not fit (the file is then simply not removed on a crash).
inline constexpr int kCrashRemovals = 8;
inline constexpr int kCrashRemovalPathMax = 4096;
int addCrashRemoval(std::string_view path);
void dropCrashRemoval(int slot);

}  // namespace tql::platform
