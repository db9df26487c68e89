#pragma once
// The one application context of tql: the toolkit session, the platform
// services, the open gradebook, the shell state and the long-lived screens
// (backdrop, error boxes, menu bar, status line, grade grid). main() creates it;
// every screen and command is handed it. It is the program's only global state
// (reachable as App::current() for the paths that have no other way in: the
// new-handler and the signal-driven rescue save).
//
// The long-lived screens are owned by the start-up code, built in the start-up
// order and destroyed in the shutdown order; the context only points at them,
// and every user tolerates one that was never built (null).

#include <cstdint>
#include <memory>
#include <string>

#include "core/change_history.hpp"
#include "core/classbook.hpp"
#include "core/journal.hpp"
#include "core/prompter.hpp"
#include "platform/services.hpp"
#include "print/custom_layout.hpp"
#include "print/print_channel.hpp"
#include "tui/colours.hpp"
#include "tui/session.hpp"
#include "ui/commands.hpp"
#include "ui/grid_view.hpp"
#include "ui/roster_sync.hpp"
#include "ui/ui_prompter.hpp"

namespace tql::tui {
class Window;
class MenuBar;
}  // namespace tql::tui

namespace tql::ui {

class StatusLine;
class ErrorHandling;

struct ShellState {
    bool quitRequested = false;
    std::string programPath;       // argv[0]
    std::string startupDirectory;  // the current directory at start-up
    std::string fileToOpen;        // from the command line, or empty
    tui::ColourScheme scheme = tui::ColourScheme::Colour;
    bool printDefaultsLoaded = false;
    // Where TQL.PDF is looked for first, when not the program's own choice
    // (ui/print_commands.hpp); empty normally.
    std::string printDefaultsDirectory;
    // A line for the status line from before it was there (what a recovery
    // at start-up said); shown once it is.
    std::string pendingStatus;
    core::StatusKind pendingStatusKind = core::StatusKind::Notice;
};

class App {
public:
    App(tui::Tui& tui, const platform::Services& os);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The running program's context (null outside a run).
    static App* current();

    tui::Tui& tui;
    platform::Services os;
    core::ClassBook book;
    // Undo and redo over the changes to the class (core/change_history.hpp).
    core::ChangeHistory history;
    // The journal of unsaved changes (core/journal.hpp); journals once the
    // start-up has given it its files.
    core::Journal journal{book};
    // Core's questions, answered in the program's boxes.
    UiPrompter prompter{*this};
    // The grade grid: there from the start, its window built at start-up.
    GradeGridView grid{*this};
    // Shows the roster on the grid again after a command (roster_sync.hpp).
    RosterSync sync{grid};
    ShellState shell;
    CommandTable commands;
    // Printing: the one channel with the printer options, the report options
    // and the custom layout, all kept in TQL.PDF between runs.
    std::unique_ptr<print::PrintHost> printHost;
    print::PrintChannel print;
    print::ReportOptions reportOptions;
    print::CustomLayout customLayout;

    tui::Window* backdrop = nullptr;
    ErrorHandling* errors = nullptr;    // the boxes built at start-up, and the hooks
    tui::MenuBar* menuBar = nullptr;
    StatusLine* status = nullptr;
};

}  // namespace tql::ui
