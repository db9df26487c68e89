// The toolkit's own screens through the real terminal's encoder: the bytes a
// terminal receives (counter "bytes") and the time to handle the key, compose
// the window stack and encode the frame, for a cursor move in a full form, a
// pull-down opened and closed, a full repaint, and the grade grid's sled of
// 2000 rows (a row down and a page down).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <deque>
#include <string>

#include "measuring_terminal.hpp"
#include "platform/services.hpp"
#include "tui/frame_encoder.hpp"
#include "tui/toolkit.hpp"

using namespace tql::tui;

namespace {

// Encodes every presented frame and keeps the byte count of the last one.
using tql::bench::MeasuringTerminal;

// The program's screen behind a dialog: backdrop, menu bar, the grid of 2000
// students in its sled, the status line.
struct Desk {
    Desk()
        : tui(term, tql::platform::Services{}),
          backdrop({0, 0, 25, 80}, tui.colours()[slot::Backdrop], FrameStyle::None),
          bar(tui),
          status({24, 0, 1, 80}, tui.colours()[slot::Status], FrameStyle::None),
          grid(tui, {2, 1, 21, 78}, KeyConvention::Form, "       Ave  Gr *Name/ID          Sn      1      2",
               Palette::grid(tui.colours()))
    {
        paintBackdrop(backdrop);
        tui.show(backdrop);
        const char* titles[] = {"  File  ", " Layout ", " Roster ", " Stats  ", " Print  ", "  Edit  "};
        const char hot[] = {'F', 'L', 'o', 't', 'P', 'E'};
        for (int i = 0; i < 6; ++i) {
            Menu& m = bar.addTitle(i * 9, titles[i], hot[i], {2, i * 9, 14, 27});
            for (int k = 0; k < 14; ++k)
                if (k % 4 == 3) m.separator();
                else m.item("Menu item number " + std::to_string(k), 'M', 100 * (i + 1) + k);
        }
        bar.addButton(56, "  <<  ", 701);
        bar.addButton(62, "   <  ", 702);
        bar.addButton(68, "  >   ", 703);
        bar.addButton(74, "  >>  ", 704);
        bar.show();
        status.put(0, 0, "612k * CLASS1.TQL        ");
        status.put(0, 74, "10:30a");
        tui.show(status);

        sled = &grid.addSled("grid", 0, 0, 21, 78);
        sled->addProtected("FLD_line_num", 0, 4);
        sled->addProtected("FLD_aver", 5, 6);
        sled->addText("FLD_grade", 12, 2);
        sled->addText("FLD_name", 16, 16, 25);
        sled->addText("FLD_sec", 33, 2);
        for (int c = 0; c < 6; ++c) sled->addText("FLD_score", 36 + 7 * c, 6);
        sled->setRowCount(2000);
        for (int r = 0; r < 2000; ++r) {
            char line[8];
            std::snprintf(line, sizeof line, "%3d)", r + 1);
            sled->setCell(r, 0, line);
            sled->setCell(r, 1, " 87.50");
            sled->setCell(r, 2, "B+");
            sled->setCell(r, 3, "Student number " + std::to_string(r * 7919 % 2000));
            sled->setCell(r, 4, "01");
            for (int c = 0; c < 6; ++c) sled->setCell(r, 5 + c, "    " + std::to_string(50 + (r + c) % 50));
        }
        grid.focus(*sled);
        tui.show(grid.window());
        grid.paint();
        tui.refresh();
    }

    // One key into a form, then the frame it leads to; the bytes of that frame.
    std::size_t step(Form& form, Key key)
    {
        std::size_t before = term.frames;
        form.dispatch(key);
        form.paint();
        tui.refresh();
        return term.frames == before ? 0 : term.lastBytes;
    }

    MeasuringTerminal term;
    Tui tui;
    Window backdrop;
    MenuBar bar;
    Window status;
    Form grid;
    Sled* sled = nullptr;
};

void report(benchmark::State& state, std::size_t bytes, std::size_t frames)
{
    state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(frames));
}

