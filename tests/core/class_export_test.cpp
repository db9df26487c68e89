#include "core/class_export.hpp"

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/letter_grades.hpp"
#include "core/sample_class.hpp"
#include "core/score_values.hpp"
#include "core/student_record.hpp"
#include "core/text.hpp"
#include "test_files.hpp"

namespace tql::core {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// The file read back by Python's csv module: each row's cells, as the module
// sees them. Cells are passed back separated by US and rows by RS, bytes as they are.
Rows parsedByPython(const tql::testing::TempDir& dir, const std::string& csv)
{
    dir.write("export.csv", csv);
    const std::string command = "python3 -c '"
                                "import csv, sys\n"
                                "with open(sys.argv[1], newline=\"\", encoding=\"utf-8-sig\", errors=\"strict\") as f:\n"
                                "    rows = list(csv.reader(f, strict=True))\n"
                                "sys.stdout.write(\"\\x1e\".join(\"\\x1f\".join(r) for r in rows))\n"
                                "' " + dir / "export.csv";
    FILE* p = ::popen(command.c_str(), "r");
    EXPECT_NE(p, nullptr);
    std::string out;
    char buffer[4096];
    for (std::size_t n; p && (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    EXPECT_EQ(p ? ::pclose(p) : -1, 0) << "python3 could not parse the export";
    Rows rows;
    std::size_t start = 0;
    while (start <= out.size() && !out.empty()) {
        std::size_t end = out.find('\x1e', start);
        const std::string line = out.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::vector<std::string> cells;
        std::size_t c = 0;
        for (;;) {
            std::size_t sep = line.find('\x1f', c);
            cells.push_back(line.substr(c, sep == std::string::npos ? std::string::npos : sep - c));
            if (sep == std::string::npos) break;
            c = sep + 1;
        }
        rows.push_back(cells);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return rows;
}

struct Student {
    std::string name, id, section, average, grade;
    std::vector<std::string> scores;  // columns 0..4
};

// Five columns: 0 "Quiz" numeric of 10 points, 1 untitled, 2 "=SUM(A1)" a
// letter column, 3 in use by nobody, 4 "Lab" numeric.
ClassBook exportClassBook(const std::vector<Student>& students)
{
    ClassBook book;
    book.makeNew(30);
    book.columns()[0].title = "        Quiz";
    book.columns()[0].points = 10;
    book.columns()[2].title = "=SUM(A1)";
    book.columns()[2].type = "Let";
    book.columns()[4].title = "Lab";
    for (const Student& s : students) {
        StudentRecord r(30);
        r.setName(s.name);
        r.setId(s.id);
        r.setSection(s.section);
        r.setAverage(s.average);
        r.setGrade(s.grade);
        for (std::size_t k = 0; k < s.scores.size(); ++k) r.setScore(static_cast<int>(k), s.scores[k]);
        book.roster.appendRow(r.bytes());
    }
    return book;
}

const std::vector<Student> kStudents = {
    {"Lovelace, Ada", "1001", "1", " 91.50", "A-", {"   9.5", "L=  16", "    B+", "", "  85* "}},
    // CP437 0x81 is u-umlaut, 0x82 e-acute.
    {"M\x81ller, Jos\x82", "=1+1", "2", "   err", "", {"   L85", "    X ", "  c-  ", "", "E23456"}},
    {"O'Neil \"Pat\"", "-7", " ", "", "B", {"", "   92L", "     A", "", "    -5"}},
};

TEST(ClassExport, EachLayoutReadsBackCellByCell)
{
    tql::testing::TempDir dir;
    const ClassBook book = exportClassBook(kStudents);
    struct Case {
        ExportOptions options;
        Rows expected;
        std::vector<std::string> warnings;  // what each warning names, in order
    };
    const std::string jose = "M\u00fcller, Jos\u00e9";
    const Case cases[] = {
        {{ExportFormat::Csv},
         {{"Name", "ID", "Section", "Average", "Grade", "Quiz", "Score 2", "'=SUM(A1)", "Lab"},
          {"Points Possible", "", "", "", "", "10", "100", "4", "100"},
          {"Lovelace, Ada", "1001", "1", "91.50", "A-", "9.5", "16", "B+", "85"},
          {jose, "'=1+1", "2", "err", "", "85", "X", "c-", ""},
          {"O'Neil \"Pat\"", "-7", "", "", "B", "", "92", "A", "-5"}},
         {jose + ", Lab: the invalid entry \"E23456\""}},
        // Letters as their grade points, out of the scale's top (A, 4).
        {{ExportFormat::Canvas},
         {{"Student", "ID", "SIS User ID", "SIS Login ID", "Section", "Quiz", "Score 2", "'=SUM(A1)", "Lab"},
          {"Points Possible", "", "", "", "", "10", "100", "4", "100"},
          {"Lovelace, Ada", "", "1001", "", "1", "9.5", "16", "3.25", "85"},
          {jose, "", "'=1+1", "", "2", "85", "EX", "1.75", ""},
          {"O'Neil \"Pat\"", "", "-7", "", "", "", "92", "4", "-5"}},
         {jose + ", Lab: the invalid entry \"E23456\""}},
        // Percents of the column's points; 85 of the Quiz's 10 is named.
        {{ExportFormat::Moodle},
         {{"First name", "Last name", "ID number", "Quiz (%)", "Score 2 (%)", "'=SUM(A1) (%)", "Lab (%)"},
          {"Ada", "Lovelace", "1001", "95.00", "16.00", "81.25", "85.00"},
          {"Jos\u00e9", "M\u00fcller", "'=1+1", "850.00", "", "43.75", ""},
          {"", "O'Neil \"Pat\"", "-7", "", "92.00", "100.00", "-5.00"}},
         {jose + ", Quiz: 85 of 10 points is above the maximum", jose + ", Lab: the invalid entry \"E23456\"",
          "O'Neil \"Pat\", Lab: -5 is below 0"}},
        {{ExportFormat::Moodle, true},
         {{"First name", "Last name", "ID number", "Quiz", "Score 2", "'=SUM(A1)", "Lab"},
          {"Ada", "Lovelace", "1001", "9.5", "16", "3.25", "85"},
          {"Jos\u00e9", "M\u00fcller", "'=1+1", "85", "", "1.75", ""},
          {"", "O'Neil \"Pat\"", "-7", "", "92", "4", "-5"}},
         {jose + ", Quiz: 85 of 10 points is above the maximum", jose + ", Lab: the invalid entry \"E23456\"",
          "O'Neil \"Pat\", Lab: -5 is below 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.options.format) + 10 * c.options.asPoints);
        const ClassExport exported = exportClass(book, c.options);
        const std::string& csv = exported.bytes;
        EXPECT_EQ(parsedByPython(dir, csv), c.expected);
        ASSERT_EQ(exported.warnings.size(), c.warnings.size());
        for (std::size_t w = 0; w < c.warnings.size(); ++w)
            EXPECT_EQ(exported.warnings[w].substr(0, c.warnings[w].size()), c.warnings[w]);
        EXPECT_EQ(exported.rowsLeftOut, 0);
        // Every line ends in CR LF; a byte-order mark goes first.
        EXPECT_EQ(csv.substr(csv.size() - 2), "\r\n");
        EXPECT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
        EXPECT_EQ(csv.find('\n'), csv.find("\r\n") + 1);
    }
}

// A column's title goes into the header as the grid shows it, in UTF-8 and
// quoted where it must be, in every layout; the byte-order mark, then the
// fixed fields, come first.
TEST(ClassExport, TitlesAreQuotedAndConvertedInTheHeader)
{
    ClassBook book = exportClassBook({{"Lovelace, Ada", "1001", "1", "", "", {"     9", "     8", "     B", "", "     7"}}});
    // CP437 0x81 is u-umlaut, 0xFF a no-break space.
    book.columns()[0].title = " Quiz, \"B\" \x81";
    book.columns()[2].title = "+\xFF";
    book.columns()[4].title = "\x81" "ber";
    const std::string titles = ",\"Quiz, \"\"B\"\" \xC3\xBC\",Score 2,'+\xC2\xA0,\xC3\xBC" "ber\r\n";
    struct Case {
        ExportOptions options;
        std::string header;
    };
    const Case cases[] = {
        {{ExportFormat::Csv}, "\xEF\xBB\xBFName,ID,Section,Average,Grade" + titles},
        {{ExportFormat::Canvas}, "\xEF\xBB\xBFStudent,ID,SIS User ID,SIS Login ID,Section" + titles},
        {{ExportFormat::Moodle, true}, "\xEF\xBB\xBF" "First name,Last name,ID number" + titles},
        {{ExportFormat::Moodle},
         "\xEF\xBB\xBF" "First name,Last name,ID number,\"Quiz, \"\"B\"\" \xC3\xBC (%)\",Score 2 (%),"
         "'+\xC2\xA0 (%),\xC3\xBC" "ber (%)\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.options.format) + 10 * c.options.asPoints);
        const std::string bytes = exportClass(book, c.options).bytes;
        EXPECT_EQ(bytes.substr(0, bytes.find("\r\n") + 2), c.header);
    }
}

// A cell of digits and points that is no plain number goes to Canvas and
// Moodle as the averages read it ("1.2.3" as 1.2, "." as no number: blank
// and named), while one that is ("5.") goes to Canvas as typed; the plain
// layout keeps them all as typed. The same cell in columns of other points
// is the percent of each.
TEST(ClassExport, DigitsAndPointsAreReadAsTheAveragesReadThem)
{
    tql::testing::TempDir dir;
    const ClassBook book = exportClassBook({{"Lovelace, Ada", "1001", "1", "", "", {" 1.2.3", "     .", "", "", "    5."}},
                                            {"Hopper, Grace", "1002", "1", "", "", {"    5.", " 1.2.3", "", "", " 1.2.3"}}});
    struct Case {
        ExportFormat format;
        Rows scores;  // of each student: Quiz (10 points), Score 2, Lab
        std::size_t warnings;
    };
    for (const Case& c : {Case{ExportFormat::Csv, {{"1.2.3", ".", "5."}, {"5.", "1.2.3", "1.2.3"}}, 0},
                          Case{ExportFormat::Canvas, {{"1.2", "", "5."}, {"5.", "1.2", "1.2"}}, 1},
                          Case{ExportFormat::Moodle, {{"12.00", "", "5.00"}, {"50.00", "1.20", "1.20"}}, 1}}) {
        SCOPED_TRACE(static_cast<int>(c.format));
        const ClassExport exported = exportClass(book, {c.format});
        const Rows rows = parsedByPython(dir, exported.bytes);
        ASSERT_GE(rows.size(), 2u);
        Rows scores;
        for (std::size_t r = rows.size() - 2; r < rows.size(); ++r)
            scores.emplace_back(rows[r].end() - std::min<std::ptrdiff_t>(3, std::ssize(rows[r])), rows[r].end());
        EXPECT_EQ(scores, c.scores);
        EXPECT_EQ(exported.warnings.size(), c.warnings);
        for (const std::string& w : exported.warnings) EXPECT_NE(w.find("\".\" is no number"), std::string::npos) << w;
    }
}

// A row the school's system cannot match is left out and named: Moodle
// finds students by their ID number alone, Canvas by the ID or the name.
TEST(ClassExport, RowsTheSystemCannotMatchAreLeftOut)
{
    tql::testing::TempDir dir;
    const ClassBook book = exportClassBook({
        {"Lovelace, Ada", "1001", "1", "", "", {"    10"}},
        {"Hopper, Grace", "", "1", "", "", {"     9"}},
        {"", "", "2", "", "", {"     8"}},
    });
    struct Case {
        ExportFormat format;
        std::vector<std::string> names;  // the first cell of each student row
        std::vector<std::string> leftOut;
    };
    for (const Case& c : {Case{ExportFormat::Csv, {"Lovelace, Ada", "Hopper, Grace", ""}, {}},
                          Case{ExportFormat::Canvas, {"Lovelace, Ada", "Hopper, Grace"}, {"the student in row 3"}},
                          Case{ExportFormat::Moodle, {"Ada"}, {"Hopper, Grace", "the student in row 3"}}}) {
        SCOPED_TRACE(static_cast<int>(c.format));
        const ClassExport exported = exportClass(book, {c.format});
        Rows rows = parsedByPython(dir, exported.bytes);
        const std::size_t heading = c.format == ExportFormat::Moodle ? 1 : 2;
        std::vector<std::string> firsts;
        for (std::size_t r = heading; r < rows.size(); ++r) firsts.push_back(rows[r][0]);
        EXPECT_EQ(firsts, c.names);
        EXPECT_EQ(exported.rowsLeftOut, static_cast<int>(c.leftOut.size()));
        ASSERT_EQ(exported.warnings.size(), c.leftOut.size());
        for (std::size_t w = 0; w < c.leftOut.size(); ++w) {
            EXPECT_EQ(exported.warnings[w].substr(0, c.leftOut[w].size()), c.leftOut[w]);
            EXPECT_NE(exported.warnings[w].find("left out"), std::string::npos) << exported.warnings[w];
        }
    }
}

// The sample class goes into a default Canvas and Moodle: every score cell of
// every student, read back, is the score the averages read (as a percent for
// Moodle, a letter as its grade points for both), no letter is left and no
// student lacks an ID number.
TEST(ClassExport, TheSampleGoesInAsTheSystemsTakeIt)
{
    tql::testing::TempDir dir;
    ClassBook book = sampleClass(dir.path().string());
    const ColumnSelection inUse = ColumnsInUse(book);
    std::vector<int> columns;
    for (int k = 0; k < book.columnCount(); ++k)
        if (inUse[static_cast<std::size_t>(k)]) columns.push_back(k);
    ASSERT_FALSE(columns.empty());

    for (const ExportFormat format : {ExportFormat::Canvas, ExportFormat::Moodle}) {
        SCOPED_TRACE(static_cast<int>(format));
        const ClassExport exported = exportClass(book, {format});
        EXPECT_EQ(exported.rowsLeftOut, 0);
        const Rows rows = parsedByPython(dir, exported.bytes);
        const std::size_t first = format == ExportFormat::Moodle ? 1 : 2, scores = rows[0].size() - columns.size();
        ASSERT_EQ(rows.size(), first + static_cast<std::size_t>(book.roster.count()));
        for (int i = 0; i < book.roster.count(); ++i) {
            const std::vector<std::string>& row = rows[first + static_cast<std::size_t>(i)];
            EXPECT_FALSE(row[2].empty()) << "an ID for every student (SIS User ID, ID number)";
            for (std::size_t c = 0; c < columns.size(); ++c) {
                const ScoreInfo& info = *book.column(columns[c]);
                const std::string cell(trimBlanks(fieldText(book.roster.row(i), record::score(columns[c]))));
                float expected = 0.0f;
                const ScoreCellKind kind =
                    classifyScoreCell(cell, info.averagesAsLetters(), book.letterGrades, expected);
                const std::string& out = row[scores + c];
                SCOPED_TRACE(cell + " -> " + out);
                if (kind == ScoreCellKind::ScoreExcluded) {
                    EXPECT_EQ(out, format == ExportFormat::Canvas ? "EX" : "");
                    continue;
                }
                if (cell.empty()) {
                    EXPECT_EQ(out, "");
                    continue;
                }
                double value = 0.0;
                ASSERT_TRUE(readNumber(out, value)) << "a number, never a letter";
                const double points = columnPoints(info, book.letterGrades);
                if (kind != ScoreCellKind::ScoreValue) continue;  // a drop or a star carries its score
                if (format == ExportFormat::Moodle) EXPECT_NEAR(value, expected / points * 100.0, 0.005);
                else EXPECT_NEAR(value, expected, 1e-6);
            }
        }
    }
}

}  // namespace
}  // namespace tql::core
