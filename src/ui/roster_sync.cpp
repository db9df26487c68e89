#include "ui/roster_sync.hpp"

#include <algorithm>

namespace tql::ui {

int RosterSync::beginGridTurn()
{
    if (view_.showRoster() < 0) return -1;
    inTurn_ = true;
    return 1;
}

void RosterSync::showRoster() { view_.showRoster(); }

void RosterSync::leave()
{
    // Only a command run from inside the grid's turn leaves it showing an old
    // roster; between turns the next turn shows it.
    if (--depth_ == 0 && inTurn_) view_.showRoster();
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
    collected_ = true;
    // The newest editor first: an edit box over a list puts its text into the
    // list before the list hands over.
    for (auto it = handOvers_.rbegin(); it != handOvers_.rend(); ++it) {
        try {
            if (it->commit) it->commit();
        } catch (...) {
        }
    }
}

RosterAccess::RosterAccess(RosterSync& sync) : sync_(sync) { sync_.enter(); }

RosterAccess::~RosterAccess() { sync_.leave(); }

}  // namespace tql::ui
