/*
 * Lets the user mark score columns in a dialog and computes the averages over the marked ones.
 * averageOfCommand() starts from the columns in use, narrows them by the remembered choice and
 * passes both sets to SelectScoreColumns(). That fills a sled with one line per available column
 * and, on Accept, turns the marks back into a selection. The marks live only in the sled's cells
 * while the dialog is open.
 */
#include "ui/column_selection_dialog.hpp"

#include <string>

#include "core/averaging.hpp"
#include "core/column_selection_file.hpp"
#include "core/text.hpp"
#include "tui/toolkit.hpp"
#include "ui/app.hpp"
#include "ui/status_line.hpp"
#include "ui/ui_prompter.hpp"

namespace tql::ui {

namespace {

constexpr int kAccept = 1;
constexpr int kCancel = 0;
constexpr std::string_view kMark = "\xFB";  // the check mark of CP437

// One line per column that may be averaged, its mark first.
constexpr tui::DialogItem kSelectItems[] = {
    tui::label(0, 0, " Press ESC when done."),
    tui::label(1, 0, "      Col    Title         Date"),
    tui::sledField("scorinfosled", 2, 1, 10, 36),
    tui::sledReadOnly("FLD_mark", 1, 1),
    tui::sledProtected("FLD_col", 5, 3),
    tui::sledProtected("FLD_title", 9, 12),
    tui::sledProtected("FLD_date", 24, 8),
    tui::button("doit_butt", 13, 4, "  Accept  ", kAccept),
    tui::button("cancel_butt", 13, 24, "  Cancel  ", kCancel),
};
constexpr tui::Dialog kSelect{{3, 17, 15, 38}, "[ Select Score Columns ]", tui::KeyConvention::Form, kSelectItems};

// A selection may be shorter than the book; a column beyond its end counts as not selected.
bool selectedAt(const core::ColumnSelection& s, int k)
{
    return k >= 0 && static_cast<std::size_t>(k) < s.size() && s[static_cast<std::size_t>(k)] != 0;
}

}  // namespace

int SelectScoreColumns(App& app, const core::ColumnSelection& available, core::ColumnSelection& selection)
{
    // Maps a line of the list to its column, as lines and columns differ once a column is skipped:
    // available {1,0,1} gives listed {0,2}, so the second line stands for column 2 and shows the
    // number 3.
    std::vector<int> listed;
    for (int k = 0; k < static_cast<int>(available.size()) && k < app.book.columnCount(); ++k)
        if (selectedAt(available, k)) listed.push_back(k);
    if (listed.empty()) {
        app.status.message("No Scores!", core::StatusKind::Alert);
        return 0;
    }

    tui::Form form(app.tui, kSelect);
    tui::Sled& list = form.field<tui::Sled>("scorinfosled");
    const int mark = list.columnIndex("FLD_mark");
    list.downLeaves = true;
    list.setRowCount(static_cast<int>(listed.size()));
    for (int line = 0; line < list.rowCount(); ++line) {
        const int k = listed[static_cast<std::size_t>(line)];
        const core::ScoreInfo& info = *app.book.column(k);
        // The column number, title and date follow the mark in kSelectItems, so they are reached
        // as mark + 1 to mark + 3. A change of order there must be matched here.
        list.setCell(line, mark, selectedAt(selection, k) ? kMark : " ");
        list.setCell(line, mark + 1, core::format("%3d", k + 1));
        list.setCell(line, mark + 2, info.title);
        list.setCell(line, mark + 3, info.date);
    }
    // Returning true uses the key up, so Enter flips the mark instead of going on to the form.
    // Other keys are declined and keep their usual effect.
    list.onKey = [&](tui::Form&, tui::Field&, tui::Key& key) {
        const bool flips = key.is(tui::KeyCode::Enter) || (key.isPrintable() && key.ch == ' ');
        if (!flips) return false;
        const int line = list.currentRow();
        list.setCell(line, mark, list.cell(line, mark) == kMark ? " " : kMark);
        return true;
    };

    const int result = form.run();
    app.tui.hide(form.window());
    if (result != kAccept) return 0;
    // Reached only on Accept, so a cancelled dialog leaves the caller's selection as it was. The
    // size is the book's column count, and columns that were not listed stay 0.
    selection.assign(static_cast<std::size_t>(app.book.columnCount()), 0);
    for (int line = 0; line < list.rowCount(); ++line)
        if (list.cell(line, mark) == kMark) selection[static_cast<std::size_t>(listed[static_cast<std::size_t>(line)])] = 1;
    return 1;
}

int averageOfCommand(App& app)
{
    core::ClassBook& book = app.book;
    const core::ColumnSelection available = core::ColumnsInUse(book);
    core::ColumnSelection selection = available;
    core::ColumnSelection remembered;
    // The file can only take marks away: with columns in use {1,1,0} and a remembered {1,0,1} the
    // dialog opens with {1,0,0}. When the read does not give 1, the columns in use are all marked.
    if (app.os.files &&
        core::ReadColumnSelection(*app.os.files, app.shell.startupDirectory, book.columnCount(), remembered) == 1)
        for (std::size_t k = 0; k < selection.size(); ++k) selection[k] = selection[k] && selectedAt(remembered, static_cast<int>(k));

    if (SelectScoreColumns(app, available, selection) == 1) {
        // Not kept is no reason not to average.
        if (app.os.files) core::WriteColumnSelection(*app.os.files, app.shell.startupDirectory, selection);
        core::ComputeAverages(book, selection, app.prompter);
    }
    book.markChanged();
    return 1;
}

void installColumnSelection(App& app) { app.commands.set(cmd::AverageOf, averageOfCommand); }

}  // namespace tql::ui
