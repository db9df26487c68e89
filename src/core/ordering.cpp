/*
 * Orders two raw roster rows by fields read straight from their bytes, and runs the sort commands
 * built on those orders. Each row comparison asks byState first and looks at names, scores or
 * sections only when both rows are live. The commands hand a comparison to sortBy, which sorts the
 * book's roster in place and marks the book changed. Nothing is kept between calls.
 */
#include "core/ordering.hpp"

#include "core/dropping.hpp"
#include "core/score_values.hpp"
#include "core/student_record.hpp"

namespace tql::core {

namespace {

// Works on unsigned bytes, so characters above 127 sort after the ASCII ones instead of turning
// negative.
constexpr unsigned char fold(char c)
{
    auto b = static_cast<unsigned char>(c);
    return b >= 'a' && b <= 'z' ? static_cast<unsigned char>(b - 'a' + 'A') : b;
}

// True when the states decide the order, with the result in order.
bool byState(RowBytes a, RowBytes b, int& order)
{
    const bool aVacated = a[record::kState] == record::kVacated;
    const bool bVacated = b[record::kState] == record::kVacated;
    if (!aVacated && !bVacated) return false;
    // Two vacated rows count as equal, so their leftover text is never compared; a lone vacated
    // row goes behind, e.g. a vacated and b live gives 1.
    order = aVacated == bVacated ? 0 : (aVacated ? 1 : -1);
    return true;
}

// Higher first.
int descending(float x, float y) { return x > y ? -1 : (x < y ? 1 : 0); }

// The book is marked changed even if the rows were already in order.
int sortBy(ClassBook& book, const RosterGrid::Comparison& compare)
{
    book.roster.sort(compare);
    book.markChanged();
    return 1;
}

}  // namespace

int compareText(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = fold(a[i]);
        unsigned char y = fold(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    // Reached when the shorter text matches throughout: "Smith" against "SMITHE" agrees for 5
    // characters, then 5 < 6 gives -1.
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

int compareAlphabetical(RowBytes a, RowBytes b, bool namesShown)
{
    int order = 0;
    if (byState(a, b, order)) return order;
    const RecordField field = namesShown ? record::kName : record::kId;
    return compareText(fieldText(a, field), fieldText(b, field));
}

int compareByAverage(RowBytes a, RowBytes b)
{
    int order = 0;
    if (byState(a, b, order)) return order;
    std::string_view ta = fieldText(a, record::kAverage);
    std::string_view tb = fieldText(b, record::kAverage);
    float x = 0.0f;
    float y = 0.0f;
    const bool xn = readNumber(ta, x);
    const bool yn = readNumber(tb, y);
    if (xn && yn) return descending(x, y);
    // The minus sign turns the ascending text order round, so the larger text comes first.
    if (!xn && !yn) return -compareText(ta, tb);
    return xn ? 1 : -1;
}

int compareByScore(RowBytes a, RowBytes b, int column)
{
    int order = 0;
    if (byState(a, b, order)) return order;
    // A column missing from either row makes both texts empty, so neither row is read past its end
    // and neither is favoured.
    const bool inRow = column >= 0 && column < scoreCellsOf(a.size()) && column < scoreCellsOf(b.size());
    char bufferA[8];
    char bufferB[8];
    std::string_view ta = withoutDropMark(inRow ? fieldText(a, record::score(column)) : std::string_view{}, bufferA);
    std::string_view tb = withoutDropMark(inRow ? fieldText(b, record::score(column)) : std::string_view{}, bufferB);
    float x = 0.0f;
    float y = 0.0f;
    const bool xn = readNumber(ta, x);
    const bool yn = readNumber(tb, y);
    if (xn && yn) return descending(x, y);
    if (xn != yn) return xn ? 1 : -1;
    int ga = 0;
    int gb = 0;
    // Grades decide only when both texts parse, the lower grade value going first; if one does
    // not, both are compared as text.
    if (ParseLetterGrade(ta, ga) && ParseLetterGrade(tb, gb)) return ga < gb ? -1 : (ga > gb ? 1 : 0);
    return compareText(ta, tb);
}

int compareBySection(RowBytes a, RowBytes b)
{
    int order = 0;
    if (byState(a, b, order)) return order;
    int bySection = compareText(fieldText(a, record::kSection), fieldText(b, record::kSection));
    // Names matter only within one section; they are used here whether or not the grid shows them.
    if (bySection != 0) return bySection;
    return compareText(fieldText(a, record::kName), fieldText(b, record::kName));
}

int alphabetizeCommand(ClassBook& book, bool namesShown)
{
    return sortBy(book, [namesShown](RowBytes a, RowBytes b) { return compareAlphabetical(a, b, namesShown); });
}

int rankByAverageCommand(ClassBook& book) { return sortBy(book, compareByAverage); }

int sortByScoreCommand(ClassBook& book, int column, Prompter& prompter)
{
    // Checked before sorting, so a refused column leaves the book unmarked as well.
    if (column < 0 || column >= book.columnCount()) {
        prompter.status("Cursor is not in a score column.", StatusKind::Alert);
        return 0;
    }
    return sortBy(book, [column](RowBytes a, RowBytes b) { return compareByScore(a, b, column); });
}

int groupBySectionCommand(ClassBook& book) { return sortBy(book, compareBySection); }

}  // namespace tql::core
