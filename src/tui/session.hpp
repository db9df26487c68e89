#pragma once
// The session the program holds for as long as the screen is up: the terminal,
// the window stack, the key queue, the idle hook, the tones and the keyboard
// flags. Everything on screen goes through one Tui; there is no global one.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "platform/keyboard.hpp"
#include "tui/colours.hpp"
#include "tui/key.hpp"
#include "tui/screen.hpp"
#include "tui/terminal.hpp"
#include "tui/window.hpp"

namespace tql::platform {
class Clock;
class Tone;
struct Services;
}  // namespace tql::platform

namespace tql::tui {

class Tui {
public:
    // services: clock, tone and keys are used when given (any may be null).
    Tui(Terminal& terminal, const platform::Services& services, ColourTable colours = ColourTable{});
    ~Tui();
    Tui(const Tui&) = delete;
    Tui& operator=(const Tui&) = delete;

    Terminal& terminal() { return terminal_; }
    const ColourTable& colours() const { return colours_; }
    Palette dialogPalette() const { return Palette::dialog(colours_); }

    // --- windows
    WindowStack& windows() { return stack_; }
    void show(Window& window) { stack_.show(window); }
    void hide(Window& window) { stack_.hide(window); }
    // Composes the stack when it changed and presents it.
    void refresh();
    // Presents the screen again even when nothing changed (after a resize).
    void repaint();
    const Screen& screen() const { return screen_; }

    // --- keys
    // The next key: fed keys first, then keys that arrived during a pause, then
    // the terminal. Presents the screen before waiting; calls the idle hook while
    // waiting. A plain Insert key from the terminal switches the Insert flag here,
    // as the PC keyboard does; a fed Insert key does not. Ctrl+C does nothing on
    // any screen, as Ctrl-Break did: it is passed over, unless the reader takes
    // it as a key of its own (a text editor's Copy).
    Key readKey(bool ctrlCIsKey = false);
    // A key when one is already there, without waiting (Ctrl+C passed over).
    std::optional<Key> pollKey();
    bool keyWaiting();
    // The next readKey returns this key (several fed keys come in order).
    void feedKey(const Key& key) { fed_.push_back(key); }
    // Waits ms milliseconds; keys typed meanwhile are kept for readKey.
    void pause(int ms);

    // Called about every intervalMs while readKey waits (the status-line clock).
    void setIdleHook(std::function<void()> hook, int intervalMs = 250);
    // Called before every frame is presented, so that what follows from a change
    // (the status line's change mark) shows in the same frame as the change.
    void setFrameHook(std::function<void()> hook) { frameHook_ = std::move(hook); }
    // check() returns the termination signal received, or 0; onSignal(signal) is
    // called once per signal while a key is awaited (the program saves the work
    // and ends; should it return, readKey goes on waiting for keys).
    void setTerminationHook(std::function<int()> check, std::function<void(int)> onSignal);
    // Replaces the real wait of pause() (tests advance their clock here).
    void setPauseHook(std::function<void(int)> hook) { pauseHook_ = std::move(hook); }

    // --- sounds
    void sound(int hertz, int ticks);
    void alertTone();   // 1500 Hz, one tick: errors
    void refuseTone();  // 1800 Hz, two ticks: a key that cannot be taken

    // --- keyboard flags
    platform::KeyboardFlags& keyboard() { return *keys_; }
    bool insertMode() const { return keys_->insert; }
    void setInsertMode(bool on) { keys_->insert = on; }
    // The text cursor for the Insert state: a block inserts, an underline overwrites.
    CursorShape editCursor() const { return keys_->insert ? CursorShape::Block : CursorShape::Underline; }

    platform::Clock* clock() const { return clock_; }

private:
    std::optional<Key> fromTerminal(int timeoutMs);
    Key nextKey();
    void present();
    void checkTermination();

    Terminal& terminal_;
    platform::Clock* clock_;
    platform::Tone* tone_;
    platform::KeyboardFlags ownKeys_;
    platform::KeyboardFlags* keys_;
    ColourTable colours_;
    WindowStack stack_;
    Screen screen_;
    bool presented_ = false;
    std::deque<Key> fed_;
    std::deque<Key> typedAhead_;
    std::function<void()> idleHook_;
    std::function<void()> frameHook_;
    int idleIntervalMs_ = 250;
    std::function<int()> terminationCheck_;
    std::function<void(int)> onTermination_;
    int handledSignal_ = 0;
    std::function<void(int)> pauseHook_;
};

}  // namespace tql::tui
