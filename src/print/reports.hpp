#pragma once
// The standard reports and the page elements they share. Each report opens the
// channel, writes its lines, paginates itself and closes the channel; they read
// the class and change nothing in it. The caller makes sure the roster holds
// what is on screen (a command runs inside a roster access).
//
// Results: 1 printed, 0 nothing printed (destination or dialog cancelled),
// -1 stopped by a failed line.

#include <string>
#include <string_view>

#include "core/gradebook_file.hpp"
#include "core/score_values.hpp"

namespace tql::tui {
class Tui;
}

namespace tql::core {
class ClassBook;
}

namespace tql::print {

class PrintChannel;
struct ReportOptions;

// One report's view of the program; made for each report.
struct ReportContext {
    ReportContext(PrintChannel& channel, const ReportOptions& options, core::ClassBook& book, core::BookIo io,
                  tui::Tui& tui)
        : channel(channel), options(options), book(book), io(io), tui(tui)
    {
    }

    PrintChannel& channel;
    const ReportOptions& options;
    core::ClassBook& book;
    // The note file, the clock for the headers, and the questions asked.
    core::BookIo io;
    tui::Tui& tui;
    // The page header up to its page number, made at the report's first
    // header: every page of one report carries the time it was started.
    std::string headerStart;
    // The separator line, made at its first use.
    std::string separator;
};

// How much of a note a report takes, and how wide it is wrapped.
inline constexpr std::size_t kNoteBuffer = 24576;
inline constexpr int kNoteWidth = 76;

// The reports fit texts with tui::leftJustified (leading blanks dropped, then
// padded or cut to n) and core::rightJustify (trailing blanks dropped, blanks
// in front up to n, a longer text kept whole).

// "%3d)" for a roster position (from 1), padded to five columns.
std::string lineNumberText(int position);

// --- page elements
// "TALLYQUILL    File: ..." with the date, time and page; with headers off one blank line.
int printPageHeader(ReportContext& ctx, int page);
// The cover page when it is switched on: columns 1 to 24 described in four blocks.
int printCoverPage(ReportContext& ctx);
// One blank and 78 rule characters (126 with compressed print).
int printSeparator(ReportContext& ctx);
// A student's block (Print Student, Print All students): 1, or -1 on a failed line.
int printStudentBlock(ReportContext& ctx, int student, const core::ColumnSelection& inUse);

// The weighting text of the student block for one column under the class's method.
std::string weightingText(const core::ScoreInfo& column, int method);

// --- the reports
int printGradeReport(ReportContext& ctx);              // 401
int printRosterGrid(ReportContext& ctx);               // 402
int printNotes(ReportContext& ctx);                    // 404
int printStudent(ReportContext& ctx, int student);     // 405: the student under the cursor
int printAllStudents(ReportContext& ctx);              // 406

// The note's text as the reports print it: loaded (at most 24,576 characters)
// and wrapped to 76 columns; its wrapped lines in `lines`. False when it could
// not be loaded (the note file said why).
bool loadWrappedNote(ReportContext& ctx, int number, std::string& text, int& lines);

}  // namespace tql::print
