#include "platform/console_password.hpp"

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace tql::platform {
namespace {

// The prompt in a child process whose controlling terminal is a fresh pty,
// typed into once the prompt shows (echo is off by then). What the child
// exits with: 0 when typed came back and the terminal's next line is
// `after`, 1 when the password differs, 2 when the next line does.
int promptInChild(const std::string& typed, const std::string& want, const std::string& after)
{
    int master = -1, slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(master);
        if (::setsid() < 0 || ::ioctl(slave, TIOCSCTTY, 0) != 0) ::_exit(3);
        const std::optional<std::string> password = readPasswordFromTerminal("Password: ");
        if (password != want) ::_exit(1);
        char next[512];
        const ssize_t n = ::read(slave, next, sizeof next);
        ::_exit(n >= 0 && std::string(next, static_cast<std::size_t>(n)) == after ? 0 : 2);
    }
    ::close(slave);
    std::string shown;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (shown.find("Password: ") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char buffer[256];
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        shown.append(buffer, static_cast<std::size_t>(n));
    }
    const std::string input = typed + after;
    if (shown.find("Password: ") != std::string::npos)
        EXPECT_EQ(::write(master, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    else
        ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(master);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ConsolePassword, TheLineIsReadToItsEndAndWhatFollowsIsLeftForTheNextReader)
{
    EXPECT_EQ(promptInChild("secret\n", "secret", "next\n"), 0);
    // Only 256 bytes are kept, but the rest of the line is no one else's: on
    // the terminal it would reach the shell as a command.
    EXPECT_EQ(promptInChild(std::string(300, 'p') + "\n", std::string(256, 'p'), "next\n"), 0);
}

}  // namespace
}  // namespace tql::platform
