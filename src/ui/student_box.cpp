#include "ui/student_box.hpp"

#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/change.hpp"
#include "core/roster_grid.hpp"
#include "core/student_record.hpp"
#include "core/text.hpp"
#include "tui/form.hpp"
#include "tui/sled.hpp"
#include "tui/text_util.hpp"
#include "ui/app.hpp"
#include "ui/cell_entry.hpp"
#include "ui/commands.hpp"
#include "ui/distributions.hpp"
#include "ui/grid_view.hpp"
#include "ui/key_bindings.hpp"
#include "ui/notes_editor.hpp"
#include "ui/roster_sync.hpp"

namespace tql::ui {

namespace {

using tui::Key;
using tui::KeyCode;

// What ended a pass of the box.
enum Action : int {
    kDone = 1,
    kNext,
    kPrev,
    kEdit,
    kView,
    kUndo,
    kCompute,
    kDistributions,
    kQuit,
};

constexpr tui::Rect kInterior{5, 7, 16, 67};
constexpr int kListRows = 10;
constexpr int kListWidth = 47;
constexpr int kInfoWidth = 26;
constexpr int kPointsWidth = 13;
constexpr int kGradeWidth = 3;
constexpr const char* kNoteLeft = "\x10";   // ►
constexpr const char* kNoteRight = "\x11";  // ◄
constexpr int kNameChars = static_cast<int>(core::record::kNameChars);
constexpr int kIdChars = static_cast<int>(core::record::kIdChars);
constexpr int kAverageChars = static_cast<int>(core::record::kAverageChars);
constexpr int kScoreChars = static_cast<int>(core::record::kScoreChars);

// The edited cells (name, ID, grade, each score) are the box's own kind of
// field; the score list has one row per score column: its description, the
// student's score and the points/weight text.
constexpr tui::DialogItem kStudentBoxItems[] = {
    tui::label(0, 0, "   Name:"),
    tui::customField("FLD_name", 0, 8, kNameChars),
    tui::label(0, 36, "Aver:"),
    tui::protectedField("fnAver", 0, 41, kAverageChars),
    // A small frame from row 0, column 55 to row 4, column 64, "Note" in its
    // top edge between the two note marks, around the View and Edit buttons.
    tui::frame(0, 55, 5, 10),
    tui::label(0, 58, "Note"),
    tui::protectedField("fnNoteFlagL", 0, 57, 1),
    tui::protectedField("fnNoteFlagR", 0, 62, 1),
    tui::label(1, 0, "   ID:"),
    tui::customField("FLD_id", 1, 8, kIdChars),
    tui::label(1, 36, "Grade:"),
    tui::customField("FLD_grade", 1, 42, kGradeWidth),
    tui::button("fnViewButt", 1, 56, "View", kView),
    tui::button("fnEditButt", 3, 56, "Edit", kEdit),
    tui::sledField("sled", 3, 3, kListRows, kListWidth),
    tui::sledProtected("FLD_ScoreInfo", 0, kInfoWidth),
    tui::sledCustom("FLD_sledscore", 27, kScoreChars),
    tui::sledProtected("fnPtsWt", 34, kPointsWidth),
    tui::button("fnNextButt", 6, 56, "Next", kNext),
    tui::button("fnPrevButt", 8, 56, "Prev", kPrev),
    tui::button("fnUndoButt", 11, 56, "Undo", kUndo),
    tui::button("fnDoneButt", 14, 56, "Done", kDone),
};
constexpr tui::Dialog kStudentBox{
    kInterior, {}, tui::KeyConvention::Form, kStudentBoxItems, {.enterOnLastEnds = false}};

// The keys the box's cells leave to the form: its movement, and Enter, which
// goes on to the next field (in the score list, the next score).
bool cellMovementKey(const Key& key) { return isFormMovementKey(key) || key.is(KeyCode::Enter); }

// "%3d)%s  %s": the column's number, its title and its date, each as wide as
// the file keeps it.
std::string scoreInfoText(const core::ScoreInfo& info, int k)
{
    return core::format("%3d)%s  %s", k + 1, tui::fitted(info.title, core::ScoreInfo::kTitleChars).c_str(),
                        tui::fitted(info.date, core::ScoreInfo::kDateChars).c_str());
}

bool whole(float x) { return std::floor(x) == x; }

class StudentBox {
public:
    explicit StudentBox(App& app);
    ~StudentBox() { app_.tui.hide(form_.window()); }
    StudentBox(const StudentBox&) = delete;
    StudentBox& operator=(const StudentBox&) = delete;

