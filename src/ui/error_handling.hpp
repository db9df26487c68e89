#pragma once
// The program's answers to what no single command can handle: disk errors in
// the middle of a file call, floppy drives that are not ready, running out of
// memory, the terminal closing or the system stopping the program, and fatal
// toolkit errors. Every box these paths need is built at start-up, while memory
// is still there, so that the paths themselves allocate nothing.

namespace tql::ui {

class App;

class ErrorHandling {
public:
    explicit ErrorHandling(App& app);
    ~ErrorHandling();
    ErrorHandling(const ErrorHandling&) = delete;
    ErrorHandling& operator=(const ErrorHandling&) = delete;

    // Builds the boxes and installs the handlers (critical errors, Ctrl-Break and
    // Ctrl-C ignored, the new-handler, SIGHUP/SIGTERM). 1.
    int installErrorHandlers();
    // 1 when the drive (A or B, either case) is ready, 0 when the user cancelled
    // or the letter is neither.
    int checkFloppyReady(char drive);
    // Does not return, except when it is already running (then 0 at once).
    int outOfMemoryExit();
    [[noreturn]] void fatalToolkitError(int a, int b, int c);

private:
    struct Impl;
    App& app_;
    Impl* impl_ = nullptr;
};

}  // namespace tql::ui
