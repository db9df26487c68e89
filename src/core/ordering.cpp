#include "core/ordering.hpp"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "core/change.hpp"
#include "core/dropping.hpp"
#include "core/score_values.hpp"
#include "core/student_record.hpp"
#include "core/text.hpp"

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

namespace {

// A section as the groups take it: " 3", as tqlimport writes it, is the "3"
// that Add Student writes.
std::string_view sectionOf(RowBytes row)
{
    std::string_view section = fieldText(row, record::kSection);
    while (!section.empty() && section.front() == ' ') section.remove_prefix(1);
    return section;
}

}  // namespace

int compareBySection(RowBytes a, RowBytes b)
{
    int order = 0;
    if (byState(a, b, order)) return order;
    int bySection = compareText(sectionOf(a), sectionOf(b));
    if (bySection != 0) return bySection;
    return compareText(fieldText(a, record::kName), fieldText(b, record::kName));
}

// ---------------------------------------------------------------- sorting the roster
//
// Each row's key is worked out once (its texts folded to capitals, its number
// read), the row indices are sorted stably by the same comparisons as above,
// and the rows then move once, as one change of the class.

namespace {

enum class SortKind : std::uint8_t { Alphabetical, Average, Score, Section };

// The first 16 bytes of a folded text as two numbers that compare as the
// bytes do (a text holds no NUL, so a shorter one is padded below any longer).
struct TextHead {
    std::uint64_t high = 0, low = 0;
    int compare(const TextHead& o) const
    {
        if (high != o.high) return high < o.high ? -1 : 1;
        if (low != o.low) return low < o.low ? -1 : 1;
        return 0;
    }
};

struct RowKey {
    bool vacated = false;
    bool number = false;
    bool letter = false;
    float value = 0.0f;
    int grade = 0;
    TextHead head;  // of the text (for a section sort, of the section and the name)
    // The texts themselves, in the roster's rows (which a sort reads and does
    // not change until the rows move); none for a score, whose head holds it whole.
    std::string_view text;
    std::string_view second;
};

class SortKeys {
public:
    SortKeys(const RosterGrid& roster, SortKind kind, int column, bool namesShown)
        : kind_(kind), keys_(static_cast<std::size_t>(std::max(roster.count(), 0)))
    {
        for (std::size_t i = 0; i < keys_.size(); ++i) keyOf(roster.row(static_cast<int>(i)), column, namesShown, keys_[i]);
    }

    std::vector<int> sortedOrder() const
    {
        std::vector<int> order(keys_.size());
        std::iota(order.begin(), order.end(), 0);
        // Stable, and safe even with a comparison that is not a strict order.
        std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
            return compare(keys_[static_cast<std::size_t>(a)], keys_[static_cast<std::size_t>(b)]) < 0;
        });
        return order;
    }

private:
    static TextHead headOf(std::string_view text)
    {
        TextHead head;
        const std::size_t n = std::min<std::size_t>(text.size(), 16);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint64_t c = fold(text[i]);
            if (i < 8) head.high |= c << (56 - 8 * i);
            else head.low |= c << (56 - 8 * (i - 8));
        }
        return head;
    }

    void keyOf(RowBytes row, int column, bool namesShown, RowKey& key)
    {
        key.vacated = row[record::kState] == record::kVacated;
        switch (kind_) {
        case SortKind::Alphabetical:
            key.text = fieldText(row, namesShown ? record::kName : record::kId);
            key.head = headOf(key.text);
            break;
        case SortKind::Average:
            key.text = fieldText(row, record::kAverage);
            key.number = readNumber(key.text, key.value);
            key.head = headOf(key.text);
            break;
        case SortKind::Score: {
            const bool inRow = column >= 0 && column < scoreCellsOf(row.size());
            char buffer[8];
            std::string_view t = withoutDropMark(inRow ? fieldText(row, record::score(column)) : std::string_view{}, buffer);
            key.number = readNumber(t, key.value);
            key.letter = !key.number && ParseLetterGrade(t, key.grade);
            key.head = headOf(t);
            break;
        }
        case SortKind::Section: {
            // One head for both: the section (at most two characters, padded
            // below any character) and the name's first fourteen.
            key.text = sectionOf(row);
            key.second = fieldText(row, record::kName);
            std::uint64_t bytes[2] = {0, 0};
            auto put = [&](std::size_t at, char c) {
                bytes[at / 8] |= std::uint64_t{fold(c)} << (56 - 8 * (at % 8));
            };
            for (std::size_t i = 0; i < key.text.size() && i < record::kSectionChars; ++i) put(i, key.text[i]);
            for (std::size_t i = 0; i < key.second.size() && i < 16 - record::kSectionChars; ++i)
                put(record::kSectionChars + i, key.second[i]);
            key.head = {bytes[0], bytes[1]};
            break;
        }
        }
    }

    // The heads first; the whole texts only when they begin alike.
    static int compareTexts(const TextHead& ha, std::string_view a, const TextHead& hb, std::string_view b)
    {
        if (const int c = ha.compare(hb); c != 0) return c;
        return compareText(a, b);
    }
    static int compareTexts(const RowKey& a, const RowKey& b) { return compareTexts(a.head, a.text, b.head, b.text); }

    int compare(const RowKey& a, const RowKey& b) const
    {
        if (a.vacated || b.vacated) return a.vacated == b.vacated ? 0 : (a.vacated ? 1 : -1);
        switch (kind_) {
        case SortKind::Alphabetical: return compareTexts(a, b);
        case SortKind::Average:
            if (a.number && b.number) return descending(a.value, b.value);
            if (!a.number && !b.number) return -compareTexts(a, b);
            return a.number ? 1 : -1;
        case SortKind::Score:
            if (a.number && b.number) return descending(a.value, b.value);
            if (a.number != b.number) return a.number ? 1 : -1;
            if (a.letter && b.letter) return a.grade < b.grade ? -1 : (a.grade > b.grade ? 1 : 0);
            return a.head.compare(b.head);
        case SortKind::Section: {
            if (const int c = a.head.compare(b.head); c != 0) return c;
            const int bySection = compareText(a.text, b.text);
            if (bySection != 0) return bySection;
            return compareText(a.second, b.second);
        }
        }
        return 0;
    }

    SortKind kind_;
    std::vector<RowKey> keys_;
};

int sortBy(ClassBook& book, SortKind kind, std::string label, int column = 0, bool namesShown = true)
{
    ChangeBuilder change(book, std::move(label));
    change.reorder(SortKeys(book.roster, kind, column, namesShown).sortedOrder());
    // An order that stays as it was is no change, but the class is marked.
    book.apply(change.take());
    return 1;
}

}  // namespace

int alphabetizeCommand(ClassBook& book, bool namesShown)
{
    return sortBy(book, SortKind::Alphabetical, "Alphabetize", 0, namesShown);
}

int rankByAverageCommand(ClassBook& book) { return sortBy(book, SortKind::Average, "Rank by average"); }

int sortByScoreCommand(ClassBook& book, int column, Prompter& prompter)
{
    if (column < 0 || column >= book.columnCount()) {
        prompter.status("Cursor is not in a score column.", StatusKind::Alert);
        return 0;
    }
    return sortBy(book, SortKind::Score, format("Sort by score %d", column + 1), column);
}

int groupBySectionCommand(ClassBook& book) { return sortBy(book, SortKind::Section, "Group by section"); }

}  // namespace tql::core
