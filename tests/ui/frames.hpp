#pragma once
// Finding what the screen showed at some moment: the headless terminal keeps
// every frame it was given.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tui/headless_terminal.hpp"
#include "tui/screen.hpp"

namespace tql::testing {

inline bool frameShows(const tui::Screen& frame, std::string_view text)
{
    for (int r = 0; r < tui::kRows; ++r)
        if (frame.rowText(r).find(text) != std::string::npos) return true;
    return false;
}

// The index of the first frame from `from` on that shows the text, or -1.
inline int frameIndexShowing(const tui::HeadlessTerminal& term, std::string_view text, std::size_t from = 0)
{
    const auto& frames = term.frames();
    for (std::size_t i = from; i < frames.size(); ++i)
        if (frameShows(frames[i], text)) return static_cast<int>(i);
    return -1;
}

// The first frame that showed the text, or null.
inline const tui::Screen* firstFrameShowing(const tui::HeadlessTerminal& term, std::string_view text)
{
    const int i = frameIndexShowing(term, text);
    return i < 0 ? nullptr : &term.frames()[static_cast<std::size_t>(i)];
}

// The last frame that showed the text, or null.
inline const tui::Screen* lastFrameShowing(const tui::HeadlessTerminal& term, std::string_view text)
{
    const auto& frames = term.frames();
    for (std::size_t i = frames.size(); i > 0; --i)
        if (frameShows(frames[i - 1], text)) return &frames[i - 1];
    return nullptr;
}

// The frame's rows from..to (inclusive), n characters each from column on: a
// window as it was shown.
inline std::vector<std::string> frameRows(const tui::Screen& frame, int from, int to, int column, int n)
{
    std::vector<std::string> rows;
    for (int r = from; r <= to; ++r)
        rows.push_back(frame.rowText(r).substr(static_cast<std::size_t>(column), static_cast<std::size_t>(n)));
    return rows;
}

}  // namespace tql::testing
