#include "ui/roster_sync.hpp"

#include <gtest/gtest.h>

#include "grid_fixture.hpp"

namespace tql::ui {
namespace {

using tql::testing::GridFixture;

// A dialog opened from inside the grid's turn (F2) sees what was typed into
// the grid, and what it writes into the roster is still there when the turn
// ends.
TEST(RosterSync, ADialogFromInsideTheGridsTurnSeesItsEditsAndKeepsItsOwn)
{
    GridFixture g(2);
    std::string seenGrade;
    g.app.commands.set(cmd::StudentData, [&](App& a) {
        seenGrade = a.book.roster.getGrade(0);
        a.book.roster.putScore(0, 0, "    77");
        a.book.markChanged();
        return 1;
    });
    // The cursor starts on the first student's grade.
    EXPECT_EQ(g.turn("<Space>B+<Enter><F2><Esc>"), cmd::OpenMenu);
    EXPECT_EQ(seenGrade, "B+");
    EXPECT_EQ(g.roster().getScore(0, 0), "    77");
    EXPECT_EQ(g.roster().getGrade(0), "B+");
    // And the grid shows the dialog's score on the next turn.
    EXPECT_NE(g.screen().rowText(tql::testing::kGridTop).find("    77"), std::string::npos);
}

// Accesses nest: only the outermost shows the roster on the grid again.
TEST(RosterSync, AccessesNestAndOnlyTheOutermostShowsTheRoster)
{
    GridFixture g(1);
    tui::Sled& grid = *g.view.sled();
    const int note = grid.columnIndex("FLD_note_flag");
    {
        RosterAccess outer(g.app.sync);
        g.roster().putNoteNumber(0, 3);
        {
            RosterAccess inner(g.app.sync);
        }
        EXPECT_EQ(grid.cell(0, note), " ");
    }
    EXPECT_EQ(grid.cell(0, note), "*");
}

// A cell typed into the grid is in the class the moment its box closes: the
// rescue finds it there with nothing to store, and takes what open editors
// hold, newest first, once.
TEST(RosterSync, TypedCellsAreInTheClassAndTheRescueTakesOpenEditorsOnce)
{
    GridFixture g(1);
    g.s.term.type("<Space>B+<Enter><Alt-s>");
    g.view.runGrid();
    EXPECT_EQ(g.roster().getGrade(0), "B+");
    std::vector<std::string> order;
    auto list = g.app.sync.handOver([&] { order.push_back("list"); });
    auto box = g.app.sync.handOver([&] {
        order.push_back("box");
        g.roster().putScore(0, 0, "     A");
    });
    {
        auto closed = g.app.sync.handOver([&] { order.push_back("closed"); });
    }
    g.app.sync.collectForRescue();
    g.app.sync.collectForRescue();
    EXPECT_EQ(order, (std::vector<std::string>{"box", "list"}));
    EXPECT_EQ(g.roster().getScore(0, 0), "     A");
}

}  // namespace
}  // namespace tql::ui
