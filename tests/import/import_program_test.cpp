/*
 * Runs the text file import through its screens on a headless terminal, then checks the frames
 * that were shown and the files that are left. A test writes its files, types the whole script of
 * keys in advance, and calls runImport with the fixture's terminal, file layer, clock and heap;
 * the gradebook is then loaded back through the gradebook reader. Disk failures are set on the
 * faulty file system before the run. A terminal keeps its frames, so a test that runs the import
 * more than once makes a new session for each further run.
 */
#include "import/import_program.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../tui/test_support.hpp"
#include "../ui/frames.hpp"
#include "core/record_file.hpp"
#include "core/sample_class.hpp"
#include "gradebook_fixture.hpp"
#include "import/append_target.hpp"
#include "import/gradebook_output.hpp"
#include "import/import_screens.hpp"
#include "platform/file_lock.hpp"

namespace tql::import {
namespace {

using tql::testing::frameIndexShowing;

using testing::trimmedRight;

unsigned modeOf(const std::string& path)
{
    struct stat st{};
    ::stat(path.c_str(), &st);
    // The mask keeps the permission bits with the set-ID and sticky bits and drops the file type,
    // so the result compares directly with a value such as 0640.
    return st.st_mode & 07777;
}

// These functions look at the text of a path alone, so none of the files has to exist.
TEST(GradebookName, EndsInDotTqlInAnyCaseAndGivesTheNoteFileBesideIt)
{
    for (const char* name : {"class.tql", "CLASS.TQL", "terms.v2/Class.Tql"})
        EXPECT_TRUE(isGradebookName(name)) << name;
    // The extension has to end the whole path: one in the middle, or one on a directory, does not
    // make a gradebook name.
    for (const char* name : {"class", "class.txt", "class.tql.bak", "terms.tql/class", "terms.tql\\class"})
        EXPECT_FALSE(isGradebookName(name)) << name;
    for (const char* name : {"class.tql", "a.tql", "terms/c.tql"}) EXPECT_TRUE(hasBaseName(name)) << name;
    // A name that starts with a dot has no base name, even with more text before the extension, as
    // in ".hidden.tql".
    for (const char* name : {".tql", "terms/.tql", ".hidden.tql", ""}) EXPECT_FALSE(hasBaseName(name)) << name;
    // The last letter changes and keeps its case, so "CLASS.TQL" gives "CLASS.TQN". The dot in the
    // directory's name is left alone.
    EXPECT_EQ(notePathOf("terms.v2/class.tql"), "terms.v2/class.tqn");
    EXPECT_EQ(notePathOf("CLASS.TQL"), "CLASS.TQN");
}

// tqlimport on the headless terminal over the test's directory.
class ImportRunTest : public testing::GradebookTest {
protected:
    // The order of these three members matters: the console takes the session's terminal and the
    // heap takes the console, and members are built in the order they are declared.
    tql::testing::Session s;
    HeapConsole console{stderr, &s.term};
    ImportHeap heap{console};

