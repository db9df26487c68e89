/*
 * Exercises saving and loading of gradebooks in a real directory, against bytes laid out by hand
 * instead of by the writer under test. record, scoreInfo and v300 build current files, v200File an
 * old one; LoadCases feeds files to the reader and checks the result, the message boxes and the
 * book. RoundTrip joins writer and reader. Later tests arm faults in the file system and check the
 * return value, the boxes, the change mark and the files left behind. Boxes pile up in
 * prompter.shown until it is cleared, so the order of steps within a test matters.
 */
#include "core/gradebook_file.hpp"

#include <sys/stat.h>

#include <functional>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "book_fixture.hpp"
#include "core/student_record.hpp"
#include "core/text.hpp"
#include "platform/allocation.hpp"

namespace tql::core {
namespace {

using namespace std::literals;
using testing::BookTest;
using testing::rowsOf;
using Boxes = std::vector<std::string>;

// Lines joined as a DOS file.
std::string dos(const std::vector<std::string>& lines)
{
    std::string out;
    // The last line gets its CR LF too, so a file closes with the bell character, END and CR LF:
    // the 6 bytes that withoutEnd cuts off.
    for (const auto& line : lines) out += line + "\r\n";
    return out;
}

// Overwrites as many bytes as the text has, so the offsets behind it stay put. The text has to end
// within bytes: past the end the string would grow, and a start beyond the end throws.
void put(std::string& bytes, std::size_t at, std::string_view text) { bytes.replace(at, text.size(), text); }

// A student record as the file holds it, laid out by hand: name, ID, section,
// and score cells from column 0 on.
std::string record(std::string_view name, std::string_view id, std::string_view section,
                   const std::vector<std::string>& cells = {})
{
    // The NUL fill supplies the terminator of each field, so a put only has to write the
    // characters. The number of cells sets the length: none gives the 72 fixed bytes, four give
    // 100.
    std::string r(72 + 7 * cells.size(), '\0');
    put(r, 11, name);
    put(r, 37, id);
    // Byte 63 starts the note number. A blank record holds a single "0" there, while a number that
    // was set is written in four digits.
    put(r, 63, "0");
    put(r, 68, section);
    r[71] = 'O';
    // Cell k starts at 72 + 7k. A text of up to 6 characters leaves the NUL that ends the cell.
    for (std::size_t k = 0; k < cells.size(); ++k) put(r, 72 + 7 * k, cells[k]);
    return r;
}

// The first line is the flag that makes A+ the top grade; the 13 after it are the grade points
// from A+ down to F. They are the defaults of a new book, so the writing tests expect the same
// lines.
const std::vector<std::string> kGradeLines = {"0",        "4.250000", "4.000000", "3.750000", "3.250000",
                                              "3.000000", "2.750000", "2.250000", "2.000000", "1.750000",
                                              "1.250000", "1.000000", "0.750000", "0.000000"};

// A version 300 file: the settings line, score-information records and student records given.
std::string v300(const std::string& settings, const std::vector<std::string>& scoreInfo,
                 const std::vector<std::string>& students, const std::string& version = "300 1234567890 0 0")
{
    // The version line holds the format number, the stamp, the protection flag and the password's
    // check value. The default is an unprotected file with stamp 1234567890.
    std::vector<std::string> lines = {"#TQL data file", version, "#Parameter Settings", settings,
                                      "#Letter grade information"};
    lines.insert(lines.end(), kGradeLines.begin(), kGradeLines.end());
    lines.push_back("#Score information");
    lines.insert(lines.end(), scoreInfo.begin(), scoreInfo.end());
    // The literal is split because \x takes in every hex digit that follows: written together, the
    // E would become part of the escape. This marker closes the score information here and the
    // student records below.
    lines.push_back("\x07" "END");
    lines.push_back("#Student records");
    lines.insert(lines.end(), students.begin(), students.end());
    lines.push_back("\x07" "END");
    return dos(lines);
}

// One score-information line: the column index in three digits, the title right-aligned in 12, a
// blank date and the type Num, each ended by a NUL, then drop, weight and points. "Near" for
// column 2 gives 002 and a title of eight blanks and Near.
std::string scoreInfo(int index, std::string_view title, std::string_view numbers = " 0 1.000000 100.000000 ")
{
    // The NULs are added as single characters, since one inside a plain literal would end the text
    // there.
    std::string r = format("%3.3d", index) + '\0' + rightJustify(title, 12) + '\0' + "        " + '\0' + "Num" +
                    '\0' + ' ' + std::string(numbers);
    return r;
}

// ------------------------------------------------------------------ writing

TEST_F(BookTest, SavedFileHasTheExactLayout)
{
    ClassBook book = newBook(30);
    book.columns()[1].title = "Quiz 1";
    book.columns()[1].date = "9/1/26";
    book.columns()[1].points = 50;
    // This column has no title, but its type, drop and weight differ from the defaults, and that
    // is enough for it to be written, with a title of blanks.
    book.columns()[3].type = "Let";
    book.columns()[3].drop = 1;
    book.columns()[3].weight = 2;
    book.columns()[7].title = "   ";  // blank: still at its defaults, not written
    StudentRecord ann(30), bo(30);
    ann.setName("Ann Lee");
    ann.setId("S-1");
    ann.setSection("1");
    ann.setScore(0, "  85");
    ann.setScore(3, "B+");
    bo.setName("Bo");
    bo.setAverage(" 90.00");
    bo.setGrade("A");
    bo.setNoteNumber(12);
    bo.bytes()[0] = '#';  // the spare byte never reaches the file as it is
    book.roster.appendRow(ann.bytes());
    book.roster.appendRow(bo.bytes());

    ASSERT_EQ(writeGradebook(io, book), 1);
    // A successful save clears the change mark; the failing saves further down check that it
    // stays.
    EXPECT_EQ(book.changed, 0);

    // Ann's B+ in column 3 is the rightmost score of the class, and it sets the length of all
    // records: Bo has no scores, yet gets four empty cells.
    std::string boRecord = record("Bo", "", "", {"", "", "", ""});
    put(boRecord, 1, " 90.00");
    put(boRecord, 8, "A");
    put(boRecord, 63, "0012");
    std::vector<std::string> lines = {"#TQL data file", "300 1234567890 0 0", "#Parameter Settings",
                                      "1 100.000 1 0 30", "#Letter grade information"};
    lines.insert(lines.end(), kGradeLines.begin(), kGradeLines.end());
    lines.push_back("#Score information");
    // The s suffix keeps the literal's full length, NULs included; as a plain C string it would
    // stop after 001. Only columns 1 and 3 get a line, because the others are still at their
    // defaults.
    lines.push_back("001\0      Quiz 1\0  9/1/26\0Num\0  0 1.000000 50.000000 "s);
    lines.push_back("003\0            \0        \0Let\0  1 2.000000 100.000000 "s);
    lines.push_back("\x07" "END");
    lines.push_back("#Student records");
    lines.push_back(record("Ann Lee", "S-1", "1", {"  85", "", "", "B+"}));  // 72 + 7 x 4 bytes
    lines.push_back(boRecord);
    lines.push_back("\x07" "END");
    EXPECT_EQ(bytesOf(), dos(lines));

    // The descriptors keep the right-aligned form they were written in.
    EXPECT_EQ(book.columns()[1].title, "      Quiz 1");
    EXPECT_EQ(book.columns()[1].date, "  9/1/26");
    EXPECT_EQ(book.columns()[7].title, "   ") << "a descriptor not written is not touched";
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(BookTest, ABookWithoutScoresWritesFixedPartRecordsOnly)
{
    ClassBook book = newBook(30);
    StudentRecord r(30);
    r.setName("Only Names");
    book.roster.appendRow(r.bytes());
    book.roster.appendRow(r.bytes());
    book.roster.putScore(1, 12, "   ");  // blanks are no score
    ASSERT_EQ(writeGradebook(io, book), 1);
    std::string expected = record("Only Names", "", "");
    // The search text runs from the heading through both records to the end marker, so a cell
    // after either record would make it fail.
    EXPECT_NE(bytesOf().find("#Student records\r\n" + expected + "\r\n" + expected + "\r\n\x07" "END\r\n"),
              std::string::npos);
}

TEST_F(BookTest, ControlCharactersInDescriptorsCannotBreakTheFile)
{
    ClassBook book = filledBook();
    // Each control character becomes one blank, so the title keeps its 7 characters and gets 5
    // blanks in front to fill 12. A raw line break, as in the date below, would otherwise split
    // the descriptor's line in two.
    book.columns()[0].title = "Quiz\x1A 1";
    book.columns()[0].date = "9/1\n26";
    book.columns()[2].type = "L\r";
    ASSERT_EQ(writeGradebook(io, book), 1);
    EXPECT_EQ(book.columns()[0].title, "     Quiz  1");
    EXPECT_EQ(book.columns()[0].date, "  9/1 26");
    // The CR first turns into a blank, which right alignment then drops from the end. The type
    // still counts as a letter type after the load.
    EXPECT_EQ(book.columns()[2].type, "  L");
    ClassBook loaded;
    ASSERT_EQ(load(loaded), 1);
    EXPECT_EQ(loaded.roster.count(), 5);
    EXPECT_EQ(loaded.columns()[0].title, "     Quiz  1");
    EXPECT_EQ(loaded.columns()[0].points, 20.0);
    EXPECT_TRUE(loaded.columns()[2].averagesAsLetters());
}

// The parameter says whether the file is enciphered; the one test body covers both forms.
class RoundTrip : public BookTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RoundTrip, SaveLoadSaveIsByteIdentical)
{
    const bool enciphered = GetParam();
    ClassBook book = filledBook(60);
    // Records now reach column 59, which makes them 72 + 420 = 492 bytes long.
    book.roster.putScore(4, 59, "  99.5");  // the last column: full-length records
    if (enciphered) book.cipher.turnOn("SECRET");
    ASSERT_EQ(writeGradebook(io, book), 1);
    const std::string first = bytesOf();
    // A student's name can be found in the bytes exactly when the file is plain.
    EXPECT_EQ(first.find("Abbott") == std::string::npos, enciphered);

