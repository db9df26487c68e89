#include "ui/notes_editor.hpp"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/change.hpp"
#include "core/classbook.hpp"
#include "core/note_file.hpp"
#include "core/prompter.hpp"
#include "core/text.hpp"
#include "tui/boxes.hpp"
#include "tui/form.hpp"
#include "tui/show_text.hpp"
#include "tui/text_editor.hpp"
#include "tui/text_util.hpp"
#include "ui/app.hpp"
#include "ui/commands.hpp"
#include "ui/dispatch.hpp"
#include "ui/error_handling.hpp"
#include "ui/grid_view.hpp"
#include "ui/roster_sync.hpp"
#include "ui/status_line.hpp"

namespace tql::ui {

namespace {

constexpr int kAccept = 1;
constexpr int kCancel = 0;
constexpr int kDelete = 2;

constexpr std::string_view kClassLabel = " ";

// The two forms of the note dialog: the dialog, and how its text area wraps
// and how much it holds.
struct NoteLayout {
    tui::Dialog dialog;
    int wrapWidth;
    std::size_t editorLimit;
};

constexpr int kNameChars = static_cast<int>(core::record::kNameChars);

constexpr tui::DialogItem kStudentNoteItems[] = {
    tui::label(0, 0, " Name:"),
    tui::protectedField("FLD_name", 0, 7, kNameChars),
    tui::customField("FLD_note", 1, 1, 48, 9),
    tui::button("doit_butt", 12, 5, "Accept", kAccept),
    tui::button("cancel_butt", 12, 20, "Cancel", kCancel),
    tui::button("delete_butt", 12, 35, "Delete", kDelete),
};
constexpr NoteLayout kStudentLayout{
    {{3, 14, 13, 50}, {}, tui::KeyConvention::Form, kStudentNoteItems}, 46, notes::kStudentEditorLimit};

constexpr tui::DialogItem kClassNoteItems[] = {
    tui::label(0, 0, " Class Note:"),
    tui::customField("FLD_note", 1, 1, 58, 12),
    tui::button("doit_butt", 15, 12, "Accept", kAccept),
    tui::button("cancel_butt", 15, 33, "Cancel", kCancel),
};
constexpr NoteLayout kClassLayout{
    {{3, 9, 16, 60}, {}, tui::KeyConvention::Form, kClassNoteItems}, 56, notes::kClassEditorLimit};

// The text area: the toolkit's editor, which puts the cursor at the end of the
// text whenever it is entered and warns on the status line, before it reads
// each key, when the text nears its limit.
class NoteTextArea final : public tui::TextEditor {
public:
    NoteTextArea(App& app, const tui::DialogItem& place, const NoteLayout& layout)
        : TextEditor(std::string(place.name), place.row, place.column, place.rows, place.width), app_(app)
    {
        limit = layout.editorLimit;
        wrapWidth = layout.wrapWidth;
    }

    void entering(tui::Form& form) override
    {
        TextEditor::entering(form);
        setCursor(text().size());
        warnOfLength();
    }
    bool handleKey(tui::Form& form, tui::Key& key) override
    {
        inKey_ = true;
        const bool taken = TextEditor::handleKey(form, key);
        inKey_ = false;
        // A key it does not take (Esc, Ctrl+Enter) leaves it: the next key is
        // the buttons'.
        if (taken) warnOfLength();
        return taken;
    }
    bool type(tui::Form& form, std::uint8_t ch) override
    {
        const bool typed = TextEditor::type(form, ch);
        if (!inKey_) warnOfLength();
        return typed;
    }

private:
    void warnOfLength()
    {
        const std::size_t length = text().size();
        if (length + 100 > limit)
            app_.status.message("WARNING: Note is at maximum length.", core::StatusKind::Prompt);
        else if (length * 10 > limit * 9)
            app_.status.message("Warning: Note is close to maximum length.", core::StatusKind::Warning);
    }

