#pragma once
// A CSV of scores, for tqlimport --scores: which of its columns say who the
// student is, which hold scores (their titles and points), and each row's
// student and scores. Nothing here knows the gradebook (scores_import.hpp
// puts the sheet into one).
//
// The layouts it knows by their headers:
//   tql's csv     Name, ID, Section, Average, Grade, the score columns, a
//                 "Points Possible" row (tql --export csv)
//   Canvas        Student ("Last, First"), ID (Canvas's own), SIS User ID,
//                 SIS Login ID, maybe Integration ID and Root Account,
//                 Section, maybe custom columns, items "Title (123)", the
//                 "Points Possible" row, maybe after a "Manual Posting" row,
//                 the totals (the row says "(read only)" under them) and the
//                 Override columns; tql --export canvas writes the same
//   Moodle        the user fields the site exports (First name, Last name or
//                 Surname, ID number, Email address, ...), items "Title
//                 (Real)", with the activity's kind in front ("Quiz: Title
//                 (Real)"), "(Percentage)", "(Letter)", totals such as
//                 "Course total (Real)", and "Last downloaded from this
//                 course"; tql --export moodle writes "Title (%)"
//   a sheet       any other, with the name's or the ID's column named by
//                 --name or --id (as for class lists)
// --name and --id name the columns in any layout.
//
// The score columns are those --columns names; by default every item of the
// layout (with a Points Possible row: those that have points in it) that
// holds scores, numbers or letter grades; totals and the students' own
// columns never. A column's title is its header without the systems'
// decorations; its points come from the Points Possible row, are 100 for a
// percentage, else --points. Cells: "EX" is excused (X), "N/A" and Moodle's
// "-" are no score, Moodle's "85.00 %" is 85.00, a decimal comma (in a file
// that separates with semicolons or tabs) a point.

#include <string>
#include <string_view>
#include <vector>

namespace tql::import {

struct ScoreSheetOptions {
    std::string nameColumns;           // --name: a header, or "Last name,First name"
    std::string idColumn;              // --id
    std::vector<std::string> columns;  // --columns: the score columns, by header or title
    double points = 0.0;               // --points: for a column that has none (0: not given)
};

enum class SheetLayout { TqlCsv, Canvas, Moodle, Plain };

struct SheetColumn {
    std::size_t at = 0;     // the file's column, from 0
    std::string header;     // UTF-8, as the file has it
    std::string title;      // UTF-8, the decorations off
    double points = 0.0;    // above 0; for a letter column, what the file says or 0
    bool letters = false;   // every score in it a letter grade
};

struct SheetRow {
    int row = 0;             // as a spreadsheet numbers it: the header is row 1
    std::string name;        // code page 437 as the gradebook holds it: "Last, First", cut to 25
    std::string id;          // code page 437, cut to 25
    std::vector<std::string> cells;  // one a score column: the score, cleaned, code page 437
};

struct ScoreSheet {
    SheetLayout layout = SheetLayout::Plain;
    std::vector<SheetColumn> columns;
    std::vector<SheetRow> rows;
    std::vector<std::string> warnings;  // UTF-8, one line each
    std::string error;                  // why the sheet cannot be taken; empty when it can
};

ScoreSheet readScoreSheet(std::string_view fileBytes, const ScoreSheetOptions& options);

// The title of a column without what a system puts around it: Canvas's
// " (123)", Moodle's kind in front ("Quiz: ") and " (Real)", " (Percentage)",
// " (Letter)" behind it, tql's " (%)".
std::string titleOf(std::string_view header);

}  // namespace tql::import
