/*
 * Turns the bytes of a CSV class list into padded student records. The bytes become UTF-8 text,
 * the text rows, and the header row settles which cells hold the name, ID and section; the cells
 * then go through RowFields into code page 437. The rows are walked once to collect students and
 * their sections, and the collected students a second time to write the records, because a long
 * section can be shortened only when the whole list's sections are known. Problems that stop the
 * reading go to the list's error, and changes to single rows go to its warnings.
 */
#include "import/class_list_csv.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>

#include "core/csv_format.hpp"
#include "core/student_record.hpp"
#include "import/student_match.hpp"
#include "import/unicode_text.hpp"
#include "platform/files.hpp"
#include "tui/screen.hpp"
#include "tui/text_util.hpp"

namespace tql::import {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Windows-1252's characters at 0x80..0x9F (0 where it has none); from 0xA0 on
// its bytes are the Unicode characters of the same number.
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The range 0x7F..0x9F matters for Windows-1252 files: a byte with no character there, such as
// 0x81, keeps its number in utf8TextOf and becomes a blank in cp437Of through this test.
bool isControl(char32_t u) { return u < 32 || (u >= 0x7F && u <= 0x9F); }

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Where the fields of a student are in a row.
struct ColumnPlaces {
    // With two entries the last name's column comes first, the order joinedName needs.
    std::vector<std::size_t> name;  // one or two
    // Without a value where no such column was asked for; readClassList then reads the field as
    // empty.
    std::optional<std::size_t> id;
    std::optional<std::size_t> section;
};

// An empty ID or section name means that no such column is wanted, and its place stays without a
// value. A name that is given but not found fails the whole list, with error set by the search.
bool placeColumns(const std::vector<std::string>& header, const CsvColumns& columns, ColumnPlaces& places,
                  std::string& error)
{
    std::optional<std::vector<std::size_t>> name = findNameColumns(header, columns.name, error);
    if (!name) return false;
    places.name = std::move(*name);
    // The assignment inside the condition stores the column and tests it at once.
    if (!columns.id.empty() && !(places.id = findColumn(header, columns.id, error))) return false;
    if (!columns.section.empty() && !(places.section = findColumn(header, columns.section, error))) return false;
    return true;
}

// One field of a row, in CP437, blanks trimmed and cut to its width, with a
// warning for each change.
class RowFields {
public:
    // The warnings are held by reference and belong to the caller's list, so a short-lived
    // RowFields can still add a line for an earlier row.
    RowFields(int rowNumber, std::vector<std::string>& warnings) : row_(rowNumber), warnings_(warnings) {}

    // The width counts CP437 bytes, one to a character. A width of npos never cuts, which is how
    // the section comes through whole for shortSections to see.
    std::string field(std::string_view what, std::string_view utf8, std::size_t width)
    {
        // The blanks must go first, or a guarding quote behind them would not be at the front
        // where it is looked for.
        utf8 = trimmedField(utf8);
        // tql's export, like other careful ones, puts a quote in front of a
        // text a spreadsheet would run as a formula: the text is what follows.
        utf8 = core::csv::withoutFormulaGuard(utf8);
        std::u32string lacking;
        // Trimmed once more after the conversion, since control characters, such as a line end
        // inside a quoted cell, have become blanks by then.
        std::string text(tui::trimmed(cp437Of(utf8, lacking)));
        // One warning names all the lacking characters of the field, for example: row 7: "Michał"
        // is written "Michal" (code page 437 has no ł).
        if (!lacking.empty()) {
            std::string line = prefix() + quoted(utf8) + " is written " + quoted(tui::cp437ToUtf8(text)) +
                               " (code page 437 has no ";
            for (std::size_t k = 0; k < lacking.size(); ++k) {
                if (k) line += ", ";
                // A combining mark is shown by its number, because printed alone it would attach
                // itself to the blank or bracket before it.
                if (isCombiningMark(lacking[k])) {
                    char code[16];
                    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(lacking[k]));
                    line += code;
                } else {
                    tui::appendUtf8(line, lacking[k]);
                }
            }
            warnings_.push_back(line + ")");
        }
        // Measured after the conversion, as a replacement can be longer than the character it
        // stands for (Œ becomes OE).
        if (text.size() > width) {
            const std::string cut = text.substr(0, width);
            warnings_.push_back(prefix() + "the " + std::string(what) + " " + quoted(tui::cp437ToUtf8(text)) +
                                " is cut to " + std::to_string(width) + " characters: " +
                                quoted(tui::cp437ToUtf8(cut)));
            text = cut;
        }
        return text;
    }

