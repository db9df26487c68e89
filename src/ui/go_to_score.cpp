/*
 * Scrolls the score grid to a column number typed into a small box, after checking that the grid
 * is up and showing scores.
 */
#include "ui/go_to_score.hpp"

#include <optional>

#include "tui/boxes.hpp"
#include "tui/toolkit.hpp"
#include "ui/app.hpp"
#include "ui/dialog_fields.hpp"

namespace tql::ui {

namespace {

constexpr tui::DialogItem kGoToItems[] = {
    tui::label(1, 2, "Go to score:"),
    tui::numericField("FLD_goto", 1, 14, 3).withInitial("1"),
};
constexpr tui::Dialog kGoTo{{9, 28, 3, 21}, {}, tui::KeyConvention::Plain, kGoToItems};

}  // namespace

int goToScoreCommand(App& app)
{
    GradeGridView& grid = app.grid;
    const int n = app.book.columnCount();
    if (grid.currentLayout() != core::ScoreGrid || !grid.form() || n <= 0) return 0;
    tui::Form box(app.tui, kGoTo);
    tui::Field& number = box["FLD_goto"];
    if (box.run() != tui::kEnteredLast) return 0;
    const std::optional<int> value = typedInteger(number.value());
    // The empty result is tested before the value is read. Typed numbers count from 1 and the grid
    // from 0: with 60 columns, 31 becomes first column 30, while 0 and 61 are refused.
    if (!value || *value < 1 || *value > n) {
        messageBox(app.tui, "Invalid Number.");
        return 0;
    }
    // The next turn shows the columns from there on.
    grid.setFirstColumn((*value - 1) % n);
    return 1;
}

}  // namespace tql::ui
