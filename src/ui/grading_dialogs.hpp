#pragma once
// The grading settings on screen (Stats menu): "[ Averaging Method ]" (201), a
// table of every score column's descriptor with the averaging method, and
// "[ Letter Grades ]" (211), the grade points of the 13 letter grades with A
// or A+ as the full scale. Neither recomputes averages. Results: 1 accepted,
// 0 cancelled.

#include <cstdint>
#include <string_view>

namespace tql::ui {

class App;

// The method's choice text ("%-25s" of its name with a blank before it) and
// the number a chosen text stands for (its second character: 'G' 3, 'N' 2,
// 'W' 0, anything else 1).
std::string_view methodChoiceText(std::int16_t method);
std::int16_t methodOfChoice(std::string_view choice);

// Before the dialog opens every letter column's points become the top grade
// points, whether the dialog is then accepted or not.
int averagingMethodDialog(App& app);
int letterGradesDialog(App& app);

// Points commands 201 and 211 at the dialogs.
void installGradingDialogs(App& app);

}  // namespace tql::ui
