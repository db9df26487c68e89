/*
 * Raises real signals and checks what the handlers leave behind: a recorded request and a readable
 * wake descriptor after a termination signal, and a restored terminal before a crash. The request
 * is state of the whole process, so the termination test clears it between steps, while ignored
 * and fatal signals are tried in child processes.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/signals.hpp"

namespace tql::platform {
namespace {

// The zero timeout makes this a look at the present state, without waiting.
bool readable(int fd)
{
    struct pollfd p {fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

TEST(Signals, ATerminationSignalIsRecordedAndWakesAPoll)
{
    installSignalHandlers();
    installSignalHandlers();  // a second call changes nothing
    clearTerminationRequest();
    int fd = terminationWakeFd();
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(::fcntl(fd, F_GETFL) & O_NONBLOCK);
    EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
    EXPECT_FALSE(readable(fd));
    EXPECT_EQ(terminationRequested(), 0);

    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_EQ(terminationRequested(), SIGTERM);
    struct pollfd p {fd, POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 5000), 1);  // a wait for keys ends at once

    clearTerminationRequest();
    EXPECT_EQ(terminationRequested(), 0);
    EXPECT_FALSE(readable(fd));

    // Many signals must not block the handler on a full pipe.
    for (int i = 0; i < 100'000; ++i) ::kill(::getpid(), SIGHUP);
    EXPECT_EQ(terminationRequested(), SIGHUP);
    EXPECT_TRUE(readable(fd));
    // One clear has to empty the pipe however many signals wrote to it; a byte left behind would
    // make the next poll return at once.
    clearTerminationRequest();
    EXPECT_FALSE(readable(fd));
}

// In a child, so that a signal that is not ignored cannot stop or kill the tests.
TEST(Signals, KeyboardSignalsAndABrokenPipeAreIgnored)
{
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        installSignalHandlers();
        for (int signal : {SIGINT, SIGQUIT, SIGTSTP}) ::raise(signal);
        int fds[2];
        if (::pipe(fds) != 0) ::_exit(2);
        ::close(fds[0]);
        char byte = 0;
        // By default SIGPIPE would kill the child inside write, before EPIPE could be seen.
        bool broken = ::write(fds[1], &byte, 1) < 0 && errno == EPIPE;
        ::_exit(broken ? 0 : 3);
    }
    int status = 0;
    // Without WUNTRACED, a child stopped by SIGTSTP would leave this wait hanging.
    ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
    if (WIFSTOPPED(status)) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "stopped by SIGTSTP";
    }
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Called while a crash signal is being handled, so it uses write, which is async-signal-safe where
// stdio is not.
void sayRestored()
{
    const char text[] = "terminal restored\n";
    [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, text, sizeof text - 1);
}

void crashBy(int signal)
{
    installSignalHandlers();
    setCrashRestore(sayRestored);
    ::raise(signal);
    // Exit code 0 does not satisfy KilledBySignal, so a swallowed signal fails the test.
    std::_Exit(0);  // not reached when the signal kills
}

TEST(SignalsDeathTest, ACrashRestoresTheTerminalThenDiesOfTheSameSignal)
{
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        SCOPED_TRACE(signal);
        EXPECT_EXIT(crashBy(signal), ::testing::KilledBySignal(signal), "terminal restored");
    }
    EXPECT_EXIT(
        {
            installSignalHandlers();
            setCrashRestore(sayRestored);
            std::abort();
        },
        ::testing::KilledBySignal(SIGABRT), "terminal restored");
    // With the restore function removed the crash is as plain as ever.
    EXPECT_EXIT(
        {
            installSignalHandlers();
            setCrashRestore(sayRestored);
            setCrashRestore(nullptr);
            ::raise(SIGSEGV);
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGSEGV), "^$");
}

#if !defined(__SANITIZE_ADDRESS__)
// Uses up at least 1 KiB of stack per call. The volatile array keeps the frame real, and adding
// frame[0] after the call prevents a tail call, which would loop without using stack.
[[gnu::noinline]] int recurse(volatile int* depth)
{
    volatile char frame[1024];
    frame[0] = static_cast<char>(*depth);
    *depth = *depth + 1;
    if (*depth < 0) return 0;  // never: the stack runs out first
    return recurse(depth) + frame[0];
}

// The overflow leaves no room for a handler on the normal stack, so this passes only if the
// handler runs on an alternate one.
TEST(SignalsDeathTest, AStackOverflowStillRestoresTheTerminal)
{
    EXPECT_EXIT(
        {
            installSignalHandlers();
            setCrashRestore(sayRestored);
            volatile int depth = 0;
            std::_Exit(recurse(&depth));
        },
        ::testing::KilledBySignal(SIGSEGV), "terminal restored");
}
#endif

}  // namespace
}  // namespace tql::platform
