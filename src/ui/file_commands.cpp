#include "ui/file_commands.hpp"

#include "core/book_files.hpp"
#include "tui/form.hpp"
#include "tui/text_util.hpp"
#include "ui/app.hpp"
#include "ui/book_status.hpp"
#include "ui/boxes.hpp"
#include "ui/dispatch.hpp"
#include "ui/grid_view.hpp"

namespace tql::ui {

namespace {

constexpr std::string_view kExtension = ".tql";

// The name field starts as the extension with the cursor in front of it, in
// insert mode; Enter in it accepts.
tui::TextField& addNameField(tui::Form& form, int row, int column, int width, int capacity)
{
    tui::TextField& name = form.addText("FLD_name", row, column, width, capacity, kExtension);
    name.setCursor(0);
    name.onKey = [](tui::Form& f, tui::Field&, tui::Key& key) {
        if (!key.is(tui::KeyCode::Enter)) return false;
        f.end(1);
        return true;
    };
    form.tui().setInsertMode(true);
    return name;
}

// "Save current file first?" before the open gradebook is replaced: 0 when
// the user cancelled.
int offerSave(App& app)
{
    if (app.grid) app.grid->storeGrid();
    if (!app.book.changed) return 1;
    core::BookIo io = bookIo(app);
    return core::answerSaveFirst(io, app.book, yesNoBox(app.tui, "Save current file first?"));
}

int columnsFrom(std::string_view choice)
{
    std::string_view t = tui::trimmed(choice);
    for (int n : core::kColumnChoices)
        if (t == std::to_string(n)) return n;
    return 30;
}

void afterOpening(App& app)
{
    showFileName(app);
    if (app.grid) app.grid->loadGrid();
}

}  // namespace

std::optional<std::string> askFileName(App& app, std::string_view title)
{
    tui::Form form(app.tui, {7, 21, 3, 38}, tui::KeyConvention::Plain, title);
    form.label(1, 0, " Filename:");
    tui::TextField& name = addNameField(form, 1, 10, 25, 79);
    if (form.run() != 1) return std::nullopt;
    return name.value();
}

std::optional<NewFileAnswer> askNewFile(App& app, std::string_view title)
{
    tui::Form form(app.tui, {7, 20, 7, 44}, tui::KeyConvention::Plain, title);
    form.label(1, 0, "   New Filename:");
    form.label(3, 0, "   Maximum scores per student:");
    tui::TextField& name = addNameField(form, 1, 16, 23, 50);
    tui::ToggleField& count = form.addToggle("FLD_scores", 3, 31, 3, " 30, 60, 90,120,180,300", " 30");
    form.label(4, 8, " Press SPACE for options ");
    form.addButton("doit_butt", 5, 3, "  Accept  ", 1);
    form.addButton("cancel_butt", 5, 28, "  Cancel  ", 0);
    form.focus(name);
    if (form.run() != 1) return std::nullopt;
    return NewFileAnswer{name.value(), columnsFrom(count.value())};
}

int loadByDialog(App& app, bool askSave)
{
    if (askSave && offerSave(app) == 0) return 0;
    std::optional<std::string> name = askFileName(app, "[ Load File ]");
    if (!name) return 0;
    core::BookIo io = bookIo(app);
    int result = core::loadGradebookByName(io, app.book, *name);
    if (result == 1) afterOpening(app);
    return result;
}

int newByDialog(App& app, bool askSave)
{
    if (askSave && offerSave(app) == 0) return 0;
    std::optional<NewFileAnswer> answer = askNewFile(app, "[ New File ]");
    if (!answer) return 0;
    core::BookIo io = bookIo(app);
    int result = core::newGradebook(io, app.book, answer->name, answer->columns);
    if (result == 1) afterOpening(app);
    return result;
}

int saveAsByDialog(App& app)
{
    if (app.grid) app.grid->storeGrid();
    std::optional<std::string> name = askFileName(app, "[ New File Name ]");
    if (!name) return 0;
    core::BookIo io = bookIo(app);
    int result = core::saveGradebookAs(io, app.book, *name);
    showFileName(app);
    return result;
}

int writeNamesByDialog(App& app)
{
    if (app.grid) app.grid->storeGrid();
    std::optional<std::string> name = askFileName(app, "[ Write Names ]");
    if (!name) return 0;
    core::BookIo io = bookIo(app);
    return core::writeNames(io, app.book, *name);
}

}  // namespace tql::ui
