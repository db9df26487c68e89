/*
 * Lays out a column's statistics and histogram as thirteen text lines and runs the screen that
 * shows, turns and prints them. Each pass of the loop in showDistributions computes the statistics
 * of page.column, fills the page from them and copies its lines into the form's fields. Next and
 * Prev only change page.column, so the following pass does the redrawing. Printing uses the page
 * as last filled, and the job it opens outlives single pages until the screen ends.
 */
#include "ui/distributions.hpp"

#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

#include "core/text.hpp"
#include "print/print_channel.hpp"
#include "tui/form.hpp"
#include "tui/screen.hpp"
#include "tui/text_util.hpp"
#include "ui/app.hpp"
#include "ui/roster_sync.hpp"

namespace tql::ui {

namespace {

using distribution::kBaseLine;
using distribution::kChartTop;
using distribution::kLines;
using distribution::kScaleLine;

using namespace tui::cp437;
constexpr char kRule = kHorizontal;

// The two charts: 20 buckets of 5 percent, or the 13 letter grades F to A+.
struct ChartShape {
    int buckets;
    int stride;  // character positions per bucket, its divider included
    const char* scale;
};
// The scale's numbers start under the dividers: 0 at position 3, 10 two buckets on at 3 + 2 * 3 =
// 9. The 100 is centred under the right edge at 63.
constexpr ChartShape kScoreChart{core::kScoreBuckets, 3,
                                 "   0     10    20    30    40    50    60    70    80    90   100"};
// Each mark sits in the middle of its four-position bucket: F at 5, D- at 9, D at 13. The blank
// after each \xB3 also ends the escape; a letter such as F directly behind it would be read as
// another hex digit.
constexpr ChartShape kLetterChart{core::kLetterBuckets, 4,
                                  "   \xB3 F \xB3 -   D   + \xB3 -   C   + \xB3 -   B   + \xB3 -   A   + \xB3   "};
// Three blanks and the left border come before it in every chart line built by fillChart; a change
// to that prefix must be made here too.
constexpr int kChartLeft = 4;  // the first bucket's first position

void fillChart(const core::ColumnStatistics& stats, DistributionPage& page)
{
    const ChartShape& shape = stats.letter ? kLetterChart : kScoreChart;
    const int v = stats.scaleUnit;
    // One less than the full width, because the last bucket's divider is the right border: 20 * 3
    // - 1 = 59 for scores, 13 * 4 - 1 = 51 for letters.
    const std::string rule(static_cast<std::size_t>(shape.buckets * shape.stride - 1), kRule);
    page.lines[kChartTop] = std::string("   ") + kTopLeft + rule + kTopTee + core::format("%3d", 12 * v);
    // A text line is two half-lines high, so labels fall by 2 * v per line. With v = 1 they read
    // 12 at the top, then 10 down to 2; the base line would be 0 and carries no label.
    for (int k = 1; k < kBaseLine - kChartTop; ++k)
        page.lines[static_cast<std::size_t>(kChartTop + k)] =
            std::string("   ") + kLeftTee + rule + kCross + core::format("%3d", (12 - 2 * k) * v);
    std::string base = std::string("   ") + kLeftTee;
    for (int b = 0; b < shape.buckets; ++b) {
        base.append(static_cast<std::size_t>(shape.stride - 1), kRule);
        base += b + 1 < shape.buckets ? kTopTee : kRightTee;
    }
    page.lines[kBaseLine] = base + "   ";
    page.lines[kScaleLine] = shape.scale;

    // A bar of height c rises c half-lines above the middle of the base line.
    for (int b = 0; b < shape.buckets; ++b) {
        const int c = stats.histogram[static_cast<std::size_t>(b)];
        const auto from = static_cast<std::size_t>(kChartLeft + shape.stride * b);
        const auto width = static_cast<std::size_t>(shape.stride - 1);
        // The first half-line of a bar is the upper half of the base line itself, so a count of 1
        // shows here and nowhere else. Replacing only width characters keeps the divider and the
        // line's length.
        if (c > 0) page.lines[kBaseLine].replace(from, width, width, kUpperHalf);
        for (int k = 1; k <= kBaseLine - kChartTop; ++k) {
            if (c <= 2 * k - 1) break;
            page.lines[static_cast<std::size_t>(kBaseLine - k)].replace(from, width, width,
                                                                        c > 2 * k ? kFullBlock : kLowerHalf);
        }
    }
}

// The student's value in the column: a number as a percentage of the full
// scale, anything else (a letter grade, a marker) as it stands.
std::string scoreOf(const core::ClassBook& book, const core::ColumnStatistics& stats, int student)
{
    // The index one past the last score column stands for the average, which the roster keeps
    // apart from the scores.
    const bool average = stats.column == book.columnCount();
    std::string text = average ? book.roster.getAverage(student) : book.roster.getScore(student, stats.column);
    double value = 0.0;
    if (core::readNumber(text, value)) text = core::format("%6.2f", stats.percentOf(value));
    return text;
}

std::string trailingTrimmed(std::string_view text)
{
    const std::size_t end = text.find_last_not_of(' ');
    return std::string(end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1));
}

// ---------------------------------------------------------------- printing

// The job the screen's pages went into ends with the screen.
class JobEndsWithScreen {
public:
    explicit JobEndsWithScreen(print::PrintChannel& channel) : channel_(channel) {}
    ~JobEndsWithScreen() { close(); }
    JobEndsWithScreen(const JobEndsWithScreen&) = delete;
    JobEndsWithScreen& operator=(const JobEndsWithScreen&) = delete;

