#include "ui/menus.hpp"

#include "ui/app.hpp"

namespace tql::ui {

namespace {

MenuEntrySpec item(std::string text, char hotKey, CommandCode code) { return {std::move(text), hotKey, code, 0, 0, {}}; }
MenuEntrySpec separator() { return {}; }
MenuEntrySpec submenu(std::string text, char hotKey, int rows, int columns, std::vector<MenuEntrySpec> items)
{
    return {std::move(text), hotKey, 0, rows, columns, std::move(items)};
}

void addItems(tui::Menu& menu, const std::vector<MenuEntrySpec>& items)
{
    for (const MenuEntrySpec& e : items) {
        if (e.text.empty()) {
            menu.separator();
        } else if (!e.submenu.empty()) {
            tui::Menu& sub = menu.submenu(e.text, e.hotKey, e.subRows, e.subColumns);
            addItems(sub, e.submenu);
        } else {
            menu.item(e.text, e.hotKey, e.code);
        }
    }
}

}  // namespace

const std::vector<MenuTitleSpec>& menuTitles()
{
    static const std::vector<MenuTitleSpec> titles = {
        {0, "  File  ", 'F', {2, 0, 14, 27},
         {item("New file", 'N', cmd::New), item("Load file", 'L', cmd::Load),
          item("Save file      (alt-s)", 'S', cmd::Save), item("Save as..", 'a', cmd::SaveAs), separator(),
          item("Write names to..", 'W', cmd::WriteNames), item("Scores per student", 'c', cmd::ScoresPerStudent),
          separator(), item("Password protection", 'P', cmd::PasswordProtection), separator(),
          item("Key reference     (F1)", 'K', cmd::KeyReference), separator(),
          item("Save & Quit    (alt-q)", 'Q', cmd::SaveAndQuit), item("Exit", 'x', cmd::Exit)}},
        {9, " Layout ", 'L', {2, 9, 11, 27},
         {item("Change layout  (F3,F4)", 'l', cmd::ChangeLayout),
          item("Save as default layout", 'd', cmd::SaveDefaultLayout), separator(),
          item("Student data      (F2)", 'S', cmd::StudentData), separator(),
          item("Go to score..", 'G', cmd::GoToScore), separator(), item("Copy Column", 'C', cmd::CopyColumn),
          item("Copy Average", 'A', cmd::CopyAverage), item("Move Column", 'M', cmd::MoveColumn),
          item("Delete Column", 'D', cmd::DeleteColumn)}},
        {18, " Roster ", 'o', {2, 18, 9, 30},
         {item("Add New students", 'N', cmd::AddNewStudents), item("Add One student", 'O', cmd::AddOneStudent),
          item("Delete student", 'D', cmd::DeleteStudent), separator(),
          item("Alphabetize       (alt-a)", 'A', cmd::Alphabetize),
          item("Rank by average   (alt-r)", 'R', cmd::RankByAverage), item("Sort by score", 'S', cmd::SortByScore),
          item("Group by section  (alt-g)", 'G', cmd::GroupBySection),
          item("Exchange name     (alt-x)", 'x', cmd::ExchangeName)}},
        {27, " Stats  ", 't', {2, 27, 11, 29},
         {submenu("Enter scores", 'E', 2, 13,
                  {item("Numerical", 'N', cmd::EnterNumericScores), item("Letter", 'L', cmd::EnterLetterScores)}),
          separator(), item("Averaging Method (alt-m)", 'M', cmd::AveragingMethod),
          item("Letter grades", 'L', cmd::LetterGrades), separator(),
          item("Compute average  (alt-c)", 'C', cmd::ComputeAverage), item("Average of...", 'A', cmd::AverageOf),
          item("Distributions    (alt-d)", 'D', cmd::Distributions), item("Z scores", 'Z', cmd::ZScores),
          separator(),
          submenu("Drop scores", 'r', 4, 21,
                  {item("Drop low scores", 'D', cmd::DropLow), item("Drop next lowest", 'n', cmd::DropNextLowest),
                   item("Drop high and low", 'h', cmd::DropHighAndLow), item("Un-Drop all", 'U', cmd::UndropAll)})}},
        {36, " Print  ", 'P', {2, 36, 9, 24},
         {item("Print Tallyquill", 'T', cmd::PrintGradeReport), item("Print Roster grid", 'R', cmd::PrintRosterGrid),
          item("Print Student", 'S', cmd::PrintStudent), item("Print All students", 'A', cmd::PrintAllStudents),
          item("Print Notes", 'N', cmd::PrintNotes), separator(), item("Custom print", 'C', cmd::CustomPrint),
          separator(), item("Printer Options", 'O', cmd::PrinterOptions)}},
        {45, "  Edit  ", 'E', {2, 45, 5, 30},
         {item("Student Note      (alt-n)", 'N', cmd::StudentNote),
          item("Class note  (shift-alt-n)", 'C', cmd::ClassNote), separator(),
          item("View student      (alt-v)", 'V', cmd::ViewStudentNote),
          item("View class  (shift-alt-v)", 'w', cmd::ViewClassNote)}},
    };
    return titles;
}

const std::vector<MenuButtonSpec>& menuButtons()
{
    static const std::vector<MenuButtonSpec> buttons = {
        {56, "  <<  ", cmd::ScrollLeftPage},
        {62, "   <  ", cmd::ScrollLeft},
        {68, "  >   ", cmd::ScrollRight},
        {74, "  >>  ", cmd::ScrollRightPage},
    };
    return buttons;
}

int buildMenuBar(App& app, std::unique_ptr<tui::MenuBar>& bar)
{
    bar = std::make_unique<tui::MenuBar>(app.tui);
    for (const MenuTitleSpec& t : menuTitles()) addItems(bar->addTitle(t.column, t.text, t.hotKey, t.pullDown), t.items);
    for (const MenuButtonSpec& b : menuButtons()) bar->addButton(b.column, b.text, b.code);
    bar->show();
    app.menuBar = bar.get();
    return 1;
}

void raiseMenuBar(App& app)
{
    if (app.menuBar) app.tui.show(app.menuBar->window());
}

CommandCode runMenuBar(App& app)
{
    const char title = app.shell.menuTitle;
    app.shell.menuTitle = 0;
    app.shell.pendingCommand = cmd::None;
    if (!app.menuBar) return cmd::None;
    raiseMenuBar(app);
    const int open = title ? app.menuBar->titleFor(title) : -1;
    const int code = app.menuBar->run(open);
    app.menuBar->paint();
    app.shell.pendingCommand = static_cast<CommandCode>(code > 0 ? code : 0);
    return app.shell.pendingCommand;
}

}  // namespace tql::ui
