/*
 * Builds the printed reports of a class: the grade table, the roster grid, the notes, and the
 * blocks for one student or for the whole roster. Each report opens the channel, writes lines
 * through a Writer or the channel itself, counts its own lines where it must break pages, reads
 * the outcome and then closes the channel. A failed line is remembered by the channel, so the
 * results of page elements can be ignored and the failure still ends the loops. ReportContext
 * carries the book, the options and the header and separator texts, which are made at first use
 * and then kept. Score cells and column lines are formatted in place, since a report repeats them
 * for each student.
 */
#include "print/reports.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "core/classbook.hpp"
#include "core/file_names.hpp"
#include "core/note_file.hpp"
#include "core/prompter.hpp"
#include "core/student_record.hpp"
#include "core/text.hpp"
#include "platform/clock.hpp"
#include "print/print_channel.hpp"
#include "tui/choice_field.hpp"
#include "tui/form.hpp"
#include "tui/screen.hpp"
#include "tui/text_util.hpp"

namespace tql::print {

namespace {

using tui::cp437::kCross;
using tui::cp437::kHorizontal;
using tui::cp437::kVertical;
// The joints of the roster grid, named by the directions in which their strokes leave the centre.
// They are printed when graphics characters are on; otherwise printRosterGrid puts '+' in their
// place.
constexpr char kDownAndHorizontal = tui::cp437::kTopTee;
constexpr char kDownAndLeft = tui::cp437::kTopRight;
constexpr char kVerticalAndLeft = tui::cp437::kRightTee;
constexpr char kUpAndHorizontal = tui::cp437::kBottomTee;
constexpr char kUpAndLeft = tui::cp437::kBottomRight;

// 26 rows with 25 rules between them, plus the top and bottom rules, make a grid of 53 lines.
constexpr int kRosterRowsPerPage = 26;
// The lines allowed for a student besides one per column in use and the note. printAllStudents
// adds it both to its forecast and to its running count, so the two stay in step.
constexpr int kStudentBlockLines = 18;
constexpr int kSavePaperPageLines = 58;

// tui::leftJustified appended to out, for the lines built a field at a time.
void appendLeft(std::string& out, std::string_view text, std::size_t n)
{
    // A text of blanks alone becomes empty here and comes out as n blanks.
    const auto first = text.find_first_not_of(' ');
    text = first == std::string_view::npos ? std::string_view{} : text.substr(first);
    if (text.size() >= n) {
        // A text that fills or exceeds the field leaves no blank after it, so any gap to the next
        // field has to come from the width chosen.
        out.append(text.substr(0, n));
    } else {
        out.append(text);
        out.append(n - text.size(), ' ');
    }
}

std::string repeated(std::string_view piece, int times)
{
    std::string out;
    // A negative count gives an empty string; without the max it would turn into an enormous size
    // for reserve.
    out.reserve(piece.size() * static_cast<std::size_t>(std::max(times, 0)));
    for (int i = 0; i < times; ++i) out.append(piece);
    return out;
}

// Score cells right-justified to Width (6 or 7) at p, from cell `first` on: a
// cell's trailing blanks dropped, blanks in front; a column the class does not
// have is all blanks. The end of what was written. Reports write hundreds of
// thousands of these, so a cell is read and written as one machine word (two
// overlapping halves, which go straight between memory and registers).
template <std::size_t Width>
char* putScoreCells(char* p, std::span<const std::uint8_t> row, int columns, int first, int count)
{
    static_assert(Width == 6 || Width == 7);
    static_assert(core::record::kScoreBytes == 7 && std::endian::native == std::endian::little);
    constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    const std::uint8_t* cells = row.data() + core::record::kFixedBytes;
    // Each pass writes exactly Width bytes at p and no terminator, so the caller must have room
    // for Width * count bytes.
    for (int k = first; k < first + count; ++k, p += Width) {
        std::uint64_t word = kBlanks;
        if (k >= 0 && k < columns) {
            // The cell's seven bytes: the text, then NULs.
            const std::uint8_t* cell = cells + core::record::kScoreBytes * static_cast<std::size_t>(k);
            // Bytes 0 to 3 and bytes 3 to 6 are read, so the load never goes past the seven-byte
            // cell. Byte 3 is in both halves and lands on the same place after the shift by 24, so
            // the OR does not change it. Byte 7 of v is 0.
            std::uint32_t low, high;
            std::memcpy(&low, cell, 4);
            std::memcpy(&high, cell + 3, 4);
            const std::uint64_t v = low | (std::uint64_t{high} << 24);
            // The first NUL is the lowest zero byte; the text is at most six long.
            const std::uint64_t zeros = (v - kOnes) & ~v & (kOnes << 7);
            // The lowest marked bit is bit 7 of the first zero byte: for "85" that is byte 2, bit
            // 23, and 23 / 8 gives length 2. A cell without a NUL would count as 7 and is cut to 6
            // below.
            unsigned len = zeros ? static_cast<unsigned>(std::countr_zero(zeros)) / 8 : 7;
            if (len > core::record::kScoreChars) len = core::record::kScoreChars;
            if (len == core::record::kScoreChars && static_cast<std::uint8_t>(v >> 40) != ' ') {
                // Six characters, the last not blank: what the grid stores.
                word = ((v & 0xFFFFFFFFFFFFull) << (8 * (Width - 6))) | (Width == 7 ? 0x20u : 0u);
                const auto first4 = static_cast<std::uint32_t>(word);
                const auto last4 = static_cast<std::uint32_t>(word >> (8 * (Width - 4)));
                std::memcpy(p, &first4, 4);
                std::memcpy(p + Width - 4, &last4, 4);
                continue;
            }
            while (len > 0 && ((v >> (8 * (len - 1))) & 0xFF) == ' ') --len;
            // The text moved to the cell's right end, blanks in front of it.
            const unsigned pad = static_cast<unsigned>(Width) - len;
            // With no text the shift would be by 64, which is undefined, hence the test. "85" at
            // Width 6 has len 2 and pad 4: the text moves up four bytes, the low four bytes are
            // filled with blanks, and memory reads "    85".
            const std::uint64_t text = len ? (v & (~0ull >> (64 - 8 * len))) : 0;
            word = (text << (8 * pad)) | (kBlanks & ~(~0ull << (8 * pad)));
        }
        // Two four-byte stores that overlap in the middle cover exactly Width bytes: 0 to 3 and 2
        // to 5 for six, 0 to 3 and 3 to 6 for seven. One eight-byte store would run into whatever
        // follows the cell.
        const auto first4 = static_cast<std::uint32_t>(word);
        const auto last4 = static_cast<std::uint32_t>(word >> (8 * (Width - 4)));
        std::memcpy(p, &first4, 4);
        std::memcpy(p + Width - 4, &last4, 4);
    }
    return p;
}

template <std::size_t Width>
void appendScoreCells(std::string& out, std::span<const std::uint8_t> row, int columns, int first, int count)
{
    // The string is grown first, since putScoreCells writes through a bare pointer and cannot
    // extend it.
    const std::size_t at = out.size();
    out.resize(at + Width * static_cast<std::size_t>(count));
    putScoreCells<Width>(out.data() + at, row, columns, first, count);
}

bool hasNote(std::span<const std::uint8_t> row) { return core::noteNumberOf(row) != 0; }

// Stops a report at its first failed line: the channel keeps the failure
// until it is closed.
class Writer {
public:
    explicit Writer(PrintChannel& channel) : channel_(channel) {}
    bool line(std::string_view text) { return ok() && channel_.writeLine(text) == 1; }
    // A line built here from fields, which hold no LF.
    bool plain(std::string_view text) { return ok() && channel_.writePlainLine(text) == 1; }
    // Asks the channel rather than keeping a flag, so a failure in a page element that wrote
    // without this Writer is seen too.
    bool ok() const { return !channel_.failed(); }
    // Must be read before the channel is closed, because closing ends the failed state.
    int result() const { return ok() ? 1 : -1; }

private:
    PrintChannel& channel_;
};

int highestInUse(const core::ColumnSelection& inUse)
{
    // With no column in use the answer is also 0, the same as for the first column alone, so the
    // grade report still gets one line of cells per student.
    int h = 0;
    for (std::size_t k = 0; k < inUse.size(); ++k)
        if (inUse[k]) h = static_cast<int>(k);
    return h;
}

// The averaging method as the student block names it.
std::string_view methodText(int method)
{
    // An unknown method gives an empty name, and the line is printed with its label alone.
    switch (method) {
    case core::WeightedAverage: return " Weighted Average";
    case core::TotalPoints: return " Total Points";
    case core::NormalizedTotalPoints: return " Normalized Total Points ";
    case core::GradepointAverage: return " Gradepoint Average";
    default: return "";
    }
}

bool hasFraction(float v) { return v != std::floor(v); }

// The field names here, and the word "Yes", are what askPrintStudents looks up after the form is
// left; a change must be made in both places.
constexpr tui::DialogItem kPrintStudentsItems[] = {
    tui::label(2, 1, "Attach notes:"),
    tui::choiceField("FLD_notes", 2, 15, 3, "Yes,No").withInitial("No").withHint(" Space Bar for options "),
    tui::label(4, 1, "Save Paper:"),
    tui::choiceField("FLD_paper", 4, 15, 3, "Yes,No").withInitial("Yes").withHint(" Space Bar for options "),
    tui::button("doit_butt", 6, 6, "OK", 1),
    tui::button("cancel_butt", 8, 6, "Cancel", 0),
};
constexpr tui::Dialog kPrintStudents{{4, 26, 10, 23}, "[ Print Students ]", tui::KeyConvention::Form, kPrintStudentsItems};

// "[ Print Students ]": 1 OK with the two choices, 0 Cancel.
int askPrintStudents(tui::Tui& tui, bool& attachNotes, bool& savePaper)
{
    tui::Form form(tui, kPrintStudents);
    // After Cancel neither reference is written, so the caller's defaults stand.
    if (form.run() != 1) return 0;
    attachNotes = form.value("FLD_notes") == "Yes";
    savePaper = form.value("FLD_paper") == "Yes";
    return 1;
}

}  // namespace

// Five characters wide up to 9999: 7 gives "  7) " and 1000 gives "1000)" without the blank. The
// grade report's column positions rely on this width.
std::string lineNumberText(int position)
{
    // The number keeps its leading blanks, so that the column of numbers
    // reads right-aligned ("  3) ").
    std::string text = core::format("%3d)", position);
    if (text.size() < 5) text.append(5 - text.size(), ' ');
    return text;
}

// ---------------------------------------------------------------- page elements

int printPageHeader(ReportContext& ctx, int page)
{
    PrintChannel& ch = ctx.channel;
    // With headers off one blank line takes the header's place.
    if (!ctx.options.headers) return ch.blankLines(1);
    // Made once per context, so all pages of a report show the time of the first header, and just
    // the page number is added each time.
    if (ctx.headerStart.empty()) {
        const platform::LocalTime t = ctx.io.clock.local();
        const std::string file = core::fileNameOnly(ctx.book.bookFile.path);
        ctx.headerStart = core::format("TALLYQUILL    File: %s     Date: %s  %s       Page: ", file.c_str(),
                                       core::dateText(t).c_str(), core::timeText(t).c_str());
    }
    return ch.writeLine(ctx.headerStart + std::to_string(page) + "\n") == 1 ? 1 : -1;
}

int printSeparator(ReportContext& ctx)
{
    PrintChannel& ch = ctx.channel;
    // Also kept in the context: font and graphics settings count at the first call, and a later
    // change does not alter the rule. It is 79 characters wide, or 127 in the compressed font,
    // counting the leading blank.
    if (ctx.separator.empty()) {
        ctx.separator = " ";
        ctx.separator.append(ch.compressedFont ? 126 : 78, ch.graphicsCharacters ? kHorizontal : '-');
    }
    return ch.writePlainLine(ctx.separator) == 1 ? 1 : -1;
}

int printCoverPage(ReportContext& ctx)
{
    if (!ctx.options.coverPage) return 1;
    PrintChannel& ch = ctx.channel;
    const core::ClassBook& book = ctx.book;
    Writer out(ch);
    const platform::LocalTime t = ctx.io.clock.local();
    const std::string file = core::fileNameOnly(book.bookFile.path);
    ch.blankLines(2);
    out.line(core::format("   TALLYQUILL     File: %s     Date: %s  %s\n\n", file.c_str(), core::dateText(t).c_str(),
                          core::timeText(t).c_str()));
    ch.blankLines(2);
    const core::ColumnSelection inUse = core::ColumnsInUse(book);
    constexpr int kBlocks = 4;
    constexpr int kPerBlock = 6;
    // Covers the first 24 columns in blocks of six. Columns not in use are left out and the others
    // close up, so a block holding columns 1, 3 and 4 prints three cells side by side.
    for (int b = 0; b < kBlocks; ++b) {
        std::vector<int> columns;
        for (int k = b * kPerBlock; k < (b + 1) * kPerBlock; ++k)
            if (k < static_cast<int>(inUse.size()) && inUse[static_cast<std::size_t>(k)]) columns.push_back(k);
        // Paper is filled line by line, so the block is written crosswise: one line with the
        // numbers of all its columns, then one with the titles, and so on. A block without columns
        // still writes five empty lines, which keeps the later blocks in their places.
        for (int part = 0; part < 5; ++part) {
            std::string line;
            for (int k : columns) {
                const core::ScoreInfo& c = *book.column(k);
                std::string cell;
                switch (part) {
                case 0: cell = core::format("Score #%2d", k + 1); break;
                case 1: cell = c.title; break;
                case 2: cell = c.date; break;
                case 3: cell = core::format("Pts: %5.1lf", c.points); break;
                default: cell = core::format("Wt:  %3.3lf", c.weight); break;
                }
                appendLeft(line, cell, 13);
            }
            out.line(line);
        }
        ch.blankLines(3);
    }
    ch.newPage(4);
    return out.result();
}

// The column's share as the student block shows it. Under the two methods that use weights, 100
// points with weight 1.5 give "/100  x 1.50"; a letter column has no points part and gives "x
// 1.50". Under the other methods the weight is dropped, and a letter column gives an empty text.
// Decimals appear when the value has a fraction.
std::string weightingText(const core::ScoreInfo& column, int method)
{
    const auto points = static_cast<float>(column.points);
    const auto weight = static_cast<float>(column.weight);
    const std::string p = core::format(hasFraction(points) ? "%2.1f " : "%2.0f ", static_cast<double>(points));
    const std::string w = core::format(hasFraction(weight) ? "%2.2f" : "%2.0f", static_cast<double>(weight));
    const bool letter = column.isLetterColumn();
    if (method == core::WeightedAverage || method == core::GradepointAverage)
        return letter ? "x " + w : "/" + p + " x " + w;
    return letter ? std::string() : "/" + p;
}

namespace {

// The student block, its per-column texts made once for a whole report.
class StudentBlock {
public:
    // Prepares one line per column in use with ten blanks at the front, of which bytes 4 to 9 are
    // the score's place. Titles, dates, weights and the averaging method are fixed at this point,
    // so the object must not outlive a change to the columns.
    StudentBlock(ReportContext& ctx, const core::ColumnSelection& inUse)
        : ctx_(ctx), columns_count_(ctx.book.columnCount())
    {
        const core::ClassBook& book = ctx.book;
        for (int k = 0; k < book.columnCount(); ++k) {
            if (k >= static_cast<int>(inUse.size()) || !inUse[static_cast<std::size_t>(k)]) continue;
            const core::ScoreInfo& c = *book.column(k);
            // The line with room for the score: four blanks, six, then the rest.
            std::string line(4 + 6, ' ');
            line += "   ";
            appendLeft(line, weightingText(c, book.settings.method), 13);
            line += ' ';
            line += c.title + "   " + c.date + "  ";
            columns_.push_back({k, std::move(line)});
        }
    }

