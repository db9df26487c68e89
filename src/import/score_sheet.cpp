#include "import/score_sheet.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "core/csv_format.hpp"
#include "core/letter_grades.hpp"
#include "core/score_values.hpp"
#include "core/student_record.hpp"
#include "import/class_list_csv.hpp"
#include "platform/files.hpp"
#include "tui/screen.hpp"

namespace tql::import {

namespace {

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

bool same(std::string_view a, std::string_view b) { return platform::equalsIgnoringCase(a, b); }

bool endsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && same(text.substr(text.size() - end.size()), end);
}

bool isDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Moodle's display types after an item's name.
constexpr std::string_view kReal = " (Real)";
constexpr std::string_view kPercentage = " (Percentage)";
constexpr std::string_view kLetter = " (Letter)";
constexpr std::string_view kPercent = " (%)";  // tql's own Moodle layout

// The kinds of activity Moodle writes in front of an item's name.
constexpr std::array<std::string_view, 19> kMoodleKinds = {
    "Assignment", "Quiz",     "Forum",   "Lesson",  "Workshop",      "SCORM package", "H5P",
    "Interactive content",    "Database", "Glossary", "External tool", "Wiki",         "Attendance",
    "Checklist", "Choice",    "Feedback", "Survey",  "Book",          "Page",
};

// The columns of Moodle's grade export that describe the user.
constexpr std::array<std::string_view, 16> kMoodleUserFields = {
    "First name", "Last name", "Surname", "ID number", "Institution", "Department", "Email address",
    "Username",   "Phone",     "Mobile phone", "City/town", "Country", "Address", "Groups", "Group",
    "Last downloaded from this course",
};

// Canvas's columns that describe the student.
constexpr std::array<std::string_view, 7> kCanvasStudentFields = {
    "Student", "ID", "SIS User ID", "SIS Login ID", "Integration ID", "Root Account", "Section",
};

// The ends of Canvas's totals: "Current Score", "Assignments Final Grade", ...
constexpr std::array<std::string_view, 12> kCanvasTotals = {
    "Current Score",  "Unposted Current Score",  "Final Score",  "Unposted Final Score",
    "Current Grade",  "Unposted Current Grade",  "Final Grade",  "Unposted Final Grade",
    "Current Points", "Unposted Current Points", "Final Points", "Unposted Final Points",
};

constexpr std::array<std::string_view, 5> kTqlStudentFields = {"Name", "ID", "Section", "Average", "Grade"};

template <std::size_t N>
bool among(const std::array<std::string_view, N>& names, std::string_view header)
{
    return std::any_of(names.begin(), names.end(), [&](std::string_view n) { return same(n, header); });
}

std::size_t count(const std::vector<std::string>& header, std::string_view wanted)
{
    return static_cast<std::size_t>(std::count_if(header.begin(), header.end(), [&](const std::string& h) { return same(h, wanted); }));
}

SheetLayout layoutOf(const std::vector<std::string>& header)
{
    if (header.size() >= kTqlStudentFields.size() &&
        std::equal(kTqlStudentFields.begin(), kTqlStudentFields.end(), header.begin()))
        return SheetLayout::TqlCsv;
    if (count(header, "Student") && (count(header, "SIS User ID") || count(header, "SIS Login ID")))
        return SheetLayout::Canvas;
    if ((count(header, "First name") && (count(header, "Last name") || count(header, "Surname"))) ||
        count(header, "ID number"))
        return SheetLayout::Moodle;
    return SheetLayout::Plain;
}

// The item header is a total or an override, never scores of one item.
bool isTotal(SheetLayout layout, std::string_view header)
{
    if (layout == SheetLayout::Canvas) {
        if (std::any_of(kCanvasTotals.begin(), kCanvasTotals.end(), [&](std::string_view t) { return endsWith(header, t); }))
            return true;
        return header.find("Override") != std::string_view::npos;
    }
    if (layout == SheetLayout::Moodle) return endsWith(titleOf(header), "total");
    return false;
}

bool isStudentField(SheetLayout layout, std::string_view header)
{
    switch (layout) {
    case SheetLayout::TqlCsv: return among(kTqlStudentFields, header);
    case SheetLayout::Canvas: return among(kCanvasStudentFields, header);
    case SheetLayout::Moodle: return among(kMoodleUserFields, header);
    case SheetLayout::Plain: return false;
    }
    return false;
}

bool hasMoodleType(std::string_view header)
{
    return endsWith(header, kReal) || endsWith(header, kPercentage) || endsWith(header, kLetter) ||
           endsWith(header, kPercent);
}

// A cell as a score: the guard, Canvas's and Moodle's words and a decimal
// comma taken off; UTF-8 still. The cell's own text where nothing else had to
// change (most cells: every cell of the sheet comes here, some twice), else
// the text made in changed.
std::string_view cleanCell(std::string_view cell, char separator, std::string& changed)
{
    // Most are a number and nothing else, which nothing below changes.
    if (separator == ',' && !cell.empty() && cell.front() >= '0' && cell.front() <= '9' && cell.back() != ' ' &&
        cell.back() != '\t' && cell.back() != '%')
        return cell;
    std::string_view t = trimmedField(core::csv::withoutFormulaGuard(trimmedField(cell)));
    if (t.empty() || (t.front() >= '0' && t.front() <= '9' && t.back() != '%' && separator == ',')) return t;
    if (same(t, "EX")) return "X";
    if (same(t, "N/A") || t == "-" || t == "\xE2\x80\x93") return {};
    if (t.back() == '%') t = trimmedField(t.substr(0, t.size() - 1));
    if (separator != ',') {
        const std::size_t comma = t.find(',');
        if (comma != std::string_view::npos && t.find(',', comma + 1) == std::string_view::npos) {
            changed = t;
            changed[comma] = '.';
            if (core::csv::isPlainNumber(changed)) return changed;
        }
    }
    return t;
}

bool isLetter(std::string_view t)
{
    int grade = 0;
    return !t.empty() && t.size() <= 2 && core::ParseLetterGrade(t, grade);
}

// A cell that holds a score: a number, a letter grade, or an excused one.
bool isScore(std::string_view t) { return core::csv::isPlainNumber(t) || isLetter(t) || t == "X"; }

struct Candidate {
    std::size_t at = 0;
    std::string header;
    int scores = 0;     // cells that hold scores
    int others = 0;     // non-blank cells that hold none
    std::string points; // the Points Possible row's cell, trimmed
    bool picked = false;
};

bool holdsScores(const Candidate& c) { return c.scores > 0 && c.scores >= c.others; }

// The row holds the points of the columns: its first cell says so.
bool isPointsRow(const std::vector<std::string>& cells)
{
    return !cells.empty() && same(trimmedField(cells.front()), core::csv::kPointsPossible);
}

// Canvas's row of the posting policies, above the points: no student.
bool isPostingRow(const std::vector<std::string>& cells)
{
    return std::any_of(cells.begin(), cells.end(), [](const std::string& c) { return same(trimmedField(c), "Manual Posting"); });
}

bool isPrintableAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char b) { return b >= 0x20 && b < 0x7F; });
}

