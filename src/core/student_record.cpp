#include "core/student_record.hpp"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "core/number_scanner.hpp"
#include "core/text.hpp"

namespace tql::core {

namespace {

constexpr RecordField kTextFields[] = {record::kAverage, record::kGrade,   record::kName,
                                       record::kId,      record::kNoteNumber, record::kSection};

// The hot loop of every load and save: a plain pointer walk the compiler can
// keep tight. The field's last byte is made NUL first, so the scan ends there.
inline void normalizeField(std::uint8_t* field, std::size_t size)
{
    field[size - 1] = 0;
    std::size_t i = 0;
    for (; field[i] != 0; ++i)
        if (field[i] < 32 || field[i] == 127) field[i] = ' ';
    for (++i; i < size; ++i) field[i] = 0;
}

// True when a score cell is normal already: printable bytes, then NULs up to
// and including its last byte. Eight bytes at a time, since this runs for every
// cell of every row a load or save touches.
inline bool cellIsNormal(const std::uint8_t* cell)
{
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    constexpr std::uint64_t kLastByte = 0x80ULL << 8 * (record::kScoreBytes - 1);
    static_assert(record::kScoreBytes == 7);
    std::uint64_t w = 0;  // byte i of the cell in bits 8i..8i+7
    if constexpr (std::endian::native == std::endian::little) {
        // Two overlapping 4-byte loads: a 7-byte copy through memory would
        // stall the load that follows it.
        std::uint32_t low, high;
        std::memcpy(&low, cell, 4);
        std::memcpy(&high, cell + 3, 4);
        w = low | std::uint64_t{high} << 24;
    } else {
        for (std::size_t i = 0; i < record::kScoreBytes; ++i) w |= std::uint64_t{cell[i]} << 8 * i;
    }
    // The high bit of every byte that is 0 (exactly: no carries between bytes).
    const std::uint64_t zero = ~(((w & kLow7) + kLow7) | w | kLow7);
    if (!(zero & kLastByte)) return false;
    const std::uint64_t firstZero = zero & (~zero + 1);
    const std::uint64_t nonzero = ~zero & kHigh;
    if (nonzero > firstZero) return false;  // something after the first NUL
    const std::uint64_t below32 = ~(((w & kLow7) + 0x6060606060606060ULL) | w) & kHigh;
    const std::uint64_t d = w ^ kLow7;
    const std::uint64_t del = ~(((d & kLow7) + kLow7) | d | kLow7) & ~(0x80ULL << 56);
    return ((below32 & nonzero) | del) == 0;
}

}  // namespace

std::string_view fieldText(std::span<const std::uint8_t> row, RecordField f)
{
    std::string_view raw(reinterpret_cast<const char*>(row.data() + f.offset), f.size - 1);
    return cString(raw);
}

void setFieldText(std::span<std::uint8_t> row, RecordField f, std::string_view text)
{
    auto field = row.subspan(f.offset, f.size);
    std::fill(field.begin(), field.end(), 0);
    text = cString(text);
    std::copy_n(text.begin(), std::min(text.size(), f.size - 1), field.begin());
}

void blankRow(std::span<std::uint8_t> row)
{
    std::fill(row.begin(), row.end(), 0);
    setFieldText(row, record::kNoteNumber, "0");
    row[record::kState] = record::kLive;
}

void normalizeRow(std::span<std::uint8_t> row)
{
    for (const auto& f : kTextFields) normalizeField(row.data() + f.offset, f.size);
    std::uint8_t* cell = row.data() + record::kFixedBytes;
    for (int k = 0, n = scoreCellsOf(row.size()); k < n; ++k, cell += record::kScoreBytes)
        if (!cellIsNormal(cell)) normalizeField(cell, record::kScoreBytes);
    row[record::kState] = record::kLive;
}

bool hasContent(std::span<const std::uint8_t> row)
{
    for (const auto& f : {record::kAverage, record::kGrade, record::kName, record::kId})
        if (isNonBlank20(fieldText(row, f))) return true;
    if (noteNumberOf(row) != 0) return true;
    for (int k = 0, n = scoreCellsOf(row.size()); k < n; ++k)
        if (fieldText(row, record::score(k)).find_first_not_of(' ') != std::string_view::npos) return true;
    return false;
}

int noteNumberOf(std::span<const std::uint8_t> row)
{
    // Four characters: no number it holds overflows an int.
    long long number = 0;
    NumberScanner(fieldText(row, record::kNoteNumber)).integer(number);
    return static_cast<int>(number);
}

std::string_view StudentRecord::score(int k) const
{
    if (k < 0 || k >= columns()) return {};
    return fieldText(bytes_, record::score(k));
}

bool setNoteNumberOf(std::span<std::uint8_t> row, int n)
{
    if (n < 0 || n > kMaxNoteNumber) return false;
    char text[8];
    std::snprintf(text, sizeof text, "%4.4d", n);
    setFieldText(row, record::kNoteNumber, text);
    return true;
}

void StudentRecord::setScore(int k, std::string_view t)
{
    if (k >= 0 && k < columns()) setFieldText(bytes_, record::score(k), t);
}

}  // namespace tql::core
