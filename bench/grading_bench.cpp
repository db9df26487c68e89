// The grading commands on a full class: 2000 students, 300 columns, every cell
// filled. ReadEveryCell is one plain pass that only reads each cell as a
// number, the floor the other figures can be held against.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "core/averaging.hpp"
#include "core/classbook.hpp"
#include "core/dropping.hpp"
#include "core/ordering.hpp"
#include "core/prompter.hpp"
#include "core/score_values.hpp"
#include "core/statistics.hpp"
#include "core/student_record.hpp"

namespace {

using namespace tql::core;

// The fixture and the loops below share these two bounds, so a loop can index rows and cells
// directly without asking the book for its size.
constexpr int kStudents = 2000;
constexpr int kColumns = 300;

// Every tenth column holds letter grades; every column may be dropped.
const ClassBook& fullClass()
{
    // Built on the first call and then shared as const by the benchmarks in this program run. One
    // whose command changes the book has to work on a copy.
    static const ClassBook book = [] {
        ClassBook b;
        b.makeNew(kColumns);
        // The seed is fixed and the generator's sequence is set by the C++ standard, so each run
        // grades the same class. One more or one fewer draw below shifts all the values drawn
        // after it.
        std::mt19937 rng(7);
        for (int k = 0; k < kColumns; ++k) {
            ScoreInfo& info = b.columns()[static_cast<std::size_t>(k)];
            // Index 149 gets "Let", 100 points and weight 2 (149 % 10 = 9, 149 % 3 = 2, 149 % 4 =
            // 1); index 150 gets "Num", 50 points and weight 3.
            info.type = k % 10 == 9 ? "Let" : "Num";
            info.points = k % 3 == 0 ? 50.0 : 100.0;
            info.weight = 1.0 + k % 4;
            info.drop = 1;
        }
        char text[32];
        for (int i = 0; i < kStudents; ++i) {
            StudentRecord r(kColumns);
            // The cast matches %u, since the generator's result type may be wider than unsigned.
            // With 2000 draws from 10000 numbers, names can repeat, so sorts can meet equal keys.
            std::snprintf(text, sizeof text, "Student %04u", static_cast<unsigned>(rng() % 10000));
            r.setName(text);
            std::snprintf(text, sizeof text, "%09u", static_cast<unsigned>(rng() % 1000000000));
            r.setId(text);
            std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(rng() % 8));
            r.setSection(text);
            for (int k = 0; k < kColumns; ++k) {
                if (k % 10 == 9) {
                    std::string_view grade = kLetterGradeNames[rng() % kLetterGrades];
                    // Both formats give six characters: a two-character name ends the cell, a
                    // shorter one gets a trailing space. The std::string supplies the terminating
                    // null that %s needs and a string_view does not promise.
                    std::snprintf(text, sizeof text, grade.size() == 2 ? "    %s" : "    %s ", std::string(grade).c_str());
                } else {
                    double points = b.columns()[static_cast<std::size_t>(k)].points;
                    // The draw is a fraction of the column's points: 870 in a 50-point column
                    // gives 0.870 * 50 = 43.5, stored as "  43.5".
                    std::snprintf(text, sizeof text, "%6.1f", static_cast<double>(rng() % 1000) / 1000.0 * points);
                }
                r.setScore(k, text);
            }
            // Drawn on its own, from 0.00 to 99.99, and not worked out from the row's scores.
            std::snprintf(text, sizeof text, "%6.2f", static_cast<double>(rng() % 10000) / 100.0);
            r.setAverage(text);
            b.roster.appendRow(r.bytes());
        }
        return b;
    }();
    return book;
}

void ReadEveryCell(benchmark::State& state)
{
    const ClassBook& book = fullClass();
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kStudents; ++i) {
            auto row = book.roster.row(i);
            for (int k = 0; k < kColumns; ++k) {
                float v = 0;
                if (readNumber(fieldText(row, record::score(k)), v)) sum += v;
            }
        }
        // Using the sum keeps the compiler from dropping the loop that produces it.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kStudents * kColumns);
}
BENCHMARK(ReadEveryCell)->Unit(benchmark::kMillisecond);

void ComputeAverage(benchmark::State& state)
{
    // Copied once, outside the loop, so from the second iteration on the command runs over the
    // book its previous run left.
    ClassBook book = fullClass();
    book.settings.method = static_cast<std::int16_t>(state.range(0));
    SilentPrompter prompter;
    for (auto _ : state) computeAverageCommand(book, prompter);
    state.SetLabel(state.range(0) == WeightedAverage     ? "Weighted Average"
                   : state.range(0) == TotalPoints       ? "Total Points"
                   : state.range(0) == NormalizedTotalPoints ? "Normalized Total Points"
                                                         : "Gradepoint Average");
}
// Both ends are included, so methods 0, 1, 2 and 3 are each timed separately.
BENCHMARK(ComputeAverage)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Runs command on a fresh copy of start each time, the copy not timed.
template <typename Command>
void onFreshCopy(benchmark::State& state, const ClassBook& start, Command command)
{
    // Only the rows are put back between runs. The command must therefore keep the row count, and
    // a change it makes to settings or column descriptors stays for the next run.
    ClassBook book = start;
    for (auto _ : state) {
        state.PauseTiming();
        // Back to the start's rows in place, as a program keeps its buffers.
        for (int i = 0; i < start.roster.count(); ++i) book.roster.putRow(i, start.roster.row(i));
        state.ResumeTiming();
        command(book);
    }
}

