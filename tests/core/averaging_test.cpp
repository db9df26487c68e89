#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "core/averaging.hpp"
#include "grading_fixture.hpp"

namespace tql::core {
namespace {

using testing::addStudent;
using testing::column;
using testing::makeBook;
using testing::RecordingPrompter;

// Runs "Compute average" over the columns in use and returns student 0's text.
std::string averageOf(ClassBook& book, RecordingPrompter& prompter)
{
    EXPECT_EQ(ComputeAverages(book, ColumnsInUse(book), prompter), 1);
    return book.roster.getAverage(0);
}

TEST(ComputeAverages, WorkedExamplesOfTheFourMethods)
{
    // Total points blows the counted share up to the full total: 40 / 50 * 150 = 120.0, because an
    // excluded cell adds its column's 100 points to the total but not to the divisor. With the
    // cell dropped the total is 50, and 40 / 50 * 50 = 40.0.
    RecordingPrompter p;
    {
        // 40 of 50 and an excluded 100-point column: made up in proportion.
        ClassBook book = makeBook(30, TotalPoints);
        column(book, 0, 50);
        column(book, 1, 100);
        addStudent(book, {"    40", "     X"});
        EXPECT_EQ(averageOf(book, p), " 120.0");
        EXPECT_EQ(book.settings.averageScale, 150.0);
        // A dropped score takes the column out of the full total too.
        book.roster.putScore(0, 1, "  L=80");
        EXPECT_EQ(averageOf(book, p), "  40.0");
        EXPECT_EQ(book.settings.averageScale, 50.0);
    }
    // One class under three methods. Normalized ignores weights: (45 + 80) / (50 + 100) * 100 =
    // 83.3. Weighted: (1 * 45/50 + 3 * 80/100) / 4 = 0.825, printed as 82.50. Gradepoint takes the
    // same 0.825 times the top grade of 4.0, which is 3.300.
    ClassBook book = makeBook(30, NormalizedTotalPoints);
    column(book, 0, 50, 1);
    column(book, 1, 100, 3);
    addStudent(book, {"    45", "    80"});
    EXPECT_EQ(averageOf(book, p), "  83.3");
    EXPECT_EQ(book.settings.averageScale, 100.0);
    book.settings.method = WeightedAverage;
    EXPECT_EQ(averageOf(book, p), " 82.50");
    EXPECT_EQ(book.settings.averageScale, 100.0);
    book.settings.method = GradepointAverage;
    EXPECT_EQ(averageOf(book, p), " 3.300");
    EXPECT_EQ(book.settings.averageScale, 4.0);
    EXPECT_TRUE(p.messages.empty());
}

TEST(ComputeAverages, LetterColumnsCountTheirGradePointsOutOfTheTopGrade)
{
    // A letter column's own 100 points play no part: the grade's 3.25 points are divided by the
    // top grade. Under GradepointAverage the quotient is multiplied by that same top grade again,
    // so 3.25 / 4.25 * 4.25 comes back as 3.250.
    RecordingPrompter p;
    ClassBook book = makeBook(30, WeightedAverage);
    column(book, 0, 100, 1, "Let");
    addStudent(book, {"    B+"});
    EXPECT_EQ(averageOf(book, p), " 81.25") << "3.25 of 4.0";
    book.letterGrades.topGradeIsAPlus = 1;
    EXPECT_EQ(averageOf(book, p), " 76.47") << "3.25 of 4.25";
    book.settings.method = GradepointAverage;
    EXPECT_EQ(averageOf(book, p), " 3.250");
    EXPECT_EQ(book.settings.averageScale, 4.25);
}

TEST(ComputeAverages, CellsThatEndTheScanOrLeaveTheColumnOut)
{
    RecordingPrompter p;
    ClassBook book = makeBook(30, NormalizedTotalPoints);
    column(book, 0, 100);
    column(book, 1, 100);
    struct Case { const char* a; const char* b; const char* average; };
    const Case cases[] = {
        {"    90", "      ", "   err"},  // blank where others have scores
        {"    90", "     *", "     *"},
        {"   85*", "    75", "  80.0"},  // the value wins over the mark after it
        {"*   85", "    75", "     *"},
        {"      ", "     *", "   err"},  // the first such cell decides
        {"     *", "      ", "     *"},
        {"    90", "     x", "  90.0"},
        {"    90", "     X", "  90.0"},
        {"    90", "  L=10", "  90.0"},
        {"    90", "E23456", "   err"},  // marked invalid by cell entry
        {"     X", "  H=99", "   err"},  // nothing counted: no points to divide by
    };
    for (const auto& c : cases) addStudent(book, {c.a, c.b});
    ASSERT_EQ(ComputeAverages(book, ColumnsInUse(book), p), 1);
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i)
        EXPECT_EQ(book.roster.getAverage(i), cases[i].average) << cases[i].a << " | " << cases[i].b;
}

TEST(ComputeAverages, CapsWeightedResultsAndKeepsSixCharacters)
{
    // 2000 out of 1 point would be 200000.00 as a weighted average. The cap of 999.99 holds for
    // both weighted methods, and the three decimals of GradepointAverage then make seven
    // characters, of which six fit the field.
    RecordingPrompter p;
    ClassBook book = makeBook(30, WeightedAverage);
    column(book, 0, 1);
    addStudent(book, {"  2000"});
    EXPECT_EQ(averageOf(book, p), "999.99");
    book.settings.method = GradepointAverage;
    EXPECT_EQ(averageOf(book, p), "999.99") << "999.990 cut to six characters";
    // No cap on total points: a result of 100000 or more loses its tail.
    book.settings.method = TotalPoints;
    // Column 0 is redefined with 200000 points, so the result is 150000 / 200000 * 200000. It
    // prints as 150000.0 and loses its last two characters.
    column(book, 0, 200000);
    book.roster.putScore(0, 0, "150000");
    EXPECT_EQ(averageOf(book, p), "150000");
}

TEST(ComputeAverages, ZeroPointColumnStopsAWeightedComputation)
{
    RecordingPrompter p;
    ClassBook book = makeBook(30, WeightedAverage);
    column(book, 0, 100);
    column(book, 1, 0);
    addStudent(book, {"     *", "    50"}, "A", "old");  // ends its scan before the sums
    addStudent(book, {"    90", "     X"}, "B", "old");  // reaches the sums: the test is made for X too
    addStudent(book, {"    80", "    50"}, "C", "old");
    book.settings.averageScale = 77.0;
    EXPECT_EQ(ComputeAverages(book, ColumnsInUse(book), p), 1);
    ASSERT_EQ(p.messages, std::vector<std::string>{"Total points too low on score 2."});
    EXPECT_EQ(book.roster.getAverage(0), "     *");
    EXPECT_EQ(book.roster.getAverage(1), "old");
    EXPECT_EQ(book.roster.getAverage(2), "old");
    EXPECT_EQ(book.settings.averageScale, 77.0);

    // The total-points methods make no such test.
    p.messages.clear();
    book.settings.method = TotalPoints;
    EXPECT_EQ(ComputeAverages(book, ColumnsInUse(book), p), 1);
    EXPECT_TRUE(p.messages.empty());
    EXPECT_EQ(book.roster.getAverage(2), " 130.0");
}

TEST(ComputeAverages, NoScoresEmptiesEveryAverage)
{
    RecordingPrompter p;
    ClassBook book = makeBook(30, TotalPoints);
    addStudent(book, {}, "A", "  50.0");
    addStudent(book, {"      "}, "B", "   err");
    book.settings.averageScale = 150.0;
    EXPECT_EQ(ComputeAverages(book, ColumnsInUse(book), p), 0);
    EXPECT_EQ(book.roster.getAverage(0), "");
    EXPECT_EQ(book.roster.getAverage(1), "");
    ASSERT_EQ(p.statuses.size(), 1u);
    EXPECT_EQ(p.statuses[0].first, "No Scores!");
    EXPECT_EQ(p.statuses[0].second, StatusKind::Alert);
    EXPECT_EQ(book.settings.averageScale, 150.0);

    // The command marks the book changed all the same.
    EXPECT_EQ(computeAverageCommand(book, p), 1);
    EXPECT_EQ(book.changed, 1);
}

TEST(ComputeAverages, FullScaleOfAClassWithoutStudents)
{
    RecordingPrompter p;
    ColumnSelection one(30, 0);
    one[0] = 1;
    const std::pair<std::int16_t, double> cases[] = {
        {WeightedAverage, 100.0}, {TotalPoints, -1.0}, {NormalizedTotalPoints, 100.0}, {GradepointAverage, 4.25}};
    for (auto [method, scale] : cases) {
        ClassBook book = makeBook(30, method);
        book.letterGrades.topGradeIsAPlus = 1;
        book.settings.averageScale = 55.0;
        EXPECT_EQ(ComputeAverages(book, one, p), 1);
        EXPECT_EQ(book.settings.averageScale, scale) << "method " << method;
    }
    // A student whose every cell is excluded reaches the sums: the full total
    // still counts, though the average is an error.
    ClassBook book = makeBook(30, TotalPoints);
    column(book, 0, 50);
    column(book, 1, 100);
    addStudent(book, {"     x", "     X"});
    EXPECT_EQ(averageOf(book, p), "   err");
    EXPECT_EQ(book.settings.averageScale, 150.0);
}

// An independent check: a random class of 2000 students averaged again by a
// plain double-precision formula. The texts must agree to the printed digit
// except where the reference value lies so close to a rounding boundary of the
// printed digits that single-precision sums could fall on the other side: within
// (2n + 4) units of single-precision roundoff of it, n being the number of terms
// summed (each term's inputs are rounded once, every addition once, the result
// once). Those rows are skipped and counted.
TEST(ComputeAverages, AgreesWithADoublePrecisionReferenceOnARandomClass)
{
    constexpr int kColumns = 30;
    constexpr int kStudents = 2000;
    enum Kind { Value, Excluded, Dropped, Blank, Star };
    struct Cell { Kind kind; double value; };

    std::mt19937 rng(20260322);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    ClassBook book = makeBook(kColumns, TotalPoints);
    const double pointChoices[] = {10, 12.5, 20, 25, 50, 100};
    const double weightChoices[] = {0.5, 1, 1, 2, 3};
    for (int k = 0; k < kColumns; ++k) {
        bool letter = uniform(0, 4) == 0;
        column(book, k, pointChoices[uniform(0, 5)], weightChoices[uniform(0, 4)], letter ? "Let" : "Num");
    }
    std::vector<std::vector<Cell>> cells(kStudents, std::vector<Cell>(kColumns));
    char text[32];
    for (int i = 0; i < kStudents; ++i) {
        StudentRecord r(kColumns);
        for (int k = 0; k < kColumns; ++k) {
            const ScoreInfo& info = book.columns()[static_cast<std::size_t>(k)];
            int roll = uniform(0, 999);
            Cell& c = cells[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)];
            if (roll < 1) {
                c = {Blank, 0};
                r.setScore(k, "      ");
            } else if (roll < 2) {
                c = {Star, 0};
                r.setScore(k, "     *");
            } else if (roll < 40) {
                c = {Excluded, 0};
                r.setScore(k, roll % 2 ? "     x" : "     X");
            } else if (roll < 80) {
                c = {Dropped, 0};
                r.setScore(k, roll % 2 ? "  L=42" : "  H=97");
            } else if (info.averagesAsLetters()) {
                int grade = uniform(0, 12);
                std::string name(kLetterGradeNames[static_cast<std::size_t>(grade)]);
                c = {Value, static_cast<double>(book.letterGrades.points[static_cast<std::size_t>(grade)])};
                r.setScore(k, "    " + name + (name.size() == 1 ? " " : ""));
            } else {
                // 0 to 105 percent of the points, with 0, 1 or 2 decimals.
                int decimals = uniform(0, 2);
                double scale = std::pow(10.0, decimals);
                double top = info.points * 1.05 * scale;
                double value = std::floor(std::uniform_real_distribution<double>(0, top)(rng)) / scale;
                std::snprintf(text, sizeof text, "%6.*f", decimals, value);
                c = {Value, value};
                r.setScore(k, text);
            }
        }
        book.roster.appendRow(r.bytes());
    }