    App& app_;
    bool inKey_ = false;
};

// The note dialog, built once per editing and run again after a save that
// failed, with the text as it was left.
class NoteDialog {
public:
    // name: the student's name (25 characters) for the student form; the
    // class form has none.
    NoteDialog(App& app, const NoteLayout& layout, const std::string* name, std::string_view text)
        : app_(app), form_(app.tui, layout.dialog, [&](const tui::DialogItem& item) {
              return std::make_unique<NoteTextArea>(app, item, layout);
          })
    {
        if (name) form_["FLD_name"].setValue(*name);
        editor_ = &form_.field<NoteTextArea>("FLD_note");
        editor_->setValue(text);
        // The scrap of cut and copy lives as long as the dialog.
        editor_->scrap = &scrap_;
        if (tui::Field* del = form_.find("delete_butt"))
            static_cast<tui::Button&>(*del).onPress = [](tui::Form& f, tui::Button&) {
                return yesNoBox(f.tui(), "Delete note?") == 1;
            };
        // The dialog ends only through a button: Esc on one only beeps (in
        // the text area it goes on to the buttons).
        form_.onKey = [](tui::Form& f, tui::Key& key) {
            if (!key.is(tui::KeyCode::Esc) || !f.current() || !f.current()->isButton()) return false;
            f.tui().refuseTone();
            return true;
        };
    }
    ~NoteDialog() { app_.tui.hide(form_.window()); }
    NoteDialog(const NoteDialog&) = delete;
    NoteDialog& operator=(const NoteDialog&) = delete;

