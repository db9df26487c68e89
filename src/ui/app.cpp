/*
 * Makes the latest App reachable through current() and its history a listener of its book.
 */
#include "ui/app.hpp"

#include "ui/print_commands.hpp"

namespace tql::ui {

namespace {
App* running = nullptr;
}

App::App(tui::Tui& t, const platform::Services& services)
    : tui(t), os(services), printHost(makePrintHost(*this)), print(*printHost)
{
    running = this;
    book.addListener(history);
}

App::~App()
{
    book.removeListener(history);
    // A newer App that took over stays current.
    if (running == this) running = nullptr;
}

App* App::current() { return running; }

}  // namespace tql::ui
