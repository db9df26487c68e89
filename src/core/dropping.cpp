/*
 * Puts drop marks into score cells and takes them off again. Each command picks its steps and
 * hands them to runDropSteps(), which works on a copy of one student's row at a time: old marks
 * come off first if asked, then a low and a high step each mark at most one cell. The rows are
 * gathered in a ChangeBuilder and reach the book in a single apply() at the end, so running out of
 * memory while the working buffers are set up leaves the scores alone.
 */
#include "core/dropping.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "core/change.hpp"
#include "core/student_record.hpp"

namespace tql::core {

namespace {

constexpr std::size_t kCell = record::kScoreChars;

// A cell that uses all its bytes has no NUL after it, so the search is bounded by the cell's
// width.
std::size_t cellLength(const char* cell) { return strnlen(cell, kCell); }

std::size_t leadingBlanks(const char* cell, std::size_t length)
{
    std::size_t n = 0;
    while (n < length && cell[n] == ' ') ++n;
    return n;
}

// The pointer leads into the row's own bytes, so marking through it changes the row. The text
// there need not end in a NUL.
char* cellAt(std::span<std::uint8_t> row, int k)
{
    return reinterpret_cast<char*>(row.data() + record::score(k).offset);
}

bool holds(std::string_view text, char a, char b) { return text.find(a) != text.npos || text.find(b) != text.npos; }

bool holdsDoubleX(std::string_view text)
{
    // Written as i + 1 < size because size - 1 would wrap round on an empty text.
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if ((text[i] == 'X' || text[i] == 'x') && (text[i + 1] == 'X' || text[i + 1] == 'x')) return true;
    return false;
}

enum class Candidate : std::uint8_t { Value, NotCandidate, SkipStudent };

// The value a drop step compares, or why the cell takes no part.
Candidate comparableValue(std::string_view cell, const ScoreInfo& info, const LetterGradeTable& grades,
                          double& value)
{
    // Points of zero, or within 0.001 of it, count as 0.001, so the division below has no zero
    // divisor.
    auto guarded = [](double points) { return std::fabs(points) < 0.001 ? 0.001 : points; };
    if (info.averagesAsLetters()) {
        int index = 0;
        if (ParseLetterGrade(cell, index)) {
            value = static_cast<double>(grades.points[static_cast<std::size_t>(index)]) /
                    guarded(TopGradePoints(grades));
            return Candidate::Value;
        }
    } else {
        float score = 0.0f;
        if (readNumber(cell, score)) {
            // Scores are compared as shares of the column's points: 9 of 10 is 0.9 and 40 of 50 is
            // 0.8, so the low step picks the 40.
            value = static_cast<double>(score) / guarded(info.points);
            return Candidate::Value;
        }
    }
    if (holds(cell, 'H', 'L')) return Candidate::NotCandidate;  // already dropped
    // Must come before the test for a single X, which a double X would pass too and so be left out
    // of the choice.
    if (holdsDoubleX(cell)) {
        value = -200.0;  // always the first low score to go
        return Candidate::Value;
    }
    if (holds(cell, 'X', 'x')) return Candidate::NotCandidate;
    // Whatever is left, a blank cell for one, stops the step for this student altogether, unlike
    // NotCandidate, which passes over just the one cell.
    return Candidate::SkipStudent;
}

}  // namespace

// The text keeps its length and place: "  95" becomes "L=95", "   95" becomes " L=95" and " 95.5"
// becomes "L95.5". A cell of blanks alone would take a mark as well, so callers choose a cell with
// something in it.
bool markDropped(char* cell, char marker)
{
    const std::size_t n = leadingBlanks(cell, cellLength(cell));
    if (n == 0) return false;
    if (n == 1) {
        cell[0] = marker;
    } else {
        cell[n - 1] = '=';
        cell[n - 2] = marker;
    }
    return true;
}

// Blanks replace the mark, so the score does not move: " L=95" becomes "   95". An empty or
// all-blank cell has no character after its blanks and gives false.
bool undropCell(char* cell)
{
    const std::size_t length = cellLength(cell);
    const std::size_t n = leadingBlanks(cell, length);
    if (n >= length || (cell[n] != 'H' && cell[n] != 'L')) return false;
    cell[n] = ' ';
    if (n + 1 < length && cell[n + 1] == '=') cell[n + 1] = ' ';
    return true;
}

// The result points into the caller's buffer and lasts only as long as that does. Blanks left by
// the mark stay in it: "L=95" comes back as "  95".
std::string_view withoutDropMark(std::string_view cell, char (&buffer)[8])
{
    cell = cell.substr(0, std::min(cell.size(), kCell));
    std::fill(std::begin(buffer), std::end(buffer), '\0');
    std::copy(cell.begin(), cell.end(), buffer);
    undropCell(buffer);
    return {buffer, cellLength(buffer)};
}

ColumnSelection DroppableColumns(const ClassBook& book)
{
    // One flag for each of the book's columns.
    ColumnSelection selection = ColumnsInUse(book);
    // Flags are only cleared here, so a column that is not in use stays out whatever its drop flag
    // says.
    for (std::size_t k = 0; k < selection.size(); ++k)
        if (book.columns()[k].drop == 0) selection[k] = 0;
    return selection;
}

namespace {

// One drop step over one row (a copy of it), on the columns selected: the
// lowest or highest value among them takes the mark.
void dropInRow(std::span<std::uint8_t> row, const ClassBook& book, std::span<const int> selected,
               std::span<double> values, DropKind kind)
{
    const bool low = kind == DropKind::Low;
    const char marker = low ? 'L' : 'H';
    // No real value can equal this: a float score divided by at least 0.001 stays far below it, so
    // the search for the best value passes such cells by.
    constexpr double kNoValue = 1e300;  // marks a cell that takes no part

    double best = low ? 1000.0 : -1000.0;
    bool found = false;
    bool skip = false;
    for (std::size_t j = 0; j < selected.size() && !skip; ++j) {
        const int k = selected[j];
        double value = 0.0;
        switch (comparableValue(fieldText(row, record::score(k)), book.columns()[static_cast<std::size_t>(k)],
                                book.letterGrades, value)) {
        case Candidate::SkipStudent: skip = true; break;
        case Candidate::NotCandidate: values[j] = kNoValue; break;
        case Candidate::Value:
            values[j] = value;
            // The strict comparison keeps the first of equal values.
            if (low ? value < best : value > best) {
                best = value;
                found = true;
            }
            break;
        }
    }
    // values is shared by all rows. After a skip its later entries still belong to an earlier
    // student, so the search below must not run.
    if (skip || !found) return;
    // The first column holding the extreme value takes the mark. Should it
    // fill its cell, an equal score further on is as much the extreme one
    // and takes the mark; failing that, the student keeps every score.
    for (std::size_t j = 0; j < selected.size(); ++j)
        if (values[j] == best && markDropped(cellAt(row, selected[j]), marker)) break;
}

void undropRow(std::span<std::uint8_t> row, int cells)
{
    for (int k = 0; k < cells; ++k) undropCell(cellAt(row, k));
}

// The steps run in the order of these members, whatever the caller sets.
struct DropSteps {
    bool undropFirst = false;
    bool low = false;
    bool high = false;
};

// The steps run over a copy of each row in turn, and what they changed goes
// into the class as one change.
int runDropSteps(ClassBook& book, const ColumnSelection& droppable, DropSteps steps, std::string label)
{
    const RosterGrid& roster = book.roster;
    // An empty selection gives zero columns and so no candidates, which is how undropAllCommand()
    // runs the undrop step alone.
    const int columns = std::min(static_cast<int>(droppable.size()), book.columnCount());
    const int rows = std::max(roster.count(), 0);
    ChangeBuilder change(book, std::move(label));
    std::vector<int> selected;
    std::vector<double> values;
    std::vector<std::uint8_t> row;
    try {
        for (int k = 0; k < columns; ++k)
            if (droppable[static_cast<std::size_t>(k)]) selected.push_back(k);
        values.resize(selected.size());
        row.resize(roster.rowLength());
        change.reserve(static_cast<std::size_t>(rows));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    for (int i = 0; i < rows; ++i) {
        std::span<const std::uint8_t> now = roster.row(i);
        std::copy(now.begin(), now.end(), row.begin());
        // Undropping covers every score column, not just the selected ones, and comes first so
        // that scores dropped earlier compete again.
        if (steps.undropFirst) undropRow(row, roster.columns());
        if (steps.low) dropInRow(row, book, selected, values, DropKind::Low);
        // Works on the row as the low step left it, so the low mark is already in place when the
        // highest value is looked for.
        if (steps.high) dropInRow(row, book, selected, values, DropKind::High);
        change.setRow(i, row);
    }
    book.apply(change.take());
    return 1;
}

int runDrops(ClassBook& book, DropSteps steps, std::string label)
{
    ColumnSelection droppable;
    try {
        droppable = DroppableColumns(book);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    const int result = runDropSteps(book, droppable, steps, std::move(label));
    // Marked also when no score had to move.
    if (result != 1) book.markChanged();
    return result;
}

}  // namespace

int DropOneScore(ClassBook& book, const ColumnSelection& droppable, DropKind kind)
{
    const bool low = kind == DropKind::Low;
    return runDropSteps(book, droppable, {.low = low, .high = !low}, low ? "Drop low score" : "Drop high score");
}

int dropLowScoresCommand(ClassBook& book) { return runDrops(book, {.undropFirst = true, .low = true}, "Drop low scores"); }
int dropNextLowestCommand(ClassBook& book) { return runDrops(book, {.low = true}, "Drop next lowest"); }
int dropHighAndLowCommand(ClassBook& book)
{
    return runDrops(book, {.undropFirst = true, .low = true, .high = true}, "Drop high and low");
}

int undropAllCommand(ClassBook& book)
{
    // The empty selection is enough because undropping does not consult it.
    if (runDropSteps(book, {}, {.undropFirst = true}, "Un-Drop all") != 1) book.markChanged();
    return 1;
}

}  // namespace tql::core
