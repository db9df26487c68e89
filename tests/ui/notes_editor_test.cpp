/*
 * Drives the student and class note dialogs from scripted keys against a headless terminal, then
 * checks the screen, the note file, the saved gradebook and the roster's note numbers together.
 * Keys are queued first, because a dialog runs inside the call that opens it and takes them from
 * that queue. The note file class.tqn and the roster must agree: a row's note number names a
 * numbered note in the file, and 0 means no note. Accept therefore writes both, Cancel writes
 * neither, and the failure and hang-up tests check that neither is left half changed.
 */
#include "ui/notes_editor.hpp"

#include <stdlib.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "class_files_fixture.hpp"
#include "picture.hpp"
#include "core/note_file.hpp"
#include "platform/signals.hpp"
#include "ui/dispatch.hpp"
#include "ui/error_handling.hpp"

namespace tql::ui {
namespace {

using tql::testing::addStudent;
using tql::testing::ClassFilesFixture;

// The note files here start with kPlain, then the class note's text, then kSep. Each student note
// follows as a line feed, its number and label, another line feed, the text and a closing kSep. So
// kPlain + kSep is a file with an empty class note and no student notes.
const std::string kPlain = "\x1F";
const std::string kSep = "\x0F";
// The fixture's clock: Monday, 21 December 2026.
const std::string kDateLine = "\nMon Dec 21: ";

// A class of the named students with its files in a directory of its own
// (class.tqn holding no notes), the note commands in place.
struct NotesFixture : ClassFilesFixture {
    // The default names exercise note labels: one has a space within its first five characters,
    // one an apostrophe, and one is shorter than five.
    explicit NotesFixture(const std::vector<std::string>& names = {"Al Smith", "O'Neil, Pat", "Al"})
        : ClassFilesFixture(0)
    {
        for (const std::string& name : names) addStudent(app.book, {name, "", "", "", "", {}});
        app.sync.showRoster();
        installNoteCommands(app);
        writeNotes(kPlain + kSep);
    }

