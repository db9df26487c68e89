/*
 * Works out one average per student from the selected score columns and stores it as text in the
 * row's average field. The selected columns are first gathered with their points and weights; then
 * each row's cells are classified into scores and counting factors, summed by the book's method,
 * and formatted. New texts and the new average scale collect in one change that is applied at the
 * end, so the book is not altered while rows are being read. The command at the bottom runs this
 * over the columns in use.
 */
#include "core/averaging.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "core/change.hpp"
#include "core/student_record.hpp"
#include "core/text.hpp"

namespace tql::core {

namespace {

// Both texts are right-aligned in the six characters the average field keeps.
constexpr const char* kStarredText = "     *";
constexpr const char* kErrorText = "   err";

struct SelectedColumn {
    int index;
    bool letter;
    float points;   // p: single precision, as the sums are
    double weight;  // w
};

// One term, formed in double from the single-precision inputs, added to a
// single-precision sum that is rounded after every addition.
inline void addTo(float& sum, double term) { sum = static_cast<float>(static_cast<double>(sum) + term); }

bool weightedMethod(int method) { return method == WeightedAverage || method == GradepointAverage; }

}  // namespace

// Returns -1 when memory for the work runs out, 0 when no column is selected, and 1 otherwise,
// even when a column with too few points stopped the work.
int ComputeAverages(ClassBook& book, const ColumnSelection& selection, Prompter& prompter, std::string_view label)
{
    const RosterGrid& roster = book.roster;
    const int rows = std::max(0, roster.count());
    const int method = book.settings.method;
    const float topPoints = TopGradePoints(book.letterGrades);
    // A selection made for another class may be shorter or longer.
    const int columns = std::min(book.columnCount(), static_cast<int>(selection.size()));

    // What is worked out goes into the class as one change, also when a
    // column stops the work half-way (the rows before it keep their new texts).
    ChangeBuilder change(book, std::string(label));
    std::vector<SelectedColumn> selected;
    std::vector<float> s, c, f;
    try {
        int n = 0;
        for (int k = 0; k < columns; ++k)
            if (selection[static_cast<std::size_t>(k)]) ++n;
        // With nothing selected, the old averages are blanked rather than left standing.
        if (n == 0) {
            for (int i = 0; i < rows; ++i) change.setField(i, record::kAverage, "");
            book.apply(change.take());
            prompter.status("No Scores!", StatusKind::Alert);
            return 0;
        }
        // Room for one average per row plus the settings. Reserving here keeps the later push_back
        // on selected, which is outside the try, from allocating.
        change.reserve(static_cast<std::size_t>(rows) + 1);
        selected.reserve(static_cast<std::size_t>(n));
        s.resize(static_cast<std::size_t>(n));
        c.resize(static_cast<std::size_t>(n));
        f.resize(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        // Nothing has been applied yet, so the book keeps its old averages.
        return -1;
    }
    for (int k = 0; k < columns; ++k) {
        if (!selection[static_cast<std::size_t>(k)]) continue;
        const ScoreInfo& info = book.columns()[static_cast<std::size_t>(k)];
        selected.push_back({k, info.averagesAsLetters(), columnPoints(info, book.letterGrades), info.weight});
    }
    const std::size_t n = selected.size();
    const int cells = roster.columns();

    float maxT = -1.0f;
    char text[64];
    for (int i = 0; i < rows; ++i) {
        auto row = roster.row(i);
        // The first starred or unreadable cell in column order decides the row's text, and the
        // cells after it are not looked at.
        const char* ended = nullptr;
        for (std::size_t j = 0; j < n && !ended; ++j) {
            const int k = selected[j].index;
            std::string_view cell = k < cells ? fieldText(row, record::score(k)) : std::string_view{};
            float score = 0.0f;
            // c says whether the column counts towards the average, f whether its points stay in
            // the row's full total. Dropped clears both, excluded only c.
            c[j] = 1.0f;
            f[j] = 1.0f;
            switch (classifyScoreCell(cell, selected[j].letter, book.letterGrades, score)) {
            case ScoreCellKind::ScoreValue: s[j] = score; break;
            case ScoreCellKind::ScoreDropped: s[j] = 0.0f; c[j] = 0.0f; f[j] = 0.0f; break;
            case ScoreCellKind::ScoreExcluded: s[j] = 0.0f; c[j] = 0.0f; break;
            case ScoreCellKind::ScoreStarred: ended = kStarredText; break;
            case ScoreCellKind::ScoreUnreadable: ended = kErrorText; break;
            }
        }
        if (ended) {
            change.setField(i, record::kAverage, ended);
            continue;
        }

        if (weightedMethod(method)) {
            float a = 0.0f;
            float w = 0.0f;
            for (std::size_t j = 0; j < n; ++j) {
                const SelectedColumn& col = selected[j];
                // Guards the division below, even for a column this row does not count. Rows
                // already done are applied, but the average scale stays as it was.
                if (col.points < 0.01f) {
                    book.apply(change.take());
                    prompter.message(format("Total points too low on score %d.", col.index + 1));
                    return 1;
                }
                addTo(a, static_cast<double>(c[j]) * col.weight * static_cast<double>(s[j]) /
                             static_cast<double>(col.points));
                addTo(w, static_cast<double>(c[j]) * col.weight);
            }
            if (std::fabs(w) < 0.001) {
                change.setField(i, record::kAverage, kErrorText);
                continue;
            }
            const double fullScale = method == WeightedAverage ? 100.0 : static_cast<double>(topPoints);
            // Scores 8 of 10 at weight 1 and 45 of 50 at weight 3 give a = 3.5 and w = 4, so 87.50
            // on a scale of 100.
            float r = static_cast<float>(static_cast<double>(a) / static_cast<double>(w) * fullScale);
            // A larger value would lose its last digits in the six-character field and read as a
            // different number.
            if (r > 999.99) r = 999.99f;
            std::snprintf(text, sizeof text, method == WeightedAverage ? "%6.2f" : "%6.3f", static_cast<double>(r));
        } else {
            float sum = 0.0f;
            float counted = 0.0f;
            float total = 0.0f;
            for (std::size_t j = 0; j < n; ++j) {
                const double p = selected[j].points;
                addTo(sum, static_cast<double>(c[j]) * static_cast<double>(s[j]));
                addTo(counted, static_cast<double>(c[j]) * p);
                addTo(total, static_cast<double>(f[j]) * p);
            }
            // Taken before the check on counted, so a row whose columns are all excluded still
            // raises the scale.
            if (total > maxT) maxT = total;
            if (std::fabs(counted) < 0.001) {
                change.setField(i, record::kAverage, kErrorText);
                continue;
            }
            // With three 10-point columns, scores 8 and 9 and the third excluded, total points
            // gives 17 / 20 * 30 = 25.5; with the third dropped, total is 20 and the result 17.0.
            const double fullScale = method == TotalPoints ? static_cast<double>(total) : 100.0;
            float r = static_cast<float>(static_cast<double>(sum) / static_cast<double>(counted) * fullScale);
            std::snprintf(text, sizeof text, "%6.1f", static_cast<double>(r));
        }
        // The field keeps the first six characters.
        change.setField(i, record::kAverage, text);
    }

    ClassSettings after = settingsOf(book);
    switch (method) {
    case TotalPoints: after.settings.averageScale = maxT; break;
    case GradepointAverage: after.settings.averageScale = topPoints; break;
    default: after.settings.averageScale = 100.0; break;
    }
    change.setSettings(after);
    book.apply(change.take());
    return 1;
}

// Only the -1 outcome skips book.apply, which is why that one is marked here. The result is 1 in
// every case.
int computeAverageCommand(ClassBook& book, Prompter& prompter)
{
    ColumnSelection inUse = ColumnsInUse(book);
    // Marked changed whatever came of it, also when nothing had to change.
    if (ComputeAverages(book, inUse, prompter) < 0) book.markChanged();
    return 1;
}

}  // namespace tql::core
