#include "ui/dispatch.hpp"

#include "core/averaging.hpp"
#include "core/dropping.hpp"
#include "core/ordering.hpp"
#include "core/statistics.hpp"
#include "ui/app.hpp"
#include "tui/boxes.hpp"
#include "ui/column_selection_dialog.hpp"
#include "ui/distributions.hpp"
#include "ui/file_commands.hpp"
#include "ui/grid_view.hpp"
#include "ui/journal_recovery.hpp"
#include "ui/key_reference.hpp"
#include "ui/grading_dialogs.hpp"
#include "ui/menus.hpp"
#include "ui/notes_editor.hpp"
#include "ui/print_commands.hpp"
#include "ui/roster_dialogs.hpp"
#include "ui/score_column_dialogs.hpp"
#include "ui/student_box.hpp"
#include "ui/ui_prompter.hpp"
#include "ui/undo_commands.hpp"

namespace tql::ui {

core::BookIo bookIo(App& app)
{
    return core::BookIo{*app.os.files, *app.os.clock, *app.os.drives, app.prompter};
}

int saveAndQuit(App& app)
{
    if (saveGradebookCommand(app) == 1) app.shell.quitRequested = true;
    return 1;
}

int exitProgram(App& app)
{
    if (!app.book.changed) {
        app.shell.quitRequested = true;
        return 1;
    }
    switch (yesNoBox(app.tui, "Save file first?")) {
    case 1:
        if (saveGradebookCommand(app) == 1) app.shell.quitRequested = true;
        break;
    case 0:
        dropUnsavedChanges(app);
        app.shell.quitRequested = true;
        break;
    default: break;  // Esc: back to the grid
    }
    return 1;
}

int dispatchCommand(App& app, Choice choice)
{
    const CommandCode code = choice.code == cmd::OpenMenu ? runMenuBar(app, choice.menuTitle) : choice.code;
    return app.commands.run(app, code);
}

void installCommands(App& app)
{
    CommandTable& t = app.commands;
    // File: 101 to 103 and 109 to 112, and the password dialog at load.
    installFileCommands(app);
    t.set(cmd::SaveAndQuit, saveAndQuit);
    t.set(cmd::Exit, exitProgram);
    t.set(cmd::KeyReference, showKeyReference);

    // Stats
    t.set(cmd::ComputeAverage, [](App& a) { return core::computeAverageCommand(a.book, a.prompter); });
    t.set(cmd::Distributions, [](App& a) { return showDistributions(a); });
    t.set(cmd::ZScores, [](App& a) { return core::zScoresCommand(a.book, a.prompter); });
    t.set(cmd::DropLow, [](App& a) { return core::dropLowScoresCommand(a.book); });
    t.set(cmd::DropNextLowest, [](App& a) { return core::dropNextLowestCommand(a.book); });
    t.set(cmd::DropHighAndLow, [](App& a) { return core::dropHighAndLowCommand(a.book); });
    t.set(cmd::UndropAll, [](App& a) { return core::undropAllCommand(a.book); });

    // Roster and layout
    t.set(cmd::Alphabetize, [](App& a) {
        return core::alphabetizeCommand(a.book, a.grid.showNames());
    });
    t.set(cmd::RankByAverage, [](App& a) { return core::rankByAverageCommand(a.book); });
    t.set(cmd::SortByScore, [](App& a) {
        int column = -1;
        if (a.grid.currentScoreColumn(column) != 1) column = -1;
        // Off a score column core reports "Cursor is not in a score column." and sorts nothing.
        return core::sortByScoreCommand(a.book, column, a.prompter);
    });
    t.set(cmd::GroupBySection, [](App& a) { return core::groupBySectionCommand(a.book); });
    t.set(cmd::ExchangeName, [](App& a) {
        // Only what the grid shows changes, not the class; the next turn shows it.
        a.grid.setShowNames(!a.grid.showNames());
        return 1;
    });

    installRosterDialogs(app);
    installUndoCommands(app);
    // Score columns and grading settings: 201, 203, 211, 601 to 606.
    installGradingDialogs(app);
    installColumnSelection(app);
    installScoreColumnCommands(app);

    // Notes (Edit menu)
    installNoteCommands(app);

    // Print: 401 to 407.
    installPrintCommands(app);

    // The student data box
    installStudentBox(app);

    // The quick adder, the layouts and the column scrolling belong to the grid.
    installGridCommands(app);
}

}  // namespace tql::ui
