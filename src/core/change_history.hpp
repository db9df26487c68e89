#pragma once
// Undo and redo over the changes the class's door sees. The history listens to
// the book: every change a command (or a typed cell) applies is recorded, the
// changes applied while one command runs making one step. Undo applies the
// inverse of the last step through the same door, redo the step again; a new
// change drops the steps that could be redone, a load or New forgets them all.
// The steps are kept in memory up to a limit, the oldest going first.

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/change.hpp"

namespace tql::core {

class ChangeHistory final : public ChangeListener {
public:
    static constexpr std::size_t kDefaultLimit = 16u << 20;

    explicit ChangeHistory(std::size_t limitBytes = kDefaultLimit) : limit_(limitBytes) {}

    // The changes applied from the first begin to its end are one step. Nests.
    void beginStep();
    void endStep();

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    // The step is taken back (or done again) through the book's door; its
    // name, or nothing when there is none, or when the class no longer fits
    // it (then the history is forgotten, since none of it would fit either).
    std::optional<std::string> undo(ClassBook& book);
    std::optional<std::string> redo(ClassBook& book);
    void clear();
    // The steps that could be redone go (the class changed under them).
    void forgetRedo() { redo_.clear(); }

    std::size_t steps() const { return undo_.size(); }
    std::size_t bytes() const { return bytes_; }

    void changeApplied(const Change& change, ChangeOrigin origin) override;
    void classReplaced() override { clear(); }

private:
    struct Step {
        std::vector<Change> changes;
        std::size_t bytes = 0;
        // The name of the step: its last change's.
        const std::string& label() const { return changes.back().label; }
    };
    bool replay(ClassBook& book, Step& step, bool backwards);
    void trim();

    std::deque<Step> undo_;
    std::vector<Step> redo_;
    std::size_t limit_;
    std::size_t bytes_ = 0;
    int depth_ = 0;
    bool stepOpen_ = false;  // the back step takes the changes of the command running
};

}  // namespace tql::core
