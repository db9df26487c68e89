#include "core/class_export.hpp"

#include <cstdio>

#include "core/csv_format.hpp"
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

std::string pointsText(double points)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", points);
    return buffer;
}

void row(std::string& out, const std::vector<std::string>& cells)
{
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i) out += ',';
        out += csv::field(cells[i]);
    }
    out += "\r\n";
}

// "Last, First" as first and last name; without a comma all of it is the last name.
std::pair<std::string, std::string> splitName(std::string_view name)
{
    const std::size_t comma = name.find(',');
    if (comma == std::string_view::npos) return {{}, std::string(trimBlanks(name))};
    return {std::string(trimBlanks(name.substr(comma + 1))), std::string(trimBlanks(name.substr(0, comma)))};
}

}  // namespace

std::optional<ExportFormat> exportFormatNamed(std::string_view name)
{
    if (name == "csv") return ExportFormat::Csv;
    if (name == "canvas") return ExportFormat::Canvas;
    if (name == "moodle") return ExportFormat::Moodle;
    return std::nullopt;
}

std::string exportedScore(std::string_view cell, ExportFormat format, bool& invalid)
{
    invalid = false;
    std::string_view t = trimBlanks(cString(cell));
    if (t.empty()) return {};
    if (t[0] == 'E') {
        invalid = true;
        return {};
    }
    if (t == "X" || t == "x") return format == ExportFormat::Canvas ? "EX" : format == ExportFormat::Moodle ? "" : "X";
    // The marks in front: a drop marker with its '=', a star.
    if (t[0] == 'H' || t[0] == 'L') {
        t.remove_prefix(1);
        if (!t.empty() && t[0] == '=') t.remove_prefix(1);
    }
    while (!t.empty() && t[0] == '*') t.remove_prefix(1);
    t = trimBlanks(t);
    // And behind: "85*", "92L".
    while (!t.empty() && (t.back() == '*' || t.back() == 'H' || t.back() == 'L')) t.remove_suffix(1);
    return text(t);
}

std::string exportClass(const ClassBook& book, ExportFormat format, std::vector<std::string>& warnings)
{
    const ColumnSelection inUse = ColumnsInUse(book);
    std::vector<int> columns;
    for (int k = 0; k < static_cast<int>(inUse.size()); ++k)
        if (inUse[static_cast<std::size_t>(k)]) columns.push_back(k);

    std::vector<std::string> header, points;
    switch (format) {
    case ExportFormat::Csv: header = {"Name", "ID", "Section", "Average", "Grade"}; break;
    case ExportFormat::Canvas: header = {"Student", "ID", "SIS User ID", "SIS Login ID", "Section"}; break;
    case ExportFormat::Moodle: header = {"First name", "Last name", "ID number"}; break;
    }
    points.assign(header.size(), {});
    points[0] = csv::kPointsPossible;
    for (int k : columns) {
        const ScoreInfo& info = *book.column(k);
        header.push_back(columnTitle(info, k));
        points.push_back(pointsText(columnPoints(info, book.letterGrades)));
    }
    std::string out;
    row(out, header);
    if (format != ExportFormat::Moodle) row(out, points);

    const RosterGrid& roster = book.roster;
    for (int i = 0, n = roster.count(); i < n; ++i) {
        const auto r = roster.row(i);
        const std::string name = text(fieldText(r, record::kName));
        const std::string id = text(fieldText(r, record::kId));
        const std::string section = text(fieldText(r, record::kSection));
        std::vector<std::string> cells;
        switch (format) {
        case ExportFormat::Csv:
            cells = {name, id, section, text(fieldText(r, record::kAverage)),
                     text(fieldText(r, record::kGrade))};
            break;
        case ExportFormat::Canvas: cells = {name, "", id, "", section}; break;
        case ExportFormat::Moodle: {
            auto [first, last] = splitName(name);
            cells = {first, last, id};
            break;
        }
        }
        for (int k : columns) {
            const std::string_view cell = fieldText(r, record::score(k));
            bool invalid = false;
            cells.push_back(exportedScore(cell, format, invalid));
            if (invalid)
                warnings.push_back(name + ", " + columnTitle(*book.column(k), k) + ": the invalid entry \"" +
                                   text(cString(cell)) + "\" is left blank");
        }
        row(out, cells);
    }
    return out;
}

}  // namespace tql::core
