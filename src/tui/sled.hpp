#pragma once
// The sled: a scrolling list of rows that all have the same cells. Each column
// is one field (a TextField, NumericField, ToggleField, ... placed at a column
// of the row); the sled keeps every row's cell texts and loads the cell under
// the cursor into its column's field while the cursor is there. Only the visible
// rows are drawn, so a sled of thousands of rows costs what its window shows.
//
// Keys, after the current cell's onKey, the sled's onKey, the form's onKey and
// the cell's own keys:
//   Up, Ctrl+Up        previous row (at the first row: stays, or leaves the sled
//                      upwards when upLeaves is set)
//   Down, Ctrl+Down, Enter
//                      next row (at the last row: stays, or leaves when downLeaves)
//   PgUp, PgDn         pageStep rows (the visible rows by default)
//   Ctrl+Home/Ctrl+End the first / last row
//   Tab, Ctrl+Right, Right   next cell of the row that can hold the cursor;
//   Shift+Tab, Ctrl+Left, Left  the previous one; past the row's ends the key
//                      goes on to the form (which moves to another field)
// Everything else (Esc, Ctrl+Enter) goes on to the form.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tui/field.hpp"

namespace tql::tui {

class Sled : public Field {
public:
    Sled(std::string name, int row, int column, int visibleRows, int width);

    // --- columns (column = position inside the row)
    TextField& addText(std::string name, int column, int width, int capacity = 0);
    // Shown, the cursor never stops on it (line numbers, averages).
    TextField& addProtected(std::string name, int column, int width);
    // The cursor stops on it but nothing can be typed (a list of names to pick from).
    TextField& addReadOnly(std::string name, int column, int width);
    NumericField& addNumeric(std::string name, int column, int width, int capacity = 0);
    ToggleField& addToggle(std::string name, int column, int width, std::string_view choices);
    template <class F>
    F& addColumn(std::unique_ptr<F> field)
    {
        F& f = *field;
        adopt(std::move(field));
        return f;
    }
    int columnCount() const { return static_cast<int>(columns_.size()); }
    Field& field(int i) { return *columns_.at(static_cast<std::size_t>(i)); }
    const Field& field(int i) const { return *columns_.at(static_cast<std::size_t>(i)); }
    // The index of the nth column with that name, or -1.
    int columnIndex(std::string_view name, int nth = 0) const;

    // --- rows and their cells
    int rowCount() const { return rows_; }
    // New rows start with empty cells; the cursor is kept inside.
    void setRowCount(int rows);
    int appendRow();
    const std::string& cell(int row, int column) const;
    void setCell(int row, int column, std::string_view text);

    // --- the cursor
    int currentRow() const { return current_; }
    int currentColumn() const { return currentColumn_; }
    int top() const { return top_; }
    int visibleRows() const { return visible_; }
    // The cursor's row within the window.
    int cursorWindowRow() const { return current_ - top_; }
    // Moves the cursor (column -1: the same column), scrolling it into view. With the
    // sled current in the form, the cells' leave/enter hooks and onRowChange run;
    // false when the cell under the cursor refused to be left.
    bool moveTo(Form& form, int row, int column = -1);
    // Places the cursor and the first shown row without running any hook (before
    // the form runs, or after the rows were reloaded).
    void setCursor(int row, int column = -1);
    void setTop(int top);
    // Scrolls the window by delta rows, the cursor keeping its place in the window;
    // returns the rows actually scrolled.
    int scrollBy(Form& form, int delta);
    // The cell's place inside the form's window (Form::screenPosition turns it
    // into a place on the screen).
    std::pair<int, int> cellPosition(int row, int column) const;
    // The row under a mouse event on the screen, or -1.
    int rowAt(const Form& form, const MouseEvent& mouse) const;

    // Runs after the cursor entered another row: (form, sled, from, to).
    std::function<void(Form&, Sled&, int, int)> onRowChange;
    int pageStep = 0;  // 0: the number of visible rows
    bool upLeaves = false;
    bool downLeaves = false;

    // Field
    std::string value() const override;
    void setValue(std::string_view) override {}
    int height() const override { return visible_; }
    int cursorRow() const override { return current_ - top_; }
    int cursorColumn() const override;
    bool canHoldCursor() const override;
    bool offer(Form& form, Key& key) override;
    bool handleKey(Form& form, Key& key) override;
    bool type(Form& form, std::uint8_t ch) override;
    void entering(Form& form) override;
    bool mayLeave(Form& form) override;
    void leaving(Form& form) override;
    void paint(Window& window, const Palette& palette, bool current) const override;
    bool click(Form& form, int row, int column, bool wasCurrent) override;

private:
    void adopt(std::unique_ptr<Field> field);
    bool live(Form& form) const;
    void ensureLoaded(Form& form);
    void loadCell(Form& form);
    void storeCell();
    void keepVisible();
    int nextColumn(int from, int direction) const;
    int firstColumn() const;
    std::string& cellRef(int row, int column);

    std::vector<std::unique_ptr<Field>> columns_;
    std::vector<std::string> cells_;
    int rows_ = 0;
    int visible_;
    int top_ = 0;
    int current_ = 0;
    int currentColumn_ = 0;
    bool cellLoaded_ = false;
};

}  // namespace tql::tui