    ClassBook loaded;
    loaded.bookFile.path = path();
    // The password is given in lower case although it was set in capitals, so the match has to
    // ignore case. A plain file needs no password.
    prompter.passwords = {"secret"};
    ASSERT_EQ(readGradebook(io, loaded), 1);
    EXPECT_EQ(loaded.cipher.isOn(), enciphered);
    EXPECT_EQ(loaded.columnCount(), 60);
    EXPECT_EQ(loaded.bookFile.stamp, 1234567890);
    EXPECT_EQ(loaded.changed, 0);
    // The rows are compared as well as the bytes: the two files could agree even if both passes
    // lost the same data.
    EXPECT_EQ(rowsOf(loaded), rowsOf(book));
    ASSERT_EQ(writeGradebook(io, loaded), 1);
    EXPECT_EQ(bytesOf(), first);
    EXPECT_EQ(bytesOf("class.bkh"), first) << "the load kept a backup";
}

INSTANTIATE_TEST_SUITE_P(PlainAndEnciphered, RoundTrip, ::testing::Bool());

TEST_F(BookTest, ProtectedFileAsksForThePassword)
{
    ClassBook book = filledBook();
    book.cipher.turnOn("SECRET");
    ASSERT_EQ(writeGradebook(io, book), 1);
    const std::string bytes = bytesOf();
    // The third value of the version line is 1 for a protected file, and the fourth is the check
    // value of its password, not the password.
    EXPECT_NE(bytes.find(format("300 1234567890 1 %u\r\n", CipherState::checkValueOf("SECRET"))), std::string::npos);
    EXPECT_NE(bytes.find("\r\n002\0       Essay\0"s), std::string::npos) << "descriptors stay plain";

    ClassBook loaded;
    // The first answer is refused and a second one is taken; blanks around the password and its
    // case make no difference.
    prompter.passwords = {"wrong", "  Secret "};
    ASSERT_EQ(load(loaded), 1);
    EXPECT_EQ(prompter.shown, (Boxes{"password", "Password does not match file!"}));
    EXPECT_EQ(loaded.roster.getName(0), "Abbott, Ann");

    ClassBook cancelled;
    prompter.shown.clear();
    // Both passwords are used up, so the prompt gets no answer, which counts as giving up.
    EXPECT_EQ(load(cancelled), -1) << "giving up at the password fails the load";
    EXPECT_EQ(prompter.shown, Boxes{"password"});
}

TEST_F(BookTest, APlainFileTurnsProtectionOff)
{
    ClassBook book = filledBook();
    ASSERT_EQ(writeGradebook(io, book), 1);
    ClassBook loaded;
    // Protection left over from an earlier file has to go with the load, or the next save would
    // encipher a file that was plain.
    loaded.cipher.turnOn("OLDPASS");
    ASSERT_EQ(load(loaded), 1);
    EXPECT_FALSE(loaded.cipher.isOn());
}

// ------------------------------------------------------------------ reading

struct LoadCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only characters
    // that googletest accepts there, which excludes blanks.
    const char* name;
    std::string file;
    // 1 when a book was loaded, even with a warning box; -1 when the load failed.
    int result;
    Boxes boxes;
    // Left null where the load fails and there is no book to look at.
    std::function<void(const ClassBook&)> check;
};

// The case by its name in the test's output, not by its bytes.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class LoadCases : public BookTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadCases, Load)
{
    const LoadCase& c = GetParam();
    dir.write("class.tql", c.file);
    ClassBook book;
    // The cipher is on beforehand, so a case that finds it off shows that the load itself turned
    // it off.
    book.cipher.turnOn("BEFORE");
    EXPECT_EQ(load(book), c.result);
    EXPECT_EQ(prompter.boxes(), c.boxes);
    if (c.check) c.check(book);
    EXPECT_EQ(bytesOf(), c.file) << "a load never changes the file";
}

// Method 2, scale 80 and layout 0 all differ from what a book has when this line cannot be read
// (Total Points, 100 and ScoreGrid), so a case can tell a line that was read from one that was
// dropped. The last value is the column count.
const std::string kSettings = "2  80.000 0 0 30";
// Ann's 30 cells reach the last column, index 29, while Bo's record ends after column 0. Files in
// these cases therefore mix record lengths, and a column count set too low would lose Ann's 30.
const std::vector<std::string> kStudents = {record("Ann", "1", "A", {"10", "", "", "", "", "", "", "", "", "", "", "",
                                                                     "", "", "", "", "", "", "", "", "", "", "", "",
                                                                     "", "", "", "", "", "30"}),
                                            record("Bo", "2", "B", {"11"})};

std::string withoutHeadings(const std::string& file)
{
    std::string out;
    std::size_t at = 0;
    while (at < file.size()) {
        // Relies on each line ending in CR LF, as dos writes them: the search has to succeed for
        // the walk to move on.
        std::size_t end = file.find("\r\n", at) + 2;
        if (file[at] != '#') out += file.substr(at, end - at);
        at = end;
    }
    return out;
}

// Changes the first occurrence only. The text must occur: with npos as the position, replace
// throws std::out_of_range.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    text.replace(text.find(from), from.size(), to);
    return text;
}

