#pragma once
// One student row: a byte array of 72 + 7 x N with fixed text fields, the same
// layout in memory and in the gradebook file. Every text field is a
// NUL-terminated string that fits its field, followed by NULs to the field's end.
//
//   0        spare byte (no meaning)
//   1..7     average      up to 6 characters
//   8..10    grade        up to 2
//   11..36   name         up to 25
//   37..62   id           up to 25
//   63..67   noteNumber   "%4.4d", 0 = no note
//   68..70   section      up to 2
//   71       state        'O' in use, 'X' a slot vacated by a deletion
//   72+7k    score k      up to 6 characters, k = 0..N-1

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tql::core {

struct RecordField {
    std::size_t offset;
    std::size_t size;  // bytes, the terminating NUL included
};

namespace record {
inline constexpr RecordField kAverage{1, 7};
inline constexpr RecordField kGrade{8, 3};
inline constexpr RecordField kName{11, 26};
inline constexpr RecordField kId{37, 26};
inline constexpr RecordField kNoteNumber{63, 5};
inline constexpr RecordField kSection{68, 3};
inline constexpr std::size_t kState = 71;
inline constexpr std::size_t kFixedBytes = 72;
inline constexpr std::size_t kScoreBytes = 7;
inline constexpr std::size_t kScoreChars = 6;

// The characters a text field holds (its size less the terminating NUL).
inline constexpr std::size_t textChars(RecordField f) { return f.size - 1; }
inline constexpr std::size_t kAverageChars = textChars(kAverage);  // 6
inline constexpr std::size_t kGradeChars = textChars(kGrade);      // 2
inline constexpr std::size_t kNameChars = textChars(kName);        // 25
inline constexpr std::size_t kIdChars = textChars(kId);            // 25
inline constexpr std::size_t kSectionChars = textChars(kSection);  // 2
static_assert(kScoreChars == kScoreBytes - 1);

inline constexpr std::size_t rowLength(int columns) { return kFixedBytes + kScoreBytes * static_cast<std::size_t>(columns); }
inline constexpr RecordField score(int k) { return {kFixedBytes + kScoreBytes * static_cast<std::size_t>(k), kScoreBytes}; }

inline constexpr std::uint8_t kLive = 'O';
inline constexpr std::uint8_t kVacated = 'X';
}  // namespace record

// The largest note number a row holds ("%4.4d" in its field).
inline constexpr int kMaxNoteNumber = 9999;

// Field access over a row's bytes (rows are always complete: 72 + 7 x N bytes).
std::string_view fieldText(std::span<const std::uint8_t> row, RecordField f);
// Stores text in the field, cut to fit, NUL-padded to the field's end.
void setFieldText(std::span<std::uint8_t> row, RecordField f, std::string_view text);

// The blank row: every text empty, note number "0", state 'O', spare NUL.
void blankRow(std::span<std::uint8_t> row);
// Cuts every field to its width, turns control characters (0-31, 127) before a
// field's NUL into blanks, NULs after it, and sets the state to 'O'.
void normalizeRow(std::span<std::uint8_t> row);
// Average, grade, name or ID non-blank in their first 20 characters, a nonzero
// note number, or any score cell non-blank. The section alone does not count.
bool hasContent(std::span<const std::uint8_t> row);
// Decimal value of the note number field (0 when it does not read).
int noteNumberOf(std::span<const std::uint8_t> row);
// Writes "%4.4d"; false (and nothing changes) for a number that is negative or
// has more than four digits.
bool setNoteNumberOf(std::span<std::uint8_t> row, int n);
// The number of score cells a row of this length holds.
inline int scoreCellsOf(std::size_t rowLength) { return static_cast<int>((rowLength - record::kFixedBytes) / record::kScoreBytes); }

// An owned row, for code that builds or edits one record at a time.
class StudentRecord {
public:
    explicit StudentRecord(int columns) : bytes_(record::rowLength(columns)) { blankRow(bytes_); }

    std::span<std::uint8_t> bytes() { return bytes_; }
    std::span<const std::uint8_t> bytes() const { return bytes_; }
    int columns() const { return scoreCellsOf(bytes_.size()); }

    std::string_view average() const { return fieldText(bytes_, record::kAverage); }
    std::string_view grade() const { return fieldText(bytes_, record::kGrade); }
    std::string_view name() const { return fieldText(bytes_, record::kName); }
    std::string_view id() const { return fieldText(bytes_, record::kId); }
    std::string_view section() const { return fieldText(bytes_, record::kSection); }
    int noteNumber() const { return noteNumberOf(bytes_); }
    std::uint8_t state() const { return bytes_[record::kState]; }
    // Empty for k outside 0..N-1.
    std::string_view score(int k) const;

    void setAverage(std::string_view t) { setFieldText(bytes_, record::kAverage, t); }
    void setGrade(std::string_view t) { setFieldText(bytes_, record::kGrade, t); }
    void setName(std::string_view t) { setFieldText(bytes_, record::kName, t); }
    void setId(std::string_view t) { setFieldText(bytes_, record::kId, t); }
    void setSection(std::string_view t) { setFieldText(bytes_, record::kSection, t); }
    // False (and nothing changes) for a number that is negative or over 4 digits.
    bool setNoteNumber(int n) { return setNoteNumberOf(bytes_, n); }
    void setScore(int k, std::string_view t);

    void normalize() { normalizeRow(bytes_); }
    bool hasContent() const { return core::hasContent(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace tql::core