    void leftOut(std::string_view why) { warnings_.push_back(prefix() + std::string(why)); }

private:
    std::string prefix() const { return "row " + std::to_string(row_) + ": "; }

    int row_;
    std::vector<std::string>& warnings_;
};

}  // namespace

std::optional<std::size_t> findColumn(const std::vector<std::string>& header, std::string_view wanted,
                                      std::string& error)
{
    // Just the wanted text is trimmed here; the headers must come trimmed already, as
    // readClassList passes them.
    wanted = trimmedField(wanted);
    // The exact pass comes first so that headers differing only in case can still be told apart.
    // With "ID" and "id" in the header, "id" finds the second one, while "Id" matches both in the
    // second pass and is refused.
    for (bool anyCase : {false, true}) {
        std::vector<std::size_t> found;
        for (std::size_t k = 0; k < header.size(); ++k) {
            const bool same = anyCase ? platform::equalsIgnoringCase(header[k], wanted) : header[k] == wanted;
            if (same) found.push_back(k);
        }
        if (found.size() == 1) return found.front();
        // Two matches end the search in either pass, as taking the first would be a guess.
        if (found.size() > 1) {
            error = "more than one column is headed " + quoted(wanted);
            return std::nullopt;
        }
    }
    error = "no column is headed " + quoted(wanted) + " (the header row has";
    for (std::size_t k = 0; k < header.size(); ++k) error += (k ? ", " : " ") + quoted(header[k]);
    error += ")";
    return std::nullopt;
}

std::optional<std::vector<std::size_t>> findNameColumns(const std::vector<std::string>& header, std::string_view names,
                                                        std::string& error)
{
    // The message of the whole-name search is dropped, so that a failure after it names the part
    // that was not found.
    std::string ignored;
    if (auto whole = findColumn(header, names, ignored)) return std::vector<std::size_t>{*whole};
    const std::size_t comma = names.find(',');
    // Without a comma the one part is the whole name again, and the repeated search puts its
    // message into error.
    std::vector<std::string_view> parts = {names};
    // Split at the first comma only. Blanks around it do no harm, since findColumn trims what it
    // is given.
    if (comma != std::string_view::npos) parts = {names.substr(0, comma), names.substr(comma + 1)};
    std::vector<std::size_t> at;
    for (const std::string_view part : parts) {
        const std::optional<std::size_t> k = findColumn(header, part, error);
        if (!k) return std::nullopt;
        at.push_back(*k);
    }
    return at;
}

std::string joinedName(std::string_view last, std::string_view first)
{
    std::string name(last);
    if (!last.empty() && !first.empty()) name += ", ";
    name += first;
    return name;
}

// ------------------------------------------------------------------ the text

std::string utf8TextOf(std::string_view fileBytes, bool& wasUtf8)
{
    // Taken off before the check, so the mark goes whichever way the remaining bytes are read.
    if (fileBytes.starts_with(kByteOrderMark)) fileBytes.remove_prefix(kByteOrderMark.size());
    wasUtf8 = isUtf8(fileBytes);
    if (wasUtf8) return std::string(fileBytes);
    std::string out;
    out.reserve(fileBytes.size() * 2);
    for (const char c : fileBytes) {
        // A plain char may be signed, and a byte from 0x80 on would then widen to a huge number
        // instead of 128..255.
        const auto b = static_cast<unsigned char>(c);
        char32_t u = b;
        // Byte 0x80 becomes U+20AC, the euro sign; 0x81 has no entry and stays U+0081.
        if (b >= 0x80 && b < 0xA0) u = kWindows1252[b - 0x80] ? kWindows1252[b - 0x80] : b;
        tui::appendUtf8(out, u);
    }
    return out;
}

