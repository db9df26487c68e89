#include "ui/error_handling.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/book_files.hpp"
#include "core/note_file.hpp"
#include "core/rescue_notes.hpp"
#include "core/prompter.hpp"
#include "platform/allocation.hpp"
#include "platform/clock.hpp"
#include "platform/drives.hpp"
#include "platform/file_lock.hpp"
#include "platform/files.hpp"
#include "platform/signals.hpp"
#include "tui/form.hpp"
#include "tui/window.hpp"
#include "ui/app.hpp"
#include "tui/boxes.hpp"

namespace tql::ui {

namespace {

constexpr std::string_view kDiskErrorTitle = "[ DISK ERROR ]";
constexpr std::string_view kFatalPrompt = "Attempt to save your data? [y/n]";

constexpr tui::DialogItem kFloppyItems[] = {
    tui::label(1, 0, "   Floppy Drive Not Ready.  "),
    tui::button("retry_butt", 3, 3, "  Retry  ", 1),
    tui::button("cancel_butt", 3, 15, "  Cancel  ", 0),
};
constexpr tui::Dialog kFloppyNotReady{{7, 24, 5, 28}, kDiskErrorTitle, tui::KeyConvention::Plain, kFloppyItems};

void exitProcess(int status) { std::exit(status); }

// The new-handler: the out-of-memory exit, which does not come back; when it
// is already under way the allocation fails as it would without a handler.
void onOutOfMemory()
{
    App* app = App::current();
    if (app && app->errors.installed()) app->errors.outOfMemoryExit();
    throw std::bad_alloc();
}

int upper(std::uint8_t c) { return std::toupper(static_cast<unsigned char>(c)); }

// A plain character key (Shift allowed), upper-cased; 0 for any other key.
int plainLetter(const tui::Key& key) { return key.isPrintable() ? upper(key.ch) : 0; }

}  // namespace

// What the rescue saves tell the user, when someone is there: the OK and
// YES/NO boxes; the status line is gone by then, and a password is never asked.
class EmergencyPrompter final : public core::Prompter {
public:
    EmergencyPrompter(tui::Tui& tui, ErrorHandling& errors) : tui_(tui), errors_(errors) {}
    void message(std::string_view line1, std::string_view line2) override { messageBox(tui_, line1, line2); }
    int askYesNo(std::string_view line1, std::string_view line2) override { return yesNoBox(tui_, line1, line2); }
    int askYesNoDefaultNo(std::string_view line1, std::string_view line2) override
    {
        return yesNoBoxDefaultNo(tui_, line1, line2);
    }
    bool askPassword(std::uint16_t, core::CipherState&) override { return false; }
    void status(std::string_view, core::StatusKind) override {}
    void alertTone() override { tui_.alertTone(); }
    bool floppyReady(char drive) override { return errors_.checkFloppyReady(drive) == 1; }

private:
    tui::Tui& tui_;
    ErrorHandling& errors_;
};

struct ErrorHandling::Impl final : platform::CriticalErrorHook {
    Impl(ErrorHandling& owner, App& app) : owner(owner), app(app), tui(app.tui), boxes(app.tui, owner) {}

    platform::DiskErrorAnswer diskError(int errnum) override;
    // A printer named as a print file failed: the system-error box, the
    // rescue and the end (nonDiskCriticalError), as for any critical error
    // that is not the disk's.
    platform::DiskErrorAnswer deviceError(int errnum) override;

    // --- the boxes
    tui::Window& makeBox(std::optional<tui::Window>& box, tui::Rect interior, std::string_view title);
    void buildBoxes();
    // Shows a box while it is in scope.
    struct Showing {
        Showing(tui::Tui& tui, tui::Window& box) : tui(tui), box(box) { tui.show(box); }
        ~Showing() { tui.hide(box); }
        tui::Tui& tui;
        tui::Window& box;
    };

