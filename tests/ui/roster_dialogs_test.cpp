/*
 * Runs the commands that add and delete students on a small class whose files lie in a directory
 * of their own. Each test sets up the roster, passes a command with its keys to run, and compares
 * the result with the roster's rows, the grid, the book's changed mark and, for deletions, the
 * files on disk. Roster and grid are separate copies: after changing the roster directly a test
 * calls showRoster, and the commands themselves must take over typed cells first and refresh the
 * grid last. Frame 0 is the dialog before any key has acted.
 */
#include "ui/roster_dialogs.hpp"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "class_files_fixture.hpp"
#include "core/note_file.hpp"
#include "picture.hpp"
#include "ui/dispatch.hpp"

namespace tql::ui {
namespace {

using tql::testing::addStudent;
using tql::testing::ClassFilesFixture;
using tql::testing::Picture;

// The grid fixture's class with its files in a directory of its own, the
// roster dialogs in place.
struct RosterFixture : ClassFilesFixture {
    // The dialogs are installed on the app that the base class has already built; run can reach
    // them by command code only after that.
    explicit RosterFixture(int students = 3) : ClassFilesFixture(students) { installRosterDialogs(app); }

    // The roster as "name/id/section" per row.
    std::vector<std::string> rows()
    {
        // Fields are joined as stored, without trimming, so an empty field leaves nothing between
        // the slashes ("/B2/" has only an ID) and padding blanks show up in a comparison.
        std::vector<std::string> out;
        for (int i = 0; i < roster().count(); ++i)
            out.push_back(roster().getName(i) + "/" + roster().getId(i) + "/" + roster().getSection(i));
        return out;
    }
    void addRows(int n)
    {
        // Fills the book directly, which is how tests get near the student limit without typing.
        // These students have a name only, and the grid knows nothing of them until showRoster.
        for (int i = 0; i < n; ++i) addStudent(app.book, {"More " + std::to_string(i), "", "", "", "", {}});
        app.sync.showRoster();
    }
};

using Rows = std::vector<std::string>;

TEST(AddStudents, Layout)
{
    RosterFixture f(1);
    // Esc leaves the list for Accept, Tab goes on to Cancel and Enter presses it. The keys serve
    // only to end the dialog.
    f.run(cmd::AddNewStudents, "<Esc><Tab><Enter>");
    const tui::Screen& shown = f.s.term.frames().at(0);
    // Interior 11 x 52 at row 5, column 15.
    EXPECT_NE(shown.rowText(4).find("[ Add Students ]"), std::string::npos);
    EXPECT_EQ(shown.rowText(5).substr(15, 50), "      Name:                ID number:         Sec:");
    EXPECT_EQ(shown.rowText(6).substr(15, 4), "  1)");
    // Eight lines are visible, on rows 6 to 13; further ones are reached by scrolling.
    EXPECT_EQ(shown.rowText(13).substr(15, 4), "  8)");
    EXPECT_EQ(shown.rowText(15).substr(24, 10), "  Accept  ");
    EXPECT_EQ(shown.rowText(15).substr(43, 10), "  Cancel  ");
    // The colour rows show the field widths: 4 cells for the number, 19 for the name, 19 for the
    // ID and 2 for the section, with one cell between them. The c cells mark the first name as the
    // field with the focus.
    EXPECT_PICTURE(shown, (Picture{
        .row = 4, .column = 14,
        .text = {
            "┌──────────────────[ Add Students ]──────────────────┐  ",
            "│      Name:                ID number:         Sec:  │  ",
            "│  1)                                                │  ",
            "│  2)                                                │  ",
            "│  3)                                                │  ",
            "│  4)                                                │  ",
            "│  5)                                                │  ",
            "│  6)                                                │  ",
            "│  7)                                                │  ",
            "│  8)                                                │  ",
            "│                                                    │  ",
            "│           Accept             Cancel                │  ",
            "└────────────────────────────────────────────────────┘  ",
            "                                                        ",
        },
        .colours = {
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddGG",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "dffffdcccccccccccccccccccdfffffffffffffffffffdffddddddss",
            "dffffdfffffffffffffffffffdfffffffffffffffffffdffddddddss",
            "dffffdfffffffffffffffffffdfffffffffffffffffffdffddddddss",
            "dffffdfffffffffffffffffffdfffffffffffffffffffdffddddddss",
            "dffffdfffffffffffffffffffdfffffffffffffffffffdffddddddss",
            "dffffdfffffffffffffffffffdfffffffffffffffffffdffddddddss",
            "dffffdfffffffffffffffffffdfffffffffffffffffffdffddddddss",
            "dffffdfffffffffffffffffffdfffffffffffffffffffdffddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddbbbbbbbbbbdddddddddbbbbbbbbbbdddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "GGssssssssssssssssssssssssssssssssssssssssssssssssssssss",
        }}));
}

// The list offers 50 lines, or fewer when the class has less room than that up to 2000 students:
// 1990 leaves 2000 - 1990 = 10 lines, and 1999 leaves one.
TEST(AddStudents, LinesOfferedAsTheRosterFills)
{
    // Ctrl+End goes to the last line; a name typed there shows its number.
    struct Case {
        int students;
        const char* last;
    };
    for (const Case c : {Case{1000, " 50) Last"}, Case{1990, " 10) Last"}, Case{1999, "  1) Last"}}) {
        SCOPED_TRACE(c.students);
        RosterFixture f(0);
        f.addRows(c.students);
        f.run(cmd::AddNewStudents, "<Ctrl-End>Last<Ctrl-Enter>");
        // The frame with the last line: nothing numbered below it in the list.
        const tui::Screen* shown = f.frameShowing(c.last);
        // Has to stop the test here, since the search below reads through the pointer.
        ASSERT_NE(shown, nullptr);
        // The line's place in the window depends on how far the list has scrolled, so it is
        // searched for over the eight visible rows. Ending at 14 means it was not found, which the
        // assertion after the loop catches.
        int row = 6;
        while (row <= 13 && shown->rowText(row).substr(15, 9) != c.last) ++row;
        ASSERT_LE(row, 13);
        // Below the last line even the number cells must be blank. With a single line on row 6
        // this checks rows 7 to 13; with the last line on row 13 there is nothing to check.
        for (int below = row + 1; below <= 13; ++below) EXPECT_EQ(shown->rowText(below).substr(15, 4), "    ");
        // An assertion, because the name is then read at index c.students, which exists only if
        // exactly one student was appended.
        ASSERT_EQ(f.roster().count(), c.students + 1);
        EXPECT_EQ(f.roster().getName(c.students), "Last");
    }
}

// A line becomes a student if its name or its ID holds more than blanks; a section does not count.
// Lines in between that were left empty are skipped, and the new students follow the existing ones
// in the order of the list.
TEST(AddStudents, WhichLinesBecomeStudents)
{
    struct Case {
        const char* what;
        const char* keys;
        Rows added;
    };
    const Case cases[] = {
        {"name, ID and section; Ctrl+Enter accepts", "Ada<Tab>A1<Tab>3<Ctrl-Enter>", {"Ada/A1/3"}},
        {"name only, then ID only, in order", "Ada<Down><Down><Tab>B2<Ctrl-Enter>", {"Ada//", "/B2/"}},
        {"a line with only a section is ignored", "<Tab><Tab>4<Down><Left><Left>Bo<Ctrl-Enter>", {"Bo//"}},
        {"blanks only are nothing", "   <Tab>  <Tab>5<Ctrl-Enter>", {}},
        {"Esc goes to Accept, Enter presses it", "Cy<Esc><Enter>", {"Cy//"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RosterFixture f(1);
        // Accept gives 1 and marks the book changed even when no line qualified, as in the row
        // with blanks only.
        EXPECT_EQ(f.run(cmd::AddNewStudents, c.keys), 1);
        Rows expected{"Student 1/ID1/"};
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(f.rows(), expected);
        EXPECT_EQ(f.app.book.changed, 1);
        // The grid shows the new students.
        EXPECT_EQ(f.view.sled()->rowCount(), static_cast<int>(expected.size()));
    }
}

// Opening the command and leaving it either way clears out roster rows without a name or an ID. Of
// the three rows set up here only Ada's has one, so Ada remains after Cancel, and Ada followed by
// Di after Accept.
TEST(AddStudents, BlankRowsGoWhetherAcceptedOrCancelled)
{
    for (const char* keys : {"<Esc><Tab><Enter>", "Di<Ctrl-Enter>"}) {
        SCOPED_TRACE(keys);
        RosterFixture f(0);
        addStudent(f.app.book, {"", "", "", "", "", {}});
        addStudent(f.app.book, {"Ada", "", "", "", "", {}});
        addStudent(f.app.book, {"", "", "9", "", "", {}});  // a section is no content
        f.app.sync.showRoster();
        // Converted to a string so that the characters are compared; two char pointers would
        // compare addresses.
        const bool accepted = std::string(keys) != "<Esc><Tab><Enter>";
        EXPECT_EQ(f.run(cmd::AddNewStudents, keys), accepted ? 1 : 0);
        EXPECT_EQ(f.rows(), accepted ? Rows({"Ada//", "Di//"}) : Rows({"Ada//"}));
        EXPECT_EQ(f.app.book.changed, accepted ? 1 : 0);
    }
}

TEST(AddStudents, LongNameScrollsAndKeepsTwentyFiveCharacters)
{
    RosterFixture f(0);
    // The name has exactly 25 characters, six more than the field shows. At the end "Abcdef" has
    // scrolled out on the left and "ghij Klmnopqrst Uvw" fills the 19 cells; the blank after it in
    // the expected text is the gap before the ID.
    f.run(cmd::AddNewStudents, "Abcdefghij Klmnopqrst Uvw<Ctrl-Enter>");
    // 19 positions show the end of the name being typed, not its start.
    EXPECT_FALSE(f.s.term.everShowed("Abcdefghij Klmnopqrst"));
    EXPECT_TRUE(f.s.term.everShowed("  1) ghij Klmnopqrst Uvw "));
    // Scrolling affects the display only: the roster gets the characters that are out of sight as
    // well.
    EXPECT_EQ(f.rows(), Rows({"Abcdefghij Klmnopqrst Uvw//"}));
}

// The box for a single student follows the same rule as the list: a name or an ID is needed, a
// section alone adds nobody. Accept still gives 1 and marks the book changed when nobody was
// added, while Cancel gives 0 and leaves the mark alone.
TEST(AddStudent, LayoutAndEntries)
{
    struct Case {
        const char* what;
        int students;
        const char* keys;
        int result;
        Rows after;
        int changed;
    };
    // Tab goes through name, ID, section, Accept and Cancel: three Tabs and Enter accept, four
    // cancel. Esc jumps from a field to Accept without closing the box, so "<Esc><Enter>" accepts
    // and "<Esc><Tab><Enter>" cancels.
    const Case cases[] = {
        {"all three fields", 1, "Ada<Tab>A1<Tab>12<Tab><Enter>", 1, {"Student 1/ID1/", "Ada/A1/12"}, 1},
        {"ID only, Ctrl+Enter", 1, "<Tab>B2<Ctrl-Enter>", 1, {"Student 1/ID1/", "/B2/"}, 1},
        {"nothing typed adds nothing", 1, "<Esc><Enter>", 1, {"Student 1/ID1/"}, 1},
        {"a section alone adds nothing", 1, "<Tab><Tab>7<Esc><Enter>", 1, {"Student 1/ID1/"}, 1},
        {"nothing typed into an empty class", 0, "<Esc><Enter>", 1, {}, 1},
        {"cancelled", 1, "Ada<Tab><Tab><Tab><Tab><Enter>", 0, {"Student 1/ID1/"}, 0},
        {"cancelled with Esc on Accept", 1, "Ada<Esc><Tab><Enter>", 0, {"Student 1/ID1/"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RosterFixture f(c.students);
        EXPECT_EQ(f.run(cmd::AddOneStudent, c.keys), c.result);
        EXPECT_EQ(f.rows(), c.after);
        EXPECT_EQ(f.app.book.changed, c.changed);
        // Taken before the row's keys act, so the same layout must appear in every row, including
        // the one that starts with an empty class.
        const tui::Screen& shown = f.s.term.frames().at(0);
        // Interior at row 4, column 19.
        EXPECT_NE(shown.rowText(3).find("[ Add Student ]"), std::string::npos);
        EXPECT_EQ(shown.rowText(5).substr(19, 13), "        Name:");
        EXPECT_EQ(shown.rowText(6).substr(19, 13), "   ID number:");
        EXPECT_EQ(shown.rowText(7).substr(19, 13), "     Section:");
        EXPECT_EQ(shown.rowText(9).substr(25, 10), "  Accept  ");
        EXPECT_EQ(shown.rowText(9).substr(45, 10), "  Cancel  ");
        // The name field is 25 cells wide here, against 19 in the list, so a name of full length
        // fits without scrolling.
        EXPECT_PICTURE(shown, (Picture{
            .row = 3, .column = 18,
            .text = {
                "┌────────────[ Add Student ]─────────────┐  ",
                "│                                        │  ",
                "│        Name:                           │  ",
                "│   ID number:                           │  ",
                "│     Section:                           │  ",
                "│                                        │  ",
                "│        Accept              Cancel      │  ",
                "│                                        │  ",
                "└────────────────────────────────────────┘  ",
                "                                            ",
            },
            .colours = {
                "ddddddddddddddddddddddddddddddddddddddddddGG",
                "ddddddddddddddddddddddddddddddddddddddddddss",
                "ddddddddddddddcccccccccccccccccccccccccdddss",
                "ddddddddddddddfffffffffffffffffffffffffdddss",
                "ddddddddddddddffddddddddddddddddddddddddddss",
                "ddddddddddddddddddddddddddddddddddddddddddss",
                "dddddddbbbbbbbbbbddddddddddbbbbbbbbbbdddddss",
                "ddddddddddddddddddddddddddddddddddddddddddss",
                "ddddddddddddddddddddddddddddddddddddddddddss",
                "GGssssssssssssssssssssssssssssssssssssssssss",
            }}));
    }
}

// With the class full, both commands show the message in place of their box. The one Enter closes
// it, and the result is 0.
TEST(AddStudents, TooManyStudents)
{
    for (CommandCode code : {cmd::AddNewStudents, cmd::AddOneStudent}) {
        SCOPED_TRACE(code);
        RosterFixture f(0);
        f.addRows(core::kMaxStudents);
        EXPECT_EQ(f.run(code, "<Enter>"), 0);
        EXPECT_TRUE(f.s.term.everShowed("Too many students!"));
        // Without its closing bracket the text matches both titles, "[ Add Students ]" and "[ Add
        // Student ]", so one check serves both commands.
        EXPECT_FALSE(f.s.term.everShowed("[ Add Student"));
        EXPECT_EQ(f.roster().count(), core::kMaxStudents);
    }
}

// Note 2 belongs to the second student; the class note and note 5 (nobody's
// here) are left as they are.
const std::string kNotes =
    "\x1F" "class\x0F" "\r\n2 <Stude> \r\nabout two\x0F" "\r\n5 <Other> \r\nabout five\x0F";

// Deleting a student who has a note touches three things that must agree afterwards: the roster
// row, the note file and the saved gradebook.
TEST(DeleteStudent, ConfirmedRemovesRowAndNote)
{
    RosterFixture f(3);
    // Rows count from 0, so this links Student 2 to note 2. The grid is refreshed after it so that
    // it holds the same link when the command runs.
    f.roster().putNoteNumber(1, 2);
    f.app.sync.showRoster();
    f.dir.write("class.tqn", kNotes);
    f.view.sled()->setCursor(1);
    // "Do it" has the focus when the box opens, so a single Enter confirms.
    EXPECT_EQ(f.run(cmd::DeleteStudent, "<Enter>"), 1);

    const tui::Screen& shown = f.s.term.frames().at(0);
    // Interior 8 x 27 at row 6, column 24.
    EXPECT_EQ(shown.rowText(7).substr(24, 23), "    Delete the student:");
    // Name and ID are each centred in 25 cells: "Student 2" has 9 characters and gets 8 blanks on
    // both sides, "ID2" gets 11.
    EXPECT_EQ(shown.rowText(9).substr(25, 25), "        Student 2        ");
    EXPECT_EQ(shown.rowText(10).substr(25, 25), "           ID2           ");
    EXPECT_EQ(shown.rowText(12).substr(27, 9), "  Do it  ");
    EXPECT_EQ(shown.rowText(12).substr(38, 10), "  Cancel  ");
    EXPECT_PICTURE(shown, (Picture{
        .row = 5, .column = 23,
        .text = {
            "┌───────────────────────────┐  ",
            "│                           │  ",
            "│    Delete the student:    │  ",
            "│                           │  ",
            "│         Student 2         │  ",
            "│            ID2            │  ",
            "│                           │  ",
            "│     Do it      Cancel     │  ",
            "│                           │  ",
            "└───────────────────────────┘  ",
            "                               ",
        },
        .colours = {
            "dddddddddddddddddddddddddddddGG",
            "dddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddddddddddss",
            "ddfffffffffffffffffffffffffddss",
            "ddfffffffffffffffffffffffffddss",
            "dddddddddddddddddddddddddddddss",
            "ddddcccccccccddbbbbbbbbbbddddss",
            "dddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddddddddddss",
            "GGsssssssssssssssssssssssssssss",
        }}));

    // The note file below is rewritten as a whole: the deleted student's note changes its number
    // from 2 to 0, and the blank before the line end goes from the header of note 5 too, while the
    // class note and all the note texts keep their bytes.
    EXPECT_EQ(f.rows(), Rows({"Student 1/ID1/", "Student 3/ID3/"}));
    // The text stays in the file under number 0, where it is never found again.
    EXPECT_EQ(f.dir.read("class.tqn"),
              "\x1F" "class\x0F" "\r\n0 <Stude>\r\nabout two\x0F" "\r\n5 <Other>\r\nabout five\x0F");
    // And the gradebook is saved with it: no file on disk keeps a student
    // pointing at a note the note file no longer has.
    EXPECT_EQ(f.app.book.changed, 0);
    const std::string saved = f.dir.read("class.tql");
    EXPECT_NE(saved.find("Student 3"), std::string::npos);
    EXPECT_EQ(saved.find("Student 2"), std::string::npos);
    EXPECT_EQ(f.view.sled()->rowCount(), 2);
}

// The note file is dealt with before the student is removed. If writing it fails, the command
// gives -1 and the roster, the note link, the changed mark and the file are all as they were.
TEST(DeleteStudent, NoteFileThatCannotBeRewrittenKeepsTheStudent)
{
    RosterFixture f(3);
    f.roster().putNoteNumber(1, 2);
    f.app.sync.showRoster();
    f.dir.write("class.tqn", kNotes);
    f.view.sled()->setCursor(1);
    // With no space left, writing the new note file must fail. The fault is lifted again before
    // the second half, which is about a missing file and not a failing one.
    f.faulty.limitSpace(0);
    EXPECT_EQ(f.run(cmd::DeleteStudent, "<Enter><Enter>"), -1);  // Do it; OK on the message
    f.faulty.clearFaults();
    EXPECT_TRUE(f.s.term.everShowed("Note NOT deleted"));
    EXPECT_EQ(f.rows(), Rows({"Student 1/ID1/", "Student 2/ID2/", "Student 3/ID3/"}));
    EXPECT_EQ(f.roster().getNoteNumber(1), 2);
    EXPECT_EQ(f.app.book.changed, 0);
    EXPECT_EQ(f.dir.read("class.tqn"), kNotes);

    // Without a note file there is no note to keep: the student goes.
    std::filesystem::remove(f.dir / "class.tqn");
    // The cursor is still on row 1 and that student still points at note 2, so this repeats the
    // same deletion with only the file gone. No new note file may appear either.
    EXPECT_EQ(f.run(cmd::DeleteStudent, "<Enter>"), 1);
    EXPECT_EQ(f.rows(), Rows({"Student 1/ID1/", "Student 3/ID3/"}));
    EXPECT_FALSE(f.dir.has("class.tqn"));
}

// Covers the paths that leave the files alone. The cursor is not moved, so it is Student 1 who is
// offered for deletion.
TEST(DeleteStudent, WithoutNoteOrCancelled)
{
    struct Case {
        const char* what;
        const char* keys;
        Rows after;
        int changed;
    };
    const Case cases[] = {
        {"no note: the note file is not touched", "<Enter>", {"Student 2/ID2/"}, 1},
        {"Cancel", "<Tab><Enter>", {"Student 1/ID1/", "Student 2/ID2/"}, 0},
        {"Esc", "<Esc>", {"Student 1/ID1/", "Student 2/ID2/"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RosterFixture f(2);
        f.dir.write("class.tqn", kNotes);
        f.run(cmd::DeleteStudent, c.keys);
        EXPECT_EQ(f.rows(), c.after);
        EXPECT_EQ(f.app.book.changed, c.changed);
        // Equality to the byte proves that the file was not even rewritten, since a rewrite would
        // drop the blanks at the ends of the note headers.
        EXPECT_EQ(f.dir.read("class.tqn"), kNotes);
        // No class.tql has appeared: without a note to keep in step, the deletion stays in memory
        // and the book is only marked changed.
        EXPECT_EQ(f.dir.listing(), "class.tqn");
    }
}

// A cell typed in the grid is in the roster before the dialog works on it,
// for each of the three commands, and the grid shows the roster after.
TEST(RosterCommands, SeeWhatWasTypedAndShowTheRosterAfter)
{
    struct Case {
        CommandCode code;
        const char* keys;
        Rows after;
    };
    // A name typed into a cell is filled out with blanks to the field's width.
    const std::string typed = "Typed" + std::string(20, ' ') + "/ID2/";
    const Case cases[] = {
        {cmd::AddNewStudents, "Di<Ctrl-Enter>", {"Student 1/ID1/", typed, "Di//"}},
        {cmd::AddOneStudent, "Di<Ctrl-Enter>", {"Student 1/ID1/", typed, "Di//"}},
        {cmd::DeleteStudent, "<Enter>", {typed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        RosterFixture f(2);
        tui::Sled& grid = *f.view.sled();
        grid.setCursor(1, grid.columnIndex("FLD_name"));
        // Space opens the cell and End goes behind its text; the nine BS then remove "Student 2",
        // which has nine characters, before the new name is typed.
        f.turn("<Space><End><BS><BS><BS><BS><BS><BS><BS><BS><BS>Typed<Enter><Alt-s>");
        // Moves off the edited row, so that the delete case removes Student 1 and the typed name
        // can still be looked for afterwards.
        grid.setCursor(0);
        f.run(c.code, c.keys);
        EXPECT_EQ(f.rows(), c.after);
        EXPECT_EQ(grid.rowCount(), static_cast<int>(c.after.size()));
        // Deleting Student 1 moves the typed student up from row 1 to row 0; adding leaves that
        // row in place. The cell is trimmed because the name carries 20 blanks after its 5
        // letters.
        EXPECT_EQ(tui::trimmed(grid.cell(c.code == cmd::DeleteStudent ? 0 : 1, grid.columnIndex("FLD_name"))), "Typed");
    }
}

// An empty roster still has one row in the grid, so the command has to go by the roster's count
// and not by the row under the cursor.
TEST(DeleteStudent, LastStudentLeavesEmptyRoster)
{
    RosterFixture f(1);
    EXPECT_EQ(f.run(cmd::DeleteStudent, "<Enter>"), 1);
    EXPECT_EQ(f.roster().count(), 0);
    EXPECT_EQ(f.roster().rowLength(), core::record::rowLength(30));
    // The grid keeps its one blank row, and there is no one left to delete.
    EXPECT_EQ(f.view.sled()->rowCount(), 1);
    // No keys are supplied for the second run, and the unchanged number of frames shows that
    // neither a box nor a message was drawn before it gave 0.
    const std::size_t frames = f.s.term.frames().size();
    EXPECT_EQ(f.run(cmd::DeleteStudent, ""), 0);
    EXPECT_EQ(f.s.term.frames().size(), frames);
}

}  // namespace
}  // namespace tql::ui
