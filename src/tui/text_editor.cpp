/*
 * Edits a text held as one flat string, with the cursor and the mark's anchor as byte offsets into
 * it. Screen lines are derived from that string: an edit calls changed(), and lines() rebuilds the
 * layout when it is next asked for. handleKey sorts keys into movement, typing, deletion and scrap
 * commands, and keepCursorShown then scrolls the window to the cursor. Edits that go through erase
 * or replaceMarked also set the cursor and drop the anchor, because old offsets no longer fit the
 * changed text.
 */
#include "tui/text_editor.hpp"

#include <algorithm>
#include <cctype>

#include "tui/form.hpp"

namespace tql::tui {

namespace {

// Punctuation counts as part of a word; only blanks, tabs and line feeds separate words.
bool isWordChar(char c) { return c != ' ' && c != '\n' && c != '\t'; }

// Ctrl+letter as the terminal reports it, or as the bare control character.
bool isCtrlLetter(const Key& k, char letter)
{
    if (k.code != KeyCode::Char || (k.mods & kAlt)) return false;
    if (k.mods & kCtrl) return std::tolower(k.ch) == letter;
    // A bare control character is the letter's place in the alphabet: 24 for 'x'.
    return k.ch == letter - 'a' + 1;
}

}  // namespace

TextEditor& Form::addEditor(std::string name, int row, int column, int rows, int columns)
{
    return add(std::make_unique<TextEditor>(std::move(name), row, column, rows, columns));
}

TextEditor::TextEditor(std::string name, int row, int column, int rows, int columns)
    : Field(std::move(name), row, column, columns), rows_(std::max(rows, 1))
{
}

void TextEditor::setValue(std::string_view text)
{
    text_ = text;
    // The cursor, mark and scroll position refer to the old text, so they start afresh with the
    // new one.
    cursor_ = 0;
    anchor_.reset();
    goalColumn_ = -1;
    topLine_ = 0;
    leftColumn_ = 0;
    changed();
}

void TextEditor::changed() { layoutStale_ = true; }

// ---------------------------------------------------------------- layout

const std::vector<TextEditor::Line>& TextEditor::lines() const
{
    // The returned reference points at lines_ itself, so Line references taken from it must not be
    // used after an edit and a new layout.
    if (!layoutStale_) return lines_;
    lines_.clear();
    const std::size_t n = text_.size();
    const auto w = static_cast<std::size_t>(wrapWidth);
    std::size_t start = 0;
    for (;;) {
        std::size_t lf = text_.find('\n', start);
        std::size_t end = lf == std::string::npos ? n : lf;
        std::size_t s = start;
        // With wrapWidth 5, "hello world" breaks at the blank at offset 5: the first line is
        // offsets 0 to 6, blank included, and the second 6 to 11. The remaining 5 characters fit,
        // so the loop ends.
        while (wrapWidth > 0 && end - s > w) {
            // The last blank within the width (a blank just past it ends a full line).
            std::size_t brk = std::string::npos;
            for (std::size_t i = s + w; i > s; --i)
                if (text_[i] == ' ') {
                    brk = i;
                    break;
                }
            // A word longer than the width is cut at the width. Either way next lies beyond s, so
            // the loop advances.
            std::size_t next = brk == std::string::npos ? s + w : brk + 1;
            lines_.push_back({s, next, false});
            s = next;
        }
        // Runs at least once, so even an empty text has one line, and a text ending in a line feed
        // has an empty last one.
        lines_.push_back({s, end, true});
        if (lf == std::string::npos) break;
        start = lf + 1;
    }
    layoutStale_ = false;
    return lines_;
}

int TextEditor::lineCount() const { return static_cast<int>(lines().size()); }

int TextEditor::lineOf(std::size_t position) const
{
    const auto& ls = lines();
    // Finds the first line that starts after the position and steps back one. An offset where a
    // wrapped line ends is the next line's start, so it counts as the next line.
    auto it = std::upper_bound(ls.begin(), ls.end(), position,
                               [](std::size_t p, const Line& l) { return p < l.start; });
    return std::max(static_cast<int>(it - ls.begin()) - 1, 0);
}

std::size_t TextEditor::lineLimit(const Line& line) const
{
    // The furthest offset at which the cursor still counts as on this line. For a wrapped line
    // from 0 to 6 that is 5, since 6 would show on the line below.
    if (line.lastOfParagraph || line.end == line.start) return line.end;
    return line.end - 1;  // the end itself belongs to the next line
}

int TextEditor::cursorRow() const { return lineOf(cursor_) - topLine_; }

int TextEditor::cursorColumn() const
{
    const Line& l = lines()[static_cast<std::size_t>(lineOf(cursor_))];
    return static_cast<int>(cursor_ - l.start) - leftColumn_;
}

void TextEditor::keepCursorShown()
{
    int line = lineOf(cursor_);
    if (line < topLine_) topLine_ = line;
    if (line >= topLine_ + rows_) topLine_ = line - rows_ + 1;
    topLine_ = std::clamp(topLine_, 0, std::max(lineCount() - 1, 0));
    int col = static_cast<int>(cursor_ - lines()[static_cast<std::size_t>(line)].start);
    if (col < leftColumn_) leftColumn_ = col;
    // Scrolls sideways just far enough: with width 40 and the cursor in column 45, leftColumn_
    // becomes 6.
    if (col >= leftColumn_ + width()) leftColumn_ = col - width() + 1;
}

void TextEditor::setCursor(std::size_t position)
{
    cursor_ = std::min(position, text_.size());
    goalColumn_ = -1;
    keepCursorShown();
}

std::pair<std::size_t, std::size_t> TextEditor::markedRange() const
{
    // Without a mark the range is empty and sits at the cursor, which lets replaceMarked serve as
    // a plain insert.
    if (!hasMark()) return {cursor_, cursor_};
    return {std::min(*anchor_, cursor_), std::max(*anchor_, cursor_)};
}

// ---------------------------------------------------------------- movement

void TextEditor::moveVertically(int delta)
{
    int line = lineOf(cursor_);
    const Line& here = lines()[static_cast<std::size_t>(line)];
    // The wanted column is remembered across a run of vertical moves. Going down from column 10
    // through a line of 3 characters, the cursor stands in column 3 there, and returns to column
    // 10 on the next line that is long enough.
    if (goalColumn_ < 0) goalColumn_ = static_cast<int>(cursor_ - here.start);
    int target = std::clamp(line + delta, 0, lineCount() - 1);
    const Line& there = lines()[static_cast<std::size_t>(target)];
    cursor_ = std::min(there.start + static_cast<std::size_t>(goalColumn_), lineLimit(there));
}

void TextEditor::wordRight()
{
    // Skips the rest of the current word and then the separators, ending at the start of the next
    // word or at the end of the text.
    std::size_t p = cursor_;
    while (p < text_.size() && isWordChar(text_[p])) ++p;
    while (p < text_.size() && !isWordChar(text_[p])) ++p;
    cursor_ = p;
}

void TextEditor::wordLeft()
{
    // Looks at the character before the cursor, so from the start of a word it goes to the start
    // of the previous one.
    std::size_t p = cursor_;
    while (p > 0 && !isWordChar(text_[p - 1])) --p;
    while (p > 0 && isWordChar(text_[p - 1])) --p;
    cursor_ = p;
}

bool TextEditor::movement(Form&, const Key& key)
{
    const bool ctrl = key.mods & kCtrl;
    const int goal = goalColumn_;
    // Any move other than a vertical one forgets the wanted column; the vertical cases put the
    // saved value back.
    goalColumn_ = -1;
    switch (key.code) {
    case KeyCode::Left:
        if (ctrl) wordLeft();
        else if (cursor_ > 0) --cursor_;
        break;
    case KeyCode::Right:
        if (ctrl) wordRight();
        else if (cursor_ < text_.size()) ++cursor_;
        break;
    case KeyCode::Up:
    case KeyCode::Down:
        goalColumn_ = goal;
        moveVertically(key.code == KeyCode::Up ? -1 : 1);
        break;
    case KeyCode::PgUp:
    case KeyCode::PgDn:
        if (ctrl) {
            cursor_ = key.code == KeyCode::PgUp ? 0 : text_.size();
        } else {
            goalColumn_ = goal;
            int d = key.code == KeyCode::PgUp ? -rows_ : rows_;
            // The window scrolls by the same number of lines as the cursor, so the cursor keeps
            // its window row unless an end of the text stops one of them.
            topLine_ = std::clamp(topLine_ + d, 0, std::max(lineCount() - rows_, 0));
            moveVertically(d);
        }
        break;
    case KeyCode::Home:
    case KeyCode::End:
        if (ctrl) {
            cursor_ = key.code == KeyCode::Home ? 0 : text_.size();
        } else {
            const Line& l = lines()[static_cast<std::size_t>(lineOf(cursor_))];
            cursor_ = key.code == KeyCode::Home ? l.start : lineLimit(l);
        }
        break;
    default: goalColumn_ = goal; return false;
    }
    return true;
}

// ---------------------------------------------------------------- editing

void TextEditor::erase(std::size_t from, std::size_t to)
{
    if (to <= from) return;
    text_.erase(from, to - from);
    cursor_ = from;
    anchor_.reset();
    changed();
}

bool TextEditor::replaceMarked(Form& form, std::string_view with)
{
    auto [from, to] = markedRange();
    std::size_t after = text_.size() - (to - from) + with.size();
    // A limit of 0 means none. Only growth beyond the limit is refused: with limit 10 and a text
    // of 15, replacing 3 characters by 1 is accepted although 13 remain.
    if (limit > 0 && after > limit && after > text_.size()) {
        form.tui().refuseTone();
        return false;
    }
    text_.replace(from, to - from, with);
    cursor_ = from + with.size();
    anchor_.reset();
    changed();
    return true;
}

bool TextEditor::type(Form& form, std::uint8_t ch)
{
    if (ch != '\n' && ch != '\t' && (ch < 32 || ch == 127)) return false;
    // Overtyping needs insert mode off, no mark and a character other than a line feed under the
    // cursor, so typing at a line's end extends it instead of joining it to the next. The length
    // stays the same, so the limit is not checked.
    if (ch != '\n' && !hasMark() && !form.tui().insertMode() && cursor_ < text_.size() && text_[cursor_] != '\n') {
        text_[cursor_] = static_cast<char>(ch);
        ++cursor_;
        changed();
    } else {
        char c = static_cast<char>(ch);
        replaceMarked(form, std::string_view(&c, 1));
    }
    goalColumn_ = -1;
    keepCursorShown();
    // The key counts as handled even when the limit refused the insertion.
    return true;
}

bool TextEditor::handleKey(Form& form, Key& key)
{
    const std::uint8_t m = key.mods;
    switch (key.code) {
    case KeyCode::Left:
    case KeyCode::Right:
    case KeyCode::Up:
    case KeyCode::Down:
    case KeyCode::PgUp:
    case KeyCode::PgDn:
    case KeyCode::Home:
    case KeyCode::End: {
        if (m & kAlt) return false;
        std::size_t before = cursor_;
        if (m & kShift) {
            // The anchor is set where the first shifted move began, and later shifted moves extend
            // the mark from there. An unshifted move drops it.
            if (!anchor_) anchor_ = before;
        } else {
            anchor_.reset();
        }
        movement(form, key);
        keepCursorShown();
        return true;
    }
    default: break;
    }

    bool taken = true;
    if (key.code == KeyCode::Char && !(m & (kAlt | kCtrl)) && key.ch >= 32 && key.ch != 127) {
        type(form, key.ch);
        return true;
    } else if (key.is(KeyCode::Enter)) {
        type(form, '\n');
        return true;
    } else if (key.is(KeyCode::Tab)) {
        type(form, '\t');
        return true;
    } else if (key.is(KeyCode::Backspace)) {
        // A marked range is deleted as a whole; otherwise a single character goes. At the start of
        // the text the key is still taken.
        if (hasMark()) erase(markedRange().first, markedRange().second);
        else if (cursor_ > 0) erase(cursor_ - 1, cursor_);
    } else if (key.is(KeyCode::Del)) {
        if (hasMark()) erase(markedRange().first, markedRange().second);
        else erase(cursor_, std::min(cursor_ + 1, text_.size()));
    } else if (key.is(KeyCode::Del, kCtrl)) {
        // The whole line the cursor is on, with its line feed.
        std::size_t start = 0;
        // "Line" means the text between line feeds, not a wrapped screen line. The search begins
        // before the cursor because a line feed under the cursor ends this line rather than the
        // previous one.
        if (cursor_ > 0) {
            std::size_t lf = text_.rfind('\n', cursor_ - 1);
            start = lf == std::string::npos ? 0 : lf + 1;
        }
        std::size_t lf = text_.find('\n', cursor_);
        // The last line has no line feed of its own, so the one before it goes instead: in
        // "ab\ncd" with the cursor on "d", "ab" remains. erase leaves the cursor at 2, and the
        // step below moves it to 0.
        if (lf != std::string::npos) erase(start, lf + 1);
        else if (start > 0) erase(start - 1, text_.size());
        else erase(0, text_.size());
        if (cursor_ > 0 && lf == std::string::npos) {
            // The last line went: stand at the start of the line now last.
            std::size_t prev = cursor_ > 0 ? text_.rfind('\n', cursor_ - 1) : std::string::npos;
            cursor_ = prev == std::string::npos ? 0 : prev + 1;
        }
    } else if (isCtrlLetter(key, 'x') || key.is(KeyCode::Del, kShift)) {
        // Without a mark the key is still taken, but the scrap keeps its contents.
        if (hasMark()) {
            auto [from, to] = markedRange();
            theScrap() = text_.substr(from, to - from);
            erase(from, to);
        }
    } else if (isCtrlLetter(key, 'c') || key.is(KeyCode::Ins, kCtrl)) {
        if (hasMark()) {
            auto [from, to] = markedRange();
            theScrap() = text_.substr(from, to - from);
        }
    } else if (isCtrlLetter(key, 'v') || key.is(KeyCode::Ins, kShift)) {
        // An empty scrap must not reach replaceMarked, which would delete the marked text.
        if (!theScrap().empty()) replaceMarked(form, theScrap());
    } else if (key.is(KeyCode::Ins)) {
        // The session switched the flag; the cursor follows it.
    } else {
        taken = false;
    }
    if (taken) {
        goalColumn_ = -1;
        keepCursorShown();
    }
    return taken;
}

// ---------------------------------------------------------------- drawing

void TextEditor::paint(Window& window, const Palette& palette, bool current) const
{
    if (hidden) return;
    const std::uint8_t normal = attrFor(palette, false);
    const std::uint8_t marked = cursorAttr.value_or(palette.fieldCursor);
    const auto [from, to] = markedRange();
    // The mark is drawn only while the editor is the current field, though it is kept otherwise.
    const bool showMark = current && hasMark();
    const auto& ls = lines();
    for (int i = 0; i < rows_; ++i) {
        const int li = topLine_ + i;
        for (int x = 0; x < width(); ++x) {
            Cell cell{' ', normal};
            if (li < static_cast<int>(ls.size())) {
                const Line& l = ls[static_cast<std::size_t>(li)];
                std::size_t pos = l.start + static_cast<std::size_t>(leftColumn_ + x);
                if (pos < l.end) {
                    auto ch = static_cast<std::uint8_t>(text_[pos]);
                    // Control characters, tabs included, are drawn as a single blank, so one byte
                    // is one screen cell and columns can be computed from offsets.
                    cell.ch = ch < 32 ? ' ' : ch;
                    if (showMark && pos >= from && pos < to) cell.attr = marked;
                } else if (showMark && !l.lastOfParagraph && pos == l.end) {
                    // nothing: the break itself is not drawn
                } else if (showMark && l.lastOfParagraph && pos == l.end && pos >= from && pos < to) {
                    cell.attr = marked;  // the marked line feed
                }
            }
            window.setCell(row() + i, column() + x, cell);
        }
    }
}

bool TextEditor::click(Form&, int row, int column, bool)
{
    int li = std::clamp(topLine_ + row, 0, lineCount() - 1);
    const Line& l = lines()[static_cast<std::size_t>(li)];
    // A click below the text goes to the last line, and one to the right of a line to that line's
    // last cursor place.
    cursor_ = std::min(l.start + static_cast<std::size_t>(std::max(leftColumn_ + column, 0)), lineLimit(l));
    anchor_.reset();
    goalColumn_ = -1;
    keepCursorShown();
    return true;
}

}  // namespace tql::tui
