// Every command that changes the class goes through the class's one door: the
// door sees a change, the change mark is set, and undo takes the class back to
// the very bytes it had before, redo to those after. A command that changes
// nothing (Esc, Cancel) hands the door nothing.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "class_files_fixture.hpp"
#include "core/change.hpp"
#include "core/text.hpp"
#include "ui/dispatch.hpp"

namespace tql::ui {
namespace {

using testing::addStudent;

// Keeps the labels of changes whose origin is Command and ignores those with another origin, so a
// list still empty after a case means that no command handed the door a change.
struct SeenChanges final : core::ChangeListener {
    std::vector<std::string> labels;
    void changeApplied(const core::Change& change, core::ChangeOrigin origin) override
    {
        if (origin == core::ChangeOrigin::Command) labels.push_back(change.label);
    }
};

struct DoorFixture : testing::ClassFilesFixture {
    // The base is asked for no students because the cases need a class that is out of order. In
    // roster order the averages run 80, 90, 70 and the third quiz 70, 85, 75, and the names are
    // not alphabetical, so a sort by any of these has rows to move. A class already in order would
    // leave the sorting cases without a change.
    DoorFixture() : ClassFilesFixture(0)
    {
        installCommands(app);
        addStudent(app.book, {"Cole, Cy", "3", "2", "", "", {{0, "    80"}, {1, "    90"}, {2, "    70"}}});
        addStudent(app.book, {"Adams, Al", "1", "1", "", "", {{0, "    95"}, {1, "    60"}, {2, "    85"}}});
        addStudent(app.book, {"Baker, Bo", "2", "1", "", "", {{0, "    70"}, {1, "   100"}, {2, "    75"}}});
        for (int k = 0; k < 3; ++k) {
            app.book.columns()[static_cast<std::size_t>(k)].drop = 1;
            app.book.columns()[static_cast<std::size_t>(k)].title = core::format("      Quiz %d", k + 1);
        }
        app.book.roster.putAverage(0, " 80.00");
        app.book.roster.putAverage(1, " 90.00");
        app.book.roster.putAverage(2, " 70.00");
        // The listener joins after the students, titles and averages are in place, so building the
        // class leaves no labels behind.
        app.book.addListener(seen);
        app.sync.showRoster();
        // A note file without notes; the column-selection file beside the
        // program's working directory goes into the test's own directory.
        dir.write("class.tqn", "\x1F\r\n\x0F\r\n");
        std::filesystem::create_directories(dir.path() / "work" / "here");
        // The column-selection file goes one directory above the startup directory. From work/here
        // it lands in work, still inside the temporary directory; with the temporary directory
        // itself as the start it would land outside.
        app.shell.startupDirectory = (dir.path() / "work" / "here").string();
        // Mark and history are cleared last, so that the expected mark of 0 and the count of one
        // step measure the command alone and not the set-up above.
        app.book.changed = 0;
        app.history.clear();
    }
    // The book belongs to the base fixture and outlives seen, which is destroyed first as a member
    // of this struct. Without the removal the book would be left with a listener that no longer
    // exists.
    ~DoorFixture() { app.book.removeListener(seen); }

    std::string statusText() const { return std::string(tui::trimmed(status.areaText())); }
    // Both numbers count from 0: onScore(1, 3) puts the cursor on Adams, Al in the fourth column,
    // which starts without scores.
    void onScore(int student, int k) { view.sled()->setCursor(student, view.sled()->columnIndex("FLD_score", k)); }

