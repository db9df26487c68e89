#pragma once
// The records of the gradebook file (.tql) one call each, and the layout of the
// score-information record. The gradebook writer, the names-only writer and
// tqlimport all put their files together from these, so the file has one
// spelling. The file as a whole is described in gradebook_file.hpp.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/classbook.hpp"
#include "core/letter_grades.hpp"
#include "core/student_record.hpp"

namespace tql::core {

class RecordFile;

// One score-information record: fixed fields, then " <drop> <weight> <points> ".
//   0..3    index       "%3.3d", NUL
//   4..16   title       12 characters, right-aligned, NUL
//   17..25  date        8, right-aligned, NUL
//   26..29  type        3, right-aligned, NUL
//   30      filler      a blank
//   31..    the numbers " %d %lf %lf "
namespace scoreinfo {
inline constexpr RecordField kIndex{0, 4};
inline constexpr RecordField kTitle{4, ScoreInfo::kTitleChars + 1};
inline constexpr RecordField kDate{17, ScoreInfo::kDateChars + 1};
inline constexpr RecordField kType{26, ScoreInfo::kTypeChars + 1};
inline constexpr std::size_t kFiller = 30;
inline constexpr std::size_t kNumbers = 31;
}  // namespace scoreinfo

inline constexpr std::uint8_t kEndMarker[] = {0x07, 'E', 'N', 'D'};

// The lines from the version to the score information's heading.
struct FileHead {
    // The short form: "#TQL data file: Version Number" and the version alone,
    // as names-only files and tqlimport write it. Otherwise "#TQL data file"
    // and "version stamp enciphered check".
    bool versionOnly = false;
    std::int32_t stamp = 0;
    bool enciphered = false;
    std::uint16_t checkValue = 0;
    // maxScores is written as the column count the file is to be loaded with.
    ParameterSettings settings;
    LetterGradeTable letterGrades;
};

// The head of a save of book: its stamp, protection, settings with
// nextColumnCount as the count, and its letter grades.
FileHead headOf(const ClassBook& book);

class GradebookRecords {
public:
    explicit GradebookRecords(RecordFile& file);

    // Up to and including the "#Score information" heading.
    void writeHead(const FileHead& head);
    // The descriptor of column index; the descriptor is left in the form it is
    // written in (texts cut, control characters as blanks, right-aligned).
    void writeScoreInfo(int index, ScoreInfo& info);
    // 07 "END": after the score information and after the student records.
    void writeEndMarker();
    void writeStudentHeading();
    // One student record exactly as given (enciphered or not: the caller's).
    void writeStudent(std::span<const std::uint8_t> record);

private:
    RecordFile& file_;
    std::vector<char> line_;
};

// A descriptor text as the record holds it: cut to its width, control
// characters as blanks (a line end would split the record, a Ctrl-Z end the
// file), right-aligned.
std::string recordText(std::string_view text, std::size_t width);

}  // namespace tql::core
