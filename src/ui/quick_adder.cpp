#include "ui/quick_adder.hpp"

#include <climits>
#include <cmath>

#include "core/change.hpp"
#include "core/score_values.hpp"
#include "core/text.hpp"
#include "tui/boxes.hpp"
#include "tui/toolkit.hpp"
#include "ui/app.hpp"
#include "ui/cell_entry.hpp"
#include "ui/status_line.hpp"

namespace tql::ui {

namespace {

constexpr int kTotalChars = 6;
constexpr int kRowWidth = 5;

// A list of numbers to add, one row to begin with, the total below it.
constexpr tui::DialogItem kAdderItems[] = {
    tui::sledField("FLD_adder", 0, 1, 10, 7),
    tui::sledNumeric("FLD_add", 1, kRowWidth),
    tui::numericField("FLD_total", 12, 2, kRowWidth),
};
constexpr tui::Dialog kAdder{{3, 50, 13, 11}, "[ Adder ]", tui::KeyConvention::Plain, kAdderItems};

}  // namespace

std::string adderTotal(const std::vector<std::string>& rows)
{
    float sum = 0.0f;
    for (const std::string& row : rows) {
        if (tui::trimmed(row).empty()) continue;
        float value = 0.0f;
        if (!core::readNumber(row, value)) return "error";
        sum += value;
    }
    std::string text;
    // Rounding down keeps the difference positive for negative sums too: -2.5 minus -3 is 0.5,
    // which gives " -2.50". The strict INT_MAX test below keeps the conversion to int in range.
    if (sum - std::floor(sum) > 0.000001f)
        text = core::format("%6.2f", static_cast<double>(sum));
    else if (std::fabs(sum) < static_cast<float>(INT_MAX))
        text = core::format("%5d", static_cast<int>(sum));
    else
        text = core::format("%5.0f", static_cast<double>(std::trunc(sum)));
    // 1234.5 is formatted as "1234.50" and cut to "1234.5" here.
    if (text.size() > kTotalChars) text.resize(kTotalChars);
    return text;
}

int runAdder(tui::Tui& tui, std::string& total)
{
    using tui::Key;
    using tui::KeyCode;
    tui::Form form(tui, kAdder);
    tui::Sled& list = form.field<tui::Sled>("FLD_adder");
    list.setRowCount(1);
    list.upLeaves = true;
    tui::NumericField& totalField = form.field<tui::NumericField>("FLD_total");
    totalField.setValue(total);
    // What the total field showed last; anything else was typed into it.
    std::string shown = totalField.value();

    auto leaveForTotal = [&](tui::Form& f) {
        std::vector<std::string> rows;
        rows.reserve(static_cast<std::size_t>(list.rowCount()));
        for (int r = 0; r < list.rowCount(); ++r) rows.push_back(list.cell(r, 0));
        total = adderTotal(rows);
        totalField.setValue(total);
        shown = totalField.value();
        f.focus(totalField);
    };
    list.onKey = [&](tui::Form& f, tui::Field&, Key& key) {
        const bool last = list.currentRow() >= list.rowCount() - 1;
        const bool plain = (key.mods & (tui::kAlt | tui::kCtrl)) == 0;
        if (key.is(KeyCode::Enter) || key.is(KeyCode::Down) || key.is(KeyCode::Down, tui::kCtrl)) {
            if (last)
                leaveForTotal(f);
            else
                list.moveTo(f, list.currentRow() + 1);
            return true;
        }
        const bool plus = key.code == KeyCode::GreyPlus || (key.isChar() && plain && (key.ch == '+' || key.ch == '='));
        const bool minus = key.code == KeyCode::GreyMinus;
        if (plus || minus) {
            if (last) {
                int added = list.appendRow();
                // A row that starts with a minus sign subtracts the number typed after it.
                if (minus) list.setCell(added, 0, "-");
            }
            list.moveTo(f, list.currentRow() + 1);
            return true;
        }
        return false;
    };

    form.run();
    if (totalField.value() != shown) total = std::string(tui::trimmed(totalField.value()));
    if (total.size() > kTotalChars) total.resize(kTotalChars);
    return 1;
}

// ---------------------------------------------------------------- the grid's quick adder

int quickAdderCommand(App& app)
{
    int column = 0;
    if (app.grid.currentScoreColumn(column) != 1) {
        app.status.message("Not in a numeric field.", core::StatusKind::Alert);
        app.tui.refuseTone();
        return 0;
    }
    const core::RosterGrid& roster = app.book.roster;
    const int student = app.grid.currentStudentIndex();
    // Only YES goes on over an entry: Esc leaves it, as NO does, so two Escs
    // (here and in the adder) can never blank a score.
    if (!tui::trimmed(roster.getScore(student, column)).empty() && yesNoBox(app.tui, "Overwrite current entry?") != 1) return 0;
    std::string total;
    if (!app.tui.keyboard().numLock) app.status.message("NumLock is OFF! Set it ON!", core::StatusKind::Alert);
    runAdder(app.tui, total);
    const std::string text = tui::rightJustified(total, kScoreCellWidth);
    core::ChangeBuilder change(app.book, core::format("Quick adder, score %d", column + 1));
    if (roster.count() == 0) {
        // On the blank row of an empty class a total makes the first student, as typing does.
        if (!tui::trimmed(text).empty()) {
            core::StudentRecord record(roster.columns());
            record.setScore(column, text);
            change.appendRow(record.bytes());
        }
    } else {
        change.setScore(student, column, text);
    }
    app.book.apply(change.take());
    return 1;
}

}  // namespace tql::ui
