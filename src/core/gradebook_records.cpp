/*
 * Turns a book's settings, score descriptors and student rows into gradebook file records and
 * hands each one to the RecordFile. The caller makes a full file by calling in file order:
 * writeHead, writeScoreInfo per column, writeEndMarker, writeStudentHeading, writeStudent per row,
 * then writeEndMarker again; nothing here checks that order. Formatted records share the one
 * buffer line_, so each is written out before the next is formatted.
 */
#include "core/gradebook_records.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/gradebook_file.hpp"
#include "core/record_file.hpp"
#include "core/text.hpp"

namespace tql::core {

namespace {

constexpr std::size_t kWriteLine = 384;

// printf into the buffer; the text, cut to the buffer when it is longer.
std::string_view print(std::vector<char>& buffer, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
std::string_view print(std::vector<char>& buffer, const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    int n = std::vsnprintf(buffer.data(), buffer.size(), fmt, args);
    va_end(args);
    // vsnprintf returns the length the whole text would need, so a 500-character result in a
    // 384-byte buffer gives a view of 383. The view holds good only until the buffer is next used.
    std::size_t size = n < 0 ? 0 : std::min(static_cast<std::size_t>(n), buffer.size() - 1);
    return {buffer.data(), size};
}

std::string_view cut(std::string_view text, std::size_t width)
{
    return cString(text).substr(0, std::min(cString(text).size(), width));
}

}  // namespace

std::string recordText(std::string_view text, std::size_t width)
{
    std::string out(cut(text, width));
    // The cast keeps bytes above 127, which can be negative as plain char, from counting as
    // control characters.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
    return rightJustify(out, width);
}

FileHead headOf(const ClassBook& book)
{
    FileHead head;
    head.stamp = book.bookFile.stamp;
    head.enciphered = book.cipher.isOn();
    head.checkValue = book.cipher.checkValue();
    head.settings = book.settings;
    // Only the copy in head gets this count; the book's own settings keep theirs.
    head.settings.maxScores = static_cast<std::int16_t>(book.nextColumnCount());
    head.letterGrades = book.letterGrades;
    return head;
}

GradebookRecords::GradebookRecords(RecordFile& file) : file_(file), line_(kWriteLine) {}

void GradebookRecords::writeHead(const FileHead& head)
{
    const ParameterSettings& s = head.settings;
    if (head.versionOnly) {
        file_.writeHeading("TQL data file: Version Number");
        file_.writeRecord(print(line_, "%d\n", kGradebookVersion), 100);
    } else {
        file_.writeHeading("TQL data file");
        file_.writeRecord(print(line_, "%d %ld %d %u\n", kGradebookVersion, static_cast<long>(head.stamp),
                                head.enciphered ? 1 : 0, static_cast<unsigned>(head.checkValue)),
                          100);
    }
    file_.writeHeading("Parameter Settings");
    file_.writeRecord(print(line_, "%d %6.3lf %d %d %d\n", s.method, s.averageScale, s.defaultLayout, s.reserved,
                            s.maxScores),
                      380);
    file_.writeHeading("Letter grade information");
    file_.writeRecord(print(line_, "%d\n", head.letterGrades.topGradeIsAPlus), 30);
    for (float points : head.letterGrades.points)
        file_.writeRecord(print(line_, "%f\n", static_cast<double>(points)), 30);
    file_.writeHeading("Score information");
}

void GradebookRecords::writeScoreInfo(int index, ScoreInfo& info)
{
    using namespace scoreinfo;
    info.title = recordText(info.title, ScoreInfo::kTitleChars);
    info.date = recordText(info.date, ScoreInfo::kDateChars);
    info.type = recordText(info.type, ScoreInfo::kTypeChars);

    char* r = line_.data();
    std::snprintf(r + kIndex.offset, kIndex.size, "%3.3d", index);
    r[kIndex.offset + kIndex.size - 1] = 0;
    auto put = [r](RecordField f, const std::string& text) {
        // Copies size - 1 bytes without looking at the text's length, so it relies on recordText
        // having padded the text to exactly the field's width.
        std::memcpy(r + f.offset, text.data(), f.size - 1);
        r[f.offset + f.size - 1] = 0;
    };
    put(kTitle, info.title);
    put(kDate, info.date);
    put(kType, info.type);
    r[kFiller] = ' ';  // anything but a line end
    int n = std::snprintf(r + kNumbers, kWriteLine - kNumbers, " %d %lf %lf \n", info.drop, info.weight, info.points);
    // The record holds NULs between its fields, so its size is computed rather than searched for:
    // drop 0, weight 1 and points 100 give 24 characters after the 31 fixed bytes, 55 in all.
    std::size_t size = kNumbers + (n < 0 ? 0 : std::min(static_cast<std::size_t>(n), kWriteLine - kNumbers - 1));
    file_.writeRecord(std::string_view(r, size), 100);
}

// The array has no closing NUL, so sizeof gives exactly the four marker bytes.
void GradebookRecords::writeEndMarker() { file_.writeRecord(kEndMarker, sizeof kEndMarker); }

void GradebookRecords::writeStudentHeading() { file_.writeHeading("Student records"); }

void GradebookRecords::writeStudent(std::span<const std::uint8_t> record) { file_.writeRecord(record, record.size()); }

}  // namespace tql::core
