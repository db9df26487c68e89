/*
 * Runs the CSV functions over tables of texts. parse fills rows, which cellsOf strips to their
 * cells so that they compare with plain nested vectors; separatorOf chooses the delimiter from the
 * header row; field prepares a text for output. The cases of a table share one assertion, so each
 * failure prints its input.
 */
#include "core/csv_format.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tql::core::csv {
namespace {

using Rows = std::vector<std::vector<std::string>>;

Rows cellsOf(const std::vector<Row>& rows)
{
    Rows out;
    for (const Row& r : rows) out.push_back(r.cells);
    return out;
}

TEST(Csv, FieldsAsRfc4180HasThem)
{
    struct Case {
        std::string text;
        Rows rows;
    };
    const Case cases[] = {
        {"a,b,c\r\nd,e,f\r\n", {{"a", "b", "c"}, {"d", "e", "f"}}},
        {"\"a,b\",\"say \"\"hi\"\"\",c", {{"a,b", "say \"hi\"", "c"}}},
        {"\"two\r\nlines\",x\ny,z\n", {{"two\r\nlines", "x"}, {"y", "z"}}},
        {"a,,c\n,\n\n", {{"a", "", "c"}, {"", ""}, {""}}},
        {"a\"b,c\rd", {{"a\"b", "c"}, {"d"}}},  // a quote inside a field; a CR alone ends a row
        {"\"\",\"x\"y", {{"", "xy"}}},
    };
    for (const Case& c : cases) {
        std::vector<Row> rows;
        std::string error;
        EXPECT_TRUE(parse(c.text, ',', rows, error)) << c.text;
        EXPECT_EQ(cellsOf(rows), c.rows) << c.text;
    }
    std::vector<Row> rows;
    std::string error;
    ASSERT_TRUE(parse("h\n\"one\ntwo\"\nlast\n", ',', rows, error));
    EXPECT_EQ(rows[2].line, 4) << "rows know the line they start on";

    EXPECT_FALSE(parse("Name\nAnn\n\"Bob,\n1\n", ',', rows, error));
    EXPECT_EQ(error, "the quoted field that begins on line 3 is never closed");
}

TEST(Csv, TheHeaderRowShowsTheSeparator)
{
    EXPECT_EQ(separatorOf("Name,ID\nA;B"), ',');
    EXPECT_EQ(separatorOf("Name;ID;Note, long\n"), ',') << "a comma anywhere in the header row";
    EXPECT_EQ(separatorOf("Name;ID\nA,B"), ';');
    EXPECT_EQ(separatorOf("Name\tID"), '\t');
    EXPECT_EQ(separatorOf("\"a,b\";c\n"), ';') << "not the comma in quotes";
    // With no separator in the header row the answer falls back to the comma.
    EXPECT_EQ(separatorOf("Name"), ',');
}

// A number keeps its sign; a text that only looks like one starts with a
// formula lead and gets the guard, so that no spreadsheet runs it.
TEST(Csv, OnlyAPlainNumberGoesOutWithoutTheFormulaGuard)
{
    struct Case {
        std::string text;
        std::string field;
    };
    const Case cases[] = {
        {"-5", "-5"},         {"+2.5", "+2.5"},       {"-.5", "-.5"},         {"-1.2.3", "'-1.2.3"},
        {"-", "'-"},          {"-.", "'-."},          {"+1e3", "'+1e3"},      {"=1+1", "'=1+1"},
        {"@SUM", "'@SUM"},    {"- 5", "'- 5"},        {"-0", "-0"},           {"1.2.3", "1.2.3"},
    };
    for (const Case& c : cases) EXPECT_EQ(field(c.text), c.field) << c.text;
}

}  // namespace
}  // namespace tql::core::csv