std::string cp437Cut(std::string_view utf8, std::size_t width)
{
    // Most names and IDs are printable ASCII, which is code page 437 as it is.
    if (isPrintableAscii(utf8)) return std::string(trimmedField(utf8).substr(0, width));
    std::u32string lacking;
    std::string text(trimmedField(cp437Of(utf8, lacking)));
    if (text.size() > width) text.resize(width);
    return text;
}

}  // namespace

std::string titleOf(std::string_view header)
{
    std::string_view t = trimmedField(header);
    for (std::string_view type : {kReal, kPercentage, kLetter, kPercent})
        if (endsWith(t, type)) {
            t = trimmedField(t.substr(0, t.size() - type.size()));
            break;
        }
    // Canvas's number of the assignment: "Quiz 1 (4821)".
    if (t.size() > 3 && t.back() == ')') {
        const std::size_t open = t.rfind(" (");
        if (open != std::string_view::npos && isDigits(t.substr(open + 2, t.size() - open - 3)))
            t = trimmedField(t.substr(0, open));
    }
    // Moodle's kind of activity in front: "Quiz: Chapter 1".
    const std::size_t colon = t.find(": ");
    if (colon != std::string_view::npos && among(kMoodleKinds, t.substr(0, colon))) t = trimmedField(t.substr(colon + 2));
    return std::string(t);
}

