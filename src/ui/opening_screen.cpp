/*
 * Offers loading or making a gradebook and repeats the offer until one of them succeeds, the user
 * leaves, or the program is asked to quit. The dialog is constant data; its button codes decide
 * which file command runs.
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

// The version label starts right after this text: 25 + 19 characters gives column 44, so a longer
// name moves it along.
constexpr std::string_view kProgramName = "TALLYQUILL version ";

// A "TQ" in double-line box characters, four rows, the version beside it; a
// rule across the box above the two buttons.
constexpr tui::DialogItem kOpeningItems[] = {
    tui::label(1, 2, "\xC9\xCD\xCD\xCB\xCD\xCD\xBB  \xC9\xCD\xCD\xCD\xCD\xBB  \xCB"),
    tui::label(2, 2, "   \xBA     \xBA    \xBA  \xBA"),
    tui::label(3, 2, "   \xBA     \xBA  \xCD\xB9  \xBA"),
    tui::label(4, 2, "   \xCA     \xC8\xCD\xCD\xCD\xCA\xBC  \xC8\xCD\xCD\xCD\xCD"),
    tui::label(2, 25, kProgramName),
    tui::label(2, 25 + static_cast<int>(kProgramName.size()), kVersion),
    tui::rule(5, 0, 57),
    tui::button("load_butt", 8, 3, "Load File", kLoad),
    tui::button("new_butt", 8, 22, "New File", kNew),
};
constexpr tui::Dialog kOpening{{5, 11, 10, 57}, {}, tui::KeyConvention::Plain, kOpeningItems};

}  // namespace

int runOpeningScreen(App& app)
{
    tui::Form form(app.tui, kOpening);
    while (!app.shell.quitRequested) {
        const int choice = form.run();
        int opened = 0;
        if (choice == kLoad) opened = loadGradebookCommand(app, false);
        else if (choice == kNew) opened = newGradebookCommand(app, false);
        else return 0;
        // A command that did not open a gradebook leads back to the same form for another choice.
        if (opened == 1) return 1;
    }
    // Reached only through quitRequested; the result is 1 here too, so the flag alone tells this
    // case from an opened gradebook.
    return 1;
}

}  // namespace tql::ui
