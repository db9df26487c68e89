/*
 * Draws the bottom row of the screen, switching between timed messages and the normal status. Two
 * deadlines drive it: one keeps a message from being replaced by the next, the other delays the
 * return to normal and then paces the clock. A message sets both; the idle calls compare them with
 * the monotonic clock. The remembered normal facts are empty while a message shows, which stops a
 * change of source from painting over it.
 */
#include "ui/status_line.hpp"

#include <algorithm>
#include <cstdio>

#include "core/text.hpp"
#include "tui/colours.hpp"
#include "tui/text_util.hpp"

namespace tql::ui {

namespace {

constexpr int kAreaWidth = 73;
constexpr std::size_t kMessageWidth = 74;
constexpr int kClockColumn = 74;
constexpr std::size_t kFileNameWidth = 12;
constexpr int kHoldMs = 1000;
constexpr int kShowMs = 4000;
constexpr int kClockMs = 1000;

}  // namespace

StatusLine::StatusLine(tui::Tui& tui, platform::Clock& clock, platform::Memory* memory)
    : tui_(tui), clock_(clock), memory_(memory), wait_([&tui](int ms) { tui.pause(ms); })
{
}

StatusLine::~StatusLine() = default;

void StatusLine::open()
{
    if (window_) return;
    window_ = std::make_unique<tui::Window>(tui::Rect{tui::kRows - 1, 0, 1, tui::kColumns},
                                            tui_.colours()[tui::slot::Status], tui::FrameStyle::None);
    tui_.show(*window_);
    refresh();
}

void StatusLine::close() { window_.reset(); }

std::string StatusLine::normalText() const
{
    // Capped at 999 so the figure always takes four characters (45 gives " 45k") and the file name
    // starts at column 6.
    std::uint64_t kb = memory_ ? std::min<std::uint64_t>(memory_->freeKilobytes(), 999) : 999;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%3luk", static_cast<unsigned long>(kb));
    std::string text = buf;
    text += ' ';
    text += source_ && source_->changed() ? '*' : ' ';
    if (source_) text += source_->fileName().substr(0, kFileNameWidth);
    text += ' ';
    text += source_ && source_->encrypted() ? "<encrypted>" : "       ";
    return text;
}

std::string StatusLine::areaText() const { return window_ ? window_->rowText(0).substr(0, kAreaWidth) : std::string(); }

// Callers check that the window exists. The blank at column 73 separates the text from the clock
// at 74.
void StatusLine::paintArea(std::string_view text, std::uint8_t attr)
{
    window_->put(0, 0, tui::fitted(text, kAreaWidth), attr);
    window_->put(0, kAreaWidth, " ", tui_.colours()[tui::slot::Status]);
}

void StatusLine::paintClock()
{
    window_->put(0, kClockColumn, core::timeText(clock_.local()), tui_.colours()[tui::slot::Status]);
}

int StatusLine::message(std::string_view text, core::StatusKind kind)
{
    if (!window_) return 0;
    using core::StatusKind;
    const bool alert = kind == StatusKind::Alert || kind == StatusKind::Prompt || kind == StatusKind::Warning;
    const std::uint8_t attr = tui_.colours()[alert ? tui::slot::StatusAlert : tui::slot::Status];
    // The indent shrinks as the text grows: 63 characters plus 9, or 69 plus 3, both end within
    // the 73 columns.
    const std::size_t pad = text.size() < 64 ? 9 : text.size() < 70 ? 3 : 0;
    std::string line(pad, ' ');
    line += text;
    if (line.size() > kMessageWidth) line.resize(kMessageWidth);

    std::int64_t now = clock_.monotonicMs();
    if (now < holdUntilMs_) wait_(static_cast<int>(holdUntilMs_ - now));

    paintClock();
    paintArea(line, attr);
    // Must come before the frame is drawn: followSource, run from the frame hook, would otherwise
    // put the normal status back over the message.
    normalShown_.reset();
    tui_.refresh();
    if (kind == StatusKind::Alert || kind == StatusKind::Prompt) tui_.alertTone();

    // Read again because the wait may have taken up to a second.
    now = clock_.monotonicMs();
    holdUntilMs_ = now + (kind == StatusKind::Notice || kind == StatusKind::Alert ? kHoldMs : 0);
    showUntilMs_ = now + kShowMs;
    return 1;
}

void StatusLine::refresh()
{
    if (!window_) return;
    paintArea(normalText(), tui_.colours()[tui::slot::Status]);
    paintClock();
    normalShown_ = sourceNow();
}

StatusLine::Shown StatusLine::sourceNow() const
{
    if (!source_) return {};
    return {source_->changed(), source_->encrypted(), source_->fileName()};
}

void StatusLine::followSource()
{
    if (window_ && normalShown_ && !(*normalShown_ == sourceNow())) refresh();
}

void StatusLine::idle()
{
    std::int64_t now = clock_.monotonicMs();
    if (now < holdUntilMs_ || now < showUntilMs_) return;
    refresh();
    showUntilMs_ = now + kClockMs;
}

// After a Notice at 10000 ms this repaints from 11000, whereas idle waits until 14000; a Progress
// message can go at once.
void StatusLine::idleAfterCommand()
{
    std::int64_t now = clock_.monotonicMs();
    if (now < holdUntilMs_) return;
    refresh();
    showUntilMs_ = now + kClockMs;
}

}  // namespace tql::ui
