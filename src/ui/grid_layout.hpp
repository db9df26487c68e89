#pragma once
// Where everything stands in the grade grid's two layouts: one table of the
// cells of a row (position and width inside the grid's interior, what a cell
// may hold, its heading), from which the grid builds its rows and its header.

#include <array>
#include <string>
#include <string_view>

#include "core/student_record.hpp"
#include "tui/window.hpp"

namespace tql::ui::grid {

struct Column {
    std::string_view field;  // the cell's field name
    int column;              // in the grid's interior
    int width;               // shown
    int capacity;            // held (a name is 25 wide though 16 or 20 show); 0: not enterable
    std::string_view heading = {};  // over it in the ScoreGrid header, at headingAt
    int headingAt = 0;
};

constexpr int chars(std::size_t n) { return static_cast<int>(n); }

// ScoreGrid: a numbered row with average, grade, marker, note mark, name and
// section, then six score cells that scroll sideways.
inline constexpr tui::Rect kScoreGridInterior{2, 1, 21, 78};
inline constexpr Column kLineNumber{"FLD_line_num", 0, 4, 0};
inline constexpr Column kAverage{"FLD_aver", 5, chars(core::record::kAverageChars), 0, "Ave", 7};
inline constexpr Column kGrade{"FLD_grade", 12, chars(core::record::kGradeChars), chars(core::record::kGradeChars),
                               "Gr", 12};
inline constexpr Column kRowArrow{"FLD_row_arrow", 14, 1, 0};
inline constexpr Column kNoteFlag{"FLD_note_flag", 15, 1, 0, "*", 15};
inline constexpr Column kName{"FLD_name", 16, 16, chars(core::record::kNameChars), "Name/ID", 16};
inline constexpr Column kSection{"FLD_sec", 33, chars(core::record::kSectionChars), chars(core::record::kSectionChars),
                                 "Sn", 33};
inline constexpr int kScoreCells = 6;
inline constexpr int kFirstScoreColumn = 36;
inline constexpr int kScoreStride = chars(core::record::kScoreBytes);
// Score cell j (0..5) of the six shown; its heading is the column's number,
// "%3d", right-aligned over the cell.
constexpr Column scoreCell(int j)
{
    return {"FLD_score", kFirstScoreColumn + kScoreStride * j, chars(core::record::kScoreChars),
            chars(core::record::kScoreChars), {}, kFirstScoreColumn + kScoreStride * j + 3};
}
inline constexpr std::array<Column, 5> kHeadedCells{kAverage, kGrade, kNoteFlag, kName, kSection};

// NameList: a narrow list of names and sections.
inline constexpr tui::Rect kNameListInterior{5, 2, 18, 26};
inline constexpr Column kListName{"FLD_name", 1, 20, chars(core::record::kNameChars)};
inline constexpr Column kListSection{"FLD_sec", 23, chars(core::record::kSectionChars),
                                     chars(core::record::kSectionChars)};

// The ScoreGrid header, as wide as the interior: the headings, and the numbers
// (from 1) of the columns shown from first on in a book of columnCount; cells
// past the book's last column have none.
std::string scoreGridHeader(int first, int columnCount);

}  // namespace tql::ui::grid
