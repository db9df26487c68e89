/*
 * Checks the statistics of a score column or of the average column, and the command that turns
 * averages into z-scores. Scores are first converted to percent of the column's full scale; mean,
 * deviation, median and histogram are then expected on that scale. Most tests build a small class,
 * compute once and compare the resulting structure, including the separate tallies of zeros,
 * scores above full marks and unreadable cells. The z-score tests instead look at the averages
 * written back, the changed flag and the tone.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/statistics.hpp"
#include "grading_fixture.hpp"

namespace tql::core {
namespace {

using testing::addStudent;
using testing::column;
using testing::makeBook;
using testing::RecordingPrompter;

// Compares results as printed text, which rounds them and so avoids exact float comparison. The
// cast matches what printf's variadic arguments expect for %f.
std::string shown(const char* format, float value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, static_cast<double>(value));
    return text;
}

ColumnStatistics statsOf(const ClassBook& book, int k)
{
    ColumnStatistics st;
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot be
    // used in a function that returns one.
    EXPECT_EQ(ComputeColumnStatistics(book, k, st), 1);
    return st;
}

ClassBook scoresBook(std::initializer_list<const char*> cells, double points = 100)
{
    ClassBook book = makeBook(30);
    column(book, 0, points);
    for (const char* c : cells) addStudent(book, {c});
    return book;
}

TEST(ColumnStatistics, NumericColumnMeanDeviationMedianAndCounts)
{
    ColumnStatistics st = statsOf(scoresBook({"    40", "    45", "    50", "      "}, 50), 0);
    EXPECT_EQ(st.fullScale, 50.0f);
    // With 50 points as full scale, 40, 45 and 50 become 80, 90 and 100 percent. The blank cell is
    // left out and counted as an error.
    EXPECT_EQ(st.values, (std::vector<float>{80, 90, 100}));
    EXPECT_EQ(st.shown, 3);
    EXPECT_EQ(st.errors, 1);
    EXPECT_EQ(st.total, 4);
    EXPECT_EQ(shown("%6.2f", st.mean), " 90.00");
    EXPECT_EQ(shown("%6.2f", st.median), " 90.00");
    // The deviation divides by the number of scores: the squares 100 + 0 + 100 over 3 give a root
    // of 8.16. Dividing by 2 would give 10.00.
    EXPECT_EQ(shown("%6.2f", st.stdDev), "  8.16");

    st = statsOf(scoresBook({"    70", "   100", "    80", "    90"}), 0);
    EXPECT_EQ(shown("%6.2f", st.median), " 85.00") << "even count: the middle two";
}

TEST(ColumnStatistics, ZerosAboveAndMarkersAreCountedApart)
{
    // A zero is accepted, counted as an error and once more in the total, and
    // lowers the mean through the divisor only. Extra credit is rejected.
    // Markers mean nothing here: such a cell is unreadable.
    ColumnStatistics st = statsOf(scoresBook({"     0", "    80", "   100", "   120", "  L=90", "     X"}), 0);
    EXPECT_EQ(st.shown, 3);
    EXPECT_EQ(st.zeros, 1);
    EXPECT_EQ(st.above, 1);
    EXPECT_EQ(st.unreadable, 2);
    EXPECT_EQ(st.errors, 4);
    // Six cells give a total of 7, since the zero is counted among the three shown and again by
    // itself. The mean is (0 + 80 + 100) / 3 = 60.
    EXPECT_EQ(st.total, 3 + 1 + 1 + 2);
    EXPECT_EQ(shown("%6.2f", st.mean), " 60.00");
    EXPECT_EQ(shown("%6.2f", st.median), " 80.00");
    int drawn = 0;
    for (int c : st.counts) drawn += c;
    EXPECT_EQ(drawn, 2) << "the zero is left out of the histogram";
}

TEST(ColumnStatistics, HistogramBucketsAndDisplayScaling)
{
    // Buckets are 5 percent wide and include their upper edge: 5 falls into bucket 0 but 5.01 into
    // bucket 1, and 100 still fits bucket 19.
    ColumnStatistics st = statsOf(scoresBook({"    90", "  90.5", "   100", "     5", "  5.01"}), 0);
    EXPECT_EQ(st.counts[17], 1) << "90 belongs to 85..90";
    EXPECT_EQ(st.counts[18], 1) << "90.5 to 90..95";
    EXPECT_EQ(st.counts[19], 1);
    EXPECT_EQ(st.counts[0], 1);
    EXPECT_EQ(st.counts[1], 1);

    // Counts 1 and 2 both draw as 1, 3 as 2.
    st = statsOf(scoresBook({"    12", "    32", "    33", "    52", "    53", "    54"}), 0);
    EXPECT_EQ(st.counts[2], 1);
    EXPECT_EQ(st.counts[6], 2);
    EXPECT_EQ(st.counts[10], 3);
    EXPECT_EQ(st.histogram[2], 1);
    EXPECT_EQ(st.histogram[6], 1);
    EXPECT_EQ(st.histogram[10], 2);
    EXPECT_EQ(st.scaleUnit, 1);

    // Past 12 the drawing is scaled: 30 lowered to 29, v = 29 / 12 + 1 = 3.
    ClassBook book = makeBook(30);
    for (int i = 0; i < 30; ++i) addStudent(book, {"    77"});
    addStudent(book, {"    20"});
    st = statsOf(book, 0);
    EXPECT_EQ(st.scaleUnit, 3);
    // Integer division: 29 / 3 is 9, plus 1 makes 10, which fits the height of 12. The single
    // score in bucket 3 still draws as 1 instead of vanishing, while an empty bucket stays 0.
    EXPECT_EQ(st.histogram[15], 29 / 3 + 1);
    EXPECT_EQ(st.histogram[3], 1);
    EXPECT_EQ(st.histogram[4], 0);
}

TEST(ColumnStatistics, LetterColumnOnTheAScale)
{
    ClassBook book = makeBook(30);
    column(book, 0, 100, 1, "Let");
    for (const char* c : {"    A+", "    A ", "    B ", "    F ", "     X"}) addStudent(book, {c});
    ColumnStatistics st = statsOf(book, 0);
    EXPECT_TRUE(st.letter);
    EXPECT_EQ(st.buckets, 13);
    EXPECT_EQ(st.fullScale, 4.0f);
    // Values are sorted. F is 0, B is 3 of 4 points or 75 percent, and A+ is held to the 4 points
    // of an A. The "X" cell is the one error in the total of 5.
    EXPECT_EQ(st.values, (std::vector<float>{0, 75, 100, 100})) << "A+ valued as A, nothing above full marks";
    EXPECT_EQ(st.counts[12], 1) << "still counted as A+";
    EXPECT_EQ(st.counts[11], 1);
    EXPECT_EQ(st.counts[8], 1);
    EXPECT_EQ(st.counts[0], 1);
    EXPECT_EQ(st.zeros, 0) << "an F is no zero in a letter column";
    EXPECT_EQ(st.total, 5);
    EXPECT_EQ(st.errors, 1);

    book.letterGrades.topGradeIsAPlus = 1;
    st = statsOf(book, 0);
    // With this setting A+ itself is full marks, so 4.25 of 4.25 gives 100 percent.
    EXPECT_EQ(st.fullScale, 4.25f);
    EXPECT_EQ(st.values.back(), 100.0f);
}

TEST(ColumnStatistics, AverageColumnAndColumnRange)
{
    ClassBook book = makeBook(30);
    book.settings.averageScale = 150.0;
    for (const char* a : {" 120.0", "   err", "     *", "  75.0"}) addStudent(book, {}, "S", a);
    // The index equal to the column count selects the averages, so valid numbers here run from 0
    // to 30. On a scale of 150, 120 becomes 80 percent and 75 becomes 50.
    ColumnStatistics st = statsOf(book, 30);
    EXPECT_FALSE(st.letter);
    EXPECT_EQ(st.values, (std::vector<float>{50, 80}));
    EXPECT_EQ(st.unreadable, 2);
    book.settings.averageScale = 0.0;
    // A scale of zero is replaced by a small positive one, which keeps the conversion to percent
    // from dividing by zero.
    EXPECT_EQ(statsOf(book, 30).fullScale, 0.01f);
    ColumnStatistics unused;
    EXPECT_EQ(ComputeColumnStatistics(book, -1, unused), -1);
    EXPECT_EQ(ComputeColumnStatistics(book, 31, unused), -1);
}

TEST(ColumnStatistics, EveryStudentOfALargeClassCounts)
{
    // Well past 400 students.
    ClassBook book = makeBook(30);
    for (int i = 0; i < 2000; ++i) addStudent(book, {i < 1000 ? " 33.33" : " 66.66"});
    ColumnStatistics st = statsOf(book, 0);
    EXPECT_EQ(st.shown, 2000);
    EXPECT_EQ(st.values.size(), 2000u);
    EXPECT_NEAR(st.mean, 49.995f, 1e-3f);
    // Half the class lies 16.665 below the mean and half as far above, so that is also the
    // deviation. The median is the mean of the two middle values, one from each half.
    EXPECT_NEAR(st.stdDev, 16.665f, 1e-3f);
    EXPECT_NEAR(st.median, 49.995f, 1e-3f);

    ClassBook same = makeBook(30);
    for (int i = 0; i < 2000; ++i) addStudent(same, {" 33.33"});
    st = statsOf(same, 0);
    // For equal scores the variance can come out slightly below zero through rounding, and the
    // square root of a negative number is NaN.
    EXPECT_EQ(shown("%6.2f", st.stdDev), "  0.00") << "rounding must not make it NaN";
}

TEST(ZScores, ReplaceEveryAverage)
{
    RecordingPrompter p;
    ClassBook book = makeBook(30);
    for (const char* a : {"  70.0", "  80.0", "  90.0", "   err", "     *", "", "bad*"}) addStudent(book, {}, "S", a);
    book.settings.averageScale = 123.0;
    book.changed = 0;
    EXPECT_EQ(zScoresCommand(book, p), 1);
    // The readable averages 70, 80 and 90 have mean 80 and deviation 8.165, so 10 / 8.165 gives
    // 1.225. Texts without a number are rewritten as well: those with a '*' become a lone star,
    // and the others, the empty one included, become "err".
    const char* expected[] = {"-1.225", " 0.000", " 1.225", "   err", "     *", "   err", "     *"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(book.roster.getAverage(i), expected[i]) << i;
    EXPECT_EQ(p.tones, 0);
    EXPECT_EQ(book.changed, 1);
    EXPECT_EQ(book.settings.averageScale, 123.0);
}

TEST(ZScores, NoSpreadSoundsTheToneAndChangesNothing)
{
    // Two ways to have no spread: equal averages, whose deviation of zero cannot be divided by,
    // and no readable average at all. In both the texts must stay as stored; even the empty one is
    // not turned into "err".
    for (auto averages : {std::vector<const char*>{"  80.0", "  80.0", "   err"}, std::vector<const char*>{"   err", ""}}) {
        RecordingPrompter p;
        ClassBook book = makeBook(30);
        for (const char* a : averages) addStudent(book, {}, "S", a);
        book.changed = 0;
        EXPECT_EQ(zScoresCommand(book, p), -1);
        EXPECT_EQ(p.tones, 1);
        for (int i = 0; i < static_cast<int>(averages.size()); ++i) EXPECT_EQ(book.roster.getAverage(i), averages[static_cast<std::size_t>(i)]);
        EXPECT_EQ(book.changed, 1) << "marked changed whatever the result";
    }
}

}  // namespace
}  // namespace tql::core