    // The whole run with these keys; its exit status.
    int run(std::string_view keys)
    {
        // The keys are queued before the run starts, so the script must also hold those that close
        // the last box.
        s.term.type(keys);
        ImportServices services{s.tui, files, drives, clock, heap};
        return runImport(services);
    }
    // The keys that name the text file and the gradebook (typed in front of
    // the ".tql" the gradebook's field starts with) on the main screen.
    std::string names(const std::string& text, const std::string& book) const
    {
        return dir / text + "<Tab>" + dir / book + "<Enter>";
    }
    // Searches all the frames of the run, so it also finds a box that has been closed since.
    bool showed(std::string_view text) const { return frameIndexShowing(s.term, text) >= 0; }
};

TEST_F(ImportRunTest, AUtf8ClassListBecomesANewGradebookWithItsNoteFile)
{
    // Saved as UTF-8, the last line without a line end; the marker line is
    // typed in the editor, above the first student.
    dir.write("list.txt",
              "M\xC3\xBCller, Jos\xC3\xA9         1001 1\r\n"
              "N\xC3\xBA\xC3\xB1" "ez, Ana           1002 2\r\n"
              "Smith, Bob           1003 3");
    // Twenty n, a blank, four i, a blank and one s make 27 columns, which lie exactly over
    // "Müller, José" with its padding, "1001" and "1".
    const std::string marker = std::string(20, 'n') + " iiii s";
    // In the editor, Enter pushes the first student down a line and Up goes back to the empty
    // line, where the marker is typed. Esc and Enter then choose "Do it", and the last Enter
    // closes what follows.
    EXPECT_EQ(run(names("list.txt", "class") + "<Enter><Up>" + marker + "<Esc><Enter>" + "<Enter>"), 0);

    // The accents keep their columns on screen: one character each.
    const int editor = frameIndexShowing(s.term, marker);
    // Has to stop the test on failure, since the index is used to pick a frame in the next line.
    ASSERT_GE(editor, 0);
    const tui::Screen& shown = s.term.frames()[static_cast<std::size_t>(editor)];
    // The screen holds code page 437, one byte for each character, so 27 bytes are the 27 columns
    // of the marker. If the two UTF-8 bytes of an accent were shown as two characters, the ID
    // would stand too far right.
    EXPECT_EQ(shown.rowText(9).substr(0, 27), "M\x81ller, Jos\x82         1001 1");
    EXPECT_EQ(shown.rowText(10).substr(0, 27), "N\xA3\xA4" "ez, Ana           1002 2");

    EXPECT_EQ(roster("class.tql"),
              (std::vector<std::string>{"M\x81ller, Jos\x82|1001| 1", "N\xA3\xA4" "ez, Ana|1002| 2", "Smith, Bob|1003| 3"}));
    EXPECT_EQ(dir.read("class.tqn"), "\x1F\x0F");
    EXPECT_TRUE(showed(kThankYou));
    EXPECT_TRUE(s.tui.insertMode()) << "the run starts inserting";
    // No hidden file, such as a lock, a journal or a temporary one, may stay behind after the run.
    EXPECT_EQ(dir.hiddenNames(), "");
}

// A Ctrl-Z is a control byte like any other: a blank on screen and in the
// gradebook, inside a line or where a DOS editor left one at the end.
TEST_F(ImportRunTest, ACtrlZInAClassListIsABlankAndEveryStudentIsImported)
{
    // DOS programs take a Ctrl-Z for the end of a text, which would lose Clark and Dunn here. As a
    // blank it also keeps Baker's ID in its column, and the one on the last line leaves a blank
    // line, which makes no student.
    dir.write("list.txt",
              "nnnnnnnnnn iiii\r\n"
              "Adams, Ann 1001\r\n"
              "Baker,\x1A" "Bob 1002\r\n"
              "Clark, Cy  1003\r\n"
              "Dunn, Di   1004\r\n\x1A");
    EXPECT_EQ(run(names("list.txt", "class") + "<Esc><Enter>" + "<Enter>"), 0);
    EXPECT_TRUE(showed("Baker, Bob 1002"));
    EXPECT_EQ(roster("class.tql"), (std::vector<std::string>{"Adams, Ann|1001|  ", "Baker, Bob|1002|  ",
                                                             "Clark, Cy|1003|  ", "Dunn, Di|1004|  "}));
}

TEST_F(ImportRunTest, AReadErrorInTheTextIsReportedAndTheImportGoesOnWithWhatWasRead)
{
    dir.write("list.txt", "nnnn\nAnne\nBill\n");
    // The first read succeeds and the second fails once. The file is small enough to come whole
    // with the first block, so both students are still expected.
    faulty.failReads({.error = EIO, .skip = 1, .times = 1});  // after the first block
    // One Enter more than in a run without trouble: it closes the error box before the editor
    // opens.
    EXPECT_EQ(run(names("list.txt", "class") + "<Enter>" + "<Esc><Enter>" + "<Enter>"), 0);
    const int error = frameIndexShowing(s.term, "File read error.");
    ASSERT_GE(error, 0);
    // The search starts at the frame with the error, so the editor has to appear after it.
    EXPECT_GT(frameIndexShowing(s.term, "Press F1 for Help", static_cast<std::size_t>(error)), error);
    EXPECT_EQ(roster("class.tql"), (std::vector<std::string>{"Anne||  ", "Bill||  "}));
}

TEST_F(ImportRunTest, EveryRefusedNameOrFileHasItsMessageAndTheMainScreenAgain)
{
    dir.write("list.txt", "nnnn\nJoe\n");
    // Exactly as many bytes as the limit, which is already too many: a text has to be shorter than
    // the limit.
    dir.write("big.txt", std::string(kTextFileLimit, 'x'));
    dir.write("notes.tql", "not a gradebook\r\n");
    struct Case {
        std::string keys;
        std::string_view message;
    };
    // In the first case the four Del keys remove the ".tql" the field starts with, so that another
    // extension can be typed. The file "notes.tql" exists, so its second Enter picks Append, and
    // the refusal comes after that question.
    const Case cases[] = {
        {dir / "list.txt" + "<Tab><Del><Del><Del><Del>" + dir / "class.txt<Enter>", "File extension must be .TQL!"},
        {dir / "missing.txt" + "<Tab>" + dir / "class<Enter>", "Unable to open text file"},
        {dir.path().string() + "<Tab>" + dir / "class<Enter>", "Unable to open text file"},
        {dir / "big.txt" + "<Tab>" + dir / "class<Enter>", "Text file is too big. Cut it up and append."},
        {dir / "list.txt" + "<Tab>" + dir / "no/such/class<Enter>", "Unable to create TALLYQUILL file"},
        {dir / "list.txt" + "<Tab>" + dir / "notes<Enter><Enter>", "This is not a TALLYQUILL file."},
        // The field as it starts: ".tql" alone names no file.
        {dir / "list.txt" + "<Tab>" + dir.path().string() + "/<Enter>", "Invalid filename"},
    };
    const std::string before = dir.listing();
    for (const Case& c : cases) {
        // A session of its own for each case, so that a message found in the frames cannot be one
        // from an earlier case.
        tql::testing::Session one;
        HeapConsole quiet(stderr, &one.term);
        ImportHeap ownHeap(quiet);
        one.term.type(c.keys + "<Enter>" + "<Esc><Enter>");
        ImportServices services{one.tui, files, drives, clock, ownHeap};
        EXPECT_EQ(runImport(services), 0) << c.message;
        // The main screen was also shown before the message, so the check below searches from the
        // frame after it; from the start it would find the first showing and prove nothing.
        const int message = frameIndexShowing(one.term, c.message);
        ASSERT_GE(message, 0) << c.message;
        // After OK the main screen is back, then Esc ends the program.
        EXPECT_GT(frameIndexShowing(one.term, "Import from text file:", static_cast<std::size_t>(message) + 1), message);
        EXPECT_TRUE(one.term.shows(kThankYou)) << c.message;
        EXPECT_EQ(dir.listing(), before) << c.message;
    }
}

TEST_F(ImportRunTest, EscOnTheMainScreenEndsWithThanksAndNothingWritten)
{
    EXPECT_EQ(run("<Esc><Enter>"), 0);
    EXPECT_TRUE(s.term.shows(kThankYou));
    EXPECT_EQ(dir.listing(), "");
}

TEST_F(ImportRunTest, AppendingKeepsAGradebookOfTqlWholeAndAddsTheStudentsAfterIt)
{
    core::ClassBook sample = core::sampleClass(dir.path().string());
    const std::string old = saved(sample);
    dir.write("class.tql", old);
    dir.write("list.txt", "nnnnnnnnnnnn iiii s\nNew, Student 9001 2\nOther, One   9002 3\n");

    // The gradebook exists, so a question comes before the editor. Enter takes its first choice,
    // Append.
    EXPECT_EQ(run(names("list.txt", "class") + "<Enter>" + "<Esc><Enter>" + "<Enter>"), 0);  // Append, Do it
    EXPECT_TRUE(showed(kAlreadyExists));
    const std::string appended = dir.read("class.tql");
    // Gives how many of the old bytes an append leaves alone. What lies after them is the end of
    // the file, which has to make way for the new students.
    const AppendTarget target = inspectAppendTarget(old);
    EXPECT_EQ(appended.substr(0, target.keptBytes), old.substr(0, target.keptBytes)) << "the old bytes as they were";

    const core::ClassBook before = loaded(old);
    const core::ClassBook after = loaded(appended);
    // Stops the test if the count is wrong, because the rows below are read by index up to the
    // last new one.
    ASSERT_EQ(after.roster.count(), before.roster.count() + 2);
    for (int i = 0; i < before.roster.count(); ++i) {
        // Both ranges are given with their ends, so rows of different length count as different
        // and are not compared past the shorter one.
        const auto a = before.roster.row(i), b = after.roster.row(i);
        EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end())) << "row " << i;
    }
    EXPECT_EQ(trimmedRight(after.roster.getName(before.roster.count())), "New, Student");
    EXPECT_EQ(after.roster.getSection(before.roster.count() + 1), " 3");
    EXPECT_EQ(after.columnCount(), before.columnCount());
    EXPECT_EQ(dir.read("class.tqn"), "\x1F\x0F") << "an empty note file where there was none";

