// The picture comparison the screen tests rest on: a cell that differs in its
// character or its colour fails, with the row shown both ways and a caret
// under the cell, and a picture that is not one is said to be so.

#include "picture.hpp"

#include <gtest/gtest.h>

#include "tui/screen.hpp"

namespace tql::testing {
namespace {

tui::Screen smallBox()
{
    tui::Screen screen;
    screen.put(2, 3, "\xDA\xC4\xBF", 0x30);
    screen.put(3, 3, "\xB3" "A\xB3", 0x30);
    screen.at(3, 4).attr = 0x7E;
    return screen;
}

Picture expected()
{
    return {.row = 2, .column = 3, .text = {"┌─┐", "│A│"}, .colours = {"ddd", "dcd"}};
}

TEST(Picture, TheSameCellsPass)
{
    EXPECT_PICTURE(smallBox(), expected());
}

TEST(Picture, ADifferentCharacterOrColourFailsWithItsRowAndACaret)
{
    tui::Screen text = smallBox();
    text.at(3, 4).ch = 'B';
    const ::testing::AssertionResult differs = showsPicture("screen", "picture", text, expected());
    ASSERT_FALSE(differs);
    const std::string message = differs.message();
    EXPECT_NE(message.find("  -  3 |│A│|\n  +    |│B│|\n         ^ \n"), std::string::npos) << message;
    EXPECT_NE(message.find("\"│B│\","), std::string::npos) << "the screen's picture, to paste: " << message;

    tui::Screen colour = smallBox();
    colour.at(3, 4).attr = 0x4F;  // no letter of the legend
    const ::testing::AssertionResult recoloured = showsPicture("screen", "picture", colour, expected());
    ASSERT_FALSE(recoloured);
    const std::string said = recoloured.message();
    EXPECT_NE(said.find("  -  3 |dcd|\n  +    |d?d|\n         ^ \n"), std::string::npos) << said;
    EXPECT_NE(said.find("row 3, column 4: 0x4F"), std::string::npos) << said;
}

TEST(Picture, AMalformedPictureIsSaidToBeOne)
{
    struct Case {
        const char* what;
        Picture picture;
        const char* said;
    };
    const Case cases[] = {
        {"no cells", {.row = 0, .column = 0, .text = {}, .colours = {}}, "it has no cells"},
        {"ragged text", {.row = 2, .column = 3, .text = {"┌─┐", "│A"}, .colours = {"ddd", "dcd"}}, "text row 1"},
        {"colours of another shape", {.row = 2, .column = 3, .text = {"┌─┐", "│A│"}, .colours = {"ddd"}},
         "another number of rows"},
        {"a letter without a colour", {.row = 2, .column = 3, .text = {"┌─┐", "│A│"}, .colours = {"ddd", "dzd"}},
         "'z' is not in the legend"},
    };
    for (const Case& c : cases) {
        const ::testing::AssertionResult result = showsPicture("screen", "picture", smallBox(), c.picture);
        EXPECT_FALSE(result) << c.what;
        EXPECT_NE(std::string(result.message()).find(c.said), std::string::npos) << c.what << ": " << result.message();
    }
}

}  // namespace
}  // namespace tql::testing
