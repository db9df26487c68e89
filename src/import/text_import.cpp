#include "import/text_import.hpp"

#include <algorithm>
#include <utility>

#include "core/letter_grades.hpp"
#include "import/unicode_text.hpp"
#include "tui/screen.hpp"
#include "tui/text_util.hpp"

namespace tql::import {

namespace {

bool isPrintableAscii(unsigned char c) { return c >= 32 && c <= 126; }

// The CP437 byte a decoded character is kept as: itself where CP437 has a
// printable form of it (its control glyphs do not count: they would be
// control bytes in the gradebook), else its nearest plain letter, as a CSV
// list has it but one for one, so that the marked columns stay; a blank when
// there is none.
char cp437Of(char32_t u)
{
    const int c = printableCp437(u);
    if (c >= 0) return static_cast<char>(c);
    return nearestCp437Character(u).value_or(' ');
}

// Both cleanings write one byte or none for every byte they take: the text is
// built in place in a buffer of the file's size, then cut to what was written.
class CleanText {
public:
    explicit CleanText(std::size_t capacity) : text_(capacity, ' ') {}

    void put(char c) { text_[size_++] = c; }
    std::size_t size() const { return size_; }
    char& at(std::size_t i) { return text_[i]; }
    // CR LF, and a CR alone, are one line end each.
    void lineEnd(std::string_view bytes, std::size_t& i)
    {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        put('\n');
        ++i;
    }
    std::string done()
    {
        text_.resize(size_);
        return std::move(text_);
    }

private:
    std::string text_;
    std::size_t size_ = 0;
};

std::string cleanBytes(std::string_view bytes)
{
    CleanText out(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == '\r' || c == '\n') {
            out.lineEnd(bytes, i);
            continue;
        }
        out.put(isPrintableAscii(c) ? static_cast<char>(c) : ' ');
        ++i;
    }
    return out.done();
}

std::string cleanUtf8(std::string_view bytes)
{
    CleanText out(bytes.size());
    // The position of the character a combining mark would go with, or npos.
    std::size_t base = std::string::npos;
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == '\r' || c == '\n') {
            out.lineEnd(bytes, i);
            base = std::string::npos;
            continue;
        }
        if (c < 0x80) {
            base = out.size();
            out.put(isPrintableAscii(c) ? static_cast<char>(c) : ' ');
            ++i;
            continue;
        }
        const tui::Utf8Char decoded = tui::readUtf8(bytes, i);  // the text was found valid as a whole
        const char32_t u = decoded.code;
        i += decoded.length;
        if (u == 0xFEFF) continue;  // a byte-order mark takes no column
        if (isCombiningMark(u)) {
            if (base == std::string::npos) continue;
            // The letter and its mark are one character: CP437's when it has
            // it, else the letter alone, its nearest plain letter.
            const int composed = composedCp437(out.at(base), u);
            if (composed >= 0) out.at(base) = static_cast<char>(composed);
            continue;
        }
        base = out.size();
        out.put(cp437Of(u));
    }
    return out.done();
}

// The text of a field: control characters as blanks, so that a record never
// holds a line end or a Ctrl-Z.
char fieldChar(char c) { return static_cast<unsigned char>(c) < 32 || c == 127 ? ' ' : c; }

template <std::size_t Max>
std::string taken(const MarkedColumns<Max>& columns, std::string_view line)
{
    std::string text(columns.count, ' ');
    for (std::size_t k = 0; k < columns.count; ++k)
        if (columns.at[k] < line.size()) text[k] = fieldChar(line[columns.at[k]]);
    return text;
}

void copyInto(ImportedRecord& record, core::RecordField field, std::string_view text)
{
    std::copy_n(text.begin(), std::min(text.size(), field.size - 1), record.begin() + static_cast<std::ptrdiff_t>(field.offset));
}

}  // namespace

std::size_t editingBufferBytes(std::size_t fileBytes)
{
    return fileBytes >= 53248 ? 65520 : fileBytes + 8192;
}

bool isUtf8(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        const tui::Utf8Char c = tui::readUtf8(bytes, i);
        if (c.status != tui::Utf8Char::Ok) return false;
        i += c.length;
    }
    return true;
}

std::string cleanText(std::string_view fileBytes)
{
    return isUtf8(fileBytes) ? cleanUtf8(fileBytes) : cleanBytes(fileBytes);
}

EditingText editingTextOf(std::string_view fileBytes)
{
    return {cleanText(fileBytes), editingBufferBytes(fileBytes.size())};
}

MarkerLine readMarkerLine(std::string_view line)
{
    line = line.substr(0, std::min(line.find('\n'), line.size()));
    line = line.substr(0, std::min(line.size(), kLineLookedAt));
    MarkerLine marker;
    for (std::size_t p = 0; p < line.size(); ++p) {
        switch (line[p]) {
        case 'n': marker.name.add(p); break;
        case 'i': marker.id.add(p); break;
        case 's': marker.section.add(p); break;
        default: break;
        }
    }
    return marker;
}

ImportedStudent extractStudent(const MarkerLine& marker, std::string_view line)
{
    line = line.substr(0, std::min(line.size(), kLineLookedAt));
    namespace record = core::record;
    return {tui::leftJustified(taken(marker.name, line), record::kNameChars),
            tui::leftJustified(taken(marker.id, line), record::kIdChars),
            tui::rightJustified(taken(marker.section, line), record::kSectionChars)};
}

std::vector<ImportedStudent> extractStudents(std::string_view editedText)
{
    std::vector<ImportedStudent> students;
    std::size_t lineEnd = editedText.find('\n');
    if (lineEnd == std::string_view::npos) return students;  // a marker line and nothing else
    const MarkerLine marker = readMarkerLine(editedText.substr(0, lineEnd));
    for (std::size_t start = lineEnd + 1; start < editedText.size(); start = lineEnd + 1) {
        lineEnd = std::min(editedText.find('\n', start), editedText.size());
        students.push_back(extractStudent(marker, editedText.substr(start, lineEnd - start)));
    }
    return students;
}

ImportedRecord recordOf(const ImportedStudent& student)
{
    namespace record = core::record;
    ImportedRecord r;
    r.fill(' ');
    copyInto(r, record::kName, student.name);
    copyInto(r, record::kId, student.id);
    copyInto(r, record::kNoteNumber, "0");
    copyInto(r, record::kSection, student.section);
    r[record::kState] = kImportedState;
    return r;
}

bool givesStudent(const ImportedStudent& student)
{
    // The record as the loader takes it in.
    ImportedRecord loaded = recordOf(student);
    core::normalizeRow(loaded);
    return core::hasContent(loaded);
}

std::vector<ImportedRecord> recordsToWrite(std::string_view editedText)
{
    std::vector<ImportedRecord> records;
    for (const ImportedStudent& s : extractStudents(editedText))
        if (givesStudent(s)) records.push_back(recordOf(s));
    return records;
}

core::ParameterSettings newGradebookSettings()
{
    core::ParameterSettings s;
    s.method = core::TotalPoints;
    s.averageScale = 100.0;
    s.defaultLayout = core::ScoreGrid;
    s.reserved = 2;
    s.maxScores = 30;
    return s;
}

core::FileHead newGradebookHead()
{
    core::FileHead head;
    head.versionOnly = true;
    head.settings = newGradebookSettings();
    core::DefaultLetterGrades(head.letterGrades);
    return head;
}

}  // namespace tql::import
