#pragma once
// A terminal that counts the bytes a real terminal would receive for each frame
// (256 colours), and takes its keys from a queue.

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

#include "tui/frame_encoder.hpp"
#include "tui/terminal.hpp"

namespace tql::bench {

class MeasuringTerminal final : public tui::Terminal {
public:
    MeasuringTerminal() : encoder(tui::ColourDepth::Colours256) {}
    void present(const tui::Screen& screen) override
    {
        out.clear();
        encoder.encode(screen, out);
        lastBytes = out.size();
        ++frames;
    }
    std::optional<tui::Key> readKey(int) override
    {
        if (keys.empty()) return std::nullopt;
        tui::Key k = keys.front();
        keys.pop_front();
        return k;
    }
    bool keyWaiting() override { return !keys.empty(); }
    void beep() override {}
    tui::TerminalSize size() const override { return {}; }

    tui::FrameEncoder encoder;
    std::string out;
    std::size_t lastBytes = 0;
    std::size_t frames = 0;
    std::deque<tui::Key> keys;
};

}  // namespace tql::bench
