// The grade grid on a full class, 2000 students of 300 score columns: the time
// of showing the roster on the grid (once per command), and, through the real terminal's
// frame encoder, the bytes the terminal receives (counter "bytes") and the time
// to handle the key and produce the frame for a cursor move and a page down.

#include <benchmark/benchmark.h>

#include <string>

#include "measuring_terminal.hpp"
#include "full_class.hpp"
#include "platform/services.hpp"
#include "tui/frame_encoder.hpp"
#include "tui/toolkit.hpp"
#include "ui/app.hpp"
#include "ui/grid_view.hpp"
#include "ui/status_line.hpp"

using namespace tql;

namespace {

// Encodes every presented frame and keeps the byte count of the last one.
using bench::MeasuringTerminal;

using bench::kStudents;

// The program's main screen: backdrop, status line and the grid of a full class.
struct FullClass {
    FullClass() : tui(term, platform::Services{}), app(tui, platform::Services{}), view(app.grid)
    {
        backdrop = tui::makeBackdrop(tui.colours()[tui::slot::Backdrop]);
        tui.show(*backdrop);
        bench::fillFullClass(app.book, true);
        view.setCurrentLayout(core::ScoreGrid);
        view.buildGrid();
        app.sync.showRoster();
        // The cursor on a score cell in the middle of the class, as the grid's run leaves it.
        view.form()->focus(*view.sled());
        view.sled()->setCursor(1000, 8);
        view.sled()->setTop(990);
        view.form()->paint();
        tui.refresh();
    }

    // One key into the running grid, then the frame it leads to; its bytes.
    std::size_t step(tui::Key key)
    {
        std::size_t before = term.frames;
        view.form()->dispatch(key);
        view.form()->paint();
        tui.refresh();
        return term.frames == before ? 0 : term.lastBytes;
    }

    MeasuringTerminal term;
    tui::Tui tui;
    ui::App app;
    ui::GradeGridView& view;
    std::unique_ptr<tui::Window> backdrop;
};

void report(benchmark::State& state, std::size_t bytes, std::size_t frames)
{
    state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(frames));
}

void BM_ShowFullClass(benchmark::State& state)
{
    FullClass c;
    for (auto _ : state) {
        c.app.sync.showRoster();
        benchmark::DoNotOptimize(c.app.book.roster.row(kStudents - 1).data());
    }
    state.counters["rows"] = kStudents;
}

// Down and Up away from the edges: the highlight and the row marker move a row.
void BM_GridCursorMove(benchmark::State& state)
{
    FullClass c;
    std::size_t bytes = 0, frames = 0;
    bool down = true;
    for (auto _ : state) {
        bytes += c.step(tui::Key::of(down ? tui::KeyCode::Down : tui::KeyCode::Up));
        ++frames;
        down = !down;
    }
    report(state, bytes, frames);
}

// Tab and Shift+Tab between two score cells of a row.
void BM_GridCellMove(benchmark::State& state)
{
    FullClass c;
    std::size_t bytes = 0, frames = 0;
    bool right = true;
    for (auto _ : state) {
        bytes += c.step(right ? tui::Key::of(tui::KeyCode::Tab) : tui::Key::of(tui::KeyCode::Tab, tui::kShift));
        ++frames;
        right = !right;
    }
    report(state, bytes, frames);
}

// PgDn and PgUp in the middle of the class: every visible row changes.
void BM_GridPageDown(benchmark::State& state)
{
    FullClass c;
    std::size_t bytes = 0, frames = 0;
    bool down = true;
    for (auto _ : state) {
        bytes += c.step(tui::Key::of(down ? tui::KeyCode::PgDn : tui::KeyCode::PgUp));
        ++frames;
        down = !down;
    }
    report(state, bytes, frames);
}

}  // namespace

BENCHMARK(BM_ShowFullClass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridCursorMove);
BENCHMARK(BM_GridCellMove);
BENCHMARK(BM_GridPageDown);
