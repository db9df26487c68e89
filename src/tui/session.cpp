#include "tui/session.hpp"

#include <chrono>
#include <thread>

#include "platform/clock.hpp"
#include "platform/services.hpp"
#include "platform/tone.hpp"

namespace tql::tui {

Tui::Tui(Terminal& terminal, const platform::Services& services, ColourTable colours)
    : terminal_(terminal),
      clock_(services.clock),
      tone_(services.tone),
      keys_(services.keys ? services.keys : &ownKeys_),
      colours_(colours)
{
    // Refused keys sound through the tone service too, so that a burst of them
    // is rate-limited like every other tone.
    terminal_.setRefusalTone(tone_);
}

Tui::~Tui() { terminal_.setRefusalTone(nullptr); }

void Tui::refresh()
{
    if (frameHook_) frameHook_();
    // A changed stack may compose to the same screen; the terminals themselves
    // send (or keep) only a frame that differs from the last.
    if (!stack_.changed() && presented_) return;
    present();
}

void Tui::repaint()
{
    if (frameHook_) frameHook_();
    present();
}

void Tui::present()
{
    stack_.compose(screen_);
    terminal_.present(screen_);
    presented_ = true;
}

std::optional<Key> Tui::fromTerminal(int timeoutMs)
{
    std::optional<Key> k = terminal_.readKey(timeoutMs);
    checkTermination();
    if (!k) return k;
    if (k->code == KeyCode::Resize) {
        repaint();
        return std::nullopt;
    }
    if (k->is(KeyCode::Ins) && !k->pasted) keys_->insert = !keys_->insert;
    return k;
}

void Tui::checkTermination()
{
    if (!terminationCheck_) return;
    int signal = terminationCheck_();
    if (signal == 0 || signal == handledSignal_) return;
    handledSignal_ = signal;
    if (onTermination_) onTermination_(signal);
}

Key Tui::readKey(bool ctrlCIsKey)
{
    for (;;) {
        Key k = nextKey();
        if (ctrlCIsKey || !k.isCtrlC()) return k;
    }
}

Key Tui::nextKey()
{
    if (!fed_.empty()) {
        Key k = fed_.front();
        fed_.pop_front();
        return k;
    }
    if (!typedAhead_.empty()) {
        Key k = typedAhead_.front();
        typedAhead_.pop_front();
        return k;
    }
    for (;;) {
        refresh();
        bool idle = static_cast<bool>(idleHook_) || static_cast<bool>(terminationCheck_);
        std::optional<Key> k = fromTerminal(idle ? idleIntervalMs_ : -1);
        if (k) return *k;
        // A terminal that gives no key to a wait without end has none to give
        // (it closed, or the program is being stopped): wait instead of spinning.
        if (!idle || handledSignal_ != 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (idleHook_) idleHook_();
    }
}

std::optional<Key> Tui::pollKey()
{
    for (;;) {
        std::optional<Key> k;
        if (!fed_.empty() || !typedAhead_.empty()) k = nextKey();
        else if (terminal_.keyWaiting()) k = fromTerminal(0);
        if (!k || !k->isCtrlC()) return k;
    }
}

bool Tui::keyWaiting()
{
    return !fed_.empty() || !typedAhead_.empty() || terminal_.keyWaiting();
}

void Tui::pause(int ms)
{
    if (ms <= 0) return;
    refresh();
    if (pauseHook_) {
        pauseHook_(ms);
        return;
    }
    if (!clock_) {
        if (auto k = fromTerminal(ms)) typedAhead_.push_back(*k);
        return;
    }
    std::int64_t end = clock_->monotonicMs() + ms;
    for (;;) {
        std::int64_t left = end - clock_->monotonicMs();
        if (left <= 0) return;
        std::optional<Key> k = fromTerminal(static_cast<int>(left));
        if (!k) return;  // the wait ran its time
        typedAhead_.push_back(*k);
    }
}

void Tui::setIdleHook(std::function<void()> hook, int intervalMs)
{
    idleHook_ = std::move(hook);
    idleIntervalMs_ = intervalMs > 0 ? intervalMs : 250;
}

void Tui::setTerminationHook(std::function<int()> check, std::function<void(int)> onSignal)
{
    terminationCheck_ = std::move(check);
    onTermination_ = std::move(onSignal);
    handledSignal_ = 0;
}

void Tui::sound(int hertz, int ticks)
{
    if (tone_)
        tone_->sound(hertz, ticks);
    else
        terminal_.beep();
}

void Tui::alertTone() { sound(platform::kAlertHz, 1); }
void Tui::refuseTone() { sound(platform::kRefuseHz, 2); }

}  // namespace tql::tui