    // A note file that is there is left as it is.
    dir.write("class.tqn", "\x1F" "class note\x0F");
    tql::testing::Session again;
    again.term.type(names("list.txt", "class") + "<Enter><Esc><Enter><Enter>");
    ImportServices services{again.tui, files, drives, clock, heap};
    EXPECT_EQ(runImport(services), 0);
    // Four more than at first: the same list was appended twice, and the screens do not look for
    // students who are there already, as the import with --csv does.
    EXPECT_EQ(loaded(dir.read("class.tql")).roster.count(), before.roster.count() + 4);
    EXPECT_EQ(dir.read("class.tqn"), "\x1F" "class note\x0F");
}

TEST_F(ImportRunTest, OverwriteThenCancelLeavesTheOldFileAndDoItReplacesItKeepingItsMode)
{
    core::ClassBook sample = core::sampleClass(dir.path().string());
    const std::string old = saved(sample);
    dir.write("class.tql", old);
    dir.write("class.tqn", "\x1Fold notes\x0F");
    ::chmod((dir / "class.tql").c_str(), 0640);
    dir.write("list.txt", "nnnnnnnnnnnn iiii s\nNew, Student 9001 2\n");
    // Taken after the gradebook, its notes and the list are written, so that a cancelled run can
    // be compared with it.
    const std::string listing = dir.listing();

    // Overwrite, then Cancel in the ready box.
    EXPECT_EQ(run(names("list.txt", "class") + "<Right><Enter>" + "<Esc><Right><Enter>" + "<Enter>"), 0);
    EXPECT_EQ(dir.read("class.tql"), old);
    EXPECT_EQ(dir.read("class.tqn"), "\x1Fold notes\x0F");
    EXPECT_EQ(dir.listing(), listing) << "nothing made, nothing left behind";

    // Overwrite, then Do it: a new gradebook of the list alone.
    tql::testing::Session again;
    again.term.type(names("list.txt", "class") + "<Right><Enter><Esc><Enter><Enter>");
    ImportServices services{again.tui, files, drives, clock, heap};
    EXPECT_EQ(runImport(services), 0);
    // The old students are gone: overwriting makes the gradebook from the list alone.
    EXPECT_EQ(roster("class.tql"), std::vector<std::string>{"New, Student|9001| 2"});
    EXPECT_TRUE(dir.read("class.tql").starts_with("#TQL data file: Version Number\r\n300\r\n#Parameter Settings\r\n"));
    // The mode was set to 0640 above and has to be carried over to the new file, or replacing a
    // gradebook would change who can read it.
    EXPECT_EQ(modeOf(dir / "class.tql"), 0640u);
    // The new gradebook starts with an empty note file, since the old notes belong to other
    // students. The old ones move to the .bkn file.
    EXPECT_EQ(dir.read("class.tqn"), "\x1F\x0F");
    EXPECT_EQ(dir.read("class.bkn"), "\x1Fold notes\x0F") << "the replaced gradebook's notes are kept";
}

