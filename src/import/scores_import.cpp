#include "import/scores_import.hpp"

#include <algorithm>
#include <charconv>

#include "core/csv_format.hpp"
#include "core/score_columns.hpp"
#include "core/score_values.hpp"
#include "core/student_record.hpp"
#include "core/text.hpp"
#include "import/class_list_csv.hpp"
#include "import/student_match.hpp"
#include "tui/screen.hpp"

namespace tql::import {

namespace {

// A number typed in the grid takes five characters at most: a sixth in front
// of it is where the marks go, and the grid marks anything else there E.
constexpr std::size_t kNumberChars = core::record::kScoreChars - 1;

std::string utf8(std::string_view cp437) { return tui::cp437ToUtf8(core::trimBlanks(cp437)); }

// "row 7 (Abbott, Anne)": where a line of the standard error points.
std::string rowName(const SheetRow& row)
{
    std::string where = "row " + std::to_string(row.row);
    if (!row.name.empty()) where += " (" + utf8(row.name) + ")";
    else if (!row.id.empty()) where += " (ID " + utf8(row.id) + ")";
    return where;
}

// A number of more than five characters, rounded until it fits; nothing when
// even its whole part does not.
std::optional<std::string> fitted(std::string_view number)
{
    double value = 0.0;
    if (!core::readNumber(number, value)) return std::nullopt;
    for (int decimals = static_cast<int>(kNumberChars) - 2; decimals >= 0; --decimals) {
        char buffer[64];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr;
        if (static_cast<std::size_t>(end - buffer) <= kNumberChars) return std::string(buffer, end);
    }
    return std::nullopt;
}

// No student has an entry in column k: every cell blank, as ColumnsInUse
// reads them.
bool freeColumn(const core::RosterGrid& roster, int k)
{
    for (int i = 0, n = roster.count(); i < n; ++i)
        if (core::fieldText(roster.row(i), core::record::score(k)).find_first_not_of(' ') != std::string_view::npos)
            return false;
    return true;
}

// storedScore into cell, whose room serves again: a plain number that fits,
// most scores, is put there without a string of its own.
void storeScore(std::string& cell, std::string_view score, bool letters, bool& marked)
{
    marked = false;
    if (score.empty()) {
        cell.clear();
    } else if (letters) {
        cell = core::checkLetterEntry(score, marked);
    } else if (!core::csv::isPlainNumber(score)) {
        cell = core::checkNumericEntry(score, marked);
    } else if (score.size() <= kNumberChars) {
        // Right-justified, as checkNumericEntry has them.
        cell.assign(core::record::kScoreChars, ' ');
        std::copy(score.begin(), score.end(), cell.end() - static_cast<std::ptrdiff_t>(score.size()));
    } else if (const std::optional<std::string> shorter = fitted(score)) {
        cell = core::checkNumericEntry(*shorter, marked);
    } else {
        // Too large for the cell: marked, as the grid cannot take it either.
        cell.assign(score.substr(0, core::record::kScoreChars));
        cell[0] = 'E';
        marked = true;
    }
}

}  // namespace

std::string storedScore(std::string_view score, bool letters, bool& marked)
{
    std::string cell;
    storeScore(cell, score, letters, marked);
    return cell;
}

ScoresApplied applyScores(core::ClassBook& book, const ScoreSheet& sheet, const platform::LocalTime& today)
{
    ScoresApplied done;
    const auto refuse = [&](core::Error error, std::string why) {
        done.error = error;
        done.why = std::move(why);
        done.columns.clear();
        return done;
    };

    // The free columns, the next ones first, as Enter scores takes them (a
    // column in which no student has an entry); only as many as are wanted
    // are looked for.
    for (int k = 0, n = core::usableColumns(book); k < n && done.columns.size() < sheet.columns.size(); ++k)
        if (freeColumn(book.roster, k)) done.columns.push_back(k);
    if (done.columns.size() < sheet.columns.size())
        return refuse(core::Error::NotEnoughColumns,
                      "the sheet has " + std::to_string(sheet.columns.size()) + " score columns and the gradebook " +
                          std::to_string(done.columns.size()) + " free: nothing was written");

    // Each row's student.
    const RosterIndex index(book.roster);
    const int students = book.roster.count();
    std::vector<int> rowOf(static_cast<std::size_t>(std::max(students, 0)), -1);  // the sheet's row of each student
    std::vector<int> studentOf(sheet.rows.size(), -1);
    std::vector<bool> twice(rowOf.size(), false);
    for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
        const SheetRow& row = sheet.rows[r];
        if (isCanvasTestStudent(row.name)) {
            done.warnings.push_back(rowName(row) + " is Canvas's test student: left out");
            continue;
        }
        int only = -1;
        const int found = index.find(row.id, row.name, only);
        if (found != 1) {
            ++done.rowsNotWritten;
            done.warnings.push_back(rowName(row) + (found == 0 ? ": no student of the gradebook has this ID or name"
                                                               : ": more than one student has this ID or name") +
                                    ": its scores are not written");
            continue;
        }
        const auto student = static_cast<std::size_t>(only);
        if (rowOf[student] >= 0) twice[student] = true;
        else rowOf[student] = static_cast<int>(r);
        studentOf[r] = only;
    }
    for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
        const int student = studentOf[r];
        if (student < 0 || !twice[static_cast<std::size_t>(student)]) continue;
        ++done.rowsNotWritten;
        studentOf[r] = -1;
        done.warnings.push_back(rowName(sheet.rows[r]) + ": " + utf8(book.roster.getName(student)) +
                                " is on more than one row: the scores of none of them are written");
    }
    for (const int student : studentOf) done.students += student >= 0;
    if (done.students == 0) return refuse(core::Error::NoStudentMatched, "no row is a student of the gradebook: nothing was written");

    // The columns, each one change of the class. Every column writes the
    // cells of the same students, so one vector serves them all: the others'
    // stay empty.
    std::vector<std::string> cells(static_cast<std::size_t>(students));  // short: no allocation each
    for (std::size_t c = 0; c < sheet.columns.size(); ++c) {
        const SheetColumn& column = sheet.columns[c];
        for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
            if (studentOf[r] < 0) continue;
            bool marked = false;
            std::string& cell = cells[static_cast<std::size_t>(studentOf[r])];
            storeScore(cell, sheet.rows[r].cells[c], column.letters, marked);
            if (marked)
                done.warnings.push_back(rowName(sheet.rows[r]) + ", " + column.title + ": " +
                                        tui::cp437ToUtf8(sheet.rows[r].cells[c]) + " is no " +
                                        (column.letters ? "letter grade" : "number") + ": stored as \"" +
                                        tui::cp437ToUtf8(cell) + "\", as the grid marks it");
        }
        core::ScoreInfo info = core::newColumnDescriptor(column.letters ? "Let" : "Num", today);
        std::u32string lacking;
        core::setTitleAndDate(info, cp437Of(column.title, lacking), core::trimBlanks(info.date));
        if (column.points > 0.0) info.points = column.points;
        core::fillColumn(book, done.columns[c], std::move(info), cells);
    }
    return done;
}

}  // namespace tql::import
