/*
 * Checks how new students are added to an existing gradebook held as a string of bytes.
 * inspectAppendTarget either gives a reason to refuse the file or tells how many students it has
 * and how many leading bytes to keep; the new record lines and a fresh end marker then go after
 * those bytes. The helpers build such files line by line or through the fixture, and one test
 * loads the file before and after to compare them. Further tests cover the limit on students and
 * the length of the messages.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/sample_class.hpp"
#include "gradebook_fixture.hpp"
#include "import/append_target.hpp"
#include "import/text_import.hpp"

namespace tql::import {
namespace {

// Split because E is a hexadecimal digit, which the escape would otherwise swallow. The marker
// line is 6 bytes: the control byte, three letters, CR and LF.
const std::string kEnd = "\x07" "END\r\n";

std::string linesOf(const std::vector<std::string>& lines)
{
    std::string bytes;
    for (const auto& l : lines) bytes += l + "\r\n";
    return bytes;
}

// Turns a text to import into the bytes appended for it: one line per record, without an end
// marker, which the caller adds.
std::string recordLines(const std::string& text)
{
    std::string bytes;
    for (const ImportedRecord& r : recordsToWrite(text)) bytes += std::string(r.begin(), r.end()) + "\r\n";
    return bytes;
}

// The version line of a new file and the first `lines` of the 15 settings
// lines after it (the settings, the top grade, the 13 grade points).
std::string settingsLines(int lines)
{
    std::vector<std::string> all{"300", "1 100.000 1 0 30", "0"};
    // Fills up with 13 grade points to 16 lines, the version line and the 15 after it.
    all.resize(16, "4.000000");
    // With 14, 15 lines stay and the last grade point is missing; with 15 nothing is cut.
    all.resize(static_cast<std::size_t>(1 + lines));
    return linesOf(all);
}

std::string withLf(std::string bytes)
{
    std::erase(bytes, '\r');
    return bytes;
}

class AppendTargetTest : public testing::GradebookTest {
protected:
    // The file tqlimport makes, with `students` records.
    std::string importedFile(int students)
    {
        std::vector<ImportedRecord> records;
        for (int i = 0; i < students; ++i) records.push_back(recordOf({"Student " + std::to_string(i), "", " 1"}));
        return newFileWith(records);
    }
};

TEST_F(AppendTargetTest, AppendingToAFileOfTqlKeepsEverythingAndAddsTheStudentsAfterIt)
{
    core::ClassBook sample = core::sampleClass(dir.path().string());
    const std::string old = saved(sample);
    const AppendTarget target = inspectAppendTarget(old);
    ASSERT_EQ(target.refusal, core::Error::None);
    EXPECT_EQ(target.students, 30);
    // What is kept stops just before the end marker, 6 bytes short of the whole, so new records
    // take its place and the marker is written again after them.
    EXPECT_EQ(target.keptBytes, old.size() - kEnd.size());

    // The first line lays out the columns: n covers 12 characters, i the four after a space, s the
    // last one. Fields are cut out by position, which is why Other, One needs three spaces before
    // its number.
    const std::string appended =
        old.substr(0, target.keptBytes) + recordLines("nnnnnnnnnnnn iiii s\nNew, Student 9001 2\nOther, One   9002 3") + kEnd;
    const core::ClassBook before = loaded(old);
    const core::ClassBook after = loaded(appended);

    ASSERT_EQ(after.roster.count(), 32);
    for (int i = 0; i < 30; ++i) {
        const auto a = before.roster.row(i), b = after.roster.row(i);
        EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end())) << "row " << i;
    }
    EXPECT_EQ(after.roster.getName(30).substr(0, 12), "New, Student");
    EXPECT_EQ(after.roster.getId(31).substr(0, 4), "9002");
    EXPECT_EQ(after.roster.getScore(31, 0), "");
    // Fatal, because the loop reads both books' columns through pointers up to this count.
    ASSERT_EQ(after.columnCount(), before.columnCount());
    for (int k = 0; k < before.columnCount(); ++k) {
        EXPECT_EQ(after.column(k)->title, before.column(k)->title) << k;
        EXPECT_EQ(after.column(k)->points, before.column(k)->points) << k;
    }
    EXPECT_EQ(after.settings.method, before.settings.method);
    EXPECT_EQ(after.letterGrades.points, before.letterGrades.points);
    EXPECT_EQ(after.bookFile.stamp, before.bookFile.stamp);
}

TEST_F(AppendTargetTest, AProtectedGradebookIsRefused)
{
    core::ClassBook sample = core::sampleClass(dir.path().string());
    sample.cipher.turnOn("SECRET");
    EXPECT_EQ(inspectAppendTarget(saved(sample)).refusal, core::Error::EncipheredAppend);
}

TEST_F(AppendTargetTest, AFileOfTqlimportTakesMoreOfItsOwn)
{
    const std::string file = importedFile(3);
    const AppendTarget target = inspectAppendTarget(file);
    EXPECT_EQ(target.refusal, core::Error::None);
    EXPECT_EQ(target.students, 3);
    EXPECT_EQ(file.substr(target.keptBytes), kEnd);
}

// What follows the end marker matters: line ends or a Ctrl-Z do no harm, but another line does,
// and with two markers, records put before the last would lie beyond the one where the loader
// stops. Numbers of very many digits must still get an answer: such a version is no gradebook, and
// such a cipher flag counts as set.
TEST_F(AppendTargetTest, RefusesWhatTqlCouldNotLoadOrWhereTheNewRecordsWouldNotBeRead)
{
    const std::string good = importedFile(2);
    const std::string head = good.substr(0, good.find("#Student records"));
    struct Case {
        const char* what;
        std::string file;
        core::Error refusal;
    } cases[] = {
        {"an empty file", "", core::Error::NotAGradebook},
        {"a text", "Names and numbers\r\n", core::Error::NotAGradebook},
        {"a version line of three numbers", "#TQL\r\n300 5 0\r\n", core::Error::NotAGradebook},
        {"a version 200 file", "200\r\n3\r\n1 100.0\r\n", core::Error::OldGradebook},
        {"enciphered", "#TQL data file\r\n300 1700000000 1 4711\r\n", core::Error::EncipheredAppend},
        {"cut short in its settings", "#TQL data file\r\n300\r\n1 100.000 1 2 30\r\n0\r\n", core::Error::NotAGradebook},
        // The loader reads 15 lines after the version whatever they hold:
        // a file that ends before them is no gradebook, one that ends after them
        // lacks its end marker.
        {"cut before its last grade point", settingsLines(14), core::Error::NotAGradebook},
        {"cut after its settings", settingsLines(15), core::Error::NoEndMarker},
        {"a version of many digits", "300000000000000000000000000\r\n", core::Error::NotAGradebook},
        {"a cipher flag of many digits", "300 5 100000000000000000000000 7\r\n", core::Error::EncipheredAppend},
        {"no end marker after the students", good.substr(0, good.size() - kEnd.size()), core::Error::NoEndMarker},
        {"no student records at all", head, core::Error::NoEndMarker},
        {"lines after the end marker", good + "x\r\n", core::Error::NoEndMarker},
        {"a heading after the end marker", good + "#more\r\n", core::Error::NoEndMarker},
        {"a second end marker the loader would stop at first", good + kEnd, core::Error::NoEndMarker},
        {"only line ends after the end marker", good + "\r\n\r\n", core::Error::None},
        {"a Ctrl-Z after the end marker", good + "\x1A" "anything", core::Error::None},
        {"LF line ends", withLf(good), core::Error::None},
    };
    for (const auto& c : cases) EXPECT_EQ(inspectAppendTarget(c.file).refusal, c.refusal) << c.what;
}

TEST(AppendTarget, CountsRecordsAsTheLoaderDoes)
{
    // Version, settings and top grade make 3 lines and the loop adds 13 grade points, so the 16
    // lines that precede the score information are complete.
    std::string base = linesOf({"300", "1 100.000 1 0 30", "0"});
    for (int i = 0; i < 13; ++i) base += "1.000000\r\n";

    // Headings are no records; blank records are (the loader reads them before
    // it drops them).
    EXPECT_EQ(inspectAppendTarget(base + "003     Title\r\n" + kEnd + "#Student records\r\n\r\nA record\r\n#note\r\nB\r\n" + kEnd)
                  .students,
              3);
    // A line that does not begin with a number ends the score information: the
    // loader takes it for that section's end, not for a student.
    const AppendTarget t = inspectAppendTarget(base + "#Student records\r\n  A record\r\nB\r\n" + kEnd);
    EXPECT_EQ(t.refusal, core::Error::None);
    // The indented line is used up as the end of the score information, which leaves B.
    EXPECT_EQ(t.students, 1);
}

TEST_F(AppendTargetTest, TellsHowManyStudentsFit)
{
    EXPECT_EQ(studentsThatFit(0), 2000);
    EXPECT_EQ(studentsThatFit(1990), 10);
    EXPECT_EQ(studentsThatFit(2000), 0);
    // Past the limit the answer is 0 and not -500.
    EXPECT_EQ(studentsThatFit(2500), 0);
    EXPECT_EQ(tooManyStudentsMessage(10), "Too many students! Only 10 more fit.");
    EXPECT_EQ(tooManyStudentsMessage(0), "Too many students! The file is full.");
    EXPECT_EQ(studentsThatFit(inspectAppendTarget(importedFile(1995)).students), 5);
}

TEST(AppendTarget, EveryRefusalHasAMessageThatFitsTheMessageBox)
{
    for (auto r : {core::Error::NotAGradebook, core::Error::OldGradebook, core::Error::EncipheredAppend, core::Error::NoEndMarker}) {
        const std::string_view words = core::errorText(r).line1;
        EXPECT_FALSE(words.empty());
        EXPECT_LE(words.size(), 48u) << words;
    }
    // 1999 has four digits, as many as a count up to 2000 can have, so it stands for the longest
    // message with a number.
    EXPECT_LE(tooManyStudentsMessage(1999).size(), 48u);
}

}  // namespace
}  // namespace tql::import
