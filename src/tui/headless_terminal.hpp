#pragma once
// A terminal for tests: keys come from a script, every presented frame is kept.
// When the program asks for a key after the script has run out, the test fails
// with the last screen printed, and ScriptExhausted unwinds the program: a
// screen test never hangs. A wait with a timeout on an empty script answers "no
// key", but only kIdleWaitLimit times in a row: a program that waits in an idle
// loop is unwound as well.

#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tui/terminal.hpp"

namespace tql::tui {

struct ScriptExhausted : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class HeadlessTerminal final : public Terminal {
public:
    static constexpr int kIdleWaitLimit = 1000;

    HeadlessTerminal() = default;
    // Keys in the script notation of parseKeys().
    explicit HeadlessTerminal(std::string_view script) { type(script); }

    // Appends keys to the script.
    void type(std::string_view script);
    void press(const Key& key) { script_.push_back(key); }
    // Called when the program asks for a key and the script is empty; it may add
    // keys (return true) or leave the script empty (the test then fails).
    void onScriptEnd(std::function<bool(HeadlessTerminal&)> refill) { refill_ = std::move(refill); }

    void present(const Screen& screen) override;
    std::optional<Key> readKey(int timeoutMs) override;
    bool keyWaiting() override { return !script_.empty(); }
    void beep() override { ++beeps_; }
    TerminalSize size() const override { return {}; }
    bool monochrome() const override { return monochrome_; }
    void setMonochrome(bool on) { monochrome_ = on; }

    // The last presented frame (a blank screen before the first).
    const Screen& screen() const { return frames_.empty() ? blank_ : frames_.back(); }
    const std::vector<Screen>& frames() const { return frames_; }
    std::string row(int r) const { return screen().rowText(r); }
    std::uint8_t attr(int r, int c) const { return screen().at(r, c).attr; }
    // True when some row of the last frame contains the text.
    bool shows(std::string_view text) const;
    // True when some frame ever presented showed the text.
    bool everShowed(std::string_view text) const;
    std::size_t keysLeft() const { return script_.size(); }
    int beeps() const { return beeps_; }

private:
    std::deque<Key> script_;
    std::vector<Screen> frames_;
    Screen blank_;
    std::function<bool(HeadlessTerminal&)> refill_;
    int beeps_ = 0;
    int emptyWaits_ = 0;
    bool monochrome_ = false;
};

// Script notation: plain characters stand for themselves; names in angle
// brackets stand for keys: <Enter> <Tab> <Esc> <BS> <Ins> <Del> <Home> <End>
// <PgUp> <PgDn> <Up> <Down> <Left> <Right> <F1>..<F10> <Grey+> <Grey-> <Space>
// <lt> (a '<' character) and <wait> (a timeout: readKey returns no key once),
// with modifier prefixes in any order: <Ctrl-PgUp> <Shift-Tab> <Alt-t>
// <Shift-Alt-n> <Ctrl-Enter> <Ctrl-x>. An unknown name throws std::invalid_argument.
// <wait> is returned as KeyCode::None.
std::vector<Key> parseKeys(std::string_view script);

}  // namespace tql::tui
