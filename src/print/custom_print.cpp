/*
 * Builds a print line from items picked in order and prints it once for each student. The dialog
 * edits the caller's layout directly, redraws the markers after each choice and reports whether to
 * go on. The report then opens the channel, sends the cover page and header, turns each roster row
 * into text by walking the layout, and closes the channel. The item code ties these steps
 * together: it indexes the names, places the dialog field and selects the text, and codes from
 * item::kFirstScore upward mean score columns.
 */
#include "print/custom_print.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>
#include <vector>

#include "core/classbook.hpp"
#include "core/student_record.hpp"
#include "core/text.hpp"
#include "print/custom_layout.hpp"
#include "print/print_channel.hpp"
#include "print/reports.hpp"
#include "tui/form.hpp"
#include "tui/screen.hpp"
#include "tui/sled.hpp"
#include "tui/text_util.hpp"

namespace tql::print {

namespace {

// Indexed by item code, so the order must match the codes. Tab and New Line appear three times
// under separate codes because a layout takes each code once.
constexpr std::array<std::string_view, item::kFirstScore> kItemNames = {
    "Line Number", "Average", "Grade", "Note Flag", "Name",     "Id Number", "Sec Number",
    "Tab",         "Tab",     "Tab",   "New Line",  "New Line", "New Line",  "Page Brk"};

// The scores list holds the columns a layout can hold, and no more than the class has.
constexpr int kListedScores = CustomLayout::kCapacity - item::kFirstScore;

constexpr int kListRow = 1;
constexpr int kListColumn = 40;
constexpr int kListRows = 6;
constexpr int kListWidth = 24;

bool isChoose(const tui::Key& key) { return key.is(tui::KeyCode::Enter) || (key.isChar() && key.ch == ' ' && key.mods == 0); }

// The items in two columns (up to the first tab, then the rest); the cursor
// only marks them.
constexpr tui::DialogItem itemField(int code)
{
    // The right column restarts at row 1: the first tab is at row 1, column 20, and the code after
    // it at row 2.
    const bool left = code < item::kFirstTab;
    const int row = 1 + (left ? code : code - item::kFirstTab);
    return tui::readOnlyField("FLD_item", row, left ? 2 : 20, left ? 15 : 12);
}

// Centred on the frame's top edge: the frame is 26 wide from column 39 and the title 8, so it
// starts at 39 + 9 = 48.
constexpr std::string_view kListTitle = " scores ";

// The items, then the score columns in a frame of their own, the title in its top edge.
constexpr tui::DialogItem kCustomPrintItems[] = {
    itemField(0),
    itemField(1),
    itemField(2),
    itemField(3),
    itemField(4),
    itemField(5),
    itemField(6),
    itemField(7),
    itemField(8),
    itemField(9),
    itemField(10),
    itemField(11),
    itemField(12),
    itemField(13),
    tui::frame(kListRow - 1, kListColumn - 1, kListRows + 2, kListWidth + 2),
    tui::label(kListRow - 1, kListColumn - 1 + (kListWidth + 2 - static_cast<int>(kListTitle.size())) / 2, kListTitle),
    tui::sledField("FLD_scores", kListRow, kListColumn, kListRows, kListWidth),
    tui::sledReadOnly("FLD_score", 0, kListWidth),
    tui::button("doit_butt", 10, 9, "Accept", 1),
    tui::button("clear_butt", 10, 29, "Clear", 2),
    tui::button("exit_butt", 10, 49, "Exit", 0),
};
// The 7 counts what follows the item fields: frame, title, list, list cell and three buttons. A
// new item code needs its own itemField entry above.
static_assert(std::size(kCustomPrintItems) == item::kFirstScore + 7);
constexpr tui::Dialog kCustomPrint{
    {4, 5, 12, 68}, "[ Custom Print ]", tui::KeyConvention::Form, kCustomPrintItems, {.enterOnLastEnds = false}};

}  // namespace

int runCustomPrintDialog(tui::Tui& tui, CustomLayout& layout, const core::ClassBook& book)
{
    tui::Form form(tui, kCustomPrint);
    std::vector<std::pair<tui::Field*, int>> items;
    // A field's code is its position among the fields of this name, so the dialog must list them
    // in code order.
    for (tui::Field* field : form.fieldsNamed("FLD_item")) items.emplace_back(field, static_cast<int>(items.size()));
    const int listed = std::min(kListedScores, book.columnCount());
    auto& list = form.field<tui::Sled>("FLD_scores");
    list.showCursor = false;
    list.setRowCount(listed);

    auto showMarkers = [&] {
        for (auto& [field, code] : items)
            field->setValue(layout.marker(code) + std::string(kItemNames[static_cast<std::size_t>(code)]));
        for (int k = 0; k < listed; ++k)
            list.setCell(k, 0,
                         layout.marker(item::kFirstScore + k) +
                             core::format("%3d) %s", k + 1, tui::leftJustified(book.column(k)->title, 13).c_str()));
    };
    // The tone sounds only when the item is already in the layout; an addition refused for another
    // reason is silent.
    auto choose = [&](int code) {
        // Items can only be added; one already there is refused with the tone.
        if (layout.addItem(code) != 1 && layout.isChosen(code)) tui.alertTone();
        showMarkers();
    };
    for (auto& [field, code] : items) {
        // The code is copied into each handler, while choose is held by reference and must live
        // until the form has run.
        field->onKey = [&choose, code = code](tui::Form&, tui::Field&, tui::Key& key) {
            if (!isChoose(key)) return false;
            choose(code);
            // Enter goes on to the next item.
            return !key.is(tui::KeyCode::Enter);
        };
    }
    list.onKey = [&](tui::Form&, tui::Field&, tui::Key& key) {
        if (isChoose(key)) {
            // List row 2 gives code kFirstScore + 2, the third score column. A class without
            // scores has no row to choose.
            if (list.rowCount() > 0) choose(item::kFirstScore + list.currentRow());
            return !key.is(tui::KeyCode::Enter);
        }
        // Left leaves the list; Right stays in it.
        return key.is(tui::KeyCode::Right);
    };

    form.field<tui::Button>("clear_butt").onPress = [&](tui::Form&, tui::Button&) {
        layout.clearLayout();
        showMarkers();
        return false;
    };
    showMarkers();
    return form.run() == 1 ? 1 : 0;
}

std::string customLine(const core::ClassBook& book, int student, const CustomLayout& layout)
{
    const auto row = book.roster.row(student);
    using core::fieldText;
    namespace record = core::record;
    std::string line;
    line.reserve(256);
    // Fields are padded to fixed widths so that columns line up from student to student, whatever
    // order the layout puts them in.
    for (int p = 0; p < layout.length(); ++p) {
        const int code = layout.itemAt(p);
        switch (code) {
        case item::kLineNumber: line += lineNumberText(student + 1); break;
        case item::kAverage: line += tui::leftJustified(fieldText(row, record::kAverage), 6); break;
        case item::kGrade: line += tui::leftJustified(fieldText(row, record::kGrade), 3); break;
        case item::kNoteFlag: line += core::noteNumberOf(row) != 0 ? "* " : "  "; break;
        case item::kName: line += tui::leftJustified(fieldText(row, record::kName), 25); break;
        case item::kIdNumber: line += tui::leftJustified(fieldText(row, record::kId), 25); break;
        case item::kSection: line += tui::leftJustified(fieldText(row, record::kSection), 3); break;
        case item::kFirstTab:
        case item::kFirstTab + 1:
        case item::kFirstTab + 2: line += '\t'; break;
        case item::kFirstNewLine:
        case item::kFirstNewLine + 1:
        case item::kFirstNewLine + 2: line += "\r\n"; break;
        case item::kPageBreak: line += '\f'; break;
        default: {
            // A score the row has no cell for becomes seven blanks, the width of a printed score,
            // so later columns stay in place. A code outside the printable scores adds nothing.
            const int k = code - item::kFirstScore;
            if (k >= 0 && k < item::kPrintedScores && k < core::scoreCellsOf(row.size()))
                line += core::rightJustify(fieldText(row, record::score(k)), 7);
            else if (k >= 0 && k < item::kPrintedScores)
                line += std::string(7, ' ');
            break;
        }
        }
    }
    return line;
}

int printCustomLayout(ReportContext& ctx, const CustomLayout& layout)
{
    PrintChannel& ch = ctx.channel;
    if (ch.open() != 1) return 0;
    bool failed = printCoverPage(ctx) < 0;
    failed |= printPageHeader(ctx, 1) < 0;
    const int students = std::max(ctx.book.roster.count(), 0);
    // A failed line does not stop the loop: the channel's later calls fail silently.
    for (int i = 0; i < students; ++i) failed |= ch.writeLine(customLine(ctx.book, i, layout)) < 0;
    ch.newPage(0);
    // This must be read before close(), which clears the flag. It also catches a failed page
    // break, since newPage() returns 1 regardless.
    failed |= ch.failed();
    ch.close();
    return failed ? -1 : 1;
}

int customPrint(ReportContext& ctx, CustomLayout& layout)
{
    if (runCustomPrintDialog(ctx.tui, layout, ctx.book) != 1) return 0;
    // A failed line (-1) and a channel that was not opened (0) both come back as 0 here.
    return printCustomLayout(ctx, layout) == 1 ? 1 : 0;
}

}  // namespace tql::print
