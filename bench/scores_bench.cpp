// tqlimport --scores of 2000 rows x 10 score columns into a class of 2000
// students, against reading the same CSV (its text decoded and its rows
// parsed): the sheet read, every row matched to its student by ID, the ten
// columns put into the class. The gradebook's own reading and writing are
// the file benchmarks'.

#include <benchmark/benchmark.h>

#include <string>

#include "core/classbook.hpp"
#include "core/csv_format.hpp"
#include "core/student_record.hpp"
#include "import/class_list_csv.hpp"
#include "import/score_sheet.hpp"
#include "import/scores_import.hpp"

namespace {

using namespace tql;

constexpr int kStudents = 2000;
constexpr int kColumns = 10;

// Builds a sheet of a header row, a points row and one row per student, CR LF after each. Five
// leading columns come before the ten quizzes, so student 0 starts "Student, Number
// 0",100000,1,,,0.0,1.5,2.0 with Average and Grade left empty.
std::string scoresCsv()
{
    std::string csv = "Name,ID,Section,Average,Grade";
    for (int k = 0; k < kColumns; ++k) csv += ",Quiz " + std::to_string(k + 1);
    csv += "\r\nPoints Possible,,,,";
    for (int k = 0; k < kColumns; ++k) csv += ",10";
    csv += "\r\n";
    for (int i = 0; i < kStudents; ++i) {
        // The name holds a comma, so it must stay quoted or every later field would shift by one.
        // The ID, 100000 + i, has to agree with classOfStudents(), since rows are matched by it.
        csv += "\"Student, Number " + std::to_string(i) + "\"," + std::to_string(100000 + i) + ",1,,";
        // Even k gives a whole score and odd k a half: i = 3, k = 8 gives 1.0, and i = 0, k = 9
        // gives 9.5, the highest, still under the 10 points possible.
        for (int k = 0; k < kColumns; ++k) csv += "," + std::to_string((i + k) % 10) + "." + std::to_string(k % 2 * 5);
        csv += "\r\n";
    }
    return csv;
}

// The class the sheet is matched against: same names, IDs and order as scoresCsv(), but no scores
// set.
core::ClassBook classOfStudents()
{
    core::ClassBook book;
    book.makeNew(30);
    for (int i = 0; i < kStudents; ++i) {
        core::StudentRecord r(30);
        r.setName("Student, Number " + std::to_string(i));
        r.setId(std::to_string(100000 + i));
        book.roster.appendRow(r.bytes());
    }
    return book;
}

void ReadTheCsv(benchmark::State& state)
{
    const std::string csv = scoresCsv();
    for (auto _ : state) {
        bool utf8 = true;
        const std::string text = import::utf8TextOf(csv, utf8);
        // Declared inside the loop, so each iteration pays for growing the rows from nothing.
        std::vector<core::csv::Row> rows;
        std::string error;
        core::csv::parse(text, core::csv::separatorOf(text), rows, error);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * csv.size()));
}
BENCHMARK(ReadTheCsv)->Unit(benchmark::kMillisecond);

void ImportTheScores(benchmark::State& state)
{
    const std::string csv = scoresCsv();
    const core::ClassBook empty = classOfStudents();
    core::ClassBook book;
    for (auto _ : state) {
        // A class without the scores again (the last one goes here too).
        state.PauseTiming();
        book = empty;
        state.ResumeTiming();
        const import::ScoreSheet sheet = import::readScoreSheet(csv, {});
        const import::ScoresApplied applied = import::applyScores(book, sheet, {2026, 12, 21, 1, 10, 30, 0});
        // A run that missed students would do less work and look faster, so it is reported as an
        // error instead of a time.
        if (applied.students != kStudents) state.SkipWithError("not every student was matched");
        benchmark::DoNotOptimize(book.roster.row(0).data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * csv.size()));
}
BENCHMARK(ImportTheScores)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

void ReadTheSheet(benchmark::State& state)
{
    const std::string csv = scoresCsv();
    for (auto _ : state) {
        const import::ScoreSheet sheet = import::readScoreSheet(csv, {});
        benchmark::DoNotOptimize(sheet.rows.data());
    }
}
BENCHMARK(ReadTheSheet)->Unit(benchmark::kMillisecond);

// The sheet is read once, before the loop, so only applyScores is timed; ReadTheSheet times the
// other half of ImportTheScores.
void PutTheSheetIntoTheClass(benchmark::State& state)
{
    const import::ScoreSheet sheet = import::readScoreSheet(scoresCsv(), {});
    const core::ClassBook empty = classOfStudents();
    core::ClassBook book;
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass must start from a class without scores, or later passes would measure applying
        // the sheet over its own columns.
        book = empty;
        state.ResumeTiming();
        benchmark::DoNotOptimize(import::applyScores(book, sheet, {2026, 12, 21, 1, 10, 30, 0}).students);
    }
}
BENCHMARK(PutTheSheetIntoTheClass)->Unit(benchmark::kMillisecond);

}  // namespace
