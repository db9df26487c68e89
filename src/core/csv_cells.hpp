#pragma once
// The cells tql's CSV export writes in its own way and tqlimport's CSV class
// list reads back: one definition for both sides, so that a class exported and
// imported again is the class it was.

#include <string_view>

namespace tql::core::csv {

// The first cell of the row under the header that gives each score column's
// points: the export writes it, the import takes that row for no student.
inline constexpr std::string_view kPointsPossible = "Points Possible";

// A spreadsheet runs a text that begins with one of these as a formula: the
// export puts kFormulaGuard in front of such a text, the import takes it off.
inline constexpr std::string_view kFormulaLeads = "=+-@";
static_assert(kFormulaLeads.size() == 4);
inline constexpr char kFormulaGuard = '\'';

inline bool startsLikeFormula(std::string_view text)
{
    if (text.empty()) return false;
    const char c = text.front();
    return c == kFormulaLeads[0] || c == kFormulaLeads[1] || c == kFormulaLeads[2] || c == kFormulaLeads[3];
}

// The text without the guard an export put in front of it.
inline std::string_view withoutFormulaGuard(std::string_view text)
{
    return text.size() >= 2 && text.front() == kFormulaGuard && startsLikeFormula(text.substr(1)) ? text.substr(1)
                                                                                                    : text;
}

}  // namespace tql::core::csv
