#include "ui/file_context.hpp"

#include <cassert>

#include "ui/app.hpp"
#include "ui/ui_prompter.hpp"

namespace tql::ui {

FileContext::FileContext(App& a, core::Prompter& prompter, FileScreens s)
    : app(a), io{*a.os.files, *a.os.clock, *a.os.drives, prompter}, screens(std::move(s))
{
}

core::ClassBook& FileContext::book() { return app.book; }
tui::Tui& FileContext::tui() { return app.tui; }
platform::Drives& FileContext::drives() { return *app.os.drives; }

FileContext fileContextOf(App& app)
{
    assert(app.prompter && app.os.files && app.os.clock && app.os.drives);
    FileScreens screens;
    // The grid and the status line are reached through app.grid and app.status
    // once those screens are in the program; until then there is nothing to
    // store from or show on.
    return FileContext(app, *app.prompter, std::move(screens));
}

}  // namespace tql::ui
