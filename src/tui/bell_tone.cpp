/*
 * Notes each requested tone, but rings the terminal bell only when minIntervalMs_ has passed since
 * the last ring.
 */
#include "tui/bell_tone.hpp"

namespace tql::tui {

void BellTone::sound(int hertz, int ticks)
{
    lastHertz_ = hertz;
    lastTicks_ = ticks;
    ++requests_;
    std::int64_t now = clock_.monotonicMs();
    if (rings_ > 0 && now - lastRingMs_ < minIntervalMs_) return;
    terminal_.beep();
    lastRingMs_ = now;
    ++rings_;
}

}  // namespace tql::tui
