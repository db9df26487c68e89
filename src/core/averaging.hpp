#pragma once
// Student averages by the class's averaging method, written back into every
// row as six characters of text.

#include <string_view>

#include "core/classbook.hpp"
#include "core/prompter.hpp"
#include "core/score_values.hpp"

namespace tql::core {

// Computes the average text of every student row over the selected columns by
// book.settings.method and, on completion, the average column's new full scale
// (settings.averageScale), and applies them to the book as one change.
//
// 1 when it ran, also when a weighted method met a column worth less than 0.01
// points ("Total points too low on score %d.", the rows not yet reached keep
// their texts and the scale is left alone); 0 when no column is selected (every
// average emptied, "No Scores!"); -1 when working memory ran out (nothing changed).
int ComputeAverages(ClassBook& book, const ColumnSelection& selection, Prompter& prompter,
                    std::string_view label = "Compute average");

// "Compute average", all but the grid copy: the columns in use, ComputeAverages
// with averageScale, and the book marked changed whatever came of it. Returns 1.
int computeAverageCommand(ClassBook& book, Prompter& prompter);

}  // namespace tql::core
