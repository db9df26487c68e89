#include "ui/student_box.hpp"

#include <stdlib.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "class_files_fixture.hpp"
#include "core/text.hpp"
#include "picture.hpp"
#include "platform/signals.hpp"
#include "ui/dispatch.hpp"
#include "ui/error_handling.hpp"

namespace tql::ui {
namespace {

using tql::testing::ClassFilesFixture;
using Rows = std::vector<std::string>;

const std::string kSide = "\xB3";
const std::string kPlain = "\x1F";
const std::string kSep = "\x0F";

// The box's interior: 16 x 67 at row 5, column 7. Its score list starts at
// row 3, column 3 of it; a score at column 27 of the list.
constexpr int kListTop = 5 + 3;
constexpr int kScoreAt = 7 + 3 + 27;

// A class with its files in a directory of its own (class.tqn holding no
// notes), every command in place, the box among them.
struct BoxFixture : ClassFilesFixture {
    explicit BoxFixture(int students = 3) : ClassFilesFixture(students)
    {
        dir.write("class.tqn", tql::testing::crlf(kPlain + kSep));
        installCommands(app);
    }

    // Between the grid's turns: the roster holds the class.
    int open(std::string_view keys, int student)
    {
        view.moveToStudent(student);
        s.term.type(keys);
        const int result = command(cmd::StudentData);
        EXPECT_EQ(s.term.keysLeft(), 0u) << keys;
        return result;
    }
    // The scores column of the box's list as the last frame with the box showed it.
    Rows shownScores(int rows) const { return window("Undo", kListTop, kListTop + rows - 1, kScoreAt, 6); }
};

TEST(StudentBox, WindowWithEveryFieldAndTheNoteMarks)
{
    BoxFixture f;
    core::ClassBook& book = f.app.book;
    book.settings.method = core::TotalPoints;
    *book.column(0) = {"Quiz 1", "09/14/26", "Num", 0, 50, 1};
    *book.column(1) = {"Essay", "", "Let", 0, 100, 2};
    core::RosterGrid& roster = f.roster();
    roster.putScore(1, 0, "    45");
    roster.putScore(1, 1, "    B+");
    roster.putAverage(1, " 90.00");
    roster.putNoteNumber(1, 1);
    std::vector<std::uint8_t> row(roster.rowLength());
    roster.getRow(1, row);
    core::setFieldText(row, core::record::kGrade, "A-");
    roster.putRow(1, row);
    f.app.sync.showRoster();
    EXPECT_EQ(f.open("<Ctrl-Enter>", 1), 1);

    // The interior's rows, each text at its place.
    std::vector<std::string> in(16, std::string(67, ' '));
    auto put = [&](int row, int column, const std::string& text) {
        in[static_cast<std::size_t>(row)].replace(static_cast<std::size_t>(column), text.size(), text);
    };
    put(0, 0, "   Name:");
    put(0, 8, "Student 2");
    put(0, 36, "Aver:");
    put(0, 41, " 90.00");
    put(0, 55, "\xDA\xC4\x10Note\x11\xC4\xBF");
    put(1, 0, "   ID:");
    put(1, 8, "ID2");
    put(1, 36, "Grade:");
    put(1, 42, "A-");
    put(1, 55, "\xB3View    \xB3");
    put(2, 55, "\xB3        \xB3");
    put(3, 55, "\xB3" "Edit    \xB3");
    put(4, 55, "\xC0" + std::string(8, '\xC4') + "\xD9");
    // The score list: number, title and date; the score; points/weight.
    put(3, 3, "  1)Quiz 1        09/14/26");
    put(3, 30, "    45");
    put(3, 37, "/50 ");
    put(4, 3, "  2)Essay       ");
    put(4, 30, "    B+");
    for (int k = 3; k <= 10; ++k) put(k + 2, 3, core::format("%3d)", k));
    put(6, 56, "Next");
    put(8, 56, "Prev");
    put(11, 56, "Undo");
    put(14, 56, "Done");
    Rows expected{"\xDA" + std::string(67, '\xC4') + "\xBF"};
    for (const std::string& row : in) expected.push_back(kSide + row + kSide);
    expected.push_back("\xC0" + std::string(67, '\xC4') + "\xD9");
    EXPECT_EQ(f.window("Undo", 4, 21, 6, 69), expected);
    // The edited cells and the score list in the field colour, Done under the cursor.
    EXPECT_PICTURE(*tql::testing::lastFrameShowing(f.s.term, "Undo"), (tql::testing::Picture{
        .row = 4, .column = 6,
        .text = {
            "┌───────────────────────────────────────────────────────────────────┐  ",
            "│   Name:Student 2                   Aver: 90.00        ┌─►Note◄─┐  │  ",
            "│   ID:  ID2                         Grade:A-           │View    │  │  ",
            "│                                                       │        │  │  ",
            "│     1)Quiz 1        09/14/26     45 /50               │Edit    │  │  ",
            "│     2)Essay                      B+                   └────────┘  │  ",
            "│     3)                                                            │  ",
            "│     4)                                                 Next       │  ",
            "│     5)                                                            │  ",
            "│     6)                                                 Prev       │  ",
            "│     7)                                                            │  ",
            "│     8)                                                            │  ",
            "│     9)                                                 Undo       │  ",
            "│    10)                                                            │  ",
            "│                                                                   │  ",
            "│                                                        Done       │  ",
            "│                                                                   │  ",
            "└───────────────────────────────────────────────────────────────────┘  ",
            "                                                                       ",
        },
        .colours = {
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddgg",
            "dddddddddcccccccccccccccccccccccccddddddddffffffddddddddddfddddfdddddss",
            "dddddddddfffffffffffffffffffffffffdddddddddfffdddddddddddbbbbddddddddss",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddffffffffffffffffffffffffffdffffffdfffffffffffffddddddbbbbddddddddss",
            "ddddffffffffffffffffffffffffffdffffffdfffffffffffffddddddddddddddddddss",
            "ddddffffffffffffffffffffffffffdffffffdfffffffffffffddddddddddddddddddss",
            "ddddffffffffffffffffffffffffffdffffffdfffffffffffffddddddbbbbddddddddss",
            "ddddffffffffffffffffffffffffffdffffffdfffffffffffffddddddddddddddddddss",
            "ddddffffffffffffffffffffffffffdffffffdfffffffffffffddddddbbbbddddddddss",
            "ddddffffffffffffffffffffffffffdffffffdfffffffffffffddddddddddddddddddss",
            "ddddffffffffffffffffffffffffffdffffffdfffffffffffffddddddddddddddddddss",
            "ddddffffffffffffffffffffffffffdffffffdfffffffffffffddddddbbbbddddddddss",
            "ddddffffffffffffffffffffffffffdffffffdfffffffffffffddddddddddddddddddss",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddbbbbddddddddss",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "GGsssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss",
        }}));
    // Done: the box is gone.
    f.s.tui.refresh();
    EXPECT_FALSE(f.s.term.shows("Undo"));

    // Without a note the marks are blanks.
    EXPECT_EQ(f.open("<Ctrl-Enter>", 0), 1);
    EXPECT_EQ(f.window("Undo", 5, 5, 7 + 55, 10), (Rows{"\xDA\xC4 Note \xC4\xBF"}));
}

TEST(StudentBox, PointsAndWeights)
{
    struct Case {
        double points;
        double weight;
        const char* type;
        std::int16_t method;
        const char* text;
    };
    const Case cases[] = {
        {100, 1, "Num", core::TotalPoints, ""},  // at its defaults
        {50, 1, "Num", core::TotalPoints, "/50 "},
        {50, 1, "Let", core::TotalPoints, ""},
        {12.5, 1, "Num", core::NormalizedTotalPoints, "/12.5 "},
        {150.5, 1, "Num", core::TotalPoints, "/150.5"},
        {50, 2, "Num", core::WeightedAverage, "/50 x  2"},
        {100, 2, "Let", core::GradepointAverage, "x   2"},
        {100, 2.5, "Num", core::WeightedAverage, "/100 x 2.50"},
        {100, 12.25, "Let", core::WeightedAverage, "x 12.25"},
    };
    for (const Case& c : cases) {
        core::ScoreInfo info;
        info.points = c.points;
        info.weight = c.weight;
        info.type = c.type;
        EXPECT_EQ(pointsWeightText(info, c.method), c.text) << c.points << " " << c.weight << " " << c.type;
    }
}

TEST(StudentBox, UndoGivesUpTheEditsAndNextStoresThem)
{
    BoxFixture f;
    f.roster().putScore(0, 0, "    10");
    f.app.sync.showRoster();
    // To the list, a new score, then Undo (Tab past Next and Prev).
    EXPECT_EQ(f.open("<Tab><Tab><Tab><Tab><Tab><Space><Ctrl-BS>42<Enter><Tab><Tab><Tab><Enter><Ctrl-Enter>", 0), 1);
    EXPECT_EQ(f.shownScores(2), (Rows{"    10", "      "}));
    EXPECT_EQ(f.roster().getScore(0, 0), "    10");
    EXPECT_TRUE(f.s.term.everShowed("    42"));

    // Changed, then Next: stored, and the box shows the next student.
    // (In the list PgDn scrolls it; Ctrl+PgDn is Next there.)
    EXPECT_EQ(f.open("<Tab><Tab><Tab><Tab><Tab><Down><Space>7<Enter><Ctrl-PgDn><Ctrl-Enter>", 0), 1);
    EXPECT_EQ(f.roster().getScore(0, 1), "     7");
    EXPECT_EQ(f.window("Undo", 5, 5, 7, 20), (Rows{"   Name:Student 2   "}));
    EXPECT_EQ(f.view.currentStudentIndex(), 1);
    EXPECT_EQ(f.app.book.changed, 1);
}

TEST(StudentBox, NextAndPrevStopAtTheEndsAndTheGridCursorFollows)
{
    BoxFixture f;
    // From the last student Next stays; Prev twice goes to the first.
    EXPECT_EQ(f.open("<PgDn><PgDn><Esc><Enter>", 2), 1);
    EXPECT_EQ(f.view.currentStudentIndex(), 2);
    EXPECT_EQ(f.window("Undo", 5, 5, 7, 20), (Rows{"   Name:Student 3   "}));
    // The buttons as well as the keys; the cursor stays on the button pressed.
    EXPECT_EQ(f.open("<Tab><Tab><Tab><Tab><Tab><Tab><Tab><Enter><Enter><Enter><Ctrl-Enter>", 2), 1);
    EXPECT_EQ(f.view.currentStudentIndex(), 0);
    EXPECT_EQ(f.window("Undo", 5, 5, 7, 20), (Rows{"   Name:Student 1   "}));
    // Esc never closes the box: it only goes to Done.
    EXPECT_EQ(f.open("<Esc><Esc><Up><Esc><Enter>", 0), 1);
    EXPECT_EQ(f.s.term.keysLeft(), 0u);
}

TEST(StudentBox, EditingTheNoteFromTheBoxAndTheMarks)
{
    BoxFixture f;
    f.roster().putNoteNumber(0, 1);
    f.dir.write("class.tqn", tql::testing::crlf(kPlain + kSep + "\n1 <Stude> \nAbout one" + kSep));
    f.app.sync.showRoster();
    const std::string marked = "\xDA\xC4\x10Note\x11\xC4\xBF";
    // Alt+V shows the note; Alt+N opens it, Delete and YES take it away: the
    // marks go at the next pass.
    EXPECT_EQ(f.open("<Alt-v><Esc><Alt-n><Esc><Tab><Tab><Enter><Enter><Ctrl-Enter>", 0), 1);
    EXPECT_TRUE(f.s.term.everShowed("About one"));
    EXPECT_TRUE(f.s.term.everShowed("Delete note?"));
    EXPECT_EQ(f.window(marked, 5, 5, 62, 10), (Rows{marked}));
    EXPECT_EQ(f.window("Undo", 5, 5, 62, 10), (Rows{"\xDA\xC4 Note \xC4\xBF"}));
    EXPECT_EQ(f.roster().getNoteNumber(0), 0);
}

TEST(StudentBox, AltDOpensTheStudentsPageAndAltCComputes)
{
    BoxFixture f;
    f.app.book.column(0)->points = 50;
    f.roster().putScore(1, 0, "    45");
    f.app.sync.showRoster();
    // The first page is the average, Next the column.
    EXPECT_EQ(f.open("<Alt-c><Alt-d><Enter><Esc><Ctrl-Enter>", 1), 1);
    // Total points: 45 of 50, 90 percent.
    EXPECT_TRUE(f.s.term.everShowed("     Normalized Average       Student 2"));
    EXPECT_TRUE(f.s.term.everShowed(std::string(30, ' ') + "Score:  90.00"));
    EXPECT_TRUE(f.s.term.everShowed("     Column:  1               Score:  90.00"));
    // Compute average gave the student an average, which the box shows.
    EXPECT_EQ(f.roster().getAverage(1), "  45.0");
    EXPECT_EQ(f.window("Undo", 5, 5, 43, 12), (Rows{"Aver:  45.0 "}));
}

TEST(StudentBox, FromTheGridsTurnAndAltQForSaveAndQuit)
{
    BoxFixture f;
    // A grade typed in the grid is in the box; a name changed in the box is
    // in the grid after it.
    EXPECT_EQ(f.turn("<Space>B<Enter><F2><Space><End><BS>9<Enter><Ctrl-Enter><Esc>"), cmd::OpenMenu);
    EXPECT_TRUE(f.s.term.everShowed("Grade:B  "));
    EXPECT_EQ(f.roster().getName(0), "Student 9" + std::string(16, ' '));
    tui::Sled& grid = *f.view.sled();
    EXPECT_EQ(grid.cell(0, grid.columnIndex("FLD_name")), "Student 9" + std::string(16, ' '));
    EXPECT_EQ(grid.cell(0, grid.columnIndex("FLD_grade")), "B");

    // The grid's cursor follows Next.
    EXPECT_EQ(f.turn("<F2><PgDn><PgDn><Ctrl-Enter><Esc>"), cmd::OpenMenu);
    EXPECT_EQ(f.view.currentStudentIndex(), 2);

    // Alt+Q closes the box and is Save & Quit, run once, as from the grid:
    // saved, the grid's turn ends and the program with it.
    EXPECT_EQ(f.turn("<F2><Alt-q>"), cmd::None);
    EXPECT_TRUE(f.app.shell.quitRequested);
    EXPECT_EQ(f.app.book.changed, 0);
    EXPECT_EQ(f.saved().roster.getGrade(0), "B");
    f.s.tui.refresh();
    EXPECT_FALSE(f.s.term.shows("Undo"));
}

TEST(StudentBox, NoStudentNoBox)
{
    BoxFixture f(0);
    EXPECT_EQ(f.command(cmd::StudentData), 0);
    EXPECT_FALSE(f.s.term.everShowed("Undo"));
}

struct ProgramEnded {
    int status;
};
void endByThrowing(int status) { throw ProgramEnded{status}; }

TEST(StudentBox, WhatIsTypedInTheBoxGoesIntoTheRescue)
{
    BoxFixture f;
    std::filesystem::create_directory(f.dir / "tmp");
    ::setenv("TMP", (f.dir / "tmp").c_str(), 1);
    ErrorHandling& errors = f.app.errors;
    errors.setProcessExit(endByThrowing);
    errors.installErrorHandlers();
    // A score confirmed in the list, a name still in its edit box: the
    // terminal goes away while the box waits for the next key.
    f.s.term.onScriptEnd([](tui::HeadlessTerminal& term) {
        std::raise(SIGHUP);
        term.type("x");
        return true;
    });
    try {
        f.open("<Tab><Tab><Tab><Tab><Tab><Space>88<Enter><Tab><Tab><Tab><Tab><Tab><Space><End><BS>9", 1);
        ADD_FAILURE() << "the program did not end";
    } catch (const ProgramEnded& ended) {
        EXPECT_EQ(ended.status, 5);
    }
    ::unsetenv("TMP");
    platform::clearTerminationRequest();

    const core::ClassBook rescued = f.saved(f.dir / "tmp/save0.tql");
    EXPECT_EQ(rescued.roster.getScore(1, 0), "    88");
    EXPECT_EQ(rescued.roster.getName(1), "Student 9" + std::string(16, ' '));
    EXPECT_EQ(rescued.roster.getName(0), "Student 1");
}

}  // namespace
}  // namespace tql::ui
