#pragma once
// How the class did on one column: values as percentages of the column's full
// scale, mean, standard deviation, median, counts and histogram; and z scores,
// which replace every average by its distance from the class mean.

#include <array>
#include <vector>

#include "core/classbook.hpp"
#include "core/prompter.hpp"

namespace tql::core {

inline constexpr int kScoreBuckets = 20;   // 5 percent each
inline constexpr int kLetterBuckets = 13;  // F, D-, D, D+, ... A, A+

struct ColumnStatistics {
    int column = 0;        // 0..ncols-1 a score column, ncols the average column
    bool letter = false;   // a letter column: 13 buckets, no zeros
    float fullScale = 0;   // M: what 100 percent stands for
    std::vector<float> values;  // the accepted values as percentages of M, ascending
    int shown = 0;         // accepted values
    int unreadable = 0;    // rows whose text does not read
    int above = 0;         // rows whose value exceeds M
    int zeros = 0;         // accepted values of 0 or less (never for letter columns)
    int total = 0;
    int errors = 0;        // unreadable + above + zeros, as shown beside "Error:"
    float mean = 0;        // over every accepted value; values of 0 or less add nothing
    float stdDev = 0;
    float median = 0;
    int buckets = kScoreBuckets;                // 20 or 13
    std::array<int, kScoreBuckets> counts{};    // values per bucket
    std::array<int, kScoreBuckets> histogram{}; // the counts as drawn, after display scaling
    int scaleUnit = 1;     // v: the count one step of the drawn height stands for

    // A value as a percentage of M; a full scale of (nearly) 0 counts as
    // 0.1, as the values above are figured, so no page shows inf or nan.
    double percentOf(double value) const
    {
        const double unit = static_cast<double>(fullScale) / 100.0;
        return value / (unit < 0.001 ? 0.001 : unit);
    }
};

// 1 with the statistics of the column in out; -1 for a column outside 0..ncols.
// Every student counts: the values are not limited in number.
int ComputeColumnStatistics(const ClassBook& book, int column, ColumnStatistics& out);

// Replaces every average by its z score ("%6.3f"), an unreadable one by
// "     *" when it holds '*', else "   err". When no average reads, or their
// variance is below 0.001, sounds the alert tone and changes nothing: -1.
// 1 when the averages were replaced. averageScale is left alone.
int ComputeZScores(ClassBook& book, Prompter& prompter);

// "Z scores", all but the grid copy: ComputeZScores, then the book marked
// changed whatever the result. Returns that result.
int zScoresCommand(ClassBook& book, Prompter& prompter);

}  // namespace tql::core
