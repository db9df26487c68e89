/*
 * Drives the emergency paths of a whole App against a scripted terminal, fake floppy drives and a
 * file system that can be told to fail, then checks the return value or exit status, the frames
 * shown, the keys used up and the files left on disk. Most tests open a small class with one
 * unsaved change, type the keys in advance, trigger the error and load the rescue file to compare
 * it with the roster. The process exit is replaced by a throw, so a path that would end the
 * program returns to the test with its status; two out-of-memory tests put the real exit back and
 * run in a child process. Keys must be typed before the call that reads them.
 */
#include "ui/error_handling.hpp"

#include <stdlib.h>

#include <csignal>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "heap_probe.hpp"

#include "../tui/test_support.hpp"
#include "core/book_files.hpp"
#include "core/gradebook_file.hpp"
#include "core/prompter.hpp"
#include "core/student_record.hpp"
#include "core/text.hpp"
#include "platform/allocation.hpp"
#include "platform/drives.hpp"
#include "platform/faulty_files.hpp"
#include "platform/file_lock.hpp"
#include "platform/files.hpp"
#include "platform/raw_files.hpp"
#include "platform/signals.hpp"
#include "tui/choice_field.hpp"
#include "tui/form.hpp"
#include "ui/app.hpp"
#include "ui/key_reference.hpp"
#include "tui/boxes.hpp"
#include "ui/ui_prompter.hpp"
#include "frames.hpp"
#include "picture.hpp"
#include "test_files.hpp"

namespace tql::ui {
namespace {

// Carries the exit status out through the stack of the emergency path; statusOf() catches it.
struct ProgramEnded {
    int status;
};
void endByThrowing(int status) { throw ProgramEnded{status}; }

using tql::testing::firstFrameShowing;
using tql::testing::frameShows;
using tql::testing::TempDir;

// Keeps what core reports on the status line and in boxes.
class StatusLog final : public core::Prompter {
public:
    // Keeps the first line only and drops the second. Boxes and status texts share one list, so
    // back() is the latest report of either kind.
    void message(std::string_view line1, std::string_view) override { lines.emplace_back(line1); }
    int askYesNo(std::string_view, std::string_view) override { return 0; }
    bool askPassword(std::uint16_t, core::CipherState&) override { return false; }
    void status(std::string_view text, core::StatusKind) override { lines.emplace_back(text); }
    void alertTone() override {}
    bool floppyReady(char) override { return true; }
    std::vector<std::string> lines;
};

// Every student's name, ID, section and score cells, for comparing classes.
std::string rosterText(const core::ClassBook& book)
{
    // One line per student, cells joined by bars. Row 0 after openClass() has the scores "|    60|
    // 77|" first, so a lost unsaved change or a shifted column shows up in a plain string
    // comparison.
    std::string all;
    for (int i = 0; i < book.roster.count(); ++i) {
        all += book.roster.getName(i) + "|" + book.roster.getId(i) + "|" + book.roster.getSection(i);
        for (int k = 0; k < book.columnCount(); ++k) all += "|" + book.roster.getScore(i, k);
        all += "\n";
    }
    return all;
}

// Each test gets its own directory, terminal and App, with the handlers installed and TMP pointing
// into that directory. The tests look for rescue files in dir/tmp and for the class's own file in
// dir.
class ErrorHandlingTest : public ::testing::Test {
protected:
    ErrorHandlingTest()
    {
        // The directory has to exist before a rescue can write there, and it starts empty, which
        // lets a test prove that no rescue was made.
        std::filesystem::create_directory(dir / "tmp");
        ::setenv("TMP", (dir / "tmp").c_str(), 1);
        // Set before any test can trigger an error; with a real exit the first emergency path
        // would take the whole test program with it.
        errors.setProcessExit(endByThrowing);
        errors.installErrorHandlers();
    }
    ~ErrorHandlingTest() override
    {
        ::unsetenv("TMP");
        // A raised SIGHUP or SIGTERM leaves a request that outlives the App. Left standing, it
        // would end the next test at its first key wait.
        platform::clearTerminationRequest();
    }

    platform::Services services()
    {
        // Starts from the session's services and swaps in the fixture's own files and drives, so
        // the App meets the same injected faults as the fixture's io. It runs while the member app
        // is being initialised, so files and drives must be declared before app.
        platform::Services s = session.services();
        s.files = &files;
        s.drives = &drives;
        return s;
    }

