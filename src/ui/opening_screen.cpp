/*
 * Builds one form with a logo and two buttons, then hands the button pressed to the load or new
 * command. A command that does not return 1 brings the same form back for another choice.
 */
#include "ui/opening_screen.hpp"

#include <string>

#include "tui/form.hpp"
#include "ui/app.hpp"
#include "ui/file_commands.hpp"
#include "version/version.hpp"

namespace tql::ui {

namespace {

constexpr int kLoad = 1;
constexpr int kNew = 2;

// A "TQ" in double-line box characters, four rows.
const char* const kLogo[] = {
    "\xC9\xCD\xCD\xCB\xCD\xCD\xBB  \xC9\xCD\xCD\xCD\xCD\xBB  \xCB",
    "   \xBA     \xBA    \xBA  \xBA",
    "   \xBA     \xBA  \xCD\xB9  \xBA",
    "   \xCA     \xC8\xCD\xCD\xCD\xCA\xBC  \xC8\xCD\xCD\xCD\xCD",
};

}  // namespace

int runOpeningScreen(App& app)
{
    tui::Form form(app.tui, {5, 11, 10, 57}, tui::KeyConvention::Plain);
    for (int r = 0; r < 4; ++r) form.label(r + 1, 2, kLogo[r]);
    form.label(2, 25, std::string("TALLYQUILL version ") + kVersion);
    // As many dashes as the form is wide, on the row under the logo's rows 1 to 4.
    form.label(5, 0, std::string(57, '\xC4'));
    form.addButton("load_butt", 8, 3, "Load File", kLoad);
    form.addButton("new_butt", 8, 22, "New File", kNew);
    while (!app.shell.quitRequested) {
        const int choice = form.run();
        int opened = 0;
        if (choice == kLoad) opened = loadGradebookCommand(app, false);
        else if (choice == kNew) opened = newGradebookCommand(app, false);
        else return 0;
        if (opened == 1) return 1;
    }
    // Reached when quitRequested ends the loop: the result is then 1, not the 0 of Esc.
    return 1;
}

}  // namespace tql::ui
