/*
 * Checks the program from its command line, through start-up, to quitting, over the fakes held by
 * ShellRig. A typical test makes a gradebook, queues keystrokes, then starts the program and
 * judges it by the frames the terminal recorded, the bytes of the saved file and the rig's
 * counters. Tests that go on to look into the running program use startUp, which leaves an App
 * behind, while those that follow it to its end use run and get an exit status. Keys, memory size,
 * faults and hooks have to be set before the call that meets them. Some tests also change the
 * process's current directory, which they share with the rest, and put it back.
 */
#include "ui/shell.hpp"

#include <filesystem>

#include <gtest/gtest.h>

#include "frames.hpp"
#include "picture.hpp"
#include "shell_fixture.hpp"
#include "tui/colours.hpp"
#include "tui/menu_bar.hpp"
#include "ui/dispatch.hpp"
#include "ui/status_line.hpp"
#include "ui/ui_prompter.hpp"

namespace tql::ui {
namespace {

using testing::ShellRig;
using tui::ColourScheme;

// Takes its own copy of the arguments, so the caller lists just what a user would type after the
// program's name. The pointers here are to string literals, which outlive the local vector.
CommandLine parse(std::vector<const char*> args)
{
    // parseCommandLine counts the program's name as an argument, so it goes in front: {"/B",
    // "CLASS.TQL"} is passed with a count of 3.
    args.insert(args.begin(), "tql");
    return parseCommandLine(static_cast<int>(args.size()), args.data());
}

// Covers how switches, file names and their order are told apart, without starting the program.
TEST(CommandLine, SwitchesAndFileName)
{
    struct Case {
        std::vector<const char*> args;
        ColourScheme scheme;
        const char* file;
    };
    // A slash or dash with one letter is a switch in either case, and an unknown one is dropped
    // without becoming a file name. With two scheme switches the later wins ("/L" then "-B" gives
    // SchemeB's opposite order to "/B" then "/L"), with two file names the earlier. "/Bx" is
    // longer than a switch and so counts as a name.
    const Case cases[] = {
        {{}, ColourScheme::Colour, ""},
        {{"/B", "CLASS.TQL"}, ColourScheme::SchemeB, "CLASS.TQL"},
        {{"CLASS.TQL", "/B"}, ColourScheme::SchemeB, "CLASS.TQL"},
        {{"-b", "class"}, ColourScheme::SchemeB, "class"},
        {{"/B", "/L"}, ColourScheme::SchemeL, ""},
        {{"/L", "-B"}, ColourScheme::SchemeL, ""},
        {{"/X"}, ColourScheme::Colour, ""},
        {{"/"}, ColourScheme::Colour, ""},
        {{"ONE.TQL", "TWO.TQL"}, ColourScheme::Colour, "ONE.TQL"},
        // Only two arguments are looked at.
        {{"/X", "/Y", "THREE.TQL"}, ColourScheme::Colour, ""},
        {{"ONE.TQL", "TWO.TQL", "/B"}, ColourScheme::Colour, "ONE.TQL"},
        // A path from the root is a file name, not a switch.
        {{"/home/t/CLASS.TQL", "/L"}, ColourScheme::SchemeL, "/home/t/CLASS.TQL"},
        {{"/Bx", "-L"}, ColourScheme::SchemeL, "/Bx"},
    };
    for (const Case& c : cases) {
        CommandLine line = parse(c.args);
        std::string shown;
        // Joins the arguments into one string so that a failing row can be recognised in the
        // test's output.
        for (const char* a : c.args) shown += std::string(a) + " ";
        EXPECT_EQ(line.scheme, c.scheme) << shown;
        EXPECT_EQ(line.fileToOpen, c.file) << shown;
        EXPECT_EQ(line.programPath, "tql");
    }
    // The long options are found in the second place as well as the first, and "--help" must not
    // be left over as a file to open.
    EXPECT_TRUE(parse({"--help"}).help);
    EXPECT_TRUE(parse({"CLASS.TQL", "--version"}).version);
    EXPECT_EQ(parse({"--help"}).fileToOpen, "");
}

// Follows the scheme from the arguments into both places that hold it, the shell's own state and
// the terminal's colours, and checks that the argument order does not matter to the file being
// opened.
TEST(StartUp, OpensTheNamedFileInTheSchemeAsked)
{
    struct Case {
        const char* first;
        const char* second;  // "@" stands for the gradebook
        bool monochrome;
        ColourScheme scheme;
    };
    // A monochrome terminal ends in SchemeB whatever was asked: "/L" gives SchemeL on a colour
    // terminal but SchemeB on a monochrome one, and so does "/X", which asks for no scheme at all.
    const Case cases[] = {
        {"/B", "@", false, ColourScheme::SchemeB},
        {"@", "/B", false, ColourScheme::SchemeB},
        {"@", "/L", false, ColourScheme::SchemeL},
        {"@", "/L", true, ColourScheme::SchemeB},
        {"@", "/X", true, ColourScheme::SchemeB},
    };
    for (const Case& c : cases) {
        ShellRig rig;
        const std::string book = rig.makeBook("CLASS.TQL", {{"Adams, Ann", "101", "1", {"90"}}});
        // Has to come before startUp, because the scheme checked below is the one start-up settled
        // on.
        rig.term.setMonochrome(c.monochrome);
        // The gradebook's path is known only once the rig has made its directory, so the table
        // holds "@" and the real path is put in here.
        auto arg = [&](const char* a) { return std::string(a) == "@" ? book : std::string(a); };
        // An ASSERT, since app() dereferences the context that a successful start-up leaves
        // behind; going on without one would crash the test instead of failing it.
        ASSERT_EQ(rig.startUp({arg(c.first), arg(c.second)}), 1) << c.first << " " << c.second;
        App& app = rig.app();
        EXPECT_EQ(app.shell.scheme, c.scheme);
        EXPECT_EQ(app.tui.colours().scheme(), c.scheme);
        EXPECT_EQ(app.book.bookFile.path, book);
        EXPECT_EQ(app.book.roster.getName(0), "Adams, Ann");
        EXPECT_EQ(rig.printDefaultsLoads, 1);
    }
}

// Looks first at the two fixed rows, menu bar and status line, straight after start-up, then
// changes the book and the clock and compares a whole 80 by 25 frame from the main loop.
TEST(StartUp, ScreenAfterStartUp)
{
    ShellRig rig;
    const std::string book = rig.makeBook("class.tql", {{"Adams, Ann", "101", "1", {"90"}}});
    ASSERT_EQ(rig.startUp({book}), 1);
    // The main loop has not run yet, so the screen is brought up to date by hand before its rows
    // are read.
    rig.app().tui.refresh();
    EXPECT_EQ(rig.term.row(0),
              "  File    Layout   Roster   Stats    Print     Edit       <<     <    >     >>  ");
    // Free memory, no change mark, the name without its directory, the clock.
    EXPECT_EQ(rig.term.row(24).substr(0, 29), "512k  class.tql              ");
    // Columns 74 to 79 are the last six of the 80, so the time sits flush with the right edge.
    EXPECT_EQ(rig.term.row(24).substr(74, 6), "10:30a");
    EXPECT_EQ(rig.term.attr(24, 0), 0x31);

    // The status line follows the book: the change mark, the protection, the clock.
    App& app = rig.app();
    app.book.markChanged();
    app.book.cipher.turnOn("secret");
    // The time of day is set to 13:05 on the fake clock, which the status line must show in
    // twelve-hour form as " 1:05p", padded to the same six columns as "10:30a".
    rig.clock.advanceMs(5000);
    rig.clock.setTime(13, 5);
    // Keys are queued before run, which works through them; Alt-q is what ends the loop, and
    // without it run would have no way out in this script.
    rig.term.type("<wait><Alt-q>");
    rig.shell->run();
    // Searches the recorded frames and not the present screen, since the program has already quit
    // by now.
    EXPECT_TRUE(rig.term.everShowed(" 1:05p"));
    EXPECT_TRUE(rig.term.everShowed("512k *class.tql <encrypted>"));
    // The main screen: the menu bar, the grid with the class, the status line.
    EXPECT_PICTURE(*tql::testing::firstFrameShowing(rig.term, "Adams, Ann"), (tql::testing::Picture{
        .row = 0, .column = 0,
        .text = {
            "  File    Layout   Roster   Stats    Print     Edit       <<     <    >     >>  ",
            "┌       Ave  Gr *Name/ID          Sn      1      2      3      4      5      6 ┐",
            "│  1)          ► Adams, Ann       1  90                                        │",
            "│                                                                              │",
            "│                                                                              │",
            "│                                                                              │",
            "│                                                                              │",
            "│                                                                              │",
            "│                                                                              │",
            "│                                                                              │",
            "│                                                                              │",
            "│                                                                              │",
            "│                                                                              │",
            "│                                                                              │",
            "│                                                                              │",
            "│                                                                              │",
            "│                                                                              │",
            "│                                                                              │",
            "│                                                                              │",
            "│                                                                              │",
            "│                                                                              │",
            "│                                                                              │",
            "│                                                                              │",
            "└──────────────────────────────────────────────────────────────────────────────┘",
            "512k *class.tql <encrypted>                                                1:05p",
        },
        .colours = {
            "mmcmmmmmdihiiiiiidiihiiiiidiihiiiiidihiiiiiidiihiiiiidddiiiiiiiiiiiiiiiiiiiiiiii",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "GggggGggggggGccggggggggggggggggggGggGggggggGggggggGggggggGggggggGggggggGggggggGG",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
            "iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii",
        }}));
}

// Guards the order of drawing: the status line may not lag behind the grid, so the frame that
// first shows the new grade clear of boxes must carry the change mark too.
TEST(StartUp, TheChangeMarkShowsWithTheEdit)
{
    ShellRig rig;
    const std::string book = rig.makeBook("class.tql", {{"Adams, Ann", "101", "1", {"90"}}});
    ASSERT_EQ(rig.startUp({book}), 1);
    // A grade typed into the cell under the cursor, then Exit without saving.
    rig.term.type(" A<Enter><Alt-f>x<Right><Enter>");
    // Counts the frames that start-up has already drawn, so that the search below begins with
    // those drawn by run.
    const std::size_t before = rig.term.frames().size();
    rig.shell->run();
    const auto& frames = rig.term.frames();
    std::size_t edited = before;
    while (edited < frames.size() && frames[edited].rowText(2).find(" A ") == std::string::npos) ++edited;
    while (edited < frames.size() && frames[edited].rowText(1).find("Gr") == std::string::npos) ++edited;
    // Two searches led here: the first stops where row 2 holds " A " (the name "Adams, Ann" cannot
    // match, having no space after its A's), the second goes on from there until the heading "Gr"
    // in row 1 is uncovered. If either ran out, the index equals the frame count and must not be
    // used.
    ASSERT_LT(edited, frames.size()) << "the grade never showed in the grid";
    // The first frame with the box gone and the grade in its cell has the mark.
    EXPECT_EQ(frames[edited].rowText(24).substr(0, 16), "512k *class.tql ") << frames[edited].dump();
}

// Pins the limit from both sides: 79 is refused and 80 is enough. The refusal goes to the plain
// console, before a frame is drawn or the print defaults are touched, and still ends with status
// 0.
TEST(StartUp, TooLittleMemoryEndsBeforeTheScreen)
{
    ShellRig rig;
    rig.memory.set(79);
    EXPECT_EQ(rig.run({}), 0);
    EXPECT_EQ(rig.console.str(), "Not enough memory to run program.\n");
    EXPECT_TRUE(rig.term.frames().empty());
    // Neither counter ever goes down, so a sum of 0 proves that both are 0.
    EXPECT_EQ(rig.printDefaultsLoads + rig.printDefaultsSaves, 0);

    // The same call with one unit more reaches the opening screen, where the queued Esc ends the
    // program.
    ShellRig enough("<Esc>");
    enough.memory.set(80);
    EXPECT_EQ(enough.run({}), 0);
    EXPECT_EQ(enough.console.str(), "");
    EXPECT_TRUE(enough.term.everShowed("TALLYQUILL version 4.0"));
}

// "/X" names no file, so the program stops at the opening screen. Leaving from there must still
// close the terminal once, but neither load nor save the print defaults.
TEST(StartUp, EscOnTheOpeningScreenEndsWithoutTouchingThePrintDefaults)
{
    ShellRig rig("<Esc>");
    EXPECT_EQ(rig.run({"/X"}), 0);
    // The first recorded frame is the opening screen itself. Its text is in code page 437 bytes,
    // so the expected strings use escapes such as \xFA for the dot and \xC4 for the horizontal
    // line, where the picture further down uses the readable characters.
    const tui::Screen& first = rig.term.frames().front();
    // The backdrop's dots round the window.
    EXPECT_EQ(first.rowText(0).substr(0, 4), "\xFA \xFA ");
    // Row 0 has its dots in the even columns and row 1 in the odd ones, which makes the backdrop a
    // checkerboard.
    EXPECT_EQ(first.rowText(1).substr(0, 4), " \xFA \xFA");
    EXPECT_EQ(first.at(0, 0).attr, 0x03);
    // Interior 10 x 57 at row 5, column 11.
    EXPECT_EQ(first.rowText(4).substr(10, 59), "\xDA" + std::string(57, '\xC4') + "\xBF");
    EXPECT_NE(first.rowText(7).find("TALLYQUILL version 4.0"), std::string::npos);
    EXPECT_EQ(first.rowText(10).substr(11, 57), std::string(57, '\xC4'));
    // Column 14 is the window's left edge at 10 plus 4, and New File at 33 is the same edge plus
    // 23.
    EXPECT_EQ(first.rowText(13).substr(14, 9), "Load File");
    EXPECT_EQ(first.rowText(13).substr(33, 8), "New File");
    // The area is two columns wider and one row taller than the window, to take in its shadow. The
    // "s" cells start one row down and two columns in, and the dots still show through them. Load
    // File is coloured differently from New File because it is the choice Enter would take.
    EXPECT_PICTURE(first, (tql::testing::Picture{
        .row = 4, .column = 10,
        .text = {
            "┌─────────────────────────────────────────────────────────┐ ·",
            "│                                                         │· ",
            "│  ╔══╦══╗  ╔════╗  ╦                                     │ ·",
            "│     ║     ║    ║  ║     TALLYQUILL version 4.0          │· ",
            "│     ║     ║  ═╣  ║                                      │ ·",
            "│     ╩     ╚═══╩╝  ╚════                                 │· ",
            "│─────────────────────────────────────────────────────────│ ·",
            "│                                                         │· ",
            "│                                                         │ ·",
            "│   Load File          New File                           │· ",
            "│                                                         │ ·",
            "└─────────────────────────────────────────────────────────┘· ",
            "· · · · · · · · · · · · · · · · · · · · · · · · · · · · · · ·",
        },
        .colours = {
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddbb",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddcccccccccddddddddddbbbbbbbbddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "bbsssssssssssssssssssssssssssssssssssssssssssssssssssssssssss",
        }}));
    EXPECT_EQ(rig.printDefaultsLoads, 0);
    EXPECT_EQ(rig.printDefaultsSaves, 0);
    EXPECT_EQ(rig.terminalClosed, 1);
    // The menu bar belongs to the main screen, so its absence from all frames shows that the main
    // screen was never reached.
    EXPECT_FALSE(rig.term.everShowed("  File    Layout"));
}

// A name that cannot be loaded is not fatal: the message is dismissed with Enter, the opening
// screen follows and Esc leaves it.
TEST(StartUp, AFileThatDoesNotLoadLeadsToTheOpeningScreen)
{
    ShellRig rig("<Enter><Esc>");
    EXPECT_EQ(rig.run({rig.dir / "missing.tql"}), 0);
    EXPECT_TRUE(rig.term.everShowed("Can't locate file."));
    EXPECT_TRUE(rig.term.everShowed("TALLYQUILL version 4.0"));
    // No keys left over means that both were needed: one for the message and one for the opening
    // screen.
    EXPECT_EQ(rig.term.keysLeft(), 0u);
}

TEST(StartUp, NewFileFromTheOpeningScreenThenSaveAndQuit)
{
    // New File, a name typed in front of ".tql", Accept; then Alt+Q.
    ShellRig rig;
    // A name field takes no '-', which the test directory's name has: the name
    // is typed relative to it.
    const std::filesystem::path previous = std::filesystem::current_path();
    // The current directory belongs to the whole process, so it is put back right after run,
    // before the checks.
    std::filesystem::current_path(rig.dir.path());
    rig.term.type("<Right><Enter>term1<Enter><Alt-q>");
    EXPECT_EQ(rig.run({}), 0);
    std::filesystem::current_path(previous);
    EXPECT_TRUE(rig.term.everShowed("[ New File ]"));
    // Exactly two files may remain, the gradebook and its note file; a leftover lock would show up
    // as a third name.
    EXPECT_EQ(rig.dir.listing(), "term1.tql term1.tqn") << "its lock went with the shutdown";
    // Once a file is open the print defaults are loaded and, on quitting, saved, unlike when the
    // opening screen is left with Esc.
    EXPECT_EQ(rig.printDefaultsLoads, 1);
    EXPECT_EQ(rig.printDefaultsSaves, 1);
    EXPECT_EQ(rig.terminalClosed, 1);
}

TEST(StartUp, LoadFileFromTheOpeningScreen)
{
    ShellRig rig;
    const std::string book = rig.makeBook("class.tql", {{"Adams, Ann", "101", "1", {"90"}}});
    // The file list shows the current directory: "..", then the gradebook.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(rig.dir.path());
    // Enter takes Load File, already selected; Down moves from ".." to class.tql; Enter opens it
    // and Alt-q quits from the main screen.
    rig.term.type("<Enter><Down><Enter><Alt-q>");
    EXPECT_EQ(rig.run({}), 0);
    std::filesystem::current_path(previous);
    EXPECT_TRUE(rig.term.everShowed("[ Load File ]"));
    EXPECT_TRUE(rig.term.everShowed("Adams, Ann"));
    EXPECT_EQ(rig.printDefaultsLoads, 1);
}

// Two scopes, each with a rig of its own: one gives up at the password dialog, the other answers
// it.
TEST(StartUp, AProtectedFileOpensOnlyThroughThePasswordDialog)
{
    {
        // The password dialog left with Esc: the load fails cleanly and the opening screen follows.
        ShellRig rig("<Esc><Esc>");
        const std::string book = rig.makeBook("class.tql", {{"Adams, Ann", "101", "1", {}}}, 30, "secret");
        // Read after makeBook, so that the last check can show that a refused load leaves the file
        // byte for byte as it was.
        const std::string before = rig.dir.read("class.tql");
        // The first Esc leaves the password dialog and the second the opening screen, so start-up
        // has nothing to run and returns 0.
        EXPECT_EQ(rig.startUp({book}), 0);
        EXPECT_TRUE(rig.term.everShowed("Enter Password:"));
        EXPECT_TRUE(rig.term.everShowed("TALLYQUILL version 4.0"));
        EXPECT_FALSE(rig.term.everShowed("Adams"));
        EXPECT_EQ(rig.dir.read("class.tql"), before);
    }
    {
        ShellRig rig;
        const std::string book = rig.makeBook("class.tql", {{"Adams, Ann", "101", "1", {}}}, 30, "secret");
        // The dialog is replaced through onContext because App does not exist until startUp is
        // under way, and by the time startUp returns the file has already been loaded.
        rig.onContext = [](App& app) {
            app.prompter.passwordDialog = [](std::uint16_t stored, core::CipherState& cipher) {
                return cipher.tryPassword("secret", stored);
            };
        };
        ASSERT_EQ(rig.startUp({book}), 1);
        EXPECT_EQ(rig.app().book.roster.getName(0), "Adams, Ann");
        rig.app().tui.refresh();
        EXPECT_NE(rig.term.row(24).find("class.tql <encrypted>"), std::string::npos);
    }
}

// "Exit" and "Save & Quit": whether the program quits, whether the file was written.
TEST(Leaving, ExitAndSaveAndQuit)
{
    // Each row gives a command with its circumstances, then three separate outcomes, since a
    // question may be asked without the program quitting and the program may quit without saving.
    struct Case {
        const char* what;
        CommandCode code;
        bool changed;
        bool saveFails;
        const char* keys;  // answers to "Save file first?"
        bool asks;
        bool quits;
        bool saved;
    };
    // Esc and a failed save both keep the program running, so changes are not lost by accident. NO
    // is the one answer that quits and drops them. Save & Quit does not ask, but it too stays when
    // the save fails.
    const Case cases[] = {
        {"exit unchanged", cmd::Exit, false, false, "", false, true, false},
        {"exit changed, Esc", cmd::Exit, true, false, "<Esc>", true, false, false},
        {"exit changed, NO", cmd::Exit, true, false, "<Right><Enter>", true, true, false},
        {"exit changed, YES", cmd::Exit, true, false, "<Enter>", true, true, true},
        {"exit changed, YES, save fails", cmd::Exit, true, true, "<Enter>", true, false, false},
        {"save & quit", cmd::SaveAndQuit, true, false, "", false, true, true},
        {"save & quit, save fails", cmd::SaveAndQuit, true, true, "", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShellRig rig;
        const std::string book = rig.makeBook("class.tql", {{"Adams, Ann", "101", "1", {"90"}}});
        const std::string before = rig.dir.read("class.tql");
        ASSERT_EQ(rig.startUp({book}), 1);
        App& app = rig.app();
        // Turns the score from 90 into 75, so that a save is bound to change the file's bytes.
        // Without a real difference the "saved" check could not tell a save from none.
        app.book.roster.putScore(0, 0, "    75");
        app.sync.showRoster();
        // Set by hand after the edit, so the first row has an altered roster with the mark off:
        // Exit goes by the mark and does not compare the contents.
        app.book.changed = c.changed;
        // Armed only now, because makeBook has to save the gradebook undisturbed first. The save
        // then fails when it renames, and the old file must still be there unchanged.
        if (c.saveFails) rig.faulty.failRenames({.error = EACCES});
        rig.term.type(c.keys);
        // A failed save reports itself in OK boxes: each gets an Enter.
        int refills = 0;
        // Supplies an Enter whenever the script runs dry, as the number of boxes is not fixed
        // here. The first four calls return true and the fifth false, which puts a limit on the
        // refills.
        if (c.saveFails) rig.term.onScriptEnd([&refills](tui::HeadlessTerminal& t) {
            t.type("<Enter>");
            return ++refills < 5;
        });
        // The command returns 1 even when it was cancelled or the save failed; whether to leave is
        // told by quitRequested alone.
        EXPECT_EQ(rig.pass(c.code), 1) << c.what;
        EXPECT_EQ(rig.term.everShowed("Save file first?"), c.asks) << c.what;
        EXPECT_EQ(app.shell.quitRequested, c.quits) << c.what;
        EXPECT_EQ(rig.dir.read("class.tql") != before, c.saved) << c.what;
        if (c.saveFails) {
            EXPECT_TRUE(rig.term.everShowed("FILE ERROR!")) << c.what;
        }
        EXPECT_EQ(rig.term.keysLeft(), 0u) << c.what;
    }
}

// Load file from the menu on a changed class: "Save current file first?"
// comes before the name is asked, and cancelling it keeps everything.
TEST(Leaving, LoadFromTheMenuOffersToSaveFirst)
{
    // The keys answer the question first and then, unless it was cancelled, pick a file: Right and
    // Enter is NO, Enter alone is YES, and two Downs go past ".." and first.tql to second.tql.
    struct Case {
        const char* keys;
        bool loaded;
        bool savedFirst;
    };
    // In the file list: "..", "first", "second".
    const Case cases[] = {
        {"<Esc>", false, false},
        {"<Right><Enter><Down><Down><Enter>", true, false},
        {"<Enter><Down><Down><Enter>", true, true},
    };
    const std::filesystem::path previous = std::filesystem::current_path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ShellRig rig;
        std::filesystem::current_path(rig.dir.path());
        const std::string first = rig.makeBook("first.tql", {{"Adams, Ann", "101", "1", {"90"}}});
        rig.makeBook("second.tql", {{"Baker, Bo", "102", "2", {"80"}}});
        const std::string before = rig.dir.read("first.tql");
        ASSERT_EQ(rig.startUp({first}), 1);
        App& app = rig.app();
        // Makes the class in memory differ from first.tql, so that the file's bytes show whether
        // it was saved before the other one was loaded.
        app.book.roster.putScore(0, 0, "    75");
        app.book.markChanged();
        rig.term.type(c.keys);
        app.sync.showRoster();
        // The load's own result: 0 when it was cancelled.
        EXPECT_EQ(dispatchCommand(app, cmd::Load), c.loaded ? 1 : 0);
        EXPECT_TRUE(rig.term.everShowed("Save current file first?"));
        // The file list may appear only after a YES or NO; Esc must stop the command before it.
        EXPECT_EQ(rig.term.everShowed("[ Load File ]"), c.loaded);
        EXPECT_EQ(app.book.roster.getName(0), c.loaded ? "Baker, Bo" : "Adams, Ann");
        // Looks at the first file although the second may be open by now: with NO its old bytes
        // stay, with YES it holds the new score.
        EXPECT_EQ(rig.dir.read("first.tql") != before, c.savedFirst);
        EXPECT_EQ(rig.term.keysLeft(), 0u);
        // Leaves the directory while the rig that owns it still exists, and before the next round
        // makes another.
        std::filesystem::current_path(previous);
    }
}

}  // namespace
}  // namespace tql::ui
