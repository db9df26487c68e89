#pragma once
// The adder: a small box in which a column of numbers is typed and summed; the
// quick adder of the grid (Grey + on a score cell) and the score-entry lists
// put its total into a score cell.

#include <string>
#include <string_view>
#include <vector>

#include "tui/session.hpp"

namespace tql::ui {

// The total of the adder's rows, summed in single precision: "error" when a
// non-blank row does not read as a number, else "%6.2f" when the sum has a
// fraction, else its integer part in "%5d". At most 6 characters.
std::string adderTotal(const std::vector<std::string>& rows);

// The "[ Adder ]" box. It opens showing `total` and hands back the total text
// when it closes, however it is closed (the total typed into its total field,
// or else the last total worked out). 1.
int runAdder(tui::Tui& tui, std::string& total);

class App;

// Grey + (or Alt-=) on a score cell of the grid: the adder's total into the
// cell under the cursor ("Overwrite current entry?" over a score). 1; 0 off a
// score cell ("Not in a numeric field.") or when the entry is kept.
int quickAdderCommand(App& app);

}  // namespace tql::ui
