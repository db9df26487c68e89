#include "ui/shell.hpp"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <new>
#include <system_error>

#include "core/book_files.hpp"
#include "core/rescue_notes.hpp"
#include "core/text.hpp"
#include "platform/allocation.hpp"
#include "platform/clock.hpp"
#include "platform/drives.hpp"
#include "platform/file_lock.hpp"
#include "platform/files.hpp"
#include "platform/keyboard.hpp"
#include "platform/memory.hpp"
#include "platform/printer_settings.hpp"
#include "platform/raw_files.hpp"
#include "platform/signals.hpp"
#include "tui/bell_tone.hpp"
#include "tui/menu_bar.hpp"
#include "tui/real_terminal.hpp"
#include "tui/session.hpp"
#include "tui/window.hpp"
#include "ui/app.hpp"
#include "ui/book_status.hpp"
#include "ui/export_command.hpp"
#include "ui/dispatch.hpp"
#include "ui/error_handling.hpp"
#include "ui/file_commands.hpp"
#include "ui/grid_view.hpp"
#include "ui/menus.hpp"
#include "ui/opening_screen.hpp"
#include "ui/print_commands.hpp"
#include "ui/status_line.hpp"
#include "ui/ui_prompter.hpp"
#include "version/version.hpp"

namespace tql::ui {

namespace {

// Below this the emergency save could not be made.
constexpr std::uint64_t kMinimumFreeKilobytes = 80;
// The exit status when there is no terminal the screen can be shown on.
constexpr int kNoTerminalStatus = 1;
// The last words when memory runs out, wherever it does.
constexpr const char* kOutOfMemory = "tql: out of memory";

// '-' starts a switch; '/' does only alone or with one character ("/B"),
// since on this system "/home/..." is a gradebook's path.
bool isSwitch(const char* a)
{
    if (!a) return false;
    if (a[0] == '-') return true;
    // A lone "/" is settled at a[1], so a[2] is read only when a[1] holds a character. "/B" is a
    // switch; "/home/x.tql" is not, because its a[2] is 'o'.
    return a[0] == '/' && (a[1] == '\0' || a[2] == '\0');
}

// "-b" and "/B" both give 'B', and "-" alone gives 0. Characters after the second are not looked
// at, so "--help" gives '-', which matches no scheme.
char switchLetter(const char* a)
{
    // The cast matters: toupper is undefined for a negative char, which a byte above 127 can be.
    return isSwitch(a) ? static_cast<char>(std::toupper(static_cast<unsigned char>(a[1]))) : 0;
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv)
{
    CommandLine line;
    if (argc > 0 && argv[0]) line.programPath = argv[0];
    // An argc of 4 gives 2 and an argc of 1 gives 0. An argc of 0 gives -1, and then none of the
    // loops below runs either.
    const int looked = argc - 1 < 2 ? argc - 1 : 2;
    auto arg = [&](int i) { return argv[i + 1]; };
    for (int i = 0; i < looked; ++i) {
        // A string_view must not be built from a null pointer, so a null argument is read as an
        // empty one.
        std::string_view a = arg(i) ? arg(i) : "";
        if (a == "--help") line.help = true;
        if (a == "--version") line.version = true;
    }
    // B is tested in both first, then L, so that L wins when both are given.
    for (int i = 0; i < looked; ++i)
        if (switchLetter(arg(i)) == 'B') line.scheme = tui::ColourScheme::SchemeB;
    for (int i = 0; i < looked; ++i)
        if (switchLetter(arg(i)) == 'L') line.scheme = tui::ColourScheme::SchemeL;
    // "--help" and "--version" count as switches here, so they are not taken for a gradebook's
    // name.
    for (int i = 0; i < looked; ++i) {
        if (arg(i) && !isSwitch(arg(i))) {
            line.fileToOpen = arg(i);
            break;
        }
    }
    return line;
}

std::string usageText()
{
    return "Usage: tql [/B | /L] [FILE.TQL]\n"
           "       tql --export csv|canvas|moodle FILE.TQL [-o OUT.csv] [--as-points]\n"
           "A teacher's gradebook: one class per .tql file.\n"
           "\n"
           "  FILE.TQL   the gradebook to open (without it, the opening screen asks)\n"
           "  /B, -B     black and white\n"
           "  /L, -L     light grey on black, for LCD screens\n"
           "  --help     this text\n"
           "  --version  the program's version\n" +
           exportUsage() +
           "\n"
           "In the program: F1 shows the keys, Esc or F10 opens the menu bar,\n"
           "Alt-S saves, Alt-Q saves and quits.\n";
}

std::string versionText() { return std::string("tql (TALLYQUILL) version ") + kVersion + "\n"; }

// ---------------------------------------------------------------- Shell

Shell::Shell(const CommandLine& line, Launch& launch) : line_(line), launch_(launch) {}

Shell::~Shell() { shutDown(); }

int Shell::startUp()
{
    // Memory, before anything else is taken.
    if (launch_.os.memory && launch_.os.memory->freeKilobytes() < kMinimumFreeKilobytes) {
        if (launch_.console) *launch_.console << "Not enough memory to run program." << std::endl;
        return 0;
    }

    // The display: a two-colour terminal gets SchemeB whatever was asked for.
    terminal_ = launch_.openTerminal ? launch_.openTerminal() : nullptr;
    if (!terminal_) return 0;
    const tui::ColourScheme scheme = tui::effectiveScheme(line_.scheme, terminal_->monochrome());
    platform::Services os = launch_.os;
    if (!os.tone) {
        ownTone_ = std::make_unique<tui::BellTone>(*terminal_, *os.clock);
        os.tone = ownTone_.get();
    }
    tui_ = std::make_unique<tui::Tui>(*terminal_, os, tui::ColourTable(scheme));
    app_ = std::make_unique<App>(*tui_, os);
    App& app = *app_;
    app.shell.programPath = line_.programPath;
    app.shell.startupDirectory = os.files->currentDirectory();
    app.shell.fileToOpen = line_.fileToOpen;
    app.shell.scheme = scheme;
    installCommands(app);
    // The journal writes without the disk-error box: a journal that cannot
    // be written says so on the status line and the work goes on.
    journalFiles_ = std::make_unique<platform::FileSystem>(os.files->raw());
    journalFiles_->setPrivateDirectory(os.files->privateDirectory());
    app.journal.attach(*journalFiles_, *os.clock);
    app.journal.setPrompter(&app.prompter);
    app.journal.setWriteNewClass([&app] {
        // Written at its first change, the class stays unsaved for the user.
        core::BookIo io = bookIo(app);
        const auto wasChanged = app.book.changed;
        const bool written = core::writeGradebook(io, app.book) == 1;
        app.book.changed = wasChanged;
        return written;
    });

    tui::paintBackdrop(app.backdrop);
    tui_->show(app.backdrop);

    // The out-of-memory and disk-error boxes and the handlers, before any file is touched.
    app.errors.installErrorHandlers();
    app.errors.setShellHooks({
        .destroyScreens =
            [this] {
                app_->grid.destroyGrid();
                tui_->setIdleHook(nullptr);
                tui_->setFrameHook(nullptr);
                app_->status.close();
                tui_->hide(app_->backdrop);
            },
        .destroyMenuBar =
            [this] {
                tui_->hide(app_->menuBar.window());
            },
    });
    if (launch_.onContext) launch_.onContext(app);

    // The score-column descriptors and the empty roster.
    if (!app.book.makeNew(app.book.columnCount()) || !app.book.roster.created()) return 0;

    // Rescue files an earlier run made when it had to stop at once, named once.
    for (const std::string& rescued : core::takeRescueNotes(*os.files))
        app.prompter.message("Rescued gradebook:", core::shortPath(rescued, 36));

    // A gradebook: the one named, else the opening screen's.
    const bool open = !line_.fileToOpen.empty() && loadGradebookByNameCommand(app, line_.fileToOpen) == 1;
    if (!open && runOpeningScreen(app) == 0) return 0;

    // The print defaults are written back at the end only once they were read.
    if (launch_.loadPrintDefaults) launch_.loadPrintDefaults(app);
    app.shell.printDefaultsLoaded = true;

    if (buildMenuBar(app) != 1) return 0;

    app.status.setSource(&app.bookStatus);
    app.status.open();
    if (!app.shell.pendingStatus.empty()) {
        app.status.message(app.shell.pendingStatus, app.shell.pendingStatusKind);
        app.shell.pendingStatus.clear();
    }
    tui_->setIdleHook([line = &app.status, &app] {
        line->idle();
        app.journal.idle();
    });
    tui_->setFrameHook([line = &app.status] { line->followSource(); });

    app.menuBar.paint();

    app.grid.setCurrentLayout(static_cast<core::GradeGridLayout>(app.book.settings.defaultLayout));
    if (app.grid.buildGrid() != 1) return 0;
    raiseMenuBar(app);
    return 1;
}

void Shell::run()
{
    if (app_) runMainLoop(*app_);
}

void Shell::shutDown()
{
    if (shutDown_) return;
    shutDown_ = true;
    if (app_) {
        App& app = *app_;
        if (app.shell.printDefaultsLoaded && launch_.savePrintDefaults) launch_.savePrintDefaults(app);
        if (launch_.releaseCustomPrint) launch_.releaseCustomPrint(app);
        app.grid.destroyGrid();
        app.book.release();
        tui_->hide(app.menuBar.window());
        // The gradebook is closed: another session may open it now.
        if (app.os.files) app.os.files->locks().releaseAll();
        // The password stays in memory no longer than the program needs it.
        app.book.cipher.turnOff();
        tui_->setIdleHook(nullptr);
        tui_->setFrameHook(nullptr);
        app.status.close();
        tui_->hide(app.backdrop);
        tui_->refresh();
    }
    app_.reset();
    tui_.reset();
    ownTone_.reset();
    if (terminal_ && launch_.closeTerminal) launch_.closeTerminal();
    terminal_ = nullptr;
}

void runMainLoop(App& app)
{
    while (!app.shell.quitRequested) {
        if (app.sync.beginGridTurn() < 0) break;
        raiseMenuBar(app);
        const Choice choice = app.grid.runGrid();
        app.sync.endGridTurn();
        dispatchCommand(app, choice);
    }
}

int runShell(const CommandLine& line, Launch& launch)
{
    Shell shell(line, launch);
    auto say = [&](std::string_view text) {
        if (launch.errors) *launch.errors << text << '\n';
    };
    try {
        if (shell.startUp() == 1) shell.run();
    } catch (const std::bad_alloc&) {
        if (App* app = shell.app(); app && app->errors.installed()) app->errors.outOfMemoryExit();
        shell.shutDown();
        say(kOutOfMemory);
        return ErrorHandling::kEmergencyStatus;
    } catch (const std::exception& e) {
        // Nothing should get here; when something does, the work is offered
        // a save before the program ends.
        if (App* app = shell.app(); app && app->errors.installed()) app->errors.fatalToolkitError(0, 0, 0);
        shell.shutDown();
        say(std::string("tql: ") + e.what());
        return ErrorHandling::kEmergencyStatus;
    }
    shell.shutDown();
    return 0;
}

// ---------------------------------------------------------------- the program

namespace {

int runProgram(int argc, char** argv)
{
    // An export reads the gradebook and writes its CSV; no screen is used.
    if (argc >= 2 && std::string_view(argv[1]) == "--export")
        return runExport(std::vector<std::string>(argv + 2, argv + argc), std::cout, std::cerr);
    const CommandLine line = parseCommandLine(argc, argv);
    if (line.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (line.version) {
        std::fputs(versionText().c_str(), stdout);
        return 0;
    }

    platform::PosixFileSystem raw;
    platform::FileSystem files(raw);
    files.setPrivateDirectory(platform::defaultPrivateDirectory());
    platform::SystemClock clock;
    platform::NoDrives drives;
    platform::SystemMemory memory;
    platform::KeyboardFlags keys;
    platform::SystemPrinterPorts printers;
    platform::installSignalHandlers();

    std::unique_ptr<tui::RealTerminal> terminal;
    Launch launch;
    launch.os.files = &files;
    launch.os.clock = &clock;
    launch.os.drives = &drives;
    launch.os.memory = &memory;
    launch.os.keys = &keys;
    launch.os.printers = &printers;
    launch.console = &std::cout;
    launch.errors = &std::cerr;
    launch.loadPrintDefaults = loadPrintDefaults;
    launch.savePrintDefaults = savePrintDefaults;
    launch.releaseCustomPrint = releaseCustomPrint;
    // Without a terminal to run in, the program ends with a status that says so.
    bool noTerminal = false;
    launch.openTerminal = [&]() -> tui::Terminal* {
        tui::RealTerminalOptions options;
        options.keyboard = &keys;
        try {
            terminal = std::make_unique<tui::RealTerminal>(options);
        } catch (const tui::NotFullScreen& e) {
            std::cerr << e.what() << '\n';
            noTerminal = true;
            return nullptr;
        } catch (const std::system_error& e) {
            std::cerr << "tql: cannot use the terminal: " << e.what() << '\n';
            noTerminal = true;
            return nullptr;
        }
        return terminal.get();
    };
    launch.closeTerminal = [&] {
        if (terminal) terminal->restore();
        terminal.reset();
    };

    // The program is the shell over the real terminal and services.
    const int status = runShell(line, launch);
    return noTerminal ? kNoTerminalStatus : status;
}

}  // namespace

int runTql(int argc, char** argv)
{
    // First thing: memory that runs out anywhere before the out-of-memory exit
    // is installed (and after it is gone) ends in the message, not an abort.
    platform::OutOfMemoryGuard guard(kOutOfMemory, ErrorHandling::kEmergencyStatus);
    try {
        return runProgram(argc, argv);
    } catch (const std::bad_alloc&) {
        std::cerr << kOutOfMemory << '\n';
        return ErrorHandling::kEmergencyStatus;
    }
}

}  // namespace tql::ui
