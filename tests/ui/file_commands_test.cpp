/*
 * Drives the gradebook file commands (load, save, save as, write names, new, password protection)
 * against real files in a temporary directory and a scripted terminal. Each test queues its
 * keystrokes with keys() before it calls a command, because the command takes them while it runs;
 * keysLeft() of 0 then proves that it asked for all of them. In these tests a command returns 1
 * when done, 0 when refused or declined, and -1 when a password is given up or a save is not made.
 * FileCommandsTest calls the commands with ctx and reads the recorded prompter statuses, while
 * ProgramFileCommandsTest runs them through app.commands and looks at the grid and the status
 * line.
 */
#include "ui/file_commands.hpp"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/cipher.hpp"
#include "platform/file_lock.hpp"
#include "file_ui_fixture.hpp"
#include "tui/sled.hpp"
#include "tui/text_util.hpp"
#include "ui/commands.hpp"
#include "ui/grid_view.hpp"
#include "ui/status_line.hpp"
#include "ui/ui_prompter.hpp"

namespace tql::ui {
namespace {

using testing::crlf;
using testing::FileUiTest;

// The second line of a gradebook file: "300 <stamp> <enciphered> <check>".
std::string versionLine(const std::string& file)
{
    // The search for the carriage return begins at start, so the one that ends the first line is
    // passed over. The file has to use CR LF line ends, and the result has neither character.
    const std::size_t start = file.find('\n') + 1;
    return file.substr(start, file.find('\r', start) - start);
}

// "<enciphered> <check>" from the version line.
std::string protectionOf(const std::string& file)
{
    // The search starts at index 4, just after "300 ", so the space it finds is the one behind the
    // stamp. From "300 S 1 77" it returns "1 77". The stamp is dropped so that files saved at
    // different times can be compared.
    const std::string line = versionLine(file);
    return line.substr(line.find(' ', 4) + 1);
}

// The version line ending expected of a file enciphered under this password, to compare with
// protectionOf(). The tests pass the password in capitals even where it was typed as "Secret".
std::string protectedUnder(const char* password)
{
    return core::format("1 %u", core::CipherState::checkValueOf(password));
}

// Fixture for calling the commands directly through ctx.
class FileCommandsTest : public FileUiTest {
protected:
    // Protection (off until now) on under password, through the dialog.
    void protect(const std::string& password)
    {
        // Space and Enter turn the protection on in the dialog, then the password is entered twice
        // with one Enter in between. A failed ASSERT here returns from protect() only, not from
        // the test that called it.
        keys("<Space><Enter>" + password + "<Enter><Enter>" + password + "<Enter>");
        ASSERT_EQ(passwordProtectionCommand(ctx), 1);
        ASSERT_TRUE(app.book.cipher.isOn());
    }
};

TEST_F(FileCommandsTest, ProtectSaveAndReloadWithThePasswordInLowerCase)
{
    openBook("class.tql", 3);
    // The two entries differ in case on purpose: the confirmation has to accept "SECRET" for
    // "Secret".
    keys("<Space><Enter>Secret<Enter><Enter>SECRET<Enter>");
    ASSERT_EQ(passwordProtectionCommand(ctx), 1);
    EXPECT_EQ(saveCommand(ctx), 1);
    EXPECT_EQ(prompter.statuses, (std::vector<std::string>{"status 1: Encrypted and saving file...",
                                                           "status 1: File encrypted and saved."}));
    const std::string saved = dir.read("class.tql");
    EXPECT_EQ(protectionOf(saved), protectedUnder("SECRET"));
    // The names must not be readable in the saved file. The version line alone would not show that
    // the records were enciphered too.
    EXPECT_EQ(saved.find("Student 00"), std::string::npos);
    EXPECT_EQ(dir.read("class.tqn").substr(0, 1), "\x1E");  // the notes follow at the save

    // Emptying the book in memory makes the checks below depend on the file alone: the roster and
    // the cipher state can then only come from the load.
    app.book = core::ClassBook{};
    // Lower case and surrounding blanks must not matter when the password is typed.
    keys("  secret  <Enter>");
    EXPECT_EQ(loadGradebookByNameCommand(ctx, dir / "class.tql"), 1);
    ASSERT_EQ(app.book.roster.count(), 3);
    EXPECT_EQ(app.book.roster.getName(2), "Student 02");
    EXPECT_TRUE(app.book.cipher.isOn());
    EXPECT_GT(statusRefreshes, 0);
}

TEST_F(FileCommandsTest, WrongPasswordGivenUpKeepsThePreviousGradebook)
{
    writeBook("locked.tql", 2, 30, "Secret");
    // The open book differs from the locked one in students (4 against 2) and in columns (60
    // against 30), so a load that replaced only part of it would be noticed below.
    openBook("open.tql", 4, 60);
    // "..", "locked", "open": the second entry, five wrong passwords, then Esc.
    std::string script = "<Down><Enter>";
    // In each round the first Enter submits the wrong password and the second closes the message
    // about it. Esc then gives up at the next prompt.
    for (int i = 0; i < 5; ++i) script += "wrong<Enter><Enter>";
    keys(script + "<Esc>");
    EXPECT_EQ(loadGradebookCommand(ctx, true), -1);
    EXPECT_EQ(session.term.keysLeft(), 0u);
    EXPECT_TRUE(everShowed("Password does not match file!"));
    EXPECT_EQ(app.book.bookFile.path, dir / "open.tql");
    EXPECT_EQ(app.book.roster.count(), 4);
    EXPECT_EQ(app.book.columnCount(), 60);
    EXPECT_FALSE(app.book.cipher.isOn());
    EXPECT_EQ(gridRebuilds, 0);
}

TEST_F(FileCommandsTest, LoadFromTheMenuShowsTheNewGradebook)
{
    openBook("open.tql", 4);
    writeBook("next.tql", 7, 90);
    // Unsaved changes are what bring up the question about saving first.
    app.book.changed = 1;
    // "Save current file first?": Esc ends the command, NO goes on.
    keys("<Esc>");
    EXPECT_EQ(loadGradebookCommand(ctx, true), 0);
    EXPECT_EQ(app.book.bookFile.path, dir / "open.tql");
    // Right moves from YES to NO and Enter confirms it; in the file list, Down steps over ".." to
    // "next".
    keys("<Right><Enter><Down><Enter>");
    EXPECT_EQ(loadGradebookCommand(ctx, true), 1);
    EXPECT_EQ(app.book.bookFile.path, dir / "next.tql");
    EXPECT_EQ(app.book.roster.count(), 7);
    EXPECT_EQ(app.book.columnCount(), 90);
    EXPECT_EQ(app.book.changed, 0);
    EXPECT_EQ(gridRebuilds, 1);
    // Loading a gradebook leaves a backup of it beside the file.
    EXPECT_TRUE(dir.has("next.bkh"));

    // From the opening screen there is no grid yet, and no question.
    app.book.changed = 1;
    // With changed set again, a save question would swallow the first keys and the wrong entry, or
    // none, would be opened. Reaching "open" proves that none was asked.
    keys("<Down><Down><Enter>");
    EXPECT_EQ(loadGradebookCommand(ctx, false), 1);
    EXPECT_EQ(app.book.bookFile.path, dir / "open.tql");
    EXPECT_EQ(gridRebuilds, 1);
}

// Names and files that cannot be loaded give a message and leave the book empty, while a name in
// another case or without extension finds named.tql.
TEST_F(FileCommandsTest, LoadRefusals)
{
    writeBook("named.tql", 2);
    writeBook("ro.tql", 2);
    faulty.makeReadOnly(dir / "ro.tql");
    struct Case {
        std::string name;
        int result;
        const char* message;
    };
    const Case cases[] = {
        {dir / "ro.tql", 0, "Can't access file. "},
        {dir / "named.txt", 0, "File extension must be .TQL!"},
        {dir / "named.TqL", 1, nullptr},
        {dir / "named", 1, nullptr},  // no extension: NAME.tql
        {dir / "missing", 0, "Can't locate file. "},
    };
    for (const Case& c : cases) {
        // A fresh book for each case, so that created() and count() tell about this load and not
        // about the one before.
        app.book = core::ClassBook{};
        tql::testing::Session& s = session;
        // The frame count must grow during the case. Otherwise a message still on the screen from
        // an earlier case could pass for this one's.
        const std::size_t before = s.term.frames().size();
        // A refusal waits for one Enter to close its message. A load that succeeds asks nothing,
        // so a key queued for it would be left over.
        if (c.message) keys("<Enter>");
        EXPECT_EQ(loadGradebookByNameCommand(ctx, c.name), c.result) << c.name;
        EXPECT_EQ(s.term.keysLeft(), 0u) << c.name;
        if (c.message) {
            ASSERT_GT(s.term.frames().size(), before);
            EXPECT_TRUE(s.term.shows(c.message)) << c.name;
            EXPECT_FALSE(app.book.roster.created()) << c.name;
        } else {
            EXPECT_EQ(app.book.roster.count(), 2) << c.name;
        }
    }
    // The same refusal through the load dialog.
    app.book = core::ClassBook{};
    keys("<Down><Down><Enter><Enter>");  // "..", "named", "ro"
    EXPECT_EQ(loadGradebookCommand(ctx, false), 0);
    EXPECT_TRUE(session.term.shows("Can't access file. "));
}

TEST_F(FileCommandsTest, AGradebookOpenInAnotherSessionIsNotOpenedHere)
{
    writeBook("shared.tql", 5);
    openBook("open.tql", 2);
    // A second FileSystem over the same files but with locks of its own plays the other session.
    platform::FileSystem elsewhere(faulty);
    elsewhere.locks().setIdentity({4242, "bob", "staffroom.school.org", 0});
    // The lock's holder, process 4242, does not exist as a real process here, so the probe answers
    // for it. Every other pid is reported as false.
    files.locks().setProcessProbe([](long pid, std::int64_t) { return pid == 4242; });
    // The lock is dated earlier than the session's clock, so the time in the message has to come
    // from the lock and not from the moment of the refusal.
    ASSERT_EQ(elsewhere.locks().acquire(dir / "shared.tql", session.clock.now() - 3600),
              platform::LockResult::Taken);
    keys("<Enter>");
    EXPECT_EQ(loadGradebookByNameCommand(ctx, dir / "shared.tql"), 0);
    EXPECT_EQ(session.term.keysLeft(), 0u);
    EXPECT_TRUE(everShowed("File in use by bob@staffroom"));
    EXPECT_TRUE(everShowed("since 12/21/2026  9:30a"));
    EXPECT_EQ(app.book.bookFile.path, dir / "open.tql");
    EXPECT_EQ(app.book.roster.count(), 2);

    elsewhere.locks().releaseAll();
    // No key is queued: once the lock is released, the same name loads without a question.
    EXPECT_EQ(loadGradebookByNameCommand(ctx, dir / "shared.tql"), 1);
    EXPECT_EQ(app.book.roster.count(), 5);
}

TEST_F(FileCommandsTest, ASaveOverAFileChangedOnDiskAsksWithNoChosenAtFirst)
{
    openBook("class.tql", 3);
    ASSERT_EQ(saveCommand(ctx), 1);
    // Written behind the open book's back, with 4 students instead of 3, so the file no longer
    // matches what this session last saved.
    const std::string theirs = writeBook("class.tql", 4);  // another session saved
    app.book.markChanged();
    // Cleared so that the last status checked below belongs to this save and not to the one
    // before.
    prompter.statuses.clear();
    keys("<Enter>");
    EXPECT_EQ(saveCommand(ctx), -1);
    EXPECT_TRUE(everShowed("File changed on disk since"));
    EXPECT_TRUE(everShowed("it was loaded. Overwrite?"));
    EXPECT_EQ(dir.read("class.tql"), theirs);
    // Refusing the overwrite must keep the book marked as changed, or the unsaved work could later
    // be dropped without a question.
    EXPECT_EQ(app.book.changed, 1);
    EXPECT_EQ(prompter.statuses.back(), "status 0: File NOT saved.");

    keys("<Left><Enter>");  // YES
    EXPECT_EQ(saveCommand(ctx), 1);
    EXPECT_NE(dir.read("class.tql"), theirs);
    EXPECT_EQ(session.term.keysLeft(), 0u);
}

TEST_F(FileCommandsTest, NewFileWithAnExistingNameKeepsTheOpenGradebook)
{
    openBook("old.tql", 3, 60);
    writeBook("taken.tql", 1);
    // The first Enter submits the name, the second closes the message that it is taken.
    keys("taken<Enter><Enter>");
    EXPECT_EQ(newGradebookCommand(ctx, true), 0);
    EXPECT_TRUE(everShowed("File already exists!"));
    EXPECT_EQ(app.book.bookFile.path, dir / "old.tql");
    EXPECT_EQ(app.book.roster.count(), 3);
    EXPECT_EQ(app.book.columnCount(), 60);
    // The column count kept for the next new gradebook must survive the refusal as well, not just
    // that of the open one.
    EXPECT_EQ(app.book.nextColumnCount(), 60);
    EXPECT_EQ(gridRebuilds, 0);
}

TEST_F(FileCommandsTest, NewFileSavesFirstAndKeepsTheProtection)
{
    openBook("old.tql", 3);
    protect("Secret");
    app.book.roster.putScore(0, 5, "    66");
    ASSERT_EQ(app.book.changed, 1);
    // What is on disk before the command: still the plain file, without the new score and without
    // the protection.
    const std::string unsaved = dir.read("old.tql");
    // YES to "Save current file first?", then the new file with 90 scores.
    keys("<Enter>fresh<Tab>  <Enter>");
    EXPECT_EQ(newGradebookCommand(ctx, true), 1);
    const std::string old = dir.read("old.tql");
    EXPECT_NE(old, unsaved);
    EXPECT_EQ(protectionOf(old), protectedUnder("SECRET"));
    EXPECT_EQ(prompter.statuses.size(), 0u);  // saved without status messages

    // A typed name stays relative, yet dir finds the files below, so the tests count on the
    // working directory being the temporary one.
    EXPECT_EQ(app.book.bookFile.path, "fresh.tql");
    EXPECT_EQ(app.book.columnCount(), 90);
    EXPECT_EQ(app.book.roster.count(), 0);
    EXPECT_EQ(app.book.changed, 1);
    EXPECT_TRUE(app.book.cipher.isOn());
    // The note file exists before the first save and already has its protected form. The gradebook
    // itself still counts as changed until it is saved.
    EXPECT_EQ(dir.read("fresh.tqn"), core::emptyNoteFile(true));
    EXPECT_EQ(gridRebuilds, 1);

    // The new gradebook is saved under the same protection.
    EXPECT_EQ(saveCommand(ctx), 1);
    EXPECT_EQ(protectionOf(dir.read("fresh.tql")), protectedUnder("SECRET"));
}

// A version 200 gradebook with one score column in use.
std::string oldFormatFile(int students)
{
    // The second line gives the number of student lines at the end, so both must come from the
    // same argument.
    std::string f = "200\n" + std::to_string(students) + "\n1 100.0\n0\n";
    f += "4.3  4.0 3.7\n3.3  3.0 2.7\n2.3  2.0 1.7\n1.3  1.0 0.7\n0.0 \n1  0\n";
    for (int k = 0; k < 24; ++k) f += core::format("%-12s %-8s %-3s %d %lf %lf\n", "", "", "Num", 0, 1.0, 100.0);
    for (int i = 0; i < students; ++i) {
        // A student line has 70 characters in front and then 7 for each of the 24 columns, 238 in
        // all. Column k starts at 70 + 7k, so the score put at 70 belongs to column 0.
        std::string line(70 + 7 * 24, ' ');
        const std::string name = core::format("Old Student %d", i);
        // Replacing exactly as many characters as are put in keeps the line length, and with it
        // the position of every later field.
        line.replace(10, name.size(), name);
        line.replace(65, 4, "0000");
        line.replace(70, 6, "    77");
        f += line + "\n";
    }
    return crlf(f);
}

TEST_F(FileCommandsTest, ProtectionCarriesOverToAConvertedGradebook)
{
    openBook("old.tql", 3);
    protect("Secret");
    app.book.changed = 0;
    dir.write("older.tql", oldFormatFile(4));
    // A plain note file, although the open gradebook is protected: the load has to convert it to
    // the protected form.
    dir.write("older.tqn", core::emptyNoteFile(false));
    // YES to the conversion, OK to where the old file went; the notes are
    // brought in line with the protection.
    keys("<Enter><Enter>");
    EXPECT_EQ(loadGradebookByNameCommand(ctx, dir / "older.tql"), 1);
    EXPECT_TRUE(everShowed("Convert old file to v.4 format?"));
    EXPECT_TRUE(everShowed("Old file saved as older.tq2"));
    EXPECT_EQ(app.book.roster.count(), 4);
    EXPECT_TRUE(app.book.cipher.isOn());
    // Checked before the save: the notes are already converted by the load.
    EXPECT_EQ(dir.read("older.tqn"), core::emptyNoteFile(true));
    EXPECT_EQ(saveCommand(ctx), 1);
    const std::string saved = dir.read("older.tql");
    EXPECT_EQ(versionLine(saved).substr(0, 4), "300 ");
    // A protected save must not leave the old names readable after the conversion.
    EXPECT_EQ(saved.find("Old Student"), std::string::npos);
}

TEST_F(FileCommandsTest, FullDiskDuringSaveLeavesTheOldFileWhole)
{
    openBook("class.tql", 40);
    const std::string before = dir.read("class.tql");
    app.book.roster.putScore(3, 2, "    55");
    app.book.markChanged();
    // Too little for a gradebook of forty students, so the write fails partway and not at the
    // start of the command.
    faulty.limitSpace(1000);
    keys("<Enter><Enter>");  // "A file error has occured", "Disk error: file NOT saved"
    EXPECT_EQ(saveCommand(ctx), -1);
    EXPECT_EQ(session.term.keysLeft(), 0u);
    EXPECT_TRUE(everShowed("Disk error: file NOT saved"));
    EXPECT_EQ(prompter.statuses.back(), "status 2: FILE ERROR!");
    EXPECT_EQ(dir.read("class.tql"), before);
    EXPECT_EQ(app.book.changed, 1);
    // The listing is compared whole, so a partly written file left behind by the failed save would
    // fail here.
    EXPECT_EQ(dir.listing(), "class.tql class.tqn");
}

TEST_F(FileCommandsTest, SaveAsAndWriteNames)
{
    openBook("class.tql", 3);
    // The literal is split after \x1F because a hex escape takes in every hex digit that follows,
    // and the "c" of "class" is one. The plain note file starts with 0x1F, the protected one with
    // 0x1E.
    dir.write("class.tqn", crlf("\x1F" "class note\x0F\n1 <Stude> \nfirst note\x0F"));
    keys("copy<Enter>");
    EXPECT_EQ(saveAsCommand(ctx), 1);
    EXPECT_EQ(app.book.bookFile.path, "copy.tql");
    // Save as takes the notes along to the new name, while write names below starts its file with
    // empty ones.
    EXPECT_EQ(dir.read("copy.tqn"), dir.read("class.tqn"));
    EXPECT_EQ(prompter.statuses.back(), "status 1: File Saved.");

    // From then on a save writes the new name; the old file stays as it was.
    const std::string original = dir.read("class.tql");
    app.book.roster.putScore(0, 1, "    12");
    app.book.markChanged();
    EXPECT_EQ(saveCommand(ctx), 1);
    EXPECT_EQ(dir.read("class.tql"), original);
    EXPECT_NE(dir.read("copy.tql").find("    12"), std::string::npos);

    app.book.markChanged();
    keys("names<Enter>");
    EXPECT_EQ(writeNamesCommand(ctx), 1);
    EXPECT_TRUE(dir.has("names.tql"));
    EXPECT_EQ(dir.read("names.tqn"), core::emptyNoteFile(false));
    // Write names makes a separate file: the open gradebook keeps its name and its unsaved
    // changes.
    EXPECT_EQ(app.book.bookFile.path, "copy.tql");
    EXPECT_EQ(app.book.changed, 1);
    EXPECT_EQ(prompter.statuses.back(), "status 1: File Written.");

    // A name in use: "File already exists!" for save as, the old names kept;
    // "File exists! Overwrite?" for write names (NO: nothing written).
    keys("names<Enter><Enter>");
    EXPECT_EQ(saveAsCommand(ctx), 0);
    EXPECT_TRUE(everShowed("File already exists!"));
    EXPECT_EQ(app.book.bookFile.path, "copy.tql");
    const std::string names = dir.read("names.tql");
    // Right is needed to reach NO, so this question starts on YES, unlike the one about a file
    // changed on disk.
    keys("names<Enter><Right><Enter>");
    EXPECT_EQ(writeNamesCommand(ctx), 0);
    EXPECT_TRUE(everShowed("File exists! Overwrite?"));
    EXPECT_EQ(dir.read("names.tql"), names);
    EXPECT_EQ(session.term.keysLeft(), 0u);
}

TEST_F(FileCommandsTest, MissingNoteFileIsOfferedOnScreen)
{
    writeBook("class.tql", 2);
    // The fixture writes a note file with the gradebook, so it has to be removed to bring about
    // the error.
    std::filesystem::remove(dir.path() / "class.tqn");
    keys("<Enter><Enter>");  // OK, then YES to "Create new note file?"
    EXPECT_EQ(loadGradebookByNameCommand(ctx, dir / "class.tql"), 1);
    EXPECT_TRUE(everShowed("ERROR: Can't open note file"));
    EXPECT_TRUE(everShowed("Create new note file?"));
    EXPECT_EQ(dir.read("class.tqn"), core::emptyNoteFile(false));
}

// The commands as the program has them: through app.commands, with the
// on-screen prompter, the real grade grid and the status line.
class ProgramFileCommandsTest : public FileUiTest {
protected:
    ProgramFileCommandsTest()
    {
        status.setSource(&app.bookStatus);
        // Waits of the status line move the test clock forward and do not really sleep.
        status.setWaiter([this](int ms) { session.clock.advanceMs(ms); });
        status.open();
        installFileCommands(app);
    }
    // The grid's name cells, top to bottom.
    std::vector<std::string> names()
    {
        // Needs a grid that has been built, since the sled is dereferenced without a check. A
        // blank row is returned as an empty string, not left out.
        std::vector<std::string> out;
        tui::Sled& s = *grid.sled();
        const int column = s.columnIndex("FLD_name");
        for (int r = 0; r < s.rowCount(); ++r) out.push_back(std::string(tui::trimmed(s.cell(r, column))));
        return out;
    }
    std::string statusText() { return status.areaText(); }