// Sets byte 0 of a record, the spare byte in front of the average, which record leaves as NUL.
std::string spare(std::string record, char byte)
{
    record[0] = byte;
    return record;
}

// The file without its final end marker and the last `more` bytes before it.
std::string withoutEnd(const std::string& file, std::size_t more) { return file.substr(0, file.size() - 6 - more); }

std::string manyStudents(int n)
{
    std::vector<std::string> students;
    // The names carry their index, so the last name read tells which students were kept: S1999
    // means the first 2000.
    for (int i = 0; i < n; ++i) students.push_back(record("S" + std::to_string(i), "", ""));
    return v300(kSettings, {}, students);
}

std::string longStudentLine()
{
    std::string huge = record("Long", "", "", std::vector<std::string>(30, "1"));
    // A full record of 30 cells is 282 bytes; the 5000 nines behind it belong to no cell. The
    // student after it shows that the rest of the line is skipped and not taken for another
    // record.
    huge += std::string(5000, '9');
    return v300(kSettings, {}, {huge, record("Next", "", "")});
}

// Returns the check as a function for the case table. The arguments are captured by value because
// the check runs long after this call has returned. The count is held in several places, and all
// of them have to agree.
auto expectColumns(int columns, std::int16_t method)
{
    return [=](const ClassBook& b) {
        EXPECT_EQ(b.columnCount(), columns);
        EXPECT_EQ(b.nextColumnCount(), columns);
        EXPECT_EQ(static_cast<int>(b.columns().size()), columns);
        EXPECT_EQ(b.roster.columns(), columns);
        EXPECT_EQ(b.settings.method, method);
    };
}

// Compares the whole list, so a missing, extra or misplaced student fails the case.
auto expectNames(std::vector<std::string> names)
{
    return [=](const ClassBook& b) {
        std::vector<std::string> got;
        for (int i = 0; i < b.roster.count(); ++i) got.push_back(b.roster.getName(i));
        EXPECT_EQ(got, names);
    };
}

const std::string kCorrupt = "File Error: Probable corruption.";
// This text comes with a result of -1 or of 1, depending on how much could be read before the
// error, so the cases check the result and the box separately.
const std::string kFileError = "A file error has occured";

