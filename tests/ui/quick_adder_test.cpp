#include "ui/quick_adder.hpp"

#include <gtest/gtest.h>

#include "grid_fixture.hpp"
#include "picture.hpp"

namespace tql::ui {
namespace {

using testing::GridFixture;

constexpr int kNameCell = 5;
constexpr int scoreCell(int j) { return 7 + j; }

TEST(Adder, Totals)
{
    struct Case {
        std::vector<std::string> rows;
        const char* total;
    };
    const Case cases[] = {
        {{"   10", " 20.5", "   -5"}, " 25.50"},
        {{"   10", "   20"}, "   30"},
        {{"   10", "  abc"}, "error"},
        {{"   10", "    -"}, "error"},
        {{"     ", "  2.5", "     "}, "  2.50"},
        {{"     "}, "    0"},
        {{" -4.5"}, " -4.50"},
        {{"99999", "99999", "99999"}, "299997"},
        {{"99999", "99999", "0.5"}, "199998"},  // "%6.2f" gives 9 characters; 6 are kept
    };
    for (const Case& c : cases) EXPECT_EQ(adderTotal(c.rows), c.total) << c.rows.size() << " " << c.rows[0];
}

TEST(Adder, QuickAdderOnAScoreCell)
{
    struct Case {
        const char* keys;
        const char* stored;
    };
    const Case cases[] = {
        {"10+20.5<Grey->5<Enter><Enter>", " 25.50"},
        {"10<Grey+>20<Enter><Enter>", "    30"},
        {"10=abc<Enter><Enter>", " error"},
        {"<Esc>", "      "},
        {"10+20<Esc>", "      "},          // closed before the total was worked out
        {"<Up>42<Enter>", "    42"},       // the total typed into its field
        {"5+7<Down><Enter>", "    12"},  // Down leaves the last row like Enter
    };
    for (const Case& c : cases) {
        GridFixture g(2);
        g.view.sled()->setCursor(1, scoreCell(2));
        g.s.term.type(c.keys);
        EXPECT_EQ(g.command(cmd::QuickAdder), 1) << c.keys;
        EXPECT_EQ(g.roster().getScore(1, 2), c.stored) << c.keys;
        EXPECT_EQ(g.app.book.changed, 1) << c.keys;
        EXPECT_EQ(g.s.term.keysLeft(), 0u) << c.keys;
        // The grid shows the stored total.
        EXPECT_EQ(g.view.sled()->cell(1, scoreCell(2)), c.stored) << c.keys;
    }
}

TEST(Adder, BoxLayoutAndScrollingList)
{
    GridFixture g(1);
    g.view.sled()->setCursor(0, scoreCell(0));
    // Twelve rows: the list scrolls past its ten visible rows.
    g.s.term.type("1+2+3+4+5+6+7+8+9+10+11+12<Enter><Enter>");
    quickAdderCommand(g.app);
    EXPECT_EQ(g.roster().getScore(0, 0), "    78");
    const tui::Screen* box = g.frameShowing("[ Adder ]");
    ASSERT_NE(box, nullptr);
    // Interior 13 x 11 at row 3, column 50: the title on the top edge at row 2.
    EXPECT_EQ(box->rowText(2).substr(49, 13), "\xDA\xC4[ Adder ]\xC4\xBF");
    EXPECT_EQ(box->rowText(16).substr(49, 13), "\xC0" + std::string(11, '\xC4') + "\xD9");
    const tui::Screen* full = g.frameShowing("  78 ");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->rowText(15).substr(52, 5), "   78");  // the total field at (12, 2)
    EXPECT_EQ(full->rowText(12).substr(52, 5), "   12");  // the last row at the list's bottom
    EXPECT_PICTURE(*full, (testing::Picture{
        .row = 2, .column = 49,
        .text = {
            "┌─[ Adder ]─┐  ",
            "│      3    │  ",
            "│      4    │  ",
            "│      5    │  ",
            "│      6    │  ",
            "│      7    │  ",
            "│      8    │  ",
            "│      9    │  ",
            "│     10    │  ",
            "│     11    │  ",
            "│     12    │  ",
            "│           │  ",
            "│           │  ",
            "│     78    │  ",
            "└───────────┘  ",
            "               ",
        },
        .colours = {
            "dddddddddddddgg",
            "dddfffffdddddss",
            "dddfffffdddddss",
            "dddfffffdddddss",
            "dddfffffdddddss",
            "dddfffffdddddss",
            "dddfffffdddddss",
            "dddfffffdddddss",
            "dddfffffdddddss",
            "dddfffffdddddss",
            "dddfffffdddddss",
            "dddddddddddddss",
            "dddddddddddddss",
            "dddcccccdddddss",
            "dddddddddddddss",
            "GGsssssssssssss",
        }}));
}

TEST(Adder, WhereTheQuickAdderDoesNotApplyOrAsks)
{
    // Not on a score cell.
    GridFixture g(1);
    g.view.sled()->setCursor(0, kNameCell);
    EXPECT_EQ(quickAdderCommand(g.app), 0);
    EXPECT_EQ(g.status.areaText().substr(9, 23), "Not in a numeric field.");
    EXPECT_EQ(g.s.tone.count(1800), 1);
    GridFixture list(1, core::NameList);
    EXPECT_EQ(quickAdderCommand(list.app), 0);

    // An entry already there: YES goes on; NO and Esc keep it.
    struct Case {
        const char* keys;
        int result;
        const char* stored;
    };
    const Case cases[] = {{"<Right><Enter>", 0, "    50"}, {"<Enter>7<Enter><Enter>", 1, "     7"},
                          {"<Esc>", 0, "    50"}};
    for (const Case& c : cases) {
        GridFixture o(1);
        o.roster().putScore(0, 0, "    50");
        o.app.sync.showRoster();
        o.view.sled()->setCursor(0, scoreCell(0));
        o.s.term.type(c.keys);
        EXPECT_EQ(quickAdderCommand(o.app), c.result) << c.keys;
        EXPECT_EQ(o.roster().getScore(0, 0), c.stored) << c.keys;
        EXPECT_TRUE(o.s.term.everShowed("Overwrite current entry?")) << c.keys;
    }

    // NumLock off: a warning, and the adder opens all the same.
    GridFixture n(1);
    n.s.keys.numLock = false;
    n.view.sled()->setCursor(0, scoreCell(0));
    n.s.term.type("3<Enter><Enter>");
    EXPECT_EQ(quickAdderCommand(n.app), 1);
    EXPECT_TRUE(n.s.term.everShowed("NumLock is OFF! Set it ON!"));
    EXPECT_EQ(n.roster().getScore(0, 0), "     3");

    // On the blank row of an empty class a total makes the first student.
    GridFixture e(0);
    e.view.sled()->setCursor(0, scoreCell(0));
    e.s.term.type("9<Enter><Enter>");
    EXPECT_EQ(quickAdderCommand(e.app), 1);
    ASSERT_EQ(e.roster().count(), 1);
    EXPECT_EQ(e.roster().getScore(0, 0), "     9");
}

TEST(Adder, FromTheGridByItsCommand)
{
    GridFixture g(1);
    g.view.sled()->setCursor(0, scoreCell(0));
    EXPECT_EQ(g.turn("<Alt-=>"), cmd::QuickAdder);
    g.s.term.type("4<Enter><Enter>");
    EXPECT_EQ(g.app.commands.run(g.app, cmd::QuickAdder), 1);
    EXPECT_EQ(g.roster().getScore(0, 0), "     4");
}

}  // namespace
}  // namespace tql::ui
