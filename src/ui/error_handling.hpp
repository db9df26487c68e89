#pragma once
// The program's answers to what no single command can handle: disk errors in
// the middle of a file call, floppy drives that are not ready, running out of
// memory, the terminal closing or the system stopping the program, and fatal
// toolkit errors. Every box these paths need is built at start-up, while memory
// is still there, so that the paths themselves allocate nothing.
//
// Start-up, after the display is set up and before any file is touched:
//
//   app.errors.installErrorHandlers();  // the App's own, there from the start
//   app.errors.setShellHooks({.destroyScreens = [&] { ... grid window, status line, backdrop ... },
//                             .destroyMenuBar = [&] { ... }});
//
// What is installed: the disk-error box as the FileSystem's critical-error hook
// (and, for a device that is no disk, the end through the system-error box);
// Ctrl-C, Ctrl-\ and Ctrl-Z ignored as signals (raw mode delivers them as keys,
// which no screen acts on); the out-of-memory exit as the C++ new-handler, with
// a reserve of memory it gives back first; the rescue on SIGHUP and SIGTERM as
// the Tui's termination hook; the floppy box, which the prompter's floppy
// check reaches through checkFloppyReady (before it is installed, every drive
// is taken as ready).
//
// The emergency exits (out of memory, a non-disk critical error, a fatal
// toolkit error, SIGHUP/SIGTERM) end the process with status 5, after the
// rescue and after letting go of the gradebooks' lock files. One runs at a
// time: a second out-of-memory call while one of them runs returns 0 at once.
//
// Signals are noticed where the program waits for a key; one that arrives
// during a long command (a sort, a report) is handled at the next key wait,
// a moment later, with the command's work complete and the class consistent.

#include <cstddef>
#include <functional>
#include <string>

namespace tql::ui {

class App;

// What the start-up code, which owns the long-lived screens, lets the
// emergency paths do with them. Any may be left empty.
struct ShellHooks {
    // Destroys the grid window, the status line and the backdrop, to give
    // memory back. Empty: the backdrop is only taken off the screen.
    std::function<void()> destroyScreens;
    // Destroys the menu bar.
    std::function<void()> destroyMenuBar;
};

class ErrorHandling {
public:
    static constexpr int kEmergencyStatus = 5;
    // Held from start-up and given back first when memory runs out, so that the
    // rescue save has room (its biggest need is a 64 KB file buffer).
    static constexpr std::size_t kReserveBytes = std::size_t{1} << 20;

    // How the process ends (std::exit by default). Tests put in one that throws.
    using ProcessExit = void (*)(int status);

    explicit ErrorHandling(App& app);
    ~ErrorHandling();
    ErrorHandling(const ErrorHandling&) = delete;
    ErrorHandling& operator=(const ErrorHandling&) = delete;

    // Builds the boxes and installs the handlers (above). 1.
    int installErrorHandlers();
    void setShellHooks(ShellHooks hooks);
    void setProcessExit(ProcessExit exit);

    // 1 when the drive (A or B, either case) is ready, 0 when the user cancelled
    // or the letter is neither.
    int checkFloppyReady(char drive);
    // installErrorHandlers has run.
    bool installed() const;
    // Does not return, except when an emergency exit is already running (then 0
    // at once; the new-handler then lets the allocation fail with bad_alloc).
    int outOfMemoryExit();
    [[noreturn]] void fatalToolkitError(int a, int b, int c);
    // A critical error that is not the disk's (a printer named as a print
    // file that fails: the FileSystem's hook calls it): the system-error box,
    // any key, the rescue save when the class has changes, status 5.
    [[noreturn]] void nonDiskCriticalError();
    // The terminal closed (SIGHUP) or the system stops the program (SIGTERM):
    // the rescue save when the class has changes, with no box and no key (there
    // is nobody to answer), the terminal restored, status 5. The key wait that
    // notices the signal calls it.
    [[noreturn]] void terminationRescue(int signal);

    // A note being written when the program must stop goes, as Accept would
    // save it, into the note file of the rescue: the note editor's hand-over
    // (roster_sync.hpp) puts the number in the student's row and the text
    // here, and the rescue writes it after the gradebook (number 0: the class
    // note).
    struct RescuedNote {
        int number = 0;
        std::string label;
        std::string text;
        std::size_t capacity = 0;
    };
    void keepNoteForRescue(RescuedNote note);

private:
    struct Impl;
    App& app_;
    Impl* impl_ = nullptr;
};

}  // namespace tql::ui
