#pragma once
// The one owner of "what the screen shows versus the roster". Every change to
// the class goes into the roster at once, through the class's one door
// (core/change.hpp): a cell typed in the grid the moment its edit box closes.
// So the roster always holds the class, and the screen only has to be shown
// it again once a command has changed it:
//
//   main loop:   sync.beginGridTurn();  grid runs;  sync.endGridTurn();  dispatch
//   a command:   runs between turns, or inside a RosterAccess:
//       RosterAccess access(app.sync);  // read and write app.book through its door
//                                       // leaving: the grid shows the roster again
//   Accesses nest; only the outermost shows the roster again. The command
//   table runs every command inside one, so a command may be run from anywhere.
//
// The rescue on a signal or when memory runs out asks the same owner for the
// class as it stands: everything still open on screen (an edit box, a list of
// scores being typed, a note being written) hands over what it holds, as if
// it had been accepted. An open editor registers for that with handOver() for
// as long as it is open.

#include <functional>
#include <vector>

namespace tql::ui {

// What shows the roster: the grade grid. Only RosterSync asks it.
class RosterView {
public:
    virtual ~RosterView() = default;

protected:
    friend class RosterSync;
    // Roster -> screen; -1 when the view cannot be made.
    virtual int showRoster() = 0;
};

class RosterSync {
public:
    explicit RosterSync(RosterView& view) : view_(view) {}
    RosterSync(const RosterSync&) = delete;
    RosterSync& operator=(const RosterSync&) = delete;

    // The view shows the roster, and the grid's turn begins; -1 when it cannot.
    int beginGridTurn();
    void endGridTurn() { inTurn_ = false; }

    // The roster was changed from outside a command (another gradebook is
    // open, a box over the grid stored a student) and the screen must show it
    // at once.
    void showRoster();

    // What an open editor does when the program must stop: put its text where
    // Enter or Accept would have put it. Registered for as long as the
    // returned token lives.
    class HandOver {
    public:
        HandOver() = default;
        HandOver(HandOver&& other) noexcept : sync_(other.sync_), id_(other.id_) { other.sync_ = nullptr; }
        HandOver& operator=(HandOver&& other) noexcept;
        ~HandOver();

    private:
        friend class RosterSync;
        HandOver(RosterSync* sync, int id) : sync_(sync), id_(id) {}
        RosterSync* sync_ = nullptr;
        int id_ = 0;
    };
    [[nodiscard]] HandOver handOver(std::function<void()> commit);

    // The rescue: every open editor hands over, the newest first. Once; never throws.
    void collectForRescue() noexcept;

private:
    friend class RosterAccess;
    void enter() { ++depth_; }
    void leave();
    void drop(int id);

    RosterView& view_;
    bool inTurn_ = false;
    int depth_ = 0;
    bool collected_ = false;
    int nextId_ = 1;
    struct Entry {
        int id;
        std::function<void()> commit;
    };
    std::vector<Entry> handOvers_;
};

// The roster is worked on while this lives; leaving, the screen shows it.
class RosterAccess {
public:
    explicit RosterAccess(RosterSync& sync);
    ~RosterAccess();
    RosterAccess(const RosterAccess&) = delete;
    RosterAccess& operator=(const RosterAccess&) = delete;

private:
    RosterSync& sync_;
};

}  // namespace tql::ui
