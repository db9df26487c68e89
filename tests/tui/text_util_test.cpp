/*
 * These are table and single checks of the string helpers. wrapText() changes its string in place,
 * turning blanks into line feeds, and returns the number of lines; the other helpers return their
 * result.
 */
#include "tui/text_util.hpp"

#include <gtest/gtest.h>

namespace tql::tui {
namespace {

TEST(WrapText, BreaksAtBlanksOnly)
{
    struct Case {
        const char* in;
        int width;
        const char* out;
        int lines;
    };
    // At width 9 "three four" would need 10, so it breaks as well. A closing line feed starts one
    // more line, while empty text has no line at all.
    const Case cases[] = {
        {"", 10, "", 0},
        {"short", 10, "short", 1},
        {"ab cd ef", 5, "ab cd\nef", 2},          // a line of exactly the width
        {"abcde fgh", 5, "abcde\nfgh", 2},
        {"one two three four", 9, "one two\nthree\nfour", 3},
        {"first\nsecond line here", 8, "first\nsecond\nline\nhere", 4},
        {"averyveryverylongword next", 5, "averyveryverylongword\nnext", 2},  // words are not broken
        {"a\n", 5, "a\n", 2},
    };
    for (const Case& c : cases) {
        std::string t = c.in;
        EXPECT_EQ(wrapText(t, c.width, 1000), c.lines) << c.in;
        EXPECT_EQ(t, c.out) << c.in;
    }
}

TEST(WrapText, KeepsCapacityLessOne)
{
    std::string t = "abcdefghij";
    EXPECT_EQ(wrapText(t, 76, 5), 1);
    EXPECT_EQ(t, "abcd");
}

TEST(TextHelpers, JustifyAndCentre)
{
    EXPECT_EQ(centred("OK", 6), "  OK  ");
    // Of the three spare blanks the odd one goes to the right.
    EXPECT_EQ(centred("odd", 6), " odd  ");
    EXPECT_EQ(centred("much too long", 4), "much");
    // Trailing blanks are dropped before padding: 6 characters remain and get 6 blanks in front.
    EXPECT_EQ(rightJustified("Quiz 1   ", 12), "      Quiz 1");
    EXPECT_EQ(rightJustified("", 3), "   ");
    EXPECT_EQ(leftJustified("  Al Smith", 10), "Al Smith  ");
    EXPECT_EQ(trimmed("  x y  "), "x y");
    // Empty pieces between commas are skipped, but blanks inside a piece stay, as " ON" shows.
    EXPECT_EQ(splitChoices(",Let,,Num,"), (std::vector<std::string>{"Let", "Num"}));
    EXPECT_EQ(splitChoices(" ON,OFF"), (std::vector<std::string>{" ON", "OFF"}));
}

}  // namespace
}  // namespace tql::tui
