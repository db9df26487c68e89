/*
 * Forms holding a sled, a scrolling table of cells addressed by row and column from 0, are run
 * from key scripts. A key passes the handlers before the field under the cursor acts on it, and a
 * handler that returns true keeps the key to itself. Grid supplies the large table several tests
 * share; its F10 handler ends the form, so each of their scripts closes with that key.
 */
#include "tui/sled.hpp"

#include <gtest/gtest.h>

#include <cstdio>

#include "test_support.hpp"
#include "tui/form.hpp"

namespace tql::tui {
namespace {

using testing::Session;

// Row 0 gives "  1)". From row 999 on the text has five characters, more than the four columns of
// its field, hence the cut to 4 in the comparisons.
std::string lineNumber(int i)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%3d)", i + 1);
    return buf;
}

// A grid-like sled: 21 rows shown of 2000, a protected number and two cells.
struct Grid {
    explicit Grid(Session& s) : form(s.tui, {2, 1, 21, 78}, KeyConvention::Form, {}, Palette::grid(s.tui.colours()))
    {
        sled = &form.addSled("grid", 0, 0, 21, 78);
        // Cells count their columns in the order of these calls: 0 the number, 1 the name, 2 the
        // score. The form starts at screen column 1, so the name stands at 17 and the score at 37.
        sled->addProtected("FLD_line_num", 0, 4);
        sled->addText("FLD_name", 16, 16, 25);
        sled->addNumeric("FLD_score", 36, 6);
        sled->setRowCount(2000);
        for (int i = 0; i < 2000; ++i) {
            sled->setCell(i, 0, lineNumber(i));
            sled->setCell(i, 1, "Student " + std::to_string(i + 1));
        }
        form.onKey = [](Form& f, Key& k) {
            if (!k.is(KeyCode::F10)) return false;
            f.end(0);
            return true;
        };
    }
    Form form;
    Sled* sled;
};

TEST(Sled, ScrollsTwoThousandRows)
{
    struct Case {
        const char* keys;
        int current, top;
    };
    // A page is 21 rows, so two PgDn take both the cursor and the top to 42. Twenty-five Downs
    // leave row 25 on the bottom line, with the top at 25 - 20 = 5. The last top is 2000 - 21 =
    // 1979, and PgUp from the end takes 21 off both numbers.
    const Case cases[] = {
        {"<Down><Down><Down>", 3, 0},
        {"<Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down>"
         "<Down><Down><Down><Down><Down><Down><Down><Down>",
         25, 5},
        {"<PgDn><PgDn>", 42, 42},
        {"<Ctrl-End>", 1999, 1979},
        {"<Ctrl-End><Down><Enter>", 1999, 1979},  // at the last row nothing happens
        {"<Ctrl-End><PgUp>", 1978, 1958},
        {"<PgDn><Ctrl-Home><Up>", 0, 0},
    };
    for (const Case& c : cases) {
        Session s(std::string(c.keys) + "<F10>");
        Grid g(s);
        g.form.run();
        EXPECT_EQ(g.sled->currentRow(), c.current) << c.keys;
        EXPECT_EQ(g.sled->top(), c.top) << c.keys;
        // The window shows the rows from the top one on, and the cursor's row.
        EXPECT_EQ(s.at(2, 1, 4), lineNumber(c.top).substr(0, 4)) << c.keys;
        EXPECT_EQ(s.at(22, 1, 4), lineNumber(c.top + 20).substr(0, 4)) << c.keys;
        EXPECT_EQ(s.screen().cursor.row, 2 + c.current - c.top) << c.keys;
    }
}

TEST(Sled, CellsAreEditedAndStoredPerRow)
{
    // The cursor starts in the name cell, past the protected number. Down keeps the column, so 85
    // and 7 both land in the score, and Shift-Tab then goes back to the name in row 1.
    Session s("<Tab>85<Down>7<Shift-Tab><End>X<Up><F10>");
    Grid g(s);
    std::vector<std::pair<int, int>> changes;
    g.sled->onRowChange = [&](Form&, Sled&, int from, int to) { changes.emplace_back(from, to); };
    g.form.run();
    EXPECT_EQ(g.sled->cell(0, 2), "    85");
    EXPECT_EQ(g.sled->cell(1, 2), "     7");
    EXPECT_EQ(g.sled->cell(1, 1), "Student 2X");
    EXPECT_EQ(g.sled->cell(2, 2), "");
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{0, 1}, {1, 0}}));
    // The cell under the cursor in slot 10, the others in slot 9.
    EXPECT_EQ(s.attr(2, 17), 0x7E);
    EXPECT_EQ(s.attr(3, 17), 0x1F);
    EXPECT_EQ(s.at(2, 37, 6), "    85");
}

