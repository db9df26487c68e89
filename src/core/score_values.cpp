#include "core/score_values.hpp"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "core/student_record.hpp"

namespace tql::core {

namespace {

constexpr bool isScanSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

template <typename T>
bool readDecimal(std::string_view text, T& value)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end && isScanSpace(*p)) ++p;
    const char* first = p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // from_chars takes a '-' but no '+'.
    if (!negative) first = p;
    int digits = 0;
    bool integerPartNonzero = false;
    for (; p < end && isDigit(*p); ++p, ++digits) integerPartNonzero |= *p != '0';
    if (p < end && *p == '.')
        for (++p; p < end && isDigit(*p); ++p) ++digits;
    if (digits == 0) return false;
    // The extent is fixed above, so from_chars never sees "inf", "nan" or an exponent.
    T read{};
    auto [ptr, ec] = std::from_chars(first, p, read, std::chars_format::fixed);
    if (ec == std::errc::result_out_of_range) {
        // Without an exponent, only a long run of zeros after the point underflows.
        if (integerPartNonzero) return false;
        value = negative ? -T(0) : T(0);
        return true;
    }
    if (ec != std::errc{} || ptr != p) return false;
    value = read;
    return true;
}

}  // namespace

bool readNumber(std::string_view text, float& value) { return readDecimal(text, value); }
bool readNumber(std::string_view text, double& value) { return readDecimal(text, value); }

ScoreCellKind classifyScoreCell(std::string_view cell, bool letterColumn, const LetterGradeTable& grades,
                                float& score)
{
    cell = cell.substr(0, std::min(cell.size(), record::kScoreChars));
    if (letterColumn) {
        int index = 0;
        if (ParseLetterGrade(cell, index)) {
            score = grades.points[static_cast<std::size_t>(index)];
            return ScoreCellKind::ScoreValue;
        }
    } else if (readNumber(cell, score)) {
        return ScoreCellKind::ScoreValue;
    }
    bool marker = false;
    bool excluded = false;
    for (char c : cell) {
        if (c == '\0') break;
        if (c == '*') return ScoreCellKind::ScoreStarred;
        marker |= c == 'H' || c == 'L';
        excluded |= c == 'X' || c == 'x';
    }
    if (marker) return ScoreCellKind::ScoreDropped;
    if (excluded) return ScoreCellKind::ScoreExcluded;
    return ScoreCellKind::ScoreUnreadable;
}

ColumnSelection ColumnsInUse(const ClassBook& book)
{
    const int columns = std::max(0, book.columnCount);
    ColumnSelection inUse(static_cast<std::size_t>(columns), 0);
    const RosterGrid& roster = book.roster;
    const int cells = std::min(columns, roster.columns());
    int found = 0;
    for (int i = 0, rows = roster.count(); i < rows && found < cells; ++i) {
        auto row = roster.row(i);
        for (int k = 0; k < cells; ++k) {
            if (inUse[static_cast<std::size_t>(k)]) continue;
            std::string_view cell = fieldText(row, record::score(k));
            if (cell.find_first_not_of(' ') != std::string_view::npos) {
                inUse[static_cast<std::size_t>(k)] = 1;
                ++found;
            }
        }
    }
    return inUse;
}

float columnPoints(const ScoreInfo& info, const LetterGradeTable& grades)
{
    return info.isLetter() ? TopGradePoints(grades) : static_cast<float>(info.points);
}

}  // namespace tql::core
