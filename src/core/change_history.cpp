/*
 * Keeps two stacks of steps, undo_ and redo_, with the newest step at the back of each. Changes
 * arrive through changeApplied and are grouped by beginStep and endStep. undo and redo move a step
 * between the stacks once replay has put it through ClassBook::apply. bytes_ counts the steps in
 * undo_ only.
 */
#include "core/change_history.hpp"

namespace tql::core {

void ChangeHistory::beginStep()
{
    // Only the outermost begin resets the flag. The step itself is made by the first change, so a
    // command that changes nothing leaves none.
    if (depth_++ == 0) stepOpen_ = false;
}

void ChangeHistory::endStep()
{
    if (depth_ > 0 && --depth_ == 0) stepOpen_ = false;
}

void ChangeHistory::clear()
{
    undo_.clear();
    redo_.clear();
    bytes_ = 0;
    // depth_ stays, so that a command still running can meet its own endStep.
    stepOpen_ = false;
}

void ChangeHistory::changeApplied(const Change& change, ChangeOrigin origin)
{
    switch (origin) {
    case ChangeOrigin::Undo:
    case ChangeOrigin::Redo: return;  // the history's own
    case ChangeOrigin::TakenBack:
        // The inverse of the change just recorded: as if it had never been.
        if (!undo_.empty() && !undo_.back().changes.empty()) {
            Step& last = undo_.back();
            const std::size_t size = last.changes.back().footprint();
            last.changes.pop_back();
            last.bytes -= size;
            bytes_ -= size;
            if (last.changes.empty()) {
                undo_.pop_back();
                stepOpen_ = false;
            }
        }
        return;
    case ChangeOrigin::Command:
    case ChangeOrigin::Recovery: break;
    }
    redo_.clear();
    // Outside a command stepOpen_ stays false, so each change gets its own step.
    if (!(depth_ > 0 && stepOpen_ && !undo_.empty())) {
        undo_.emplace_back();
        stepOpen_ = depth_ > 0;
    }
    Step& step = undo_.back();
    const std::size_t size = change.footprint();
    step.changes.push_back(change);
    step.bytes += size;
    bytes_ += size;
    trim();
}

void ChangeHistory::trim()
{
    // The newest step stays even when it alone exceeds the limit.
    while (bytes_ > limit_ && undo_.size() > 1) {
        bytes_ -= undo_.front().bytes;
        undo_.pop_front();
    }
}

bool ChangeHistory::replay(ClassBook& book, Step& step, bool backwards)
{
    const std::size_t n = step.changes.size();
    for (std::size_t i = 0; i < n; ++i) {
        bool applied = false;
        if (backwards) {
            const Change& c = step.changes[n - 1 - i];
            applied = book.apply(c.inverse(), ChangeOrigin::Undo);
        } else {
            applied = book.apply(step.changes[i], ChangeOrigin::Redo);
        }
        if (!applied) {
            // What was taken back of the step is put as it was, and a class
            // that does not fit its own history forgets it.
            for (std::size_t j = i; j > 0; --j) {
                if (backwards)
                    book.apply(step.changes[n - j], ChangeOrigin::Redo);
                else
                    book.apply(step.changes[j - 1].inverse(), ChangeOrigin::Undo);
            }
            return false;
        }
    }
    return true;
}

std::optional<std::string> ChangeHistory::undo(ClassBook& book)
{
    if (undo_.empty()) return std::nullopt;
    // A later change in the same command must not join the older step now at the back.
    stepOpen_ = false;
    Step step = std::move(undo_.back());
    undo_.pop_back();
    bytes_ -= step.bytes;
    if (!replay(book, step, true)) {
        clear();
        return std::nullopt;
    }
    // Copied before the move, since label() refers into the step.
    std::string label = step.label();
    redo_.push_back(std::move(step));
    return label;
}

std::optional<std::string> ChangeHistory::redo(ClassBook& book)
{
    if (redo_.empty()) return std::nullopt;
    stepOpen_ = false;
    Step step = std::move(redo_.back());
    redo_.pop_back();
    if (!replay(book, step, false)) {
        clear();
        return std::nullopt;
    }
    std::string label = step.label();
    bytes_ += step.bytes;
    undo_.push_back(std::move(step));
    trim();
    return label;
}

}  // namespace tql::core
