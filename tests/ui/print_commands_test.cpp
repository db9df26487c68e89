#include "ui/print_commands.hpp"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "frames.hpp"
#include "platform/printer_port.hpp"
#include "shell_fixture.hpp"
#include "ui/grid_view.hpp"

namespace tql::ui {
namespace {

using testing::ShellRig;

// The whole program on a class of three, with the real print defaults hooks
// and TQL.PDF's first place in the test's directory, which is also the
// current one (print files are named relative to it).
class Printing : public ::testing::Test {
protected:
    Printing()
    {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(rig.dir.path());
        rig.launch.loadPrintDefaults = loadPrintDefaults;
        rig.launch.savePrintDefaults = savePrintDefaults;
        rig.launch.releaseCustomPrint = releaseCustomPrint;
        rig.onContext = [this](App& app) { app.shell.printDefaultsDirectory = rig.dir.path().string(); };
        book = rig.makeBook("class.tql", {{"Adams, Ann", "101", "1", {"90"}},
                                          {"Baker, Bob", "102", "1", {"80"}},
                                          {"Cole, Cy", "103", "2", {"70"}}});
    }
    ~Printing() override { std::filesystem::current_path(previous_); }

    ShellRig rig;
    std::string book;

private:
    std::filesystem::path previous_;
};

TEST_F(Printing, TheDefaultsAreReadAtStartUpAndWrittenAtTheEnd)
{
    rig.dir.write("TQL.PDF", "1 1 0 0 0 1 4 0 -1 ");
    ASSERT_EQ(rig.startUp({book}), 1);
    App& app = rig.app();
    EXPECT_EQ(app.print.port, 1);
    EXPECT_EQ(app.print.compatibility, print::HpLaser);
    EXPECT_EQ(app.customLayout.length(), 2);
    app.print.graphicsCharacters = 1;
    rig.shell->shutDown();
    EXPECT_EQ(rig.dir.read("TQL.PDF"), "1 1 0 1 0 1 4 0 -1 ");
}

TEST_F(Printing, ThePrintMenuPrints)
{
    ASSERT_EQ(rig.startUp({book}), 1);
    // The grade report to a file.
    rig.term.type("<Right><Enter>report.txt<Enter>");
    EXPECT_EQ(rig.pass(cmd::PrintGradeReport), 1);
    EXPECT_NE(rig.dir.read("report.txt").find("    2)             Baker, Bob             80"), std::string::npos);
    // Print Student prints the student under the cursor.
    rig.app().grid.moveToStudent(2);
    rig.term.type("<Right><Enter>student.txt<Enter>");
    EXPECT_EQ(rig.pass(cmd::PrintStudent), 1);
    EXPECT_NE(rig.dir.read("student.txt").find("Name: Cole, Cy"), std::string::npos);
    // The options, and the other reports as far as their first box.
    rig.term.type("<Esc>");
    EXPECT_EQ(rig.pass(cmd::PrinterOptions), 0);
    EXPECT_TRUE(rig.term.everShowed("[ Print Options ]"));
    for (CommandCode code : {cmd::PrintRosterGrid, cmd::PrintNotes}) {
        rig.term.type("<Esc>");
        EXPECT_EQ(rig.pass(code), 0) << code;
    }
    rig.term.type("<Down><Down><Down><Enter>");
    EXPECT_EQ(rig.pass(cmd::PrintAllStudents), 0);
    rig.term.type("<Esc><Right><Right><Enter>");
    EXPECT_EQ(rig.pass(cmd::CustomPrint), 0);
    EXPECT_EQ(rig.term.keysLeft(), 0u);
    EXPECT_FALSE(rig.term.everShowed("Not Yet Available"));
}

TEST_F(Printing, WhatTheSpoolerSaidOfARefusedJobIsOnTheStatusLine)
{
    platform::FakePrinterPorts ports;
    rig.launch.os.printers = &ports;
    ASSERT_EQ(rig.startUp({book}), 1);
    ports.lpt1.failFinish(1, platform::kPrinterIoError, "lp: queue rejecting jobs");
    // Printer; at the end of the job Cancel in "Printer Not Ready!", then OK.
    rig.term.type("<Enter><Right><Enter><Enter>");
    rig.pass(cmd::PrintGradeReport);
    EXPECT_EQ(rig.term.keysLeft(), 0u);
    const tui::Screen* shown = tql::testing::firstFrameShowing(rig.term, "Printer Not Ready!");
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown->rowText(24).find("lp: queue rejecting jobs"), std::string::npos) << shown->rowText(24);
}

TEST(PrintDefaultsHome, TheProgramsDirectoryOnlyWhereTheUsersOwnTqlPdfIsThere)
{
    tql::testing::TempDir dir;
    const char* old = ::getenv("XDG_CONFIG_HOME");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("XDG_CONFIG_HOME", (dir / "conf").c_str(), 1);
    const std::string conf = dir / "conf/tql";
    EXPECT_EQ(printDefaultsHomeFor(dir.path().string()), conf) << "no TQL.PDF beside the program yet";
    EXPECT_EQ(printDefaultsHomeFor(""), conf);
    std::filesystem::create_directory(dir.path() / "bin");
    std::filesystem::create_symlink(dir / "elsewhere", dir.path() / "bin/TQL.PDF");
    EXPECT_EQ(printDefaultsHomeFor(dir / "bin"), conf) << "a link is no TQL.PDF of the user's";
    dir.write("TQL.PDF", "0 0 0 0 0 1 -1 ");
    EXPECT_EQ(printDefaultsHomeFor(dir.path().string()), dir.path().string());
    // An installed program: whoever runs it, root included, keeps the defaults
    // in the configuration directory.
    EXPECT_EQ(printDefaultsHomeFor("/usr/bin"), conf);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown((dir / "TQL.PDF").c_str(), 65534, 65534), 0);
        EXPECT_EQ(printDefaultsHomeFor(dir.path().string()), conf) << "someone else's TQL.PDF";
    }
    if (saved) ::setenv("XDG_CONFIG_HOME", saved->c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace tql::ui