// Refused before the editor opens, so that nobody edits a list that cannot be written. Each case
// stands for another reason, and the file must keep its bytes each time.
TEST_F(ImportRunTest, AGradebookThatCannotTakeTheStudentsIsRefusedBeforeTheEditor)
{
    core::ClassBook sample = core::sampleClass(dir.path().string());
    sample.cipher.turnOn("SECRET");
    const std::string protectedFile = saved(sample);
    std::vector<ImportedRecord> full(core::kMaxStudents, recordOf({"Student", "1", " 1"}));
    const std::string fullFile = newFileWith(full);
    // A sound, empty gradebook with one line after its end: the students could not be put in front
    // of the end without deciding what that line is.
    const std::string tail = newFileWith({}) + "trailing line\r\n";
    struct Case {
        std::string bytes;
        std::string message;
        bool unsaved = false;  // tql has changes to it that it has not saved: their journal is there
    };
    const Case cases[] = {
        {protectedFile, "A password-protected file can't be appended."},
        {tail, "The file does not end like a TALLYQUILL file."},
        {fullFile, tooManyStudentsMessage(0)},
        {newFileWith({}), "open it in tql first.", true},
    };
    dir.write("list.txt", "nnnn\nJoe\n");
    for (const Case& c : cases) {
        dir.write("class.tql", c.bytes);
        // Clears the journal before each case, so that a file is refused for its own reason and
        // not for unsaved changes. Removing a file that is not there is no error.
        std::filesystem::remove(dir / ".class.tql.journal");
        if (c.unsaved) dir.write(".class.tql.journal", "the changes");
        tql::testing::Session one;
        // Append, then OK to each line of the refusal.
        one.term.type(names("list.txt", "class") + "<Enter>" + (c.unsaved ? "<Enter><Enter>" : "<Enter>") + "<Esc><Enter>");
        ImportServices services{one.tui, files, drives, clock, heap};
        EXPECT_EQ(runImport(services), 0);
        EXPECT_GE(frameIndexShowing(one.term, c.message), 0) << c.message;
        // The help line belongs to the editor, so its absence from all frames shows that the
        // editor never opened.
        EXPECT_LT(frameIndexShowing(one.term, "Press F1 for Help"), 0) << "no editor: " << c.message;
        EXPECT_EQ(dir.read("class.tql"), c.bytes) << c.message;
        EXPECT_FALSE(dir.has("class.tqn"));
    }
}