    SeenChanges seen;
};

// The two expectations are separate because they can disagree. Enter over a cell that keeps its
// text sets the mark though the class stays the same, and a student note changes the class but
// ends with the mark at 0.
struct Case {
    const char* what;
    std::function<void(DoorFixture&)> act;
    bool changes;  // the door sees a change
    int mark;      // the change mark after it
    std::function<void(DoorFixture&)> setup = {};  // before the class is looked at
};

void typed(DoorFixture& f, const char* keys) { f.turn(keys); }

// Two cases need a special start. No score of the fixture is dropped, so Un-Drop all first gets
// one: quiz 2 of Adams, Al becomes "  L=60" instead of "    60". Save as default layout first gets
// a different default, or saving the current layout would change nothing. A new command that
// changes the class needs a row here, with keys that carry it through to its last box.
const Case kCases[] = {
    {"a score typed", [](DoorFixture& f) { f.onScore(1, 3); typed(f, "<Space>42<Enter><Alt-s>"); }, true, 1},
    {"a name typed", [](DoorFixture& f) { typed(f, "<Tab><Space><End><BS><BS>Zed<Enter><Alt-s>"); }, true, 1},
    {"Enter over a cell that keeps its text", [](DoorFixture& f) { f.onScore(0, 0); typed(f, "<Space><Enter><Alt-s>"); }, false, 1},
    {"Esc in the edit box", [](DoorFixture& f) { f.onScore(0, 0); typed(f, "<Space>9<Esc><Alt-s>"); }, false, 0},
    {"the quick adder", [](DoorFixture& f) { f.onScore(2, 4); f.run(cmd::QuickAdder, "10+5<Enter><Enter>"); }, true, 1},
    {"the data box", [](DoorFixture& f) { f.run(cmd::StudentData, "<Space><End><BS>9<Enter><Ctrl-Enter>"); }, true, 1},
    {"Add One student", [](DoorFixture& f) { f.run(cmd::AddOneStudent, "Di<Ctrl-Enter>"); }, true, 1},
    {"Add One student, Esc", [](DoorFixture& f) { f.run(cmd::AddOneStudent, "Di<Esc><Tab><Enter>"); }, false, 0},
    {"Add New students", [](DoorFixture& f) { f.run(cmd::AddNewStudents, "Di<Ctrl-Enter>"); }, true, 1},
    {"Delete student", [](DoorFixture& f) { f.run(cmd::DeleteStudent, "<Enter>"); }, true, 1},
    {"Delete student, Cancel", [](DoorFixture& f) { f.run(cmd::DeleteStudent, "<Right><Enter>"); }, false, 0},
    {"Enter scores", [](DoorFixture& f) { f.run(cmd::EnterNumericScores, "Quiz 4<Ctrl-Enter>7<Enter><Enter>9<Enter><Enter>"); }, true, 1},
    {"Enter scores, Cancel", [](DoorFixture& f) { f.run(cmd::EnterNumericScores, "<Esc><Down><Enter>"); }, false, 0},
    {"Copy Average", [](DoorFixture& f) { f.run(cmd::CopyAverage, "<Ctrl-Enter>"); }, true, 1},
    {"Copy Column", [](DoorFixture& f) { f.run(cmd::CopyColumn, "<Ctrl-BS>2<Enter><Enter>"); }, true, 1},
    {"Move Column", [](DoorFixture& f) { f.run(cmd::MoveColumn, "<Ctrl-BS>2<Enter><Enter>"); }, true, 1},
    {"Delete Column", [](DoorFixture& f) { f.onScore(0, 1); f.run(cmd::DeleteColumn, "<Enter><Enter>"); }, true, 1},
    {"Alphabetize", [](DoorFixture& f) { f.command(cmd::Alphabetize); }, true, 1},
    {"Rank by average", [](DoorFixture& f) { f.command(cmd::RankByAverage); }, true, 1},
    {"Sort by score", [](DoorFixture& f) { f.onScore(0, 2); f.command(cmd::SortByScore); }, true, 1},
    {"Group by section", [](DoorFixture& f) { f.command(cmd::GroupBySection); }, true, 1},
    {"Drop low scores", [](DoorFixture& f) { f.command(cmd::DropLow); }, true, 1},
    {"Drop next lowest", [](DoorFixture& f) { f.command(cmd::DropNextLowest); }, true, 1},
    {"Drop high and low", [](DoorFixture& f) { f.command(cmd::DropHighAndLow); }, true, 1},
    {"Un-Drop all", [](DoorFixture& f) { f.command(cmd::UndropAll); }, true, 1,
     [](DoorFixture& f) { f.app.book.roster.putScore(1, 1, "  L=60"); }},
    {"Compute average", [](DoorFixture& f) { f.command(cmd::ComputeAverage); }, true, 1},
    {"Average of", [](DoorFixture& f) { f.run(cmd::AverageOf, "<Esc><Enter>"); }, true, 1},
    {"Z scores", [](DoorFixture& f) { f.command(cmd::ZScores); }, true, 1},
    {"Averaging Method", [](DoorFixture& f) { f.run(cmd::AveragingMethod, "<Esc><Up><Space>W<Ctrl-Enter>"); }, true, 1},
    {"Averaging Method, Cancel", [](DoorFixture& f) { f.run(cmd::AveragingMethod, "<Esc><Right><Enter>"); }, false, 0},
    {"Letter grades", [](DoorFixture& f) { f.run(cmd::LetterGrades, "<Down><Ctrl-BS>3.9<Ctrl-Enter>"); }, true, 1},
    {"Save as default layout", [](DoorFixture& f) { f.command(cmd::SaveDefaultLayout); }, true, 1,
     [](DoorFixture& f) { f.app.book.settings.defaultLayout = core::NameList; }},
    {"Scores per student", [](DoorFixture& f) { f.run(cmd::ScoresPerStudent, "<Enter><Enter><Enter>"); }, true, 1},
    // Writing the note saves the gradebook: the mark is clear again.
    {"a student note", [](DoorFixture& f) { f.run(cmd::StudentNote, "Good start<Ctrl-Enter>"); }, true, 0},
};

TEST(ChangeDoor, EveryChangeGoesThroughItAndUndoAndRedoGiveItsBytesBack)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // A new fixture for each case keeps marks, history and labels of one command out of the
        // next.
        DoorFixture f;
        // The setup comes before the first image, so what it writes belongs to the state that undo
        // must restore.
        if (c.setup) c.setup(f);
        const std::string before = core::classImage(f.app.book);
        c.act(f);
        const std::string after = core::classImage(f.app.book);
        // The labels tell whether the door was used, the images whether the class differs. A
        // command that wrote past the door would change the bytes without leaving a label, and one
        // of the two checks would fail.
        EXPECT_EQ(!f.seen.labels.empty(), c.changes);
        EXPECT_EQ(f.app.book.changed, c.mark);
        EXPECT_EQ(after != before, c.changes);
        if (!c.changes) {
            EXPECT_FALSE(f.app.history.canUndo());
            continue;
        }
        // One command is one step.
        EXPECT_EQ(f.app.history.steps(), 1u);
        // Clearing the mark stands in for a save. Without it the 1 left by the command itself
        // would satisfy the check after the undo.
        f.app.book.changed = 0;
        EXPECT_EQ(f.command(cmd::Undo), 1);
        EXPECT_EQ(core::classImage(f.app.book), before);
        // Undone after a save, the class is changed again.
        EXPECT_EQ(f.app.book.changed, 1);
        // rfind with position 0 can match at the very start alone, so this is a test for a prefix.
        EXPECT_EQ(f.statusText().rfind("Undone: ", 0), 0u) << f.statusText();
        EXPECT_EQ(f.command(cmd::Redo), 1);
        EXPECT_EQ(core::classImage(f.app.book), after);
        EXPECT_EQ(f.command(cmd::Redo), 0);
        EXPECT_EQ(f.statusText().rfind("Nothing to redo.", 0), 0u) << f.statusText();
    }
}

