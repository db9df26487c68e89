#pragma once
// The one owner of "grid cells versus roster bytes". While the grid has its
// turn (the user moves and types in it), its cells hold the newer text; between
// turns the roster does. RosterSync moves the text between them, and nothing
// else does:
//
//   main loop:   sync.beginGridTurn();  grid.runGrid();  sync.endGridTurn();  dispatch
//   a command:   runs between turns: the roster already holds everything
//   a dialog opened from inside the grid's turn (F2, a double click) or any
//   code that must read or write the roster at an unknown moment:
//       RosterAccess access(app);   // the grid is stored into the roster first
//       ...                         // read and write app.book.roster
//                                   // leaving: the grid shows the roster again
//   Accesses nest; only the outermost stores and reloads. The command table
//   runs every command inside one, so a command may be run from anywhere.
//
// The rescue on a signal or when memory runs out asks the same owner for the
// class as it stands: first everything still open on screen (an edit box, a
// list of scores being typed, a note being written) hands over what it holds,
// as if it had been accepted, then the grid's cells go into the roster. An
// open editor registers for that with handOver() for as long as it is open.

#include <functional>
#include <vector>

namespace tql::ui {

class App;

class RosterSync {
public:
    explicit RosterSync(App& app) : app_(app) {}
    RosterSync(const RosterSync&) = delete;
    RosterSync& operator=(const RosterSync&) = delete;

    // Roster -> grid, and the grid's turn begins; -1 when there is no grid to load.
    int beginGridTurn();
    // Grid -> roster, and the turn ends; -1 when the roster does not exist.
    int endGridTurn();
    // The grid's cells hold text the roster has not seen.
    bool gridHoldsNewerText() const { return inTurn_ && depth_ == 0; }

    // The roster was replaced or rewritten and the grid must show it at once
    // (another gradebook is open). Between turns, or inside an access.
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

    // The rescue: every open editor hands over (the newest first), then the
    // grid is stored when it holds newer text. Once; never throws.
    void collectForRescue() noexcept;

private:
    friend class RosterAccess;
    void enter();
    void leave();
    void drop(int id);

    App& app_;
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

// The roster is the truth while this lives (see above).
class RosterAccess {
public:
    explicit RosterAccess(App& app);
    ~RosterAccess();
    RosterAccess(const RosterAccess&) = delete;
    RosterAccess& operator=(const RosterAccess&) = delete;

private:
    RosterSync& sync_;
};

}  // namespace tql::ui
