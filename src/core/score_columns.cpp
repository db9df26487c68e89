/*
 * Checks and carries out changes to whole score columns. A column has two parts that must change
 * together: its descriptor in the book and one cell in each roster row. A caller first asks the
 * matching problem function, then calls the change. The changes test only that the column exists,
 * not whether it is occupied, so skipping the check overwrites existing scores.
 */
#include "core/score_columns.hpp"

#include <algorithm>
#include <utility>

#include "core/text.hpp"

namespace tql::core {

namespace {

bool inUseAt(const ColumnSelection& inUse, int k)
{
    // A column beyond the end of inUse counts as free.
    return k >= 0 && static_cast<std::size_t>(k) < inUse.size() && inUse[static_cast<std::size_t>(k)] != 0;
}

// count() is -1 before the roster is created; as 0 it makes the row loops do nothing.
int rows(const ClassBook& book) { return std::max(book.roster.count(), 0); }

}  // namespace

int usableColumns(const ClassBook& book)
{
    // Counts of 12 and 10 give 10; a negative count gives 0.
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
    // Cutting comes first, so an overlong title keeps its beginning. "Quiz 1" gets six spaces in
    // front to fill 12.
    info.title = rightJustify(title.substr(0, std::min(title.size(), ScoreInfo::kTitleChars)), ScoreInfo::kTitleChars);
    info.date = rightJustify(date.substr(0, std::min(date.size(), ScoreInfo::kDateChars)), ScoreInfo::kDateChars);
}

std::string_view newColumnProblem(const ClassBook& book, const ColumnSelection& inUse, int k)
{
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
    // Both numbers are checked before either state. An occupied column given as both source and
    // destination gets the last message, so callers must handle equal numbers beforehand.
    if (!usableColumn(book, from)) return "Source column number is invalid.";
    if (!usableColumn(book, to)) return "Destination column number is invalid.";
    if (!inUseAt(inUse, from)) return "Source column is not occupied.";
    if (inUseAt(inUse, to)) return "Destination column is occupied.";
    return {};
}

// From here on nothing allocates once the first cell is written: the texts are
// views, the descriptors are made first and moved in.

bool fillColumn(ClassBook& book, int k, ScoreInfo info, std::span<const std::string> cells)
{
    ScoreInfo* column = book.column(k);
    if (!column) return false;
    for (int i = 0, n = rows(book); i < n; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // Rows past the end of cells are emptied, and surplus cells are ignored. Making both arms
        // views avoids a temporary string.
        book.roster.putScore(i, k, at < cells.size() ? std::string_view(cells[at]) : std::string_view());
    }
    *column = std::move(info);
    book.markChanged();
    return true;
}

bool copyAveragesInto(ClassBook& book, int k, ScoreInfo info)
{
    ScoreInfo* column = book.column(k);
    if (!column) return false;
    *column = std::move(info);
    for (int i = 0, n = rows(book); i < n; ++i) {
        auto row = book.roster.mutableRow(i);
        // The source is a view into the same row, so the average's text is copied without being
        // parsed or reformatted.
        setFieldText(row, record::score(k), fieldText(row, record::kAverage));
    }
    book.markChanged();
    return true;
}

bool clearColumn(ClassBook& book, int k)
{
    ScoreInfo* column = book.column(k);
    if (!column) return false;
    ScoreInfo defaults;
    // The empty text blanks only cell k, so the columns after it do not shift.
    for (int i = 0, n = rows(book); i < n; ++i) book.roster.putScore(i, k, {});
    *column = std::move(defaults);
    book.markChanged();
    return true;
}

namespace {

bool transfer(ClassBook& book, int from, int to, bool move)
{
    ScoreInfo* source = book.column(from);
    ScoreInfo* destination = book.column(to);
    // Equal columns must stop here: a move would copy each cell onto itself and then erase it.
    if (!source || !destination || from == to) return false;
    // Copied, not moved, because a plain copy leaves the source column its descriptor.
    ScoreInfo copy = *source;
    ScoreInfo defaults;
    for (int i = 0, n = rows(book); i < n; ++i) {
        auto row = book.roster.mutableRow(i);
        setFieldText(row, record::score(to), fieldText(row, record::score(from)));
        // Clearing has to follow the copy, since fieldText gives a view into this row. Moving a 17
        // from column 2 to 5 leaves it in both for a moment, then empties 2.
        if (move) setFieldText(row, record::score(from), {});
    }
    *destination = std::move(copy);
    if (move) *source = std::move(defaults);
    book.markChanged();
    return true;
}

}  // namespace

bool copyColumn(ClassBook& book, int from, int to) { return transfer(book, from, to, false); }
bool moveColumn(ClassBook& book, int from, int to) { return transfer(book, from, to, true); }

}  // namespace tql::core
