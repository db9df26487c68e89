/*
 * Describes the menu bar as data and turns that data into live menus. menuTitles and menuButtons
 * hold the tables; buildMenuBar walks them and addItems descends into the submenus. The kind of an
 * entry follows from which of its fields are empty, so the small makers at the top and addItems
 * have to agree on that. runMenuBar then hands back the picked code without running the command,
 * and like raiseMenuBar it does nothing while the bar is off the screen.
 */
#include "ui/menus.hpp"

#include "ui/app.hpp"
#include "ui/key_bindings.hpp"

namespace tql::ui {

namespace {

// The empty submenu list at the end is what makes addItems treat the entry as a plain item.
MenuEntrySpec item(std::string text, char hotKey, CommandCode code) { return {std::move(text), hotKey, code, 0, 0, {}}; }
// An item that shows its command's keys at the right, from the key table, in
// a text as wide as width.
MenuEntrySpec keyed(std::string label, char hotKey, CommandCode code, std::size_t width)
{
    // Empty for a command without shown keys; the label is then only padded with blanks to the
    // width.
    const std::string_view keys = shownKeysOf(code);
    const std::size_t used = label.size() + keys.size();
    // "Save file" (9) and "(alt-s)" (7) use 16 of 22, so 6 blanks go between and the keys end at
    // the right edge. When both together reach or pass the width, one blank still parts them and
    // the text comes out wider than asked; the test also keeps the unsigned subtraction from
    // wrapping.
    label += std::string(width > used ? width - used : 1, ' ');
    label += keys;
    return item(std::move(label), hotKey, code);
}
// All defaults: the empty text is the mark of a separator.
MenuEntrySpec separator() { return {}; }
// items must not be empty, or addItems would take the entry for a plain item with code 0. rows and
// columns are the size of the submenu's own box.
MenuEntrySpec submenu(std::string text, char hotKey, int rows, int columns, std::vector<MenuEntrySpec> items)
{
    return {std::move(text), hotKey, 0, rows, columns, std::move(items)};
}

void addItems(tui::Menu& menu, const std::vector<MenuEntrySpec>& items)
{
    for (const MenuEntrySpec& e : items) {
        // Tested first, so an entry without text is a separator whatever its other fields hold.
        if (e.text.empty()) {
            menu.separator();
        } else if (!e.submenu.empty()) {
            tui::Menu& sub = menu.submenu(e.text, e.hotKey, e.subRows, e.subColumns);
            // The submenu is filled completely before the next entry is added to its parent.
            addItems(sub, e.submenu);
        } else {
            menu.item(e.text, e.hotKey, e.code);
        }
    }
}

}  // namespace

// The table is built on the first call, when keyed also looks up the shown keys; later calls
// return the same object, so references to it stay valid.
const std::vector<MenuTitleSpec>& menuTitles()
{
    // In each pull-down the third number is the count of entries, separators included: File has
    // 14. The same holds for the rows given to submenu. The width given to keyed is the
    // pull-down's width less 5 (27 and 22, 30 and 25), so an entry added or a box resized needs
    // these numbers changed too.
    static const std::vector<MenuTitleSpec> titles = {
        {0, "  File  ", 'F', {2, 0, 14, 27},
         {item("New file", 'N', cmd::New), item("Load file", 'L', cmd::Load),
          keyed("Save file", 'S', cmd::Save, 22), item("Save as..", 'a', cmd::SaveAs), separator(),
          item("Write names to..", 'W', cmd::WriteNames), item("Scores per student", 'c', cmd::ScoresPerStudent),
          separator(), item("Password protection", 'P', cmd::PasswordProtection), separator(),
          keyed("Key reference", 'K', cmd::KeyReference, 22), separator(),
          keyed("Save & Quit", 'Q', cmd::SaveAndQuit, 22), item("Exit", 'x', cmd::Exit)}},
        {9, " Layout ", 'L', {2, 9, 11, 27},
         {keyed("Change layout", 'l', cmd::ChangeLayout, 22),
          item("Save as default layout", 'd', cmd::SaveDefaultLayout), separator(),
          keyed("Student data", 'S', cmd::StudentData, 22), separator(),
          item("Go to score..", 'G', cmd::GoToScore), separator(), item("Copy Column", 'C', cmd::CopyColumn),
          item("Copy Average", 'A', cmd::CopyAverage), item("Move Column", 'M', cmd::MoveColumn),
          item("Delete Column", 'D', cmd::DeleteColumn)}},
        {18, " Roster ", 'o', {2, 18, 9, 30},
         {item("Add New students", 'N', cmd::AddNewStudents), item("Add One student", 'O', cmd::AddOneStudent),
          item("Delete student", 'D', cmd::DeleteStudent), separator(),
          keyed("Alphabetize", 'A', cmd::Alphabetize, 25),
          keyed("Rank by average", 'R', cmd::RankByAverage, 25), item("Sort by score", 'S', cmd::SortByScore),
          keyed("Group by section", 'G', cmd::GroupBySection, 25),
          keyed("Exchange name", 'x', cmd::ExchangeName, 25)}},
        {27, " Stats  ", 't', {2, 27, 11, 29},
         {submenu("Enter scores", 'E', 2, 13,
                  {item("Numerical", 'N', cmd::EnterNumericScores), item("Letter", 'L', cmd::EnterLetterScores)}),
          separator(), keyed("Averaging Method", 'M', cmd::AveragingMethod, 24),
          item("Letter grades", 'L', cmd::LetterGrades), separator(),
          keyed("Compute average", 'C', cmd::ComputeAverage, 24), item("Average of...", 'A', cmd::AverageOf),
          keyed("Distributions", 'D', cmd::Distributions, 24), item("Z scores", 'Z', cmd::ZScores),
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
         {keyed("Student Note", 'N', cmd::StudentNote, 25),
          keyed("Class note", 'C', cmd::ClassNote, 25), separator(),
          keyed("View student", 'V', cmd::ViewStudentNote, 25),
          keyed("View class", 'w', cmd::ViewClassNote, 25)}},
    };
    return titles;
}

const std::vector<MenuButtonSpec>& menuButtons()
{
    // Each text is 6 characters wide and the columns are 6 apart, so the buttons adjoin and the
    // last one ends at column 79.
    static const std::vector<MenuButtonSpec> buttons = {
        {56, "  <<  ", cmd::ScrollLeftPage},
        {62, "   <  ", cmd::ScrollLeft},
        {68, "  >   ", cmd::ScrollRight},
        {74, "  >>  ", cmd::ScrollRightPage},
    };
    return buttons;
}

int buildMenuBar(App& app)
{
    tui::MenuBar& bar = app.menuBar;
    for (const MenuTitleSpec& t : menuTitles()) addItems(bar.addTitle(t.column, t.text, t.hotKey, t.pullDown), t.items);
    for (const MenuButtonSpec& b : menuButtons()) bar.addButton(b.column, b.text, b.code);
    bar.show();
    return 1;
}

bool menuBarShown(App& app) { return app.menuBar.window().shown(); }

void raiseMenuBar(App& app)
{
    // Without the test, show would put a bar that was taken off back on the screen.
    if (menuBarShown(app)) app.tui.show(app.menuBar.window());
}

CommandCode runMenuBar(App& app, char title)
{
    if (!menuBarShown(app)) return cmd::None;
    raiseMenuBar(app);
    // -1 starts the bar with no pull-down open.
    const int open = title ? app.menuBar.titleFor(title) : -1;
    const int code = app.menuBar.run(open);
    // Drawn again because the active colours are meant only for the time the bar runs.
    app.menuBar.paint();
    // Negative results become 0 as well, so a caller has only one value to test for "nothing
    // picked".
    return static_cast<CommandCode>(code > 0 ? code : 0);
}

}  // namespace tql::ui
