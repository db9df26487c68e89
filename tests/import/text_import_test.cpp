/*
 * Checks the path from a plain text class list to a gradebook file. cleanText turns the raw bytes
 * into one character per column, readMarkerLine notes which columns of the first line carry n, i
 * or s, and extractStudent takes the characters under those columns from a later line.
 * recordsToWrite does this for a whole text and leaves out lines that give no student; newFileWith
 * wraps the records into a complete file. The ImportedFile tests run the chain to its end by
 * loading the result as a ClassBook, while the others check one stage each.
 */
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gradebook_fixture.hpp"
#include "import/text_import.hpp"

namespace tql::import {
namespace {

// Cuts as well as fills: resize shortens a text longer than width. The default 25 is the width of
// the name and the ID in a record, and expected values need the blanks because the comparison is
// exact.
std::string padded(std::string text, std::size_t width = 25)
{
    text.resize(width, ' ');
    return text;
}

std::string repeated(char c, std::size_t n) { return std::string(n, c); }

// ------------------------------------------------------------------ fields

struct FieldCase {
    const char* what;
    std::string marker;
    std::string line;
    // The name and the ID are 25 characters, filled with blanks on the right; the section is 2,
    // aligned to the right.
    std::string name, id, section;  // as the record holds them
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FieldCase. A failure then shows the description, which the generated names case0, case1 and so
// on lack.
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.what; }

class Fields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(Fields, TakeTheCharactersUnderTheirMarks)
{
    const FieldCase& c = GetParam();
    const ImportedStudent s = extractStudent(readMarkerLine(c.marker), c.line);
    EXPECT_EQ(s.name, c.name);
    EXPECT_EQ(s.id, c.id);
    EXPECT_EQ(s.section, c.section);
}

// In the first case the n marks cover columns 0 to 9 and 15 to 24. The comma after Washington is
// in column 10, under no mark, so it is lost, and George begins in column 15. In the tab case the
// first tab is a leading blank and is dropped, while the one in column 3 stays as the blank
// between Al and Bo. With marks from column 280 on, only columns 280 to 283 are read, hence 1234.
INSTANTIATE_TEST_SUITE_P(
    Extraction, Fields,
    ::testing::Values(
        FieldCase{"surname and given name joined without the blanks between their runs",
                  "nnnnnnnnnn     nnnnnnnnnn", "Washington,    George    ", padded("WashingtonGeorge"), padded(""), "  "},
        FieldCase{"a run longer than 25 gives its first 25", repeated('n', 30), "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234",
                  "ABCDEFGHIJKLMNOPQRSTUVWXY", padded(""), "  "},
        FieldCase{"a single s gives the digit right-aligned", "     s", "abcde1", padded(""), padded(""), " 1"},
        FieldCase{"a section's trailing blank is dropped before it is aligned", "ss", "4 ", padded(""), padded(""), " 4"},
        FieldCase{"a line shorter than the ID's columns gives a blank ID", "nnnnn iiiii", "Ann", padded("Ann"), padded(""), "  "},
        FieldCase{"upper-case letters mark nothing", "NNNNN IIIII S", "Smith 12345 1", padded(""), padded(""), "  "},
        FieldCase{"leading blanks of the name and the ID are dropped", "nnnnnnnn iiiiii", "   Lee      042",
                  padded("Lee"), padded("042"), "  "},
        FieldCase{"a tab typed in a field is a blank", "nnnnnn", "\tAl\tBo", padded("Al Bo"), padded(""), "  "},
        FieldCase{"marks past the 284th column count for nothing", repeated(' ', 284) + "iii", repeated('x', 284) + "123",
                  padded(""), padded(""), "  "},
        FieldCase{"a data line is read to its 284th column", repeated(' ', 280) + "iiiiiiii",
                  repeated('x', 280) + "12345678", padded(""), padded("1234"), "  "},
        FieldCase{"the three fields side by side", "nnnnnnnnnnnnnnn iiiiiiiiiii ss",
                  "Doe, Jane       123-45-6789  7", padded("Doe, Jane"), padded("123-45-6789"), " 7"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(MarkerLine, KeepsOnlyAsManyColumnsAsTheFieldHoldsAndStopsAtTheLineEnd)
{
    // The n marks fill columns 0 to 29, of which 0 to 24 are kept. The s marks are in columns 31,
    // 32 and 34; the section holds two, so 34 is left out. The i marks are on the second line and
    // don't count.
    const MarkerLine m = readMarkerLine(repeated('n', 30) + " ss s\nnnnn iii");
    EXPECT_EQ(m.name.count, 25u);
    EXPECT_EQ(m.name.at[24], 24);
    EXPECT_EQ(m.section.count, 2u);
    EXPECT_EQ(m.section.at[1], 32);
    EXPECT_TRUE(m.id.empty());
    EXPECT_TRUE(readMarkerLine("NIS  ABC 123").marksNothing());
}

// ------------------------------------------------------------------ lines

TEST(Students, OneForEveryLineAfterTheMarkerLineTheLastOneWithoutLineEndToo)
{
    const std::string marker = "nnnnn iii s\n";
    EXPECT_EQ(extractStudents(marker + "Ann   001 1\nBob   002 2").size(), 2u);
    EXPECT_EQ(extractStudents(marker + "Ann   001 1\nBob   002 2\n").size(), 2u);
    // The empty line between counts as a student here; leaving such lines out is the work of
    // recordsToWrite.
    EXPECT_EQ(extractStudents(marker + "Ann   001 1\n\nBob   002 2\n").size(), 3u);
    EXPECT_EQ(extractStudents("nnnnn iii s").size(), 0u);
    EXPECT_EQ(extractStudents("").size(), 0u);

    const auto last = extractStudents(marker + "Ann   001 1\nBob   002 2");
    EXPECT_EQ(last[1].name, padded("Bob"));
    EXPECT_EQ(last[1].id, padded("002"));
    EXPECT_EQ(last[1].section, " 2");
}

TEST(Students, LinesThatGiveNoStudentAreNotWritten)
{
    // A blank line, one with a section alone, and one with blanks under the marks:
    // tql would drop their records, so they would only use up its 2000 places.
    const auto records = recordsToWrite("nnnnn iii s\nAnn   001 1\n\n          4\n     x   x\n    Z\n      7\n");
    // The three are Ann, the Z in column 4 under the last n, and the 7 in column 6 under the first
    // i. The x characters are in columns 5 and 9, which the marker leaves blank.
    ASSERT_EQ(records.size(), 3u);
    const std::string z(records[1].begin(), records[1].end());
    // The name starts at offset 11 of a record, the ID at 11 + 25 + 1 = 37.
    EXPECT_EQ(z.substr(11, 25), padded("Z"));
    const std::string id(records[2].begin(), records[2].end());
    EXPECT_EQ(id.substr(37, 25), padded("7"));
}

// ------------------------------------------------------------------ records

TEST(Record, HoldsTheFieldsInTheFixedPattern)
{
    const ImportedRecord r = recordOf({padded("Doe, Jane"), padded("123-45-6789"), " 7"});
    const std::string expected = repeated(' ', 11) + padded("Doe, Jane") + " " + padded("123-45-6789") + " " + "0    " + " 7" +
                                 " " + "A";
    // Checks the expected string itself: 11 + 25 + 1 + 25 + 1 + 5 + 2 + 1 + 1 = 72.
    ASSERT_EQ(expected.size(), 72u);
    EXPECT_EQ(std::string(r.begin(), r.end()), expected);
}

class ImportedFile : public testing::GradebookTest {};

TEST_F(ImportedFile, ANewFileOfHeadRecordsAndEndMarkerLoadsInTqlWithEveryStudent)
{
    // The layout the instructions show: a line label, the name, the ID, and a
    // course code whose last character is the section.
    const std::string marker = repeated(' ', 6) + repeated('n', 20) + "  " + repeated('i', 11) + repeated(' ', 10) + "s";
    // Label and two blanks fill columns 0 to 5, the name 6 to 25, the ID 28 to 38 and the course
    // 42 to 49. The marker's s is in column 49, so a label or course of another length would move
    // the section away from it.
    const auto line = [](const char* label, const char* name, const char* id, const char* course) {
        return std::string(label) + "  " + padded(name, 20) + "  " + id + "   " + course;
    };
    const std::string text = marker + "\n" + line("001)", "Adams, Ann", "111-222-333", "PSY101.1") + "\n" +
                             line("002)", "Baker, Bob", "444-555-666", "PSY101.2") + "\n" +
                             line("003)", "Clark, Cy", "777-888-999", "PSY101.1");  // no line end
    const core::ClassBook book = loaded(newFileWith(recordsToWrite(text)));

    ASSERT_EQ(book.roster.count(), 3);
    EXPECT_EQ(book.roster.getName(2), padded("Clark, Cy"));
    EXPECT_EQ(book.roster.getId(1), padded("444-555-666"));
    EXPECT_EQ(book.roster.getSection(1), " 2");
    EXPECT_EQ(book.roster.getSection(0), " 1");
    // The text supplies none of the values from here on; they come from the record pattern and the
    // new file's default settings.
    EXPECT_EQ(book.roster.getNoteNumber(0), 0);
    EXPECT_EQ(book.roster.getAverage(0), "      ");
    EXPECT_EQ(book.roster.row(0)[core::record::kState], core::record::kLive);
    EXPECT_EQ(book.columnCount(), 30);
    EXPECT_EQ(book.settings.method, core::TotalPoints);
    EXPECT_EQ(book.settings.defaultLayout, core::ScoreGrid);
    EXPECT_DOUBLE_EQ(book.settings.averageScale, 100.0);
    EXPECT_FALSE(book.cipher.isOn());
}

TEST_F(ImportedFile, ANewFileBeginsWithTheDefaultSettingsAndGrades)
{
    const ImportedRecord r = recordOf({padded("Doe, Jane"), padded(""), " 1"});
    // Compared byte for byte, CR LF line ends included. The literal is split after \x07 because E
    // is a hex digit and would otherwise become part of the escape.
    EXPECT_EQ(newFileWith({r}),
              "#TQL data file: Version Number\r\n300\r\n#Parameter Settings\r\n1 100.000 1 2 30\r\n"
              "#Letter grade information\r\n0\r\n4.250000\r\n4.000000\r\n3.750000\r\n3.250000\r\n3.000000\r\n"
              "2.750000\r\n2.250000\r\n2.000000\r\n1.750000\r\n1.250000\r\n1.000000\r\n0.750000\r\n0.000000\r\n"
              "#Score information\r\n\x07" "END\r\n#Student records\r\n" +
                  std::string(r.begin(), r.end()) + "\r\n\x07" "END\r\n");
}

// ------------------------------------------------------------------ cleaning

struct CleanCase {
    const char* what;
    std::string file;
    // Lines end in LF alone, and accented letters are single CP437 bytes.
    std::string text;
};

void PrintTo(const CleanCase& c, std::ostream* os) { *os << c.what; }

class Cleaning : public ::testing::TestWithParam<CleanCase> {};

TEST_P(Cleaning, GivesOneCharacterPerColumn)
{
    EXPECT_EQ(cleanText(GetParam().file), GetParam().text);
}

// The control byte case passes its length, 8, because the text contains a NUL at which the string
// would otherwise end. Columns are counted in characters: the three bytes of a euro sign give one
// blank, and a combining accent gives none of its own. In the last case the cut-off final byte
// makes the valid letter before it count as two separate bytes, so four bytes give four blanks.
INSTANTIATE_TEST_SUITE_P(
    Text, Cleaning,
    ::testing::Values(
        CleanCase{"DOS line ends", "ab\r\ncd\r\n", "ab\ncd\n"},
        CleanCase{"a CR alone ends a line", "ab\rcd", "ab\ncd"},
        CleanCase{"tabs and control bytes are blanks", std::string("a\tb\x01" "c\0d\x7F", 8), "a b c d "},
        CleanCase{"a Ctrl-Z is a blank like any control byte", "ab\r\nc\x1A" "d\r\n\x1A", "ab\nc d\n "},
        CleanCase{"bytes of a text that is not UTF-8 are blanks", "M\xFCller \x81", "M ller  "},
        CleanCase{"UTF-8 letters CP437 has become its bytes", "M\xC3\xBCller N\xC3\xBA\xC3\xB1" "ez \xC3\x89" "mile",
                  "M\x81ller N\xA3\xA4" "ez \x90mile"},
        CleanCase{"a UTF-8 letter CP437 lacks is its nearest plain letter, one for one",
                  "\xC5\x81ukasz \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87 \xC5\x92uvre \xC2\xA9",
                  "Lukasz Z\xA2lc Ouvre C"},
        CleanCase{"other characters CP437 lacks are one blank each", "\xE2\x82\xAC" "5 \xF0\x9F\x98\x80!", " 5  !"},
        CleanCase{"CP437's control glyphs and the no-break space are blanks", "\xE2\x98\xBA" "a\xC2\xA0" "b", " a b"},
        CleanCase{"a byte-order mark takes no column", "\xEF\xBB\xBFnnn", "nnn"},
        CleanCase{"a letter and its combining accent are CP437's letter", "Mu\xCC\x88ller Cafe\xCC\x81", "M\x81ller Caf\x82"},
        CleanCase{"a letter with an accent CP437 lacks is the letter", "A\xCC\x83" "B", "AB"},
        CleanCase{"a malformed sequence makes the whole text bytes", "\xC3\xBC \xC3", "    "}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(ImportedFile, AUtf8ClassListKeepsItsAccentsAndEveryFieldInItsColumns)
{
    const std::string file = "nnnnnnnnnnnnnnnnnnnn iiii ss\r\n"
                             "M\xC3\xBCller, J\xC3\xBCrgen       1001  3\r\n"
                             "N\xC3\xBA\xC3\xB1" "ez, Bego\xC3\xB1" "a        1002 12\r\n"
                             "\xC5\x81ukasz \xC4\x86wik          1003  1\r\n";
    // Cleaning has to come before the columns are read. In the first row each of the two umlauts
    // takes two bytes, so in the raw file the ID starts at byte 23 and the marks on 21 to 24 would
    // catch only its first two digits.
    const core::ClassBook book = loaded(newFileWith(recordsToWrite(cleanText(file))));

    ASSERT_EQ(book.roster.count(), 3);
    EXPECT_EQ(book.roster.getName(0), padded("M\x81ller, J\x81rgen"));
    EXPECT_EQ(book.roster.getName(1), padded("N\xA3\xA4" "ez, Bego\xA4" "a"));
    EXPECT_EQ(book.roster.getName(2), padded("Lukasz Cwik"));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(book.roster.getId(i), padded("100" + std::to_string(i + 1)));
    EXPECT_EQ(book.roster.getSection(0), " 3");
    EXPECT_EQ(book.roster.getSection(1), "12");
}

TEST(EditingBuffer, LeavesRoomToTypeUpToTheLargestBuffer)
{
    // Below 53248 bytes the limit is the file's size plus 8192, as in 53247 + 8192 = 61439. From
    // 53248, where that sum would reach 61440, it is the full 65520.
    struct Case {
        std::size_t file, limit;
    } cases[] = {{0, 8192}, {1000, 9192}, {53247, 61439}, {53248, 65520}, {65279, 65520}};
    for (const auto& c : cases) EXPECT_EQ(editingBufferBytes(c.file), c.limit) << c.file;

    EXPECT_FALSE(textFileTooBig(65279));
    EXPECT_TRUE(textFileTooBig(65280));

    const EditingText t = editingTextOf("nnn\r\nAnn\r\n");
    EXPECT_EQ(t.text, "nnn\nAnn\n");
    // The room is added to the 10 bytes of the file as read, not to the 8 characters left once the
    // CRs are gone.
    EXPECT_EQ(t.limit, 10u + 8192);
}

}  // namespace
}  // namespace tql::import