// The table is built from kSettings, kStudents and the box texts while the program starts. Such
// objects are initialized in the order they are defined in the file, so the table has to stay
// below them.
const LoadCase kLoadCases[] = {
    {"Valid", v300(kSettings, {}, kStudents), 1, {},
     [](const ClassBook& b) {
         expectColumns(30, NormalizedTotalPoints)(b);
         EXPECT_EQ(b.settings.averageScale, 80.0);
         EXPECT_EQ(b.settings.defaultLayout, NameList);
         EXPECT_EQ(b.roster.getScore(0, 29), "30");
         EXPECT_EQ(b.bookFile.stamp, 1234567890);
         EXPECT_FALSE(b.cipher.isOn());
         EXPECT_EQ(b.changed, 0);
     }},
    {"ColumnBeyondTheCountIsSkipped",
     v300(kSettings, {scoreInfo(45, "Far"), scoreInfo(30, "Next"), scoreInfo(2, "Near"), scoreInfo(29, "Last")}, kStudents),
     1, {},
     [](const ClassBook& b) {
         // With 30 columns the valid indices are 0 to 29. The descriptors for 45 and 30 are
         // dropped without a box, and the ones after them are still read.
         expectColumns(30, NormalizedTotalPoints)(b);
         EXPECT_EQ(b.columns()[2].title, "        Near");
         EXPECT_EQ(b.columns()[29].title, "        Last");
     }},
    // Outside 0..3 a method is unreadable: Total Points.
    {"MethodFour", v300("4  80.000 0 0 30", {}, kStudents), 1, {}, expectColumns(30, TotalPoints)},
    {"MethodNegative", v300("-1  80.000 0 0 30", {}, kStudents), 1, {}, expectColumns(30, TotalPoints)},
    {"MethodOf16Bits", v300("65535  80.000 0 0 30", {}, kStudents), 1, {}, expectColumns(30, TotalPoints)},
    {"MethodThree", v300("3  80.000 0 0 30", {}, kStudents), 1, {}, expectColumns(30, GradepointAverage)},
    {"NumbersThatAreNotFiniteAreNotRead",
     v300(kSettings, {scoreInfo(1, "Odd", " 0 nan inf "), scoreInfo(2, "Big", " 0 2.000000 1e999 ")}, kStudents), 1, {},
     [](const ClassBook& b) {
         // Both numbers of column 1 are unusable and keep their defaults, 1 and 100. Column 2
         // shows that each number stands alone: its weight of 2 is taken, while 1e999 is too large
         // for a double and leaves the points at 100.
         EXPECT_EQ(b.columns()[1].weight, 1.0);
         EXPECT_EQ(b.columns()[1].points, 100.0);
         EXPECT_EQ(b.columns()[2].weight, 2.0);
         EXPECT_EQ(b.columns()[2].points, 100.0);
     }},
    {"AnInfiniteScaleIsAnIncompleteSettingsLine", v300("2  inf 0 0 30", {}, kStudents), 1, {kCorrupt},
     [](const ClassBook& b) { EXPECT_EQ(b.settings.averageScale, 100.0); }},
    {"FourSettingsGiveTheWidestBook", v300("2  80.000 0 0", {}, kStudents), 1, {kCorrupt},
     [](const ClassBook& b) {
         // One value short, the settings line is dropped as a whole: scale 80 is not taken either.
         // The width becomes 300, the maximum, because a narrower guess could cut off scores that
         // the file holds.
         expectColumns(300, TotalPoints)(b);
         EXPECT_EQ(b.settings.averageScale, 100.0);
         EXPECT_EQ(b.settings.defaultLayout, ScoreGrid);
         EXPECT_EQ(b.roster.getScore(0, 29), "30") << "no score is lost";
     }},
    {"ColumnCountAbove300", v300("2  80.000 0 0 500", {}, kStudents), 1, {}, expectColumns(300, NormalizedTotalPoints)},
    {"ColumnCountZero", v300("2  80.000 0 0 0", {}, kStudents), 1, {kCorrupt}, expectColumns(300, TotalPoints)},
    {"ColumnCountNegative", v300("2  80.000 0 0 -30", {}, kStudents), 1, {kCorrupt}, expectColumns(300, TotalPoints)},
    {"ColumnCountOfManyDigits", v300("2  80.000 0 0 9999999999999999999", {}, kStudents), 1, {},
     expectColumns(300, NormalizedTotalPoints)},
    // A number keeps its first 18 digits; the stamp is their low 32 bits.
    {"StampOfManyDigits", v300(kSettings, {}, kStudents, "300 12345678901234567890 0 0"), 1, {},
     [](const ClassBook& b) {
         EXPECT_EQ(b.bookFile.stamp, static_cast<std::int32_t>(static_cast<std::uint32_t>(123456789012345678LL)));
     }},
    {"ColumnCountOffTheChoices", v300("2  80.000 0 0 45", {}, kStudents), 1, {}, expectColumns(45, NormalizedTotalPoints)},
    {"NoHeadings", withoutHeadings(v300(kSettings, {}, kStudents)), 1, {}, expectNames({"Ann", "Bo"})},
    {"RewordedAndExtraHeadings",
     replaced(replaced(v300(kSettings, {}, kStudents), "#Parameter Settings", "#Einstellungen\r\n#more"), "\r\n\x07" "END\r\n#Student",
              "\r\n#note\r\n\x07" "END\r\n#Student"),
     1, {}, expectNames({"Ann", "Bo"})},
    {"HeadingBetweenStudents",
     replaced(v300(kSettings, {}, kStudents), "\r\n" + kStudents[1], "\r\n# Bo follows\r\n" + kStudents[1]), 1, {},
     expectNames({"Ann", "Bo"})},
    {"BareVersionFromTheImporter", v300(kSettings, {}, kStudents, "300"), 1, {},
     [](const ClassBook& b) {
         EXPECT_FALSE(b.cipher.isOn());
         // A bare 300 carries no stamp, so the load takes one from its clock. This clock is set to
         // the same moment to work out the expected value.
         platform::FixedClock clock{{2026, 3, 14, 6, 9, 26, 53}};
         EXPECT_EQ(b.bookFile.stamp, clock.now());
     }},
    {"WrongVersion", v300(kSettings, {}, kStudents, "301 1 0 0"), -1, {"File Error: Wrong Version!"}, nullptr},
    {"TwoValueVersionLine", v300(kSettings, {}, kStudents, "300 5"), -1, {"File Error."}, nullptr},
    {"VersionLineOfNuls", v300(kSettings, {}, kStudents, "\0\0\0300"s), -1, {"File Error: Wrong Version!"}, nullptr},
    {"LongVersionLine", v300(kSettings, {}, kStudents, "300 77 0 0" + std::string(3000, 'x')), 1, {},
     [](const ClassBook& b) { EXPECT_EQ(b.bookFile.stamp, 77); }},
    {"BinaryGarbage", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s, -1, {"File Error: Wrong Version!"}, nullptr},
    {"EmptyFile", "", -1, {kFileError}, nullptr},
    {"EndsInTheGradePoints", v300(kSettings, {}, kStudents).substr(0, 120), -1, {kFileError}, nullptr},
    {"NoEndMarkerAfterTheStudents", withoutEnd(v300(kSettings, {}, kStudents), 0), 1, {kFileError},
     expectNames({"Ann", "Bo"})},
    {"CutInsideTheLastRecord", withoutEnd(v300(kSettings, {}, kStudents), 40), 1, {kFileError},
     expectNames({"Ann", "Bo"})},
    {"ScoreInformationRunsToTheEnd", dos({"300", kSettings, "0", "4", "4", "4", "4", "4", "4", "4", "4", "4", "4", "4",
                                          "4", "4", scoreInfo(1, "Last")}),
     1, {kFileError}, [](const ClassBook& b) {
         // The file stops without an end marker. The descriptor read up to then is kept, and the
         // load succeeds with a box and an empty roster.
         EXPECT_EQ(b.columns()[1].title, "        Last");
         EXPECT_EQ(b.roster.count(), 0);
     }},
    {"OverLongStudentLine", longStudentLine(), 1, {}, [](const ClassBook& b) {
         // Both students arrive, and the long line's last cell holds its own 1, untouched by the
         // nines.
         expectNames({"Long", "Next"})(b);
         EXPECT_EQ(b.roster.getScore(0, 29), "1");
     }},
    {"ShortRecordsHaveBlankCells", v300(kSettings, {}, {record("Ann", "1", "A", {"10"}).substr(0, 40)}), 1, {},
     [](const ClassBook& b) {
         // Cut to 40 bytes, the record ends three bytes into the ID, which starts at 37. What was
         // there is kept, later fields read as blank, and the row in the grid still has its full
         // 282 bytes.
         ASSERT_EQ(b.roster.count(), 1);
         EXPECT_EQ(b.roster.getName(0), "Ann");
         EXPECT_EQ(b.roster.getId(0), "1");
         EXPECT_EQ(b.roster.getNoteNumber(0), 0);
         EXPECT_EQ(b.roster.getScore(0, 0), "");
         EXPECT_EQ(b.roster.row(0).size(), 72u + 7 * 30);
     }},
    {"TwoThousandAndOneStudents", manyStudents(2001), 1, {"Only the first 2000 students / were read."},
     [](const ClassBook& b) {
         EXPECT_EQ(b.roster.count(), 2000);
         EXPECT_EQ(b.roster.getName(1999), "S1999");
         // The mark remembers that students were left out. It is what makes the first save over
         // such a file ask.
         EXPECT_TRUE(b.bookFile.partlyRead);
     }},
    {"TwoThousandStudents", manyStudents(2000), 1, {},
     [](const ClassBook& b) {
         EXPECT_EQ(b.roster.count(), 2000);
         EXPECT_FALSE(b.bookFile.partlyRead);
     }},
    {"ControlCharactersAndNulsInRecords",
     v300(kSettings, {}, {spare(record("A\tB\0junk"s, "\x7F", "", {"1\0" "2"s}), '\x1F'), record("Bo", "", "")}), 1, {},
     [](const ClassBook& b) {
         // The tab turns into a blank, and the NUL ends the name before the junk.
         EXPECT_EQ(b.roster.getName(0), "A B");
         EXPECT_EQ(b.roster.getId(0), " ");
         EXPECT_EQ(b.roster.row(0)[0], 0) << "spare byte";
         // The name takes bytes 11 to 13 and its NUL byte 14, so byte 15 held the j of junk.
         EXPECT_EQ(b.roster.row(0)[11 + 4], 0) << "bytes after a field's end are cleared";
         EXPECT_EQ(b.roster.getName(1), "Bo");
     }},
};