    // Writes the student's fields, then each prepared line with the score put in. All six score
    // bytes are overwritten, blanks included, so nothing of the previous student stays behind.
    // Returns 1, or -1 once a line has failed.
    int print(int student)
    {
        PrintChannel& ch = ctx_.channel;
        const auto row = ctx_.book.roster.row(student);
        using core::fieldText;
        namespace record = core::record;
        Writer out(ch);
        ch.blankLines(1);
        out.line("      Name: " + std::string(fieldText(row, record::kName)));
        out.line("      Id  : " + std::string(fieldText(row, record::kId)));
        out.line("      Sect: " + std::string(fieldText(row, record::kSection)));
        out.line("      Aver: " + std::string(fieldText(row, record::kAverage)) +
                 "       Grade: " + std::string(fieldText(row, record::kGrade)));
        out.line("      Averaging method: " + std::string(methodText(ctx_.book.settings.method)));
        out.line("\n");
        out.line("      Grade   Weight           Title        Date\n");
        // Each column's line is kept whole; only its score changes.
        for (auto& [k, line] : columns_) {
            putScoreCells<6>(line.data() + 4, row, columns_count_, k, 1);
            if (!out.plain(line)) break;
        }
        ch.blankLines(1);
        return out.result();
    }

private:
    ReportContext& ctx_;
    int columns_count_;
    std::vector<std::pair<int, std::string>> columns_;
};

}  // namespace

int printStudentBlock(ReportContext& ctx, int student, const core::ColumnSelection& inUse)
{
    // The column lines are built for this call and thrown away, which suits a single student;
    // printAllStudents keeps one StudentBlock for its whole loop instead.
    return StudentBlock(ctx, inUse).print(student);
}

bool loadWrappedNote(ReportContext& ctx, int number, std::string& text, int& lines)
{
    text.clear();
    lines = 0;
    core::NoteFile notes(ctx.io, ctx.book);
    // A note that cannot be loaded leaves an empty text and 0 lines, so a caller that ignores the
    // result prints an empty line and not the previous student's note.
    if (notes.loadNote(number, kNoteBuffer, text) != 1) {
        text.clear();
        return false;
    }
    lines = tui::wrapText(text, kNoteWidth, kNoteBuffer);
    return true;
}

// ---------------------------------------------------------------- 401

int printGradeReport(ReportContext& ctx)
{
    PrintChannel& ch = ctx.channel;
    const core::ClassBook& book = ctx.book;
    if (ch.open() != 1) return 0;
    const bool compressed = ch.compressedFont != 0;
    const int perLine = compressed ? 12 : 6;
    const core::ColumnSelection inUse = core::ColumnsInUse(book);
    // Continuation lines per student, set by the highest column in use and not by how many are in
    // use: with column index 13 highest and six cells a line, 13 / 6 gives 2. Gaps below that
    // column keep their cells.
    const int extra = highestInUse(inUse) / perLine;
    // The limit is tested before a student is written. With extra 0, 48 students take the count
    // from 2 to 50 and the page ends. With extra 2 each takes four lines, so after 12 students the
    // count is 50, past the limit of 48.
    const int limit = 50 - extra;
    const std::size_t nameWidth = compressed ? 23 : 18;
    // The width of everything before the scores: 2 + 5 + 7 + 3 + 2 plus the name's 18 or 23. It
    // must follow any change to those fields, or the continuation scores no longer stand under the
    // first line's.
    const std::size_t lead = compressed ? 42 : 37;
    const int columns = book.columnCount();
    // A continuation line: its blanks once, then the scores of each line.
    char continuation[42 + 12 * 7];
    std::memset(continuation, ' ', lead);

    Writer out(ch);
    printCoverPage(ctx);
    int page = 1;
    printPageHeader(ctx, page);
    ch.blankLines(2);
    int lines = 2;
    std::string line;
    line.reserve(160);
    const int students = std::max(book.roster.count(), 0);
    for (int i = 0; i < students && out.ok(); ++i) {
        if (lines >= limit) {
            if (extra) printSeparator(ctx);
            ch.newPage(0);
            printPageHeader(ctx, ++page);
            ch.blankLines(2);
            lines = 2;
        }
        if (extra) {
            printSeparator(ctx);
            ++lines;
        }
        const auto row = book.roster.row(i);
        line = "  ";
        line += lineNumberText(i + 1);
        appendLeft(line, core::fieldText(row, core::record::kAverage), 7);
        appendLeft(line, core::fieldText(row, core::record::kGrade), 3);
        line += hasNote(row) ? "* " : "  ";
        const std::string_view name = core::fieldText(row, core::record::kName);
        appendLeft(line, name.substr(0, std::min<std::size_t>(23, name.size())), nameWidth);
        appendScoreCells<7>(line, row, columns, 0, perLine);
        if (!out.plain(line)) break;
        ++lines;
        for (int c = 1; c <= extra && out.ok(); ++c) {
            // The buffer is sized for the larger case, 42 blanks and 12 cells of 7. The blanks
            // were set once before the loop; the cells are rewritten in full each time.
            char* end = putScoreCells<7>(continuation + lead, row, columns, c * perLine, perLine);
            out.plain(std::string_view(continuation, static_cast<std::size_t>(end - continuation)));
            ++lines;
        }
    }
    if (out.ok()) {
        if (extra) printSeparator(ctx);
        ch.newPage(0);
    }
    // Taken before close(), which would clear the failure it reports.
    const int result = out.result();
    ch.close();
    return result;
}

// ---------------------------------------------------------------- 402

int printRosterGrid(ReportContext& ctx)
{
    PrintChannel& ch = ctx.channel;
    const core::ClassBook& book = ctx.book;
    if (ch.open() != 1) return 0;
    const int cells = ch.compressedFont ? 20 : 10;
    const bool g = ch.graphicsCharacters != 0;
    const std::string h(1, g ? kHorizontal : '-');
    const std::string bar4 = h + h + h + h;
    auto rule = [&](char joint, char end) {
        const char j = g ? joint : '+';
        // The 25 dashes match the row's number and blank, five characters, plus the 20 of the
        // name, so the joints stand over the vertical lines.
        return repeated(h, 25) + repeated(std::string(1, j) + bar4, cells) + std::string(1, g ? end : '+');
    };
    const std::string top = rule(kDownAndHorizontal, kDownAndLeft);
    const std::string middle = rule(kCross, kVerticalAndLeft);
    const std::string bottom = rule(kUpAndHorizontal, kUpAndLeft);
    const std::string rowCells = repeated(std::string(1, g ? kVertical : '|') + "    ", cells) + (g ? kVertical : '|');

    Writer out(ch);
    const int students = std::max(book.roster.count(), 0);
    // Rounded up to whole pages: 30 students give 55 / 26 = 2 pages, or 52 rows. The rows after
    // the last student keep their number and have an empty name for writing in by hand. An empty
    // roster gives 0 rows and no page.
    const int rows = (students + kRosterRowsPerPage - 1) / kRosterRowsPerPage * kRosterRowsPerPage;
    for (int first = 0, page = 1; first < rows && out.ok(); first += kRosterRowsPerPage, ++page) {
        printPageHeader(ctx, page);
        ch.blankLines(3);
        out.line(top);
        for (int r = first; r < first + kRosterRowsPerPage && out.ok(); ++r) {
            const std::string name = r < students ? book.roster.getName(r) : std::string();
            out.line(core::format("%3d) %s%s", r + 1, tui::leftJustified(name, 20).c_str(), rowCells.c_str()));
            // No rule after the page's last row, where the bottom edge follows.
            if (r + 1 < first + kRosterRowsPerPage) out.line(middle);
        }
        out.line(bottom);
        ch.newPage(0);
    }
    const int result = out.result();
    ch.close();
    return result;
}

// ---------------------------------------------------------------- 404

int printNotes(ReportContext& ctx)
{
    PrintChannel& ch = ctx.channel;
    const core::ClassBook& book = ctx.book;
    if (ch.open() != 1) return 0;
    // This report goes on after a failed line: the channel's later calls fail
    // without a word, and the channel is closed at the end.
    bool failed = printPageHeader(ctx, 1) < 0;
    std::string text;
    int lines = 0;
    // Note 0 belongs to no student, since 0 in a roster row means that the student has none; it is
    // printed ahead of the students' notes.
    loadWrappedNote(ctx, 0, text, lines);
    failed |= ch.writeLine(text) < 0;
    for (int i = 0; i < book.roster.count(); ++i) {
        const int number = book.roster.getNoteNumber(i);
        if (number == 0) continue;
        ch.blankLines(1);
        failed |= printSeparator(ctx) < 0;
        failed |= ch.writeLine(tui::leftJustified(book.roster.getName(i), 27)) < 0;
        ch.blankLines(1);
        loadWrappedNote(ctx, number, text, lines);
        failed |= ch.writeLine(text) < 0;
    }
    ch.newPage(0);
    // Picks up a failure in calls whose results were not looked at, such as blankLines.
    failed |= ch.failed();
    ch.close();
    return failed ? -1 : 1;
}

// ---------------------------------------------------------------- 405

int printStudent(ReportContext& ctx, int student)
{
    PrintChannel& ch = ctx.channel;
    const core::ClassBook& book = ctx.book;
    if (student < 0 || student >= book.roster.count()) return 0;
    const int note = book.roster.getNoteNumber(student);
    bool withNote = false;
    // Asked before the channel is opened, so leaving the question ends the report with no job to
    // close. An answer of 0 goes on without the note.
    if (note != 0) {
        const int answer = ctx.io.prompter.askYesNo("Print note too?");
        if (answer < 0) return 0;
        withNote = answer == 1;
    }
    const core::ColumnSelection inUse = core::ColumnsInUse(book);
    if (ch.open() != 1) return 0;
    Writer out(ch);
    printPageHeader(ctx, 1);
    int result = printStudentBlock(ctx, student, inUse);
    if (result == 1 && withNote) {
        ch.blankLines(1);
        printSeparator(ctx);
        std::string text;
        int lines = 0;
        loadWrappedNote(ctx, note, text, lines);
        out.line(text);
    }
    if (result == 1 && out.ok()) ch.newPage(0);
    // Catches a failure in the separator, the note or the page break, which came after the block
    // had reported success.
    if (!out.ok()) result = -1;
    ch.close();
    return result;
}

// ---------------------------------------------------------------- 406

int printAllStudents(ReportContext& ctx)
{
    PrintChannel& ch = ctx.channel;
    const core::ClassBook& book = ctx.book;
    const core::ColumnSelection inUse = core::ColumnsInUse(book);
    const int used = static_cast<int>(std::count_if(inUse.begin(), inUse.end(), [](std::int16_t f) { return f != 0; }));
    bool attachNotes = false;
    bool savePaper = true;
    if (askPrintStudents(ctx.tui, attachNotes, savePaper) != 1) return 0;
    if (ch.open() != 1) return 0;

    Writer out(ch);
    StudentBlock block(ctx, inUse);
    int page = 1;
    printPageHeader(ctx, page);
    int onPage = 0;
    std::string note;
    const int students = std::max(book.roster.count(), 0);
    for (int i = 0; i < students && out.ok(); ++i) {
        int noteLines = 0;
        bool withNote = false;
        const int number = book.roster.getNoteNumber(i);
        if (attachNotes && number != 0) {
            int wrapped = 0;
            withNote = loadWrappedNote(ctx, number, note, wrapped);
            // The note is loaded before the block is printed because its length helps decide the
            // page. The 2 covers the blank line ahead of it and one to spare. A note that fails to
            // load takes no room and is not printed.
            if (withNote) noteLines = wrapped + 2;
        }
        if (savePaper) {
            const int need = used + noteLines + kStudentBlockLines;
            // With 10 columns and no notes a student needs 28 lines: the second brings the page to
            // 56, the third would make 84, over 58, and starts a new page. The test for onPage > 0
            // lets a student longer than a page print on a fresh one instead of breaking before
            // it.
            if (onPage > 0 && onPage + need > kSavePaperPageLines) {
                ch.newPage(0);
                onPage = 0;
                printPageHeader(ctx, ++page);
            } else {
                printSeparator(ctx);
            }
        }
        if (block.print(i) != 1) break;
        onPage += used + kStudentBlockLines;
        if (withNote) {
            ch.blankLines(1);
            out.line(note);
            onPage += noteLines;
        }
        // One student per page: the break comes at once, and a header follows if another student
        // does, so the job does not end on a page with a header alone. Setting onPage to 0 also
        // keeps the closing break after the loop from adding an empty page.
        if (!savePaper) {
            ch.newPage(0);
            onPage = 0;
            if (i + 1 < students) printPageHeader(ctx, ++page);
        }
    }
    if (out.ok() && onPage != 0) ch.newPage(0);
    const int result = out.result();
    ch.close();
    return result;
}

}  // namespace tql::print
