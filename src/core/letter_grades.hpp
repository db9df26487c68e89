#pragma once
// Letter grades A+ to F and the grade points each is worth. The table maps
// letters to points; a student's own letter grade is typed, never derived.

#include <array>
#include <cstdint>
#include <string_view>

namespace tql::core {

inline constexpr int kLetterGrades = 13;
// Names in index order, best first.
inline constexpr std::array<std::string_view, kLetterGrades> kLetterGradeNames = {
    "A+", "A", "A-", "B+", "B", "B-", "C+", "C", "C-", "D+", "D", "D-", "F"};

struct LetterGradeTable {
    // 1: the points of A+ are the full scale; 0: those of A.
    std::int16_t topGradeIsAPlus = 0;
    std::array<float, kLetterGrades> points{4.25f, 4.0f, 3.75f, 3.25f, 3.0f, 2.75f, 2.25f,
                                            2.0f,  1.75f, 1.25f, 1.0f, 0.75f, 0.0f};
};

// The defaults, and topGradeIsAPlus 0.
void DefaultLetterGrades(LetterGradeTable& table);
// The points of A+ when topGradeIsAPlus is set, else those of A.
float TopGradePoints(const LetterGradeTable& table);
// True with the grade index 0..12 when the text is a letter grade: blanks are
// skipped, the first two other characters (upper-cased) are the letter and the
// modifier, a '<' ends the scan; only the first 30 characters are looked at.
bool ParseLetterGrade(std::string_view text, int& index);

}  // namespace tql::core