TEST(Sled, CellHandlersSeeKeysAndEscGoesOnToTheForm)
{
    Session s("ab<Esc>x<Enter>");
    Form form(s.tui, {2, 2, 10, 40});
    Sled& sled = form.addSled("list", 0, 0, 3, 30);
    auto& name = sled.addText("FLD_name", 1, 10);
    sled.setRowCount(3);
    form.addButton("doit_butt", 7, 1, " OK ", 1);
    std::string typed;
    name.onKey = [&](Form&, Field& f, Key& k) {
        EXPECT_EQ(f.sled(), &sled);
        if (k.isPrintable()) typed += static_cast<char>(k.ch);
        // Returning false lets the key go on to the field; otherwise "ab" would be noted here but
        // not reach the cell.
        return false;
    };
    EXPECT_EQ(form.run(), 1);
    EXPECT_EQ(typed, "ab");  // 'x' was typed on the button
    EXPECT_EQ(sled.cell(0, 0), "ab");
}

TEST(Sled, DownAtTheLastRowLeavesWhenAsked)
{
    Session s("a<Down>b<Down>c<F10>");
    Form form(s.tui, {2, 2, 10, 40});
    Sled& sled = form.addSled("list", 0, 0, 3, 30);
    sled.addText("FLD_name", 1, 10);
    sled.setRowCount(2);
    // Without this, Down at the last row does nothing. Here the second Down moves on to FLD_after,
    // which is where the 'c' lands.
    sled.downLeaves = true;
    form.addText("FLD_after", 5, 1, 10);
    form.onKey = [](Form& f, Key& k) {
        if (!k.is(KeyCode::F10)) return false;
        f.end(0);
        return true;
    };
    form.run();
    EXPECT_EQ(sled.cell(0, 0), "a");
    EXPECT_EQ(sled.cell(1, 0), "b");
    EXPECT_EQ(form.value("FLD_after"), "c");
}

TEST(Sled, HandlersScrollAndRowsReloadInBulk)
{
    Session s("<Up><Up><Up><Up><End>x<F10>");
    Grid g(s);
    g.sled->setCursor(103);
    g.sled->setTop(100);
    g.sled->onKey = [&](Form& f, Field&, Key& k) {
        // From row 103 under top 100, three Ups reach the top line. The fourth finds window row 0
        // and scrolls 5 rows back, taking the cursor along to row 95.
        if (k.is(KeyCode::Up) && g.sled->cursorWindowRow() == 0) {
            EXPECT_EQ(g.sled->scrollBy(f, -5), -5);
            return true;
        }
        return false;
    };
    g.form.run();
    EXPECT_EQ(g.sled->top(), 95);
    EXPECT_EQ(g.sled->currentRow(), 95);
    EXPECT_EQ(g.sled->cell(95, 1), "Student 96x");

    g.sled->setRowCount(10);  // the grid reloaded with fewer rows
    // The cursor is pulled back to the last row left, and the top to 0 because ten rows fit into
    // the 21 shown.
    EXPECT_EQ(g.sled->currentRow(), 9);
    EXPECT_EQ(g.sled->top(), 0);
}

TEST(Sled, HandlersByNameReachEveryColumnOfThatName)
{
    Session s("<Tab>x<Tab>y<F10>");
    Grid g(s);
    g.sled->addNumeric("FLD_score", 43, 6);
    int seen = 0;
    EXPECT_EQ(g.form.setKeyHandler("FLD_score", [&](Form&, Field&, Key& k) {
        seen += k.isPrintable();
        return false;
    }), 2);
    g.form.run();
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(g.sled->cell(0, 3), "     y");
}

TEST(Sled, SettingTheCurrentCellReloadsItsField)
{
    Session s("<F2>!<F10>");
    s.keys.insert = true;
    Grid g(s);
    g.sled->setCursor(0, 1);
    g.sled->onKey = [&](Form&, Field&, Key& k) {
        if (!k.is(KeyCode::F2)) return false;
        // The field being edited must take the new text at once: with its old text the '!' typed
        // next would give "!Student 1".
        g.sled->setCell(0, 1, "New name");
        return true;
    };
    g.form.run();
    EXPECT_EQ(g.sled->cell(0, 1), "!New name");
}

TEST(Sled, MouseClickMovesToTheRowAndCell)
{
    Session s;
    Key k = Key::of(KeyCode::Mouse);
    // Row 7 is the form's row 2 plus 5, and column 40 lies within the score's 37 to 42.
    k.mouse = MouseEvent{7, 40, 0, true};  // row 5 of the window, the score cell
    s.term.press(k);
    s.term.type("9<F10>");
    Grid g(s);
    g.form.run();
    EXPECT_EQ(g.sled->currentRow(), 5);
    EXPECT_EQ(g.sled->currentColumn(), 2);
    EXPECT_EQ(g.sled->cell(5, 2), "     9");
}

}  // namespace
}  // namespace tql::tui
