#pragma once
// "Distributions" (Stats menu, Alt-D, command 204): the screen
// "[ Normalized Distributions ]" shows the statistics and the histogram of the
// average column and then, page by page, of every score column that holds
// entries (core/statistics.hpp), as thirteen lines of text; Next and Prev turn
// the pages, Print sends the page shown to the print channel, Exit (or Esc)
// closes the screen. Every page printed while the screen is open goes into one
// print job, closed when the screen closes.
//
// Opened from the student data box the screen names that student and shows
// the student's own value beside the statistics ("Score:", as a percentage of
// the column's full scale when it reads as a number).
//
//   showDistributions(app);           // command 204: no student
//   showDistributions(app, student);  // the data box's Alt-D, a roster index

#include <array>
#include <string>
#include <string_view>

#include "core/classbook.hpp"
#include "core/score_values.hpp"
#include "core/statistics.hpp"

namespace tql::ui {

class App;

namespace distribution {
inline constexpr int kLines = 13;  // the lines of a page, 0 to 12
// The first of the chart's lines, its base line and its scale line.
inline constexpr int kChartTop = 5;
inline constexpr int kBaseLine = 11;
inline constexpr int kScaleLine = 12;
}  // namespace distribution

// One page: the column it describes (0..ncols-1 a score column, ncols the
// average column), the student it names (a roster index, or -1) and its text.
struct DistributionPage {
    int column = 0;
    int student = -1;
    std::array<std::string, distribution::kLines> lines;
};

// The page's lines from the column's statistics: the heading (the column, and
// the student with the student's score), mean, std dev, median and the counts,
// then the chart of the histogram with its bars and its scale.
void fillDistributionPage(const core::ClassBook& book, const core::ColumnStatistics& stats, DistributionPage& page);

// The column of the page after (direction 1) or before (-1) the page of
// `column`: the average column (ncols) leads to the first or last column in
// use, a score column to the next or previous one in use, and past the last
// or first of them the pages come back to the average column.
int nextDistributionColumn(const core::ColumnSelection& inUse, int column, int direction);

// A line of the chart as a printer without line-drawing characters prints it:
// each chart line is printed twice, as its upper and its lower half, which
// doubles the chart's height.
std::string chartLineForPrinter(std::string_view line, bool upperHalf);

// The screen; the first page is the average column's. Returns 1.
int showDistributions(App& app, int student = -1);

}  // namespace tql::ui
