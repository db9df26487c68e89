#pragma once
// The status line: one row at the bottom of the screen with a text area (the
// normal status or a timed message) and the clock. It knows nothing of the
// gradebook: the program gives it a StatusSource for the change mark, the
// protection flag and the file name, and calls idle() from the session's idle
// hook:
//
//   StatusLine status(tui, clock, &memory);
//   status.setSource(&facts);
//   status.open();
//   tui.setIdleHook([&] { status.idle(); });
//   tui.setFrameHook([&] { status.followSource(); });
//   status.message("File saved.", core::StatusKind::Progress);
//
// Kinds: Notice (normal colour, held a second), Progress (normal colour), Alert
// (alert colour and tone, held a second), Prompt (alert colour and tone), Warning
// (alert colour, no tone). A held message makes the next one wait.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/prompter.hpp"
#include "platform/clock.hpp"
#include "platform/memory.hpp"
#include "tui/session.hpp"
#include "tui/window.hpp"

namespace tql::ui {

class StatusSource {
public:
    virtual ~StatusSource() = default;
    // The gradebook has unsaved changes.
    virtual bool changed() const = 0;
    // The gradebook is password protected.
    virtual bool encrypted() const = 0;
    // The gradebook's file name (at most 12 characters are shown).
    virtual std::string fileName() const = 0;
};

class StatusLine {
public:
    StatusLine(tui::Tui& tui, platform::Clock& clock, platform::Memory* memory = nullptr);
    ~StatusLine();

    // Builds the window (row 24, 80 columns) and shows the normal status.
    void open();
    // Takes the window away; messages are then refused.
    void close();
    bool isOpen() const { return window_ != nullptr; }
    // The line's window while open (screens shown later raise it above themselves).
    tui::Window* window() const { return window_.get(); }

    void setSource(const StatusSource* source) { source_ = source; }

    // 1 when shown, 0 when the line is not open (before start-up opens it). Waits first until
    // the previous message has been held its time.
    int message(std::string_view text, core::StatusKind kind);
    // statusRefresh: the normal status and the clock, drawn now.
    void refresh();
    // statusIdle: back to the normal status once the last message has been shown
    // four seconds; then the clock once a second.
    void idle();
    // The variant used after commands: looks only at the hold time.
    void idleAfterCommand();
    // While the normal status is shown, draws it again at once when the change
    // mark, the protection or the file name changed (called before every frame).
    void followSource();

    // The normal status text ("%3luk", change mark, file name, protection).
    std::string normalText() const;
    // The text area as shown (tests).
    std::string areaText() const;
    // How the hold wait is done (tests advance their clock here); the session's pause by default.
    void setWaiter(std::function<void(int)> wait) { wait_ = std::move(wait); }

private:
    void paintArea(std::string_view text, std::uint8_t attr);
    void paintClock();

    tui::Tui& tui_;
    platform::Clock& clock_;
    platform::Memory* memory_;
    const StatusSource* source_ = nullptr;
    std::unique_ptr<tui::Window> window_;
    std::int64_t holdUntilMs_ = 0;
    std::int64_t showUntilMs_ = 0;
    std::function<void(int)> wait_;
    // What the normal status shows, while it is shown.
    struct Shown {
        bool changed = false;
        bool encrypted = false;
        std::string fileName;
        bool operator==(const Shown&) const = default;
    };
    Shown sourceNow() const;
    std::optional<Shown> normalShown_;
};

}  // namespace tql::ui
