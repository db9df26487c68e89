#pragma once
// The grade grid: the program's main screen, a scrolling grid with one row per
// student between the menu bar and the status line, in two layouts (ScoreGrid,
// with six score columns at a time that scroll sideways, and the narrow
// NameList). It never holds the class: it shows the roster when the roster's
// owner (roster_sync.hpp) asks it to, and a cell typed into it goes into the
// class as a change the moment its edit box closes.
//
// Results follow the program's convention: 1 done, 0 not applicable, -1 failure.

#include <cstdint>
#include <memory>
#include <string>

#include "core/classbook.hpp"
#include "ui/commands.hpp"
#include "ui/roster_sync.hpp"

namespace tql::tui {
class Form;
class Sled;
}  // namespace tql::tui

namespace tql::ui {

class App;

class GradeGridView : public RosterView {
public:
    explicit GradeGridView(App& app);
    ~GradeGridView();
    GradeGridView(const GradeGridView&) = delete;
    GradeGridView& operator=(const GradeGridView&) = delete;

    // The window for the current layout; -1 when it cannot be made.
    int buildGrid();
    void destroyGrid();
    // Shows the grid and lets the user work until a key chooses a command:
    // that command (None when the program is to end).
    Choice runGrid();

    int changeLayout();                  // 310
    int saveDefaultLayout();             // 311
    int scrollColumns(CommandCode code); // 701..704; 0 in NameList

    int currentStudentIndex() const;
    // ScoreGrid on a score cell: 1 and the 0-based column; another cell: -1; NameList: 0.
    int currentScoreColumn(int& column) const;
    void updateRowArrow();
    // Puts the cursor on roster row i (the student data box's Next and Prev).
    void moveToStudent(int i);

    core::GradeGridLayout currentLayout() const { return layout_; }
    void setCurrentLayout(core::GradeGridLayout layout) { layout_ = layout; }
    int firstColumn() const { return first_; }
    // Takes effect at the next loadGrid.
    void setFirstColumn(int first) { first_ = first; }
    // 1: the name column shows names; 0: ID numbers ("Exchange name").
    bool showNames() const { return showNames_; }
    void setShowNames(bool names) { showNames_ = names; }
    // The ScoreGrid header text for the current first column.
    std::string headerText() const;

    // The grid's form and its sled of rows (null before buildGrid), for the
    // screens that draw over the grid and for tests.
    tui::Form* form() const;
    tui::Sled* sled() const;

private:
    // Roster -> grid (all rows; only the visible ones are painted), the
    // window built first when there is none. RosterSync's.
    int showRoster() override;
    int loadGrid();

    struct Impl;
    App& app_;
    core::GradeGridLayout layout_ = core::NameList;
    int first_ = 0;
    bool showNames_ = true;
    std::unique_ptr<Impl> impl_;
};

// Points the grid's commands (210, 310, 311, 701 to 705) at app.grid and the
// quick adder and Go to score (quick_adder.hpp, go_to_score.hpp).
void installGridCommands(App& app);

}  // namespace tql::ui