    // Does nothing on a channel that is already closed, as when no page was printed, so the
    // explicit call and the destructor can both run.
    void close()
    {
        if (channel_.destination() != print::Closed) channel_.close();
    }

private:
    print::PrintChannel& channel_;
};

constexpr int kNext = 1;
constexpr int kPrev = 2;
constexpr int kPrint = 3;
constexpr int kExit = 4;

// Room for the widest chart line, the score chart's: 3 + 1 + 59 + 1 + 3 = 67 characters.
constexpr int kLineWidth = 70;

// The page's lines in the window, the buttons below them.
constexpr tui::DialogItem kDistributionItems[] = {
    tui::button("next_butt", 17, 6, "  Next  ", kNext),
    tui::button("prev_butt", 17, 22, "  Prev  ", kPrev),
    tui::button("print_butt", 17, 38, "  Print  ", kPrint),
    tui::button("exit_butt", 17, 55, "  Exit  ", kExit),
    tui::protectedField("FLD_line", 1, 0, kLineWidth),
    tui::protectedField("FLD_line", 2, 0, kLineWidth),
    tui::protectedField("FLD_line", 4, 0, kLineWidth),
    tui::protectedField("FLD_line", 5, 0, kLineWidth),
    tui::protectedField("FLD_line", 6, 0, kLineWidth),
    tui::protectedField("FLD_line", 8, 0, kLineWidth),
    tui::protectedField("FLD_line", 9, 0, kLineWidth),
    tui::protectedField("FLD_line", 10, 0, kLineWidth),
    tui::protectedField("FLD_line", 11, 0, kLineWidth),
    tui::protectedField("FLD_line", 12, 0, kLineWidth),
    tui::protectedField("FLD_line", 13, 0, kLineWidth),
    tui::protectedField("FLD_line", 14, 0, kLineWidth),
    tui::protectedField("FLD_line", 15, 0, kLineWidth),
};
// showDistributions indexes the line fields from 0 to kLines - 1, so a field missing from the
// table would be read past the end.
static_assert(std::size(kDistributionItems) == 4 + kLines);
constexpr tui::Dialog kDistributions{
    {2, 4, 18, 70}, "[ Normalized Distributions ]", tui::KeyConvention::Plain, kDistributionItems};

}  // namespace

