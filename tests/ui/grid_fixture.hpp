#pragma once
// A small class in an App built over the headless terminal, with the grade grid
// built and loaded and its turn begun (the grid's cells hold the class), a
// status line whose waits advance the fake clock, and the student data box
// (command 800) replaced by a recorder. Commands run through app.commands see
// the class in the roster and leave the grid showing it, as from the grid's turn.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../tui/test_support.hpp"
#include "frames.hpp"
#include "core/student_record.hpp"
#include "tui/toolkit.hpp"
#include "ui/app.hpp"
#include "ui/grid_view.hpp"
#include "ui/status_line.hpp"

namespace tql::testing {

struct StudentRow {
    std::string name;
    std::string id;
    std::string section;
    std::string grade;
    std::string average;
    std::vector<std::pair<int, std::string>> scores;
    int note = 0;
};

inline void addStudent(core::ClassBook& book, const StudentRow& s)
{
    core::StudentRecord r(book.columnCount());
    r.setName(s.name);
    r.setId(s.id);
    r.setSection(s.section);
    r.setGrade(s.grade);
    r.setAverage(s.average);
    r.setNoteNumber(s.note);
    for (const auto& [k, text] : s.scores) r.setScore(k, text);
    book.roster.appendRow(r.bytes());
}

struct GridFixture {
    // students: rows named "Student 1", "Student 2", ... with IDs "ID1", ...
    explicit GridFixture(int students = 3, core::GradeGridLayout layout = core::ScoreGrid, int columns = 30)
        : app(s.tui, s.services()), status(app.status), view(app.grid)
    {
        app.book.makeNew(columns);
        app.book.changed = 0;
        for (int i = 1; i <= students; ++i)
            addStudent(app.book, {"Student " + std::to_string(i), "ID" + std::to_string(i), "", "", "", {}});
        status.setWaiter([this](int ms) { s.clock.advanceMs(ms); });
        status.open();
        app.commands.set(ui::cmd::StudentData, [this](ui::App&) {
            dataBoxOpenedAt.push_back(view.currentStudentIndex());
            return 1;
        });
        ui::installGridCommands(app);
        view.setCurrentLayout(layout);
        view.buildGrid();
        app.sync.beginGridTurn();
    }

    // The grid runs on the keys until a hot key ends its turn, which stores
    // it; then the next turn begins (the grid is loaded again). Returns the
    // command the turn ended with.
    ui::CommandCode turn(std::string_view keys)
    {
        s.term.type(keys);
        chosen = view.runGrid();
        app.sync.endGridTurn();
        app.sync.beginGridTurn();
        return chosen.code;
    }
    int command(ui::CommandCode code) { return app.commands.run(app, code); }
    // Runs the command on the keys, which it must use up.
    int run(ui::CommandCode code, std::string_view keys)
    {
        s.term.type(keys);
        const int result = command(code);
        EXPECT_EQ(s.term.keysLeft(), 0u) << keys;
        return result;
    }
    // The screen as it stands now (the last frame may be older than the last key).
    const tui::Screen& screen()
    {
        s.tui.refresh();
        return s.term.screen();
    }
    std::string at(int row, int column, int n)
    {
        return screen().rowText(row).substr(static_cast<std::size_t>(column), static_cast<std::size_t>(n));
    }
    core::RosterGrid& roster() { return app.book.roster; }
    // The first frame that showed the text, or null.
    const tui::Screen* frameShowing(std::string_view text) const { return firstFrameShowing(s.term, text); }
    // Rows top..bottom of the last frame that showed the text, n characters
    // each from column on.
    std::vector<std::string> window(std::string_view showing, int top, int bottom, int column, int n) const
    {
        const tui::Screen* frame = lastFrameShowing(s.term, showing);
        if (!frame) return {"never showed: " + std::string(showing)};
        return frameRows(*frame, top, bottom, column, n);
    }

    Session s;
    ui::App app;
    ui::StatusLine& status;
    ui::GradeGridView& view;
    std::vector<int> dataBoxOpenedAt;
    // What the last turn ended with.
    ui::Choice chosen;
};

// Screen places of the ScoreGrid: the interior starts at row 2, column 1.
inline constexpr int kGridTop = 2;
inline constexpr int kGridLeft = 1;
inline int scoreScreenColumn(int j) { return kGridLeft + 36 + 7 * j; }

}  // namespace tql::testing