std::string cp437Of(std::string_view utf8, std::u32string& lacking)
{
    const auto lack = [&](char32_t u) {
        if (lacking.find(u) == std::u32string::npos) lacking += u;
    };
    // Most fields are printable ASCII, which is CP437 as it is.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) return std::string(utf8);
    std::string out;
    // The loop head does not advance i: a bad byte moves it by one, a decoded character by its
    // length.
    for (std::size_t i = 0; i < utf8.size();) {
        const tui::Utf8Char decoded = tui::readUtf8(utf8, i);
        if (decoded.status != tui::Utf8Char::Ok) {  // not from utf8TextOf: a stray byte
            ++i;
            out += '?';
            continue;
        }
        const char32_t u = decoded.code;
        i += decoded.length;
        if (isControl(u)) {
            out += ' ';
        } else if (isCombiningMark(u)) {
            // With the letter before it: CP437's letter when it has one, else
            // the letter alone.
            const int composed = out.empty() ? -1 : composedCp437(out.back(), u);
            // The mark adds no byte of its own: either it changes the letter already written or
            // that letter stays plain and the mark is noted as lacking. A mark with nothing before
            // it is also just noted.
            if (composed >= 0) out.back() = static_cast<char>(composed);
            else lack(u);
        } else if (const int c = printableCp437(u); c >= 0) {
            out += static_cast<char>(c);
        } else {
            lack(u);
            out += nearestCp437(u).value_or("?");
        }
    }
    return out;
}

// ------------------------------------------------------------------ the class list

std::vector<std::string> shortSections(const std::vector<std::string>& longOnes,
                                       const std::vector<std::string>& shortOnes,
                                       const std::vector<std::string>& sectionsHeld)
{
    const auto bare = [](std::string_view s) { return std::string(trimmedField(s)); };
    std::set<std::string> taken;
    // Compared without blanks, so " 1" and "1" count as the same section.
    for (const std::string& s : shortOnes) taken.insert(bare(s));
    // The last two characters, where they tell the list's sections apart.
    std::vector<std::string> ends;
    std::set<std::string> seen;
    for (const std::string& s : longOnes) {
        // Needs sections of at least two characters, or the start position would wrap round;
        // readClassList passes only longer ones.
        std::string end = bare(std::string_view(s).substr(s.size() - core::record::kSectionChars));
        // One unusable ending drops them all, so a list never mixes endings and numbers. "PSY101
        // Section 01" and "BIO200 Section 01" both end in "01" and become "1" and "2".
        if (end.empty() || taken.count(end) || !seen.insert(end).second) {
            ends.clear();
            break;
        }
        ends.push_back(std::move(end));
    }
    // No long sections gives an empty result here, before any numbering.
    if (!ends.empty() || longOnes.empty()) return ends;
    // Else numbers no section of the list or the gradebook is.
    for (const std::string& s : sectionsHeld) taken.insert(bare(s));
    // The gradebook's sections count as taken from here on only; the endings above were not
    // compared with them.
    std::vector<std::string> numbers;
    // Stops at 99, the last number of two characters. With "1" and "3" taken, two long sections
    // get "2" and "4".
    for (int n = 1; n <= 99 && numbers.size() < longOnes.size(); ++n)
        if (!taken.count(std::to_string(n))) numbers.push_back(std::to_string(n));
    // All or nothing again: the result has one entry for each long section or is empty.
    if (numbers.size() < longOnes.size()) numbers.clear();
    return numbers;
}

