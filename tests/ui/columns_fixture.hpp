#pragma once
// The grid fixture's class with the column and grading commands installed,
// core's questions answered in the program's boxes, and a file system whose
// root is the test's own directory: tql started in /home/teacher/grades/math
// there, so the column-selection file goes to /home/teacher/grades/TQL.ADF.

#include <filesystem>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "grid_fixture.hpp"
#include "platform/files.hpp"
#include "rooted_files.hpp"
#include "test_files.hpp"
#include "ui/column_selection_dialog.hpp"
#include "ui/grading_dialogs.hpp"
#include "ui/score_column_dialogs.hpp"
#include "ui/ui_prompter.hpp"

namespace tql::testing {

struct ColumnsFixture : GridFixture {
    static constexpr const char* kStartup = "/home/teacher/grades/math";

    explicit ColumnsFixture(int students = 3, int columns = 30) : GridFixture(students, core::ScoreGrid, columns)
    {
        std::filesystem::create_directories(dir.path() / "home/teacher/grades/math");
        app.os.files = &files;
        app.prompter = &prompter;
        app.shell.startupDirectory = kStartup;
        ui::installScoreColumnCommands(app);
        ui::installGradingDialogs(app);
        ui::installColumnSelection(app);
    }

    // Runs the command on the keys, which it must use up.
    int run(ui::CommandCode code, std::string_view keys)
    {
        s.term.type(keys);
        const int result = app.commands.run(app, code);
        EXPECT_EQ(s.term.keysLeft(), 0u) << keys;
        return result;
    }
    // The frame's rows from..to (inclusive), columns at..at+width.
    static std::vector<std::string> rows(const tui::Screen& frame, int from, int to, int at, int width)
    {
        std::vector<std::string> out;
        for (int r = from; r <= to; ++r)
            out.push_back(frame.rowText(r).substr(static_cast<std::size_t>(at), static_cast<std::size_t>(width)));
        return out;
    }
    // Column k's cells, roster order.
    std::vector<std::string> cells(int k)
    {
        std::vector<std::string> out;
        for (int i = 0; i < roster().count(); ++i) out.push_back(roster().getScore(i, k));
        return out;
    }
    core::ScoreInfo& column(int k) { return app.book.columns()[static_cast<std::size_t>(k)]; }
    bool everShowed(std::string_view text) const { return frameShowing(text) != nullptr; }

    TempDir dir;
    RootedFileSystem rooted{dir.path().string(), kStartup};
    platform::FileSystem files{rooted};
    ui::UiPrompter prompter{app};
};

using Cells = std::vector<std::string>;

}  // namespace tql::testing