    // A class of `students` with scores in three of its 30 columns, saved as
    // dir/class.tql; then one score is changed and not saved.
    void openClass(int students) { openClass(students, app.book); }
    void openClass(int students, core::ClassBook& book)
    {
        // Also clears out whatever an earlier call left, so a test can call this once per pass of
        // a loop.
        book.makeNew(book.columnCount());
        for (int i = 0; i < students; ++i) {
            core::StudentRecord r(book.columnCount());
            r.setName(core::format("Student %03d", i));
            r.setId(core::format("%d", 5000 + i));
            r.setSection(core::format("%d", i % 4 + 1));
            // Scores run from 60 to 99 and then start over, right-aligned in six characters:
            // student 41 gets 60 + 41 % 40 = 61, stored as "    61".
            r.setScore(0, core::format("%6d", 60 + i % 40));
            r.setScore(4, "     B");
            r.setScore(29, "    95");
            book.roster.appendRow(r.bytes());
        }
        book.bookFile.path = dir / "class.tql";
        book.bookFile.onDisk.reset();  // bound by hand
        // A failed ASSERT leaves only this helper, not the test that called it; the test then
        // carries on with a class that was not saved.
        ASSERT_EQ(core::writeGradebook(io, book), 1);
        // The bytes on disk before the change below. Tests compare the file with them to show that
        // an emergency path left the user's own file alone.
        savedFile = dir.read("class.tql");
        // Column 1 is empty in the saved file, since only columns 0, 4 and 29 were filled, so
        // finding "    77" there proves that the unsaved change was written.
        book.roster.putScore(0, 1, "    77");
        book.markChanged();
    }

    // The gradebook file at path, loaded into a class of its own.
    core::ClassBook load(const std::string& path)
    {
        core::ClassBook loaded;
        // EXPECT and not ASSERT, because a function that returns a value cannot use ASSERT. After
        // a failed load the caller gets whatever class is there, and its own comparison will
        // probably fail as well.
        EXPECT_EQ(core::loadGradebookByName(io, loaded, path), 1) << path;
        return loaded;
    }

    // Runs an emergency path that ends the program; its exit status.
    template <class Path>
    int statusOf(Path&& path)
    {
        // Only ProgramEnded is caught; any other exception goes on to the test framework and fails
        // the test. A path that returns normally reaches the failure below, and -1 cannot be
        // mistaken for the expected status 5.
        try {
            path();
        } catch (const ProgramEnded& ended) {
            return ended.status;
        }
        ADD_FAILURE() << "the program did not end";
        return -1;
    }