TEST(ChangeDoor, UndoRedoKeysInTheGridAndNothingToUndo)
{
    DoorFixture f;
    // turn reports which command the key stands for; what the command does is tested by running it
    // through command.
    EXPECT_EQ(f.turn("<Ctrl-z>"), cmd::Undo);
    EXPECT_EQ(f.command(cmd::Undo), 0);
    EXPECT_EQ(f.statusText().rfind("Nothing to undo.", 0), 0u);
    EXPECT_EQ(f.turn("<Ctrl-y>"), cmd::Redo);
    // Two steps, taken back newest first; a new change drops the redo.
    f.command(cmd::Alphabetize);
    // After Alphabetize row 0 is Adams, Al, whose first score is "    95". The edit replaces it
    // with 11, so the first undo must bring back 95 and the second the old order with Cole, Cy on
    // top.
    f.onScore(0, 0);
    f.turn("<Space><Ctrl-BS>11<Enter><Alt-s>");
    EXPECT_EQ(f.app.history.steps(), 2u);
    f.command(cmd::Undo);
    EXPECT_EQ(f.app.book.roster.getScore(0, 0), "    95");
    EXPECT_EQ(f.statusText().rfind("Undone: Score 1, Adams, Al", 0), 0u) << f.statusText();
    f.command(cmd::Undo);
    EXPECT_EQ(f.app.book.roster.getName(0), "Cole, Cy");
    EXPECT_EQ(f.statusText().rfind("Undone: Alphabetize", 0), 0u) << f.statusText();
    // Both steps are undone and could be redone at this point; the new change must discard them.
    f.command(cmd::GroupBySection);
    EXPECT_FALSE(f.app.history.canRedo());
}

TEST(ChangeDoor, UndoAndRedoOpenNoEditBoxInTheDataBox)
{
    DoorFixture f;
    f.run(cmd::StudentData, "<Space><End><BS>9<Enter><Ctrl-z><Ctrl-y><Ctrl-Enter>");
    EXPECT_FALSE(f.s.term.shows("Press SPACE to edit data."));
    // The edited name is stored filled with blanks to 25 characters: 8 for "Cole, C9" and 17
    // behind it.
    EXPECT_EQ(f.app.book.roster.getName(0), "Cole, C9" + std::string(17, ' '));
}

// The note file is outside undo: a deleted student comes back without the
// note that went with it, and says so.
TEST(ChangeDoor, AStudentBroughtBackComesWithoutTheDeletedNote)
{
    DoorFixture f;
    f.run(cmd::StudentNote, "Good start<Ctrl-Enter>");
    ASSERT_GT(f.app.book.roster.getNoteNumber(0), 0);
    // Clearing the history leaves the deletion as the one step there is to undo.
    f.app.history.clear();
    f.run(cmd::DeleteStudent, "<Enter>");
    ASSERT_EQ(f.app.book.roster.count(), 2);
    f.command(cmd::Undo);
    ASSERT_EQ(f.app.book.roster.count(), 3);
    EXPECT_EQ(f.app.book.roster.getName(0), "Cole, Cy");
    EXPECT_EQ(f.app.book.roster.getNoteNumber(0), 0);
    EXPECT_NE(f.statusText().find("without the note"), std::string::npos) << f.statusText();
    // The plain deletion in kCases can be redone after its undo; this one, where a note was lost,
    // cannot.
    EXPECT_FALSE(f.app.history.canRedo());
}

}  // namespace
}  // namespace tql::ui
