/*
 * Supplies the default grade points, picks the points of the top grade, and turns typed grade text
 * into an index into the table's points.
 */
#include "core/letter_grades.hpp"

#include <cctype>

namespace tql::core {

void DefaultLetterGrades(LetterGradeTable& table) { table = LetterGradeTable{}; }

float TopGradePoints(const LetterGradeTable& table)
{
    return table.topGradeIsAPlus ? table.points[0] : table.points[1];
}

bool ParseLetterGrade(std::string_view text, int& index)
{
    char collected[2];
    int n = 0;
    for (std::size_t i = 0; i < text.size() && i < 30 && n < 2; ++i) {
        char c = text[i];
        if (c == '\0' || c == '<') break;
        if (c == ' ') continue;
        collected[n++] = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (n == 0) return false;
    // Indexes run best first, so a plus lowers the index and a minus raises it: "b+" gives 4 - 1 =
    // 3.
    int modifier = 0;
    if (n == 2) {
        if (collected[1] == '+') modifier = -1;
        else if (collected[1] == '-') modifier = 1;
        else return false;
    }
    switch (collected[0]) {
    case 'A': index = 1 + modifier; return true;
    case 'B': index = 4 + modifier; return true;
    case 'C': index = 7 + modifier; return true;
    case 'D': index = 10 + modifier; return true;
    // A modifier after F is accepted but has no effect: "F-" is 12 too.
    case 'F': index = 12; return true;
    default: return false;
    }
}

}  // namespace tql::core
