#include "core/score_values.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <system_error>

#include "core/student_record.hpp"
#include "core/text.hpp"

namespace tql::core {

namespace {

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Powers of ten that are exact in the type: 10^22 in double, 10^10 in float.
template <typename T>
struct ExactPowers;
template <>
struct ExactPowers<float> {
    static constexpr int kDigits = 7;  // significant digits below 2^24
    static constexpr int kMaxPower = 10;
    static constexpr float kPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
};
template <>
struct ExactPowers<double> {
    static constexpr int kDigits = 15;  // significant digits below 2^53
    static constexpr int kMaxPower = 22;
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
};

// The number at the start of text into value; where it ends, or npos when no
// number starts the text.
template <typename T>
std::size_t readDecimal(std::string_view text, T& value)
{
    constexpr std::size_t kNone = std::string_view::npos;
    const char* p = text.data();
    const char* const last = p + text.size();
    while (p < last && isScanSpace(*p)) ++p;
    const char* first = p;
    bool negative = false;
    if (p < last && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // from_chars takes a '-' but no '+'.
    if (!negative) first = p;
    int digits = 0;
    int significant = 0;  // digits from the first nonzero one
    int fraction = 0;     // digits after the point
    bool integerPartNonzero = false;
    std::uint64_t mantissa = 0;
    auto take = [&](char c) {
        ++digits;
        if (significant > 0 || c != '0') {
            ++significant;
            if (significant <= 19) mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
        }
    };
    for (; p < last && isDigit(*p); ++p) {
        integerPartNonzero |= *p != '0';
        take(*p);
    }
    if (p < last && *p == '.') {
        for (++p; p < last && isDigit(*p); ++p) {
            take(*p);
            ++fraction;
        }
    }
    if (digits == 0) return kNone;
    const auto end = static_cast<std::size_t>(p - text.data());  // where the number stops
    // Every cell takes this path: an integer exact in T divided by an exact
    // power of ten is one correctly rounded operation.
    if (significant <= ExactPowers<T>::kDigits && fraction <= ExactPowers<T>::kMaxPower) {
        T v = static_cast<T>(mantissa) / ExactPowers<T>::kPowers[fraction];
        value = negative ? -v : v;
        return end;
    }
    // The extent is fixed above, so from_chars never sees "inf", "nan" or an exponent.
    T read{};
    auto [ptr, ec] = std::from_chars(first, p, read, std::chars_format::fixed);
    if (ec == std::errc::result_out_of_range) {
        // Without an exponent, only a long run of zeros after the point underflows.
        if (integerPartNonzero) return kNone;
        value = negative ? -T(0) : T(0);
        return end;
    }
    if (ec != std::errc{} || ptr != p) return kNone;
    value = read;
    return end;
}

}  // namespace

bool readNumber(std::string_view text, float& value) { return readDecimal(text, value) != std::string_view::npos; }
bool readNumber(std::string_view text, double& value) { return readDecimal(text, value) != std::string_view::npos; }

bool isEntryMark(char c) { return c == '*' || c == 'E' || c == 'H' || c == 'L' || c == 'X' || c == 'x'; }

std::string checkNumericEntry(std::string_view text, bool& marked)
{
    std::string t = rightJustify(text, record::kScoreChars);
    t.resize(record::kScoreChars);
    marked = t[0] != ' ' && !isEntryMark(t[0]);
    if (!marked && t[0] == ' ') {
        // Only a number's own marks may follow it.
        double ignored = 0;
        const std::size_t end = readDecimal(std::string_view(t), ignored);
        if (end != std::string_view::npos && end < t.size())
            marked = end + 1 != t.size() || (t[end] != '*' && t[end] != 'H' && t[end] != 'L');
    }
    if (marked) t[0] = 'E';
    return t;
}

std::string checkLetterEntry(std::string_view text, bool& marked)
{
    std::string t = rightJustify(text, record::kScoreChars);
    t.resize(record::kScoreChars);
    marked = false;
    if (t[0] == ' ') {
        // A lone letter stands where a letter with a sign has its letter.
        if (t.find_first_not_of(' ') == 5) {
            t[4] = t[5];
            t[5] = ' ';
        }
        for (char& c : t)
            if (c == 'a' || c == 'b' || c == 'c' || c == 'd' || c == 'f') c = static_cast<char>(c - 'a' + 'A');
        return t;
    }
    if (isEntryMark(t[0])) return t;
    t[0] = 'E';
    marked = true;
    return t;
}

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
    const int cells = book.columnCount();
    ColumnSelection inUse(static_cast<std::size_t>(cells), 0);
    const RosterGrid& roster = book.roster;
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
    return info.averagesAsLetters() ? TopGradePoints(grades) : static_cast<float>(info.points);
}

}  // namespace tql::core
