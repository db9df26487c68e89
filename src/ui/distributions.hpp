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

// Prints the page into the channel's job: the first page printed opens it
// (an open channel answers open() at once, asking nothing) and every page
// ends with the job suspended, so that the pages printed while the screen is
// open go into one job, which the screen closes. With the printer's
// graphicsCharacters the chart goes as it is shown; without, each chart line
// is printed as its two halves. A line that fails ends the page and closes
// the job: the next page opens a new one. 1 printed, 0 the job did not open,
// -1 a line failed.
template <class Channel>
int printDistributionPage(Channel& channel, const DistributionPage& page)
{
    if (channel.open() != 1) return 0;
    bool ok = true;
    auto line = [&](std::string_view text) { ok = ok && channel.writeLine(text) == 1; };
    auto blank = [&](int n) {
        if (ok) channel.blankLines(n);
    };
    const bool graphics = channel.graphicsCharacters != 0;
    blank(5);
    line(graphics ? "     Distribution" : "Distribution");
    blank(2);
    for (int i = 0; i < 2; ++i) line(page.lines[static_cast<std::size_t>(i)]);
    blank(2);
    for (int i = 2; i < distribution::kChartTop; ++i) line(page.lines[static_cast<std::size_t>(i)]);
    blank(2);
    for (int i = distribution::kChartTop; i <= distribution::kBaseLine; ++i) {
        const std::string& chart = page.lines[static_cast<std::size_t>(i)];
        if (graphics) {
            line(chart);
        } else {
            line(chartLineForPrinter(chart, true));
            line(chartLineForPrinter(chart, false));
        }
    }
    line(page.lines[distribution::kScaleLine]);
    if (!ok) {
        channel.close();
        return -1;
    }
    channel.newPage(1);
    channel.suspend();
    return 1;
}

// The screen; the first page is the average column's. Returns 1.
int showDistributions(App& app, int student = -1);

}  // namespace tql::ui