const ClassBook& droppedClass()
{
    // The four drop and undrop benchmarks start from the state dropHighAndLowCommand leaves, not
    // from the untouched class.
    static const ClassBook book = [] {
        ClassBook b = fullClass();
        dropHighAndLowCommand(b);
        return b;
    }();
    return book;
}

void DropLowScores(benchmark::State& state) { onFreshCopy(state, droppedClass(), dropLowScoresCommand); }
void DropNextLowest(benchmark::State& state) { onFreshCopy(state, droppedClass(), dropNextLowestCommand); }
void DropHighAndLow(benchmark::State& state) { onFreshCopy(state, droppedClass(), dropHighAndLowCommand); }
void UndropAll(benchmark::State& state) { onFreshCopy(state, droppedClass(), undropAllCommand); }
BENCHMARK(DropLowScores)->Unit(benchmark::kMillisecond);
BENCHMARK(DropNextLowest)->Unit(benchmark::kMillisecond);
BENCHMARK(DropHighAndLow)->Unit(benchmark::kMillisecond);
BENCHMARK(UndropAll)->Unit(benchmark::kMillisecond);

// The floor for the sorts: each row's key read once, a stable sort of the row
// indices by it, and the rows gathered once into a buffer kept between runs.
void IndexSortAndGather(benchmark::State& state)
{
    const RosterGrid& roster = fullClass().roster;
    const int n = roster.count();
    // Allocated before the loop, so its cost is not timed; keys and order are allocated inside and
    // are.
    std::vector<std::uint8_t> gathered(static_cast<std::size_t>(n) * roster.rowLength());
    for (auto _ : state) {
        std::vector<float> keys(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) readNumber(fieldText(roster.row(i), record::kAverage), keys[static_cast<std::size_t>(i)]);
        std::vector<int> order(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
        // Highest average first. The strict > is required, as >= would not be a valid ordering for
        // the sort; rows 3 and 8 with equal averages stay in that order.
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return keys[static_cast<std::size_t>(a)] > keys[static_cast<std::size_t>(b)]; });
        // order[i] is the source row and i its new place: if order[0] is 8, row 8 is copied to the
        // start of the buffer.
        for (int i = 0; i < n; ++i) {
            auto row = roster.row(order[static_cast<std::size_t>(i)]);
            std::copy(row.begin(), row.end(), gathered.begin() + static_cast<std::ptrdiff_t>(i) * static_cast<std::ptrdiff_t>(row.size()));
        }
        benchmark::DoNotOptimize(gathered.data());
    }
}
BENCHMARK(IndexSortAndGather)->Unit(benchmark::kMillisecond);

void AlphabetizeByName(benchmark::State& state)
{
    onFreshCopy(state, fullClass(), [](ClassBook& b) { alphabetizeCommand(b, true); });
}
void AlphabetizeById(benchmark::State& state)
{
    onFreshCopy(state, fullClass(), [](ClassBook& b) { alphabetizeCommand(b, false); });
}
void RankByAverage(benchmark::State& state) { onFreshCopy(state, fullClass(), rankByAverageCommand); }
void SortByScore(benchmark::State& state)
{
    SilentPrompter prompter;
    // fullClass fills index 150 with numbers, as 150 % 10 is 0.
    onFreshCopy(state, fullClass(), [&](ClassBook& b) { sortByScoreCommand(b, 150, prompter); });
}
void SortByLetterScore(benchmark::State& state)
{
    SilentPrompter prompter;
    // Index 149 holds letter grades in fullClass (149 % 10 is 9), which makes this the counterpart
    // of the numeric sort above.
    onFreshCopy(state, fullClass(), [&](ClassBook& b) { sortByScoreCommand(b, 149, prompter); });
}
void GroupBySection(benchmark::State& state) { onFreshCopy(state, fullClass(), groupBySectionCommand); }
BENCHMARK(AlphabetizeByName)->Unit(benchmark::kMillisecond);
BENCHMARK(AlphabetizeById)->Unit(benchmark::kMillisecond);
BENCHMARK(RankByAverage)->Unit(benchmark::kMillisecond);
BENCHMARK(SortByScore)->Unit(benchmark::kMillisecond);
BENCHMARK(SortByLetterScore)->Unit(benchmark::kMillisecond);
BENCHMARK(GroupBySection)->Unit(benchmark::kMillisecond);

void StatisticsOfEveryColumn(benchmark::State& state)
{
    const ClassBook& book = fullClass();
    ColumnStatistics st;
    // The bound is inclusive: 301 calls per iteration, for 0 to 300, one more than there are score
    // columns.
    for (auto _ : state)
        for (int k = 0; k <= kColumns; ++k) benchmark::DoNotOptimize(ComputeColumnStatistics(book, k, st));
}
BENCHMARK(StatisticsOfEveryColumn)->Unit(benchmark::kMillisecond);

void StatisticsOfOneColumn(benchmark::State& state)
{
    const ClassBook& book = fullClass();
    ColumnStatistics st;
    // Index 0 is a numeric column of 50 points in fullClass, so this figure says nothing about
    // letter columns.
    for (auto _ : state) benchmark::DoNotOptimize(ComputeColumnStatistics(book, 0, st));
}
BENCHMARK(StatisticsOfOneColumn)->Unit(benchmark::kMicrosecond);

void ZScores(benchmark::State& state)
{
    SilentPrompter prompter;
    // The prompter is captured by reference, which holds because onFreshCopy finishes its runs
    // before returning.
    onFreshCopy(state, fullClass(), [&](ClassBook& b) { zScoresCommand(b, prompter); });
}
BENCHMARK(ZScores)->Unit(benchmark::kMicrosecond);

}  // namespace
