#pragma once
// The one application context of tql: the toolkit session, the platform
// services, the open gradebook, the shell state and the long-lived screens
// (backdrop, error boxes, menu bar, status line, grade grid). main() creates it;
// every screen and command is handed it. It is the program's only global state
// (reachable as App::current() for the paths that have no other way in: the
// new-handler and the signal-driven rescue save).
//
// The context owns every long-lived part from its construction, so none is
// ever missing: the screens' windows are what start-up makes, in its order
// (the backdrop shown, the menu bar built, the status line opened, the grid's
// window built), and what shutdown and the emergency exits take away again.

#include <cstdint>
#include <memory>
#include <string>

#include "core/change_history.hpp"
#include "core/classbook.hpp"
#include "core/journal.hpp"
#include "core/prompter.hpp"
#include "platform/clock.hpp"
#include "platform/services.hpp"
#include "print/custom_layout.hpp"
#include "print/print_channel.hpp"
#include "tui/colours.hpp"
#include "tui/menu_bar.hpp"
#include "tui/session.hpp"
#include "tui/window.hpp"
#include "ui/book_status.hpp"
#include "ui/commands.hpp"
#include "ui/error_handling.hpp"
#include "ui/grid_view.hpp"
#include "ui/roster_sync.hpp"
#include "ui/status_line.hpp"
#include "ui/ui_prompter.hpp"

namespace tql::ui {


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
    // The disk-error, memory and signal paths; installed at start-up.
    ErrorHandling errors{*this};

private:
    // The status line's clock where the services give none (a test's App).
    platform::SystemClock ownClock_;

public:
    // The screen behind everything, painted and shown at start-up.
    tui::Window backdrop{tui::Rect{0, 0, tui::kRows, tui::kColumns}, tui.colours()[tui::slot::Backdrop],
                         tui::FrameStyle::None};
    // The menu bar: its titles and window made at start-up (buildMenuBar).
    tui::MenuBar menuBar{tui};
    // The status line (its window opened at start-up) and what it tells of the book.
    BookStatus bookStatus{*this};
    StatusLine status{tui, os.clock ? *os.clock : ownClock_, os.memory};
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

};

}  // namespace tql::ui
