/*
 * Feeds small CSV texts to readScoreSheet with their options and compares what comes back: the
 * error, the layout recognised, the score columns and the student rows. columnsOf and rowsOf
 * flatten a sheet into strings, so one comparison covers titles, points, letter flags, file row
 * numbers, names, IDs and cells together. An empty error means the sheet was taken. titleOf and
 * storedScore, which handle a single header and a single cell, are checked on their own against
 * tables of cases.
 */
#include "import/score_sheet.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/score_values.hpp"
#include "import/scores_import.hpp"

namespace tql::import {
namespace {

// Each score column as "title|points|L or N".
std::vector<std::string> columnsOf(const ScoreSheet& sheet)
{
    std::vector<std::string> out;
    for (const SheetColumn& c : sheet.columns) {
        // With %g, 10.0 points read as "10"; only six significant digits are kept, so finer
        // differences between points would not show.
        char points[32];
        std::snprintf(points, sizeof points, "%g", c.points);
        out.push_back(c.title + "|" + points + "|" + (c.letters ? "L" : "N"));
    }
    return out;
}

// Each row as "row|name|id|cell,cell,...".
std::vector<std::string> rowsOf(const ScoreSheet& sheet)
{
    std::vector<std::string> out;
    for (const SheetRow& r : sheet.rows) {
        std::string line = std::to_string(r.row) + "|" + r.name + "|" + r.id + "|";
        // Blank cells keep their commas, so a 6 followed by a blank reads "6,". With a single
        // column, a blank cell leaves nothing after the last bar.
        for (std::size_t c = 0; c < r.cells.size(); ++c) line += (c ? "," : "") + r.cells[c];
        out.push_back(line);
    }
    return out;
}

TEST(ScoreSheet, TheTitlesLoseTheSystemsDecorations)
{
    // A number, a percent sign or a display type in brackets at the end comes off, and so does an
    // activity kind in front. "Unit 1:" and "(draft)" are the teacher's own words and must stay.
    const std::pair<const char*, const char*> cases[] = {
        {"Quiz 1 (4821)", "Quiz 1"},          {"Quiz: Chapter 1 (Real)", "Chapter 1"},
        {"Essay (Percentage)", "Essay"},      {"Assignment: Lab 2 (Letter)", "Lab 2"},
        {"Quiz 1 (%)", "Quiz 1"},             {"Unit 1: Cells (Real)", "Unit 1: Cells"},
        {"Lab (draft)", "Lab (draft)"},       {"  Final  ", "Final"},
    };
    for (const auto& [header, title] : cases) EXPECT_EQ(titleOf(header), title) << header;
}

// A Canvas gradebook export as Canvas writes it: the posting and points rows,
// the totals and their "(read only)", the overrides, a custom column, the
// test student, EX and N/A.
TEST(ScoreSheet, ReadsACanvasGradebookExport)
{
    // The file opens with a UTF-8 byte order mark, which must not become part of the first header,
    // "Student". Two rows without students follow the header, so Anne Abbott is on row 4.
    const std::string csv =
        "\xEF\xBB\xBF" "Student,ID,SIS User ID,SIS Login ID,Integration ID,Root Account,Section,Notes,"
        "Quiz 1 (101),Essay (102),Lab (103),Current Score,Final Score,Final Grade,Override Score\r\n"
        ",,,,,,,,Manual Posting,,,,,,\r\n"
        "    Points Possible,,,,,,,,10,4,20,(read only),(read only),(read only),(read only)\r\n"
        "\"Abbott, Anne\",55,1001,anne,,school,PSY101 Section 01,late once,9.5,B+,EX,90,90,A-,\r\n"
        "\"M\xC3\xBCller, Jos\xC3\xA9\",56,,jose,,school,PSY101 Section 02,,N/A,A,18,,,,\r\n"
        "\"Student, Test\",57,,test,,school,,,0,,,,,,\r\n";
    const ScoreSheet sheet = readScoreSheet(csv, {});
    ASSERT_EQ(sheet.error, "");
    EXPECT_EQ(sheet.layout, SheetLayout::Canvas);
    // Notes and the read-only totals are no score columns. Essay counts as letters because its
    // cells are B+ and A; the other two hold numbers beside EX and N/A.
    EXPECT_EQ(columnsOf(sheet), (std::vector<std::string>{"Quiz 1|10|N", "Essay|4|L", "Lab|20|N"}));
    // The ID is the SIS User ID (1001), not Canvas's own 55, and stays blank where there is none,
    // as on row 5. EX becomes X and N/A a blank cell. The two-byte UTF-8 letters turn into the
    // single bytes 0x81 and 0x82, the ü and é of DOS code page 437. The test student is still
    // here: leaving it out is not the reader's work.
    EXPECT_EQ(rowsOf(sheet), (std::vector<std::string>{"4|Abbott, Anne|1001|9.5,B+,X",
                                                       "5|M\x81ller, Jos\x82||,A,18", "6|Student, Test||0,,"}));
}

// A Moodle grades export: the user fields, the kinds in front of the items,
// the three display types, the course total, the time of the download.
TEST(ScoreSheet, ReadsAMoodleGradesExport)
{
    const std::string csv =
        "First name,Surname,ID number,Institution,Department,Email address,Quiz: Quiz 1 (Real),"
        "Assignment: Essay (Percentage),Forum: Talk (Letter),Unit 2: Cells (Real),Course total (Real),"
        "Last downloaded from this course\n"
        "Anne,Abbott,1001,,,anne@school,8.50,85.00 %,B+,-,93.50,1767225600\n"
        "Bill,Baker,,,,bill@school,-,70.00 %,C,3.00,70.00,1767225600\n";
    // Moodle writes no row of points, so a (Real) column cannot be read without --points. The
    // error quotes the header as it is in the file, not the shortened title.
    ScoreSheet sheet = readScoreSheet(csv, {});
    EXPECT_EQ(sheet.error, "the column \"Quiz: Quiz 1 (Real)\" has no points possible in the file: give them with "
                           "--points N");
    // The options are, in order, the name column, the ID column, the wanted columns and the
    // points. Naming no column leaves the layout to be recognised from the header.
    sheet = readScoreSheet(csv, {"", "", {}, 10});
    ASSERT_EQ(sheet.error, "");
    EXPECT_EQ(sheet.layout, SheetLayout::Moodle);
    // The 10 given fills in only where the file is silent: a percentage column is out of 100
    // whatever the option says. The course total is dropped.
    EXPECT_EQ(columnsOf(sheet), (std::vector<std::string>{"Quiz 1|10|N", "Essay|100|N", "Talk|10|L", "Unit 2: Cells|10|N"}));
    // First name and surname join as "Surname, First". A lone dash is a blank cell, and "85.00 %"
    // loses its sign but keeps its decimals.
    EXPECT_EQ(rowsOf(sheet), (std::vector<std::string>{"2|Abbott, Anne|1001|8.50,85.00,B+,", "3|Baker, Bill||,70.00,C,3.00"}));
}

// tql's own layouts read back: csv with its Points Possible row, moodle's
// percents, a plain sheet with the columns named.
TEST(ScoreSheet, ReadsTqlsOwnLayoutsAndAPlainSheet)
{
    // The apostrophe in front of =Eve and -7 keeps a spreadsheet from taking them for formulas.
    ScoreSheet sheet = readScoreSheet("Name,ID,Section,Average,Grade,Quiz,Essay\r\n"
                                      "Points Possible,,,,,10,4\r\n"
                                      "\"Abbott, Anne\",1001,1,91.50,A-,9.5,B+\r\n"
                                      "'=Eve,'-7,2,,,X,c-\r\n",
                                      {});
    ASSERT_EQ(sheet.error, "");
    EXPECT_EQ(sheet.layout, SheetLayout::TqlCsv);
    EXPECT_EQ(columnsOf(sheet), (std::vector<std::string>{"Quiz|10|N", "Essay|4|L"}));
    // Students start on row 3, below the points row. The c- keeps its small letter here;
    // storedScore is what makes capitals.
    EXPECT_EQ(rowsOf(sheet), (std::vector<std::string>{"3|Abbott, Anne|1001|9.5,B+", "4|=Eve|-7|X,c-"}))
        << "the formula guard comes off";

    // A percent column brings its own 100 points, so no --points is needed.
    sheet = readScoreSheet("First name,Last name,ID number,Quiz (%)\nAnne,Abbott,1001,95.00\n", {});
    EXPECT_EQ(columnsOf(sheet), std::vector<std::string>{"Quiz|100|N"});

    // Semicolons and decimal commas; the columns by --columns, a text column
    // and the names' own left alone.
    const std::string plain = "Pupil;Number;Remark;Test A;Test B\n"
                              "Anne Abbott;1001;good;8,5;7\n"
                              "Bill Baker;1002;;6;\n";
    // Remark is passed over without an error because nobody asked for it by name.
    sheet = readScoreSheet(plain, {"Pupil", "", {}, 10});
    EXPECT_EQ(columnsOf(sheet), (std::vector<std::string>{"Number|10|N", "Test A|10|N", "Test B|10|N"}))
        << "without --id, the numbers' column is a column of numbers";
    // Asked-for columns match whatever their case, and the title keeps the file's spelling.
    sheet = readScoreSheet(plain, {"Pupil", "Number", {"test b"}, 10});
    ASSERT_EQ(sheet.error, "");
    EXPECT_EQ(columnsOf(sheet), std::vector<std::string>{"Test B|10|N"});
    EXPECT_EQ(rowsOf(sheet), (std::vector<std::string>{"2|Anne Abbott|1001|7", "3|Bill Baker|1002|"}));
    // The decimal comma of 8,5 becomes a point.
    sheet = readScoreSheet(plain, {"Pupil", "Number", {}, 10});
    EXPECT_EQ(rowsOf(sheet), (std::vector<std::string>{"2|Anne Abbott|1001|8.5,7", "3|Bill Baker|1002|6,"}));
}

// What cannot be taken is said, and nothing of the sheet is used.
TEST(ScoreSheet, RefusesWhatItCannotTakeAndSaysWhy)
{
    struct Case {
        std::string csv;
        ScoreSheetOptions options;
        std::string error;
    };
    // The same text column that is skipped in a plain sheet is an error once --columns names it.
    // "NAME" fits both "Name" and "name", so it is refused rather than settled by position. Points
    // of 0 in the options count as none given.
    const Case cases[] = {
        {"Who,What\nAnne,9\n", {}, "no header tql knows (tql's, Canvas's or Moodle's): name the students' column with "
                                   "--name or --id"},
        {"Name,Remark\nAnne,good\n", {"Name", "", {"Remark"}, 10}, "the column \"Remark\" holds text, not scores"},
        {"Name,Quiz\nAnne,9\n", {"Name", "", {"Quix"}, 10}, "no score column is headed \"Quix\""},
        {"Name,ID,Section,Average,Grade,Quiz\nPoints Possible,,,,,0\nAnne,1,,,,9\n", {},
         "the points possible of \"Quiz\" are \"0\": they must be a number above 0"},
        {"Name,ID,Section,Average,Grade,Quiz\nPoints Possible,,,,,ten\nAnne,1,,,,9\n", {},
         "the points possible of \"Quiz\" are \"ten\": they must be a number above 0"},
        {"Name,name,Quiz\nAnne,Anne,9\n", {"NAME", "", {}, 10}, "more than one column is headed \"NAME\""},
        {"Name,Quiz\nAnne,9\n", {"Name", "", {}, 0}, "the column \"Quiz\" has no points possible in the file: give "
                                                    "them with --points N"},
        {"", {}, "the file is empty: it has no header row"},
    };
    for (const Case& c : cases) EXPECT_EQ(readScoreSheet(c.csv, c.options).error, c.error) << c.csv;
}

// Scores are stored as the grid stores them typed: right-justified in six,
// rounded to fit, letters where the grid puts them, the rest marked.
TEST(ScoreSheet, AScoreIsStoredAsTheGridStoresIt)
{
    struct Case {
        const char* score;
        bool letters;
        const char* cell;
        bool marked;
    };
    // A number has five places, as the first of the six is where the E mark goes: 8.333333 is
    // rounded to 8.333, while 123456 cannot be shortened and becomes a marked E23456. A letter
    // stands in the fifth place and its sign in the sixth, so "a" gives "    A ". Other words are
    // cut to six and not marked.
    const Case cases[] = {
        {"9.5", false, "   9.5", false},    {"8.333333", false, " 8.333", false}, {"87.6666", false, " 87.67", false},
        {"-0.33333", false, " -0.33", false}, {"123456", false, "E23456", true},  {"99999", false, " 99999", false},
        {"8o", false, "E   8o", true},
        {"X", false, "     X", false},     {"", false, "", false},                {"B+", true, "    B+", false},
        {"a", true, "    A ", false},      {"85", true, "    85", false},         {"Excellent", false, "Excell", false},
    };
    for (const Case& c : cases) {
        bool marked = false;
        EXPECT_EQ(storedScore(c.score, c.letters, marked), c.cell) << c.score;
        EXPECT_EQ(marked, c.marked) << c.score;
    }
    // A plain number that fits is what the grid's own check makes of it.
    for (const char* number : {"0", "5.", "+5", "-.5", "99999", "1.25", "-12.5", ".125"}) {
        // Both flags start as true, so a call that forgot to clear its own would differ from one
        // that did.
        bool marked = true, grid = true;
        EXPECT_EQ(storedScore(number, false, marked), core::checkNumericEntry(number, grid)) << number;
        EXPECT_EQ(marked, grid) << number;
    }
}

}  // namespace
}  // namespace tql::import
