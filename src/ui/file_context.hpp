#pragma once
// What the file dialogs and the file commands work with: the program's
// context, the file services with the prompter that answers core's questions,
// and the two screens around them (the grade grid and the status line).
//
// The program takes all of it from the App (fileContextOf); a test gives its
// own prompter and screens, so that a command can be watched without a grid.

#include <functional>

#include "core/gradebook_file.hpp"

namespace tql::core {
class Prompter;
}
namespace tql::platform {
class Drives;
}
namespace tql::tui {
class Tui;
}

namespace tql::ui {

class App;

struct FileScreens {
    // Another gradebook is open (new or loaded from the menu): the grid is
    // rebuilt for it, in its default layout and with its column count.
    std::function<void()> showNewGradebook;
    // The status line shows the book's normal status now: file name, change
    // mark, protection. Only where no message of the command is to stay.
    std::function<void()> refreshStatus;
};

struct FileContext {
    FileContext(App& app, core::Prompter& prompter, FileScreens screens);

    App& app;
    core::BookIo io;
    FileScreens screens;

    core::ClassBook& book();
    tui::Tui& tui();
    platform::Drives& drives();
    void showNewGradebook()
    {
        if (screens.showNewGradebook) screens.showNewGradebook();
    }
    void refreshStatus()
    {
        if (screens.refreshStatus) screens.refreshStatus();
    }
};

// The program's context: app.prompter, and the grid and status line of app
// (each tolerated when it does not exist yet, as before start-up is complete).
FileContext fileContextOf(App& app);

}  // namespace tql::ui
