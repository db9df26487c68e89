#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "core/score_values.hpp"
#include "grading_fixture.hpp"

namespace tql::core {
namespace {

using testing::addStudent;
using testing::makeBook;

TEST(ReadNumber, TakesTheLongestDecimalPrefix)
{
    struct Case { std::string text; float value; };
    const Case cases[] = {
        {"85", 85.0f},        {"  85.5", 85.5f},  {"\t 7", 7.0f},     {"   85*", 85.0f},
        {"92L", 92.0f},       {"+5", 5.0f},       {"    -5", -5.0f},  {".5", 0.5f},
        {"5.", 5.0f},         {"0.1", 0.1f},      {"83.35", 83.35f},  {"12abc", 12.0f},
        // No exponents and no hexadecimal: the number ends where they begin.
        {"1e2", 1.0f},        {"  9e38", 9.0f},   {"0x1A", 0.0f},
        {std::string("12\0" "3", 4), 12.0f},
        // Far below single precision reads as zero, like a tiny typed fraction.
        {"0." + std::string(60, '0') + "1", 0.0f},
    };
    for (const auto& c : cases) {
        float value = -1.0f;
        EXPECT_TRUE(readNumber(c.text, value)) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(ReadNumber, RefusesTextsThatAreNoDecimalNumber)
{
    for (std::string text : {"", "      ", "inf", " -inf", "INF", "nan", "NaN", "infinity", "L=85", "E23456",
                             "*85", "-", ".", "+.", "- 5", "x", "  err", "     *"}) {
        float f = -1.0f;
        double d = -1.0;
        EXPECT_FALSE(readNumber(text, f)) << text;
        EXPECT_FALSE(readNumber(text, d)) << text;
        EXPECT_EQ(f, -1.0f) << "untouched on failure: " << text;
    }
    // Too large for single precision is no number; double takes it.
    const std::string huge(50, '9');
    float f = 0.0f;
    double d = 0.0;
    EXPECT_FALSE(readNumber(huge, f));
    EXPECT_TRUE(readNumber(huge, d));
    EXPECT_DOUBLE_EQ(d, 1e50);
}

TEST(ReadNumber, DoublePrecisionIsCorrectlyRounded)
{
    double d = 0.0;
    ASSERT_TRUE(readNumber(" 83.333", d));
    EXPECT_EQ(d, 83.333);
    ASSERT_TRUE(readNumber("-1.225", d));
    EXPECT_EQ(d, -1.225);
}

TEST(ReadNumber, AgreesWithTheCLibraryOnPlainDecimals)
{
    // Random decimals of every shape a cell or an average can hold, and some
    // longer ones that need more than the short path.
    std::mt19937 rng(4711);
    const char alphabet[] = "0123456789";
    for (int n = 0; n < 20000; ++n) {
        std::string text = n % 3 == 0 ? "-" : "";
        const int integer = static_cast<int>(rng() % (n % 7 == 0 ? 20 : 5));
        const int fraction = static_cast<int>(rng() % (n % 5 == 0 ? 25 : 4));
        for (int i = 0; i < integer; ++i) text += alphabet[rng() % 10];
        if (fraction > 0 || integer == 0) text += '.';
        for (int i = 0; i < fraction || (integer == 0 && i == 0); ++i) text += alphabet[rng() % 10];
        float f = 0;
        double d = 0;
        ASSERT_TRUE(readNumber(text, f)) << text;
        ASSERT_TRUE(readNumber(text, d)) << text;
        EXPECT_EQ(f, std::strtof(text.c_str(), nullptr)) << text;
        EXPECT_EQ(d, std::strtod(text.c_str(), nullptr)) << text;
    }
}

TEST(ScoreCellKind, TestsInOrder)
{
    LetterGradeTable grades;
    struct Case { const char* cell; bool letter; ScoreCellKind kind; float score; };
    using K = ScoreCellKind;
    const Case cases[] = {
        {"    85", false, K::ScoreValue, 85.0f},
        {"   85*", false, K::ScoreValue, 85.0f},  // a value wins over any mark after it
        {"   92L", false, K::ScoreValue, 92.0f},
        {"*   85", false, K::ScoreStarred, 0},
        {"     *", false, K::ScoreStarred, 0},
        {"   L*X", false, K::ScoreStarred, 0},   // '*' is tested before the markers
        {"  L=85", false, K::ScoreDropped, 0},
        {"H85.55", false, K::ScoreDropped, 0},
        {"  H=XX", false, K::ScoreDropped, 0},
        {"     X", false, K::ScoreExcluded, 0},
        {"     x", false, K::ScoreExcluded, 0},
        {"    xl", false, K::ScoreExcluded, 0},  // only capital H and L are markers
        {"     h", false, K::ScoreUnreadable, 0},
        {"      ", false, K::ScoreUnreadable, 0},
        {"", false, K::ScoreUnreadable, 0},
        {"E23456", false, K::ScoreUnreadable, 0},
        {"   inf", false, K::ScoreUnreadable, 0},
        {"    B+", true, K::ScoreValue, 3.25f},
        {"    A+", true, K::ScoreValue, 4.25f},   // its own points in averages
        {"    F ", true, K::ScoreValue, 0.0f},    // F is a zero, not an error
        {"  L=B ", true, K::ScoreDropped, 0},
        {"    85", true, K::ScoreUnreadable, 0},  // a number is no letter grade
        {"     x", true, K::ScoreExcluded, 0},
    };
    for (const auto& c : cases) {
        float score = -1.0f;
        EXPECT_EQ(classifyScoreCell(c.cell, c.letter, grades, score), c.kind) << '"' << c.cell << '"';
        if (c.kind == K::ScoreValue) {
            EXPECT_EQ(score, c.score) << '"' << c.cell << '"';
        }
    }
}

TEST(NumericEntry, MarksWhatWouldNotBeReadAsTyped)
{
    struct Case { const char* typed; const char* stored; bool marked; };
    const Case cases[] = {
        {"85", "    85", false},     {"95.5", "  95.5", false},   {"-5", "    -5", false},
        {"", "      ", false},       {"x", "     x", false},      {"*", "     *", false},
        {"85*", "   85*", false},    {"92L", "   92L", false},    {"92H", "   92H", false},
        {"85 ", "    85", false},    // trailing blanks are no part of the entry
        {"L85.25", "L85.25", false}, {"  L=85", "  L=85", false}, {"*85", "   *85", false},
        {"abc", "   abc", false},    // no number to lose: read as an error anyway
        {"123456", "E23456", true},  {"abcdef", "Ebcdef", true},
        // A number with something after it that would be dropped without a word.
        {"8o", "E   8o", true},      {"1a", "E   1a", true},      {"18 R", "E 18 R", true},
        {"92l", "E  92l", true},     {"85**", "E 85**", true},    {"85 *", "E 85 *", true},
        {"1e2", "E  1e2", true},     {"1.2.3", "E1.2.3", true},   {"8 5", "E  8 5", true},
    };
    for (const Case& c : cases) {
        bool marked = !c.marked;
        EXPECT_EQ(checkNumericEntry(c.typed, marked), c.stored) << '"' << c.typed << '"';
        EXPECT_EQ(marked, c.marked) << '"' << c.typed << '"';
        // A marked entry is never read as a score.
        float score = 0;
        if (c.marked) {
            EXPECT_NE(classifyScoreCell(c.stored, false, LetterGradeTable{}, score), ScoreCellKind::ScoreValue);
        }
    }
}

TEST(ColumnsInUse, SelectsColumnsWithAnyNonBlankCell)
{
    ClassBook book = makeBook(6);
    EXPECT_EQ(ColumnsInUse(book), ColumnSelection(6, 0)) << "no students, nothing in use";
    addStudent(book, {"", "    85", "", "      "});
    addStudent(book, {"", "", "", "", "     x"});
    EXPECT_EQ(ColumnsInUse(book), (ColumnSelection{0, 1, 0, 0, 1, 0}));

    // Rows of cells, one per student; the columns in use.
    struct Case {
        const char* what;
        int columns;
        std::vector<std::vector<const char*>> rows;
        ColumnSelection inUse;
    };
    const Case cases[] = {
        {"a column's first score three rows down, after others are found", 3,
         {{"90", "80"}, {"", "70"}, {"60"}, {"", "", "A"}}, {1, 1, 1}},
        {"one column, its score in a later row", 1, {{""}, {" "}, {"77"}}, {1}},
        {"one column, no score", 1, {{""}, {"   "}}, {0}},
        {"one column, a score at once", 1, {{"1"}, {""}}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClassBook b = makeBook(c.columns);
        for (const auto& cells : c.rows) {
            StudentRecord r(c.columns);
            for (std::size_t k = 0; k < cells.size(); ++k) r.setScore(static_cast<int>(k), cells[k]);
            b.roster.appendRow(r.bytes());
        }
        EXPECT_EQ(ColumnsInUse(b), c.inUse);
    }
}

}  // namespace
}  // namespace tql::core
