#include "ui/roster_dialogs.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/classbook.hpp"
#include "core/book_files.hpp"
#include "core/note_file.hpp"
#include "core/roster_edits.hpp"
#include "core/student_record.hpp"
#include "core/text.hpp"
#include "platform/files.hpp"
#include "tui/toolkit.hpp"
#include "ui/app.hpp"
#include "tui/boxes.hpp"
#include "ui/dispatch.hpp"
#include "ui/grid_view.hpp"
#include "ui/ui_prompter.hpp"

namespace tql::ui {

namespace {

constexpr int kAccept = 1;
constexpr int kCancel = 0;
constexpr int kLinesAtOnce = 50;
constexpr int kTextChars = static_cast<int>(core::record::kNameChars);  // name and ID number
static_assert(core::record::kNameChars == core::record::kIdChars);
constexpr int kSectionChars = static_cast<int>(core::record::kSectionChars);
constexpr int kScrollWidth = 19;  // the name and ID shown in the list of new students
constexpr int kListRows = 8;

constexpr tui::DialogItem kAddStudentsItems[] = {
    tui::label(0, 0, "      Name:                ID number:         Sec:"),
    tui::sledField("select", 1, 0, kListRows, 52),
    tui::sledProtected("line_num", 0, 4),
    tui::sledText("FLD_name", 5, kScrollWidth, kTextChars).takingAllCharacters(),
    tui::sledText("FLD_id", 25, kScrollWidth, kTextChars),
    tui::sledText("FLD_sec", 45, kSectionChars, kSectionChars),
    tui::button("doit_butt", 10, 9, "  Accept  ", kAccept),
    tui::button("cancel_butt", 10, 28, "  Cancel  ", kCancel),
};
constexpr tui::Dialog kAddStudents{{5, 15, 11, 52}, "[ Add Students ]", tui::KeyConvention::Form, kAddStudentsItems};

constexpr tui::DialogItem kAddStudentItems[] = {
    tui::label(1, 0, "        Name:"),
    tui::label(2, 0, "   ID number:"),
    tui::label(3, 0, "     Section:"),
    tui::textField("FLD_name", 1, 13, kTextChars, kTextChars).takingAllCharacters(),
    tui::textField("FLD_id", 2, 13, kTextChars, kTextChars),
    tui::textField("FLD_sec", 3, 13, kSectionChars, kSectionChars),
    tui::button("doit_butt", 5, 6, "  Accept  ", kAccept),
    tui::button("cancel_butt", 5, 26, "  Cancel  ", kCancel),
};
constexpr tui::Dialog kAddStudent{{4, 19, 7, 40}, "[ Add Student ]", tui::KeyConvention::Form, kAddStudentItems};

// The student's name and ID centred in the fields.
constexpr tui::DialogItem kDeleteStudentItems[] = {
    tui::label(1, 0, "    Delete the student:"),
    tui::protectedField("FLD_name", 3, 1, kTextChars),
    tui::protectedField("FLD_id", 4, 1, kTextChars),
    tui::button("doit_butt", 6, 3, "  Do it  ", kAccept),
    tui::button("cancel_butt", 6, 14, "  Cancel  ", kCancel),
};
constexpr tui::Dialog kDeleteStudent{{6, 24, 8, 27}, {}, tui::KeyConvention::Plain, kDeleteStudentItems};

// The checks both add commands make before showing anything: false when
// there is nothing they may do.
bool roomForStudents(App& app)
{
    const int count = app.book.roster.count();
    if (count < 0) return false;
    if (count >= core::kMaxStudents) {
        errorBox(app.tui, core::Error::TooManyStudents);
        return false;
    }
    return true;
}

core::StudentRecord studentRecord(const core::ClassBook& book, std::string_view name, std::string_view id,
                                  std::string_view section)
{
    core::StudentRecord row(book.roster.columns());
    row.setName(name);
    row.setId(id);
    row.setSection(section);
    row.normalize();
    return row;
}

}  // namespace

int addNewStudents(App& app)
{
    if (!roomForStudents(app)) return 0;
    const core::RosterGrid& roster = app.book.roster;
    const int lines = std::min(kLinesAtOnce, core::kMaxStudents - roster.count());

    tui::Form form(app.tui, kAddStudents);
    auto& list = form.field<tui::Sled>("select");
    const int number = list.columnIndex("line_num");
    const int name = list.columnIndex("FLD_name");
    const int id = list.columnIndex("FLD_id");
    const int section = list.columnIndex("FLD_sec");
    list.downLeaves = true;
    list.setRowCount(lines);
    for (int i = 0; i < lines; ++i) list.setCell(i, number, core::format("%3d)", i + 1));

    const int result = form.run();
    app.tui.hide(form.window());
    std::vector<core::StudentRecord> added;
    if (result == kAccept) {
        for (int i = 0; i < lines; ++i) {
            const std::string& who = list.cell(i, name);
            const std::string& code = list.cell(i, id);
            if (tui::trimmed(who).empty() && tui::trimmed(code).empty()) continue;
            added.push_back(studentRecord(app.book, who, code, list.cell(i, section)));
        }
        app.book.apply(core::addStudentsChange(app.book, added, "Add New students"));
    } else if (core::Change out = core::blankRowsOutChange(app.book, "Blank students removed"); !out.empty()) {
        // Even a cancelled entry leaves the roster without blank rows; they
        // held nothing to save, so the mark stays as it was.
        const auto wasChanged = app.book.changed;
        app.book.apply(out);
        app.book.changed = wasChanged;
    }
    return result == kAccept ? 1 : 0;
}

int addOneStudent(App& app)
{
    if (!roomForStudents(app)) return 0;

    tui::Form form(app.tui, kAddStudent);
    auto& name = form["FLD_name"];
    auto& id = form["FLD_id"];
    auto& section = form["FLD_sec"];

    const int result = form.run();
    app.tui.hide(form.window());
    if (result != kAccept) return 0;
    const core::StudentRecord added[] = {studentRecord(app.book, name.value(), id.value(), section.value())};
    app.book.apply(core::addStudentsChange(app.book, added, "Add One student", true));
    return 1;
}

int deleteStudent(App& app)
{
    const core::RosterGrid& roster = app.book.roster;
    const int student = app.grid.currentStudentIndex();
    // An empty class still shows one blank grid row: there is no one to delete.
    if (student < 0 || student >= roster.count()) return 0;

    tui::Form form(app.tui, kDeleteStudent);
    form["FLD_name"].setValue(tui::centred(roster.getName(student), kTextChars));
    form["FLD_id"].setValue(tui::centred(roster.getId(student), kTextChars));
    const int result = form.run();
    app.tui.hide(form.window());

    if (result != kAccept) return 0;
    // A student without a note has nothing in the note file to remove, and
    // neither has one whose note file is gone.
    const int note = roster.getNoteNumber(student);
    if (note > 0 && app.os.files->exists(app.book.bookFile.notePath)) {
        core::BookIo io = bookIo(app);
        // The student and the note go together or not at all: the note file
        // has said "Note NOT deleted", and the student stays.
        if (core::NoteFile(io, app.book).deleteNote(note) != 1) return -1;
        // The note file no longer has the note: the gradebook on disk must no
        // longer have the student pointing at it, as after a note's own delete.
        app.book.apply(core::deleteStudentChange(app.book, student));
        core::saveGradebook(io, app.book);
        return 1;
    }
    app.book.apply(core::deleteStudentChange(app.book, student));
    return 1;
}

void installRosterDialogs(App& app)
{
    app.commands.set(cmd::AddNewStudents, addNewStudents);
    app.commands.set(cmd::AddOneStudent, addOneStudent);
    app.commands.set(cmd::DeleteStudent, deleteStudent);
}

}  // namespace tql::ui