TEST_F(ImportRunTest, MoreStudentsThanFitGoBackToTheEditorUntilLinesGo)
{
    // One place short of full, so that of the two students in the list one fits.
    std::vector<ImportedRecord> records(core::kMaxStudents - 1, recordOf({"Student", "1", " 1"}));
    const std::string old = newFileWith(records);
    dir.write("class.tql", old);
    dir.write("list.txt", "nnnn\nAnne\nBill\n");
    const std::string tooMany = tooManyStudentsMessage(1);

    // Do it is refused, nothing is written, and the editor is back: Bill's
    // line goes, and Do it again.
    bool refused = false;
    // Called when the typed keys have run out. Returning true means more keys were typed and the
    // run goes on; the flag makes the second call return false, so the script ends and the run
    // cannot loop.
    s.term.onScriptEnd([&](tui::HeadlessTerminal& term) {
        if (refused) return false;
        refused = true;
        EXPECT_EQ(dir.read("class.tql"), old);
        EXPECT_TRUE(term.shows("Press F1 for Help"));
        // Two steps down from the marker line is Bill's line, and Ctrl-Del removes it. Esc and
        // Enter choose "Do it" again, this time with one student for the one place.
        term.type("<Down><Down><Ctrl-Del><Esc><Enter>" "<Enter>");
        return true;
    });
    EXPECT_EQ(run(names("list.txt", "class") + "<Enter>" + "<Esc><Enter>" + "<Enter>"), 0);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(showed(tooMany));
    const core::ClassBook after = loaded(dir.read("class.tql"));
    // Exactly full: the last free place may be used.
    ASSERT_EQ(after.roster.count(), core::kMaxStudents);
    EXPECT_EQ(trimmedRight(after.roster.getName(core::kMaxStudents - 1)), "Anne");
}

