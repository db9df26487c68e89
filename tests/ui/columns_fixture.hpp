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
        app.shell.startupDirectory = kStartup;
        ui::installScoreColumnCommands(app);
        ui::installGradingDialogs(app);
        ui::installColumnSelection(app);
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
    ui::UiPrompter& prompter = app.prompter;
};

using Cells = std::vector<std::string>;

}  // namespace tql::testing
