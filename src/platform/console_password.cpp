#include "platform/console_password.hpp"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace tql::platform {

namespace {

constexpr std::size_t kMostKept = 256;

void writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

std::optional<std::string> readPasswordFromTerminal(std::string_view prompt)
{
    const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) return std::nullopt;
    // Echo goes off before the prompt shows: switching it off flushes what is
    // pending, which must not be what was typed at the prompt.
    termios before{};
    const bool isTerminal = ::tcgetattr(tty, &before) == 0;
    if (isTerminal) {
        termios quiet = before;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(tty, TCSAFLUSH, &quiet);
    }
    writeAll(tty, prompt);
    std::string line;
    char c = 0;
    // Read to the line's end whatever its length: what is left unread would
    // reach whoever reads the terminal next (the shell, as a command).
    while (::read(tty, &c, 1) == 1 && c != '\n' && c != '\r')
        if (line.size() < kMostKept) line += c;
    // Restored without throwing away what is typed after the line.
    if (isTerminal) ::tcsetattr(tty, TCSADRAIN, &before);
    writeAll(tty, "\n");
    ::close(tty);
    return line;
}

}  // namespace tql::platform
