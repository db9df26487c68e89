// Bytes sent to the terminal (and the time taken to work them out) for the
// frames the program sends most: a cursor move in a dialog, a pull-down opened
// and closed, a full repaint, and a page of the grade grid.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "tui/frame_encoder.hpp"

using namespace tql::tui;

namespace {

void frame(Screen& s, int top, int left, int rows, int columns, std::uint8_t attr)
{
    // A double-line frame around the interior (top, left, rows x columns).
    s.put(top - 1, left - 1, "\xc9" + std::string(columns, '\xcd') + "\xbb", attr);
    for (int r = top; r < top + rows; ++r) {
        s.put(r, left - 1, "\xba", attr);
        s.put(r, left + columns, "\xba", attr);
    }
    s.put(top + rows, left - 1, "\xc8" + std::string(columns, '\xcd') + "\xbc", attr);
}

void window(Screen& s, int top, int left, int rows, int columns, std::uint8_t attr, std::uint8_t frameAttr)
{
    s.fill(top, left, rows, columns, ' ', attr);
    frame(s, top, left, rows, columns, frameAttr);
    // The shadow: two columns to the right, one row below.
    for (int r = top; r <= top + rows + 1; ++r)
        for (int c = left + columns + 1; c <= left + columns + 2; ++c)
            if (Screen::contains(r, c)) s.at(r, c).attr = 0x08;
    for (int c = left + 1; c <= left + columns + 2; ++c)
        if (Screen::contains(top + rows + 1, c)) s.at(top + rows + 1, c).attr = 0x08;
}

// The grade grid: the menu bar, the framed grid of 21 rows, the status line.
Screen gridScreen(int firstStudent)
{
    Screen s;
    s.fill(0, 0, 1, 80, ' ', 0x31);
    s.put(0, 0, "  File    Layout   Roster   Stats    Print    Edit      <<     <    >     >>  ", 0x31);
    window(s, 2, 1, 21, 78, 0x1F, 0x17);
    for (int r = 0; r < 21; ++r) {
        char line[96];
        int n = firstStudent + r;
        std::snprintf(line, sizeof line, "%4d %-25.25s %6.2f %6d %6d %6d %6d %6d", n + 1,
                      ("Student number " + std::to_string(n * 7919 % 2000)).c_str(), 50.0 + n % 50,
                      60 + n % 40, 70 + n % 30, 80 + n % 20, 90 + n % 10, 55 + n % 45);
        s.put(2 + r, 1, line, 0x1F);
    }
    s.fill(24, 0, 1, 80, ' ', 0x31);
    s.put(24, 0, "         612k * CLASS1.TQL        ", 0x31);
    s.put(24, 74, "10:30a", 0x31);
    return s;
}

// A dialog form over the grid with two 6-cell fields, the first or the second
// under the cursor.
Screen dialogScreen(int current)
{
    Screen s = gridScreen(0);
    window(s, 6, 15, 12, 50, 0x30, 0x30);
    s.put(7, 17, "Title:", 0x30);
    s.put(9, 17, "Points possible:", 0x30);
    s.put(10, 17, "Weight:", 0x30);
    s.put(9, 35, "   100", current == 0 ? 0x7E : 0x3F);
    s.put(10, 35, "     1", current == 1 ? 0x7E : 0x3F);
    s.put(16, 20, "  Accept  ", 0x03);
    s.put(16, 40, "  Cancel  ", 0x03);
    s.cursor = {9 + current, 40, CursorShape::Underline};
    return s;
}

ColourDepth depthOf(const benchmark::State& state) { return static_cast<ColourDepth>(state.range(0)); }

void report(benchmark::State& state, std::size_t bytes, std::size_t frames)
{
    state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(frames));
}

// Flips between two frames: the bytes are those of one change.
void flip(benchmark::State& state, const Screen& a, const Screen& b)
{
    FrameEncoder enc(depthOf(state));
    std::string out;
    enc.encode(a, out);
    std::size_t bytes = 0, frames = 0;
    bool toB = true;
    for (auto _ : state) {
        out.clear();
        enc.encode(toB ? b : a, out);
        bytes += out.size();
        ++frames;
        toB = !toB;
        benchmark::DoNotOptimize(out.data());
    }
    report(state, bytes, frames);
}

void BM_DialogCursorMove(benchmark::State& state) { flip(state, dialogScreen(0), dialogScreen(1)); }

// One iteration opens the File pull-down (14 x 27, framed, with its shadow)
// and closes it again: the bytes are those of both frames.
void BM_PullDownOpenClose(benchmark::State& state)
{
    Screen closed = gridScreen(0);
    Screen open = closed;
    window(open, 2, 1, 14, 27, 0x30, 0x30);
    open.put(2, 1, "New file                   ", 0x7F);
    open.put(3, 1, "Load file                  ", 0x3F);
    open.put(4, 1, "Save file      (alt-s)     ", 0x3F);
    FrameEncoder enc(depthOf(state));
    std::string out;
    enc.encode(closed, out);
    std::size_t bytes = 0, frames = 0;
    for (auto _ : state) {
        out.clear();
        enc.encode(open, out);
        enc.encode(closed, out);
        bytes += out.size();
        ++frames;
        benchmark::DoNotOptimize(out.data());
    }
    report(state, bytes, frames);
}

void BM_FullRepaint(benchmark::State& state)
{
    Screen s = gridScreen(0);
    FrameEncoder enc(depthOf(state));
    std::string out;
    std::size_t bytes = 0, frames = 0;
    for (auto _ : state) {
        out.clear();
        enc.invalidate();
        enc.encode(s, out);
        bytes += out.size();
        ++frames;
        benchmark::DoNotOptimize(out.data());
    }
    report(state, bytes, frames);
}

// PgDn in the grid: all 21 rows x 78 columns of text change.
void BM_GridPageDown(benchmark::State& state) { flip(state, gridScreen(0), gridScreen(20)); }

void depths(benchmark::internal::Benchmark* b)
{
    b->ArgName("depth");
    for (ColourDepth d : {ColourDepth::Monochrome, ColourDepth::Colours16, ColourDepth::Colours256,
                          ColourDepth::TrueColour})
        b->Arg(static_cast<int>(d));
}

}  // namespace

BENCHMARK(BM_DialogCursorMove)->Apply(depths);
BENCHMARK(BM_PullDownOpenClose)->Apply(depths);
BENCHMARK(BM_FullRepaint)->Apply(depths);
BENCHMARK(BM_GridPageDown)->Apply(depths);
