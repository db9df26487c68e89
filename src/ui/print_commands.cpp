/*
 * Connects the print code to the App: it supplies the host through which printing reaches the
 * session, files, drives and printers, fills the command table with the print commands, and loads
 * and saves the print defaults. Each report command builds a fresh report context from the App
 * when it runs, so it works on the class open at that moment. Loading and saving take their
 * candidate paths from the same function and pass the same channel, options and custom layout.
 * That layout stays in the App between commands until it is released.
 */
#include "ui/print_commands.hpp"

#include "core/class_files.hpp"
#include "platform/drives.hpp"
#include "platform/files.hpp"
#include "platform/paper.hpp"
#include "platform/printer_port.hpp"
#include "platform/raw_files.hpp"
#include "platform/user_dirs.hpp"
#include "print/custom_print.hpp"
#include "print/print_defaults.hpp"
#include "ui/app.hpp"
#include "ui/dispatch.hpp"
#include "ui/grid_view.hpp"
#include "ui/status_line.hpp"
#include "ui/ui_prompter.hpp"

namespace tql::ui {

namespace {

// Where the App has no printers: both ports not ready.
class NoPrinters final : public platform::PrinterPorts {
public:
    // Ports are numbered from 0: 1 gives the second port, and every other number falls back to the
    // first.
    platform::PrinterPort& port(int number) override { return number == 1 ? lpt2_ : lpt1_; }

private:
    platform::UnsetPrinterPort lpt1_, lpt2_;
};

// Holds the App by reference, so the App must outlive it. The file system, drives and printers are
// looked up in app.os at each call, with the members below standing in for a null pointer.
class AppPrintHost final : public print::PrintHost {
public:
    explicit AppPrintHost(App& app) : app_(app) {}

    tui::Tui& tui() override { return app_.tui; }
    platform::FileSystem& files() override { return app_.os.files ? *app_.os.files : fallbackFiles_; }
    const platform::Drives& drives() override { return app_.os.drives ? *app_.os.drives : noDrives_; }
    platform::PrinterPorts& printers() override { return app_.os.printers ? *app_.os.printers : noPrinters_; }
    bool floppyReady(char drive) override { return app_.prompter.floppyReady(drive); }
    platform::Paper paper() override { return platform::localePaper(); }
    void statusAlert(std::string_view text) override { app_.status.message(text, core::StatusKind::Alert); }
    std::vector<std::string> filesInUse() override { return core::gradebookFiles(app_.book.bookFile); }
    std::optional<unsigned> printFilePermissions() override { return core::permissionsForCopies(files(), app_.book); }

private:
    App& app_;
    platform::NoDrives noDrives_;
    NoPrinters noPrinters_;
    platform::PosixFileSystem posix_;
    // Built from posix_, so it must stay declared after it: members are initialised in declaration
    // order.
    platform::FileSystem fallbackFiles_{posix_};
};

// Place one and whether it is the user's configuration directory (which a
// save may have to make first).
struct PlaceOne {
    std::string directory;
    bool configuration = false;
};

// With a TQL.PDF of the user's in /home/me/tql, that directory is returned with false; /usr/bin
// gives the configuration directory with true. An empty program directory is ruled out first, as
// the path tested would otherwise become /TQL.PDF.
PlaceOne placeOneFor(std::string_view program)
{
    // Beside the program only where the user keeps a TQL.PDF of his own there
    // already (a program built in his tree), and never in the system's
    // directories: root's session would leave one in /usr/bin that outlives
    // the package.
    if (!program.empty() && !platform::isSystemDirectory(program) &&
        platform::isUsersOwnFile(std::string(program) + "/" + std::string(print::kPrintDefaultsName)))
        return {std::string(program), false};
    return {platform::userConfigDirectory(), true};
}

PlaceOne placeOne(App& app)
{
    // The flag stays false, so a save does not try to make this directory.
    if (!app.shell.printDefaultsDirectory.empty()) return {app.shell.printDefaultsDirectory, false};
    return placeOneFor(platform::programDirectory(app.shell.programPath));
}

}  // namespace

std::unique_ptr<print::PrintHost> makePrintHost(App& app) { return std::make_unique<AppPrintHost>(app); }

print::ReportContext reportContext(App& app)
{
    return print::ReportContext{app.print, app.reportOptions, app.book, bookIo(app), app.tui};
}

void installPrintCommands(App& app)
{
    CommandTable& t = app.commands;
    t.set(cmd::PrintGradeReport, [](App& a) {
        auto ctx = reportContext(a);
        return print::printGradeReport(ctx);
    });
    t.set(cmd::PrintRosterGrid, [](App& a) {
        auto ctx = reportContext(a);
        return print::printRosterGrid(ctx);
    });
    t.set(cmd::CustomPrint, [](App& a) {
        auto ctx = reportContext(a);
        return print::customPrint(ctx, a.customLayout);
    });
    t.set(cmd::PrintNotes, [](App& a) {
        auto ctx = reportContext(a);
        return print::printNotes(ctx);
    });
    t.set(cmd::PrintStudent, [](App& a) {
        auto ctx = reportContext(a);
        // The student is read from the grid when the command runs, not when it is installed.
        return print::printStudent(ctx, a.grid.currentStudentIndex());
    });
    t.set(cmd::PrintAllStudents, [](App& a) {
        auto ctx = reportContext(a);
        return print::printAllStudents(ctx);
    });
    t.set(cmd::PrinterOptions, [](App& a) { return a.print.editOptions(a.reportOptions); });
}

std::string printDefaultsHomeFor(std::string_view programDirectory) { return placeOneFor(programDirectory).directory; }

// Needs app.os.files to be set, which load and save check before calling. Dropping system
// directories keeps the order of the rest, so fewer than three paths, or none, may come back.
std::vector<std::string> printDefaultsPaths(App& app)
{
    platform::FileSystem& files = *app.os.files;
    std::vector<std::string> paths =
        print::printDefaultsPaths(placeOne(app).directory, app.shell.startupDirectory, files.currentDirectory());
    // Beside a working directory in /usr or at the root, root's session would
    // leave its settings among the system's.
    std::erase_if(paths, [](const std::string& path) { return platform::isSystemDirectory(platform::directoryPart(path)); });
    return paths;
}

int loadPrintDefaults(App& app)
{
    if (!app.os.files) return 0;
    return print::loadPrintDefaults(*app.os.files, printDefaultsPaths(app), app.print, app.reportOptions,
                                    app.customLayout);
}

int savePrintDefaults(App& app)
{
    if (!app.os.files) return 0;
    const PlaceOne first = placeOne(app);
    // Has to come before the save, which could not create a file in a directory that does not
    // exist yet.
    if (first.configuration && !first.directory.empty()) platform::makeUserDirectory(first.directory);
    return print::savePrintDefaults(*app.os.files, printDefaultsPaths(app), app.print, app.reportOptions,
                                    app.customLayout);
}

// Belongs after the shutdown save, which is handed this same layout and would otherwise get it
// cleared.
void releaseCustomPrint(App& app) { app.customLayout.clearLayout(); }

}  // namespace tql::ui
