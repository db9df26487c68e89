/*
 * Runs RecordFile against files in the fixture's directory and checks three results together: the
 * return codes, the exact bytes on disk and the messages the prompter recorded. One file object is
 * used at a time for reading or for writing, and it has to be closed before it can be opened
 * again. Output opened for writing takes the place of an existing file when close succeeds; the
 * last two tests inject write and sync errors to show that the old contents survive otherwise.
 */
#include "core/record_file.hpp"

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "book_fixture.hpp"

namespace tql::core {
namespace {

using testing::BookTest;
using Mode = RecordFile::Mode;
using namespace std::literals;

class RecordFileTest : public BookTest {
protected:
    // Built on the fixture's own file system, drives and prompter, so faults set there reach this
    // object and its messages can be read back. Base class members are constructed first and
    // destroyed last, which keeps these references valid for the object's whole life.
    RecordFile file{files, drives, prompter};

    // Every line readRecord gives with this limit, until it fails.
    std::vector<std::string> readAll(const std::string& bytes, std::size_t limit = 20)
    {
        dir.write("lines.txt", bytes);
        EXPECT_EQ(file.open(path("lines.txt"), Mode::Read), 1);
        std::vector<std::string> lines;
        // The filler makes a wrong length visible: if lastLength() came back too large, 0xEE bytes
        // would turn up in the collected line.
        std::vector<std::uint8_t> buffer(limit + 4, 0xEE);
        // Anything but 1 ends the loop, so the end of the data and a read error look alike here;
        // tests tell them apart by the messages.
        while (file.readRecord(buffer, limit) == 1)
            lines.emplace_back(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(file.lastLength()));
        file.close();
        return lines;
    }
};

TEST_F(RecordFileTest, WritesCrLfAndCutsAtTheLimitOrANewline)
{
    ASSERT_EQ(file.open(path("out.txt"), Mode::Write), 1);
    // Raw bytes go as they are: nothing added, no line end cut off.
    const std::string raw = "kept\r\nbytes\n\0"s;
    EXPECT_EQ(file.writeBytes({reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size()}), 1);
    EXPECT_EQ(file.writeRecord("abc\n junk after the newline"sv, 100), 1);
    // The sv suffix gives the view its full length of four, embedded NULs included; a plain char
    // pointer would stop after the "a".
    EXPECT_EQ(file.writeRecord("a\0b\0"sv, 4), 1);  // NULs are bytes like any other
    EXPECT_EQ(file.writeRecord("123456789"sv, 4), 1);
    EXPECT_EQ(file.writeRecord("12\n45"sv, 4), 1);
    // The heading is cut too: '#' plus 79 of the 100 characters makes 80, and CR LF follows.
    EXPECT_EQ(file.writeHeading(std::string(100, 'h')), 1);
    EXPECT_EQ(file.close(), 1);
    EXPECT_EQ(bytesOf("out.txt"), raw + "abc\r\na\0b\0\r\n1234\r\n12\r\n#"s + std::string(79, 'h') + "\r\n");
    EXPECT_TRUE(file.failed()) << "a closed file counts as failed";
    EXPECT_EQ(file.writeRecord("late"sv, 4), -1);
    EXPECT_EQ(file.writeBytes({}), -1);
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(RecordFileTest, ReadingDropsCrsSkipsHeadingsAndStopsAtCtrlZ)
{
    // The s suffix keeps the NUL inside the string. The hex escape ends at "n" because that is no
    // hex digit; a following letter from a to f would be taken into it.
    auto lines = readAll("#head\r\none\r\n\r\nt\rwo\n#mid\nl\0ast\n\x1Anever\n"s);
    EXPECT_EQ(lines, (std::vector<std::string>{"one\n", "\n", "two\n", "l\0ast\n"s}));
    EXPECT_EQ(prompter.shown, std::vector<std::string>{"A file error has occured"}) << "the end is reported once";
}

TEST_F(RecordFileTest, TheRestOfALongLineIsSkipped)
{
    // Limit 6: five bytes a line. A line of exactly five characters has its
    // newline skipped too, so no empty line follows it.
    auto lines = readAll("abcdefgh\n12345\nxy\n#very long heading line\nlast", 6);
    // "fgh" and its newline are dropped with the rest of the first line, "xy" is short enough to
    // keep its newline, the heading is skipped although it exceeds the limit, and "last" has no
    // newline to give.
    EXPECT_EQ(lines, (std::vector<std::string>{"abcde", "12345", "xy\n", "last"}));
}

TEST_F(RecordFileTest, LongLinesAcrossBlocksAndManyCrs)
{
    // Lines that straddle the reader's blocks, with CRs everywhere: whole
    // blocks of them first.
    std::string bytes(140000, '\r'), expected;
    for (int i = 0; i < 3000; ++i) {
        // Lengths run from 0 to 288 (96 * 3), so with the limit of 400 below no line is cut and
        // the joined result must match exactly.
        std::string line(static_cast<std::size_t>(i % 97) * 3, static_cast<char>('a' + i % 26));
        bytes += line + "\r\r\n";
        expected += line + "\n";
    }
    std::string got;
    for (const auto& line : readAll(bytes, 400)) got += line;
    EXPECT_EQ(got, expected);
}

TEST_F(RecordFileTest, OpenFailuresAndTheFloppyCheck)
{
    EXPECT_EQ(file.open(path("missing.txt"), Mode::Read), 0);
    EXPECT_EQ(prompter.shown, std::vector<std::string>{"Can't open file"});
    EXPECT_TRUE(file.failed());

    dir.write("x.txt", "x\n");
    ASSERT_EQ(file.open(path("x.txt"), Mode::Read), 1);
    EXPECT_EQ(file.open(path("x.txt"), Mode::Read), 0) << "already open";
    EXPECT_EQ(prompter.shown.back(), "Can't open file");
    file.forceClose();

    // A name on a floppy asks first, only for a drive the machine has.
    platform::FakeDrives floppies;
    RecordFile onFloppy(files, floppies, prompter);
    prompter.shown.clear();
    // One scripted answer, a refusal. The drive letter is given in lower case and asked about in
    // upper case.
    prompter.floppyAnswers = {false};
    EXPECT_EQ(onFloppy.open("b:CLASS.TQL", Mode::Read), 0);
    EXPECT_EQ(prompter.floppiesAsked, std::vector<char>{'B'});
    EXPECT_TRUE(prompter.shown.empty()) << "a cancelled floppy check gives up quietly";
    platform::FakeDrives onlyC({'C'});
    RecordFile noFloppy(files, onlyC, prompter);
    EXPECT_EQ(noFloppy.open("A:CLASS.TQL", Mode::Read), 0);
    // Still the one question from the first object: with just drive C present, the name on A:
    // fails without asking.
    EXPECT_EQ(prompter.floppiesAsked.size(), 1u);
}

TEST_F(RecordFileTest, AFailedWriteIsReportedOnceAndLeavesTheOldFile)
{
    dir.write("out.txt", "old contents\r\n");
    ASSERT_EQ(file.open(path("out.txt"), Mode::Write), 1);
    faulty.failWrites({.error = EIO});
    std::string record(1000, 'r');
    int failures = 0;
    // 200 records of 1000 bytes plus line ends come to about 200 KB, enough that buffering cannot
    // hide the error until flush; some writeRecord calls must themselves return -1.
    for (int i = 0; i < 200; ++i) failures += file.writeRecord(record, record.size()) == -1;
    EXPECT_EQ(file.flush(), -1);
    EXPECT_GT(failures, 0);
    EXPECT_EQ(file.close(), -1);
    EXPECT_EQ(prompter.shown, std::vector<std::string>{"A file error has occured"});
    EXPECT_EQ(bytesOf("out.txt"), "old contents\r\n");
    EXPECT_EQ(dir.listing(), "out.txt") << "the new file is gone";
}

TEST_F(RecordFileTest, AFailingCloseIsReportedAndLeavesTheOldFile)
{
    dir.write("out.txt", "old\r\n");
    // The write itself succeeds here, so the error first appears in close, which has its own
    // message.
    faulty.failSyncs({.error = EIO});
    ASSERT_EQ(file.open(path("out.txt"), Mode::Write), 1);
    EXPECT_EQ(file.writeRecord(std::string_view("new"), 3), 1);
    EXPECT_EQ(file.close(), -1);
    EXPECT_EQ(prompter.shown, std::vector<std::string>{"Unable to close file"});
    EXPECT_EQ(bytesOf("out.txt"), "old\r\n");
}

}  // namespace
}  // namespace tql::core
