#include "ui/grid_view.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>

#include "core/change.hpp"
#include "core/student_record.hpp"
#include "core/text.hpp"
#include "platform/clock.hpp"
#include "tui/menu_bar.hpp"
#include "tui/toolkit.hpp"
#include "ui/app.hpp"
#include "tui/boxes.hpp"
#include "ui/cell_entry.hpp"
#include "ui/dialog_fields.hpp"
#include "ui/grid_layout.hpp"
#include "ui/key_bindings.hpp"
#include "ui/menus.hpp"
#include "ui/go_to_score.hpp"
#include "ui/quick_adder.hpp"
#include "ui/status_line.hpp"

namespace tql::ui {

namespace {

using tui::Key;
using tui::KeyCode;

using grid::kScoreCells;
constexpr int kFastScroll = 5;  // rows a held-down arrow scrolls at a time
constexpr char kRowMarker = '\x10';
constexpr int kDoubleClickMs = 400;

// The keys the sled itself moves with: they never open the edit box.
bool sledMovementKey(const Key& key)
{
    // Most of these count with any modifier, but Home and End only with exactly Ctrl; otherwise
    // they remain keys of the cell.
    switch (key.code) {
    case KeyCode::Up:
    case KeyCode::Down:
    case KeyCode::PgUp:
    case KeyCode::PgDn:
    case KeyCode::Tab:
    case KeyCode::Left:
    case KeyCode::Right:
    case KeyCode::Enter: return true;
    case KeyCode::Home:
    case KeyCode::End: return key.mods == tui::kCtrl;
    default: return false;
    }
}

bool isCtrlOrPlain(const Key& key) { return key.mods == tui::kNoMod || key.mods == tui::kCtrl; }

}  // namespace

struct GradeGridView::Impl {
    Impl(GradeGridView& v, App& a) : view(v), app(a) {}

    GradeGridView& view;
    App& app;
    std::unique_ptr<tui::Form> form;
    tui::Sled* sled = nullptr;
    // The sled column of each cell: the column table of the layout.
    int line = -1, aver = -1, grade = -1, arrow = -1, note = -1, name = -1, sec = -1;
    std::array<int, kScoreCells> score{-1, -1, -1, -1, -1, -1};
    // The row whose FLD_row_arrow shows the marker, or -1.
    int markerRow = -1;
    // Grade carry-down: the last key that reached a cell was Enter; the grade carried.
    bool lastKeyWasEnter = false;
    std::string carry;
    std::int64_t lastClickMs = -1;
    int lastClickRow = -1;
    // What the turn ended with.
    Choice chosen;
    // Where the cursor goes once the rows are loaded (after a change of layout).
    int pendingStudent = -1;
    // A field name rather than a sled index, because the same cell has a different index in each
    // layout: the section is column 6 in ScoreGrid and column 1 in NameList.
    std::string pendingCell;

    int columns() const { return app.book.columnCount(); }
    int first() const
    {
        // first_ may lie outside the book, for example after the column count has shrunk, so it is
        // brought into 0..n-1 here. With 30 columns, -1 becomes 29 and 32 becomes 2. An empty book
        // gives 0 instead of dividing by zero.
        const int n = columns();
        return n > 0 ? ((view.first_ % n) + n) % n : 0;
    }
    // Score cells that show a column: six, or fewer in a book of fewer columns
    // (a column must not be shown twice, or storing would write it twice).
    int shownScores() const { return view.layout_ == core::ScoreGrid ? std::clamp(columns(), 0, kScoreCells) : 0; }
    int scoreIndexOf(int sledColumn) const
    {
        // The test for a negative column matters in NameList, where all the score entries are -1
        // and would match a column of -1.
        for (int j = 0; j < kScoreCells; ++j)
            if (score[static_cast<std::size_t>(j)] == sledColumn && sledColumn >= 0) return j;
        return -1;
    }
    // The book column behind score cell j: with 30 columns and first() 28, cells 0 to 5 stand for
    // columns 28, 29, 0, 1, 2, 3. Needs at least one column, which callers ensure by keeping j
    // below shownScores().
    int slotOf(int j) const { return (first() + j) % columns(); }

