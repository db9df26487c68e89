#include "core/class_export.hpp"

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/student_record.hpp"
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
                                "with open(sys.argv[1], newline=\"\", encoding=\"utf-8\", errors=\"strict\") as f:\n"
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
        ExportFormat format;
        Rows expected;
        std::size_t warnings;
    };
    const Case cases[] = {
        {ExportFormat::Csv,
         {{"Name", "ID", "Section", "Average", "Grade", "Quiz", "Score 2", "'=SUM(A1)", "Lab"},
          {"Points Possible", "", "", "", "", "10", "100", "4", "100"},
          {"Lovelace, Ada", "1001", "1", "91.50", "A-", "9.5", "16", "B+", "85"},
          {"M\u00fcller, Jos\u00e9", "'=1+1", "2", "err", "", "85", "X", "c-", ""},
          {"O'Neil \"Pat\"", "-7", "", "", "B", "", "92", "A", "-5"}},
         1},
        {ExportFormat::Canvas,
         {{"Student", "ID", "SIS User ID", "SIS Login ID", "Section", "Quiz", "Score 2", "'=SUM(A1)", "Lab"},
          {"Points Possible", "", "", "", "", "10", "100", "4", "100"},
          {"Lovelace, Ada", "", "1001", "", "1", "9.5", "16", "B+", "85"},
          {"M\u00fcller, Jos\u00e9", "", "'=1+1", "", "2", "85", "EX", "c-", ""},
          {"O'Neil \"Pat\"", "", "-7", "", "", "", "92", "A", "-5"}},
         1},
        {ExportFormat::Moodle,
         {{"First name", "Last name", "ID number", "Quiz", "Score 2", "'=SUM(A1)", "Lab"},
          {"Ada", "Lovelace", "1001", "9.5", "16", "B+", "85"},
          {"Jos\u00e9", "M\u00fcller", "'=1+1", "85", "", "c-", ""},
          {"", "O'Neil \"Pat\"", "-7", "", "92", "A", "-5"}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        std::vector<std::string> warnings;
        const std::string csv = exportClass(book, c.format, warnings);
        EXPECT_EQ(parsedByPython(dir, csv), c.expected);
        ASSERT_EQ(warnings.size(), c.warnings);
        EXPECT_NE(warnings[0].find("M\u00fcller, Jos\u00e9, Lab"), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("E23456"), std::string::npos);
        // Every line ends in CR LF; no byte-order mark.
        EXPECT_EQ(csv.substr(csv.size() - 2), "\r\n");
        EXPECT_NE(csv.substr(0, 3), "\xEF\xBB\xBF");
        EXPECT_EQ(csv.find('\n'), csv.find("\r\n") + 1);
    }
}

}  // namespace
}  // namespace tql::core
