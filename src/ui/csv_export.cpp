/*
 * Writes a gradebook as CSV for a spreadsheet, Canvas or Moodle, from the command line and without
 * the screen. runExport() sorts the arguments, reads the book, drops blank rows and has
 * exportClass() build the whole text in memory before any of it is written. There the scores go
 * through exportedScore(), which strips the gradebook's marks, and each line through row(), which
 * applies csvField(). Warnings are collected on the way and go to the error stream, so the CSV on
 * the standard output stays unmixed.
 */
#include "ui/csv_export.hpp"

#include <cstdio>
#include <ostream>

#include "core/console_prompter.hpp"
#include "core/csv_cells.hpp"
#include "core/gradebook_file.hpp"
#include "core/letter_grades.hpp"
#include "core/score_values.hpp"
#include "core/student_record.hpp"
#include "core/text.hpp"
#include "platform/clock.hpp"
#include "platform/drives.hpp"
#include "platform/files.hpp"
#include "platform/raw_files.hpp"
#include "tui/screen.hpp"

namespace tql::ui {

namespace {

// A decimal number and nothing else: what a spreadsheet reads as a number.
bool isPlainNumber(std::string_view t)
{
    // One sign in front, one point and at least one digit: "-5.5" and ".5" pass, while "-",
    // "1.2.3" and "1e5" do not.
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    bool digits = false, point = false;
    for (; i < t.size(); ++i) {
        if (t[i] >= '0' && t[i] <= '9')
            digits = true;
        else if (t[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

// The gradebook's CP437 text as UTF-8.
std::string text(std::string_view cp437) { return tui::cp437ToUtf8(core::trimBlanks(cp437)); }

std::string columnTitle(const core::ScoreInfo& info, int k)
{
    const std::string title = text(core::cString(info.title));
    // k counts from 0 and the shown number from 1, so an untitled column 2 becomes "Score 3".
    return title.empty() ? "Score " + std::to_string(k + 1) : title;
}

std::string pointsText(double points)
{
    char buffer[32];
    // %g leaves off trailing zeros: 100.0 is written as 100 and 12.5 as 12.5.
    std::snprintf(buffer, sizeof buffer, "%g", points);
    return buffer;
}

// Cells are passed in raw: the escaping is done here, and a caller that did it too would have the
// quotes doubled again.
void row(std::string& out, const std::vector<std::string>& cells)
{
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i) out += ',';
        out += csvField(cells[i]);
    }
    out += "\r\n";
}

// "Last, First" as first and last name; without a comma all of it is the last name.
std::pair<std::string, std::string> splitName(std::string_view name)
{
    // Only the first comma splits: "Smith, Jo, Jr" gives the first name "Jo, Jr" and the last name
    // "Smith".
    const std::size_t comma = name.find(',');
    if (comma == std::string_view::npos) return {{}, std::string(core::trimBlanks(name))};
    return {std::string(core::trimBlanks(name.substr(comma + 1))), std::string(core::trimBlanks(name.substr(0, comma)))};
}

}  // namespace

std::optional<ExportFormat> exportFormatNamed(std::string_view name)
{
    if (name == "csv") return ExportFormat::Csv;
    if (name == "canvas") return ExportFormat::Canvas;
    if (name == "moodle") return ExportFormat::Moodle;
    return std::nullopt;
}

std::string csvField(std::string_view field)
{
    std::string t(field);
    // A plain number such as -5 must stay a number to the spreadsheet, so it is left out of the
    // guard. The guard goes in before the quoting and so ends up inside the quotes.
    if (core::csv::startsLikeFormula(t) && !isPlainNumber(t)) t.insert(0, 1, core::csv::kFormulaGuard);
    // Blanks at either end are quoted too, so that a reader does not trim them. With quotes
    // doubled, a"b,c becomes "a""b,c".
    const bool quote = t.find_first_of(",\"\r\n") != std::string::npos ||
                       (!t.empty() && (t.front() == ' ' || t.back() == ' '));
    if (!quote) return t;
    std::string q = "\"";
    for (char c : t) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + '"';
}

std::string exportedScore(std::string_view cell, ExportFormat format, bool& invalid)
{
    invalid = false;
    // The marks come off from the outside in. "L=  16" loses the L, then the '=', then the blanks,
    // and leaves 16; "85*" loses its star and leaves 85. The invalid and excused entries are
    // answered before that, as they carry no score to uncover.
    std::string_view t = core::trimBlanks(core::cString(cell));
    if (t.empty()) return {};
    if (t[0] == 'E') {
        invalid = true;
        return {};
    }
    if (t == "X" || t == "x") return format == ExportFormat::Canvas ? "EX" : format == ExportFormat::Moodle ? "" : "X";
    // The marks in front: a drop marker with its '=', a star.
    if (t[0] == 'H' || t[0] == 'L') {
        // A lone H or L leaves nothing here, which is why the later steps test for empty text
        // before looking at a character.
        t.remove_prefix(1);
        if (!t.empty() && t[0] == '=') t.remove_prefix(1);
    }
    while (!t.empty() && t[0] == '*') t.remove_prefix(1);
    t = core::trimBlanks(t);
    // And behind: "85*", "92L".
    while (!t.empty() && (t.back() == '*' || t.back() == 'H' || t.back() == 'L')) t.remove_suffix(1);
    // text() trims once more, for a blank that stood before a trailing mark: "85 *" comes out as
    // 85.
    return text(t);
}

std::string exportClass(const core::ClassBook& book, ExportFormat format, std::vector<std::string>& warnings)
{
    // The list of columns is settled once and used for the header, the points and each student, so
    // the scores stay under their titles.
    const core::ColumnSelection inUse = core::ColumnsInUse(book);
    std::vector<int> columns;
    for (int k = 0; k < static_cast<int>(inUse.size()); ++k)
        if (inUse[static_cast<std::size_t>(k)]) columns.push_back(k);

    std::vector<std::string> header, points;
    switch (format) {
    case ExportFormat::Csv: header = {"Name", "ID", "Section", "Average", "Grade"}; break;
    case ExportFormat::Canvas: header = {"Student", "ID", "SIS User ID", "SIS Login ID", "Section"}; break;
    case ExportFormat::Moodle: header = {"First name", "Last name", "ID number"}; break;
    }
    // Blank cells under the leading columns, so the first points value falls under the first
    // score. The row's label then takes the first of them.
    points.assign(header.size(), {});
    points[0] = core::csv::kPointsPossible;
    for (int k : columns) {
        const core::ScoreInfo& info = *book.column(k);
        header.push_back(columnTitle(info, k));
        points.push_back(pointsText(core::columnPoints(info, book.letterGrades)));
    }
    std::string out;
    row(out, header);
    if (format != ExportFormat::Moodle) row(out, points);

    const core::RosterGrid& roster = book.roster;
    for (int i = 0, n = roster.count(); i < n; ++i) {
        const auto r = roster.row(i);
        const std::string name = text(core::fieldText(r, core::record::kName));
        const std::string id = text(core::fieldText(r, core::record::kId));
        const std::string section = text(core::fieldText(r, core::record::kSection));
        std::vector<std::string> cells;
        // Each layout must give as many cells as its header has leading names, 5 for Csv and
        // Canvas and 3 for Moodle, or the scores would shift. Canvas keeps its own ID and the
        // login ID empty.
        switch (format) {
        case ExportFormat::Csv:
            cells = {name, id, section, text(core::fieldText(r, core::record::kAverage)),
                     text(core::fieldText(r, core::record::kGrade))};
            break;
        case ExportFormat::Canvas: cells = {name, "", id, "", section}; break;
        case ExportFormat::Moodle: {
            // The name is already UTF-8 here, but a comma is never part of a longer character, so
            // the split cannot cut one in two.
            auto [first, last] = splitName(name);
            cells = {first, last, id};
            break;
        }
        }
        for (int k : columns) {
            const std::string_view cell = core::fieldText(r, core::record::score(k));
            bool invalid = false;
            // An invalid entry still adds an empty cell, which keeps the later scores in their
            // columns. The warning quotes the entry as the gradebook holds it.
            cells.push_back(exportedScore(cell, format, invalid));
            if (invalid)
                warnings.push_back(name + ", " + columnTitle(*book.column(k), k) + ": the invalid entry \"" +
                                   text(core::cString(cell)) + "\" is left blank");
        }
        row(out, cells);
    }
    return out;
}

// ---------------------------------------------------------------- the command

namespace {

// The results of runExport(): kRefused for wrong arguments or a book that asks for a password,
// kFileFailed for a file that is missing or cannot be read or written.
constexpr int kWritten = 0;
constexpr int kFileFailed = 1;
constexpr int kRefused = 2;

}  // namespace

// This text repeats the format names and the treatment of marks, so a change in
// exportFormatNamed(), exportClass() or exportedScore() has to be made here as well.
std::string exportUsage()
{
    return "  --export FORMAT FILE.TQL [-o OUT.csv]\n"
           "             write the class as CSV (UTF-8, CR LF) to OUT.csv or to the\n"
           "             standard output, and end; the gradebook is only read.\n"
           "             FORMAT is one of:\n"
           "               csv     Name, ID, Section, Average, Grade and the score\n"
           "                       columns in use, with a Points Possible row\n"
           "               canvas  the Canvas gradebook import: the ID goes into\n"
           "                       SIS User ID, an excused score (X) is EX\n"
           "               moodle  First name, Last name, ID number and the scores;\n"
           "                       an excused score is empty\n"
           "             In every layout a dropped score (L=  16) or a starred one\n"
           "             (85*) is written as the score it carries; an invalid entry\n"
           "             (E...) is left blank and named on the standard error.\n"
           "  -o OUT.csv the file --export writes\n";
}

int runExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    std::vector<std::string> words;
    std::string output;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // -o may stand before, between or after the other words. It takes the next argument
        // whatever that looks like, and the last -o wins.
        if (args[i] == "-o") {
            if (i + 1 >= args.size()) {
                err << "tql: -o needs the name of the file to write\n";
                return kRefused;
            }
            output = args[++i];
        } else {
            words.push_back(args[i]);
        }
    }
    const std::optional<ExportFormat> format = words.empty() ? std::nullopt : exportFormatNamed(words[0]);
    if (words.size() != 2 || !format) {
        err << "tql: usage: tql --export csv|canvas|moodle FILE.TQL [-o OUT.csv]\n";
        return kRefused;
    }
    const std::string& path = words[1];