    // --- the work
    platform::Drives& drives() { return app.os.drives ? *app.os.drives : noDrives; }
    const platform::Clock& clock() { return app.os.clock ? *app.os.clock : systemClock; }
    // Nobody to answer once a termination is under way: no box, no key.
    core::Prompter& prompter() { return silent ? static_cast<core::Prompter&>(nobody) : boxes; }
    // What is open on screen and what was typed into the grid go into the
    // roster (once, whoever asks first).
    void collectForRescue() { app.sync.collectForRescue(); }
    // Stores the grid and writes the rescue file when there is work to rescue
    // (core::rescueSave decides); each step tolerates failing.
    void rescue();
    // The notes open editors handed over, into the note file the book is
    // bound to now (the rescue's, after a rescue save).
    void writeRescuedNotes(core::BookIo& io);
    void closeDisplay();
    // The lock files of the gradebooks open here: others may open them now.
    void releaseLocks();

    ErrorHandling& owner;
    App& app;
    tui::Tui& tui;
    EmergencyPrompter boxes;
    core::SilentPrompter nobody;
    platform::NoDrives noDrives;
    platform::SystemClock systemClock;
    ShellHooks hooks;
    ProcessExit exit = exitProcess;

    std::optional<tui::Window> diskBox, systemBox, memoryBox, fatalScreen;
    std::optional<platform::MemoryReserve> reserve;
    std::optional<platform::ScopedNewHandler> newHandler;
    platform::FileSystem* hookedFiles = nullptr;
    bool installed = false;
    std::vector<RescuedNote> notes;

