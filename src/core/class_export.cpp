#include "core/class_export.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/csv_format.hpp"
#include "core/score_values.hpp"
#include "core/student_record.hpp"
#include "core/text.hpp"
#include "platform/code_page.hpp"

namespace tql::core {

namespace {

// The gradebook's CP437 text as UTF-8.
std::string text(std::string_view cp437) { return platform::cp437ToUtf8(trimBlanks(cp437)); }

std::string columnTitle(const ScoreInfo& info, int k)
{
    const std::string title = text(cString(info.title));
    return title.empty() ? "Score " + std::to_string(k + 1) : title;
}

void title(csv::Writer& out, const ScoreInfo& info, int k)
{
    const std::string_view t = trimBlanks(cString(info.title));
    if (t.empty()) out.utf8("Score " + std::to_string(k + 1));
    else out.cp437(t);
}

void pointsOf(csv::Writer& out, double points)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", points);
    out.utf8(buffer);
}

// What a score cell holds once its marks are off, in CP437; invalid is set
// for an invalid entry (exported blank), excused for an X.
struct ScoreText {
    std::string_view text;
    bool invalid = false;
    bool excused = false;
};

// A score cell's text up to its NUL, without the blanks at its ends: the
// loops written out, since they run for every cell of the class.
std::string_view trimmedCell(std::span<const std::uint8_t> row, int k)
{
    const RecordField f = record::score(k);
    const char* cell = reinterpret_cast<const char*>(row.data() + f.offset);
    std::size_t end = 0;
    while (end < record::kScoreChars && cell[end] != '\0') ++end;
    std::size_t first = 0;
    while (first < end && cell[first] == ' ') ++first;
    while (end > first && cell[end - 1] == ' ') --end;
    return {cell + first, end - first};
}

// A cell of digits and points only, right-justified, is read eight bytes at a
// time: the bytes equal to b, as 0x80 in each such byte.
constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
constexpr std::uint64_t kHigh = 0x8080808080808080ull;
constexpr std::uint64_t everyByte(std::uint8_t b) { return 0x0101010101010101ull * b; }
constexpr std::uint64_t bytesEqual(std::uint64_t word, std::uint8_t b)
{
    const std::uint64_t x = word ^ everyByte(b);
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// The digits and points of a score cell as a word to write (its text moved
// to the low end) and their length; false for any other cell (blank, marked,
// left-justified), which takes the general way.
bool digitsOfCell(std::span<const std::uint8_t> row, int k, std::uint64_t& word, std::size_t& length)
{
    if constexpr (std::endian::native != std::endian::little) {
        return false;
    } else {
        // The cell's 7 bytes as two loads of 4 that overlap in one (a copy into
        // a word in memory would stall the load after it); the 8th byte is 0,
        // so the text ends by then.
        static_assert(record::kScoreBytes == 7);
        const std::uint8_t* cell = row.data() + record::score(k).offset;
        std::uint32_t low = 0, high = 0;
        std::memcpy(&low, cell, 4);
        std::memcpy(&high, cell + 3, 4);
        const std::uint64_t w = low | (std::uint64_t{high} << 24);
        const auto end = static_cast<std::size_t>(std::countr_zero(bytesEqual(w, 0)) / 8);
        const std::uint64_t nonBlank = ~bytesEqual(w, ' ') & kHigh;
        const auto start = static_cast<std::size_t>(std::countr_zero(nonBlank) / 8);
        if (start >= end) return false;
        const std::uint64_t x = w ^ everyByte('0');
        const std::uint64_t notDigit = (((x & kLow7) + everyByte(0x76)) | x) & kHigh;
        const std::uint64_t inText = (end == 8 ? ~0ull : (1ull << (8 * end)) - 1) & ~((1ull << (8 * start)) - 1);
        if (notDigit & ~bytesEqual(w, '.') & inText) return false;
        word = w >> (8 * start);
        length = end - start;
        return true;
    }
}

ScoreText scoreText(std::string_view t)
{
    if (t.empty()) return {};
    if (t[0] == 'E') return {{}, true, false};
    if (t == "X" || t == "x") return {{}, false, true};
    // The marks in front: a drop marker with its '=', a star.
    if (t[0] == 'H' || t[0] == 'L' || t[0] == '*') {
        if (t[0] != '*') {
            t.remove_prefix(1);
            if (!t.empty() && t[0] == '=') t.remove_prefix(1);
        }
        while (!t.empty() && t[0] == '*') t.remove_prefix(1);
        t = trimBlanks(t);
    }
    // And behind: "85*", "92L".
    while (!t.empty() && (t.back() == '*' || t.back() == 'H' || t.back() == 'L')) t.remove_suffix(1);
    return {t};
}

}  // namespace

std::optional<ExportFormat> exportFormatNamed(std::string_view name)
{
    if (name == "csv") return ExportFormat::Csv;
    if (name == "canvas") return ExportFormat::Canvas;
    if (name == "moodle") return ExportFormat::Moodle;
    return std::nullopt;
}

std::string exportClass(const ClassBook& book, ExportFormat format, std::vector<std::string>& warnings)
{
    const ColumnSelection inUse = ColumnsInUse(book);
    std::vector<int> columns;
    for (int k = 0; k < static_cast<int>(inUse.size()); ++k)
        if (inUse[static_cast<std::size_t>(k)]) columns.push_back(k);

    std::vector<std::string_view> header;
    switch (format) {
    case ExportFormat::Csv: header = {"Name", "ID", "Section", "Average", "Grade"}; break;
    case ExportFormat::Canvas: header = {"Student", "ID", "SIS User ID", "SIS Login ID", "Section"}; break;
    case ExportFormat::Moodle: header = {"First name", "Last name", "ID number"}; break;
    }
    const RosterGrid& roster = book.roster;
    // About what a full row takes, so that the buffer grows a few times only.
    csv::Writer out(static_cast<std::size_t>(std::max(roster.count(), 0) + 2) * (64 + 5 * columns.size()));
    for (std::string_view h : header) out.utf8(h);
    for (int k : columns) title(out, *book.column(k), k);
    out.endRow();
    if (format != ExportFormat::Moodle) {
        out.utf8(csv::kPointsPossible);
        for (std::size_t i = 1; i < header.size(); ++i) out.empty();
        for (int k : columns) pointsOf(out, columnPoints(*book.column(k), book.letterGrades));
        out.endRow();
    }

    for (int i = 0, n = roster.count(); i < n; ++i) {
        const auto r = roster.row(i);
        const std::string_view name = fieldText(r, record::kName);
        const std::string_view id = fieldText(r, record::kId);
        switch (format) {
        case ExportFormat::Csv:
            out.cp437(name);
            out.cp437(id);
            out.cp437(fieldText(r, record::kSection));
            out.cp437(fieldText(r, record::kAverage));
            out.cp437(fieldText(r, record::kGrade));
            break;
        case ExportFormat::Canvas:
            out.cp437(name);
            out.empty();
            out.cp437(id);
            out.empty();
            out.cp437(fieldText(r, record::kSection));
            break;
        case ExportFormat::Moodle: {
            // "Last, First" as first and last name; without a comma all of it is the last name.
            const std::size_t comma = name.find(',');
            if (comma == std::string_view::npos) {
                out.empty();
                out.cp437(name);
            } else {
                out.cp437(name.substr(comma + 1));
                out.cp437(name.substr(0, comma));
            }
            out.cp437(id);
            break;
        }
        }
        // Most cells are numbers without marks: a comma and 8 bytes each at most.
        out.reserve(columns.size() * 9 + 8);
        for (int k : columns) {
            std::uint64_t word = 0;
            std::size_t length = 0;
            if (digitsOfCell(r, k, word, length)) {
                out.plainWord(word, length);
                continue;
            }
            const ScoreText score = scoreText(trimmedCell(r, k));
            if (score.excused) {
                if (format == ExportFormat::Canvas) out.utf8("EX");
                else if (format == ExportFormat::Moodle) out.empty();
                else out.utf8("X");
            } else {
                out.cp437(score.text);
            }
            if (score.invalid)
                warnings.push_back(text(name) + ", " + columnTitle(*book.column(k), k) + ": the invalid entry \"" +
                                   text(fieldText(r, record::score(k))) + "\" is left blank");
        }
        out.endRow();
    }
    return out.take();
}

}  // namespace tql::core