    // Fills the form from roster row i.
    void fill(int i);
    // Puts the form's edit copies (name, ID, grade, scores) into roster row i.
    void store(int i);
    int run() { return form_.run(); }
    void hide() { app_.tui.hide(form_.window()); }

private:
    // An edited field of the form, width characters, with the cell rule its
    // name gives (cellKindByName).
    std::unique_ptr<tui::Field> cell(const tui::DialogItem& item);
    void listScoreColumns();
    bool key(tui::Form& form, Key& key);

    App& app_;
    tui::Form form_;
    CellField* name_ = nullptr;
    CellField* id_ = nullptr;
    CellField* grade_ = nullptr;
    tui::TextField* average_ = nullptr;
    tui::TextField* markLeft_ = nullptr;
    tui::TextField* markRight_ = nullptr;
    tui::Sled* scores_ = nullptr;
    int scoreColumn_ = -1;
    tui::Button* done_ = nullptr;
};

StudentBox::StudentBox(App& app)
    : app_(app), form_(app.tui, kStudentBox, [this](const tui::DialogItem& item) { return cell(item); })
{
    name_ = &form_.field<CellField>("FLD_name");
    average_ = &form_.field<tui::TextField>("fnAver");
    markLeft_ = &form_.field<tui::TextField>("fnNoteFlagL");
    markRight_ = &form_.field<tui::TextField>("fnNoteFlagR");
    id_ = &form_.field<CellField>("FLD_id");
    grade_ = &form_.field<CellField>("FLD_grade");
    listScoreColumns();
    done_ = &form_.field<tui::Button>("fnDoneButt");
    form_.onKey = [this](tui::Form& f, Key& k) { return key(f, k); };
}

std::unique_ptr<tui::Field> StudentBox::cell(const tui::DialogItem& item)
{
    // A column of the score list has row 0, as the sled wants it.
    auto f = std::make_unique<CellField>(app_, std::string(item.name), item.column, item.width, item.width, item.row);
    f->passes = cellMovementKey;
    return f;
}

// The texts of the score list, made once, when the box opens.
void StudentBox::listScoreColumns()
{
    const core::ClassBook& book = app_.book;
    tui::Sled& list = form_.field<tui::Sled>("sled");
    scores_ = &list;
    const int info = list.columnIndex("FLD_ScoreInfo");
    scoreColumn_ = list.columnIndex("FLD_sledscore");
    auto& score = static_cast<CellField&>(list.field(scoreColumn_));
    score.kindOf = [this, &list] { return scoreCellKind(app_.book, list.currentRow()); };
    const int points = list.columnIndex("fnPtsWt");
    list.setRowCount(book.columnCount());
    for (int k = 0; k < book.columnCount(); ++k) {
        const core::ScoreInfo& column = *book.column(k);
        list.setCell(k, info, scoreInfoText(column, k));
        list.setCell(k, points, pointsWeightText(column, book.settings.method));
    }
}

void StudentBox::fill(int i)
{
    const core::RosterGrid& roster = app_.book.roster;
    std::span<const std::uint8_t> row = roster.row(i);
    name_->setValue(core::fieldText(row, core::record::kName));
    id_->setValue(core::fieldText(row, core::record::kId));
    grade_->setValue(core::fieldText(row, core::record::kGrade));
    average_->setValue(core::fieldText(row, core::record::kAverage));
    const bool note = core::noteNumberOf(row) != 0;
    markLeft_->setValue(note ? kNoteLeft : " ");
    markRight_->setValue(note ? kNoteRight : " ");
    for (int k = 0; k < scores_->rowCount(); ++k)
        scores_->setCell(k, scoreColumn_, core::fieldText(row, core::record::score(k)));
}

void StudentBox::store(int i)
{
    const core::RosterGrid& roster = app_.book.roster;
    std::vector<std::uint8_t> row(roster.rowLength());
    if (roster.getRow(i, row) != 1) return;
    core::setFieldText(row, core::record::kName, name_->value());
    core::setFieldText(row, core::record::kId, id_->value());
    core::setFieldText(row, core::record::kGrade, grade_->value());
    for (int k = 0; k < scores_->rowCount(); ++k)
        core::setFieldText(row, core::record::score(k), scores_->cell(k, scoreColumn_));
    const std::string name(core::trimBlanks(name_->value()));
    core::ChangeBuilder change(app_.book, name.empty() ? std::string("Student data") : "Student data of " + name);
    change.setRow(i, row);
    if (core::Change c = change.take(); !c.empty()) app_.book.apply(c);
}

// Besides the fields' own keys: Up and Down step through the fields in their
// order (in the score list through the scores), Esc goes to Done and
// Ctrl+Enter presses it, and the action keys end the pass. In the score list
// PgUp and PgDn scroll it; Ctrl+PgUp and Ctrl+PgDn are the previous and the
// next student there.
bool StudentBox::key(tui::Form& form, Key& key)
{
    const bool inList = form.current() == scores_;
    auto end = [&](Action action) {
        form.end(action);
        return true;
    };
    if (key.is(KeyCode::Esc)) {
        form.focus(*done_);
        return true;
    }
    if (key.is(KeyCode::Enter, tui::kCtrl)) {
        form.focus(*done_);
        form.press(*done_);
        return true;
    }
    if (key.is(KeyCode::PgDn, tui::kCtrl) || (!inList && key.is(KeyCode::PgDn))) return end(kNext);
    if (key.is(KeyCode::PgUp, tui::kCtrl) || (!inList && key.is(KeyCode::PgUp))) return end(kPrev);
    if (!inList && (key.code == KeyCode::Up || key.code == KeyCode::Down) && (key.mods & ~tui::kCtrl) == 0) {
        form.dispatch(Key::of(KeyCode::Tab, key.code == KeyCode::Up ? tui::kShift : tui::kNoMod));
        return true;
    }
    // The grid's hot keys for what the box does itself (Shift with Alt+N and
    // Alt+V is the class note's, which the box leaves alone).
    const KeyBinding* binding = bindingOf(key, core::ScoreGrid);
    switch (binding ? binding->code : cmd::None) {
    case cmd::StudentNote: return end(kEdit);
    case cmd::ViewStudentNote: return end(kView);
    case cmd::ComputeAverage: return end(kCompute);
    case cmd::Distributions: return end(kDistributions);
    case cmd::SaveAndQuit: return end(kQuit);
    default: return false;
    }
}

}  // namespace

std::string pointsWeightText(const core::ScoreInfo& info, std::int16_t method)
{
    if (info.atDefaults()) return {};
    const auto p = static_cast<float>(info.points);
    const auto w = static_cast<float>(info.weight);
    const std::string points = whole(p)  ? core::format("%2.0f ", static_cast<double>(p))
                               : p > 100 ? core::format("%2.1f", static_cast<double>(p))
                                         : core::format("%2.1f ", static_cast<double>(p));
    const std::string weight = whole(w)  ? core::format(" %2.0f", static_cast<double>(w))
                               : w > 10  ? core::format("%2.2f", static_cast<double>(w))
                                         : core::format(" %2.2f", static_cast<double>(w));
    const bool letter = info.isLetterColumn();
    if (method == core::WeightedAverage || method == core::GradepointAverage)
        return letter ? "x " + weight : "/" + points + "x" + weight;
    return letter ? std::string() : "/" + points;
}

int openStudentBox(App& app, int student)
{
    RosterAccess access(app.sync);
    core::RosterGrid& roster = app.book.roster;
    if (student < 0 || student >= roster.count()) return 0;
    StudentBox box(app);
    int i = student;
    // Should the program have to stop, what the box holds goes where Done would put it.
    RosterSync::HandOver rescue = app.sync.handOver([&] { box.store(i); });
    for (;;) {
        box.fill(i);
        const int ended = box.run();
        const bool closing = ended != kNext && ended != kPrev && ended != kEdit && ended != kView &&
                             ended != kUndo && ended != kCompute && ended != kDistributions;
        if (closing) box.hide();
        if (ended != kUndo) box.store(i);
        // The grid behind the box shows the student as stored.
        app.sync.showRoster();
        switch (ended) {
        case kNext:
        case kPrev: {
            const int to = ended == kNext ? i + 1 : i - 1;
            if (to < 0 || to >= roster.count()) break;
            i = to;
            app.grid.moveToStudent(i);
            break;
        }
        case kEdit: editStudentNote(app, i); break;
        case kView: viewStudentNote(app, i); break;
        case kCompute: app.commands.run(app, cmd::ComputeAverage); break;
        case kDistributions: showDistributions(app, i); break;
        case kQuit:
            // Through the command table, as from the grid; the grid's turn
            // ends when it has set the program to quit.
            app.commands.run(app, cmd::SaveAndQuit);
            break;
        default: break;
        }
        if (closing) return 1;
    }
}

void installStudentBox(App& app)
{
    app.commands.set(cmd::StudentData, [](App& a) {
        return openStudentBox(a, a.grid.currentStudentIndex());
    });
}

}  // namespace tql::ui
