/*
 * Keeps a scrolling table as one field of a form: the cell texts sit in a flat row-major vector,
 * and each column has a single Field that edits whichever row is current. loadCell() copies the
 * current cell into its column's field, and storeCell() copies the field back after a key has been
 * offered to it, so the vector stays up to date. cellLoaded_ tells whether the field holds the
 * current cell; setRowCount(), setCursor() and setTop() clear it, and ensureLoaded() loads the
 * cell again before the next key. Keys the cell does not take move the cursor through moveTo().
 */
#include "tui/sled.hpp"

#include <algorithm>

#include "tui/form.hpp"

namespace tql::tui {

namespace {
// cell() returns a reference, so an out-of-range request needs a string that outlives the call.
const std::string kEmpty;
}

// At least one row is visible, so the window arithmetic and the default page step never work with
// zero.
Sled::Sled(std::string name, int row, int column, int visibleRows, int width)
    : Field(std::move(name), row, column, width), visible_(std::max(visibleRows, 1))
{
}

Sled& Form::addSled(std::string name, int row, int column, int rows, int width)
{
    return add(std::make_unique<Sled>(std::move(name), row, column, rows, width));
}

// ---------------------------------------------------------------- columns

void Sled::adopt(std::unique_ptr<Field> field)
{
    field->sled_ = this;
    // The row the field was built with is replaced by the sled's; its column stays relative to the
    // sled's left edge.
    field->setPlace(row(), field->column());
    const int oldColumns = columnCount();
    columns_.push_back(std::move(field));
    // The vector's stride is the column count, so a new column shifts the cells of existing rows:
    // going from 2 to 3 columns, cell (1, 0) moves from index 2 to index 3. The new column starts
    // empty.
    if (rows_ > 0) {
        std::vector<std::string> cells(static_cast<std::size_t>(rows_ * columnCount()));
        for (int r = 0; r < rows_; ++r)
            for (int c = 0; c < oldColumns; ++c)
                cells[static_cast<std::size_t>(r * columnCount() + c)] =
                    std::move(cells_[static_cast<std::size_t>(r * oldColumns + c)]);
        cells_ = std::move(cells);
    }
}

TextField& Sled::addText(std::string name, int column, int width, int capacity)
{
    return addColumn(std::make_unique<TextField>(std::move(name), 0, column, width, capacity));
}

TextField& Sled::addProtected(std::string name, int column, int width)
{
    auto& f = addText(std::move(name), column, width);
    f.isProtected = true;
    return f;
}

TextField& Sled::addReadOnly(std::string name, int column, int width)
{
    auto& f = addText(std::move(name), column, width);
    f.readOnly = true;
    f.showCursor = false;
    return f;
}

NumericField& Sled::addNumeric(std::string name, int column, int width, int capacity)
{
    return addColumn(std::make_unique<NumericField>(std::move(name), 0, column, width, capacity));
}

ToggleField& Sled::addToggle(std::string name, int column, int width, std::string_view choices)
{
    return addColumn(std::make_unique<ToggleField>(std::move(name), 0, column, width, choices));
}

int Sled::columnIndex(std::string_view name, int nth) const
{
    // nth counts down only on a matching name, so nth 1 finds the second column of that name.
    for (int i = 0; i < columnCount(); ++i)
        if (columns_[static_cast<std::size_t>(i)]->name() == name && nth-- == 0) return i;
    return -1;
}

// ---------------------------------------------------------------- rows

void Sled::setRowCount(int rows)
{
    rows_ = std::max(rows, 0);
    cells_.resize(static_cast<std::size_t>(rows_ * columnCount()));
    if (current_ >= rows_) current_ = std::max(rows_ - 1, 0);
    keepVisible();
    // The cursor may now stand on another row, and the field's text must not be stored there.
    cellLoaded_ = false;
}

int Sled::appendRow()
{
    setRowCount(rows_ + 1);
    return rows_ - 1;
}

std::string& Sled::cellRef(int row, int column)
{
    return cells_[static_cast<std::size_t>(row * columnCount() + column)];
}

const std::string& Sled::cell(int row, int column) const
{
    if (row < 0 || row >= rows_ || column < 0 || column >= columnCount()) return kEmpty;
    return cells_[static_cast<std::size_t>(row * columnCount() + column)];
}

void Sled::setCell(int row, int column, std::string_view text)
{
    if (row < 0 || row >= rows_ || column < 0 || column >= columnCount()) return;
    cellRef(row, column).assign(text);
    // Without this the field would keep the old text, and the next storeCell() would write it back
    // over the new one.
    if (cellLoaded_ && row == current_ && column == currentColumn_) field(column).setValue(text);
}

std::string Sled::value() const { return cell(current_, currentColumn_); }

// ---------------------------------------------------------------- the cursor

bool Sled::canHoldCursor() const { return rows_ > 0 && firstColumn() >= 0; }

int Sled::firstColumn() const { return nextColumn(-1, +1); }

int Sled::nextColumn(int from, int direction) const
{
    for (int c = from + direction; c >= 0 && c < columnCount(); c += direction)
        if (columns_[static_cast<std::size_t>(c)]->enterable()) return c;
    return -1;
}

bool Sled::live(Form& form) const { return form.current() == this && cellLoaded_; }

void Sled::loadCell(Form& form)
{
    if (rows_ == 0 || currentColumn_ < 0 || currentColumn_ >= columnCount()) return;
    Field& f = field(currentColumn_);
    f.setValue(cell(current_, currentColumn_));
    // Set before the hooks run, so that a setCell() on this cell from within them reaches the
    // field too.
    cellLoaded_ = true;
    f.entering(form);
    if (f.onEnter) f.onEnter(form, f);
}

void Sled::storeCell()
{
    if (!cellLoaded_ || rows_ == 0) return;
    cellRef(current_, currentColumn_) = field(currentColumn_).value();
}

void Sled::keepVisible()
{
    // Scrolls no further than needed: with 10 rows, 4 visible and top 2, a cursor on row 7 gives
    // top 4. The final clamp closes the gap left when the row count shrinks.
    int maxTop = std::max(rows_ - visible_, 0);
    if (current_ < top_) top_ = current_;
    if (current_ >= top_ + visible_) top_ = current_ - visible_ + 1;
    top_ = std::clamp(top_, 0, maxTop);
}

// Moves without asking the field or running its hooks. The row is clamped, while an out-of-range
// column leaves the current one in place.
void Sled::setCursor(int row, int column)
{
    current_ = std::clamp(row, 0, std::max(rows_ - 1, 0));
    if (column >= 0 && column < columnCount()) currentColumn_ = column;
    keepVisible();
    cellLoaded_ = false;
}

void Sled::setTop(int top)
{
    top_ = top;
    int maxTop = std::max(rows_ - visible_, 0);
    top_ = std::clamp(top_, 0, maxTop);
    // Pulls the cursor into the window: with 10 rows and 4 visible, setTop(8) gives top 6, and a
    // cursor on row 3 goes to row 6.
    current_ = std::clamp(current_, top_, std::min(top_ + visible_, rows_) - 1);
    current_ = std::max(current_, 0);
    cellLoaded_ = false;
}

// Returns false when there are no rows or the cell's field refuses to be left, and the cursor then
// stays. A column that is out of range or cannot be entered stands for the current column.
bool Sled::moveTo(Form& form, int row, int column)
{
    if (rows_ == 0) return false;
    row = std::clamp(row, 0, rows_ - 1);
    if (column < 0 || column >= columnCount() || !field(column).enterable()) column = currentColumn_;
    if (row == current_ && column == currentColumn_) {
        keepVisible();
        return true;
    }
    const bool wasLive = live(form);
    if (wasLive) {
        Field& f = field(currentColumn_);
        // Stored before mayLeave() so that a check reading the sled sees the typed text, and again
        // after leaving(), which may change the field's value.
        storeCell();
        if (!f.mayLeave(form)) return false;
        f.leaving(form);
        storeCell();
    }
    const int from = current_;
    current_ = row;
    currentColumn_ = column;
    keepVisible();
    // When no cell was live only the position changes; entering() or ensureLoaded() loads the cell
    // later.
    if (wasLive) loadCell(form);
    if (from != row && onRowChange) onRowChange(form, *this, from, row);
    return true;
}

// Returns the rows really scrolled, and asks moveTo() to keep the cursor on its window line. With
// 20 rows, 5 visible, top 3 and cursor 5, a delta of 20 gives top 15 and cursor 17, and returns
// 12.
int Sled::scrollBy(Form& form, int delta)
{
    int maxTop = std::max(rows_ - visible_, 0);
    int newTop = std::clamp(top_ + delta, 0, maxTop);
    int moved = newTop - top_;
    if (moved == 0) return 0;
    int windowRow = current_ - top_;
    top_ = newTop;
    moveTo(form, std::min(top_ + windowRow, rows_ - 1));
    return moved;
}

std::pair<int, int> Sled::cellPosition(int row, int column) const
{
    int c = column >= 0 && column < columnCount() ? columns_[static_cast<std::size_t>(column)]->column() : 0;
    return {this->row() + (row - top_), this->column() + c};
}

int Sled::rowAt(const Form& form, const MouseEvent& mouse) const
{
    auto [top, left] = form.screenPosition(row(), column());
    if (mouse.row < top || mouse.row >= top + visible_ || mouse.column < left || mouse.column >= left + width())
        return -1;
    int r = top_ + (mouse.row - top);
    // Blank lines below the last row count as no row.
    return r < rows_ ? r : -1;
}

int Sled::cursorColumn() const
{
    if (currentColumn_ < 0 || currentColumn_ >= columnCount()) return -1;
    const Field& f = field(currentColumn_);
    int c = f.cursorColumn();
    if (!f.showCursor || c < 0) return -1;
    return f.column() + c;
}

// ---------------------------------------------------------------- as a field of its form

void Sled::entering(Form& form)
{
    // The remembered column may have stopped being enterable since the last visit.
    if (currentColumn_ < 0 || currentColumn_ >= columnCount() || !field(currentColumn_).enterable())
        currentColumn_ = std::max(firstColumn(), 0);
    current_ = std::clamp(current_, 0, std::max(rows_ - 1, 0));
    keepVisible();
    cellLoaded_ = false;
    loadCell(form);
}

bool Sled::mayLeave(Form& form)
{
    if (cellLoaded_) {
        storeCell();
        // The cell's own check comes before the sled's, and either can refuse.
        if (!field(currentColumn_).mayLeave(form)) return false;
    }
    return Field::mayLeave(form);
}

void Sled::leaving(Form& form)
{
    if (cellLoaded_) {
        field(currentColumn_).leaving(form);
        storeCell();
    }
    cellLoaded_ = false;
    Field::leaving(form);
}

void Sled::ensureLoaded(Form& form)
{
    if (!cellLoaded_ && form.current() == this && rows_ > 0) {
        if (currentColumn_ < 0 || currentColumn_ >= columnCount() || !field(currentColumn_).enterable())
            currentColumn_ = std::max(firstColumn(), 0);
        loadCell(form);
    }
}

bool Sled::offer(Form& form, Key& key)
{
    ensureLoaded(form);
    if (cellLoaded_) {
        Field& f = field(currentColumn_);
        bool taken = f.offer(form, key);
        // Stored even when the key is not taken, since the field may have changed its text or the
        // key.
        storeCell();
        if (taken) return true;
    }
    return Field::offer(form, key);
}

bool Sled::type(Form& form, std::uint8_t ch)
{
    ensureLoaded(form);
    if (!cellLoaded_) return false;
    Field& f = field(currentColumn_);
    if (f.readOnly) return false;
    bool typed = f.type(form, ch);
    storeCell();
    return typed;
}

bool Sled::handleKey(Form& form, Key& key)
{
    if (rows_ == 0) return false;
    ensureLoaded(form);
    // The cell sees the key first, so Left or Right moves between columns only once the field
    // leaves it over. A read-only cell is passed by.
    if (cellLoaded_ && !field(currentColumn_).readOnly) {
        bool taken = field(currentColumn_).handleKey(form, key);
        storeCell();
        if (taken) return true;
    }
    const std::uint8_t m = key.mods;
    const int page = pageStep > 0 ? pageStep : visible_;
    switch (key.code) {
    case KeyCode::Up:
        if (m & ~kCtrl) return false;
        // At the first row the key is swallowed, or reported as not taken when upLeaves is set;
        // downLeaves does the same at the last row.
        if (current_ == 0) return !upLeaves;
        moveTo(form, current_ - 1);
        return true;
    case KeyCode::Down:
        if (m & ~kCtrl) return false;
        if (current_ >= rows_ - 1) return !downLeaves;
        moveTo(form, current_ + 1);
        return true;
    case KeyCode::Enter:
        if (m != kNoMod) return false;
        if (current_ >= rows_ - 1) return !downLeaves;
        moveTo(form, current_ + 1);
        return true;
    case KeyCode::PgUp:
    case KeyCode::PgDn: {
        if (m != kNoMod) return false;
        int d = key.code == KeyCode::PgUp ? -page : page;
        // The window moves by the same step as the cursor: with 20 rows, 5 visible, top 0 and
        // cursor 2, PgDn gives top 5 and cursor 7. If moveTo() refuses, keepVisible() brings the
        // window back to the cursor.
        top_ = std::clamp(top_ + d, 0, std::max(rows_ - visible_, 0));
        if (!moveTo(form, std::clamp(current_ + d, 0, rows_ - 1))) keepVisible();
        return true;
    }
    case KeyCode::Home:
    case KeyCode::End:
        if (m != kCtrl) return false;
        moveTo(form, key.code == KeyCode::Home ? 0 : rows_ - 1);
        return true;
    case KeyCode::Tab:
    case KeyCode::Left:
    case KeyCode::Right: {
        int direction;
        if (key.code == KeyCode::Tab) {
            if (m & ~kShift) return false;
            direction = (m & kShift) ? -1 : 1;
        } else {
            if (m & ~kCtrl) return false;
            direction = key.code == KeyCode::Left ? -1 : 1;
        }
        int c = nextColumn(currentColumn_, direction);
        // There is no wrapping to another row; past the last enterable column the key is reported
        // as not taken.
        if (c < 0) return false;
        moveTo(form, current_, c);
        return true;
    }
    default: return false;
    }
}

bool Sled::click(Form& form, int row, int column, bool)
{
    int r = top_ + row;
    if (r >= rows_) return true;
    // Stays -1 when the click misses the enterable columns; moveTo() then changes only the row.
    int target = -1;
    for (int c = 0; c < columnCount(); ++c) {
        const Field& f = field(c);
        if (f.enterable() && column >= f.column() && column < f.column() + f.width()) target = c;
    }
    if (!moveTo(form, r, target)) return true;
    if (target >= 0 && cellLoaded_) {
        Field& f = field(target);
        // The field gets the column relative to itself: sled column 12 in a field at column 10
        // becomes 2.
        f.click(form, 0, column - f.column(), true);
        storeCell();
    }
    return true;
}

void Sled::paint(Window& window, const Palette& palette, bool current) const
{
    if (hidden) return;
    std::vector<Cell> line(static_cast<std::size_t>(width()));
    for (int i = 0; i < visible_; ++i) {
        const int r = top_ + i;
        std::fill(line.begin(), line.end(), Cell{' ', palette.background});
        if (r < rows_) {
            for (int c = 0; c < columnCount(); ++c) {
                const Field& f = field(c);
                if (f.hidden) continue;
                const bool here = current && r == current_ && c == currentColumn_ && cellLoaded_;
                // Only the loaded cell is drawn from its field's live state; other rows share that
                // field, so their stored text is passed through display().
                std::string text = here ? f.liveDisplay() : f.display(cell(r, c));
                std::uint8_t a = f.attrFor(palette, here);
                for (std::size_t k = 0; k < text.size(); ++k) {
                    int x = f.column() + static_cast<int>(k);
                    if (x >= 0 && x < width()) line[static_cast<std::size_t>(x)] = Cell{static_cast<std::uint8_t>(text[k]), a};
                }
            }
        }
        for (int x = 0; x < width(); ++x) window.setCell(row() + i, column() + x, line[static_cast<std::size_t>(x)]);
    }
}

}  // namespace tql::tui
