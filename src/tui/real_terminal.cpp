#include "tui/real_terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/signals.hpp"

namespace tql::tui {

namespace {

// The kitty keyboard flags pushed: disambiguate (1), alternate keys (4), every
// key as an escape code (8, which also gives the keypad's keys and the lock
// state) and the text of each key (16).
constexpr int kKittyFlags = 1 | 4 | 8 | 16;

// What the signal handlers need, and no more. One terminal is set up at a time.
volatile std::sig_atomic_t resized = 0;
int resizePipe[2] = {-1, -1};
struct sigaction previousWinch {};

struct CrashState {
    int inputFd = -1;
    int outputFd = -1;
    termios saved{};
    char bytes[256] = {};
    std::size_t length = 0;
};
CrashState crash;
volatile std::sig_atomic_t crashArmed = 0;

void onResize(int)
{
    int savedErrno = errno;
    resized = 1;
    if (resizePipe[1] >= 0) {
        char byte = 1;
        [[maybe_unused]] ssize_t ignored = ::write(resizePipe[1], &byte, 1);
    }
    errno = savedErrno;
}

// Runs in the crash handler: only write and tcsetattr.
void restoreAfterCrash()
{
    if (!crashArmed) return;
    crashArmed = 0;
    int savedErrno = errno;
    const char* p = crash.bytes;
    std::size_t left = crash.length;
    while (left > 0) {
        ssize_t n = ::write(crash.outputFd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    ::tcsetattr(crash.inputFd, TCSANOW, &crash.saved);
    errno = savedErrno;
}

// A program that ends through exit() without unwinding to the terminal's
// destructor still leaves the terminal as it found it.
void restoreAtExit() { restoreAfterCrash(); }

std::int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void drainPipe(int fd)
{
    char buffer[64];
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
}

// The modes, in the order they are set; restore undoes them backwards.
struct Mode {
    const char* set;
    const char* undo;
};
constexpr Mode kAlternateScreen{"\x1b[?1049h", "\x1b[?1049l"};
constexpr Mode kKittyKeys{"\x1b[>29u", "\x1b[<u"};
constexpr Mode kOtherKeys{"\x1b[>4;2m", "\x1b[>4m"};
constexpr Mode kLaterModes[] = {
    {"\x1b=", "\x1b>"},                  // application keypad: Grey + and - of their own
    {"\x1b[?1035l", "\x1b[?1035h"},      // xterm: NumLock does not turn the keypad into digits
    {"\x1b[?7l", "\x1b[?7h"},            // no auto-wrap: the last cell does not scroll
    {"\x1b[?1000h", "\x1b[?1000l"},      // mouse clicks
    {"\x1b[?1006h", "\x1b[?1006l"},      // ... reported in the SGR form
    {"\x1b[?2004h", "\x1b[?2004l"},      // bracketed paste
};
static_assert(kKittyFlags == 29, "kKittyKeys pushes these flags");

TerminalEnvironment environmentOf(const RealTerminalOptions& options)
{
    return options.environment ? *options.environment : TerminalEnvironment::fromProcess();
}

// The locale's character set; beyond UTF-8 the lines are drawn with the DEC set
// where the terminal's description does not say it has none.
TerminalCharset charsetOf(const TerminalEnvironment& env, const std::optional<TerminalDescription>& described)
{
    if (isUtf8Charset(env.charset)) return TerminalCharset::utf8();
    return TerminalCharset::named(env.charset, !described || described->lineDrawing);
}

// Both descriptors lead to one terminal device.
bool sameTerminal(int inputFd, int outputFd)
{
    struct stat in{}, out{};
    return ::isatty(outputFd) && ::fstat(inputFd, &in) == 0 && ::fstat(outputFd, &out) == 0 && S_ISCHR(in.st_mode) &&
           S_ISCHR(out.st_mode) && in.st_rdev == out.st_rdev;
}

KeyDecoderOptions decoderOptions(const TerminalEnvironment& env, const TerminalCharset& charset)
{
    KeyDecoderOptions o;
    o.linuxConsole = env.term == "linux";
    o.upperHalf = charset.upperHalf();
    return o;
}

}  // namespace

void FdSink::write(std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{fd_, POLLOUT, 0};
            if (::poll(&p, 1, 1000) <= 0) return;
        } else {
            return;  // the terminal is gone; nobody is there to see it
        }
    }
}

RealTerminal::RealTerminal(RealTerminalOptions options)
    : options_(std::move(options)),
      environment_(environmentOf(options_)),
      description_(describeTerminal(environment_.term, terminfoDirectories())),
      charset_(charsetOf(environment_, description_)),
      fdSink_(options_.outputFd),
      sink_(options_.sink ? options_.sink : &fdSink_),
      decoder_(decoderOptions(environment_, charset_)),
      encoder_(colourDepthFor(environment_), options_.programName, charset_)
{
    if (auto why = notFullScreen(environment_.term, description_))
        throw NotFullScreen(options_.programName + " needs a full-screen terminal; " + *why + ".");
    if (::tcgetattr(options_.inputFd, &saved_) != 0)
        throw std::system_error(errno, std::generic_category(), "the input is not a terminal");
    // Drawn into a file or a pipe (or on another terminal), the screen would
    // leave the user looking at a blank one.
    if (!options_.sink && !sameTerminal(options_.inputFd, options_.outputFd))
        throw NotFullScreen(options_.programName + ": standard output is not a terminal");

    termios raw = saved_;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    // ISIG off: Ctrl-C, Ctrl-\ and Ctrl-Z are keys, not signals.
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // TCSANOW, not TCSAFLUSH: keys typed ahead are kept.
    if (::tcsetattr(options_.inputFd, TCSANOW, &raw) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot set the terminal's raw mode");
    active_ = true;

    if (resizePipe[0] < 0 && ::pipe2(resizePipe, O_NONBLOCK | O_CLOEXEC) != 0) resizePipe[0] = resizePipe[1] = -1;
    resized = 0;
    struct sigaction action {};
    action.sa_handler = onResize;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGWINCH, &action, &previousWinch);
    updateSize();

    // Until the keyboard probe has answered, a crash only needs to leave the
    // alternate screen.
    restoreSequence_ = kAlternateScreen.undo;
    armCrashRestore();
    send(kAlternateScreen.set);
    if (options_.probeKeyboard) probeKeyboardProtocol();
    std::string setup = kitty_ ? kKittyKeys.set : kOtherKeys.set;
    restoreSequence_.clear();
    for (const Mode& m : kLaterModes) {
        setup += m.set;
        restoreSequence_.insert(0, m.undo);
    }
    restoreSequence_ += kitty_ ? kKittyKeys.undo : kOtherKeys.undo;
    // The cursor as the user had it, the colours reset, and the user's screen back.
    restoreSequence_ += "\x1b[0 q\x1b[?25h\x1b[0m";
    if (charset_.usesLineDrawing()) restoreSequence_ += "\x1b(B";
    restoreSequence_ += kAlternateScreen.undo;
    decoder_.setLocksReported(kitty_);
    armCrashRestore();
    send(setup);
}

RealTerminal::~RealTerminal() { restore(); }

void RealTerminal::armCrashRestore()
{
    crashArmed = 0;
    crash.inputFd = options_.inputFd;
    crash.outputFd = options_.outputFd;
    crash.saved = saved_;
    crash.length = std::min(restoreSequence_.size(), sizeof crash.bytes);
    std::memcpy(crash.bytes, restoreSequence_.data(), crash.length);
    crashArmed = 1;
    platform::setCrashRestore(restoreAfterCrash);
    static const bool atExitSet = std::atexit(restoreAtExit) == 0;
    (void)atExitSet;
}

void RealTerminal::restore()
{
    if (!active_) return;
    active_ = false;
    crashArmed = 0;
    platform::setCrashRestore(nullptr);
    send(restoreSequence_);
    ::tcsetattr(options_.inputFd, TCSANOW, &saved_);
    ::sigaction(SIGWINCH, &previousWinch, nullptr);
}

void RealTerminal::send(std::string_view bytes)
{
    if (bytes.empty()) return;
    bytesWritten_ += bytes.size();
    sink_->write(bytes);
}

void RealTerminal::probeKeyboardProtocol()
{
    // The kitty query, then the device attributes that every terminal answers:
    // if those come back first, there is no kitty protocol.
    send("\x1b[?u\x1b[c");
    std::int64_t deadline = nowMs() + options_.probeWaitMs;
    while (!sawAttributes_ && !hungUp_) {
        std::int64_t left = deadline - nowMs();
        if (left <= 0) break;
        pollfd p{options_.inputFd, POLLIN, 0};
        int r = ::poll(&p, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        readInput();
        takeEvents();
    }
    kitty_ = sawKittyFlags_;
}

void RealTerminal::updateSize()
{
    winsize ws{};
    if (::ioctl(options_.outputFd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        size_ = TerminalSize{ws.ws_row, ws.ws_col};
    } else if (::ioctl(options_.inputFd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        size_ = TerminalSize{ws.ws_row, ws.ws_col};
    }
    encoder_.setTerminalSize(size_);
}

bool RealTerminal::noticeResize()
{
    if (!resized) return false;
    resized = 0;
    if (resizePipe[0] >= 0) drainPipe(resizePipe[0]);
    updateSize();
    encoder_.invalidate();
    resizePending_ = true;
    return true;
}

void RealTerminal::present(const Screen& screen)
{
    if (!active_) return;
    noticeResize();
    frame_.clear();
    encoder_.encode(screen, frame_);
    send(frame_);
}

void RealTerminal::beep() { send("\a"); }

void RealTerminal::readInput()
{
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(options_.inputFd, buffer, sizeof buffer);
        if (n > 0) {
            decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
            pendingSinceMs_ = nowMs();
            return;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return;
        hungUp_ = true;  // end of file or EIO: the terminal has gone
        return;
    }
}

void RealTerminal::takeEvents()
{
    while (auto e = decoder_.next()) {
        switch (e->type) {
        case InputEvent::Type::Key:
            keys_.push_back(*e);
            break;
        case InputEvent::Type::Refused:
            if (refusalTone_) refusalTone_->sound(platform::kRefuseHz, 2);
            else beep();
            break;
        case InputEvent::Type::KittyFlags:
            sawKittyFlags_ = true;
            break;
        case InputEvent::Type::DeviceAttributes:
            sawAttributes_ = true;
            break;
        }
    }
}

std::optional<Key> RealTerminal::queuedKey()
{
    noticeResize();
    if (resizePending_) {
        resizePending_ = false;
        return Key::of(KeyCode::Resize);
    }
    takeEvents();
    // While the terminal is too small to show the screen, keys would act
    // unseen: they are dropped until it is large enough again.
    if (encoder_.terminalTooSmall()) keys_.clear();
    if (keys_.empty()) return std::nullopt;
    InputEvent e = keys_.front();
    keys_.pop_front();
    // NumLock as it was when this key was pressed.
    if (options_.keyboard && e.numLock >= 0) options_.keyboard->numLock = e.numLock == 1;
    return e.key;
}

void RealTerminal::waitForInput(int timeoutMs)
{
    pollfd fds[3];
    nfds_t count = 0;
    fds[count++] = pollfd{options_.inputFd, POLLIN, 0};
    int wake = platform::terminationWakeFd();
    if (wake >= 0) fds[count++] = pollfd{wake, POLLIN, 0};
    if (resizePipe[0] >= 0) fds[count++] = pollfd{resizePipe[0], POLLIN, 0};
    int r = ::poll(fds, count, timeoutMs);
    if (r <= 0) return;  // a timeout, or a signal: the caller looks again
    if (fds[0].revents & POLLIN) readInput();
    else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) hungUp_ = true;
}

std::optional<Key> RealTerminal::readKey(int timeoutMs)
{
    const std::int64_t deadline = timeoutMs < 0 ? -1 : nowMs() + timeoutMs;
    for (bool first = true;; first = false) {
        if (auto k = queuedKey()) return k;
        if (platform::terminationRequested() || hungUp_ || !active_) return std::nullopt;
        std::int64_t now = nowMs();
        bool waiting = decoder_.waiting();
        std::int64_t escLeft = pendingSinceMs_ + options_.escapeWaitMs - now;
        if (waiting && escLeft <= 0) {
            // A lone ESC (or a sequence cut short) that nothing followed.
            decoder_.expire();
            continue;
        }
        if (!first && deadline >= 0 && now >= deadline) return std::nullopt;
        std::int64_t wait = deadline < 0 ? -1 : std::max<std::int64_t>(deadline - now, 0);
        if (waiting && (wait < 0 || escLeft < wait)) wait = escLeft;
        waitForInput(static_cast<int>(wait));
    }
}

bool RealTerminal::keyWaiting()
{
    if (!keys_.empty() || resizePending_ || resized) return true;
    if (!active_ || hungUp_) return false;
    pollfd p{options_.inputFd, POLLIN, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) readInput();
    takeEvents();
    if (encoder_.terminalTooSmall()) keys_.clear();
    return !keys_.empty();
}

}  // namespace tql::tui