    bool emergency = false;  // an emergency exit is running (the guard)
    bool silent = false;     // a termination: nobody is at the keyboard
};

// ---------------------------------------------------------------- boxes

tui::Window& ErrorHandling::Impl::makeBox(std::optional<tui::Window>& box, tui::Rect interior,
                                          std::string_view title)
{
    const tui::Palette p = tui.dialogPalette();
    box.emplace(interior, p.background, tui::FrameStyle::Single, p.frame);
    box->setTitle(title);
    box->setShadow(true, p.shadow);
    return *box;
}

void ErrorHandling::Impl::buildBoxes()
{
    tui::Window& disk = makeBox(diskBox, {6, 23, 6, 32}, kDiskErrorTitle);
    disk.put(1, 4, "  Drive not responding.");
    disk.put(3, 4, "    Press R to Retry.  ");
    disk.put(4, 4, "    Press C to Cancel. ");

    tui::Window& system = makeBox(systemBox, {6, 23, 5, 32}, "[ SYSTEM ERROR ]");
    system.put(1, 3, "A non-disk critical error");
    system.put(2, 3, "has interrupted TALLYQUILL.  ");
    system.put(3, 3, "Press any key to terminate.");

    tui::Window& memory = makeBox(memoryBox, {6, 18, 3, 40}, {});
    memory.put(1, 0, "     Out of memory! Saving data...");

    // The console the fatal-error screen prints on.
    fatalScreen.emplace(tui::Rect{0, 0, tui::kRows, tui::kColumns}, 0x07, tui::FrameStyle::None);
}

// ---------------------------------------------------------------- critical errors

platform::DiskErrorAnswer ErrorHandling::Impl::diskError(int)
{
    if (silent || !diskBox) return platform::DiskErrorAnswer::Fail;
    Showing shown(tui, *diskBox);
    for (;;) {
        int letter = plainLetter(tui.readKey());
        if (letter == 'R') return platform::DiskErrorAnswer::Retry;
        if (letter == 'C') return platform::DiskErrorAnswer::Fail;
    }
}

platform::DiskErrorAnswer ErrorHandling::Impl::deviceError(int)
{
    // While the termination rescue runs nobody is there to press a key.
    if (silent) return platform::DiskErrorAnswer::Fail;
    owner.nonDiskCriticalError();
}

// ---------------------------------------------------------------- the work

void ErrorHandling::Impl::rescue()
{
    collectForRescue();
    if (!app.os.files) return;
    const char* tmp = std::getenv("TMP");
    core::BookIo io{*app.os.files, clock(), drives(), prompter()};
    int rescued = 1;
    try {
        // The journal stays for the next open of the gradebook; the rescue
        // file is not the class's own save.
        app.journal.close();
        rescued = core::rescueSave(io, app.book, tmp ? tmp : "");
    } catch (...) {
        // Its own message box could not be shown; the program ends all the same.
    }
    if (rescued == 1) writeRescuedNotes(io);
    // Saved: the next start-up names the rescue file.
    try {
        if (rescued == 1 && !app.book.changed) core::noteRescue(*app.os.files, app.book.bookFile.path);
    } catch (...) {
    }
}

void ErrorHandling::Impl::writeRescuedNotes(core::BookIo& io)
{
    if (!app.book.roster.created() || app.book.bookFile.notePath.empty()) return;
    for (const RescuedNote& n : notes) {
        try {
            core::NoteFile(io, app.book).writeNote(n.number, n.label, n.text, n.capacity);
        } catch (...) {
        }
    }
}

void ErrorHandling::Impl::releaseLocks()
{
    try {
        if (app.os.files) app.os.files->locks().releaseAll();
    } catch (...) {
    }
}

void ErrorHandling::Impl::closeDisplay()
{
    try {
        if (memoryBox) tui.hide(*memoryBox);
        if (fatalScreen) tui.hide(*fatalScreen);
    } catch (...) {
    }
    tui.terminal().restore();
}

// ---------------------------------------------------------------- ErrorHandling

ErrorHandling::ErrorHandling(App& app) : app_(app), impl_(new Impl(*this, app)) {}

ErrorHandling::~ErrorHandling()
{
    if (impl_->installed) {
        if (impl_->hookedFiles) impl_->hookedFiles->setCriticalErrorHook(nullptr);
        app_.tui.setTerminationHook({}, {});
    }
    delete impl_;
}

bool ErrorHandling::installed() const { return impl_->installed; }

int ErrorHandling::installErrorHandlers()
{
    Impl& s = *impl_;
    if (s.installed) return 1;
    s.installed = true;
    s.buildBoxes();

    // Ctrl-C and Ctrl-Break: ignored as signals, and raw mode makes them keys.
    platform::installSignalHandlers();

    if (app_.os.files) {
        s.hookedFiles = app_.os.files;
        s.hookedFiles->setCriticalErrorHook(&s);
    }

    s.reserve.emplace(kReserveBytes);
    s.newHandler.emplace(onOutOfMemory);

    // A terminal that has gone away without a SIGHUP reaching us counts as one.
    app_.tui.setTerminationHook(
        [&s] {
            int signal = platform::terminationRequested();
            if (signal == 0 && s.tui.terminal().hungUp()) signal = SIGHUP;
            return signal;
        },
        [this](int signal) { terminationRescue(signal); });
    return 1;
}

void ErrorHandling::setShellHooks(ShellHooks hooks) { impl_->hooks = std::move(hooks); }

void ErrorHandling::setProcessExit(ProcessExit exit) { impl_->exit = exit ? exit : exitProcess; }

void ErrorHandling::keepNoteForRescue(RescuedNote note) { impl_->notes.push_back(std::move(note)); }

int ErrorHandling::checkFloppyReady(char letter)
{
    const int drive = upper(static_cast<std::uint8_t>(letter)) - 'A';
    if (drive != 0 && drive != 1) return 0;
    Impl& s = *impl_;
    platform::Drives& drives = s.drives();
    for (;;) {
        // A drive that has just had its door closed may fail the first reset.
        for (int attempt = 0; attempt < 3; ++attempt)
            if (drives.probe(drive)) return 1;
        if (s.silent) return 0;
        tui::Form box(app_.tui, kFloppyNotReady);
        if (box.run() != 1) return 0;
    }
}

int ErrorHandling::outOfMemoryExit()
{
    Impl& s = *impl_;
    if (s.emergency) return 0;
    s.emergency = true;

    // Every step runs even when the one before it failed: the point is to end
    // with the work saved if at all possible.
    if (s.reserve) s.reserve->release();
    // What was typed into the grid goes to the roster before the grid goes.
    s.collectForRescue();
    try {
        if (s.hooks.destroyScreens)
            s.hooks.destroyScreens();
        else
            app_.tui.hide(app_.backdrop);
    } catch (...) {
    }
    try {
        if (s.memoryBox) {
            app_.tui.show(*s.memoryBox);
            app_.tui.refresh();
        }
    } catch (...) {
    }
    s.rescue();
    try {
        app_.book.release();
        if (s.hooks.destroyMenuBar) s.hooks.destroyMenuBar();
    } catch (...) {
    }
    s.releaseLocks();
    s.closeDisplay();
    s.exit(kEmergencyStatus);
    std::_Exit(kEmergencyStatus);
}

void ErrorHandling::fatalToolkitError(int a, int b, int c)
{
    Impl& s = *impl_;
    if (!s.emergency && s.fatalScreen) {
        s.emergency = true;
        try {
            tui::Window& screen = *s.fatalScreen;
            char line[tui::kColumns + 1];
            std::snprintf(line, sizeof line, "An unrecoverable error has occurred.        pr:%d  err:%d  mp:%d", a,
                          b, c);
            screen.clear();
            screen.put(0, 0, line);
            screen.put(1, 0, kFatalPrompt);
            int row = 1;
            int column = static_cast<int>(kFatalPrompt.size());
            screen.setCursor(row, column, tui::CursorShape::Underline);
            app_.tui.show(screen);
            int answer = 0;
            while (answer != 'Y' && answer != 'N') {
                tui::Key key = app_.tui.readKey();
                if (key.isChar() && !(key.mods & (tui::kAlt | tui::kCtrl)) && key.ch >= ' ') {
                    // Echoed as the console does, wrapping at the right edge.
                    screen.put(row, column, std::string_view(reinterpret_cast<const char*>(&key.ch), 1));
                    if (++column == tui::kColumns && row + 1 < tui::kRows) {
                        column = 0;
                        ++row;
                    }
                    screen.setCursor(row, std::min(column, tui::kColumns - 1), tui::CursorShape::Underline);
                    answer = upper(key.ch);
                }
                if (answer != 'Y' && answer != 'N') {
                    answer = 0;
                    app_.tui.alertTone();
                }
            }
            app_.tui.refresh();
            if (answer == 'Y' && app_.os.files) {
                s.collectForRescue();
                core::BookIo io{*app_.os.files, s.clock(), s.drives(), s.nobody};
                core::saveGradebook(io, app_.book);
                s.writeRescuedNotes(io);
            }
        } catch (...) {
        }
    }
    s.releaseLocks();
    s.closeDisplay();
    s.exit(kEmergencyStatus);
    std::_Exit(kEmergencyStatus);
}

void ErrorHandling::nonDiskCriticalError()
{
    Impl& s = *impl_;
    if (!s.emergency) {
        s.emergency = true;
        try {
            if (s.systemBox) {
                Impl::Showing shown(app_.tui, *s.systemBox);
                tui::Key key;
                do key = app_.tui.readKey();
                while (key.code == tui::KeyCode::None);
            }
        } catch (...) {
        }
        // Ending here would lose every unsaved change.
        s.rescue();
    }
    s.releaseLocks();
    s.closeDisplay();
    s.exit(kEmergencyStatus);
    std::_Exit(kEmergencyStatus);
}

void ErrorHandling::terminationRescue(int)
{
    Impl& s = *impl_;
    // Also when another emergency exit is waiting for a key: it will get none,
    // and its work may not be saved yet (a successful rescue clears `changed`).
    s.emergency = true;
    s.silent = true;
    s.rescue();
    s.releaseLocks();
    s.closeDisplay();
    s.exit(kEmergencyStatus);
    std::_Exit(kEmergencyStatus);
}

}  // namespace tql::ui
