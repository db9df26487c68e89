#include "ui/roster_sync.hpp"

#include <gtest/gtest.h>

#include "grid_fixture.hpp"

namespace tql::ui {
namespace {

using tql::testing::GridFixture;

// A dialog opened from inside the grid's turn (F2) sees what was typed into
// the grid and not stored yet, and what it writes into the roster is still
// there when the turn ends and the grid is stored.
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

// Accesses nest: only the outermost stores the grid and loads it again.
TEST(RosterSync, AccessesNestAndOnlyTheOutermostMovesText)
{
    GridFixture g(1);
    tui::Sled& grid = *g.view.sled();
    const int name = grid.columnIndex("FLD_name");
    grid.setCell(0, name, "Typed");
    {
        RosterAccess outer(g.app);
        EXPECT_EQ(tui::trimmed(g.roster().getName(0)), "Typed");
        EXPECT_FALSE(g.app.sync.gridHoldsNewerText());
        g.roster().putNoteNumber(0, 3);
        {
            RosterAccess inner(g.app);
            grid.setCell(0, name, "Scribble");
        }
        // The inner access reloaded nothing: the grid is still lent out.
        EXPECT_EQ(tui::trimmed(grid.cell(0, name)), "Scribble");
        EXPECT_EQ(tui::trimmed(g.roster().getName(0)), "Typed");
    }
    EXPECT_TRUE(g.app.sync.gridHoldsNewerText());
    EXPECT_EQ(tui::trimmed(grid.cell(0, name)), "Typed");
    EXPECT_EQ(grid.cell(0, grid.columnIndex("FLD_note_flag")), "*");
}

// The rescue takes what open editors hold first (newest first), then the grid.
TEST(RosterSync, RescueTakesOpenEditorsThenTheGridOnce)
{
    GridFixture g(1);
    tui::Sled& grid = *g.view.sled();
    std::vector<std::string> order;
    auto list = g.app.sync.handOver([&] { order.push_back("list"); });
    auto box = g.app.sync.handOver([&] {
        order.push_back("box");
        grid.setCell(0, grid.columnIndex("FLD_grade"), "A");
    });
    {
        auto closed = g.app.sync.handOver([&] { order.push_back("closed"); });
    }
    g.app.sync.collectForRescue();
    g.app.sync.collectForRescue();
    EXPECT_EQ(order, (std::vector<std::string>{"box", "list"}));
    EXPECT_EQ(g.roster().getGrade(0), "A");
}

}  // namespace
}  // namespace tql::ui