    void build();
    // The record field a cell of the sled shows, and what undo calls it.
    struct ShownField {
        core::RecordField field;
        std::string label;
    };
    // Nothing for a column that shows no field of its own.
    std::optional<ShownField> fieldOf(int sledColumn) const;
    // A cell's text went into the grid: into the class with it.
    void cellStored(int row, int sledColumn, std::string_view text);
    void setCursorCell(int sledColumn);
    bool key(tui::Form& f, Key& key);
    void endTurn(tui::Form& f, CommandCode code, char title = 0);
    bool takeRepeat(const Key& key);
    // repeat: the key whose typematic repeats may be taken (null: none, the wheel).
    void moveUp(tui::Form& f, const Key* repeat);
    void moveDown(tui::Form& f, const Key* repeat);
    void movePage(tui::Form& f, int direction);
    void moveAcross(tui::Form& f, int direction);
    void mouse(tui::Form& f, const Key& key);
    void runInTurn(tui::Form& f, CommandCode code);
    void raiseFixedWindows();
};

GradeGridView::GradeGridView(App& app) : app_(app), impl_(std::make_unique<Impl>(*this, app)) {}

GradeGridView::~GradeGridView() = default;

tui::Form* GradeGridView::form() const { return impl_->form.get(); }
tui::Sled* GradeGridView::sled() const { return impl_->sled; }

std::string GradeGridView::headerText() const { return grid::scoreGridHeader(impl_->first(), app_.book.columnCount()); }

// ---------------------------------------------------------------- building

void GradeGridView::Impl::build()
{
    tui::Tui& tui = app.tui;
    const bool scores = view.layout_ == core::ScoreGrid;
    const tui::Rect& interior = scores ? grid::kScoreGridInterior : grid::kNameListInterior;
    form = std::make_unique<tui::Form>(tui, interior, tui::KeyConvention::Plain,
                                       scores ? view.headerText() : std::string(), tui::Palette::grid(tui.colours()));
    sled = &form->addSled("FLD_grid", 0, 0, interior.rows, interior.columns);
    line = aver = grade = arrow = note = name = sec = -1;
    score.fill(-1);
    markerRow = -1;

    auto index = [&] { return sled->columnCount() - 1; };
    auto shown = [&](const grid::Column& c) {
        sled->addProtected(std::string(c.field), c.column, c.width);
        return index();
    };
    auto cell = [&](const grid::Column& c, int& at) -> CellField& {
        auto& f = sled->addColumn(std::make_unique<CellField>(app, std::string(c.field), c.column, c.width, c.capacity));
        f.passes = sledMovementKey;
        at = index();
        f.onStored = [this, column = at](CellField& stored) { cellStored(sled->currentRow(), column, stored.value()); };
        return f;
    };
    if (scores) {
        line = shown(grid::kLineNumber);
        aver = shown(grid::kAverage);
        CellField& g = cell(grid::kGrade, grade);
        arrow = shown(grid::kRowArrow);
        note = shown(grid::kNoteFlag);
        cell(grid::kName, name);
        cell(grid::kSection, sec);
        for (int j = 0; j < kScoreCells; ++j) {
            CellField& s = cell(grid::scoreCell(j), score[static_cast<std::size_t>(j)]);
            s.kindOf = [this] {
                int column = 0;
                return view.currentScoreColumn(column) == 1 ? scoreCellKind(app.book, column) : CellKind::Plain;
            };
        }
        // Enter down the grade column carries the grade above into blank cells.
        g.onLeave = [this](tui::Form&, tui::Field& f) { carry = f.value().substr(0, 3); };
        g.onEnter = [this](tui::Form&, tui::Field& f) {
            if (!lastKeyWasEnter || !tui::trimmed(f.value()).empty()) return;
            sled->setCell(sled->currentRow(), grade, carry);
            cellStored(sled->currentRow(), grade, carry);
        };
        sled->onRowChange = [this](tui::Form&, tui::Sled&, int, int) { view.updateRowArrow(); };
    } else {
        cell(grid::kListName, name).prefix = " ";
        cell(grid::kListSection, sec);
    }
    sled->pageStep = interior.rows - 1;
    form->enterOnLastEnds = false;
    sled->onKey = [this](tui::Form& f, tui::Field&, Key& k) { return key(f, k); };
    sled->setRowCount(1);
    sled->setCursor(0, scores ? grade : name);
    tui.show(form->window());
    raiseFixedWindows();
}

// The menu bar and the status line stay above the grid (its shadow falls on the status line).
void GradeGridView::Impl::raiseFixedWindows()
{
    if (menuBarShown(app)) app.tui.show(app.menuBar.window());
    if (app.status.window()) app.tui.show(*app.status.window());
}

int GradeGridView::buildGrid()
{
    // The old form goes first, so there is one grid window at a time. The new one holds a single
    // blank row until loadGrid fills it.
    destroyGrid();
    impl_->build();
    return 1;
}

void GradeGridView::destroyGrid()
{
    // Cleared before the form, which owns the sled, so that no pointer to a destroyed sled is
    // left.
    impl_->sled = nullptr;
    impl_->form.reset();
}

// ---------------------------------------------------------------- loading and storing

int GradeGridView::loadGrid()
{
    Impl& m = *impl_;
    if (!m.sled) return 1;
    tui::Sled& s = *m.sled;
    const core::RosterGrid& roster = app_.book.roster;
    // A negative count is treated as an empty class.
    const int count = std::max(roster.count(), 0);
    // The same number of rows keeps the cell under the cursor live.
    if (s.rowCount() != std::max(count, 1)) s.setRowCount(std::max(count, 1));
    const bool scores = layout_ == core::ScoreGrid;
    const int shown = m.shownScores();
    // In a book of four columns, score cells 4 and 5 are protected and left blank, and storeGrid
    // does not read them. This is set anew at each load because the column count can change
    // between turns.
    for (int j = 0; j < kScoreCells && scores; ++j) s.field(m.score[static_cast<std::size_t>(j)]).isProtected = j >= shown;
    if (count == 0) {
        // An empty class shows one blank row; typing into it makes the first student.
        for (int c = 0; c < s.columnCount(); ++c) s.setCell(0, c, {});
    }
    // One cell serves for either name or ID. storeGrid picks the field by the same flag, so a
    // change of the flag between load and store would write IDs into the name field, or the
    // reverse.
    const core::RecordField who = showNames_ ? core::record::kName : core::record::kId;
    for (int i = 0; i < count; ++i) {
        std::span<const std::uint8_t> row = roster.row(i);
        s.setCell(i, m.name, core::fieldText(row, who));
        s.setCell(i, m.sec, core::fieldText(row, core::record::kSection));
        if (!scores) continue;
        s.setCell(i, m.aver, core::fieldText(row, core::record::kAverage));
        s.setCell(i, m.grade, core::fieldText(row, core::record::kGrade));
        s.setCell(i, m.note, core::noteNumberOf(row) != 0 ? "*" : " ");
        s.setCell(i, m.arrow, " ");
        for (int j = 0; j < kScoreCells; ++j)
            s.setCell(i, m.score[static_cast<std::size_t>(j)],
                      j < shown ? core::fieldText(row, core::record::score(m.slotOf(j))) : std::string_view{});
    }
    if (scores) {
        for (int i = 0; i < count; ++i) s.setCell(i, m.line, core::format("%3d)", i + 1));
        m.form->window().setTitle(headerText());
    }
    // The cursor left over from a change of layout can be set only now, as the new sled had a
    // single row until the rows were loaded. It is used once and then cleared.
    if (m.pendingStudent >= 0) {
        int column = m.pendingCell == "FLD_sec" ? m.sec : m.name;
        s.setCursor(m.pendingStudent, column);
        m.pendingStudent = -1;
    }
    // The loop above has blanked the arrow column, so no row holds the marker any more. It is
    // drawn again after the cursor is in its final place.
    m.markerRow = -1;
    updateRowArrow();
    m.form->paint();
    return 1;
}

std::optional<GradeGridView::Impl::ShownField> GradeGridView::Impl::fieldOf(int sledColumn) const
{
    if (sledColumn < 0) return std::nullopt;
    if (sledColumn == name)
        return view.showNames_ ? ShownField{core::record::kName, "Name"} : ShownField{core::record::kId, "ID number"};
    if (sledColumn == sec) return ShownField{core::record::kSection, "Section"};
    if (sledColumn == grade) return ShownField{core::record::kGrade, "Grade"};
    const int j = scoreIndexOf(sledColumn);
    if (j < 0 || j >= shownScores()) return std::nullopt;
    const int k = slotOf(j);
    return ShownField{core::record::score(k), core::format("Score %d", k + 1)};
}

void GradeGridView::Impl::cellStored(int row, int sledColumn, std::string_view text)
{
    core::ClassBook& book = app.book;
    const std::optional<ShownField> shown = fieldOf(sledColumn);
    // Enter over a cell that keeps its text marks the class all the same.
    if (!shown || !book.roster.created()) {
        book.markChanged();
        return;
    }
    const auto& [field, label] = *shown;
    if (book.roster.count() == 0) {
        // On the blank row of an empty class a text makes the first student.
        if (tui::trimmed(text).empty()) {
            book.markChanged();
            return;
        }
        core::StudentRecord record(book.roster.columns());
        core::setFieldText(record.bytes(), field, text);
        record.normalize();
        core::ChangeBuilder change(book, label + " of a new student");
        change.appendRow(record.bytes());
        book.apply(change.take());
        return;
    }
    const std::string who(core::trimBlanks(book.roster.getName(row)));
    core::ChangeBuilder change(book, who.empty() ? label : label + ", " + who);
    change.setField(row, field, text);
    book.apply(change.take());
}

int GradeGridView::showRoster()
{
    if (!impl_->form && buildGrid() < 0) return -1;
    return loadGrid();
}

Choice GradeGridView::runGrid()
{
    Impl& m = *impl_;
    m.chosen = {};
    if (!m.form) return {};
    if (layout_ == core::ScoreGrid) m.form->window().setTitle(headerText());
    m.lastKeyWasEnter = false;
    if (!m.form->window().shown()) {
        app_.tui.show(m.form->window());
        m.raiseFixedWindows();
    }
    m.form->run();
    return app_.shell.quitRequested ? Choice{} : m.chosen;
}

// ---------------------------------------------------------------- layout and columns

int GradeGridView::changeLayout()
{
    // Remembers the student and the cell, then replaces the form. The old cells are discarded, so
    // edits must already be in the roster. From a grade or score cell the cursor goes to the name,
    // since NameList has only name and section.
    Impl& m = *impl_;
    if (m.sled) {
        m.pendingStudent = currentStudentIndex();
        const int c = m.sled->currentColumn();
        m.pendingCell = c == m.sec ? "FLD_sec" : "FLD_name";
    }
    destroyGrid();
    // build() reads layout_, so the switch has to come before buildGrid.
    layout_ = layout_ == core::ScoreGrid ? core::NameList : core::ScoreGrid;
    // The next turn fills it and puts the cursor back.
    buildGrid();
    return 1;
}

int GradeGridView::saveDefaultLayout()
{
    core::ClassSettings settings = core::settingsOf(app_.book);
    settings.settings.defaultLayout = layout_;
    core::ChangeBuilder change(app_.book, "Save as default layout");
    change.setSettings(settings);
    app_.book.apply(change.take());
    return 1;
}

void GradeGridView::Impl::setCursorCell(int sledColumn)
{
    // A cell that the current layout lacks has index -1 and leaves the cursor where it is.
    if (sledColumn >= 0) sled->setCursor(sled->currentRow(), sledColumn);
}

// Moves the window of score columns and, if the cursor is on a score cell, the cursor with it.
// Returns 0 and changes nothing in NameList, without a grid, in a book without columns or for
// another command. On a cell that is not a score, j is -1 and the cursor stays.
int GradeGridView::scrollColumns(CommandCode code)
{
    Impl& m = *impl_;
    const int n = m.columns();
    if (layout_ != core::ScoreGrid || !m.sled || n <= 0) return 0;
    int j = m.scoreIndexOf(m.sled->currentColumn());
    const int f = m.first();
    switch (code) {
    case cmd::ScrollLeftPage:
        // The remainder of a negative number is negative in C++, so n is added before the second
        // remainder. With 30 columns and f 3, -3 becomes 27 and the cells show columns 28, 29, 30,
        // 1, 2, 3.
        first_ = ((f - kScoreCells) % n + n) % n;
        if (j >= 0) j = 0;
        break;
    case cmd::ScrollRightPage:
        first_ = (f + kScoreCells) % n;
        if (j >= 0) j = 0;
        break;
    case cmd::ScrollLeft:
        // The cursor follows its column one cell to the right.
        first_ = (f - 1 + n) % n;
        if (j >= 0 && j + 1 < m.shownScores()) ++j;
        break;
    case cmd::ScrollRight:
        first_ = (f + 1) % n;
        // The cursor stays on its column, which moves one cell to the left. From cell 0 that
        // column leaves the window, so the cursor remains in cell 0 on the next column.
        if (j > 0) --j;
        break;
    default: return 0;
    }
    // The next turn shows the columns from first_ on.
    if (j >= 0) m.setCursorCell(m.score[static_cast<std::size_t>(j)]);
    return 1;
}

// ---------------------------------------------------------------- the cursor

int GradeGridView::currentStudentIndex() const { return impl_->sled ? impl_->sled->currentRow() : 0; }

// 1 with the book column (from 0) under the cursor; 0 in NameList; -1 without a grid, on a cell
// that is not a score, or on a score cell past the book's last column. column is written only when
// the result is 1.
int GradeGridView::currentScoreColumn(int& column) const
{
    if (layout_ != core::ScoreGrid) return 0;
    const Impl& m = *impl_;
    if (!m.sled) return -1;
    const int j = m.scoreIndexOf(m.sled->currentColumn());
    if (j < 0 || j >= m.shownScores()) return -1;
    column = m.slotOf(j);
    return 1;
}

void GradeGridView::updateRowArrow()
{
    Impl& m = *impl_;
    if (layout_ != core::ScoreGrid || !m.sled) return;
    tui::Sled& s = *m.sled;
    // The old row may be gone if the row count has shrunk, so it is checked before its marker is
    // blanked.
    if (m.markerRow >= 0 && m.markerRow < s.rowCount()) s.setCell(m.markerRow, m.arrow, " ");
    m.markerRow = s.currentRow();
    s.setCell(m.markerRow, m.arrow, std::string(1, kRowMarker));
}

void GradeGridView::moveToStudent(int i)
{
    Impl& m = *impl_;
    if (!m.sled) return;
    m.sled->moveTo(*m.form, i);
    updateRowArrow();
}

// ---------------------------------------------------------------- keys

void GradeGridView::Impl::endTurn(tui::Form& f, CommandCode code, char title)
{
    chosen = Choice{code, title};
    f.end(0);
}

// A key held down repeats: when the same key is already waiting it is taken
// here and the grid moves faster. A different key is left for its turn.
bool GradeGridView::Impl::takeRepeat(const Key& key)
{
    tui::Tui& tui = app.tui;
    if (!tui.keyWaiting()) return false;
    // Polling removes the key from the queue, so one that is not a repeat must be fed back or the
    // keystroke would be lost. Pasted keys are never taken as repeats.
    std::optional<Key> next = tui.pollKey();
    if (!next) return false;
    if (!next->pasted && next->code == key.code && isCtrlOrPlain(*next)) return true;
    tui.feedKey(*next);
    return false;
}

// Moves the cursor within the visible rows and scrolls once it stands on the top one. With a
// repeat waiting it scrolls five rows instead of one.
void GradeGridView::Impl::moveUp(tui::Form& f, const Key* repeat)
{
    tui::Sled& s = *sled;
    const int row = s.currentRow();
    if (row > s.top()) {
        s.moveTo(f, row - 1);
        return;
    }
    if (repeat && takeRepeat(*repeat)) {
        // Nothing scrolled, so the list is at its start. One more waiting repeat is taken, which
        // empties the queue of a held key sooner.
        if (s.scrollBy(f, -kFastScroll) == 0) takeRepeat(*repeat);
    } else {
        s.scrollBy(f, -1);
    }
}

void GradeGridView::Impl::moveDown(tui::Form& f, const Key* repeat)
{
    tui::Sled& s = *sled;
    const int row = s.currentRow();
    // The last row is the end: Down and Enter do nothing there, and the cursor does not wrap.
    if (row >= s.rowCount() - 1) return;
    // With top 10 and 21 visible rows the last visible row is 30: from row 29 the cursor moves,
    // from row 30 the list scrolls.
    if (row < s.top() + s.visibleRows() - 1) {
        s.moveTo(f, row + 1);
        return;
    }
    if (repeat && takeRepeat(*repeat)) {
        if (s.scrollBy(f, kFastScroll) == 0) takeRepeat(*repeat);
    } else if (s.scrollBy(f, 1) != 0) {
        view.updateRowArrow();
    }
}

void GradeGridView::Impl::movePage(tui::Form& f, int direction)
{
    tui::Sled& s = *sled;
    const int step = direction * (s.visibleRows() - 1);
    // Taken from the cursor row before the scroll, which may move the cursor itself. With 50
    // students and a step of 20, PgDn from row 40 gives 60, clamped to 49.
    const int target = std::clamp(s.currentRow() + step, 0, std::max(s.rowCount() - 1, 0));
    s.scrollBy(f, step);
    // Past the first or last page the cursor goes the rest of the way.
    s.moveTo(f, target);
}

void GradeGridView::Impl::moveAcross(tui::Form& f, int direction)
{
    tui::Sled& s = *sled;
    // Skips cells that can't be entered, such as the average or the row arrow. If none is left in
    // that direction the cursor stays; it does not wrap to the next row.
    for (int c = s.currentColumn() + direction; c >= 0 && c < s.columnCount(); c += direction)
        if (s.field(c).enterable()) {
            s.moveTo(f, s.currentRow(), c);
            return;
        }
}

// A command over the grid that does not end its turn (the student data box).
void GradeGridView::Impl::runInTurn(tui::Form& f, CommandCode code)
{
    app.commands.run(app, code);
    // The data box's Save & Quit saved already: the turn ends, and with it the program.
    if (app.shell.quitRequested) endTurn(f, cmd::None);
}

// Left click: the cursor goes to the cell. A right click, or a second left click
// on the same row, opens the student data box for that row. A click on the menu
// bar opens the bar and hands it the click. The wheel scrolls.
void GradeGridView::Impl::mouse(tui::Form& f, const Key& key)
{
    const tui::MouseEvent& m = key.mouse;
    if (!m.press) return;
    tui::Sled& s = *sled;
    if (m.button == 64 || m.button == 65) {
        for (int i = 0; i < 3; ++i) {
            if (m.button == 64)
                moveUp(f, nullptr);
            else
                moveDown(f, nullptr);
        }
        return;
    }
    if (m.row == 0 && m.button == 0 && menuBarShown(app)) {
        app.tui.feedKey(key);
        endTurn(f, cmd::OpenMenu);
        return;
    }
    if (m.button != 0 && m.button != 2) return;
    auto [top, left] = f.screenPosition(s.row(), s.column());
    const int r = m.row - top, c = m.column - left;
    if (r < 0 || r >= s.visibleRows() || c < 0 || c >= s.width()) return;
    const int row = s.top() + r;
    if (row >= s.rowCount()) return;
    int column = -1;
    for (int i = 0; i < s.columnCount(); ++i) {
        const tui::Field& cell = s.field(i);
        if (cell.enterable() && c >= cell.column() && c < cell.column() + cell.width()) column = i;
    }
    s.moveTo(f, row, column);
    bool open = m.button == 2;
    if (m.button == 0 && app.tui.clock()) {
        const std::int64_t now = app.tui.clock()->monotonicMs();
        open = row == lastClickRow && lastClickMs >= 0 && now - lastClickMs <= kDoubleClickMs;
        lastClickMs = open ? -1 : now;
        lastClickRow = row;
    }
    if (open) runInTurn(f, cmd::StudentData);
}

// Handles a key before the cell gets it: mouse, navigation, menu titles, then key bindings, the
// first match winning. True means the key is used up, false leaves it to the form. A navigation
// key with modifiers not accepted here goes on to the bindings.
bool GradeGridView::Impl::key(tui::Form& f, Key& key)
{
    // Set before any move, since moving the cursor runs the grade column's onEnter, which reads
    // it.
    lastKeyWasEnter = key.is(KeyCode::Enter);
    if (key.code == KeyCode::Mouse) {
        mouse(f, key);
        return true;
    }
    const bool scores = view.layout_ == core::ScoreGrid;
    const std::uint8_t mods = key.mods;

    // Navigation.
    switch (key.code) {
    case KeyCode::Up:
        if (!isCtrlOrPlain(key)) break;
        moveUp(f, &key);
        return true;
    case KeyCode::Down:
        if (!isCtrlOrPlain(key)) break;
        moveDown(f, &key);
        return true;
    case KeyCode::PgUp:
    case KeyCode::PgDn:
        if (mods != tui::kNoMod) break;
        movePage(f, key.code == KeyCode::PgUp ? -1 : 1);
        return true;
    case KeyCode::Enter:
        if (mods != tui::kNoMod) break;
        // In ScoreGrid Enter goes down a row, which is what carries grades; in NameList it opens
        // the student data box.
        if (scores)
            moveDown(f, &key);
        else
            runInTurn(f, cmd::StudentData);
        return true;
    case KeyCode::Tab:
        if (mods == tui::kNoMod) moveAcross(f, 1);
        else if (mods == tui::kShift) moveAcross(f, -1);
        else break;
        return true;
    case KeyCode::Left:
    case KeyCode::Right:
        // On a cell the arrows move between cells, never within the text.
        if (!isCtrlOrPlain(key)) break;
        moveAcross(f, key.code == KeyCode::Left ? -1 : 1);
        return true;
    default: break;
    }

    // Alt and a title's hot key opens that pull-down.
    if (key.isChar() && (mods & tui::kAlt)) {
        const char c = static_cast<char>(std::tolower(key.ch));
        // Titles come before the bindings, so an Alt letter that is a title's hot key opens the
        // menu even if it is also bound. Case is ignored in the comparison, and the title is
        // passed on in upper case.
        for (const MenuTitleSpec& title : menuTitles())
            if (std::tolower(static_cast<unsigned char>(title.hotKey)) == c) {
                endTurn(f, cmd::OpenMenu, static_cast<char>(std::toupper(c)));
                return true;
            }
    }
    // The hot keys.
    if (const KeyBinding* b = bindingOf(key, view.layout_)) {
        // A binding without a command still uses up the key, so it doesn't reach the cell as
        // typing.
        if (b->code == cmd::None) return true;
        if (b->turn == KeyBinding::Turn::Stays)
            runInTurn(f, b->code);
        else
            endTurn(f, b->code);
        return true;
    }
    return false;
}

void installGridCommands(App& app)
{
    CommandTable& t = app.commands;
    t.set(cmd::QuickAdder, quickAdderCommand);
    t.set(cmd::ChangeLayout, [](App& a) { return a.grid.changeLayout(); });
    t.set(cmd::SaveDefaultLayout, [](App& a) { return a.grid.saveDefaultLayout(); });
    for (CommandCode c : {cmd::ScrollLeftPage, cmd::ScrollLeft, cmd::ScrollRight, cmd::ScrollRightPage})
        t.set(c, [c](App& a) { return a.grid.scrollColumns(c); });
    t.set(cmd::GoToScore, goToScoreCommand);
}

}  // namespace tql::ui
