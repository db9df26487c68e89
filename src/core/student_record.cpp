#include "core/student_record.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/text.hpp"

namespace tql::core {

namespace {

constexpr RecordField kTextFields[] = {record::kAverage, record::kGrade,   record::kName,
                                       record::kId,      record::kNoteNumber, record::kSection};

void normalizeField(std::span<std::uint8_t> row, RecordField f)
{
    auto field = row.subspan(f.offset, f.size);
    field[f.size - 1] = 0;
    bool ended = false;
    for (auto& b : field) {
        if (ended) {
            b = 0;
        } else if (b == 0) {
            ended = true;
        } else if (b < 32 || b == 127) {
            b = ' ';
        }
    }
}

template <typename Fn>
void forEachField(std::size_t rowLength, Fn fn)
{
    for (const auto& f : kTextFields) fn(f);
    for (int k = 0, n = scoreCellsOf(rowLength); k < n; ++k) fn(record::score(k));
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
    forEachField(row.size(), [&](RecordField f) { normalizeField(row, f); });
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
    std::string text(fieldText(row, record::kNoteNumber));
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

std::string_view StudentRecord::score(int k) const
{
    if (k < 0 || k >= columns()) return {};
    return fieldText(bytes_, record::score(k));
}

bool setNoteNumberOf(std::span<std::uint8_t> row, int n)
{
    if (n < 0 || n > 9999) return false;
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
