/*
 * Maps command codes to handlers and runs them. The constructor gives each code in kAllCommands a
 * stand-by answer, set() puts the real handler in its place, and run() calls it with the roster
 * made ready and its changes gathered into one undo step.
 */
#include "ui/commands.hpp"

#include <cassert>

#include "ui/app.hpp"
#include "tui/boxes.hpp"

namespace tql::ui {

// A code missing here is unknown to the table: set() asserts on it and run() answers "Internal
// Error". OpenMenu is not listed, so it has to be dealt with before run().
const CommandCode kAllCommands[] = {
    cmd::Save, cmd::Load, cmd::New, cmd::SaveAndQuit, cmd::Exit, cmd::KeyReference, cmd::SaveAs,
    cmd::WriteNames, cmd::ScoresPerStudent, cmd::PasswordProtection,
    cmd::AveragingMethod, cmd::ComputeAverage, cmd::AverageOf, cmd::Distributions, cmd::ZScores,
    cmd::DropLow, cmd::DropNextLowest, cmd::DropHighAndLow, cmd::UndropAll, cmd::QuickAdder,
    cmd::LetterGrades,
    cmd::Alphabetize, cmd::RankByAverage, cmd::SortByScore, cmd::GroupBySection, cmd::ExchangeName,
    cmd::AddNewStudents, cmd::AddOneStudent, cmd::DeleteStudent, cmd::ChangeLayout,
    cmd::SaveDefaultLayout,
    cmd::PrintGradeReport, cmd::PrintRosterGrid, cmd::CustomPrint, cmd::PrintNotes,
    cmd::PrintStudent, cmd::PrintAllStudents, cmd::PrinterOptions,
    cmd::StudentNote, cmd::ViewStudentNote, cmd::ClassNote, cmd::ViewClassNote, cmd::Undo, cmd::Redo,
    cmd::EnterNumericScores, cmd::EnterLetterScores, cmd::DeleteColumn, cmd::CopyAverage,
    cmd::CopyColumn, cmd::MoveColumn,
    cmd::ScrollLeftPage, cmd::ScrollLeft, cmd::ScrollRight, cmd::ScrollRightPage, cmd::GoToScore,
    cmd::StudentData, cmd::NotYetAvailable,
};

int notYetAvailable(App& app)
{
    messageBox(app.tui, "Not Yet Available");
    return 1;
}

CommandTable::CommandTable()
{
    // None is made known with a handler that does nothing, so running it shows no box.
    handlers_[cmd::None] = [](App&) { return 1; };
    for (CommandCode c : kAllCommands) handlers_[c] = notYetAvailable;
}

void CommandTable::set(CommandCode code, CommandHandler handler)
{
    assert(known(code));
    handlers_[code] = std::move(handler);
}

int CommandTable::run(App& app, CommandCode code) const
{
    auto it = handlers_.find(code);
    // Tested before the undo step is opened, so an unknown code leaves none behind.
    if (it == handlers_.end()) {
        messageBox(app.tui, "Internal Error");
        return 1;
    }
    // Wherever the command was chosen, it finds the whole class in the
    // roster, and what it changes there is one step for undo.
    RosterAccess access(app.sync);
    // The destructor ends the step on each way out, an exception from the handler included. It is
    // declared after access, so the step ends before the roster access is given up.
    struct Step {
        core::ChangeHistory& history;
        explicit Step(core::ChangeHistory& h) : history(h) { history.beginStep(); }
        ~Step() { history.endStep(); }
    } step(app.history);
    return it->second(app);
}

}  // namespace tql::ui
