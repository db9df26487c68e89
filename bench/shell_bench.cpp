// One pass of the main loop on a full class, 2000 students of 300 score
// columns, as the user feels a command: the roster into the grid, back, and the
// command dispatched (which stores and loads the grid once more around its
// work). Compute average and Alphabetize, the two heaviest everyday commands.

#include <benchmark/benchmark.h>

#include <string>

#include "full_class.hpp"
#include "platform/services.hpp"
#include "tui/headless_terminal.hpp"
#include "tui/toolkit.hpp"
#include "ui/app.hpp"
#include "ui/dispatch.hpp"
#include "ui/grid_view.hpp"
#include "ui/menus.hpp"
#include "ui/ui_prompter.hpp"

using namespace tql;

namespace {

using bench::kStudents;

struct FullClass {
    FullClass() : tui(term, platform::Services{}), app(tui, platform::Services{}), view(app.grid)
    {
        ui::installCommands(app);
        ui::buildMenuBar(app);
        bench::fillFullClass(app.book);
        view.setCurrentLayout(core::ScoreGrid);
        view.buildGrid();
        tui.refresh();
    }

    // runGrid aside, what the main loop does for one command.
    void pass(ui::CommandCode code)
    {
        app.sync.showRoster();
        ui::dispatchCommand(app, code);
        tui.refresh();
    }

    tui::HeadlessTerminal term;
    tui::Tui tui;
    ui::App app;
    ui::GradeGridView& view;
};

void BM_PassComputeAverage(benchmark::State& state)
{
    FullClass c;
    for (auto _ : state) c.pass(ui::cmd::ComputeAverage);
    state.counters["students"] = kStudents;
}

void BM_PassAlphabetize(benchmark::State& state)
{
    FullClass c;
    for (auto _ : state) c.pass(ui::cmd::Alphabetize);
    state.counters["students"] = kStudents;
}

}  // namespace

BENCHMARK(BM_PassComputeAverage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PassAlphabetize)->Unit(benchmark::kMillisecond);
