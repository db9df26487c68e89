#pragma once
// The commands on whole score columns (Stats "Enter scores", Layout "Copy
// Average", "Copy Column", "Move Column", "Delete Column"; 601 to 606). They
// run inside the roster access of every command, so the roster holds the
// whole class and the grid shows it again afterwards.
//
// A new column (Enter scores, Copy Average) is described in "[ Enter Scores ]"
// or "[ Copy Average ]"; the scores of Enter scores are then typed in a list of
// every student ("enterscore2"), numbers (with the adder, at once for each
// blank student in Auto mode) or letter grades (typed on the numeric keypad
// with quick entry: 1 and 7 A, 2 and 8 B, 3 and 9 C, 4 D, 5 F, 6 X).
//
// Every command takes only the columns below both column counts, the open
// class's and the next load's (core/score_columns.hpp): a column at or beyond
// the next load's count would lose its scores at the next load.
//
// Results: 1 done, 0 cancelled or refused, -1 when the column occupancy could
// not be had (nothing written).

#include <string>
#include <string_view>

namespace tql::ui {

class App;

// What an entry of the list stores: a number by the grid's numeric rule (right-
// justified in 6, a bad first character marked 'E'), except a total of the
// adder wider than the five typing positions, stored whole as the grid's
// quick adder stores it ("123.45"); a letter grade with its
// letter in the fifth position and its sign, if any, in the sixth, as typed
// ("    B ", "    B+", "    c-"); blanks for a blank entry. marked: the entry
// was marked as invalid.
std::string entryCellText(std::string_view entry, bool letter, bool& marked);
// The letter a keypad digit types with quick entry, or 0.
char keypadLetter(char digit);

int enterScores(App& app, bool letters);  // 601, 602
int copyAverage(App& app);                // 604
int deleteColumn(App& app);               // 603
int copyColumnCommand(App& app, bool move);  // 605, 606

// Points commands 601 to 606 at the above.
void installScoreColumnCommands(App& app);

}  // namespace tql::ui