ClassList readClassList(std::string_view fileBytes, const CsvColumns& columns, const std::vector<std::string>& sectionsHeld)
{
    ClassList list;
    bool wasUtf8 = true;
    const std::string text = utf8TextOf(fileBytes, wasUtf8);
    if (!wasUtf8) list.warnings.push_back("the file is not UTF-8: it is read as Windows-1252");

    std::vector<core::csv::Row> rows;
    if (!core::csv::parse(text, core::csv::separatorOf(text), rows, list.error)) return list;
    if (rows.empty()) {
        list.error = "the file is empty: it has no header row";
        return list;
    }
    std::vector<std::string> header;
    // Trimmed here because findColumn compares the headers as they stand.
    for (const std::string& h : rows.front().cells) header.emplace_back(trimmedField(h));
    ColumnPlaces places;
    if (!placeColumns(header, columns, places, list.error)) return list;

    namespace record = core::record;
    constexpr int kName = record::kNameChars, kId = record::kIdChars, kSection = record::kSectionChars;
    // The students with their sections as the list has them; a long section
    // is made short once every section of the list is known.
    struct Pending {
        ImportedStudent student;
        int row = 0;
    };
    std::vector<Pending> pending;
    std::vector<std::string> longSections, shortOnes;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const std::vector<std::string>& cells = rows[r].cells;
        // A column not chosen and a row that ends before the column both give an empty field.
        const auto cell = [&](std::optional<std::size_t> k) -> std::string_view {
            return k && *k < cells.size() ? std::string_view(cells[*k]) : std::string_view();
        };
        if (trimmedField(cells.front()) == core::csv::kPointsPossible) continue;
        if (std::all_of(cells.begin(), cells.end(), [](const std::string& c) { return trimmedField(c).empty(); }))
            continue;

        // Index 0 is the header, which is row 1, so index 6 is reported as row 7. Skipped rows
        // still count.
        const int rowNumber = static_cast<int>(r) + 1;
        RowFields fields(rowNumber, list.warnings);
        // The two parts are joined before the conversion, so the 25 characters are the limit of
        // the joined name. They are trimmed first, so that a cell of blanks counts as empty and
        // brings no comma.
        const std::string name =
            places.name.size() == 1 ? std::string(cell(places.name[0]))
                                    : joinedName(trimmedField(cell(places.name[0])), trimmedField(cell(places.name[1])));
        // The record the import's screens write, so that a class made on
        // them and one made here are one class.
        ImportedStudent student{tui::leftJustified(fields.field("name", name, kName), kName),
                                tui::leftJustified(fields.field("ID", cell(places.id), kId), kId),
                                fields.field("section", cell(places.section), std::string::npos)};
        if (isCanvasTestStudent(student.name)) {
            fields.leftOut("\"" + std::string(trimmedField(name)) + "\" is Canvas's test student: left out");
            continue;
        }
        // The section is passed as empty, so a row with nothing but a section makes no student.
        if (!givesStudent({student.name, student.id, {}})) {
            fields.leftOut("no name and no ID: no student is made of it");
            continue;
        }
        // Reached only by rows that make a student, so the section of a row left out uses up no
        // ending or number.
        std::vector<std::string>& sections = student.section.size() > kSection ? longSections : shortOnes;
        // Kept in the order of first appearance, without repeats; the results of shortSections are
        // matched to longSections by index.
        if (std::find(sections.begin(), sections.end(), student.section) == sections.end())
            sections.push_back(student.section);
        // The row number goes along for a later warning and for the list's rows.
        pending.push_back({std::move(student), rowNumber});
    }

    const std::vector<std::string> made = shortSections(longSections, shortOnes, sectionsHeld);
    for (std::size_t k = 0; k < made.size(); ++k)
        list.warnings.push_back("the section " + quoted(tui::cp437ToUtf8(longSections[k])) + " is written " +
                                quoted(tui::cp437ToUtf8(made[k])));
    for (Pending& p : pending) {
        std::string& section = p.student.section;
        if (section.size() > kSection) {
            // The search succeeds for any student here, as the first pass put each long section
            // into the list; what can be missing is its entry in made.
            const auto at = std::find(longSections.begin(), longSections.end(), section) - longSections.begin();
            if (static_cast<std::size_t>(at) < made.size()) {
                section = made[static_cast<std::size_t>(at)];
            } else {
                // More long sections than two characters can number: cut, and said.
                RowFields(p.row, list.warnings).leftOut("the section " + quoted(tui::cp437ToUtf8(section)) +
                                                        " is cut to 2 characters: " +
                                                        quoted(tui::cp437ToUtf8(section.substr(0, kSection))));
                section.resize(kSection);
            }
        }
        // Aligned only after the shortening, so that "1" becomes " 1" whether the list or
        // shortSections gave it. An empty section becomes two blanks.
        section = tui::rightJustified(section, kSection);
        // Records and rows grow together, so the same index in both means the same student.
        list.records.push_back(recordOf(p.student));
        list.rows.push_back(p.row);
    }
    return list;
}

}  // namespace tql::import
