/*
 * Shows the book's averaging settings and letter grade points in editable tables and writes
 * accepted edits back. Both dialogs follow the same path: fill the table from the book, keep a
 * record of what each cell showed, run the form, then on Accept compare the cells with that record
 * and apply everything as a single change. The record is needed because a cell can show less than
 * the book holds, and an unedited cell must not overwrite the finer value. Table rows and book
 * entries share the same index throughout.
 */
#include "ui/grading_dialogs.hpp"

#include <array>
#include <string>
#include <vector>

#include "core/change.hpp"
#include "core/classbook.hpp"
#include "core/letter_grades.hpp"
#include "core/score_columns.hpp"
#include "core/text.hpp"
#include "tui/toolkit.hpp"
#include "ui/app.hpp"
#include "ui/dialog_fields.hpp"

namespace tql::ui {

namespace {

constexpr int kAccept = 1;
constexpr int kCancel = 0;

// In the order the dialog offers them, each padded to 25 characters, as the
// choice field takes them: one comma-separated list.
constexpr std::string_view kMethodList =
    " Total Points            , Normalized Total Points , Weighted Average        , Gradepoint Average      ";
constexpr std::size_t kMethodChars = 25;
// Four entries of 25 characters and the three commas between them make 4 * 26 - 1 = 103. The check
// catches a miscounted blank, which would shift every later entry cut out by methodChoice: entry
// 2, for instance, is taken from offset 52.
static_assert(kMethodList.size() == 4 * (kMethodChars + 1) - 1);
constexpr std::string_view methodChoice(std::size_t k)
{
    return kMethodList.substr(k * (kMethodChars + 1), kMethodChars);
}
constexpr std::array<std::string_view, 4> kMethodChoices = {methodChoice(0), methodChoice(1), methodChoice(2),
                                                            methodChoice(3)};

// Each width serves both the table's field and the ShownNumber that formats its text, so the two
// stay in step when it is changed here.
constexpr int kPointsWidth = 5;
constexpr int kWeightWidth = 4;

// One line per score column, the method below them in a frame of its own.
constexpr tui::DialogItem kAveragingMethodItems[] = {
    tui::label(0, 0, "      Title         Date     Type  Drop  Points  Weight"),
    tui::sledField("scorinfosled", 1, 1, 10, 56),
    tui::sledProtected("FLD_col", 0, 3),
    tui::sledText("FLD_title", 4, 12, 12),
    tui::sledText("FLD_date", 19, 8, 8),
    tui::sledToggle("FLD_type", 28, 3, "Let,Num"),
    tui::sledToggle("FLD_drop", 34, 3, "Yes,No"),
    decimalColumn("FLD_points", 40, kPointsWidth),
    decimalColumn("FLD_weight", 48, kWeightWidth),
    tui::label(12, 0, "  Averaging Method:"),
    tui::frame(11, 19, 3, 27),
    tui::choiceField("FLD_method", 12, 20, 25, kMethodList).withHint(" Space Bar for options "),
    tui::button("doit_butt", 16, 13, "  Accept  ", kAccept),
    tui::button("cancel_butt", 16, 35, "  Cancel  ", kCancel),
};
constexpr tui::Dialog kAveragingMethod{{2, 8, 18, 58}, "[ Averaging Method ]", tui::KeyConvention::Form,
                                       kAveragingMethodItems};

// The thirteen grades and their points, the top grade below them.
constexpr tui::DialogItem kLetterGradesItems[] = {
    tui::sledField("FLD_grades", 0, 3, 8, 9),
    tui::sledProtected("FLD_grade", 0, 2),
    decimalColumn("FLD_points", 4, kPointsWidth),
    tui::label(9, 1, "Total points"),
    tui::label(10, 3, "based on:"),
    tui::toggleField("FLD_top", 10, 13, 2, "A ,A+"),
    tui::button("doit_butt", 12, 5, "  Accept  ", kAccept),
    tui::button("cancel_butt", 14, 5, "  Cancel  ", kCancel),
};
constexpr tui::Dialog kLetterGrades{{3, 25, 16, 20}, "[ Letter Grades ]", tui::KeyConvention::Form, kLetterGradesItems};

// The type as the table's toggle shows it: as grading reads it.
std::string typeShown(const core::ScoreInfo& info) { return info.averagesAsLetters() ? "Let" : "Num"; }

}  // namespace

// The indexes follow the order of kMethodList, not the values of core's constants. A stored method
// that is none of the three named cases is shown as Total Points.
std::string_view methodChoiceText(std::int16_t method)
{
    switch (method) {
    case core::WeightedAverage: return kMethodChoices[2];
    case core::NormalizedTotalPoints: return kMethodChoices[1];
    case core::GradepointAverage: return kMethodChoices[3];
    default: return kMethodChoices[0];
    }
}

// The first character of each choice is a blank, so the second is the method's initial. Text too
// short to have one gives TotalPoints, as does " Total Points" itself. The initials must stay
// distinct if a method is added.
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
        // This runs before the form is filled, so the table shows the letter columns with their
        // updated points. Columns that are not letter columns are skipped and do not enter the
        // change.
        core::ChangeBuilder worth(book, "Letter columns' points");
        for (int k = 0; k < book.columnCount(); ++k) {
            core::ScoreInfo info = *book.column(k);
            if (!info.isLetterColumn()) continue;
            info.points = static_cast<double>(top);
            worth.setColumn(k, std::move(info));
        }
        // Worked out afresh each time, so no reason to save: the mark stays as it was.
        if (core::Change c = worth.take(); !c.empty()) {
            // The mark is saved and put back around apply, so a book with unsaved edits keeps its
            // mark and one without stays unmarked.
            const auto wasChanged = book.changed;
            book.apply(c);
            book.changed = wasChanged;
        }
    }

    tui::Form form(app.tui, kAveragingMethod);
    tui::Sled& table = form.field<tui::Sled>("scorinfosled");
    const int number = table.columnIndex("FLD_col");
    const int title = table.columnIndex("FLD_title");
    const int date = table.columnIndex("FLD_date");
    const int type = table.columnIndex("FLD_type");
    const int drop = table.columnIndex("FLD_drop");
    const int points = table.columnIndex("FLD_points");
    const int weight = table.columnIndex("FLD_weight");
    table.downLeaves = true;

    const int n = book.columnCount();
    // What each line showed, to tell what the user changed from what the
    // table could only show rounded or by its two choices.
    struct Shown {
        std::string type, drop;
        ShownNumber points, weight;
    };
    // One record per column, sized from the same n as the table's rows. Both loops below index the
    // book, the table and this vector by k, so the order of rows must not change in between.
    std::vector<Shown> shown(static_cast<std::size_t>(n));
    table.setRowCount(n);
    for (int k = 0; k < n; ++k) {
        const core::ScoreInfo& info = book.columns()[static_cast<std::size_t>(k)];
        Shown& s = shown[static_cast<std::size_t>(k)];
        s = {typeShown(info), info.drop ? "Yes" : "No", ShownNumber(info.points, kPointsWidth),
             ShownNumber(info.weight, kWeightWidth)};
        // Columns are numbered from 1 on screen, while k counts from 0.
        table.setCell(k, number, core::format("%2d", k + 1));
        table.setCell(k, title, info.title);
        table.setCell(k, date, info.date);
        table.setCell(k, type, s.type);
        table.setCell(k, drop, s.drop);
        table.setCell(k, points, s.points.shown);
        table.setCell(k, weight, s.weight.shown);
    }

    auto& method = form["FLD_method"];
    method.setValue(methodChoiceText(book.settings.method));

    const int result = form.run();
    app.tui.hide(form.window());
    if (result != kAccept) return 0;

    core::ChangeBuilder change(book, "Averaging Method");
    for (int k = 0; k < n; ++k) {
        // Starts from a copy of the stored descriptor, so whatever the table has no cell for is
        // carried through unchanged.
        core::ScoreInfo info = book.columns()[static_cast<std::size_t>(k)];
        const Shown& s = shown[static_cast<std::size_t>(k)];
        core::setTitleAndDate(info, table.cell(k, title), table.cell(k, date));
        // A type of neither kind stays as it was unless another was chosen.
        if (table.cell(k, type) != s.type) info.type = table.cell(k, type);
        // The stored number is replaced only when the choice differs from the one shown, so a
        // nonzero value other than 1, shown as "Yes", survives an Accept that did not touch it.
        if (table.cell(k, drop) != s.drop) info.drop = table.cell(k, drop).starts_with('Y') ? 1 : 0;
        info.points = s.points.readBack(table.cell(k, points));
        info.weight = s.weight.readBack(table.cell(k, weight));
        change.setColumn(k, std::move(info));
    }
    // The method joins the column edits in the same change, so a single apply brings in both. The
    // settings start from the book's own, which keeps the letter grades and the rest as they are.
    core::ClassSettings settings = core::settingsOf(book);
    settings.settings.method = methodOfChoice(method.value());
    change.setSettings(settings);
    book.apply(change.take());
    return 1;
}