    // Runs the dialog for one row directly, without the grid cursor. A key left over means the
    // dialog closed sooner than the script expected, so it fails even where the result is right.
    int edit(int student, std::string_view keys)
    {
        s.term.type(keys);
        const int result = editStudentNote(app, student);
        EXPECT_EQ(s.term.keysLeft(), 0u) << keys;
        return result;
    }
    // The note file from a text written with LF (CR LF on disk).
    void writeNotes(const std::string& text) { dir.write("class.tqn", tql::testing::crlf(text)); }
    // Gives the bytes as they are on disk, so expected texts have to go through crlf() before they
    // are compared.
    std::string notes() const { return dir.read("class.tqn"); }
};

using Rows = std::vector<std::string>;

// Esc moves from the text area to Accept, Tab goes on to Cancel and Enter presses it. The command
// returns 1 for a cancelled dialog as well, so the result alone does not tell whether anything was
// saved.
TEST(StudentNote, DialogAndCancelOnANewNoteWritesNothing)
{
    NotesFixture f;
    const std::string before = f.notes();
    EXPECT_EQ(f.run(cmd::StudentNote, "Good start<Esc><Tab><Enter>"), 1);

    // Interior 13 x 50 at row 3, column 14; the text area below the name, its
    // cursor after the new date line.
    const std::string side = "\xB3";
    // The numbers are the first row, the last row, the first column and the width, frame included:
    // rows 2 to 16 make the 15 strings below. The blank row under the name belongs to the text
    // area. A new note is empty and the date line starts with a line feed, so the date lands on
    // the second row.
    EXPECT_EQ(f.window("Good start", 2, 16, 13, 52),
              (Rows{"\xDA" + std::string(50, '\xC4') + "\xBF",
                    side + " Name: Al Smith" + std::string(35, ' ') + side,
                    side + "                                                  " + side,
                    side + " Mon Dec 21: Good start                           " + side,
                    side + std::string(50, ' ') + side, side + std::string(50, ' ') + side,
                    side + std::string(50, ' ') + side, side + std::string(50, ' ') + side,
                    side + std::string(50, ' ') + side, side + std::string(50, ' ') + side,
                    side + std::string(50, ' ') + side, side + std::string(50, ' ') + side,
                    side + std::string(50, ' ') + side,
                    side + "     Accept         Cancel         Delete         " + side,
                    "\xC0" + std::string(50, '\xC4') + "\xD9"}));

    // The text area in the field colour; Cancel, where Esc and Tab left the cursor.
    EXPECT_PICTURE(*tql::testing::lastFrameShowing(f.s.term, "Good start"), (tql::testing::Picture{
        .row = 2, .column = 13,
        .text = {
            "┌──────────────────────────────────────────────────┐  ",
            "│ Name: Al Smith                                   │  ",
            "│                                                  │  ",
            "│ Mon Dec 21: Good start                           │  ",
            "│                                                  │  ",
            "│                                                  │  ",
            "│                                                  │  ",
            "│                                                  │  ",
            "│                                                  │  ",
            "│                                                  │  ",
            "│                                                  │  ",
            "│                                                  │  ",
            "│                                                  │  ",
            "│     Accept         Cancel         Delete         │  ",
            "└──────────────────────────────────────────────────┘  ",
            "                                                      ",
        },
        .colours = {
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddgg",
            "ddddddddfffffffffffffffffffffffffdddddddddddddddddddss",
            "ddffffffffffffffffffffffffffffffffffffffffffffffffddss",
            "ddffffffffffffffffffffffffffffffffffffffffffffffffddss",
            "ddffffffffffffffffffffffffffffffffffffffffffffffffddss",
            "ddffffffffffffffffffffffffffffffffffffffffffffffffddss",
            "ddffffffffffffffffffffffffffffffffffffffffffffffffddss",
            "ddffffffffffffffffffffffffffffffffffffffffffffffffddss",
            "ddffffffffffffffffffffffffffffffffffffffffffffffffddss",
            "ddffffffffffffffffffffffffffffffffffffffffffffffffddss",
            "ddffffffffffffffffffffffffffffffffffffffffffffffffddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddbbbbbbdddddddddccccccdddddddddbbbbbbddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "GGssssssssssssssssssssssssssssssssssssssssssssssssssss",
        }}));
    // The number must still be 0 here: a row numbered before the note is written would point to a
    // note that is not in the file.
    EXPECT_EQ(f.roster().getNoteNumber(0), 0);
    EXPECT_EQ(f.app.book.changed, 0);
    EXPECT_EQ(f.notes(), before);
    EXPECT_EQ(f.dir.listing(), "class.tqn") << "no backup, no gradebook written";
    // Redraws first, so that the check reads the screen as it is after the dialog has closed.
    f.s.tui.refresh();
    EXPECT_FALSE(f.s.term.shows("Accept"));
}

// Ctrl-Enter accepts straight from the text area. The date line is part of the edited text from
// the start, so accepting without typing still stores it after "Late twice.".
TEST(StudentNote, AcceptOnAnUntouchedNoteAddsADateLineAndSavesTheGradebook)
{
    NotesFixture f;
    f.roster().putNoteNumber(1, 1);
    f.writeNotes(kPlain + "Class" + kSep + "\n1 <O#Nei> \nLate twice." + kSep);
    // Sets the changed mark beforehand, so that finding it 0 afterwards proves a save took place.
    f.app.book.markChanged();
    // The command works on the grid's cursor row, so the cursor has to be on O'Neil before it
    // runs.
    f.view.sled()->setCursor(1);
    EXPECT_EQ(f.run(cmd::StudentNote, "<Ctrl-Enter>"), 1);

    EXPECT_EQ(f.notes(), tql::testing::crlf(kPlain + "Class" + kSep + "\n1 <O#Nei> \nLate twice." + kDateLine + kSep));
    // The backup holds the note file as it was before Accept, without the new date line.
    EXPECT_EQ(f.dir.read("class.bkn"), tql::testing::crlf(kPlain + "Class" + kSep + "\n1 <O#Nei> \nLate twice." + kSep));
    // The gradebook was saved with it, as Save saves it.
    EXPECT_EQ(f.app.book.changed, 0);
    EXPECT_EQ(f.saved().roster.getNoteNumber(1), 1);
    EXPECT_NE(f.status.areaText().find("File saved."), std::string::npos);
}

// A label is the first five characters of the name, with a space turned into '_', the apostrophe
// into '#', and short names filled up with '#': "Al Smith" gives Al_Sm, "O'Neil, Pat" gives O#Nei
// and "Al" gives Al###.
TEST(StudentNote, NewNotesAreLabelledFromTheNameAndNumberedPastTheFilesNotes)
{
    NotesFixture f;
    // Note 1 is in the file, but no row points to it: it is not Al Smith's.
    f.writeNotes(kPlain + kSep + "\n1 <Gone#> \nsomeone else's" + kSep);
    EXPECT_EQ(f.edit(0, "Smith<Ctrl-Enter>"), 1);
    EXPECT_EQ(f.edit(1, "Pat<Esc><Enter>"), 1);  // Esc leaves the text area for Accept
    EXPECT_EQ(f.edit(2, "Al<Ctrl-Enter>"), 1);

    // The file already holds note 1, so the three new notes take 2, 3 and 4 in the order they are
    // accepted. Reusing 1 because no row points to it would give Al Smith someone else's text.
    EXPECT_EQ(f.roster().getNoteNumber(0), 2);
    EXPECT_EQ(f.roster().getNoteNumber(1), 3);
    EXPECT_EQ(f.roster().getNoteNumber(2), 4);
    // The blank line in each new note comes from the date line's own leading line feed, placed
    // after the one that ends the label line.
    EXPECT_EQ(f.notes(), tql::testing::crlf(kPlain + kSep + "\n1 <Gone#> \nsomeone else's" + kSep +
                                            "\n2 <Al_Sm> \n" + kDateLine + "Smith" + kSep +
                                            "\n3 <O#Nei> \n" + kDateLine + "Pat" + kSep +
                                            "\n4 <Al###> \n" + kDateLine + "Al" + kSep));
    // Reads the gradebook back from disk, since numbers held just in memory would be lost and
    // leave the new notes without an owner.
    const core::ClassBook saved = f.saved();
    EXPECT_EQ(saved.roster.getNoteNumber(0), 2);
    EXPECT_EQ(saved.roster.getNoteNumber(2), 4);
    // The grid flags the students who have a note.
    tui::Sled& grid = *f.view.sled();
    EXPECT_EQ(grid.cell(0, grid.columnIndex("FLD_note_flag")), "*");
}

// A row's link to its note is cut by setting the number to 0 on both sides, in the roster and in
// the file.
TEST(StudentNote, DeleteAsksFirst)
{
    NotesFixture f;
    f.roster().putNoteNumber(0, 1);
    const std::string kept = kPlain + kSep + "\n1 <Al_Sm> \nAbout Al" + kSep;
    f.writeNotes(kept);
    // Esc leaves the text area for Accept; on a button it only beeps. NO and
    // Esc in the question go back to the dialog; YES deletes.
    const int beeps = f.s.tone.count(1800);
    // The keys in turn: Esc to Accept, Esc beeps, Tab to Cancel, Esc beeps, Tab to Delete, Enter
    // asks. Right and Enter answer NO, Enter asks again, Esc goes back, Enter asks a third time
    // and the last Enter takes YES, where the question's cursor starts. That makes two beeps.
    EXPECT_EQ(f.edit(0, "<Esc><Esc><Tab><Esc><Tab><Enter><Right><Enter><Enter><Esc><Enter><Enter>"), 1);
    EXPECT_EQ(f.s.tone.count(1800), beeps + 2);
    EXPECT_EQ(f.window("Delete note?", 5, 10, 17, 42),
              (Rows{"\xDA" + std::string(40, '\xC4') + "\xBF", "\xB3" + std::string(40, ' ') + "\xB3",
                    "\xB3" + std::string(14, ' ') + "Delete note?" + std::string(14, ' ') + "\xB3",
                    "\xB3" + std::string(40, ' ') + "\xB3",
                    "\xB3" + std::string(7, ' ') + "   YES   " + std::string(9, ' ') + "   NO   " +
                        std::string(7, ' ') + "\xB3",
                    "\xC0" + std::string(40, '\xC4') + "\xD9"}));

    EXPECT_EQ(f.roster().getNoteNumber(0), 0);
    // The deleted note's text stays in the file. Its number becomes 0 and the space after the
    // label goes, so "1 <Al_Sm> " turns into "0 <Al_Sm>".
    EXPECT_EQ(f.notes(), tql::testing::crlf(kPlain + kSep + "\n0 <Al_Sm>\nAbout Al" + kSep));
    // The gradebook is saved with it, so no saved row points to the deleted note.
    EXPECT_EQ(f.app.book.changed, 0);
    EXPECT_EQ(f.saved().roster.getNoteNumber(0), 0);

    // On a student without a note there is nothing to delete.
    EXPECT_EQ(f.edit(1, "<Esc><Tab><Tab><Enter><Enter>"), 1);
    EXPECT_EQ(f.roster().getNoteNumber(1), 0);
    EXPECT_EQ(f.notes(), tql::testing::crlf(kPlain + kSep + "\n0 <Al_Sm>\nAbout Al" + kSep));
}

// Delete on a new note has nothing to delete: the note file is not rewritten
// and the gradebook not saved.
TEST(StudentNote, DeleteOnANewNoteWritesNothing)
{
    NotesFixture f;
    // With the mark set, a save would show by clearing it, and the check further down expects it
    // still to be 1.
    f.app.book.changed = 1;
    const std::string notes = f.notes();
    // Equal text would not reveal a file rewritten with the same bytes, so the file's identity is
    // compared as well.
    const platform::FileIdentity before = f.files.identity(f.dir / "class.tqn");
    EXPECT_EQ(f.edit(0, "Typed<Esc><Tab><Tab><Enter><Enter>"), 1);
    // Delete was pressed and answered YES, not Cancel, which writes nothing either.
    EXPECT_TRUE(f.s.term.everShowed("Delete note?"));
    EXPECT_EQ(f.notes(), notes);
    EXPECT_EQ(f.files.identity(f.dir / "class.tqn"), before);
    EXPECT_FALSE(std::filesystem::exists(f.dir.path() / "class.tql"));
    EXPECT_EQ(f.app.book.changed, 1);
    EXPECT_EQ(f.roster().getNoteNumber(0), 0);
}

// The warning depends on the length in the editor, which includes the 13 characters of the date
// line added on opening. A stored note of 8050 characters therefore already opens at 8063.
TEST(StudentNote, LengthWarnings)
{
    struct Case {
        std::size_t length;  // in the editor, the date line included
        const char* shown;
        int tones;  // alert tones: on entering and after each of the two keys
    };
    // The lengths stand in pairs on either side of a threshold: 8062 and 8063 for the maximum,
    // 7345 and 7346 for "close to".
    const Case cases[] = {
        {8063, "WARNING: Note is at maximum length.", 3},
        {8062, "Warning: Note is close to maximum length.", 0},
        {7346, "Warning: Note is close to maximum length.", 0},
        {7345, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        NotesFixture f;
        f.roster().putNoteNumber(0, 1);
        f.writeNotes(kPlain + kSep + "\n1 <Al_Sm> \n" + std::string(c.length - kDateLine.size(), 'x') + kSep);
        f.status.refresh();
        const int tones = f.s.tone.count(1500);
        // The two Left keys move the cursor without changing the text, so the length stays at the
        // case's value while the warning is judged again after each key.
        EXPECT_EQ(f.edit(0, "<Left><Left><Esc><Tab><Enter>"), 1);
        EXPECT_EQ(f.s.tone.count(1500) - tones, c.tones);
        // Both warnings end in "maximum length", so looking for that part rules out either one.
        if (c.shown)
            EXPECT_TRUE(f.s.term.everShowed(c.shown));
        else
            EXPECT_FALSE(f.s.term.everShowed("maximum length"));
    }
}

TEST(StudentNote, TextAtTheEditorsLimitTakesNoMore)
{
    NotesFixture f;
    f.roster().putNoteNumber(0, 1);
    // The stored text is 13 characters short of the editor's limit, and the date line fills
    // exactly that gap, so the dialog opens with no room left.
    const std::string old(notes::kStudentEditorLimit - kDateLine.size(), 'x');
    f.writeNotes(kPlain + kSep + "\n1 <Al_Sm> \n" + old + kSep);
    const int refusals = f.s.tone.count(1800);
    // "y" is refused with one tone. Backspace then removes the space that ends the date line,
    // which makes room for "z".
    EXPECT_EQ(f.edit(0, "y<BS>z<Ctrl-Enter>"), 1);
    EXPECT_EQ(f.s.tone.count(1800) - refusals, 1);
    std::string text;
    core::BookIo io = bookIo(f.app);
    ASSERT_EQ(core::NoteFile(io, f.app.book).loadNote(1, core::note::kStudentLimit, text), 1);
    // Of the date line's 13 characters the first 12 remain, so the note ends in "Mon Dec 21:z" and
    // has the limit's length again.
    EXPECT_EQ(text, old + kDateLine.substr(0, 12) + "z");
}

TEST(StudentNote, NoteThatCannotBeWrittenKeepsTheDialogAndTheText)
{
    NotesFixture f;
    const std::string before = f.notes();
    // With no space on the disk the write fails, which is the failure Accept has to survive.
    f.faulty.limitSpace(0);
    // Accept fails (the message, OK), and the dialog is back with the text;
    // the disk has room again and Accept on it saves.
    f.s.term.onScriptEnd([&](tui::HeadlessTerminal& term) {
        if (!f.s.term.shows("Keep me") || f.s.term.shows("Note NOT saved")) return false;
        EXPECT_EQ(f.notes(), before);
        // A failed write must leave the row without a number, or the gradebook could be saved
        // pointing to a note that was not stored.
        EXPECT_EQ(f.roster().getNoteNumber(0), 0);
        EXPECT_EQ(f.app.book.changed, 0);
        f.faulty.clearFaults();
        // After the failure the cursor is on Accept, so a plain Enter tries again with the text
        // still in the dialog.
        term.type("<Enter>");
        return true;
    });
    EXPECT_EQ(f.edit(0, "Keep me<Ctrl-Enter><Enter>"), 1);
    EXPECT_TRUE(f.s.term.everShowed("Note NOT saved"));
    EXPECT_EQ(f.roster().getNoteNumber(0), 1);
    EXPECT_EQ(f.notes(), tql::testing::crlf(kPlain + kSep + "\n1 <Al_Sm> \n" + kDateLine + "Keep me" + kSep));

    // Cancel after a failure gives the text up.
    f.s.term.onScriptEnd({});
    const std::string saved = f.notes();
    f.faulty.limitSpace(0);
    // The first Enter closes the message and returns to Accept, Tab moves to Cancel and Enter
    // leaves without saving.
    EXPECT_EQ(f.edit(1, "Lost<Ctrl-Enter><Enter><Tab><Enter>"), 1);
    f.faulty.clearFaults();
    EXPECT_EQ(f.roster().getNoteNumber(1), 0);
    EXPECT_EQ(f.notes(), saved);
}

TEST(StudentNote, ViewShowsTheNoteOrSaysWhyNot)
{
    NotesFixture f;
    f.roster().putNoteNumber(0, 1);
    // Gives the third student a number that the file does not contain, for the failing load below.
    f.roster().putNoteNumber(2, 7);
    f.writeNotes(kPlain + kSep + "\n1 <Al_Sm> \nFirst line\nSecond line" + kSep);
    const std::string before = f.notes();
    EXPECT_EQ(f.run(cmd::ViewStudentNote, "<Esc>"), 1);
    // Interior 11 x 50 at row 6, column 15.
    const std::string side = "\xB3";
    Rows expected{"\xDA" + std::string(19, '\xC4') + "[ Al Smith ]" + std::string(19, '\xC4') + "\xBF",
                  side + " First line" + std::string(39, ' ') + side,
                  side + " Second line" + std::string(38, ' ') + side};
    // Two rows of text and nine empty ones fill the 11 interior rows. No date line appears,
    // because viewing shows the stored text as it is.
    for (int i = 0; i < 9; ++i) expected.push_back(side + std::string(50, ' ') + side);
    expected.push_back("\xC0" + std::string(50, '\xC4') + "\xD9");
    EXPECT_EQ(f.window("[ Al Smith ]", 5, 17, 14, 52), expected);
    EXPECT_EQ(f.notes(), before);

    // A row with number 0 is answered in the status area with result 0, and no window waits for a
    // key.
    EXPECT_EQ(viewStudentNote(f.app, 1), 0);
    EXPECT_EQ(f.status.areaText().substr(0, 27), "         No note available.");
    // Has to be queued before the call, because the message waits for its answer inside
    // viewStudentNote.
    f.s.term.type("<Enter>");  // OK on the note file's own message
    EXPECT_EQ(viewStudentNote(f.app, 2), 0);  // note 7 is not in the file
    EXPECT_TRUE(f.s.term.everShowed("Error: Can't load note."));
    EXPECT_EQ(f.status.areaText().substr(0, 32), "         Error: can't load note.");
    // The roster has rows 0 to 2, so 3 is just past the end. It must give 0 and not read a row
    // that is not there.
    EXPECT_EQ(viewStudentNote(f.app, 3), 0) << "no such student";
    EXPECT_EQ(f.s.term.keysLeft(), 0u);
}

// Carries the exit status out of the dialog in place of a real exit, which would end the whole
// test run.
struct ProgramEnded {
    int status;
};
// Stands in for a process exit, so it must not return to its caller. Throwing unwinds through the
// open dialog to the catch in the test.
void endByThrowing(int status) { throw ProgramEnded{status}; }

// Text still in an open dialog is in neither the note file nor the roster. The rescue has to write
// it into copies of both, leaving the originals alone.
TEST(StudentNote, NoteBeingTypedGoesIntoTheRescueWhenTheTerminalCloses)
{
    struct Case {
        const char* what;
        bool classNote;
        const char* keys;
        const char* rescued;  // the note file of the rescue; null: no rescue at all
    };
    // The literals are split after \x1F because 'C' is a hexadecimal digit and would be read as
    // part of the escape. The new student note gets number 2, past O'Neil's 1. In the last case
    // the dialog has added its date line but nothing was typed, and that alone is not worth a
    // rescue.
    const Case cases[] = {
        {"a new student note", false, "Typed<Left>",
         "\x1F" "Class\x0F" "\n1 <O#Nei> \nOld\x0F" "\n2 <Al_Sm> \n\nMon Dec 21: Typed\x0F"},
        {"the class note", true, "More",
         "\x1F" "Class\nMon Dec 21: More\x0F" "\n1 <O#Nei> \nOld\x0F"},
        {"nothing typed: nothing to rescue", false, "<Left>", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NotesFixture f;
        // TMP points to a directory of the test's own, so the rescue's files land where they can
        // be listed and read.
        std::filesystem::create_directory(f.dir / "tmp");
        ::setenv("TMP", (f.dir / "tmp").c_str(), 1);
        f.roster().putNoteNumber(1, 1);
        const std::string notes = kPlain + "Class" + kSep + "\n1 <O#Nei> \nOld" + kSep;
        f.writeNotes(notes);
        ErrorHandling& errors = f.app.errors;
        // The replacement exit has to be in place before the signal is raised, or the hang-up
        // would end the test program itself.
        errors.setProcessExit(endByThrowing);
        errors.installErrorHandlers();
        // The terminal goes away while the dialog waits for the next key.
        f.s.term.onScriptEnd([](tui::HeadlessTerminal& term) {
            // The signal leaves a request to end, and the "x" typed after it wakes the dialog from
            // its wait for a key. The rescued texts contain no "x", so the request is acted on
            // before the key reaches the text.
            std::raise(SIGHUP);
            term.type("x");
            return true;
        });
        f.s.term.type(c.keys);
        try {
            c.classNote ? editClassNote(f.app) : editStudentNote(f.app, 0);
            // Reached if the dialog returns normally, which means the hang-up was ignored.
            ADD_FAILURE() << "the program did not end";
        } catch (const ProgramEnded& ended) {
            EXPECT_EQ(ended.status, 5);
        }
        ::unsetenv("TMP");
        // The request belongs to the process and not to the fixture. Left standing, it would also
        // reach the dialog of the next case.
        platform::clearTerminationRequest();

        EXPECT_EQ(f.notes(), tql::testing::crlf(notes)) << "the note file itself is not changed";
        EXPECT_FALSE(f.dir.has("class.tql"));
        if (!c.rescued) {
            EXPECT_EQ(f.dir.listing("tmp"), "");
            continue;
        }
        EXPECT_EQ(f.dir.read("tmp/save0.tqn"), tql::testing::crlf(c.rescued));
        const core::ClassBook rescued = f.saved(f.dir / "tmp/save0.tql");
        // Stops here on a wrong count, since the row checks below need the rows to exist.
        ASSERT_EQ(rescued.roster.count(), 3);
        // The rescued gradebook must match the rescued note file: row 0 has number 2 for its new
        // note, or 0 where the class note was being typed.
        EXPECT_EQ(rescued.roster.getNoteNumber(0), c.classNote ? 0 : 2);
        EXPECT_EQ(rescued.roster.getNoteNumber(1), 1);
    }
}

// The class note is the text before the first kSep and has no number, so accepting it changes no
// row of the roster.
TEST(ClassNote, DialogAcceptAndView)
{
    NotesFixture f;
    f.writeNotes(kPlain + "Lab on Fridays." + kSep + "\n1 <Al_Sm> \nA" + kSep);
    EXPECT_EQ(f.run(cmd::ClassNote, "Bring goggles.<Esc><Enter>"), 1);
    // Interior 16 x 60 at row 3, column 9; Accept and Cancel only.
    const Rows shown = f.window("Bring goggles.", 2, 19, 8, 62);
    EXPECT_PICTURE(*tql::testing::lastFrameShowing(f.s.term, "Bring goggles."), (tql::testing::Picture{
        .row = 2, .column = 8,
        .text = {
            "┌────────────────────────────────────────────────────────────┐  ",
            "│ Class Note:                                                │  ",
            "│ Lab on Fridays.                                            │  ",
            "│ Mon Dec 21: Bring goggles.                                 │  ",
            "│                                                            │  ",
            "│                                                            │  ",
            "│                                                            │  ",
            "│                                                            │  ",
            "│                                                            │  ",
            "│                                                            │  ",
            "│                                                            │  ",
            "│                                                            │  ",
            "│                                                            │  ",
            "│                                                            │  ",
            "│                                                            │  ",
            "│                                                            │  ",
            "│            Accept               Cancel                     │  ",
            "└────────────────────────────────────────────────────────────┘  ",
            "                                                                ",
        },
        .colours = {
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddgG",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddffffffffffffffffffffffffffffffffffffffffffffffffffffffffffddss",
            "ddffffffffffffffffffffffffffffffffffffffffffffffffffffffffffddss",
            "ddffffffffffffffffffffffffffffffffffffffffffffffffffffffffffddss",
            "ddffffffffffffffffffffffffffffffffffffffffffffffffffffffffffddss",
            "ddffffffffffffffffffffffffffffffffffffffffffffffffffffffffffddss",
            "ddffffffffffffffffffffffffffffffffffffffffffffffffffffffffffddss",
            "ddffffffffffffffffffffffffffffffffffffffffffffffffffffffffffddss",
            "ddffffffffffffffffffffffffffffffffffffffffffffffffffffffffffddss",
            "ddffffffffffffffffffffffffffffffffffffffffffffffffffffffffffddss",
            "ddffffffffffffffffffffffffffffffffffffffffffffffffffffffffffddss",
            "ddffffffffffffffffffffffffffffffffffffffffffffffffffffffffffddss",
            "ddffffffffffffffffffffffffffffffffffffffffffffffffffffffffffddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "dddddddddddddccccccdddddddddddddddbbbbbbddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "GGssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss",
        }}));
    // The same frame is compared again as the terminal's single-byte characters, where \xB3 is the
    // vertical line. Row 0 is the top border, so the button row is shown[16], the last of the 16
    // interior rows.
    const std::string side = "\xB3";
    EXPECT_EQ(shown[0], "\xDA" + std::string(60, '\xC4') + "\xBF");
    EXPECT_EQ(shown[1], side + " Class Note:" + std::string(48, ' ') + side);
    EXPECT_EQ(shown[2], side + " Lab on Fridays." + std::string(44, ' ') + side);
    EXPECT_EQ(shown[3], side + " Mon Dec 21: Bring goggles." + std::string(33, ' ') + side);
    EXPECT_EQ(shown[16], side + std::string(12, ' ') + "Accept" + std::string(15, ' ') + "Cancel" +
                             std::string(21, ' ') + side);
    EXPECT_EQ(shown[17], "\xC0" + std::string(60, '\xC4') + "\xD9");
    // The student note behind the class note must come through the rewrite unchanged.
    EXPECT_EQ(f.notes(), tql::testing::crlf(kPlain + "Lab on Fridays." + kDateLine + "Bring goggles." + kSep +
                                            "\n1 <Al_Sm> \nA" + kSep));
    EXPECT_EQ(f.app.book.changed, 0);

    EXPECT_EQ(f.run(cmd::ViewClassNote, "<Esc>"), 1);
    // Interior 14 x 60 at row 4, column 10.
    const Rows view = f.window("[ Class Note ]", 3, 5, 9, 62);
    EXPECT_EQ(view[0], "\xDA" + std::string(23, '\xC4') + "[ Class Note ]" + std::string(23, '\xC4') + "\xBF");
    EXPECT_EQ(view[1], side + " Lab on Fridays." + std::string(44, ' ') + side);
    EXPECT_EQ(view[2], side + " Mon Dec 21: Bring goggles." + std::string(33, ' ') + side);

    // Cancel keeps the class note as it was.
    const std::string before = f.notes();
    // Opening the dialog added another date line and "more" was typed after it. Cancel drops both.
    EXPECT_EQ(f.run(cmd::ClassNote, "more<Esc><Tab><Enter>"), 1);
    EXPECT_EQ(f.notes(), before);
}

// The class note has thresholds of its own, far above those of a student note. 24477 counts the
// date line, so the file holds 24464 characters.
TEST(ClassNote, LengthWarningsAtTheClassLimit)
{
    for (std::size_t length : {std::size_t{24477}, std::size_t{22119}}) {
        SCOPED_TRACE(length);
        NotesFixture f;
        f.writeNotes(kPlain + std::string(length - kDateLine.size(), 'c') + kSep);
        EXPECT_EQ(f.run(cmd::ClassNote, "<Esc><Tab><Enter>"), 1);
        EXPECT_TRUE(f.s.term.everShowed(length > 24476 ? "WARNING: Note is at maximum length."
                                                       : "Warning: Note is close to maximum length."));
    }
}

// The fourth value is the weekday, counted from Sunday as 0. A one-digit day is filled with a
// space, "Jan  3", which keeps the line at 13 characters, the size the length tests subtract.
TEST(NoteDateLine, WeekdayMonthAndTheDayTwoWide)
{
    EXPECT_EQ(noteDateLine({2026, 12, 21, 1, 10, 0, 0}), "\nMon Dec 21: ");
    EXPECT_EQ(noteDateLine({2027, 1, 3, 0, 10, 0, 0}), "\nSun Jan  3: ");
    EXPECT_EQ(noteDateLine({2026, 12, 21, 1, 10, 0, 0}).size(), 13u);
}

}  // namespace
}  // namespace tql::ui
