/*
 * Moves text between grid and roster according to two pieces of state: whether the grid has its
 * turn, and how many accesses are open. A separate list holds the commit callbacks of open
 * editors, which the rescue runs before it stores the grid.
 */
#include "ui/roster_sync.hpp"

#include <algorithm>

#include "ui/app.hpp"
#include "ui/grid_view.hpp"

namespace tql::ui {

int RosterSync::beginGridTurn()
{
    if (!app_.grid) return -1;
    if (!app_.grid->form() && app_.grid->buildGrid() < 0) return -1;
    if (app_.grid->loadGrid() < 0) return -1;
    // Set only after a successful load, so a failed start never marks stale cells as newer than
    // the roster.
    inTurn_ = true;
    return 1;
}

int RosterSync::endGridTurn()
{
    // Must be read before the turn is cleared, because the answer depends on it.
    const bool holds = gridHoldsNewerText();
    inTurn_ = false;
    if (!holds || !app_.grid) return 1;
    return app_.grid->storeGrid();
}

void RosterSync::showRoster()
{
    if (app_.grid && !gridHoldsNewerText()) app_.grid->loadGrid();
}

void RosterSync::enter()
{
    // The depth is counted even between turns, so that each leave() matches its enter().
    if (depth_++ == 0 && inTurn_ && app_.grid) app_.grid->storeGrid();
}

void RosterSync::leave()
{
    if (--depth_ == 0 && inTurn_ && app_.grid) app_.grid->loadGrid();
}

RosterSync::HandOver RosterSync::handOver(std::function<void()> commit)
{
    const int id = nextId_++;
    handOvers_.push_back({id, std::move(commit)});
    return HandOver(this, id);
}

void RosterSync::drop(int id)
{
    std::erase_if(handOvers_, [id](const Entry& e) { return e.id == id; });
}

RosterSync::HandOver& RosterSync::HandOver::operator=(HandOver&& other) noexcept
{
    if (this != &other) {
        if (sync_) sync_->drop(id_);
        sync_ = other.sync_;
        id_ = other.id_;
        other.sync_ = nullptr;
    }
    return *this;
}

RosterSync::HandOver::~HandOver()
{
    if (sync_) sync_->drop(id_);
}

void RosterSync::collectForRescue() noexcept
{
    if (collected_) return;
    // Set before the commits run, so a repeated call returns at once.
    collected_ = true;
    // The newest editor first: an edit box over a list puts its text into the
    // list before the list hands over.
    for (auto it = handOvers_.rbegin(); it != handOvers_.rend(); ++it) {
        // Caught per editor: one that fails does not keep the others from handing over.
        try {
            if (it->commit) it->commit();
        } catch (...) {
        }
    }
    try {
        // Inside an access the roster is already current, and storing the grid could overwrite it.
        if (gridHoldsNewerText() && app_.grid) app_.grid->storeGrid();
    } catch (...) {
    }
}

RosterAccess::RosterAccess(App& app) : sync_(app.sync) { sync_.enter(); }

RosterAccess::~RosterAccess() { sync_.leave(); }

}  // namespace tql::ui
