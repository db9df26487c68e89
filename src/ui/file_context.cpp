#include "ui/file_context.hpp"

#include <cassert>

#include "ui/app.hpp"
#include "ui/grid_view.hpp"
#include "ui/status_line.hpp"
#include "ui/ui_prompter.hpp"

namespace tql::ui {

// Dereferences the three service pointers unchecked, so they must be set; fileContextOf asserts
// this first.
FileContext::FileContext(App& a, core::Prompter& prompter, FileScreens s)
    : app(a), io{*a.os.files, *a.os.clock, *a.os.drives, prompter}, screens(std::move(s))
{
}

core::ClassBook& FileContext::book() { return app.book; }
tui::Tui& FileContext::tui() { return app.tui; }
platform::Drives& FileContext::drives() { return *app.os.drives; }

FileContext fileContextOf(App& app)
{
    assert(app.os.files && app.os.clock && app.os.drives);
    FileScreens screens;
    // Another gradebook may have another column count and default layout: the
    // grid is built again for it, then filled.
    screens.showNewGradebook = [&app] {
        // Before the start-up has built the grid there is nothing to build again.
        if (!app.grid.form()) return;
        app.grid.setCurrentLayout(static_cast<core::GradeGridLayout>(app.book.settings.defaultLayout));
        app.grid.buildGrid();
        app.sync.showRoster();
    };
    screens.refreshStatus = [&app] {
        app.status.refresh();
    };
    return FileContext(app, app.prompter, std::move(screens));
}

}  // namespace tql::ui
