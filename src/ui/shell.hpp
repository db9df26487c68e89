#pragma once
// tql from start to end: the command line, the start-up sequence, the main
// loop and the shutdown.
//
//   runTql(argc, argv)        main(): the real terminal and platform services
//   Shell shell(line, launch) the same over any terminal and services (tests):
//     shell.startUp()         1 when the main loop may run, 0 to shut down
//     shell.run()             the main loop; returns when quitRequested is set
//     shell.shutDown()        releases everything in its fixed order
//   runShell(line, launch)    all three, returning the exit status
//
// The exit status is 0 on every ordinary path; only the emergency exits
// (error_handling.hpp) end the process with 5, and they do it themselves.

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "platform/services.hpp"
#include "tui/colours.hpp"
#include "tui/terminal.hpp"

namespace tql::tui {
class Tui;
class Window;
class MenuBar;
}  // namespace tql::tui

namespace tql::ui {

class App;
class UiPrompter;
class ErrorHandling;
class GradeGridView;
class StatusLine;
class BookStatus;

struct CommandLine {
    std::string programPath;
    std::string fileToOpen;  // empty unless the command line names a gradebook
    tui::ColourScheme scheme = tui::ColourScheme::Colour;
    bool help = false;       // --help
    bool version = false;    // --version
};

// Only the first two arguments after the program's name are looked at. A
// switch is '/' or '-' and a letter: B gives SchemeB, L gives SchemeL, and L
// wins when both are there; other letters are ignored. The first argument
// that is not a switch is the gradebook to open.
CommandLine parseCommandLine(int argc, const char* const* argv);

// The short usage --help prints.
std::string usageText();
std::string versionText();

// What the start-up is given.
struct Launch {
    // files, clock, drives, memory and keys are required; when tone is null a
    // bell over the terminal serves.
    platform::Services os;
    // Where the messages before the screen is up go ("Not enough memory...").
    std::ostream* console = nullptr;
    // Opens the display; null when it cannot be (start-up then ends).
    std::function<tui::Terminal*()> openTerminal;
    // Puts the display back as it was found (the last shutdown step).
    std::function<void()> closeTerminal;

    // The print defaults (TQL.PDF) and the custom layout: runTql puts in the
    // real ones (ui/print_commands.hpp), tests their own; each may be empty.
    std::function<int(App&)> loadPrintDefaults;   // start-up, after the gradebook is open
    std::function<int(App&)> savePrintDefaults;   // shutdown, only when they were loaded
    std::function<void(App&)> releaseCustomPrint; // shutdown
    // Called once the application context exists, before any gradebook is
    // opened: the place to install dialogs and commands over the defaults.
    std::function<void(App&)> onContext;
};

class Shell {
public:
    Shell(const CommandLine& line, Launch& launch);
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    // The start-up sequence: 1 when the main loop may run, 0 when a step
    // failed or the user left the opening screen.
    int startUp();
    // The main loop until quitRequested is set or the grid cannot be loaded
    // or stored.
    void run();
    // Releases everything, each step tolerating what was never made. Safe to
    // call twice; the destructor calls it.
    void shutDown();

    // Null before the display is up and after shutdown.
    App* app() { return app_.get(); }

private:
    const CommandLine line_;
    Launch& launch_;
    tui::Terminal* terminal_ = nullptr;
    std::unique_ptr<platform::Tone> ownTone_;
    std::unique_ptr<tui::Tui> tui_;
    std::unique_ptr<platform::FileSystem> journalFiles_;
    std::unique_ptr<App> app_;
    bool shutDown_ = false;
};

// The main loop's passes: load the grid, let the user work in it, store it,
// dispatch the command chosen.
void runMainLoop(App& app);

// startUp, run and shutDown: the process's exit status.
int runShell(const CommandLine& line, Launch& launch);

// The program: --help and --version print to stdout before the terminal is
// touched; otherwise the real terminal and platform services.
int runTql(int argc, char** argv);

}  // namespace tql::ui
