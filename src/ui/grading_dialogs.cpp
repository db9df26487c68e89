#include "ui/grading_dialogs.hpp"

#include <array>
#include <string>
#include <vector>

#include "core/change.hpp"
#include "core/classbook.hpp"
#include "core/letter_grades.hpp"
#include "core/score_columns.hpp"
#include "core/text.hpp"
#include "tui/dialog_hints.hpp"
#include "tui/toolkit.hpp"
#include "ui/app.hpp"
#include "ui/dialog_fields.hpp"

namespace tql::ui {

namespace {

constexpr int kAccept = 1;
constexpr int kCancel = 0;

// In the order the dialog offers them, each padded to 25 characters.
constexpr std::array<std::string_view, 4> kMethodChoices = {
    " Total Points            ", " Normalized Total Points ", " Weighted Average        ",
    " Gradepoint Average      "};

// The choices as the choice field takes them: one comma-separated list.
std::string methodList()
{
    std::string list;
    for (std::string_view choice : kMethodChoices) {
        if (!list.empty()) list += ',';
        list += choice;
    }
    return list;
}

constexpr int kPointsWidth = 5;
constexpr int kWeightWidth = 4;

// The type as the table's toggle shows it: as grading reads it.
std::string typeShown(const core::ScoreInfo& info) { return info.averagesAsLetters() ? "Let" : "Num"; }

}  // namespace

std::string_view methodChoiceText(std::int16_t method)
{
    switch (method) {
    case core::WeightedAverage: return kMethodChoices[2];
    case core::NormalizedTotalPoints: return kMethodChoices[1];
    case core::GradepointAverage: return kMethodChoices[3];
    default: return kMethodChoices[0];
    }
}

std::int16_t methodOfChoice(std::string_view choice)
{
    const char c = choice.size() > 1 ? choice[1] : '\0';
    switch (c) {
    case 'G': return core::GradepointAverage;
    case 'N': return core::NormalizedTotalPoints;
    case 'W': return core::WeightedAverage;
    default: return core::TotalPoints;
    }
}

int averagingMethodDialog(App& app)
{
    core::ClassBook& book = app.book;
    // Letter columns are worth the top grade points, whatever becomes of the dialog.
    const float top = core::TopGradePoints(book.letterGrades);
    {
        core::ChangeBuilder worth(book, "Letter columns' points");
        for (int k = 0; k < book.columnCount(); ++k) {
            core::ScoreInfo info = *book.column(k);
            if (!info.isLetterColumn()) continue;
            info.points = static_cast<double>(top);
            worth.setColumn(k, std::move(info));
        }
        // Worked out afresh each time, so no reason to save: the mark stays as it was.
        if (core::Change c = worth.take(); !c.empty()) {
            const auto wasChanged = book.changed;
            book.apply(c);
            book.changed = wasChanged;
        }
    }

    tui::Form form(app.tui, {2, 8, 18, 58}, tui::KeyConvention::Form, "[ Averaging Method ]");
    form.label(0, 0, "      Title" + std::string(9, ' ') + "Date     Type  Drop  Points  Weight");
    tui::Sled& table = form.addSled("scorinfosled", 1, 1, 10, 56);
    const int number = table.columnCount();
    table.addProtected("FLD_col", 0, 3);
    const int title = table.columnCount();
    table.addText("FLD_title", 4, 12, 12);
    const int date = table.columnCount();
    table.addText("FLD_date", 19, 8, 8);
    const int type = table.columnCount();
    table.addToggle("FLD_type", 28, 3, "Let,Num");
    const int drop = table.columnCount();
    table.addToggle("FLD_drop", 34, 3, "Yes,No");
    const int points = table.columnCount();
    addDecimalColumn(table, "FLD_points", 40, kPointsWidth);
    const int weight = table.columnCount();
    addDecimalColumn(table, "FLD_weight", 48, kWeightWidth);
    table.downLeaves = true;

    const int n = book.columnCount();
    // What each line showed, to tell what the user changed from what the
    // table could only show rounded or by its two choices.
    struct Shown {
        std::string type, drop;
        ShownNumber points, weight;
    };
    std::vector<Shown> shown(static_cast<std::size_t>(n));
    table.setRowCount(n);
    for (int k = 0; k < n; ++k) {
        const core::ScoreInfo& info = book.columns()[static_cast<std::size_t>(k)];
        Shown& s = shown[static_cast<std::size_t>(k)];
        s = {typeShown(info), info.drop ? "Yes" : "No", ShownNumber(info.points, kPointsWidth),
             ShownNumber(info.weight, kWeightWidth)};
        table.setCell(k, number, core::format("%2d", k + 1));
        table.setCell(k, title, info.title);
        table.setCell(k, date, info.date);
        table.setCell(k, type, s.type);
        table.setCell(k, drop, s.drop);
        table.setCell(k, points, s.points.shown);
        table.setCell(k, weight, s.weight.shown);
    }

    form.label(12, 0, "  Averaging Method:");
    form.frame(11, 19, 3, 27);
    auto& method = form.addChoice("FLD_method", 12, 20, 25, methodList(), methodChoiceText(book.settings.method));
    tui::showHint(method, " Space Bar for options ");
    form.addButton("doit_butt", 16, 13, "  Accept  ", kAccept);
    form.addButton("cancel_butt", 16, 35, "  Cancel  ", kCancel);

    const int result = form.run();
    app.tui.hide(form.window());
    if (result != kAccept) return 0;

    core::ChangeBuilder change(book, "Averaging Method");
    for (int k = 0; k < n; ++k) {
        core::ScoreInfo info = book.columns()[static_cast<std::size_t>(k)];
        const Shown& s = shown[static_cast<std::size_t>(k)];
        core::setTitleAndDate(info, table.cell(k, title), table.cell(k, date));
        // A type of neither kind stays as it was unless another was chosen.
        if (table.cell(k, type) != s.type) info.type = table.cell(k, type);
        if (table.cell(k, drop) != s.drop) info.drop = table.cell(k, drop).starts_with('Y') ? 1 : 0;
        info.points = s.points.readBack(table.cell(k, points));
        info.weight = s.weight.readBack(table.cell(k, weight));
        change.setColumn(k, std::move(info));
    }
    core::ClassSettings settings = core::settingsOf(book);
    settings.settings.method = methodOfChoice(method.value());
    change.setSettings(settings);
    book.apply(change.take());
    return 1;
}

int letterGradesDialog(App& app)
{
    const core::LetterGradeTable& grades = app.book.letterGrades;
    tui::Form form(app.tui, {3, 25, 16, 20}, tui::KeyConvention::Form, "[ Letter Grades ]");
    tui::Sled& table = form.addSled("FLD_grades", 0, 3, 8, 9);
    table.addProtected("FLD_grade", 0, 2);
    addDecimalColumn(table, "FLD_points", 4, kPointsWidth);
    table.downLeaves = true;
    table.setRowCount(core::kLetterGrades);
    std::array<ShownNumber, core::kLetterGrades> shown;
    for (int g = 0; g < core::kLetterGrades; ++g) {
        const auto at = static_cast<std::size_t>(g);
        shown[at] = ShownNumber(static_cast<double>(grades.points[at]), kPointsWidth);
        table.setCell(g, 0, core::kLetterGradeNames[at]);
        table.setCell(g, 1, shown[at].shown);
    }
    form.label(9, 1, "Total points");
    form.label(10, 3, "based on:");
    auto& top = form.addToggle("FLD_top", 10, 13, 2, "A ,A+", grades.topGradeIsAPlus ? "A+" : "A ");
    form.addButton("doit_butt", 12, 5, "  Accept  ", kAccept);
    form.addButton("cancel_butt", 14, 5, "  Cancel  ", kCancel);

    const int result = form.run();
    app.tui.hide(form.window());
    if (result != kAccept) return 0;

    core::ClassSettings settings = core::settingsOf(app.book);
    for (int g = 0; g < core::kLetterGrades; ++g) {
        const auto at = static_cast<std::size_t>(g);
        settings.letterGrades.points[at] = static_cast<float>(shown[at].readBack(table.cell(g, 1)));
    }
    const std::string choice = top.value();
    settings.letterGrades.topGradeIsAPlus = choice.size() > 1 && choice[1] == '+' ? 1 : 0;
    core::ChangeBuilder change(app.book, "Letter grades");
    change.setSettings(settings);
    app.book.apply(change.take());
    return 1;
}

void installGradingDialogs(App& app)
{
    app.commands.set(cmd::AveragingMethod, averagingMethodDialog);
    app.commands.set(cmd::LetterGrades, letterGradesDialog);
}

}  // namespace tql::ui
