#pragma once
// The user's terminal: raw mode over the tty, the alternate screen, and the
// keyboard modes that let the PC's keys through (the kitty keyboard protocol
// where the terminal has it, xterm's modifyOtherKeys otherwise, the application
// keypad), SGR mouse and bracketed paste. Every mode is undone, in reverse
// order, by restore(), by the destructor, and on a crash signal.
//
// Use: construct after platform::installSignalHandlers(); present() frames and
// readKey() keys; when readKey() returns nothing without a timeout, look at
// platform::terminationRequested() and hungUp().

#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <termios.h>

#include "platform/keyboard.hpp"
#include "platform/tone.hpp"
#include "tui/charset.hpp"
#include "tui/frame_encoder.hpp"
#include "tui/key_decoder.hpp"
#include "tui/terminal.hpp"
#include "tui/terminfo.hpp"

namespace tql::tui {

// Where the terminal's bytes go: the tty, or a buffer in tests and benchmarks.
class OutputSink {
public:
    virtual ~OutputSink() = default;
    virtual void write(std::string_view bytes) = 0;
};

// Writes to a file descriptor, whole, through interruptions; drops the bytes
// when the terminal has gone.
class FdSink final : public OutputSink {
public:
    explicit FdSink(int fd) : fd_(fd) {}
    void write(std::string_view bytes) override;

private:
    int fd_;
};

class StringSink final : public OutputSink {
public:
    void write(std::string_view bytes) override { data.append(bytes); }
    std::string data;
};

struct RealTerminalOptions {
    int inputFd = 0;
    int outputFd = 1;
    OutputSink* sink = nullptr;  // default: outputFd
    // Default: TERM, COLORTERM and NO_COLOR of the process.
    std::optional<TerminalEnvironment> environment;
    // Receives NumLock when the terminal reports it (kitty protocol).
    platform::KeyboardFlags* keyboard = nullptr;
    std::string programName = "tql";  // named in the small-terminal notice
    // Ask whether the terminal speaks the kitty keyboard protocol, and wait this
    // long at most for the answer.
    bool probeKeyboard = true;
    int probeWaitMs = 500;
    // How long a lone ESC waits for the rest of a sequence before it is Esc.
    int escapeWaitMs = 35;
};

// The terminal cannot show a full screen (TERM=dumb, or a description without
// cursor addressing); what() says so, for the user.
struct NotFullScreen : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class RealTerminal final : public Terminal {
public:
    // Throws NotFullScreen before anything is sent when the terminal cannot
    // show the screen or outputFd is not the terminal of inputFd (unless a
    // sink takes the bytes), std::system_error when inputFd is not a terminal.
    explicit RealTerminal(RealTerminalOptions options = {});
    ~RealTerminal() override;
    RealTerminal(const RealTerminal&) = delete;
    RealTerminal& operator=(const RealTerminal&) = delete;

    void present(const Screen& screen) override;
    std::optional<Key> readKey(int timeoutMs) override;
    bool keyWaiting() override;
    void beep() override;
    TerminalSize size() const override { return size_; }
    // NO_COLOR, or a terminal without colours.
    bool monochrome() const override { return encoder_.depth() == ColourDepth::Monochrome; }

    // Puts the terminal back as it was found. Safe to call more than once; the
    // terminal is not used afterwards.
    void restore() override;
    void setRefusalTone(platform::Tone* tone) override { refusalTone_ = tone; }

    bool kittyKeyboard() const { return kitty_; }
    // The terminal hung up: reads return nothing from now on.
    bool hungUp() const override { return hungUp_; }
    std::uint64_t bytesWritten() const { return bytesWritten_; }
    // The bytes that undo every mode set (also what the crash path writes).
    const std::string& restoreSequence() const { return restoreSequence_; }

private:
    void send(std::string_view bytes);
    // Hands the crash path (and exit()) what it needs to undo the modes set so far.
    void armCrashRestore();
    void probeKeyboardProtocol();
    void readInput();
    void takeEvents();
    std::optional<Key> queuedKey();
    bool noticeResize();
    void updateSize();
    // Waits for input, a resize, or a termination signal, at most timeoutMs (-1: no limit).
    void waitForInput(int timeoutMs);

    RealTerminalOptions options_;
    TerminalEnvironment environment_;
    // TERM's terminfo description, read once (none found: taken to have all).
    std::optional<TerminalDescription> description_;
    TerminalCharset charset_;
    FdSink fdSink_;
    OutputSink* sink_;
    termios saved_{};
    bool active_ = false;
    bool kitty_ = false;
    bool hungUp_ = false;
    bool resizePending_ = false;
    bool sawAttributes_ = false;
    bool sawKittyFlags_ = false;
    std::int64_t pendingSinceMs_ = 0;
    TerminalSize size_{};
    KeyDecoder decoder_;
    FrameEncoder encoder_;
    std::deque<InputEvent> keys_;
    std::string frame_;
    std::string restoreSequence_;
    platform::Tone* refusalTone_ = nullptr;
    std::uint64_t bytesWritten_ = 0;
};

}  // namespace tql::tui