// The grades reference points into the open book and is only read, to fill the form. Edits are
// gathered in a separate ClassSettings copy, so until apply the book still holds the old points,
// and Cancel has nothing to undo.
int letterGradesDialog(App& app)
{
    const core::LetterGradeTable& grades = app.book.letterGrades;
    tui::Form form(app.tui, kLetterGrades);
    tui::Sled& table = form.field<tui::Sled>("FLD_grades");
    table.downLeaves = true;
    table.setRowCount(core::kLetterGrades);
    // One index, g, links the grade's name, its stored points, its table row and this record of
    // what was shown.
    std::array<ShownNumber, core::kLetterGrades> shown;
    for (int g = 0; g < core::kLetterGrades; ++g) {
        const auto at = static_cast<std::size_t>(g);
        shown[at] = ShownNumber(static_cast<double>(grades.points[at]), kPointsWidth);
        table.setCell(g, 0, core::kLetterGradeNames[at]);
        table.setCell(g, 1, shown[at].shown);
    }
    auto& top = form["FLD_top"];
    // "A " carries its trailing blank because the toggle's entries are two characters wide.
    top.setValue(grades.topGradeIsAPlus ? "A+" : "A ");

    const int result = form.run();
    app.tui.hide(form.window());
    if (result != kAccept) return 0;

    core::ClassSettings settings = core::settingsOf(app.book);
    for (int g = 0; g < core::kLetterGrades; ++g) {
        const auto at = static_cast<std::size_t>(g);
        settings.letterGrades.points[at] = static_cast<float>(shown[at].readBack(table.cell(g, 1)));
    }
    const std::string choice = top.value();
    // Only the second character separates the two choices: "A+" gives 1 and "A " gives 0. The size
    // test comes first, so a shorter text counts as plain A instead of being read past its end.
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