TEST_F(ImportRunTest, ADiskThatFailsWhileTheGradebookIsWrittenLeavesTheOldOne)
{
    core::ClassBook sample = core::sampleClass(dir.path().string());
    const std::string old = saved(sample);
    dir.write("class.tql", old);
    dir.write("list.txt", "nnnn\nJoe\n");
    // Set after the old gradebook and the list are on the disk, so the limit strikes the import's
    // own writing and not the preparation.
    faulty.limitSpace(200);
    EXPECT_EQ(run(names("list.txt", "class") + "<Enter>" + "<Esc><Enter>" + "<Enter>" + "<Enter>"), 0);
    // Where the disk gives out, the record file says so (while writing, or
    // when the last bytes go at the close).
    EXPECT_TRUE(showed("A file error has occured") || showed("Unable to close file"));
    // The old file is whole although writing had begun, and the hidden files of the attempt are
    // gone too.
    EXPECT_EQ(dir.read("class.tql"), old);
    EXPECT_EQ(dir.hiddenNames(), "");
    EXPECT_FALSE(dir.has("class.tqn")) << "no note file for an import that did not happen";
}

// What the record file calls a file it cannot open is, to the import, a
// gradebook it cannot create.
TEST_F(ImportRunTest, AGradebookThatCannotBeOpenedForWritingIsOneTheImportCannotCreate)
{
    // Records each message as one string, with a bar between its two lines, so that the test can
    // compare all that was said, in order. Its answers to questions are fixed.
    struct Told final : core::Prompter {
        std::vector<std::string> lines;
        void message(std::string_view line1, std::string_view line2) override
        {
            lines.push_back(std::string(line1) + (line2.empty() ? "" : "|" + std::string(line2)));
        }
        int askYesNo(std::string_view, std::string_view) override { return 0; }
        bool askPassword(std::uint16_t, core::CipherState&) override { return false; }
        void status(std::string_view, core::StatusKind) override {}
        void alertTone() override {}
        bool floppyReady(char) override { return true; }
    } told;
    const std::vector<ImportedRecord> joe{recordOf({"Joe", "1", " 1"})};
    faulty.failOpens({.error = EACCES});
    // Returns -1 on failure, where the fixture's helper expects 1 for a gradebook that was
    // written.
    EXPECT_EQ(writeStudents(files, drives, told, dir / "class.tql", Target::NewFile, joe), -1);
    // One message and no more: the record file's own wording must not reach the user as well.
    EXPECT_EQ(told.lines, (std::vector<std::string>{"Unable to create TALLYQUILL file"}));
    EXPECT_FALSE(dir.has("class.tql"));
}

