#include "core/class_export.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/csv_format.hpp"
#include "core/letter_grades.hpp"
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

namespace {

// The last fields a column's cells gave, by the cell's bytes: a class holds
// few different scores, and a percent takes long to work out and print.
class FieldCache {
public:
    struct Entry {
        std::uint64_t cell = 0;
        std::uint8_t length = 0;  // 0: empty
        std::array<char, 15> bytes{};
    };
    Entry& at(std::uint64_t cell) { return entries_[(cell * 0x9E3779B97F4A7C15ull) >> 56]; }

private:
    std::array<Entry, 256> entries_{};
};

// A score cell's 7 bytes as a word.
std::uint64_t cellWord(std::span<const std::uint8_t> row, int k)
{
    const std::uint8_t* cell = row.data() + record::score(k).offset;
    std::uint32_t low = 0, high = 0;
    std::memcpy(&low, cell, 4);
    std::memcpy(&high, cell + 3, 4);
    return low | (std::uint64_t{high} << 24);
}

// What the export knows of a score column before the rows.
struct ColumnPlan {
    int k = 0;
    bool letters = false;  // read as letter grades, as the averages read them
    float points = 0.0f;   // as the averages take them: a letter column's are the scale's top
    std::string title;     // UTF-8, for the warnings
};

std::string student(std::string_view name, int i)
{
    const std::string utf8 = text(name);
    return utf8.empty() ? "the student in row " + std::to_string(i + 1) : utf8;
}

class Exporter {
public:
    Exporter(const ClassBook& book, const ExportOptions& options, ClassExport& result)
        : book_(book), options_(options), result_(result)
    {
        const ColumnSelection inUse = ColumnsInUse(book);
        for (int k = 0; k < static_cast<int>(inUse.size()); ++k) {
            if (!inUse[static_cast<std::size_t>(k)]) continue;
            const ScoreInfo& info = *book.column(k);
            columns_.push_back({k, info.averagesAsLetters(), columnPoints(info, book.letterGrades), columnTitle(info, k)});
        }
        if (options.format == ExportFormat::Moodle) caches_.resize(columns_.size());
        const bool percents = options.format == ExportFormat::Moodle && !options.asPoints;
        for (const ColumnPlan& c : columns_)
            if (percents && !(c.points > 0.0f))
                warn(c.title + ": a column of " + format("%g", c.points) +
                     " points: its scores are left blank (a percent of it is no number)");
    }

    std::string run()
    {
        const RosterGrid& roster = book_.roster;
        // About what a full row takes, so that the buffer grows a few times only.
        csv::Writer out(static_cast<std::size_t>(std::max(roster.count(), 0) + 2) * (64 + 5 * columns_.size()));
        // Spreadsheets take the file for UTF-8 by it; Moodle drops it, Canvas
        // finds its header with it.
        out.raw(kByteOrderMark);
        header(out);
        for (int i = 0, n = roster.count(); i < n; ++i) studentRow(out, i, roster.row(i));
        return out.take();
    }

private:
    void warn(std::string line) { result_.warnings.push_back(std::move(line)); }

    void header(csv::Writer& out)
    {
        const bool percents = options_.format == ExportFormat::Moodle && !options_.asPoints;
        std::vector<std::string_view> fields;
        switch (options_.format) {
        case ExportFormat::Csv: fields = {"Name", "ID", "Section", "Average", "Grade"}; break;
        case ExportFormat::Canvas: fields = {"Student", "ID", "SIS User ID", "SIS Login ID", "Section"}; break;
        case ExportFormat::Moodle: fields = {"First name", "Last name", "ID number"}; break;
        }
        for (std::string_view h : fields) out.utf8(h);
        for (const ColumnPlan& c : columns_) {
            if (percents) out.utf8(c.title + " " + std::string(kPercentMark));
            else title(out, *book_.column(c.k), c.k);
        }
        out.endRow();
        if (options_.format == ExportFormat::Moodle) return;
        out.utf8(csv::kPointsPossible);
        for (std::size_t i = 1; i < fields.size(); ++i) out.empty();
        for (const ColumnPlan& c : columns_) pointsOf(out, c.points);
        out.endRow();
    }