INSTANTIATE_TEST_SUITE_P(Files, LoadCases, ::testing::ValuesIn(kLoadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BookTest, BackupFollowsTheCaseOfTheExtension)
{
    ClassBook book = newBook(30, "CLASS.TQL");
    ASSERT_EQ(writeGradebook(io, book), 1);
    ClassBook loaded;
    ASSERT_EQ(load(loaded, "CLASS.TQL"), 1);
    // The name is in capitals, and so is the backup's extension, which matters on file systems
    // that tell the two apart.
    EXPECT_EQ(dir.listing(), "CLASS.BKH CLASS.TQL");
    EXPECT_EQ(bytesOf("CLASS.BKH"), bytesOf("CLASS.TQL"));
}

TEST_F(BookTest, ABackupThatFailsStillLoads)
{
    ClassBook book = filledBook();
    ASSERT_EQ(writeGradebook(io, book), 1);
    // Set only after the save, which has to create its file here. Reading still works, so just the
    // backup fails, and that costs a warning but not the load.
    faulty.makeDirectoryReadOnly(dir.path().string());
    ClassBook loaded;
    EXPECT_EQ(load(loaded), 1);
    EXPECT_EQ(prompter.shown, Boxes{"File error: No backup!"});
    EXPECT_EQ(loaded.roster.count(), 5);
    EXPECT_EQ(dir.listing(), "class.tql");
}

// The case comes from the path's own extension, not from the one passed in: capitals throughout
// give capitals, while a mixed .Tql gives lower case. Without an extension the new one is appended
// as it stands. The dot in the directory term.2 is not taken for an extension, and a backslash or
// a drive colon ends the directory part just as a slash does.
TEST(CompanionNames, FollowTheExtensionsCase)
{
    struct Case {
        const char* path;
        const char* extension;
        const char* companion;
        const char* base;
    } cases[] = {
        {"class.tql", ".bkh", "class.bkh", "class"},
        {"CLASS.TQL", ".bkh", "CLASS.BKH", "CLASS"},
        {"Class.Tql", ".BKH", "Class.bkh", "Class"},
        {"/home/t/term.2/CLASS", ".tqn", "/home/t/term.2/CLASS.tqn", "CLASS"},
        {"A:\\GRADES\\P1.TQL", ".tq2", "A:\\GRADES\\P1.TQ2", "P1"},
        {"B:P2.TQL", ".tqn", "B:P2.TQN", "P2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(companionPath(c.path, c.extension), c.companion) << c.path;
        EXPECT_EQ(baseName(c.path), c.base) << c.path;
    }
}

// ------------------------------------------------------------------ version 200

std::string pad(std::string_view text, std::size_t width)
{
    std::string s(text);
    // Pads a short text with blanks and cuts a long one, so the result is exactly width
    // characters.
    s.resize(width, ' ');
    return s;
}

// Builds a version 200 gradebook with 24 score columns and 10 students. Fields sit at fixed places
// and are filled with blanks, where version 300 ends them with a NUL, and there are no headings or
// end markers. The 13 grade points are spread over several lines with uneven spacing, so a reader
// has to take them as a run of numbers, not line by line.
std::string v200File()
{
    std::vector<std::string> lines = {"200", "10", "3 4.0", "1", "4.5  4.000000 3.750000", "3.25 3.0 2.75",
                                      "2.25 2.0 1.75", "1.25 1.0 0.75", "0.5 ", "0  0"};
    for (int k = 0; k < 24; ++k) {
        std::string title = k == 0 ? "Quiz 1" : k == 1 ? "Essay" : "";
        std::string type = k == 1 ? "Let" : "Num";
        // Title, date and type fill 12, 8 and 3 places with a blank between them; drop, weight and
        // points follow as free numbers.
        lines.push_back(pad(title, 12) + " " + pad(k < 2 ? "10/02/91" : "", 8) + " " + type +
                        (k == 0 ? " 1 2.0 20.0" : " 0 1.0 100.0"));
    }
    for (int s = 0; s < 10; ++s) {
        // Average, grade, name and ID start one byte earlier than in version 300. The section (62)
        // comes before the note number (65) here, the other way round from the new layout, and the
        // scores start at 70 in steps of 7.
        std::string line(70 + 7 * 24, ' ');
        put(line, 0, " 87.5");
        put(line, 7, "B");
        put(line, 10, "Student " + std::to_string(s));
        put(line, 36, "ID" + std::to_string(s));
        put(line, 62, "3");
        // Note numbers are hexadecimal in this format: 1a has to come out as 26, stored as 0026 in
        // the new record.
        put(line, 65, s == 2 ? "  1a" : "   0");
        put(line, 70, "  " + std::to_string(10 + s));
        put(line, 77, "A-");
        put(line, 70 + 7 * 23, "    99");
        // The cut falls right after the name, which fills places 10 to 35, so ID, section, note
        // number and scores are absent from this line.
        if (s == 9) line = line.substr(0, 36);  // a short line ends its fields
        lines.push_back(line);
    }
    return dos(lines);
}

TEST_F(BookTest, OldFileIsConvertedWhenTheUserAgrees)
{
    const std::string old = v200File();
    dir.write("class.tql", old);
    ClassBook book;
    // The cipher and the stamp below are set to values that the old file cannot supply, so finding
    // them afterwards shows that conversion left them alone.
    book.cipher.turnOn("KEEPME");
    book.bookFile.stamp = 42;
    prompter.answers = {1};
    ASSERT_EQ(load(book), 1);
    EXPECT_EQ(prompter.shown, (Boxes{"? Convert old file to v.4 format?", "Old file saved as class.tq2"}));
    EXPECT_EQ(bytesOf("class.tq2"), old);
    EXPECT_EQ(bytesOf("class.bkh"), old);
    EXPECT_EQ(bytesOf(), old) << "the file stays old until it is saved";

    // The old file has 24 columns, the converted book 30; the six added ones start at their
    // defaults.
    EXPECT_EQ(book.columnCount(), 30);
    EXPECT_EQ(book.nextColumnCount(), 30);
    EXPECT_EQ(book.settings.method, GradepointAverage);
    EXPECT_EQ(book.settings.averageScale, 4.0);
    EXPECT_EQ(book.settings.defaultLayout, NameList);
    EXPECT_EQ(book.letterGrades.topGradeIsAPlus, 1);
    EXPECT_EQ(book.letterGrades.points[0], 4.5f);
    EXPECT_EQ(book.letterGrades.points[12], 0.5f);
    // Converted texts keep the blanks that filled the old fields and stay left-aligned. The title
    // is not right-aligned here as it is after a save.
    EXPECT_EQ(book.columns()[0].title, "Quiz 1      ");
    EXPECT_EQ(book.columns()[0].date, "10/02/91");
    EXPECT_EQ(book.columns()[0].drop, 1);
    EXPECT_EQ(book.columns()[0].weight, 2.0);
    EXPECT_EQ(book.columns()[0].points, 20.0);
    EXPECT_EQ(book.columns()[1].type, "Let");
    EXPECT_TRUE(book.columns()[24].atDefaults());
    EXPECT_TRUE(book.cipher.isOn()) << "conversion leaves protection alone";
    EXPECT_EQ(book.bookFile.stamp, 42);

    ASSERT_EQ(book.roster.count(), 10);
    EXPECT_EQ(book.roster.getName(0), pad("Student 0", 25));
    // Six places are taken from the old line, so the blank after the five characters of the
    // average comes along.
    EXPECT_EQ(book.roster.getAverage(0), " 87.5 ");
    EXPECT_EQ(book.roster.getGrade(0), "B ");
    EXPECT_EQ(book.roster.getId(1), pad("ID1", 25));
    EXPECT_EQ(book.roster.getSection(1), "3 ");
    EXPECT_EQ(book.roster.getNoteNumber(2), 26);
    EXPECT_EQ(std::string(fieldText(book.roster.row(2), record::kNoteNumber)), "0026");
    EXPECT_EQ(book.roster.getScore(3, 0), "  13  ");
    EXPECT_EQ(book.roster.getScore(3, 1), "A-    ");
    EXPECT_EQ(book.roster.getScore(3, 23), "    99");
    EXPECT_EQ(book.roster.getScore(3, 24), "");
    EXPECT_EQ(book.roster.getName(9), pad("Student 9", 25));
    // A field missing from a short line becomes 25 blanks, not an empty text.
    EXPECT_EQ(book.roster.getId(9), pad("", 25));
}

// The book's column count, its descriptors, the width of its rows, the count
// for the next load and the file's copy of it agree after every way a class
// comes to be; "Scores per student" then moves only the last two.
TEST_F(BookTest, ColumnCountsAgreeAfterNewLoadAndConversion)
{
    // Compares all five places that hold the count; how names the origin of the book in a failure,
    // since the three calls share these lines.
    auto expectAgree = [](const ClassBook& book, int columns, const char* how) {
        EXPECT_EQ(book.columnCount(), columns) << how;
        EXPECT_EQ(book.columns().size(), static_cast<std::size_t>(columns)) << how;
        EXPECT_EQ(book.roster.columns(), columns) << how;
        EXPECT_EQ(book.nextColumnCount(), columns) << how;
        EXPECT_EQ(book.settings.maxScores, columns) << how;
    };
    ClassBook fresh = newBook(90);
    expectAgree(fresh, 90, "new");

    dir.write("v300.tql", v300("1 100.000 1 0 60", {}, {record("Ann", "1", "2", {"    80"})}));
    ClassBook loaded;
    ASSERT_EQ(load(loaded, "v300.tql"), 1);
    expectAgree(loaded, 60, "version 300");

    dir.write("v200.tql", v200File());
    ClassBook converted;
    prompter.answers = {1};
    ASSERT_EQ(load(converted, "v200.tql"), 1);
    expectAgree(converted, 30, "version 200");

    // The open book keeps its 60 columns, because descriptors and rows already have that width.
    // The 120 goes into the settings line on the next save.
    loaded.setNextColumnCount(120);
    EXPECT_EQ(loaded.columnCount(), 60);
    EXPECT_EQ(loaded.roster.columns(), 60);
    EXPECT_EQ(loaded.nextColumnCount(), 120);
    EXPECT_EQ(loaded.settings.maxScores, 120);
    ASSERT_EQ(writeGradebook(io, loaded), 1);
    EXPECT_NE(bytesOf("v300.tql").find("\r\n1 100.000 1 0 120\r\n"), std::string::npos);
}

TEST_F(BookTest, OldFileIsLeftAloneWhenConversionIsDeclined)
{
    dir.write("class.tql", v200File());
    ClassBook book;
    // 0 declines. Nothing may be written by then: neither the copy of the old file nor a backup
    // appears in the directory.
    prompter.answers = {0};
    EXPECT_EQ(load(book), -1);
    EXPECT_EQ(prompter.shown, Boxes{"? Convert old file to v.4 format?"});
    EXPECT_EQ(dir.listing(), "class.tql");
}

// ------------------------------------------------------------------ failing saves

struct SaveFault {
    const char* name;
    // Runs after a first save has gone through, so there is an old file that the failing save
    // could damage.
    std::function<void(platform::FaultyFileSystem&)> arm;
    Boxes boxes;
};

void PrintTo(const SaveFault& f, std::ostream* os) { *os << f.name; }

class FailingSave : public BookTest, public ::testing::WithParamInterface<SaveFault> {};

TEST_P(FailingSave, LeavesTheOldFileAndTheChangeMark)
{
    ClassBook book = filledBook(300);
    ASSERT_EQ(writeGradebook(io, book), 1);
    const std::string old = bytesOf();
    // A score in each of the 300 columns stretches all records to 72 + 2100 = 2172 bytes. The five
    // students then need far more than the 3000 bytes that the full-disk case allows.
    for (int i = 0; i < 300; ++i) book.roster.putScore(1, i, "100");
    book.markChanged();

    GetParam().arm(faulty);
    EXPECT_EQ(writeGradebook(io, book), -1);
    EXPECT_EQ(prompter.shown, GetParam().boxes);
    EXPECT_EQ(book.changed, 1);
    // Cleared before the checks, so that the save is the only step that runs under the fault.
    faulty.clearFaults();
    EXPECT_EQ(bytesOf(), old);
    EXPECT_EQ(dir.listing(), "class.tql") << "nothing half-written is left";
}

// The first box tells the stage: writing fails with a file error, while a failed sync or rename
// shows up as a file that cannot be closed. Both are followed by the note that nothing was saved.
// If the new file cannot even be created, that one box is all.
const SaveFault kSaveFaults[] = {
    {"DiskFull", [](auto& f) { f.limitSpace(3000); }, {"A file error has occured", "Disk error: file NOT saved"}},
    {"WriteError", [](auto& f) { f.failWrites({.error = EIO}); }, {"A file error has occured", "Disk error: file NOT saved"}},
    {"SyncError", [](auto& f) { f.failSyncs({.error = EIO}); }, {"Unable to close file", "Disk error: file NOT saved"}},
    {"RenameError", [](auto& f) { f.failRenames({.error = EIO}); }, {"Unable to close file", "Disk error: file NOT saved"}},
    {"CannotCreate", [](auto& f) { f.failOpens({.error = EACCES}); }, {"Can't open file"}},
};

INSTANTIATE_TEST_SUITE_P(Faults, FailingSave, ::testing::ValuesIn(kSaveFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BookTest, SavingOverAFileChangedOnDiskAsksFirst)
{
    ClassBook book = filledBook();
    ASSERT_EQ(writeGradebook(io, book), 1);
    // The save has to note the identity of the file it just put in place, or it would take its own
    // result for someone else's change.
    ASSERT_EQ(writeGradebook(io, book), 1) << "its own last save is no change";
    EXPECT_TRUE(prompter.shown.empty());

    // Another program saved meanwhile: the same size, another file.
    const std::string theirs = bytesOf();
    dir.write("class.tql.new", theirs);
    // Renaming a second file over the first keeps size and content but changes which file the name
    // stands for, so comparing sizes alone would miss it.
    std::filesystem::rename(dir / "class.tql.new", path());
    book.markChanged();
    prompter.answers = {0};
    // 0 means that the user declined, as opposed to -1 for a failure. The change mark stays,
    // because the book is still unsaved.
    EXPECT_EQ(writeGradebook(io, book), 0);
    EXPECT_EQ(prompter.shown, Boxes{"?NO File changed on disk since"});
    EXPECT_EQ(book.changed, 1);
    prompter.answers = {1};
    EXPECT_EQ(writeGradebook(io, book), 1);
    EXPECT_EQ(book.changed, 0);
    prompter.shown.clear();
    ASSERT_EQ(writeGradebook(io, book), 1);
    EXPECT_TRUE(prompter.shown.empty()) << "asked once; the file is ours again";

    // A file that went away takes the save without a question.
    std::filesystem::remove(path());
    EXPECT_EQ(writeGradebook(io, book), 1);
    EXPECT_TRUE(prompter.shown.empty());

    // A file loaded, then written by someone else.
    ClassBook loaded;
    ASSERT_EQ(load(loaded), 1);
    // The load noted the file as it was. One more byte on disk is now a change that the save has
    // to ask about, even though this book never saved.
    dir.write("class.tql", theirs + "#");
    prompter.answers = {0};
    EXPECT_EQ(writeGradebook(io, loaded), 0);
    EXPECT_EQ(bytesOf(), theirs + "#");
}

TEST_F(BookTest, TheFirstSaveOverAFileReadInPartAsksFirst)
{
    std::vector<std::string> students;
    // The last 3 students exceed the limit of 2000 and are not in the book, so a save would remove
    // them from the disk for good.
    for (int i = 0; i < 2003; ++i) students.push_back(record("S" + std::to_string(i), "", ""));
    const std::string file = v300(kSettings, {}, students);
    dir.write("class.tql", file);
    ClassBook book;
    ASSERT_EQ(load(book), 1);
    // The load has shown its own box about the 2000 students; it is dropped here so that only the
    // save's question is compared.
    prompter.shown.clear();
    prompter.answers = {0};
    EXPECT_EQ(writeGradebook(io, book), 0);
    EXPECT_EQ(prompter.shown, Boxes{"?NO The students after the first 2000"});
    EXPECT_EQ(bytesOf(), file);
    prompter.answers = {1};
    EXPECT_EQ(writeGradebook(io, book), 1);
    prompter.shown.clear();
    EXPECT_EQ(writeGradebook(io, book), 1);
    EXPECT_TRUE(prompter.shown.empty()) << "only the first save asks";
}

TEST_F(BookTest, AReadErrorPartWayFailsTheLoad)
{
    // 60 students of 300 columns: well past the first 64 KiB block.
    ClassBook big = newBook(300);
    for (int i = 0; i < 60; ++i) {
        StudentRecord r(300);
        r.setName(format("Student %02d", i));
        // The last score falls in column 294, so each record takes 72 + 7 * 295 = 2137 bytes and
        // the 60 of them about 128,000.
        for (int k = 0; k < 300; k += 7) r.setScore(k, "    77");
        big.roster.appendRow(r.bytes());
    }
    ASSERT_EQ(writeGradebook(io, big), 1);
    ASSERT_GT(bytesOf().size(), 65536u);
    // One read succeeds and the next fails, so part of the file has been taken in by then. Unlike
    // a file that merely ends early, a read error fails the whole load.
    faulty.failReads({EIO, 1});
    ClassBook book;
    EXPECT_EQ(load(book), -1);
    faulty.clearFaults();
    EXPECT_EQ(prompter.shown, Boxes{"A file error has occured"});
    EXPECT_FALSE(dir.has("class.bkh")) << "a load that failed makes no backup";
}

TEST_F(BookTest, AFailedSyncAnsweredRetryWritesTheWholeFileAgain)
{
    testing::ScriptedDiskHook hook;
    files.setCriticalErrorHook(&hook);
    ClassBook book = filledBook(300);
    ASSERT_EQ(writeGradebook(io, book), 1);
    const std::string clean = bytesOf();
    book.markChanged();
    faulty.failSyncs({EIO, 0, 1});  // and what it was to write is lost
    // A single Retry: a second error would be answered with Fail, since the script is then used
    // up.
    hook.answers = {platform::DiskErrorAnswer::Retry};
    const long writesBefore = faulty.writeCalls();
    EXPECT_EQ(writeGradebook(io, book), 1);
    // Detached before hook goes out of scope, since files was given its address.
    files.setCriticalErrorHook(nullptr);
    EXPECT_EQ(hook.seen, std::vector<int>{EIO});
    EXPECT_TRUE(prompter.shown.empty()) << "no failure to report";
    EXPECT_EQ(bytesOf(), clean);
    // After a failed sync the data written before may be gone, so syncing again is not enough: the
    // contents have to be written once more.
    EXPECT_GE(faulty.writeCalls() - writesBefore, 2) << "written twice from the start";
    EXPECT_EQ(dir.listing(), "class.tql");
}

TEST_F(BookTest, AGradebookThatCannotKeepItsOwnerIsWrittenInPlaceAndItsCopyNamedOnFailure)
{
    ClassBook book = filledBook(300);
    ASSERT_EQ(writeGradebook(io, book), 1);
    const std::string old = bytesOf();
    // The inode number tells the two ways of saving apart: a new file renamed into place brings
    // another inode, writing in place keeps the old one.
    struct stat before {};
    ASSERT_EQ(::stat(path().c_str(), &before), 0);
    book.roster.putScore(0, 5, "    12");
    faulty.failChowns({EPERM});  // a colleague's file: we may not give it back
    ASSERT_EQ(writeGradebook(io, book), 1);
    struct stat after {};
    ASSERT_EQ(::stat(path().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
    EXPECT_NE(bytesOf(), old);
    // The copy made for the time of the write is gone again after a save that succeeded.
    EXPECT_EQ(dir.listing(), "class.tql");

    const std::string saved = bytesOf();
    faulty.failWrites({EIO, 2});  // the copy and its record are made, then the file fails
    book.markChanged();
    EXPECT_EQ(writeGradebook(io, book), -1);
    faulty.clearFaults();
    // Writing in place has already touched the gradebook when the error comes, so the previous
    // contents survive only in the copy. That is why a third box names it, with the path shortened
    // to 36 characters.
    EXPECT_EQ(prompter.shown, (Boxes{"A file error has occured", "Disk error: file NOT saved",
                                     "The old file is kept as / " + shortPath(path() + ".copy", 36)}));
    EXPECT_EQ(dir.read("class.tql.copy"), saved);
    EXPECT_EQ(book.changed, 1);
}

TEST_F(BookTest, TheBackupTakesTheModeOfTheGradebook)
{
    ClassBook book = filledBook();
    ASSERT_EQ(writeGradebook(io, book), 1);
    // Owner-only access. A backup made with ordinary default permissions could open the class to
    // other users, so its mode must come from the gradebook.
    ASSERT_EQ(::chmod(path().c_str(), 0600), 0);
    ClassBook loaded;
    ASSERT_EQ(load(loaded), 1);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "class.bkh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(loaded.bookFile.permissions, 0600u);
}

// A backup that is another name of the gradebook itself (a hard link or a
// symbolic one) is its own copy: making it must not empty the gradebook.
TEST_F(BookTest, ABackupThatIsTheGradebookItselfLeavesItWhole)
{
    ClassBook book = filledBook();
    ASSERT_EQ(writeGradebook(io, book), 1);
    const std::string saved = bytesOf();
    for (bool hard : {true, false}) {
        SCOPED_TRACE(hard ? "hard link" : "symbolic link");
        // Clears the way for the link: the second round finds the hard link of the first. Removing
        // a name that does not exist is no error.
        std::filesystem::remove(path("class.bkh"));
        if (hard)
            std::filesystem::create_hard_link(path(), path("class.bkh"));
        else
            std::filesystem::create_symlink(path(), path("class.bkh"));
        ClassBook loaded;
        ASSERT_EQ(load(loaded), 1);
        EXPECT_EQ(loaded.roster.count(), 5);
        EXPECT_EQ(bytesOf(), saved);
        EXPECT_EQ(dir.listing(), "class.bkh class.tql");
    }
}

TEST_F(BookTest, SaveKeepsTheFilesPermissions)
{
    ClassBook book = filledBook();
    ASSERT_EQ(writeGradebook(io, book), 1);
    // A save puts a new file in place of the old one, so the mode has to be carried over; 0640 is
    // what the new file must end up with.
    ASSERT_EQ(::chmod(path().c_str(), 0640), 0);
    ASSERT_EQ(writeGradebook(io, book), 1);
    struct stat st {};
    ASSERT_EQ(::stat(path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// The out-of-memory exit, once under way, gives up on further allocations.
void exitAlreadyUnderWay() { throw std::bad_alloc(); }

TEST_F(BookTest, SaveWithoutMemoryFailsCleanly)
{
    ClassBook book = filledBook();
    ASSERT_EQ(writeGradebook(io, book), 1);
    const std::string old = bytesOf();
    book.markChanged();
    {
        // When operator new runs out of memory it calls the installed handler. This one throws, so
        // the failure reaches the save as std::bad_alloc. The block ends both objects before the
        // checks, which allocate too.
        platform::ScopedNewHandler handler(exitAlreadyUnderWay);
        platform::AllocationFailure failure(0, 1);
        EXPECT_EQ(writeGradebook(io, book), -1);
    }
    EXPECT_EQ(prompter.shown, Boxes{"Memory error: file NOT saved"});
    EXPECT_EQ(book.changed, 1);
    EXPECT_EQ(bytesOf(), old);
}

// Each round makes one allocation fail, the one at position k, first in a load and then in a save.
// k grows until both have run with no failure, which means that it has passed their last
// allocation and every position has been tried. The limit of 2000 keeps a fault from looping
// forever.
TEST_F(BookTest, EveryAllocationMayFailInLoadAndSave)
{
    ClassBook book = filledBook(90);
    ASSERT_EQ(writeGradebook(io, book), 1);
    const std::string good = bytesOf();
    ClassBook first;
    ASSERT_EQ(load(first), 1);  // the backup exists from here on
    SilentPrompter silent;  // a recorder would need memory of its own
    BookIo quiet{files, clock, drives, silent};
    // The count from before the loop. Each round has to come back to it, or an error path has left
    // a file open.
    const int descriptors = tql::testing::openDescriptors();
    platform::ScopedNewHandler handler(exitAlreadyUnderWay);
    bool loaded = false, saved = false;
    for (long k = 0; !(loaded && saved) && k < 2000; ++k) {
        ClassBook target;
        // The path is set outside the block below, so that the string's own allocation is not
        // counted among those of the load.
        target.bookFile.path = path();
        int result;
        long failed;
        {
            platform::AllocationFailure failure(k, 1);
            result = readGradebook(quiet, target);
            // Read while the object still exists; it tells whether position k was reached at all.
            failed = failure.failed();
        }
        ASSERT_TRUE(result == -1 || result == 1) << k;
        if (failed == 0) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(rowsOf(target), rowsOf(book));
            loaded = true;
        }
        {
            platform::AllocationFailure failure(k, 1);
            result = writeGradebook(quiet, book);
            failed = failure.failed();
        }
        // An allocation that fails once the file is in place (noting its
        // identity) does not undo the save.
        if (failed == 0) EXPECT_EQ(result, 1) << k;
        else EXPECT_TRUE(result == -1 || result == 1) << k;
        // The book does not change between rounds, so a save that succeeds writes the same bytes.
        // One comparison serves for both outcomes.
        ASSERT_EQ(bytesOf(), good) << "a save that failed at allocation " << k << " changed the file";
        EXPECT_EQ(dir.hiddenNames(), "") << "allocation " << k << ": nothing half-written is left";
        EXPECT_EQ(tql::testing::openDescriptors(), descriptors) << "allocation " << k << ": no file is left open";
        // Stays true once set, so that the load and the save may reach their last allocation in
        // different rounds.
        saved = saved || failed == 0;
    }
    EXPECT_TRUE(loaded && saved);
}

// ------------------------------------------------------------------ names only

TEST_F(BookTest, NamesOnlyKeepsTheRosterAndNothingElse)
{
    ClassBook book = filledBook();
    book.cipher.turnOn("SECRET");
    // Marks the book first: unlike writeGradebook, writing the names must not clear the mark,
    // because the open book itself is still unsaved.
    book.markChanged();
    ASSERT_EQ(writeNamesOnly(io, book, path("next.tql")), 1);
    EXPECT_EQ(book.changed, 1) << "the open book is not touched";
    const std::string bytes = bytesOf("next.tql");
    // The version line is a bare 300 without stamp, flag or check value, so the next load sees an
    // unprotected file and takes its stamp from the clock.
    const std::string head = "#TQL data file: Version Number\r\n300\r\n#Parameter Settings\r\n0 100.000 1 0 30\r\n";
    EXPECT_EQ(bytes.substr(0, head.size()), head);
    // The score information is empty and the record ends after its 72 fixed bytes. The name is
    // readable although the open book has its cipher on.
    EXPECT_NE(bytes.find("#Score information\r\n\x07" "END\r\n#Student records\r\n" + record("Abbott, Ann", "1000", "1") +
                         "\r\n"),
              std::string::npos);

    ClassBook loaded;
    ASSERT_EQ(load(loaded, "next.tql"), 1);
    EXPECT_FALSE(loaded.cipher.isOn());
    ASSERT_EQ(loaded.roster.count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(loaded.roster.getName(i), book.roster.getName(i));
        EXPECT_EQ(loaded.roster.getId(i), book.roster.getId(i));
        EXPECT_EQ(loaded.roster.getSection(i), book.roster.getSection(i));
        // Average, grade, note number and scores belong to the old class and start empty in the
        // new file.
        EXPECT_EQ(loaded.roster.getAverage(i), "");
        EXPECT_EQ(loaded.roster.getGrade(i), "");
        EXPECT_EQ(loaded.roster.getNoteNumber(i), 0);
        EXPECT_EQ(loaded.roster.getScore(i, 0), "");
    }
    for (const auto& column : loaded.columns()) EXPECT_TRUE(column.atDefaults());
}

TEST_F(BookTest, NamesOnlyReportsItsFailures)
{
    ClassBook book = filledBook();
    faulty.failOpens({.error = EACCES});
    EXPECT_EQ(writeNamesOnly(io, book, path("next.tql")), -1);
    EXPECT_EQ(prompter.shown, (Boxes{"Can't open file", "Unable to create file."}));
    // The first fault has to go before the second is armed; otherwise the file could not be opened
    // and the full disk would never be met.
    faulty.clearFaults();
    prompter.shown.clear();
    // 100 bytes run out within the headings, before the first student. The half-written file has
    // to be removed again, which the empty listing below confirms.
    faulty.limitSpace(100);
    EXPECT_EQ(writeNamesOnly(io, book, path("next.tql")), -1);
    EXPECT_EQ(prompter.shown, (Boxes{"A file error has occured", "Disk error: file NOT written"}));
    EXPECT_EQ(dir.listing(), "");
}

}  // namespace
}  // namespace tql::core