    platform::PosixFileSystem raw;
    platform::FileSystem files(raw);
    platform::SystemClock clock;
    platform::NoDrives drives;
    core::ConsolePrompter prompter(err, "tql", path, core::ConsolePrompter::Say::FirstMessage);
    core::BookIo io{files, clock, drives, prompter};
    if (!files.exists(path)) {
        err << "tql: " << path << ": no such gradebook\n";
        return kFileFailed;
    }
    core::ClassBook book;
    book.bookFile.path = path;
    if (core::readGradebook(io, book, core::ReadMode::Inspect) != 1) {
        // The general message is given only when the prompter has printed nothing, so one failure
        // is not reported twice.
        if (!prompter.saidAnything()) err << "tql: " << path << ": cannot be read\n";
        return prompter.passwordAsked() ? kRefused : kFileFailed;
    }
    // Removes the blank rows from the copy in memory, so they do not become lines of empty cells;
    // the book is not saved afterwards.
    book.roster.deleteBlankRows();

    std::vector<std::string> warnings;
    const std::string csv = exportClass(book, *format, warnings);
    // Invalid entries do not make the export fail: they are named here and the result can still be
    // kWritten.
    for (const std::string& w : warnings) err << "tql: " << w << '\n';
    if (output.empty()) {
        out << csv;
        // Flushed before the stream is tested, as a failed write may show only when the buffer is
        // emptied.
        out.flush();
        return out ? kWritten : kFileFailed;
    }
    // The file is replaced only when it is complete.
    std::optional<platform::File> file = files.openReplacement(output);
    // close() is part of the test because a write error can still come up there; only when it
    // succeeds is the export reported as written.
    if (!file || !file->write(csv) || !file->close()) {
        err << "tql: " << output << ": cannot be written\n";
        return kFileFailed;
    }
    return kWritten;
}

}  // namespace tql::ui