ScoreSheet readScoreSheet(std::string_view fileBytes, const ScoreSheetOptions& options)
{
    ScoreSheet sheet;
    bool wasUtf8 = true;
    const std::string text = utf8TextOf(fileBytes, wasUtf8);
    if (!wasUtf8) sheet.warnings.push_back("the file is not UTF-8: it is read as Windows-1252");
    const char separator = core::csv::separatorOf(text);
    std::vector<core::csv::Row> rows;
    if (!core::csv::parse(text, separator, rows, sheet.error)) return sheet;
    if (rows.empty()) {
        sheet.error = "the file is empty: it has no header row";
        return sheet;
    }
    std::vector<std::string> header;
    for (const std::string& h : rows.front().cells) header.emplace_back(trimmedField(h));
    sheet.layout = layoutOf(header);

    // Who the student is: the columns named, else the layout's.
    std::vector<std::size_t> nameAt;
    std::optional<std::size_t> idAt;
    const auto place = [&](std::string_view wanted) -> std::optional<std::size_t> {
        std::string error;
        std::optional<std::size_t> at = findColumn(header, wanted, error);
        if (!at && sheet.error.empty()) sheet.error = error;
        return at;
    };
    const auto placeName = [&](std::string_view names) {
        std::string error;
        if (std::optional<std::vector<std::size_t>> at = findNameColumns(header, names, error)) nameAt = std::move(*at);
        else if (sheet.error.empty()) sheet.error = error;
    };
    if (!options.nameColumns.empty()) placeName(options.nameColumns);
    if (!options.idColumn.empty()) idAt = place(options.idColumn);
    if (options.nameColumns.empty() && options.idColumn.empty()) {
        switch (sheet.layout) {
        case SheetLayout::TqlCsv:
            nameAt = {0};
            idAt = 1;
            break;
        case SheetLayout::Canvas:
            placeName("Student");
            idAt = place(count(header, "SIS User ID") ? "SIS User ID" : "SIS Login ID");
            break;
        case SheetLayout::Moodle:
            if (count(header, "First name") && (count(header, "Last name") || count(header, "Surname")))
                placeName(count(header, "Last name") ? "Last name,First name" : "Surname,First name");
            if (count(header, "ID number")) idAt = place("ID number");
            break;
        case SheetLayout::Plain:
            sheet.error = "no header tql knows (tql's, Canvas's or Moodle's): name the students' column with --name "
                          "or --id";
            break;
        }
    }
    if (!sheet.error.empty()) return sheet;

    // The columns that may hold scores, and what their cells hold.
    std::vector<Candidate> candidates;
    const std::vector<std::string>* points = nullptr;
    for (std::size_t k = 0; k < header.size(); ++k) {
        const bool own = std::find(nameAt.begin(), nameAt.end(), k) != nameAt.end() || idAt == k;
        if (own || isStudentField(sheet.layout, header[k]) || isTotal(sheet.layout, header[k])) continue;
        Candidate& c = candidates.emplace_back();
        c.at = k;
        c.header = header[k];
    }
    // What the candidates' cells hold, cleaned; the score columns' are
    // cleaned again for the rows below, which costs less than keeping every
    // candidate's of every row.
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const std::vector<std::string>& cells = rows[r].cells;
        if (isPointsRow(cells)) {
            if (!points) points = &cells;
            continue;
        }
        std::string changed;
        for (Candidate& c : candidates) {
            if (c.at >= cells.size()) continue;
            const std::string_view t = cleanCell(cells[c.at], separator, changed);
            if (t.empty()) continue;
            if (isScore(t)) ++c.scores;
            else ++c.others;
        }
    }
    if (points)
        for (Candidate& c : candidates) c.points = c.at < points->size() ? std::string(trimmedField((*points)[c.at])) : "";

    // The score columns: those named, else the layout's items that hold scores.
    if (!options.columns.empty()) {
        for (const std::string& wanted : options.columns) {
            const auto found = std::find_if(candidates.begin(), candidates.end(), [&](const Candidate& c) {
                return same(c.header, trimmedField(wanted)) || same(titleOf(c.header), trimmedField(wanted));
            });
            if (found == candidates.end()) {
                sheet.error = "no score column is headed " + quoted(trimmedField(wanted));
                return sheet;
            }
            if (!holdsScores(*found)) {
                sheet.error = "the column " + quoted(found->header) + " holds text, not scores";
                return sheet;
            }
            found->picked = true;
        }
    } else {
        const bool moodleTypes = std::any_of(candidates.begin(), candidates.end(),
                                             [](const Candidate& c) { return hasMoodleType(c.header); });
        for (Candidate& c : candidates) {
            if (sheet.layout == SheetLayout::Moodle && moodleTypes && !hasMoodleType(c.header)) continue;
            // With a Points Possible row, an item has points in it (Canvas
            // leaves its own and the custom columns' cells empty there).
            if (points && (c.points.empty() || same(c.points, "(read only)"))) continue;
            if (!holdsScores(c)) {
                if (c.scores == 0 && c.others == 0 && hasMoodleType(c.header))
                    sheet.warnings.push_back("the column " + quoted(c.header) + " has no scores yet: left out");
                continue;
            }
            c.picked = true;
        }
    }

    for (const Candidate& c : candidates) {
        if (!c.picked) continue;
        SheetColumn column;
        column.at = c.at;
        column.header = c.header;
        column.title = titleOf(c.header);
        // Points: the Points Possible row's, a percentage's 100, else --points.
        if (!c.points.empty()) {
            double value = 0.0;
            if (!core::csv::isPlainNumber(c.points) || !core::readNumber(c.points, value) || !(value > 0.0)) {
                sheet.error = "the points possible of " + quoted(c.header) + " are " + quoted(c.points) +
                              ": they must be a number above 0";
                return sheet;
            }
            column.points = value;
        } else if (endsWith(c.header, kPercentage) || endsWith(c.header, kPercent)) {
            column.points = 100.0;
        } else if (options.points > 0.0) {
            column.points = options.points;
        }
        sheet.columns.push_back(std::move(column));
    }

    // The students and their scores.
    sheet.rows.reserve(rows.size() - 1);
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const std::vector<std::string>& cells = rows[r].cells;
        const auto cell = [&](std::size_t k) -> std::string_view { return k < cells.size() ? std::string_view(cells[k]) : std::string_view(); };
        if (isPointsRow(cells)) continue;
        if (std::all_of(cells.begin(), cells.end(), [](const std::string& c) { return trimmedField(c).empty(); })) continue;
        SheetRow row;
        row.row = static_cast<int>(r) + 1;
        // A name's or an ID's cell, trimmed and the formula guard off.
        const auto text = [&](std::size_t k) { return core::csv::withoutFormulaGuard(trimmedField(cell(k))); };
        if (nameAt.size() == 1) row.name = cp437Cut(text(nameAt[0]), core::record::kNameChars);
        else if (nameAt.size() == 2) row.name = cp437Cut(joinedName(text(nameAt[0]), text(nameAt[1])), core::record::kNameChars);
        if (idAt) row.id = cp437Cut(text(*idAt), core::record::kIdChars);
        if (row.name.empty() && row.id.empty() && isPostingRow(cells)) continue;
        row.cells.reserve(sheet.columns.size());
        std::string changed;
        for (const SheetColumn& column : sheet.columns) {
            const std::size_t at = column.at;
            const std::string_view score = at < cells.size() ? cleanCell(cells[at], separator, changed) : std::string_view();
            std::u32string lacking;
            row.cells.push_back(cp437Of(score, lacking));
        }
        sheet.rows.push_back(std::move(row));
    }
    // A column of letters is a letter column: every score in it a letter grade.
    for (std::size_t c = 0; c < sheet.columns.size(); ++c) {
        int letters = 0, scores = 0;
        for (const SheetRow& row : sheet.rows) {
            const std::string& t = row.cells[c];
            if (t.empty() || t == "X") continue;
            ++scores;
            letters += isLetter(t);
        }
        SheetColumn& column = sheet.columns[c];
        column.letters = scores > 0 && letters == scores;
        if (!column.letters && !(column.points > 0.0)) {
            sheet.error = "the column " + quoted(column.header) +
                          " has no points possible in the file: give them with --points N";
            return sheet;
        }
    }
    return sheet;
}

}  // namespace tql::import
