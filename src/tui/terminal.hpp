#pragma once
// The boundary to the outside: where frames go and keys come from.
// RealTerminal (real_terminal.hpp) drives the user's terminal; HeadlessTerminal
// (headless_terminal.hpp) runs a key script for tests.

#include <optional>

#include "tui/key.hpp"
#include "tui/screen.hpp"

namespace tql::platform {
class Tone;
}

namespace tql::tui {

struct TerminalSize {
    int rows = kRows;
    int columns = kColumns;
};

class Terminal {
public:
    virtual ~Terminal() = default;
    // Shows the screen (a real terminal sends only what changed since the last frame).
    virtual void present(const Screen& screen) = 0;
    // The next key; std::nullopt when none came within timeoutMs (0: do not wait,
    // negative: wait as long as it takes).
    virtual std::optional<Key> readKey(int timeoutMs) = 0;
    // True when a key is already waiting (the grid's typematic scrolling asks).
    virtual bool keyWaiting() = 0;
    // The bell. Callers rate-limit through the tone service.
    virtual void beep() = 0;
    // The tone for a key the terminal refuses itself (a character with no CP437
    // form); the session hands over its tone service. Without one, the bell.
    virtual void setRefusalTone(platform::Tone*) {}
    virtual TerminalSize size() const = 0;
    // True when the terminal shows only two colours (the monochrome scheme applies).
    virtual bool monochrome() const { return false; }
    // True once the terminal has gone away (its reads and writes fail): the
    // program must stop as if it had been hung up on.
    virtual bool hungUp() const { return false; }
    // Puts the terminal back as it was found; the emergency exits call it
    // before the process ends. Safe to call more than once.
    virtual void restore() {}
};

}  // namespace tql::tui
