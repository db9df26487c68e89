// The score-column commands on a full class (2000 students, 300 columns, every
// cell filled): finding the columns in use, each column change, and entering a
// whole column of scores through its dialog and list, as the user does it:
// the list opened and stored (Done at once), and every student's score typed
// (counter "keys": keys handled per second, each with its frame).

#include <benchmark/benchmark.h>

#include <string>

#include "core/score_columns.hpp"
#include "full_class.hpp"
#include "measuring_terminal.hpp"
#include "platform/services.hpp"
#include "tui/toolkit.hpp"
#include "ui/app.hpp"
#include "ui/score_column_dialogs.hpp"

using namespace tql;

namespace {

using bench::kColumns;
using bench::kStudents;
using tui::Key;
using tui::KeyCode;

core::ClassBook& fullClass()
{
    static core::ClassBook book = [] {
        core::ClassBook b;
        bench::fillFullClass(b, true);
        return b;
    }();
    return book;
}

void BM_ColumnsInUse(benchmark::State& state)
{
    core::ClassBook& book = fullClass();
    // The last column free: every row is read to the end for it.
    core::clearColumn(book, kColumns - 1);
    for (auto _ : state) benchmark::DoNotOptimize(core::ColumnsInUse(book));
    core::copyColumn(book, 0, kColumns - 1);
}

void BM_CopyColumn(benchmark::State& state)
{
    core::ClassBook& book = fullClass();
    for (auto _ : state) {
        core::copyColumn(book, 3, kColumns - 1);
        benchmark::DoNotOptimize(book.roster.row(kStudents - 1).data());
    }
}

// A move there and back again: two moves an iteration.
void BM_MoveColumnTwice(benchmark::State& state)
{
    core::ClassBook& book = fullClass();
    core::clearColumn(book, kColumns - 1);
    for (auto _ : state) {
        core::moveColumn(book, 3, kColumns - 1);
        core::moveColumn(book, kColumns - 1, 3);
    }
    core::copyColumn(book, 0, kColumns - 1);
}

void BM_ClearAndCopyAverages(benchmark::State& state)
{
    core::ClassBook& book = fullClass();
    const core::ScoreInfo info = core::newColumnDescriptor("Num", {2026, 3, 1});
    for (auto _ : state) {
        core::clearColumn(book, kColumns - 1);
        core::copyAveragesInto(book, kColumns - 1, info);
    }
}

// The program's screen and the command, on its own copy of the full class.
struct Entering {
    Entering() : tui(term, platform::Services{}), app(tui, platform::Services{})
    {
        backdrop = tui::makeBackdrop(tui.colours()[tui::slot::Backdrop]);
        tui.show(*backdrop);
        bench::fillFullClass(app.book, true);
    }
    // Column 300 emptied, and the keys for the dialog (OK at once), the list and Done.
    void prepare(bool typeEveryScore)
    {
        core::clearColumn(app.book, kColumns - 1);
        term.keys.push_back(Key::of(KeyCode::Enter, tui::kCtrl));
        if (typeEveryScore) {
            for (int i = 0; i < kStudents; ++i) {
                term.keys.push_back(Key::character('8'));
                term.keys.push_back(Key::character('5'));
                term.keys.push_back(Key::of(KeyCode::Enter));
            }
            term.keys.push_back(Key::of(KeyCode::Enter));  // from the last student on Done: pressed
        } else {
            term.keys.push_back(Key::of(KeyCode::Enter, tui::kCtrl));
        }
    }

    bench::MeasuringTerminal term;
    tui::Tui tui;
    ui::App app;
    std::unique_ptr<tui::Window> backdrop;
};

void BM_EnterScoresOpenAndDone(benchmark::State& state)
{
    Entering e;
    for (auto _ : state) {
        state.PauseTiming();
        e.prepare(false);
        state.ResumeTiming();
        if (ui::enterScores(e.app, false) != 1) state.SkipWithError("the column was not entered");
    }
    state.counters["rows"] = kStudents;
}

void BM_EnterScoresTypingAColumn(benchmark::State& state)
{
    Entering e;
    for (auto _ : state) {
        state.PauseTiming();
        e.prepare(true);
        state.ResumeTiming();
        if (ui::enterScores(e.app, false) != 1) state.SkipWithError("the column was not entered");
    }
    state.counters["keys"] = benchmark::Counter(3.0 * kStudents + 2, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_ColumnsInUse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyColumn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveColumnTwice)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClearAndCopyAverages)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnterScoresOpenAndDone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnterScoresTypingAColumn)->Unit(benchmark::kMillisecond);