    // The order of these members matters: each is built from the ones above it and destroyed
    // before them. The directory therefore outlives the App and the files in it, and services()
    // finds files and drives ready when app is built.
    TempDir dir;
    tql::testing::Session session;
    platform::PosixFileSystem posix;
    // Sits between the real files and the FileSystem the program uses, so injected errors take the
    // same way up as real ones. It counts the failures it injects, which is how the tests know how
    // often an operation was tried.
    platform::FaultyFileSystem faulty{posix};
    platform::FileSystem files{faulty};
    platform::FakeDrives drives;
    // Answers for core in the fixture's own loads and saves, so that setting up or checking a file
    // puts no core message on the session's terminal.
    core::SilentPrompter nobody;
    core::BookIo io{files, session.clock, drives, nobody};
    App app{session.tui, services()};
    ErrorHandling& errors = app.errors;
    std::string savedFile;
};

// ---------------------------------------------------------------- disk errors

TEST_F(ErrorHandlingTest, DiskErrorBoxRetriesAndThenFailsASaveOnAFullDisk)
{
    openClass(40);
    // Half the size of the saved file, so a full copy cannot fit and the save must fail partway,
    // on the retry as well.
    faulty.limitSpace(savedFile.size() / 2);
    // R retries and the disk is still full; X and Ctrl-C do nothing; c gives up.
    session.term.type("RX<Ctrl-c>c");
    // The save reports here and not on the terminal, so the box examined below can only come from
    // the error handling.
    StatusLog log;
    core::BookIo logged{files, session.clock, drives, log};

    EXPECT_EQ(core::saveGradebook(logged, app.book), -1);
    EXPECT_EQ(log.lines.back(), "FILE ERROR!");
    // A save given up halfway must leave the previous file byte for byte, and the class still
    // marked as changed.
    EXPECT_EQ(dir.read("class.tql"), savedFile);
    EXPECT_EQ(app.book.changed, 1);
    // Two disk errors, two boxes: the retry was made.
    EXPECT_EQ(faulty.injectedFailures(), 2);
    EXPECT_EQ(session.term.keysLeft(), 0u);

    // Searches the frames recorded so far, because by now the box has been answered and is no
    // longer on the screen.
    const tui::Screen* box = firstFrameShowing(session.term, "Drive not responding.");
    ASSERT_NE(box, nullptr);
    // Interior 6 x 32 at row 6, column 23, in the dialog colours.
    EXPECT_EQ(box->rowText(5).substr(22, 34), "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4[ DISK ERROR ]"
                                              "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
    // Rows and columns count from 0. The frame starts at row 5, column 22, so the interior begins
    // one further in each way and the bottom edge is at row 5 + 6 + 1 = 12.
    EXPECT_EQ(box->rowText(7).substr(27, 23), "  Drive not responding.");
    EXPECT_EQ(box->rowText(9).substr(27, 23), "    Press R to Retry.  ");
    EXPECT_EQ(box->rowText(10).substr(27, 23), "    Press C to Cancel. ");
    EXPECT_EQ(box->rowText(12).substr(22, 34), "\xC0" + std::string(32, '\xC4') + "\xD9");
    EXPECT_EQ(box->at(8, 30).attr, 0x30);
    // The picture is 9 x 36 for a frame of 8 x 34: the extra row and two columns take in the s
    // cells, which lie one row down and two columns to the right of the box.
    EXPECT_PICTURE(*box, (tql::testing::Picture{
        .row = 5, .column = 22,
        .text = {
            "┌─────────[ DISK ERROR ]─────────┐  ",
            "│                                │  ",
            "│      Drive not responding.     │  ",
            "│                                │  ",
            "│        Press R to Retry.       │  ",
            "│        Press C to Cancel.      │  ",
            "│                                │  ",
            "└────────────────────────────────┘  ",
            "                                    ",
        },
        .colours = {
            "dddddddddddddddddddddddddddddddddd..",
            "ddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddss",
            "..ssssssssssssssssssssssssssssssssss",
        }}));

    // Brings the terminal up to date first; otherwise the check could see an old frame that still
    // holds the box.
    session.tui.refresh();
    EXPECT_FALSE(session.term.shows("Drive not responding."));
}

TEST_F(ErrorHandlingTest, DiskErrorDuringARead)
{
    // One load of a good file with a read error injected. The keys must be used up exactly, so a
    // box too many or too few fails the case.
    struct Case {
        const char* what;
        int error;
        long times;
        const char* keys;
        int result;
        int failedReads;  // each answered in the box, when it is a disk error
    };
    const long forever = platform::FaultyFileSystem::kForever;
    const Case cases[] = {
        {"X does nothing, r retries and the read goes on", EIO, 1, "X<Ctrl-c>r", 1, 1},
        {"r retries into the same error, c makes the read fail", EIO, forever, "rc", -1, 2},
        // No box: a key asked for would find the script empty and fail the test.
        {"an ordinary error is the reader's to report", EACCES, forever, "", -1, 1},
    };
    openClass(12);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counter runs on through all cases, so each one compares the difference. In the
        // second case r makes a second read, which fails too, and c gives up: 2 failures.
        const long failuresBefore = faulty.injectedFailures();
        faulty.failReads({c.error, 0, c.times});
        session.term.type(c.keys);
        core::ClassBook loaded;
        EXPECT_EQ(core::loadGradebookByName(io, loaded, dir / "class.tql"), c.result);
        // Must come before the next pass, or an error set to last forever would still be in force
        // there.
        faulty.clearFaults();
        files.locks().releaseAll();  // each case a session of its own
        EXPECT_EQ(session.term.keysLeft(), 0u);
        EXPECT_EQ(faulty.injectedFailures() - failuresBefore, c.failedReads);
        // After a failed load the contents of loaded are not part of what is tested.
        if (c.result == 1) {
            EXPECT_EQ(loaded.roster.count(), 12);
        }
    }
}

// ---------------------------------------------------------------- floppy drives

TEST_F(ErrorHandlingTest, FloppyNotReadyUntilRetryAfterTheDoorIsClosed)
{
    // Three probes fail, the box comes; after Retry the third probe finds it ready.
    drives.failProbes(0, 5);
    // Enter alone is enough because the box opens with the cursor on Retry. Of the 5 failures the
    // first check uses 3, the retry uses the other 2, and the sixth probe succeeds.
    session.term.type("<Enter>");
    EXPECT_EQ(errors.checkFloppyReady('a'), 1);
    EXPECT_EQ(drives.probeCount(0), 6);

    const tui::Screen* box = firstFrameShowing(session.term, "Floppy Drive Not Ready.");
    ASSERT_NE(box, nullptr);
    // Interior 5 x 28 at row 7, column 24.
    EXPECT_NE(box->rowText(6).substr(23, 30).find("[ DISK ERROR ]"), std::string::npos);
    // Takes the full interior width of 28, so the blanks around the text are checked along with
    // it.
    EXPECT_EQ(box->rowText(8).substr(24, 28), "   Floppy Drive Not Ready.  ");
    EXPECT_EQ(box->rowText(10).substr(27, 9), "  Retry  ");
    EXPECT_EQ(box->rowText(10).substr(39, 10), "  Cancel  ");
    EXPECT_EQ(box->at(10, 28).attr, 0x7E);  // Retry under the cursor
    EXPECT_PICTURE(*box, (tql::testing::Picture{
        .row = 6, .column = 23,
        .text = {
            "┌───────[ DISK ERROR ]───────┐  ",
            "│                            │  ",
            "│   Floppy Drive Not Ready.  │  ",
            "│                            │  ",
            "│     Retry       Cancel     │  ",
            "│                            │  ",
            "└────────────────────────────┘  ",
            "                                ",
        },
        .colours = {
            "dddddddddddddddddddddddddddddd..",
            "ddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddss",
            "ddddcccccccccdddbbbbbbbbbbddddss",
            "ddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddss",
            "..ssssssssssssssssssssssssssssss",
        }}));
}

TEST_F(ErrorHandlingTest, FloppyCancelAndLettersThatAreNoFloppy)
{
    drives.setReady(1, false);
    // The first check uses Ctrl-C and Esc, the second Right and Enter. Each check probes 3 times
    // before its box, which gives the counts 3 and then 6.
    session.term.type("<Ctrl-c><Esc><Right><Enter>");
    EXPECT_EQ(errors.checkFloppyReady('B'), 0);  // Ctrl-C nothing, Esc cancels
    EXPECT_EQ(drives.probeCount(1), 3);
    EXPECT_EQ(errors.checkFloppyReady('b'), 0);  // the Cancel button
    EXPECT_EQ(drives.probeCount(1), 6);
    EXPECT_EQ(session.term.keysLeft(), 0u);

    // Letters other than A and B are refused without a probe and without a box: the total stays at
    // 6, and a box would find no key to read.
    for (char letter : {'C', 'x', '1', '\0'}) EXPECT_EQ(errors.checkFloppyReady(letter), 0) << letter;
    EXPECT_EQ(drives.probeCount(0) + drives.probeCount(1), 6);
    // A drive that is ready answers at the first probe, so the three tries are made only while it
    // fails.
    EXPECT_EQ(errors.checkFloppyReady('A'), 1);
    EXPECT_EQ(drives.probeCount(0), 1);
}

TEST_F(ErrorHandlingTest, CoresFloppyQuestionReachesTheFloppyCheck)
{
    // The prompter core asks is joined to the same App, so a question from core must end in the
    // box and probes of the tests above. With the drive ready the second question needs no key.
    UiPrompter prompter(app);
    drives.setReady(0, false);
    session.term.type("<Right><Enter>");  // Cancel
    EXPECT_FALSE(prompter.floppyReady('A'));
    EXPECT_TRUE(session.term.everShowed("Floppy Drive Not Ready."));
    EXPECT_EQ(drives.probeCount(0), 3);
    drives.setReady(0, true);
    EXPECT_TRUE(prompter.floppyReady('a'));
    EXPECT_EQ(session.term.keysLeft(), 0u);
}

// ---------------------------------------------------------------- Ctrl-C, Ctrl-Break

TEST_F(ErrorHandlingTest, CtrlCAndCtrlBreakDoNothing)
{
    // As signals: ignored (this test program would end here otherwise).
    for (int signal : {SIGINT, SIGQUIT, SIGTSTP}) std::raise(signal);
    // The three signals must not count as a request to terminate either, or the key waits below
    // would end the program.
    EXPECT_EQ(platform::terminationRequested(), 0);

    // As keys: neither typed into a field nor taken as an answer, nor as the
    // "any key" a choice field opens its list with or a screen waits for.
    session.term.type("ab<Ctrl-c>c<Enter><Ctrl-c><Right><Enter>");
    // Takes the first part of the script, up to the first Enter. The rest goes to the yes/no box,
    // where Right has to reach the second button although Ctrl-C came before it.
    tui::Form form(session.tui, {8, 20, 3, 30}, tui::KeyConvention::Form, "[ Test ]");
    tui::TextField& text = form.addText("FLD_name", 1, 2, 10);
    EXPECT_EQ(form.run(), tui::kEnteredLast);
    EXPECT_EQ(text.value(), "abc");
    EXPECT_EQ(yesNoBox(session.tui, "Save file first?"), 0);
    EXPECT_EQ(session.term.keysLeft(), 0u);

    session.term.type("<Ctrl-c><Ctrl-Shift-c><Enter>");
    tui::Form choices(session.tui, {8, 20, 3, 30}, tui::KeyConvention::Plain);
    tui::ChoiceField& type = choices.addChoice("FLD_type", 1, 2, 3, "Num,Let", "Num");
    EXPECT_EQ(choices.run(), tui::kEnteredLast);
    EXPECT_EQ(type.value(), "Num");
    // The list would show "Let" if it had opened. The field must pass over both forms of Ctrl-C
    // and let Enter leave it with its value as it was.
    EXPECT_FALSE(session.term.everShowed("Let"));

    session.term.type("<Ctrl-c>x");
    showKeyReference(app);
    // Had Ctrl-C closed the key reference, the x would still be waiting here.
    EXPECT_EQ(session.term.keysLeft(), 0u);
}

// ---------------------------------------------------------------- out of memory

TEST_F(ErrorHandlingTest, OutOfMemoryExitRunsOnceInItsOrder)
{
    openClass(25);
    // Taken before the exit runs, because the roster is given up during the rescue and cannot be
    // read afterwards.
    const std::string expected = rosterText(app.book);
    std::vector<std::string> steps;
    bool boxUpBeforeScreensWent = false;
    // An editor open on screen hands over its text first; memory runs out
    // again while it does.
    auto open = app.sync.handOver(
        [&] { steps.push_back(core::format("store, again: %d", errors.outOfMemoryExit())); });
    // Both hooks write to steps, so one comparison checks the whole order: the editor's text
    // first, then the screens, then the menu bar.
    errors.setShellHooks({
        .destroyScreens =
            [&] {
                steps.push_back("screens");
                // Refreshed inside the hook so that the terminal shows what is really drawn at
                // this moment, before the box is due.
                session.tui.refresh();
                boxUpBeforeScreensWent = session.term.shows("Out of memory!");
            },
        .destroyMenuBar = [&] { steps.push_back("menu"); },
    });
    session.term.type("<Enter>");  // OK on the rescue's message

    EXPECT_EQ(statusOf([&] { errors.outOfMemoryExit(); }), 5);
    // The call made from within the running rescue returned 0 and did not end the program or start
    // a second rescue; otherwise the steps would be missing or doubled.
    EXPECT_EQ(steps, (std::vector<std::string>{"store, again: 0", "screens", "menu"}));
    EXPECT_FALSE(boxUpBeforeScreensWent);
    // Still refused once the rescue is over. Only the throwing exit makes this visible, since a
    // real exit would not come back.
    EXPECT_EQ(errors.outOfMemoryExit(), 0);

    const tui::Screen* box = firstFrameShowing(session.term, "Out of memory!");
    ASSERT_NE(box, nullptr);
    // Interior 3 x 40 at row 6, column 18: a blank row, then the text.
    EXPECT_EQ(box->rowText(6).substr(18, 40), std::string(40, ' '));
    EXPECT_EQ(box->rowText(7).substr(18, 40), "     Out of memory! Saving data...      ");
    EXPECT_PICTURE(*box, (tql::testing::Picture{
        .row = 5, .column = 17,
        .text = {
            "┌────────────────────────────────────────┐  ",
            "│                                        │  ",
            "│     Out of memory! Saving data...      │  ",
            "│                                        │  ",
            "└────────────────────────────────────────┘  ",
            "                                            ",
        },
        .colours = {
            "dddddddddddddddddddddddddddddddddddddddddd..",
            "ddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddss",
            "..ssssssssssssssssssssssssssssssssssssssssss",
        }}));
    // Shown before the rescue's own message.
    const tui::Screen* saved = firstFrameShowing(session.term, "File Saved as SAVExxxx.TQL");
    ASSERT_NE(saved, nullptr);
    // Both pointers lead into the recorded frames, so the lower address stands for the earlier
    // frame.
    EXPECT_LT(box, saved);
    session.tui.refresh();
    EXPECT_FALSE(session.term.shows("Out of memory!"));

    // The roster has been released, while its contents live on in the rescue file and the class's
    // own file is unchanged.
    EXPECT_FALSE(app.book.roster.created());
    EXPECT_EQ(rosterText(load(dir / "tmp/save0.tql")), expected);
    EXPECT_EQ(dir.read("class.tql"), savedFile);
}

// The real thing: an allocation fails, the new-handler ends the program.
TEST_F(ErrorHandlingTest, OutOfMemoryEndsWithStatus5AndARescueFileThatLoads)
{
    openClass(300);
    // Puts the real exit back. EXPECT_EXIT waits for a child process to end with a status, which
    // an exception would not give it.
    errors.setProcessExit(nullptr);
    const std::string first = rosterText(app.book);
    // Runs in the child only. The keys, the failed allocation and the released roster are gone
    // with it, while the files it writes remain for the parent to check.
    auto runOutOfMemory = [&] {
        session.term.type("<Enter>");
        platform::AllocationFailure failure(0, 1);
        tql::testing::allocateFromTheHeap(100);
    };
    EXPECT_EXIT(runOutOfMemory(), ::testing::ExitedWithCode(5), "");
    // Another run in the same place takes another name.
    app.book.roster.putScore(299, 2, "    42");
    // The parent still has the whole class after the first child ended, so it can change the last
    // of the 300 students and make the second rescue differ from the first.
    const std::string second = rosterText(app.book);
    EXPECT_EXIT(runOutOfMemory(), ::testing::ExitedWithCode(5), "");

    // The first rescue is loaded after the second run, which shows that save0.tql was not
    // overwritten by it.
    EXPECT_EQ(rosterText(load(dir / "tmp/save0.tql")), first);
    EXPECT_EQ(rosterText(load(dir / "tmp/save1.tql")), second);
    EXPECT_EQ(dir.read("class.tql"), savedFile);
}

TEST_F(ErrorHandlingTest, OutOfMemoryDuringTheRescueStillEndsWithStatus5)
{
    openClass(10);
    errors.setProcessExit(nullptr);
    // Nothing can be had, not even for the rescue: every out-of-memory call
    // after the first must return at once, or this recurses until it crashes.
    EXPECT_EXIT(
        {
            platform::AllocationFailure failure(0, platform::AllocationFailure::kEvery);
            tql::testing::allocateFromTheHeap(100);
        },
        ::testing::ExitedWithCode(5), "");
    // No rescue file is asked for here, only that the file already on disk survives an attempt
    // that has no memory to work with.
    EXPECT_EQ(dir.read("class.tql"), savedFile);
}

// ---------------------------------------------------------------- fatal errors

TEST_F(ErrorHandlingTest, FatalErrorScreenTakesOnlyYOrN)
{
    // The keys up to the answer, whether that answer saves, and how many wrong keys sound a tone.
    // In the first case x, Up and 5 make 3 tones, but Up has no character to echo, so the line
    // ends in "x5Y".
    struct Case {
        const char* keys;
        bool saves;
        int beeps;
        const char* echoed;
    };
    const Case cases[] = {
        {"x<Up><Ctrl-c>5Y", true, 3, "x5Y"},  // Ctrl+C does nothing, not even a tone
        {"n", false, 0, "n"},
        {"<Enter>y", true, 1, "y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // Every case ends its program, so each gets a new terminal and App; only the files and
        // drives are shared with the fixture.
        tql::testing::Session fresh(c.keys);
        platform::Services services = fresh.services();
        services.files = &files;
        services.drives = &drives;
        App other{fresh.tui, services};
        ErrorHandling& handling = other.errors;
        handling.setProcessExit(endByThrowing);
        handling.installErrorHandlers();
        // Writes class.tql anew and renews savedFile, so an earlier case that saved does not
        // affect this one.
        openClass(8, other.book);

        EXPECT_EQ(statusOf([&] { handling.fatalToolkitError(3, 14, 7); }), 5);
        EXPECT_EQ(fresh.tone.count(1500), c.beeps);
        const tui::Screen& last = fresh.term.screen();
        EXPECT_EQ(last.rowText(0).substr(0, 62),
                  "An unrecoverable error has occurred.        pr:3  err:14  mp:7");
        // The prompt is 32 characters long and the echoed keys follow directly, the accepted
        // answer included.
        EXPECT_EQ(last.rowText(1).substr(0, 32 + std::string(c.echoed).size()),
                  "Attempt to save your data? [y/n]" + std::string(c.echoed));
        EXPECT_EQ(last.rowText(2), std::string(80, ' '));
        // Unlike the other emergency paths, a yes saves under the class's own name, so the change
        // is looked for in class.tql and not in TMP.
        if (c.saves)
            EXPECT_EQ(load(dir / "class.tql").roster.getScore(0, 1), "    77");
        else
            EXPECT_EQ(dir.read("class.tql"), savedFile);
    }
}

// ---------------------------------------------------------------- non-disk errors

TEST_F(ErrorHandlingTest, NonDiskCriticalErrorRescuesTheChangesAndEnds)
{
    openClass(6);
    const std::string expected = rosterText(app.book);
    session.term.type("<F1><Enter>");  // any key; OK on the rescue's message
    EXPECT_EQ(statusOf([&] { errors.nonDiskCriticalError(); }), 5);
    EXPECT_EQ(session.term.keysLeft(), 0u);

    const tui::Screen* box = firstFrameShowing(session.term, "A non-disk critical error");
    ASSERT_NE(box, nullptr);
    // Interior 5 x 32 at row 6, column 23.
    EXPECT_NE(box->rowText(5).find("[ SYSTEM ERROR ]"), std::string::npos);
    EXPECT_EQ(box->rowText(7).substr(26, 25), "A non-disk critical error");
    EXPECT_EQ(box->rowText(8).substr(26, 29), "has interrupted TALLYQUILL.  ");
    EXPECT_EQ(box->rowText(9).substr(26, 27), "Press any key to terminate.");
    // The lower left corner: an interior of 5 rows from row 6 puts the bottom edge at row 11.
    EXPECT_EQ(box->rowText(11)[22], '\xC0');
    EXPECT_PICTURE(*box, (tql::testing::Picture{
        .row = 5, .column = 22,
        .text = {
            "┌────────[ SYSTEM ERROR ]────────┐  ",
            "│                                │  ",
            "│   A non-disk critical error    │  ",
            "│   has interrupted TALLYQUILL.  │  ",
            "│   Press any key to terminate.  │  ",
            "│                                │  ",
            "└────────────────────────────────┘  ",
            "                                    ",
        },
        .colours = {
            "dddddddddddddddddddddddddddddddddd..",
            "ddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddss",
            "..ssssssssssssssssssssssssssssssssss",
        }}));
    // The rescue's message must come only after a key has been pressed, so it may not share a
    // frame with this box.
    EXPECT_FALSE(frameShows(*box, "File Saved as"));
    EXPECT_TRUE(session.term.everShowed("File Saved as SAVExxxx.TQL"));
    EXPECT_EQ(rosterText(load(dir / "tmp/save0.tql")), expected);
}

// The FileSystem's hook hears a printer named as a file fail (/dev/full fails
// every write as a printer out of paper does): that is the call.
TEST_F(ErrorHandlingTest, APrinterNamedAsAFileThatFailsIsANonDiskCriticalError)
{
    openClass(4);
    const std::string expected = rosterText(app.book);
    // Opening succeeds; the error comes only when data reaches the device. The write may be held
    // back until the flush, so both calls are inside statusOf().
    auto printer = files.open("/dev/full", platform::OpenMode::Append);
    ASSERT_TRUE(printer);
    session.term.type("x<Enter>");  // any key; OK on the rescue's message
    EXPECT_EQ(statusOf([&] {
                  printer->write("TALLYQUILL    File: class.tql\r\n");
                  printer->flush();
              }),
              5);
    printer->discard();  // the program would have ended: nothing more is sent
    EXPECT_TRUE(session.term.everShowed("A non-disk critical error"));
    // A failing printer must not be offered the Retry and Cancel of a disk.
    EXPECT_FALSE(session.term.everShowed("Drive not responding."));
    EXPECT_EQ(rosterText(load(dir / "tmp/save0.tql")), expected);
}

TEST_F(ErrorHandlingTest, NonDiskCriticalErrorWithNothingToSave)
{
    openClass(6);
    // With no changes there is nothing to rescue, so one key for the box is enough and no OK is
    // waited for.
    app.book.changed = 0;
    session.term.type("q");
    EXPECT_EQ(statusOf([&] { errors.nonDiskCriticalError(); }), 5);
    EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp"));
}

// ---------------------------------------------------------------- SIGHUP, SIGTERM

TEST_F(ErrorHandlingTest, TerminationSavesTheChangesWithoutAsking)
{
    openClass(30);
    std::string typed;
    // The score still in an editor goes to the roster first.
    auto open = app.sync.handOver([&] {
        app.book.roster.putScore(3, 7, "    88");
        // Recorded after the late score is stored, so the comparison below fails if the rescue was
        // written before the editor handed over its text.
        typed = rosterText(app.book);
    });
    // Arriving while no key is awaited, it waits for the next key wait.
    std::raise(SIGTERM);
    session.term.type("<Right><Enter>");
    EXPECT_EQ(statusOf([&] { yesNoBox(session.tui, "Save file first?"); }), 5);
    // One key wait took Right before the program ended; Enter, which would have answered the box,
    // is untouched.
    EXPECT_EQ(session.term.keysLeft(), 1u);  // nothing more was waited for
    EXPECT_FALSE(session.term.everShowed("File Saved as"));

    core::ClassBook rescued = load(dir / "tmp/save0.tql");
    EXPECT_EQ(rescued.roster.getScore(3, 7), "    88");
    EXPECT_EQ(rosterText(rescued), typed);
    EXPECT_EQ(dir.read("class.tql"), savedFile);
}

TEST_F(ErrorHandlingTest, EveryEmergencyExitLetsGoOfTheGradebooksLock)
{
    // The two paths take different keys: the termination rescue asks nothing, the critical error
    // wants any key and then OK. Typing both keys on every pass covers either.
    const std::function<void()> exits[] = {
        [&] { errors.terminationRescue(SIGTERM); },
        [&] { errors.nonDiskCriticalError(); },
    };
    for (const auto& exit : exits) {
        openClass(3);
        // Taken by hand, since openClass() writes the file without going through a load that would
        // bind it to this session.
        ASSERT_EQ(files.locks().acquire(dir / "class.tql", session.clock.now()), platform::LockResult::Taken);
        session.term.type("x<Enter>");
        EXPECT_EQ(statusOf(exit), 5);
        // Checks the lock file on disk as well as the session's own record, because others sharing
        // the directory see only the file.
        EXPECT_FALSE(dir.has(".~lock.class.tql#"));
        EXPECT_FALSE(files.locks().holds(dir / "class.tql"));
    }
}

TEST_F(ErrorHandlingTest, TerminationWithNothingToSave)
{
    openClass(3);
    app.book.changed = 0;
    std::raise(SIGHUP);
    session.term.type("x");
    // The request was raised before this wait, and the wait is where it takes effect.
    EXPECT_EQ(statusOf([&] { session.tui.readKey(); }), 5);
    EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp"));
}

// As on the opening screen or after a load that failed (out of memory
// included): the start-up's empty class, marked changed, bound to no file.
TEST_F(ErrorHandlingTest, NoEmergencyExitRescuesWhenNoClassIsOpen)
{
    // Each exit takes the handler as an argument, because every pass builds its own App.
    const std::function<void(ErrorHandling&)> exits[] = {
        [](ErrorHandling& e) { e.outOfMemoryExit(); },
        [](ErrorHandling& e) { e.terminationRescue(SIGHUP); },
        [](ErrorHandling& e) { e.nonDiskCriticalError(); },
    };
    for (const auto& exit : exits) {
        tql::testing::Session fresh("x");
        platform::Services services = fresh.services();
        services.files = &files;
        services.drives = &drives;
        App other{fresh.tui, services};
        ErrorHandling& handling = other.errors;
        handling.setProcessExit(endByThrowing);
        handling.installErrorHandlers();
        // The class exists but has no path. A rescue that looked only at the changed mark would
        // write out an empty class here.
        ASSERT_TRUE(other.book.makeNew(30));
        EXPECT_EQ(statusOf([&] { exit(handling); }), 5);
        EXPECT_FALSE(fresh.term.everShowed("File Saved as"));
        EXPECT_FALSE(fresh.term.everShowed("FILE ERROR!"));
    }
    // openClass() was not called, so the directory must hold nothing but the tmp made by the
    // fixture.
    EXPECT_EQ(dir.listing(), "tmp");
    EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp"));
}

TEST_F(ErrorHandlingTest, HangUpWhileTheDiskErrorBoxWaits)
{
    openClass(30);
    const std::string expected = rosterText(app.book);
    // A single failure: it brings up the box, and the rescue that follows can then write normally.
    faulty.failWrites({EIO, 0, 1});
    session.term.type("x");
    EXPECT_EQ(statusOf([&] {
                  // Raised before the save, which waits for no key until the box appears; the
                  // request is therefore taken up there, in the middle of the save.
                  std::raise(SIGHUP);
                  core::saveGradebook(io, app.book);
              }),
              5);
    EXPECT_TRUE(session.term.everShowed("Drive not responding."));
    EXPECT_EQ(rosterText(load(dir / "tmp/save0.tql")), expected);
    EXPECT_EQ(dir.read("class.tql"), savedFile);
}

TEST_F(ErrorHandlingTest, DiskErrorsFailAtOnceWhileTheTerminationRescueRuns)
{
    openClass(5);
    // Every write fails, the rescue's own included. A box at that point would wait for an answer
    // from a user who may already be gone.
    faulty.failWrites({EIO, 0, platform::FaultyFileSystem::kForever});
    std::raise(SIGTERM);
    session.term.type("x");
    // No box and no key: the rescue fails quietly and the program still ends.
    EXPECT_EQ(statusOf([&] { session.tui.readKey(); }), 5);
    EXPECT_FALSE(session.term.everShowed("Drive not responding."));
    // The x went to the wait that noticed the request, so the rescue itself read nothing.
    EXPECT_EQ(session.term.keysLeft(), 0u);
    EXPECT_EQ(dir.read("class.tql"), savedFile);
}

}  // namespace
}  // namespace tql::ui
