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

// A score cell's six characters as a word: one load from two bytes before
// the cell (the row's own), those two shifted off. On a little-endian machine
// the first character is the low byte.
std::uint64_t cellWord(const std::uint8_t* row, std::size_t offset)
{
    static_assert(record::kFixedBytes >= 2 && record::kScoreChars == 6);
    std::uint64_t w = 0;
    std::memcpy(&w, row + offset - 2, sizeof w);
    if constexpr (std::endian::native == std::endian::little) return w >> 16;
    else return w & 0xFFFFFFFFFFFFull;
}

// The bytes of a word equal to b, as 0x80 in each such byte.
constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
constexpr std::uint64_t kHigh = 0x8080808080808080ull;
constexpr std::uint64_t everyByte(std::uint8_t b) { return 0x0101010101010101ull * b; }
constexpr std::uint64_t bytesEqual(std::uint64_t word, std::uint8_t b)
{
    const std::uint64_t x = word ^ everyByte(b);
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// A cell that holds a plain number (digits with at most one point), blanks in
// front: its text moved to the low end of text, and its length; 0 for any
// other cell (blank, marked, left-justified, "1.2.3"), which takes the
// general way. Most cells of a class are such numbers, so this runs for
// nearly every cell and is worked out on the word at once.
std::size_t plainNumberOf(std::uint64_t cell, std::uint64_t& text)
{
    if constexpr (std::endian::native != std::endian::little) {
        return 0;
    } else {
        // Bytes 6 and 7 are 0, so the text ends by then.
        const auto end = static_cast<unsigned>(std::countr_zero(bytesEqual(cell, 0)) / 8);
        const auto start = static_cast<unsigned>(std::countr_zero(~bytesEqual(cell, ' ') & kHigh) / 8);
        if (start >= end) return 0;
        const std::uint64_t inText = ((1ull << (8 * end)) - 1) & ~((1ull << (8 * start)) - 1) & kHigh;
        const std::uint64_t x = cell ^ everyByte('0');
        const std::uint64_t notDigit = (((x & kLow7) + everyByte(0x76)) | x) & inText;
        const std::uint64_t points = bytesEqual(cell, '.') & inText;
        // Nothing but digits and one point, and a digit among them.
        if ((notDigit & ~points) != 0 || (points & (points - 1)) != 0 || (points != 0 && end - start == 1)) return 0;
        text = cell >> (8 * start);
        return end - start;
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

// The fields that cells gave, by the cell's bytes: a class holds few
// different scores, and a percent or a letter's points take long to work out
// and print. A field depends on its column only through the column's kind
// and points, so the columns alike in those share one.
class FieldCache {
public:
    static constexpr std::size_t kLongest = 16;  // of a field it holds, the separator included
    struct Entry {
        std::uint64_t cell = ~0ull;    // no cell's word: its top bytes are 0
        std::uint32_t length = 0;      // the bytes, the separator in front included
        std::array<char, kLongest> bytes{};  // copied whole, so that a field is one copy of a fixed size
    };
    Entry& at(std::uint64_t cell) { return entries_[(cell * 0x9E3779B97F4A7C15ull) >> (64 - kBits)]; }

private:
    static constexpr int kBits = 8;
    std::array<Entry, std::size_t{1} << kBits> entries_{};
};

// What the export knows of a score column before the rows.
struct ColumnPlan {
    int k = 0;
    std::size_t offset = 0;  // of its cell in a row
    bool letters = false;    // read as letter grades, as the averages read them
    bool asTyped = false;    // a plain number goes out as it was typed
    float points = 0.0f;     // as the averages take them: a letter column's are the scale's top
    std::size_t cache = 0;   // its FieldCache
    std::string title;       // UTF-8, for the warnings
};

// The cells of a row from c on that go out the quick way, written at at (a
// field of kLongest bytes of room each): a cell like one before it in a
// column of its kind as that one went, a plain number as it was typed. Where
// it stopped: the first cell to be worked out in full, or last. Nearly every
// cell of a class goes this way, so it is kept to locals.
const ColumnPlan* quickCells(const ColumnPlan* c, const ColumnPlan* const last, FieldCache* const caches,
                             const std::uint8_t* const row, char*& at)
{
    char* out = at;
    for (; c != last; ++c) {
        const std::uint64_t cell = cellWord(row, c->offset);
        FieldCache::Entry& seen = caches[c->cache].at(cell);
        if (seen.cell == cell) {
            std::memcpy(out, seen.bytes.data(), FieldCache::kLongest);
            out += seen.length;
            continue;
        }
        std::uint64_t plain = 0;
        const std::size_t length = c->asTyped ? plainNumberOf(cell, plain) : 0;
        if (length == 0) break;
        char* const field = out;
        out = csv::Writer::plainField(out, plain, length);
        seen.cell = cell;
        seen.length = static_cast<std::uint32_t>(out - field);
        std::memcpy(seen.bytes.data(), field, 8);
    }
    at = out;
    return c;
}

std::string student(std::string_view name, int i)
{
    const std::string utf8 = text(name);
    return utf8.empty() ? "the student in row " + std::to_string(i + 1) : utf8;
}

class Exporter {
public:
    Exporter(const ClassBook& book, const ExportOptions& options, ClassExport& result)
        : book_(book), options_(options), result_(result),
          percents_(options.format == ExportFormat::Moodle && !options.asPoints)
    {
        const ColumnSelection inUse = ColumnsInUse(book);
        std::vector<std::pair<bool, std::uint32_t>> kinds;  // of each cache: letters, the points' bits
        for (int k = 0; k < static_cast<int>(inUse.size()); ++k) {
            if (!inUse[static_cast<std::size_t>(k)]) continue;
            const ScoreInfo& info = *book.column(k);
            ColumnPlan& c = columns_.emplace_back();
            c.k = k;
            c.offset = record::score(k).offset;
            c.letters = info.averagesAsLetters();
            c.asTyped = options.format == ExportFormat::Csv || (options.format == ExportFormat::Canvas && !c.letters);
            c.points = columnPoints(info, book.letterGrades);
            c.title = columnTitle(info, k);
            const std::pair<bool, std::uint32_t> kind{c.letters, std::bit_cast<std::uint32_t>(c.points)};
            c.cache = static_cast<std::size_t>(std::find(kinds.begin(), kinds.end(), kind) - kinds.begin());
            if (c.cache == kinds.size()) kinds.push_back(kind);
        }
        caches_.resize(kinds.size());
        for (const ColumnPlan& c : columns_)
            if (percents_ && !(c.points > 0.0f))
                warn(c.title + ": a column of " + format("%g", c.points) +
                     " points: its scores are left blank (a percent of it is no number)");
    }

    std::string run()
    {
        const RosterGrid& roster = book_.roster;
        // About what a full row takes, so that the buffer grows a few times
        // only: a score of three digits, or a percent with its two decimals.
        csv::Writer out(static_cast<std::size_t>(std::max(roster.count(), 0) + 2) *
                        (64 + (percents_ ? 7 : 5) * columns_.size()));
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
        std::vector<std::string_view> fields;
        switch (options_.format) {
        case ExportFormat::Csv: fields = {"Name", "ID", "Section", "Average", "Grade"}; break;
        case ExportFormat::Canvas: fields = {"Student", "ID", "SIS User ID", "SIS Login ID", "Section"}; break;
        case ExportFormat::Moodle: fields = {"First name", "Last name", "ID number"}; break;
        }
        for (std::string_view h : fields) out.utf8(h);
        for (const ColumnPlan& c : columns_) out.utf8(percents_ ? c.title + " " + std::string(kPercentMark) : c.title);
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
        scoreCells(out, name, i, r);
        out.endRow();
    }

    // Each cell goes out the quickest way it can (quickCells); those that
    // cannot are worked out in full and remembered when nothing was named.
    void scoreCells(csv::Writer& out, std::string_view name, int i, std::span<const std::uint8_t> r)
    {
        const ColumnPlan* const last = columns_.data() + columns_.size();
        for (const ColumnPlan* c = columns_.data(); c != last; ++c) {
            char* at = out.fieldsAt(static_cast<std::size_t>(last - c) * FieldCache::kLongest);
            c = quickCells(c, last, caches_.data(), r.data(), at);
            out.fieldsEnd(at);
            if (c == last) break;
            FieldCache::Entry& seen = caches_[c->cache].at(cellWord(r.data(), c->offset));
            const std::size_t before = out.size(), warned = result_.warnings.size();
            scoreCell(out, name, i, *c, trimmedCell(r, c->k), fieldText(r, record::score(c->k)));
            const std::string_view written = out.since(before);
            // One that was named (blank, above the maximum) is worked out each time.
            if (result_.warnings.size() == warned && written.size() <= seen.bytes.size()) {
                seen.cell = cellWord(r.data(), c->offset);
                seen.length = static_cast<std::uint32_t>(written.size());
                std::copy(written.begin(), written.end(), seen.bytes.begin());
            }
        }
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
        if (options_.format == ExportFormat::Moodle && static_cast<float>(value) > c.points && c.points > 0.0f)
            warn(student(name, i) + ", " + c.title + ": " + text(score.text) + " of " + format("%g", c.points) +
                 " points is above the maximum (Moodle takes it only where the site allows grades above it)");
        if (options_.format == ExportFormat::Moodle && value < 0.0)
            warn(student(name, i) + ", " + c.title + ": " + text(score.text) +
                 " is below 0 (Moodle takes no grade below an item's minimum, 0)");
        if (percents_) {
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
    const bool percents_;  // Moodle's grades as percents of their columns' points
    std::vector<ColumnPlan> columns_;
    std::vector<FieldCache> caches_;  // one for each kind of column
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