    // References to the inherited app's own parts. They are bound before the constructor body
    // runs, which already uses status.
    UiPrompter& uiPrompter = app.prompter;
    StatusLine& status = app.status;
    GradeGridView& grid = app.grid;
};

TEST_F(ProgramFileCommandsTest, NewProtectAndLoadShowOnTheGridAndTheStatusLine)
{
    openBook("old.tql", 2);
    status.refresh();
    // Starting in another layout than the default makes the switch to ScoreGrid by the new
    // gradebook visible.
    grid.setCurrentLayout(core::NameList);
    ASSERT_EQ(grid.buildGrid(), 1);
    app.sync.showRoster();
    EXPECT_EQ(names(), (std::vector<std::string>{"Student 00", "Student 01"}));

    // A new gradebook: the grid in its default layout, one blank row.
    keys("fresh<Tab>  <Enter>");
    EXPECT_EQ(app.commands.run(app, cmd::New), 1);
    EXPECT_EQ(grid.currentLayout(), core::ScoreGrid);
    EXPECT_EQ(names(), (std::vector<std::string>{""}));
    // The star marks unsaved changes, and the blanks after the name show that no "<encrypted>"
    // follows it.
    EXPECT_NE(statusText().find("*fresh.tql        "), std::string::npos);

    keys("<Space><Enter>Secret<Enter><Enter>SECRET<Enter>");
    EXPECT_EQ(app.commands.run(app, cmd::PasswordProtection), 1);
    EXPECT_NE(statusText().find("fresh.tql <encrypted>"), std::string::npos);

    // Saved under another name: the message stays, the name follows after it.
    keys("copy<Enter>");
    EXPECT_EQ(app.commands.run(app, cmd::SaveAs), 1);
    EXPECT_NE(statusText().find("File Saved."), std::string::npos);
    // areaText() has the message that is showing now, normalText() the line that returns after it,
    // so the new name is looked for in the second.
    EXPECT_NE(status.normalText().find(" copy.tql <encrypted>"), std::string::npos);
    EXPECT_EQ(protectionOf(dir.read("copy.tql")), protectedUnder("SECRET"));
    EXPECT_EQ(app.commands.run(app, cmd::Save), 1);
    EXPECT_NE(statusText().find("File encrypted and saved."), std::string::npos);

    // "..", "copy", "old": the old plain gradebook.
    keys("<Down><Down><Enter>");
    EXPECT_EQ(app.commands.run(app, cmd::Load), 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"Student 00", "Student 01"}));
    EXPECT_NE(statusText().find(" old.tql        "), std::string::npos);
    EXPECT_EQ(statusText().find("<encrypted>"), std::string::npos);

    // A refused password leaves its alert on the line.
    keys("<Space><Enter>abc<Enter><Enter><Enter>");
    EXPECT_EQ(app.commands.run(app, cmd::PasswordProtection), 0);
    EXPECT_NE(statusText().find("Password protection cancelled."), std::string::npos);

    // The protected one asks for its password on screen; given up, nothing changes.
    keys("<Down><Enter>nope<Enter><Enter><Esc>");
    EXPECT_EQ(app.commands.run(app, cmd::Load), -1);
    EXPECT_TRUE(everShowed("Password does not match file!"));
    EXPECT_EQ(app.book.bookFile.path, dir / "old.tql");
    EXPECT_EQ(names(), (std::vector<std::string>{"Student 00", "Student 01"}));
    EXPECT_NE(status.normalText().find(" old.tql        "), std::string::npos);  // after "Loading file..."
    EXPECT_EQ(session.term.keysLeft(), 0u);
}

}  // namespace
}  // namespace tql::ui
