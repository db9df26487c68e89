#pragma once
// The multi-line text editor field (notes, the import tool). The text is bytes
// with LF between lines; a tab is one character (shown as a blank), so that a
// column on the screen is a position in the line.
//
// With a wrap width the lines are word-wrapped for display at that width (the
// text itself keeps only the line feeds that were typed); without one, long
// lines scroll sideways.
//
// Keys: arrows, Home/End (of the shown line), PgUp/PgDn, Ctrl+Home/Ctrl+PgUp and
// Ctrl+End/Ctrl+PgDn (start and end of the text), Ctrl+Left/Right (words) move;
// Shift with any of them marks a block. Printable characters (32-126, 128-255)
// and Tab are inserted, or written over the character at the cursor when the
// Insert state is off; Enter starts a new line; Backspace and Del delete (the
// marked block when there is one); Ctrl+Del deletes the current line; Ctrl+X cuts
// and Ctrl+C copies the block into the scrap, Ctrl+V pastes it (also Shift+Del,
// Ctrl+Ins, Shift+Ins). Whatever would take the text past its limit is refused
// with the 1800 Hz tone. Esc, Ctrl+Enter and Shift+Tab go on to the form.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tui/field.hpp"

namespace tql::tui {

class TextEditor : public Field {
public:
    TextEditor(std::string name, int row, int column, int rows, int columns);

    std::string value() const override { return text_; }
    // Replaces the text; the cursor goes to the start, the mark is dropped.
    void setValue(std::string_view text) override;
    const std::string& text() const { return text_; }

    // The most bytes the text may hold (0: no limit).
    std::size_t limit = 0;
    // Display lines are word-wrapped at this width (0: no wrapping).
    int wrapWidth = 0;
    // The scrap for cut, copy and paste; the dialog owns it (null: the editor's own).
    std::string* scrap = nullptr;

    std::size_t cursor() const { return cursor_; }
    void setCursor(std::size_t position);
    bool hasMark() const { return anchor_.has_value() && *anchor_ != cursor_; }
    // The marked block [first, second).
    std::pair<std::size_t, std::size_t> markedRange() const;
    // The number of display lines.
    int lineCount() const;

    int height() const override { return rows_; }
    int cursorRow() const override;
    int cursorColumn() const override;
    bool handleKey(Form& form, Key& key) override;
    bool type(Form& form, std::uint8_t ch) override;
    bool takesCtrlC() const override { return true; }  // Copy
    void paint(Window& window, const Palette& palette, bool current) const override;
    bool click(Form& form, int row, int column, bool wasCurrent) override;

private:
    struct Line {
        std::size_t start;
        std::size_t end;      // exclusive; a wrapped line keeps the blank it broke at
        bool lastOfParagraph;  // ends at a line feed or the end of the text
    };
    const std::vector<Line>& lines() const;
    int lineOf(std::size_t position) const;
    std::size_t lineLimit(const Line& line) const;  // the last position the cursor may take on it
    void moveVertically(int lines);
    void wordRight();
    void wordLeft();
    bool movement(Form& form, const Key& key);
    bool replaceMarked(Form& form, std::string_view with);
    void erase(std::size_t from, std::size_t to);
    void changed();
    void keepCursorShown();
    std::string& theScrap() { return scrap ? *scrap : ownScrap_; }

    int rows_;
    std::string text_;
    std::size_t cursor_ = 0;
    std::optional<std::size_t> anchor_;
    int goalColumn_ = -1;
    int topLine_ = 0;
    int leftColumn_ = 0;
    std::string ownScrap_;
    mutable std::vector<Line> lines_;
    mutable bool layoutStale_ = true;
};

}  // namespace tql::tui
