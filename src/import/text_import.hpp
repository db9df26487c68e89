#pragma once
// Turning a class list kept in a columnar text file into student records.
//
// The teacher's text is cleaned into the editor's text (cleanText), edited on
// screen, and its first line then says where the fields stand: every 'n' on it
// marks a column of the name, every 'i' one of the ID, every 's' one of the
// section (lower case only; anything else on that line marks nothing). Each
// later line gives one student: the characters under the marked columns,
// joined in line order (extractStudents), put into the fixed 72-byte record
// tqlimport writes (recordOf).
//
// Everything here works on bytes in memory: no screens, no files. Texts are
// CP437 bytes with LF between lines, as the text editor holds them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/classbook.hpp"
#include "core/gradebook_records.hpp"
#include "core/student_record.hpp"

namespace tql::import {

// ------------------------------------------------------------------ the text file

// A text file of this many bytes or more is refused before it is read
// (Error::TextTooBig).
inline constexpr std::uintmax_t kTextFileLimit = 65280;
inline bool textFileTooBig(std::uintmax_t fileBytes) { return fileBytes >= kTextFileLimit; }

// The most bytes the edited text may hold (the editor refuses what would pass
// it): the file's size and 8192 bytes of room to type, or 65520 bytes for a file
// of 53248 bytes or more.
std::size_t editingBufferBytes(std::size_t fileBytes);

// The file's bytes as the editor's text. CR LF, and a CR alone, become LF. When the bytes are
// valid UTF-8 (what spreadsheets export) every character becomes one CP437
// byte, so that each character still stands in its own column: the characters
// CP437 has are kept (é, ü, ñ, and also a letter written as a base letter and a
// combining accent), one it lacks becomes its nearest plain letter (ł is l, Œ
// is O, not OE), and one with none a blank; a byte-order mark and combining
// marks take no column. Otherwise the bytes are taken one by one.
// Either way, what is not a printable ASCII character (32..126), a byte kept
// from the UTF-8 decoding or a line end becomes a blank: tabs and control
// bytes (a Ctrl-Z too, the end mark DOS editors leave, which ends nothing), and
// in a text that is not UTF-8 every byte from 128 to 255.
std::string cleanText(std::string_view fileBytes);

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF). Plain ASCII is.
bool isUtf8(std::string_view bytes);

// What the editor screen starts with: the cleaned text and the editor's limit.
struct EditingText {
    std::string text;
    std::size_t limit = 0;
};
EditingText editingTextOf(std::string_view fileBytes);

// ------------------------------------------------------------------ the marker line

// Only the first 284 characters of the marker line and of each data line count;
// data line positions beyond the line's end read as blanks.
inline constexpr std::size_t kLineLookedAt = 284;

// The columns one letter marks, in line order; only as many as its field has
// characters (a run of 30 n's marks the first 25 of them).
template <std::size_t Max>
struct MarkedColumns {
    std::array<std::uint16_t, Max> at{};
    std::size_t count = 0;

    void add(std::size_t column)
    {
        if (count < Max) at[count++] = static_cast<std::uint16_t>(column);
    }
    bool empty() const { return count == 0; }
};

struct MarkerLine {
    MarkedColumns<core::record::kNameChars> name;
    MarkedColumns<core::record::kIdChars> id;
    MarkedColumns<core::record::kSectionChars> section;

    bool marksNothing() const { return name.empty() && id.empty() && section.empty(); }
};

// Reads the first line of the edited text (the text up to its first LF, or all
// of it): the columns of 'n', 'i' and 's'.
MarkerLine readMarkerLine(std::string_view line);

// ------------------------------------------------------------------ the students

// One data line's fields as the record holds them: the name and the ID with
// their leading blanks removed and padded with blanks to 25; the section with its
// trailing blanks removed and right-aligned in 2. Control characters a line may
// hold (a tab typed in the editor) are blanks here.
struct ImportedStudent {
    std::string name;
    std::string id;
    std::string section;
};

// The fields the marker line picks out of one data line (without its LF).
ImportedStudent extractStudent(const MarkerLine& marker, std::string_view line);

// One entry per data line of the edited text, in order: every line after the
// marker line, the last one too when it holds anything (a last line without a
// line end is a student like any other; only the empty piece after a final LF
// is no line). Lines that give no student are included: see givesStudent.
std::vector<ImportedStudent> extractStudents(std::string_view editedText);

// The record tqlimport writes for a student: 72 bytes in the layout of
// core::StudentRecord, blank-padded, no average, grade or scores, note number
// "0", and 'A' in the state byte (the loader makes it 'O').
using ImportedRecord = std::array<std::uint8_t, core::record::kFixedBytes>;
ImportedRecord recordOf(const ImportedStudent& student);
inline constexpr std::uint8_t kImportedState = 'A';

// True when tql keeps the student's record when it loads it (its name or ID is
// not blank). A record it would drop is not written: it would only take one of
// the 2000 places the loader reads.
bool givesStudent(const ImportedStudent& student);

// The records an import writes, in text order: those of the data lines that
// give a student.
std::vector<ImportedRecord> recordsToWrite(std::string_view editedText);

// ------------------------------------------------------------------ a new gradebook

// The settings of a gradebook tqlimport creates: Total Points, scale 100, the
// score grid layout, the reserved value 2 (tqlimport's mark), 30 scores per
// student. With them go the default letter grades and no score columns.
core::ParameterSettings newGradebookSettings();

// The head of a gradebook file tqlimport creates, for core's record writer:
// the short version line, newGradebookSettings() and the default letter
// grades. A new file is that head, the end marker of the (empty) score
// information, the student heading, the records and the end marker:
//   GradebookRecords out(file);
//   out.writeHead(newGradebookHead());
//   out.writeEndMarker();
//   out.writeStudentHeading();
//   for (const ImportedRecord& r : records) out.writeStudent(r);
//   out.writeEndMarker();
// Its first lines are then "#TQL data file: Version Number", "300",
// "#Parameter Settings", "1 100.000 1 2 30", "#Letter grade information", "0"
// and the 13 grade points "4.250000" ... "0.000000".
core::FileHead newGradebookHead();

}  // namespace tql::import
