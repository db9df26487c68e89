#pragma once
// The whole program over the headless terminal: fake clock, memory and tone, a
// real file system (under a fault injector) in a directory of the test's own,
// and gradebooks made for the test through the gradebook file code.

#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_files.hpp"
#include "../tui/test_support.hpp"
#include "core/book_files.hpp"
#include "core/cipher.hpp"
#include "core/classbook.hpp"
#include "core/prompter.hpp"
#include "core/student_record.hpp"
#include "platform/drives.hpp"
#include "platform/faulty_files.hpp"
#include "platform/files.hpp"
#include "platform/raw_files.hpp"
#include "tui/headless_terminal.hpp"
#include "ui/app.hpp"
#include "ui/dispatch.hpp"
#include "ui/grid_view.hpp"
#include "ui/shell.hpp"

namespace tql::ui::testing {

struct Student {
    std::string name;
    std::string id;
    std::string section;
    std::vector<std::string> scores;
};

class ShellRig {
public:
    explicit ShellRig(std::string_view script = {}) : faulty(posix), files(faulty), term(script)
    {
        launch.os.files = &files;
        launch.os.clock = &clock;
        launch.os.drives = &drives;
        launch.os.memory = &memory;
        launch.os.tone = &tone;
        launch.os.keys = &keys;
        launch.console = &console;
        launch.openTerminal = [this]() -> tui::Terminal* { return &term; };
        launch.closeTerminal = [this] { ++terminalClosed; };
        launch.loadPrintDefaults = [this](App&) { ++printDefaultsLoads; return 1; };
        launch.savePrintDefaults = [this](App&) { ++printDefaultsSaves; return 1; };
        // Waits (a status message held its second) pass on the fake clock.
        launch.onContext = [this](App& app) {
            app.tui.setPauseHook([this](int ms) { clock.advanceMs(ms); });
            if (onContext) onContext(app);
        };
    }

    // A saved gradebook NAME.tql (with its note file) holding these students.
    // With a password, its student records are enciphered under it.
    std::string makeBook(const std::string& name, std::initializer_list<Student> students, int columns = 30,
                         std::string_view password = {})
    {
        core::ClassBook book;
        core::SilentPrompter quiet;
        core::BookIo io{files, clock, drives, quiet};
        const std::string path = dir / name;
        EXPECT_EQ(core::newGradebook(io, book, path, columns), 1) << path;
        for (const Student& s : students) {
            core::StudentRecord r(columns);
            r.setName(s.name);
            r.setId(s.id);
            r.setSection(s.section);
            for (std::size_t k = 0; k < s.scores.size(); ++k) r.setScore(static_cast<int>(k), s.scores[k]);
            book.roster.appendRow(r.bytes());
        }
        if (!password.empty()) book.cipher.turnOn(core::CipherState::normalForm(password));
        EXPECT_EQ(core::saveGradebook(io, book), 1);
        return path;
    }

    // Starts the program with these arguments (after the program's name).
    int startUp(std::vector<std::string> args)
    {
        args.insert(args.begin(), "tql");
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        shell = std::make_unique<Shell>(parseCommandLine(static_cast<int>(argv.size()), argv.data()), launch);
        return shell->startUp();
    }
    App& app() { return *shell->app(); }

    // A pass of the main loop with this command chosen in the grid: the roster
    // into the grid, back, and the command dispatched.
    int pass(CommandCode code)
    {
        app().sync.beginGridTurn();
        app().sync.endGridTurn();
        return dispatchCommand(app(), code);
    }

    // The whole program: its exit status.
    int run(std::vector<std::string> args)
    {
        args.insert(args.begin(), "tql");
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        return runShell(parseCommandLine(static_cast<int>(argv.size()), argv.data()), launch);
    }

    tql::testing::TempDir dir;
    platform::PosixFileSystem posix;
    platform::FaultyFileSystem faulty;
    platform::FileSystem files;
    tql::testing::FakeClock clock;
    tql::testing::ToneLog tone;
    tql::platform::FixedMemory memory;
    platform::KeyboardFlags keys;
    platform::NoDrives drives;
    tui::HeadlessTerminal term;
    std::ostringstream console;
    Launch launch;
    // Run once the application context exists (replace commands here).
    std::function<void(App&)> onContext;
    std::unique_ptr<Shell> shell;
    int printDefaultsLoads = 0;
    int printDefaultsSaves = 0;
    int terminalClosed = 0;
};

}  // namespace tql::ui::testing