    void studentRow(csv::Writer& out, int i, std::span<const std::uint8_t> r)
    {
        const std::string_view name = fieldText(r, record::kName);
        const std::string_view id = fieldText(r, record::kId);
        const bool noName = trimBlanks(name).empty(), noId = trimBlanks(id).empty();
        switch (options_.format) {
        case ExportFormat::Csv:
            out.cp437(name);
            out.cp437(id);
            out.cp437(fieldText(r, record::kSection));
            out.cp437(fieldText(r, record::kAverage));
            out.cp437(fieldText(r, record::kGrade));
            break;
        case ExportFormat::Canvas:
            // Canvas finds a student by the SIS User ID, else by the name.
            if (noName && noId) return leftOut(student(name, i) + ": no name and no ID: the row is left out");
            out.cp437(name);
            out.empty();
            out.cp437(id);
            out.empty();
            out.cp437(fieldText(r, record::kSection));
            break;
        case ExportFormat::Moodle: {
            // Moodle finds a student by the ID number alone; a row without one
            // stops its import (older releases put its grades on the row before).
            if (noId)
                return leftOut(student(name, i) + ": no ID number: the row is left out (Moodle finds students by it)");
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
        out.reserve(columns_.size() * 9 + 8);
        for (std::size_t n = 0; n < columns_.size(); ++n) {
            const ColumnPlan& c = columns_[n];
            std::uint64_t word = 0;
            std::size_t length = 0;
            const bool asTyped = options_.format == ExportFormat::Csv ||
                                 (options_.format == ExportFormat::Canvas && !c.letters);
            if (asTyped && digitsOfCell(r, c.k, word, length)) {
                out.plainWord(word, length);
                continue;
            }
            if (caches_.empty()) {
                scoreCell(out, name, i, c, trimmedCell(r, c.k), fieldText(r, record::score(c.k)));
                continue;
            }
            // A cell as an earlier one of its column: the same field. One that
            // was named (blank, above the maximum) is worked out each time.
            FieldCache::Entry& seen = caches_[n].at(cellWord(r, c.k));
            if (seen.length && seen.cell == cellWord(r, c.k)) {
                out.repeat({seen.bytes.data(), seen.length});
                continue;
            }
            const std::size_t before = out.size(), warned = result_.warnings.size();
            scoreCell(out, name, i, c, trimmedCell(r, c.k), fieldText(r, record::score(c.k)));
            const std::string_view written = out.since(before);
            if (result_.warnings.size() == warned && !written.empty() && written.size() <= seen.bytes.size()) {
                seen.cell = cellWord(r, c.k);
                seen.length = static_cast<std::uint8_t>(written.size());
                std::copy(written.begin(), written.end(), seen.bytes.begin());
            }
        }
        out.endRow();
    }

    void leftOut(std::string line)
    {
        ++result_.rowsLeftOut;
        warn(std::move(line));
    }

    void scoreCell(csv::Writer& out, std::string_view name, int i, const ColumnPlan& c, std::string_view cell,
                   std::string_view whole)
    {
        const ScoreText score = scoreText(cell);
        if (score.invalid) {
            out.empty();
            return warn(student(name, i) + ", " + c.title + ": the invalid entry \"" + text(whole) +
                        "\" is left blank");
        }
        if (score.excused) {
            if (options_.format == ExportFormat::Canvas) out.utf8("EX");
            else if (options_.format == ExportFormat::Moodle) out.empty();
            else out.utf8("X");
            return;
        }
        // The plain layout keeps the cell as the grid shows it, letters and all.
        if (options_.format == ExportFormat::Csv || score.text.empty()) return out.cp437(score.text);

        // Canvas and Moodle take numbers only: the score as the averages read it.
        double value = 0.0;
        int grade = 0;
        if (c.letters) {
            if (!ParseLetterGrade(score.text, grade)) return noScore(out, name, i, c, whole);
            value = book_.letterGrades.points[static_cast<std::size_t>(grade)];
        } else if (!readNumber(score.text, value)) {
            return noScore(out, name, i, c, whole);
        }
        const bool percents = options_.format == ExportFormat::Moodle && !options_.asPoints;
        if (options_.format == ExportFormat::Moodle && static_cast<float>(value) > c.points && c.points > 0.0f)
            warn(student(name, i) + ", " + c.title + ": " + text(score.text) + " of " + format("%g", c.points) +
                 " points is above the maximum (Moodle takes it only where the site allows grades above it)");
        if (options_.format == ExportFormat::Moodle && value < 0.0)
            warn(student(name, i) + ", " + c.title + ": " + text(score.text) +
                 " is below 0 (Moodle takes no grade below an item's minimum, 0)");
        if (percents) {
            if (!(c.points > 0.0f)) return out.empty();
            return out.number(value / c.points * 100.0, 2);
        }
        // Points: a number as it was typed, a letter as its grade points.
        if (!c.letters && csv::isPlainNumber(score.text)) return out.cp437(score.text);
        if (c.letters) out.number(static_cast<float>(value));
        else out.number(value, -1);
    }

    void noScore(csv::Writer& out, std::string_view name, int i, const ColumnPlan& c, std::string_view whole)
    {
        out.empty();
        warn(student(name, i) + ", " + c.title + ": \"" + text(whole) + "\" is no " +
             (c.letters ? "letter grade" : "number") + ": it is left blank");
    }

    const ClassBook& book_;
    const ExportOptions& options_;
    ClassExport& result_;
    std::vector<ColumnPlan> columns_;
    std::vector<FieldCache> caches_;  // Moodle's, one a column
};

}  // namespace

ClassExport exportClass(const ClassBook& book, const ExportOptions& options)
{
    ClassExport result;
    Exporter exporter(book, options, result);
    result.bytes = exporter.run();
    return result;
}

}  // namespace tql::core