    // kAccept, kCancel or kDelete. The first run starts in the text area, one
    // after a failed save on the button that was pressed.
    int run() { return form_.run(); }
    const std::string& text() const { return editor_->text(); }

private:
    App& app_;
    tui::Form form_;
    NoteTextArea* editor_ = nullptr;
    std::string scrap_;
};

void cutTo(std::string& text, std::size_t longest, std::size_t keep)
{
    if (text.size() > longest) text.resize(keep);
}

bool validStudent(const App& app, int student) { return student >= 0 && student < app.book.roster.count(); }

int currentStudent(const App& app) { return app.grid.currentStudentIndex(); }

core::Change noteNumberChange(const core::ClassBook& book, int student, int number)
{
    core::ChangeBuilder change(book, number != 0 ? "Student note" : "Delete student note");
    change.setNoteNumber(student, number);
    return change.take();
}

}  // namespace

std::string noteDateLine(const platform::LocalTime& t)
{
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const char* day = t.weekday >= 0 && t.weekday < 7 ? kDays[t.weekday] : "???";
    const char* month = t.month >= 1 && t.month <= 12 ? kMonths[t.month - 1] : "???";
    return core::format("\n%s %s %2d: ", day, month, t.day);
}

int editStudentNote(App& app, int student)
{
    RosterAccess access(app.sync);
    if (!validStudent(app, student)) return 0;
    core::ClassBook& book = app.book;
    const core::RosterGrid& roster = book.roster;
    core::BookIo io = bookIo(app);
    core::NoteFile notes(io, book);
    // Made available first: a note file made anew clears every row's number.
    if (notes.syncNoteFile() != 1) return 0;

    const int stored = roster.getNoteNumber(student);
    if (stored < 0) return 0;
    const std::string name = roster.getName(student);
    const std::string label = core::noteLabel(name);
    std::string text;
    int number = stored;
    if (stored != 0) {
        if (notes.loadNote(stored, core::note::kStudentLimit, text) != 1) return 0;
    } else {
        // Not a number the file still carries either: a note no row points to
        // any more must never be shown as this student's.
        std::optional<std::vector<int>> inFile = notes.noteNumbersInFile();
        if (!inFile) {
            io.prompter.error(core::Error::CantOpenNoteFile);
            return 0;
        }
        number = roster.lowestFreeNoteNumber(*inFile);
        if (number < 0) return 0;
    }
    text += noteDateLine(io.clock.local());
    cutTo(text, notes::kStudentBuffer, notes::kStudentBuffer - 1);

    NoteDialog dialog(app, kStudentLayout, &name, text);
    RosterSync::HandOver rescue = app.sync.handOver([&] {
        if (dialog.text() == text) return;
        book.apply(noteNumberChange(book, student, number));
        app.errors.keepNoteForRescue({number, label, dialog.text(), core::note::kStudentLimit});
    });
    // The row's number changes first, since writing the note file saves the
    // gradebook too; when the note file is not written, the number goes back
    // and with it the change mark.
    auto withNumber = [&](int n, auto&& write) {
        const auto wasChanged = book.changed;
        const core::Change numbered = noteNumberChange(book, student, n);
        book.apply(numbered);
        if (write() == 1) return true;
        if (!numbered.empty()) book.apply(numbered.inverse(), core::ChangeOrigin::TakenBack);
        book.changed = wasChanged;
        return false;
    };
    for (;;) {
        const int result = dialog.run();
        if (result == kAccept) {
            if (withNumber(number, [&] { return notes.saveNote(number, label, dialog.text(), core::note::kStudentLimit); }))
                break;
            continue;
        }
        if (result == kDelete && stored != 0) withNumber(0, [&] { return notes.deleteNoteAndSave(stored); });
        break;
    }
    return 1;
}

int viewStudentNote(App& app, int student)
{
    RosterAccess access(app.sync);
    if (!validStudent(app, student)) return 0;
    const core::RosterGrid& roster = app.book.roster;
    const int number = roster.getNoteNumber(student);
    const std::string title = "[ " + std::string(core::trimBlanks(roster.getName(student))) + " ]";
    if (number == 0) {
        app.status.message("No note available.", core::StatusKind::Alert);
        return 0;
    }
    core::BookIo io = bookIo(app);
    std::string text;
    if (number < 0 || core::NoteFile(io, app.book).loadNote(number, notes::kStudentBuffer, text) != 1) {
        app.status.message("Error: can't load note.", core::StatusKind::Alert);
        return 0;
    }
    tui::showText(app.tui, text, 11, 50, title);
    return 1;
}

int editClassNote(App& app)
{
    RosterAccess access(app.sync);
    core::ClassBook& book = app.book;
    core::BookIo io = bookIo(app);
    core::NoteFile notes(io, book);
    if (notes.syncNoteFile() != 1) return 0;
    std::string text;
    if (notes.loadNote(0, core::note::kClassLimit, text) != 1) text.clear();
    text += noteDateLine(io.clock.local());
    cutTo(text, core::note::kClassLimit, core::note::kClassLimit - 1);

    NoteDialog dialog(app, kClassLayout, nullptr, text);
    RosterSync::HandOver rescue = app.sync.handOver([&] {
        if (dialog.text() == text) return;
        book.markChanged();
        app.errors.keepNoteForRescue({0, std::string(kClassLabel), dialog.text(), core::note::kClassLimit});
    });
    while (dialog.run() == kAccept) {
        const auto wasChanged = book.changed;
        book.markChanged();
        if (notes.saveNote(0, kClassLabel, dialog.text(), core::note::kClassLimit) == 1) break;
        book.changed = wasChanged;
    }
    return 1;
}

int viewClassNote(App& app)
{
    RosterAccess access(app.sync);
    core::BookIo io = bookIo(app);
    std::string text;
    if (core::NoteFile(io, app.book).loadNote(0, core::note::kClassLimit, text) != 1) {
        app.status.message("Error: can't load class note.", core::StatusKind::Alert);
        return 0;
    }
    tui::showText(app.tui, text, 14, 60, "[ Class Note ]");
    return 1;
}

void installNoteCommands(App& app)
{
    app.commands.set(cmd::StudentNote, [](App& a) { return editStudentNote(a, currentStudent(a)); });
    app.commands.set(cmd::ViewStudentNote, [](App& a) { return viewStudentNote(a, currentStudent(a)); });
    app.commands.set(cmd::ClassNote, editClassNote);
    app.commands.set(cmd::ViewClassNote, viewClassNote);
}

}  // namespace tql::ui
