/*
 * Turns the texts of one column into percentages and summary figures, and rewrites the average
 * column as distances from the class mean. The statistics path reads each row once, collects
 * accepted values, sorts them, and derives the figures, the bucket counts and finally the drawn
 * heights from that list. The z-score path reads all averages before building one change, because
 * each new text depends on the mean and deviation of the old ones.
 */
#include "core/statistics.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/change.hpp"
#include "core/score_values.hpp"
#include "core/student_record.hpp"

namespace tql::core {

namespace {

// Fits the bars into 12 steps while keeping each nonempty bucket visible. A count above 1 is first
// lowered by one, so counts of 1 and 2 both draw as 1. If the largest count is 30, it becomes 29,
// the unit is 29 / 12 + 1 = 3, and the bar is 29 / 3 + 1 = 10 high.
void scaleForDisplay(ColumnStatistics& st)
{
    int largest = 0;
    for (int b = 0; b < st.buckets; ++b) {
        int c = st.counts[static_cast<std::size_t>(b)];
        st.histogram[static_cast<std::size_t>(b)] = c > 1 ? c - 1 : c;
        largest = std::max(largest, st.histogram[static_cast<std::size_t>(b)]);
    }
    st.scaleUnit = 1;
    if (largest <= 12) return;
    st.scaleUnit = largest / 12 + 1;
    for (int b = 0; b < st.buckets; ++b) {
        int& c = st.histogram[static_cast<std::size_t>(b)];
        if (c != 0) c = c / st.scaleUnit + 1;
    }
}

}  // namespace

// Works on a local result and moves it to out only at the end, so a rejected column leaves the
// caller's object untouched.
int ComputeColumnStatistics(const ClassBook& book, int column, ColumnStatistics& out)
{
    const int ncols = book.columnCount();
    if (column < 0 || column > ncols) return -1;
    const RosterGrid& roster = book.roster;
    const bool averageColumn = column == ncols;
    const ScoreInfo* info = averageColumn ? nullptr : book.column(column);

    ColumnStatistics st;
    st.column = column;
    st.letter = info && info->isLetterColumn();
    st.buckets = st.letter ? kLetterBuckets : kScoreBuckets;
    if (averageColumn) {
        double scale = book.settings.averageScale;
        st.fullScale = static_cast<float>(std::fabs(scale) < 0.01 ? 0.01 : scale);
    } else {
        st.fullScale = st.letter ? TopGradePoints(book.letterGrades) : static_cast<float>(info->points);
    }
    const float fullScale = st.fullScale;
    // The value of one percent. Its lower limit keeps the division below finite when the full
    // scale is zero.
    float unit = fullScale / 100.0f;
    if (unit < 0.001f) unit = 0.001f;

    const int rows = std::max(0, roster.count());
    st.values.reserve(static_cast<std::size_t>(rows));
    // A row can hold fewer cells than the book has columns; such a column is read as empty text
    // rather than beyond the row's end.
    const bool cellInRow = !averageColumn && column < roster.columns();
    for (int i = 0; i < rows; ++i) {
        auto row = roster.row(i);
        std::string_view text = averageColumn ? fieldText(row, record::kAverage)
                                : cellInRow   ? fieldText(row, record::score(column))
                                              : std::string_view{};
        float value = 0.0f;
        int grade = 0;
        if (st.letter) {
            if (!ParseLetterGrade(text, grade)) {
                ++st.unreadable;
                continue;
            }
            // On the A scale an A+ is worth an A, so nothing lies above full marks.
            int valued = grade == 0 && !book.letterGrades.topGradeIsAPlus ? 1 : grade;
            value = book.letterGrades.points[static_cast<std::size_t>(valued)];
        } else if (!readNumber(text, value)) {
            ++st.unreadable;
            continue;
        }
        // A value above full scale is only counted; it enters neither the mean and median nor the
        // buckets.
        if (value > fullScale) {
            ++st.above;
            continue;
        }
        st.values.push_back(value / unit);
        // Grade 0 is A+ and 12 is F, so the index is reversed to put F first. It uses grade, not
        // valued, so an A+ keeps its own bucket even when it is worth an A.
        if (st.letter) ++st.counts[static_cast<std::size_t>(kLetterBuckets - 1 - grade)];
    }
    // Both the median and the early break in the bucket loop rely on ascending order.
    std::sort(st.values.begin(), st.values.end());

    const std::size_t n = st.values.size();
    st.shown = static_cast<int>(n);
    if (n > 0) {
        // Summed in double: the variance is a difference of two near-equal terms.
        double sum = 0.0;
        double squares = 0.0;
        for (float v : st.values) {
            // Values of zero or less add nothing here but still count in n, so they pull the mean
            // down.
            if (v > 0.0f) {
                sum += v;
                squares += static_cast<double>(v) * v;
            }
        }
        const double mean = sum / static_cast<double>(n);
        // Rounding can leave equal values a hair below zero variance.
        const double variance = std::max(0.0, squares / static_cast<double>(n) - mean * mean);
        st.mean = static_cast<float>(mean);
        st.stdDev = static_cast<float>(std::sqrt(variance));
        st.median = n % 2 ? st.values[(n - 1) / 2] : (st.values[n / 2 - 1] + st.values[n / 2]) / 2.0f;
    }

    if (st.letter) {
        st.zeros = 0;
        st.total = st.shown + st.unreadable;
    } else {
        st.zeros = static_cast<int>(std::count_if(st.values.begin(), st.values.end(), [](float v) { return v <= 0.0f; }));
        st.total = st.shown + st.zeros + st.above + st.unreadable;
        for (float v : st.values) {
            if (static_cast<double>(v) < 0.0001) continue;
            if (static_cast<double>(v) >= 100.0001) break;
            // (5b, 5b + 5], with a little tolerance at the top of each bucket.
            int b = static_cast<int>((static_cast<double>(v) - 0.0001) / 5.0);
            if (b >= 0 && b < kScoreBuckets) ++st.counts[static_cast<std::size_t>(b)];
        }
    }
    st.errors = st.unreadable + st.above + st.zeros;
    scaleForDisplay(st);
    out = std::move(st);
    return 1;
}

int ComputeZScores(ClassBook& book, Prompter& prompter)
{
    const RosterGrid& roster = book.roster;
    const int rows = std::max(0, roster.count());
    std::vector<double> averages(static_cast<std::size_t>(rows));
    std::vector<bool> readable(static_cast<std::size_t>(rows));
    double sum = 0.0;
    double squares = 0.0;
    int n = 0;
    for (int i = 0; i < rows; ++i) {
        double x = 0.0;
        if (!readNumber(fieldText(roster.row(i), record::kAverage), x)) continue;
        averages[static_cast<std::size_t>(i)] = x;
        readable[static_cast<std::size_t>(i)] = true;
        sum += x;
        squares += x * x;
        ++n;
    }
    const double mean = n ? sum / n : 0.0;
    const double variance = n ? squares / n - mean * mean : 0.0;
    // Catches a single average or nearly equal ones, and a variance rounded below zero, before the
    // square root and the division.
    if (n == 0 || variance < 0.001) {
        prompter.alertTone();
        return -1;
    }
    const double stdDev = std::sqrt(variance);
    ChangeBuilder change(book, "Z-scores");
    change.reserve(static_cast<std::size_t>(rows));
    char text[64];
    for (int i = 0; i < rows; ++i) {
        if (readable[static_cast<std::size_t>(i)]) {
            // With mean 75 and deviation 8, an average of 85 becomes " 1.250".
            std::snprintf(text, sizeof text, "%6.3f", (averages[static_cast<std::size_t>(i)] - mean) / stdDev);
            change.setField(i, record::kAverage, text);
        } else {
            bool starred = fieldText(roster.row(i), record::kAverage).find('*') != std::string_view::npos;
            change.setField(i, record::kAverage, starred ? "     *" : "   err");
        }
    }
    book.apply(change.take());
    return 1;
}

// After a result of 1 nothing is marked here, so that case relies on the change already applied to
// the book.
int zScoresCommand(ClassBook& book, Prompter& prompter)
{
    int result = ComputeZScores(book, prompter);
    // Marked also when there was nothing to figure.
    if (result != 1) book.markChanged();
    return result;
}

}  // namespace tql::core