    const double G = TopGradePoints(book.letterGrades);
    const double unit = std::ldexp(1.0, -24);
    for (std::int16_t method : {WeightedAverage, TotalPoints, NormalizedTotalPoints, GradepointAverage}) {
        book.settings.method = method;
        RecordingPrompter p;
        ASSERT_EQ(ComputeAverages(book, ColumnsInUse(book), p), 1);
        ASSERT_TRUE(p.messages.empty());
        int compared = 0;
        int skipped = 0;
        double maxT = -1;
        for (int i = 0; i < kStudents; ++i) {
            std::string expected;
            double a = 0, w = 0, s = 0, counted = 0, total = 0;
            for (int k = 0; k < kColumns && expected.empty(); ++k) {
                const Cell& c = cells[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)];
                const ScoreInfo& info = book.columns()[static_cast<std::size_t>(k)];
                const double points = info.averagesAsLetters() ? G : info.points;
                if (c.kind == Blank) expected = "   err";
                if (c.kind == Star) expected = "     *";
                if (c.kind == Value) {
                    a += info.weight * c.value / points;
                    w += info.weight;
                    s += c.value;
                    counted += points;
                }
                if (c.kind != Dropped) total += points;
            }
            double r = 0;
            const char* format = "%6.1f";
            if (expected.empty() && (w == 0 || counted == 0)) expected = "   err";
            if (expected.empty()) {
                if (method == WeightedAverage || method == GradepointAverage) {
                    r = std::min(999.99, a / w * (method == WeightedAverage ? 100.0 : G));
                    format = method == WeightedAverage ? "%6.2f" : "%6.3f";
                } else {
                    maxT = std::max(maxT, total);
                    r = s / counted * (method == TotalPoints ? total : 100.0);
                }
                std::snprintf(text, sizeof text, format, r);
                expected.assign(text, std::min<std::size_t>(6, std::strlen(text)));
                // Skip a reference that lies within a hair of a printed-digit boundary.
                const double step = method == WeightedAverage ? 0.01 : method == GradepointAverage ? 0.001 : 0.1;
                const double hair = (2 * kColumns + 4) * unit * std::fabs(r);
                const double fromBoundary = std::fabs(std::fmod(std::fabs(r), step) - step / 2);
                if (fromBoundary <= hair) {
                    ++skipped;
                    continue;
                }
            }
            ++compared;
            EXPECT_EQ(book.roster.getAverage(i), expected) << "student " << i << " method " << method << " r " << r;
        }
        EXPECT_LT(skipped, kStudents / 10) << "method " << method;
        EXPECT_GT(compared, kStudents * 9 / 10) << "method " << method;
        if (method == TotalPoints) {
            EXPECT_FLOAT_EQ(static_cast<float>(book.settings.averageScale), static_cast<float>(maxT));
        }
        std::printf("method %d: %d compared, %d skipped near a printed-digit boundary\n", method, compared, skipped);
    }
}

}  // namespace
}  // namespace tql::core
