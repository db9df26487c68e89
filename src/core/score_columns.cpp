/*
 * Decides which score columns a command may use and builds each whole-column edit as one change
 * for book.apply. The problem functions only return a message, and the editing functions do not
 * call them: these test just that the columns exist, so without the check beforehand an occupied
 * column is overwritten. The book stays as it was until apply, so cells can be read from it while
 * the change is being built.
 */
#include "core/score_columns.hpp"

#include <algorithm>
#include <utility>

#include "core/change.hpp"
#include "core/text.hpp"

namespace tql::core {

namespace {

bool inUseAt(const ColumnSelection& inUse, int k)
{
    // A column beyond the end of inUse counts as free.
    return k >= 0 && static_cast<std::size_t>(k) < inUse.size() && inUse[static_cast<std::size_t>(k)] != 0;
}

// count() is -1 before the grid's first reset; 0 keeps the loops idle and the casts to size_t in
// range.
int rows(const ClassBook& book) { return std::max(book.roster.count(), 0); }

}  // namespace

int usableColumns(const ClassBook& book)
{
    // With 12 columns in the class and 10 for the next save, columns 0 to 9 are usable.
    return std::max(0, std::min(book.columnCount(), book.nextColumnCount()));
}

bool usableColumn(const ClassBook& book, int k) { return k >= 0 && k < usableColumns(book); }

int suggestedColumn(const ClassBook& book, const ColumnSelection& inUse)
{
    for (int k = 0, n = usableColumns(book); k < n; ++k)
        if (!inUseAt(inUse, k)) return k;
    return -1;
}

ScoreInfo newColumnDescriptor(std::string_view type, const platform::LocalTime& today)
{
    ScoreInfo info;
    info.date = dateText(today).substr(0, ScoreInfo::kDateChars);
    info.type = std::string(type.substr(0, ScoreInfo::kTypeChars));
    return info;
}

void setTitleAndDate(ScoreInfo& info, std::string_view title, std::string_view date)
{
    // A long title keeps its first 12 characters; a short one is padded on the left, so "Quiz 1"
    // gets six blanks in front.
    info.title = rightJustify(title.substr(0, std::min(title.size(), ScoreInfo::kTitleChars)), ScoreInfo::kTitleChars);
    info.date = rightJustify(date.substr(0, std::min(date.size(), ScoreInfo::kDateChars)), ScoreInfo::kDateChars);
}

std::string_view newColumnProblem(const ClassBook& book, const ColumnSelection& inUse, int k)
{
    // The range has to be tested first, since inUseAt reports a column outside the selection as
    // free.
    if (!usableColumn(book, k)) return "Invalid column number.";
    if (inUseAt(inUse, k)) return "Column already filled.";
    return {};
}

std::string_view deleteColumnProblem(const ClassBook& book, const ColumnSelection& inUse, int k)
{
    if (!usableColumn(book, k)) return "Column number is invalid.";
    if (!inUseAt(inUse, k)) return "Column is not occupied.";
    return {};
}

std::string_view copyColumnProblem(const ClassBook& book, const ColumnSelection& inUse, int from, int to)
{
    if (!usableColumn(book, from)) return "Source column number is invalid.";
    if (!usableColumn(book, to)) return "Destination column number is invalid.";
    if (!inUseAt(inUse, from)) return "Source column is not occupied.";
    // Equal columns never pass: one of the last two tests stops them, whether the column is filled
    // or not.
    if (inUseAt(inUse, to)) return "Destination column is occupied.";
    return {};
}

// Each command is one change: the descriptor and every row's cell together.

bool fillColumn(ClassBook& book, int k, ScoreInfo info, std::span<const std::string> cells)
{
    if (!book.column(k)) return false;
    ChangeBuilder change(book, format("Enter scores in column %d", k + 1));
    // One step for each row's cell and one for the descriptor.
    change.reserve(static_cast<std::size_t>(rows(book)) + 1);
    for (int i = 0, n = rows(book); i < n; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // With 30 rows and 28 cells the last two rows are emptied; cells beyond the last row are
        // ignored.
        change.setScore(i, k, at < cells.size() ? std::string_view(cells[at]) : std::string_view());
    }
    change.setColumn(k, std::move(info));
    return book.apply(change.take());
}

bool copyAveragesInto(ClassBook& book, int k, ScoreInfo info)
{
    if (!book.column(k)) return false;
    ChangeBuilder change(book, format("Copy average to column %d", k + 1));
    change.reserve(static_cast<std::size_t>(rows(book)) + 1);
    change.setColumn(k, std::move(info));
    // The average's text is copied, so the new column does not follow later changes of the
    // average.
    for (int i = 0, n = rows(book); i < n; ++i) change.setScore(i, k, fieldText(book.roster.row(i), record::kAverage));
    return book.apply(change.take());
}

bool clearColumn(ClassBook& book, int k)
{
    if (!book.column(k)) return false;
    ChangeBuilder change(book, format("Delete column %d", k + 1));
    change.reserve(static_cast<std::size_t>(rows(book)) + 1);
    for (int i = 0, n = rows(book); i < n; ++i) change.setScore(i, k, {});
    change.setColumn(k, ScoreInfo{});
    return book.apply(change.take());
}

namespace {

bool transfer(ClassBook& book, int from, int to, bool move)
{
    const ScoreInfo* source = book.column(from);
    // In a move onto itself the clearing steps would wipe the column just written.
    if (!source || !book.column(to) || from == to) return false;
    ChangeBuilder change(book, format(move ? "Move column %d to %d" : "Copy column %d to %d", from + 1, to + 1));
    // Enough for a move, which takes two steps per row and two descriptors: 62 for 30 rows. A copy
    // uses half.
    change.reserve(2 * static_cast<std::size_t>(rows(book)) + 2);
    for (int i = 0, n = rows(book); i < n; ++i) {
        auto row = book.roster.row(i);
        // The text comes from the unchanged book, so emptying the source cell in the same pass
        // does not affect what is copied.
        change.setScore(i, to, fieldText(row, record::score(from)));
        if (move) change.setScore(i, from, {});
    }
    // source points into the book and is still good here, because nothing is applied before the
    // last line.
    change.setColumn(to, *source);
    if (move) change.setColumn(from, ScoreInfo{});
    return book.apply(change.take());
}

}  // namespace

bool copyColumn(ClassBook& book, int from, int to) { return transfer(book, from, to, false); }
bool moveColumn(ClassBook& book, int from, int to) { return transfer(book, from, to, true); }

}  // namespace tql::core