// A dialog of the size of the score-column forms over the grid: Tab and
// Shift+Tab between its two number fields.
void BM_FormCursorMove(benchmark::State& state)
{
    Desk desk;
    Form dialog(desk.tui, {4, 26, 14, 23}, KeyConvention::Form, "[ Enter Scores ]");
    const char* labels[] = {" Title:", " Date:", " Drop:", " Points:", " Weight:", " Column:", " Adder:", " Sort:"};
    for (int i = 0; i < 8; ++i) dialog.label(i + 1, 0, labels[i]);
    dialog.addText("title", 1, 8, 12);
    dialog.addText("date", 2, 8, 8, 0, "12/21/126");
    dialog.addToggle("drop", 3, 8, 4, "Yes,No", "No");
    auto& points = dialog.addNumeric("points", 4, 8, 5, "100");
    dialog.addNumeric("weight", 5, 8, 4, "1");
    dialog.addNumeric("column", 6, 8, 4, "3");
    dialog.addToggle("adder", 7, 8, 6, "Auto,Grey +", "Grey +");
    dialog.addToggle("sort", 8, 8, 4, "Yes,No", "Yes");
    dialog.addButton("doit_butt", 10, 6, "    OK    ", 1);
    dialog.addButton("cancel_butt", 12, 6, "  Cancel  ", 0);
    desk.tui.show(dialog.window());
    dialog.focus(points);
    dialog.paint();
    desk.tui.refresh();
    std::size_t bytes = 0, frames = 0;
    bool forward = true;
    for (auto _ : state) {
        bytes += desk.step(dialog, forward ? Key::of(KeyCode::Tab) : Key::of(KeyCode::Tab, kShift));
        ++frames;
        forward = !forward;
    }
    report(state, bytes, frames);
}

// Alt+F from the grid: the bar turns active with the File pull-down open; Esc
// closes it. The bytes are those of both frames.
void BM_PullDownOpenClose(benchmark::State& state)
{
    Desk desk;
    std::size_t bytes = 0, frames = 0, openBytes = 0;
    for (auto _ : state) {
        desk.term.keys.push_back(Key::of(KeyCode::Esc));
        std::size_t before = desk.term.frames;
        desk.bar.run(desk.bar.titleFor('f'));  // presents the open pull-down, then reads Esc
        std::size_t opened = desk.term.frames > before ? desk.term.lastBytes : 0;
        desk.tui.refresh();
        openBytes += opened;
        bytes += opened + desk.term.lastBytes;
        ++frames;
    }
    report(state, bytes, frames);
    state.counters["open_bytes"] = benchmark::Counter(static_cast<double>(openBytes) / static_cast<double>(frames));
}

void BM_FullRepaint(benchmark::State& state)
{
    Desk desk;
    std::size_t bytes = 0, frames = 0;
    for (auto _ : state) {
        desk.term.encoder.invalidate();
        desk.tui.repaint();
        bytes += desk.term.lastBytes;
        ++frames;
    }
    report(state, bytes, frames);
}

// Down and Up in the grid, away from its edges: the cursor cell moves a row.
void BM_GridRowMove(benchmark::State& state)
{
    Desk desk;
    desk.sled->setCursor(1000, 3);
    desk.sled->setTop(990);
    std::size_t bytes = 0, frames = 0;
    bool down = true;
    for (auto _ : state) {
        bytes += desk.step(desk.grid, Key::of(down ? KeyCode::Down : KeyCode::Up));
        ++frames;
        down = !down;
    }
    report(state, bytes, frames);
}

// PgDn and PgUp in the middle of the grid: every visible row changes.
void BM_GridPage(benchmark::State& state)
{
    Desk desk;
    desk.sled->setCursor(1000, 3);
    desk.sled->setTop(990);
    std::size_t bytes = 0, frames = 0;
    bool down = true;
    for (auto _ : state) {
        bytes += desk.step(desk.grid, Key::of(down ? KeyCode::PgDn : KeyCode::PgUp));
        ++frames;
        down = !down;
    }
    report(state, bytes, frames);
}

// Filling the sled as loadGrid does once per command: 2000 rows x 11 cells.
void BM_LoadTwoThousandRows(benchmark::State& state)
{
    Desk desk;
    std::string name = "Student number 1234      ";
    for (auto _ : state) {
        for (int r = 0; r < 2000; ++r) {
            desk.sled->setCell(r, 1, " 87.50");
            desk.sled->setCell(r, 2, "B+");
            desk.sled->setCell(r, 3, name);
            desk.sled->setCell(r, 4, "01");
            for (int c = 0; c < 6; ++c) desk.sled->setCell(r, 5 + c, "    85");
        }
        benchmark::DoNotOptimize(desk.sled->cell(1999, 10).data());
    }
}

}  // namespace

BENCHMARK(BM_FormCursorMove);
BENCHMARK(BM_PullDownOpenClose);
BENCHMARK(BM_FullRepaint);
BENCHMARK(BM_GridRowMove);
BENCHMARK(BM_GridPage);
BENCHMARK(BM_LoadTwoThousandRows);