// The usual way, a new file put in the place of the old one, would leave the other name on the old
// contents. Writing in place avoids that but can damage the file, so a copy is made first and must
// survive a failure.
TEST_F(ImportRunTest, AGradebookWrittenInPlaceThatFailsIsKeptWholeInItsCopyAndSaysWhere)
{
    // Two names for one file: the file is written in place after a copy.
    core::ClassBook sample = core::sampleClass(dir.path().string());
    const std::string old = saved(sample);
    dir.write("class.tql", old);
    std::filesystem::create_hard_link(dir / "class.tql", dir / "also.tql");
    dir.write("list.txt", "nnnn\nJoe\n");
    faulty.limitSpace(old.size() + 300);  // room for the copy and its record, not for the new file
    // Three Enters close the lines of the error report and the last one ends the run.
    EXPECT_EQ(run(names("list.txt", "class") + "<Right><Enter>" + "<Esc><Enter>" + "<Enter><Enter><Enter>" + "<Enter>"), 0);
    ASSERT_TRUE(showed("The old file is kept as"));
    // The copy is what the user has left when the gradebook itself is half written, so it must
    // match the old file byte for byte.
    EXPECT_EQ(dir.read("class.tql.copy"), old);
    EXPECT_FALSE(dir.has("class.tqn"));
}

TEST_F(ImportRunTest, AGradebookOpenInTqlIsNotWrittenAndTqlCannotOpenOneBeingImported)
{
    // tql, another program: a file layer of its own, run by ann on the school's machine.
    platform::FileSystem tql{faulty};
    tql.locks().setIdentity({100, "ann", "school", clock.now()});
    files.locks().setProcessProbe([](long pid, std::int64_t) { return pid == 100; });
    core::ClassBook sample = core::sampleClass(dir.path().string());
    const std::string old = saved(sample);
    dir.write("class.tql", old);
    dir.write("list.txt", "nnnn\nJoe\n");

    ASSERT_EQ(tql.locks().acquire(dir / "class.tql", clock.now()), platform::LockResult::Taken);
    // No key for the Append question is needed: the refusal comes before it. Enter closes the
    // message, then Esc and Enter end the program.
    EXPECT_EQ(run(names("list.txt", "class") + "<Enter>" + "<Esc><Enter>"), 0);
    const int inUse = frameIndexShowing(s.term, "File in use by ann@school");
    ASSERT_GE(inUse, 0);
    EXPECT_LT(frameIndexShowing(s.term, std::string(kAlreadyExists)), 0) << "nothing asked of a file in use";
    EXPECT_EQ(dir.read("class.tql"), old);
    // Has to be given back before the second part, where the import must be able to take the lock
    // itself.
    tql.locks().release(dir / "class.tql");

    // While the import has the file, tql is told; when it is over, the file is free.
    tql::testing::Session again;
    bool asked = false;
    // Runs while the import waits in the editor with no keys left, which is the moment the
    // gradebook must be locked. The flag lets it type its keys once and then end the script.
    again.term.onScriptEnd([&](tui::HeadlessTerminal& term) {
        if (asked) return false;
        asked = true;
        platform::LockOwner holder;
        // On InUse the owner is filled in, and it must be this very process, since the import runs
        // inside the test.
        EXPECT_EQ(tql.locks().acquire(dir / "class.tql", clock.now(), &holder), platform::LockResult::InUse);
        EXPECT_EQ(holder.pid, platform::FileLocks::thisProcess().pid);
        term.type("<Esc><Right><Enter>" "<Enter>");  // Cancel
        return true;
    });
    again.term.type(names("list.txt", "class") + "<Enter>");  // Append; then the editor waits
    ImportServices services{again.tui, files, drives, clock, heap};
    EXPECT_EQ(runImport(services), 0);
    EXPECT_TRUE(asked);
    // The lock can be taken again, so a cancelled import has released it.
    EXPECT_EQ(tql.locks().acquire(dir / "class.tql", clock.now()), platform::LockResult::Taken);
    EXPECT_EQ(dir.read("class.tql"), old);
}

}  // namespace
}  // namespace tql::import