// The caller sets page.student beforehand; page.column is taken from stats. All thirteen lines are
// rewritten, so one page object can serve column after column.
void fillDistributionPage(const core::ClassBook& book, const core::ColumnStatistics& stats, DistributionPage& page)
{
    page.column = stats.column;
    const bool average = stats.column == book.columnCount();
    // An index outside the roster gives a page without a name instead of a roster lookup.
    const bool named = page.student >= 0 && page.student < book.roster.count();
    const std::string name = named ? trailingTrimmed(book.roster.getName(page.student)) : std::string();
    const std::string score = named ? scoreOf(book, stats, page.student) : std::string();
    if (average) {
        page.lines[0] = named ? core::format("     Normalized Average       %s", name.c_str()) : "     Normalized Average";
        page.lines[1] = named ? core::format("                              Score: %s", score.c_str()) : " ";
    } else {
        const core::ScoreInfo* info = book.column(stats.column);
        const std::string title = tui::leftJustified(info ? info->title : std::string(), 12);
        const int number = stats.column + 1;
        page.lines[0] = named ? core::format("     %12s            %s", title.c_str(), name.c_str())
                              : core::format("     %12s              ", title.c_str());
        page.lines[1] = named ? core::format("     Column:%3d               Score: %s", number, score.c_str())
                              : core::format("     Column:%3d                        ", number);
    }
    page.lines[2] = core::format("     Average: %6.2f          Shown: %3d", static_cast<double>(stats.mean), stats.shown);
    page.lines[3] = core::format("     Std dev: %6.2f          Error: %3d", static_cast<double>(stats.stdDev), stats.errors);
    page.lines[4] = core::format("     Median:  %6.2f          Total: %3d", static_cast<double>(stats.median), stats.total);
    fillChart(stats, page);
}

int nextDistributionColumn(const core::ColumnSelection& inUse, int column, int direction)
{
    const int ncols = static_cast<int>(inUse.size());
    const int step = direction < 0 ? -1 : 1;
    // From the average page the search starts at an end of the list, otherwise beside the current
    // column. With columns 0 and 2 of three in use, Next goes 3, 0, 2 and back to 3; Prev goes 3,
    // 2, 0, 3. With none in use the result stays ncols.
    int k = column >= ncols || column < 0 ? (step > 0 ? 0 : ncols - 1) : column + step;
    for (; k >= 0 && k < ncols; k += step)
        if (inUse[static_cast<std::size_t>(k)]) return k;
    return ncols;
}

// A base line of left tee, two upper half blocks and a top tee becomes "|## " for the upper half
// and "|--+" for the lower. Vertical strokes appear in both halves so that borders stay unbroken.
std::string chartLineForPrinter(std::string_view line, bool upperHalf)
{
    std::string out(line);
    for (char& ch : out) {
        switch (ch) {
        case kFullBlock: ch = '#'; break;
        // Below an upper half block the axis rule shows again, hence the dash.
        case kUpperHalf: ch = upperHalf ? '#' : '-'; break;
        case kLowerHalf: ch = upperHalf ? ' ' : '#'; break;
        case kCross: case kLeftTee: case kRightTee: ch = '|'; break;
        case kTopTee: case kTopLeft: ch = upperHalf ? ' ' : '+'; break;
        case kRule: ch = upperHalf ? ' ' : '-'; break;
        default: {
            const auto c = static_cast<std::uint8_t>(ch);
            // Digits are the scale labels at the right; printing them in the lower half only keeps
            // each from appearing twice.
            if (c >= '0' && c <= '9') {
                if (upperHalf) ch = ' ';
            } else if (c < 32 || c > 126) {
                ch = ' ';
            }
        }
        }
    }
    return out;
}

int showDistributions(App& app, int student)
{
    RosterAccess access(app.sync);
    const core::ClassBook& book = app.book;
    // The pages show the columns that held entries when the screen opened.
    const core::ColumnSelection inUse = core::ColumnsInUse(book);

    tui::Form form(app.tui, kDistributions);
    const std::vector<tui::Field*> shown = form.fieldsNamed("FLD_line");

    DistributionPage page;
    page.column = book.columnCount();
    page.student = student >= 0 && student < book.roster.count() ? student : -1;
    // Declared ahead of the loop so that its destructor closes the job even when an exception
    // leaves the screen.
    JobEndsWithScreen job(app.print);
    for (;;) {
        core::ColumnStatistics stats;
        if (core::ComputeColumnStatistics(book, page.column, stats) != 1) break;
        fillDistributionPage(book, stats, page);
        for (int i = 0; i < kLines; ++i) shown[static_cast<std::size_t>(i)]->setValue(page.lines[static_cast<std::size_t>(i)]);
        const int action = form.run();
        // After Print the column is unchanged, and the next pass shows the same page again.
        if (action == kNext || action == kPrev)
            page.column = nextDistributionColumn(inUse, page.column, action == kNext ? 1 : -1);
        else if (action == kPrint)
            printDistributionPage(app.print, page);
        else
            break;  // Exit, Esc
    }
    app.tui.hide(form.window());
    job.close();
    return 1;
}

}  // namespace tql::ui
