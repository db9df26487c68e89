/*
 * Generates the sample class into the fixture's directory and checks it in two ways: byte for byte
 * against the copies under samples/, and by loading it as a class and inspecting the roster,
 * columns and notes. A deliberate change to the generator therefore needs the shipped files
 * regenerated as well.
 */
#include "core/sample_class.hpp"

#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "book_fixture.hpp"

namespace tql::core {
namespace {

using testing::BookTest;

TEST_F(BookTest, ShippedSampleIsWhatTheGeneratorWrites)
{
    ASSERT_EQ(writeSampleClass(io, dir.path().string()), 1);
    const std::string shipped = std::string(TQL_SOURCE_DIR) + "/samples/";
    // Binary mode keeps CR LF pairs untouched on platforms that translate line ends. A file that
    // cannot be opened reads as an empty string and so fails the comparison.
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(bytesOf("sample.tql"), read(shipped + "sample.tql")) << "run: make_sample samples";
    EXPECT_EQ(bytesOf("sample.tqn"), read(shipped + "sample.tqn")) << "run: make_sample samples";
}

TEST_F(BookTest, SampleLoadsAsAClass)
{
    ASSERT_EQ(writeSampleClass(io, dir.path().string()), 1);
    ClassBook book;
    ASSERT_EQ(load(book, "sample.tql"), 1);
    EXPECT_EQ(book.roster.count(), 30);
    EXPECT_EQ(book.columnCount(), 30);
    EXPECT_EQ(book.columns()[9].title, "       Final");
    EXPECT_TRUE(book.columns()[2].averagesAsLetters());
    EXPECT_TRUE(book.columns()[10].atDefaults());
    EXPECT_EQ(book.roster.getNoteNumber(14), 3);
    EXPECT_EQ(book.roster.getScore(9, 1), "     x");
    // Every student has a score in every described column, as cell entry
    // would have stored it: six characters, right-aligned; and an average.
    for (int i = 0; i < 30; ++i) {
        for (int k = 0; k < 10; ++k) {
            const std::string score = book.roster.getScore(i, k);
            EXPECT_EQ(score.size(), 6u) << i << " " << k;
            // A numeric score ends at index 5, the last character. A letter grade has its letter
            // at index 4, because index 5 is kept for a sign and may be blank, as in "    B ".
            EXPECT_NE(score[book.columns()[k].averagesAsLetters() ? 4 : 5], ' ') << i << " " << k;
        }
        EXPECT_EQ(book.roster.getAverage(i).size(), 6u) << i;
    }

    const std::string notes = bytesOf("sample.tqn");
    EXPECT_EQ(notes.front(), '\x1F');
    EXPECT_NE(notes.find("\x0F\r\n3 <O#Con> \r\nParent conference"), std::string::npos);
    EXPECT_EQ(notes.back(), '\x0F');
}

}  // namespace
}  // namespace tql::core
