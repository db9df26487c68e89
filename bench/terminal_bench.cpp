// Bytes sent to the terminal (and the time taken to work them out) for the
// frames the program sends most: a cursor move in a dialog, a pull-down opened
// and closed, a full repaint, and a page of the grade grid.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "tui/frame_encoder.hpp"
#include "tui/window.hpp"

using namespace tql::tui;

namespace {

// The program's main screen, composed by the toolkit's window stack: the menu
// bar, the framed grid of 21 rows with its shadow, the status line; a dialog or
// a pull-down may stand over them.
struct Desk {
    explicit Desk(int firstStudent = 0)
    {
        bar.put(0, 0, "  File    Layout   Roster   Stats    Print    Edit      <<     <    >     >>  ");
        grid.setShadow(true);
        showStudents(firstStudent);
        status.put(0, 0, "         612k * CLASS1.TQL        ");
        status.put(0, 74, "10:30a");
    }

    void showStudents(int first)
    {
        for (int r = 0; r < grid.rows(); ++r) {
            char line[96];
            int n = first + r;
            std::snprintf(line, sizeof line, "%4d %-25.25s %6.2f %6d %6d %6d %6d %6d", n + 1,
                          ("Student number " + std::to_string(n * 7919 % 2000)).c_str(), 50.0 + n % 50,
                          60 + n % 40, 70 + n % 30, 80 + n % 20, 90 + n % 10, 55 + n % 45);
            grid.put(r, 0, line);
        }
    }

    Screen compose(std::initializer_list<Window*> over = {})
    {
        WindowStack stack;
        for (Window* w : {&grid, &bar, &status}) stack.show(*w);
        for (Window* w : over) stack.show(*w);
        Screen s;
        stack.compose(s);
        return s;
    }

    Window bar{{0, 0, 1, kColumns}, 0x31, FrameStyle::None};
    Window grid{{2, 1, 21, 78}, 0x1F, FrameStyle::Single, 0x17};
    Window status{{24, 0, 1, kColumns}, 0x31, FrameStyle::None};
};

Screen gridScreen(int firstStudent) { return Desk(firstStudent).compose(); }

// A dialog form over the grid with two 6-cell fields, the first or the second
// under the cursor.
Screen dialogScreen(int current)
{
    Desk desk;
    Window dialog({6, 15, 12, 50}, 0x30, FrameStyle::Single, 0x30);
    dialog.setShadow(true);
    dialog.put(1, 2, "Title:");
    dialog.put(3, 2, "Points possible:");
    dialog.put(4, 2, "Weight:");
    dialog.put(3, 20, "   100", current == 0 ? 0x7E : 0x3F);
    dialog.put(4, 20, "     1", current == 1 ? 0x7E : 0x3F);
    dialog.put(10, 5, "  Accept  ", 0x03);
    dialog.put(10, 25, "  Cancel  ", 0x03);
    dialog.setCursor(3 + current, 25, CursorShape::Underline);
    return desk.compose({&dialog});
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
    Desk desk;
    Screen closed = desk.compose();
    Window pullDown({2, 1, 14, 27}, 0x30, FrameStyle::Single, 0x30);
    pullDown.setShadow(true);
    pullDown.put(0, 0, "New file                   ", 0x7F);
    pullDown.put(1, 0, "Load file                  ", 0x3F);
    pullDown.put(2, 0, "Save file      (alt-s)     ", 0x3F);
    Screen open = desk.compose({&pullDown});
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
