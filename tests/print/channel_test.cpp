#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "../ui/frames.hpp"
#include "picture.hpp"
#include "print_fixture.hpp"

namespace tql::print {
namespace {

using testing::dos;
using testing::PrintTest;
using tql::testing::firstFrameShowing;

class Channel : public PrintTest {
protected:
    // A job to a file of one call: the bytes of the file.
    template <class Job>
    std::string fileJob(const std::string& name, Job job)
    {
        keys(toFile(name));
        EXPECT_EQ(channel.open(), 1);
        job();
        EXPECT_EQ(channel.close(), 1);
        expectKeysUsed();
        return printed(name);
    }
    // The rows of the first frame that showed the text, from column c, n wide.
    std::vector<std::string> window(std::string_view shows, int firstRow, int rows, int c, int n)
    {
        const tui::Screen* frame = firstFrameShowing(s.term, shows);
        std::vector<std::string> out;
        if (!frame) return out;
        for (int r = firstRow; r < firstRow + rows; ++r) out.push_back(frame->rowText(r).substr(c, n));
        return out;
    }
};

TEST_F(Channel, OneLineAndAPageBreakInAFile)
{
    const std::string bytes = fileJob("abc.txt", [&] {
        EXPECT_EQ(channel.writeLine("abc"), 1);
        EXPECT_EQ(channel.newPage(0), 1);
    });
    EXPECT_EQ(bytes, "\x61\x62\x63\x0D\x0A\x0C\x0D\x0A");
    EXPECT_EQ(channel.destination(), Closed);
    EXPECT_EQ(channel.fileName(), "abc.txt");
}

TEST_F(Channel, BlankLinesAndPageBreaksAreBuiltFromLfCrAndFf)
{
    const std::string bytes = fileJob("lines.txt", [&] {
        channel.writeLine("a");
        channel.blankLines(1);
        channel.writeLine("b");
        channel.blankLines(3);
        channel.writeLine("c");
        channel.blankLines(0);     // counts as 1
        channel.newPage(2);
        channel.blankLines(500);   // counts as 89
        channel.newPage(99);       // counts as 40
        channel.writeLine("x\ny");  // an LF of the text is a line end in the file too
    });
    std::string expected = "a\r\n\r\r\nb\r\n\r\n\r\n\r\r\nc\r\n\r\r\n\f\r\r\n\r\r\n\r\n";
    for (int i = 0; i < 88; ++i) expected += "\r\n";
    expected += "\r\r\n\f";
    for (int i = 0; i < 40; ++i) expected += "\r\r\n";
    expected += "\r\nx\r\ny\r\n";
    EXPECT_EQ(bytes, expected);
    // Read as lines: one empty line between a and b, three between b and c.
    EXPECT_EQ(bytes.substr(0, 19), "a\r\n\r\r\nb\r\n\r\n\r\n\r\r\nc\r\n");
    EXPECT_EQ(channel.writeCount(), 10);
}

TEST_F(Channel, TheDestinationBoxAndThePrintingBox)
{
    keys(toFile("shown.txt"));
    ASSERT_EQ(channel.open(), 1);
    // Interior 5 x 35 at row 6, column 21.
    EXPECT_EQ(window("Send print output to:", 5, 7, 20, 37),
              (std::vector<std::string>{"\xDA" + std::string(35, '\xC4') + "\xBF",
                                        "\xB3" + std::string(35, ' ') + "\xB3",
                                        "\xB3  Send print output to:            \xB3",
                                        "\xB3" + std::string(35, ' ') + "\xB3",
                                        "\xB3  Printer     File       Cancel    \xB3",
                                        "\xB3" + std::string(35, ' ') + "\xB3",
                                        "\xC0" + std::string(35, '\xC4') + "\xD9"}));
    EXPECT_PICTURE(*firstFrameShowing(s.term, "Send print output to:"), (tql::testing::Picture{
        .row = 5, .column = 20,
        .text = {
            "┌───────────────────────────────────┐  ",
            "│                                   │  ",
            "│  Send print output to:            │  ",
            "│                                   │  ",
            "│  Printer     File       Cancel    │  ",
            "│                                   │  ",
            "└───────────────────────────────────┘  ",
            "                                       ",
        },
        .colours = {
            "ddddddddddddddddddddddddddddddddddddd..",
            "dddddddddddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddddddddddddddddddss",
            "dddcccccccdddddbbbbdddddddbbbbbbdddddss",
            "dddddddddddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddddddddddddddddddss",
            "..sssssssssssssssssssssssssssssssssssss",
        }}));
    EXPECT_NE(firstFrameShowing(s.term, "[ Print File ]"), nullptr);
    // The "Printing" box: 1 x 21 at row 9, column 28, its count at column 16.
    EXPECT_TRUE(channel.printingBoxShown());
    EXPECT_EQ(at(9, 28, 21), " Printing.....    0  ");
    // The count reaches the screen every 64 lines, at most ten times a second.
    channel.writeLine("one");
    channel.writeLine("two");
    for (int i = 0; i < 61; ++i) channel.writeLine("");
    s.tui.refresh();
    EXPECT_EQ(at(9, 44, 3), "  0");
    s.clock.advanceMs(100);
    channel.writeLine("");
    EXPECT_EQ(at(9, 44, 3), " 64");
    // Suspended: off the screen, the job open; open() asks nothing.
    channel.suspend();
    EXPECT_FALSE(channel.printingBoxShown());
    EXPECT_EQ(channel.open(), 1);
    EXPECT_EQ(channel.destination(), ToFile);
    channel.writeLine("three");
    EXPECT_TRUE(channel.printingBoxShown());
    channel.close();
    EXPECT_FALSE(channel.printingBoxShown());
    EXPECT_EQ(printed("shown.txt"), dos("one\ntwo\n" + std::string(62, '\n') + "three\n"));
}

TEST_F(Channel, CancelledAtAnyStepTheChannelStaysClosed)
{
    dir.write("old.txt", "old");
    const char* const cancels[] = {
        "<Esc>",                                  // the destination box
        "<Right><Right><Enter>",                  // its Cancel
        "<Right><Enter><Esc>",                    // the file-name dialog
        "<Right><Enter>old.txt<Enter><Esc>",      // the exists box
        "<Right><Enter>old.txt<Enter><Left><Enter>",  // its Cancel
    };
    for (const char* k : cancels) {
        keys(k);
        EXPECT_EQ(channel.open(), 0) << k;
        expectKeysUsed();
        EXPECT_EQ(channel.destination(), Closed) << k;
        EXPECT_FALSE(channel.printingBoxShown());
        EXPECT_EQ(channel.writeLine("lost"), 1);  // a closed channel sends nothing
    }
    EXPECT_EQ(printed("old.txt"), "old");
    // The next job asks again and works.
    EXPECT_EQ(fileJob("next.txt", [&] { channel.writeLine("ok"); }), dos("ok\n"));
}

TEST_F(Channel, AnExistingFileIsAppendedToOrOverwritten)
{
    dir.write("report.txt", "old\r\n");
    keys("<Right><Enter>report.txt<Enter><Enter>");  // Append
    ASSERT_EQ(channel.open(), 1);
    // Interior 5 x 42 at row 6, column 19.
    EXPECT_EQ(window("already exists.", 7, 3, 19, 42),
              (std::vector<std::string>{" The file  report.txt   already exists.   ", std::string(42, ' '),
                                        "  Append       Overwrite     Cancel      "
                                        " "}));
    EXPECT_PICTURE(*firstFrameShowing(s.term, "already exists."), (tql::testing::Picture{
        .row = 5, .column = 18,
        .text = {
            "┌──────────────────────────────────────────┐  ",
            "│                                          │  ",
            "│ The file  report.txt   already exists.   │  ",
            "│                                          │  ",
            "│  Append       Overwrite     Cancel       │  ",
            "│                                          │  ",
            "└──────────────────────────────────────────┘  ",
            "                                              ",
        },
        .colours = {
            "dddddddddddddddddddddddddddddddddddddddddddd..",
            "ddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddffffffffffffddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddss",
            "dddccccccdddddddbbbbbbbbbdddddbbbbbbddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddss",
            "..ssssssssssssssssssssssssssssssssssssssssssss",
        }}));
    channel.writeLine("new");
    channel.close();
    EXPECT_EQ(printed("report.txt"), "old\r\nnew\r\n");

    // Overwrite: the old file stays whole until the new one is.
    keys("<Right><Enter>report.txt<Enter><Right><Enter>");
    ASSERT_EQ(channel.open(), 1);
    channel.writeLine("newer");
    EXPECT_EQ(printed("report.txt"), "old\r\nnew\r\n");
    channel.close();
    EXPECT_EQ(printed("report.txt"), "newer\r\n");
    expectKeysUsed();

    // An Overwrite that fails on the way leaves the old file as it was.
    keys("<Right><Enter>report.txt<Enter><Right><Enter><Enter>");  // OK on the file error
    ASSERT_EQ(channel.open(), 1);
    faulty.limitSpace(100);
    EXPECT_EQ(channel.writeLine(std::string(70000, 'x')), -1);
    channel.close();
    faulty.clearFaults();
    expectKeysUsed();
    EXPECT_TRUE(s.term.everShowed("A file error has occured"));
    EXPECT_EQ(printed("report.txt"), "newer\r\n");
    EXPECT_EQ(dir.hiddenNames(), "");
}

// A printer named as the print file (a device) is written to as it is,
// Overwrite or Append: there is no old file to keep whole.
TEST_F(Channel, ADeviceNamedAsTheFileIsWrittenToOverwriteOrAppend)
{
    for (const char* answer : {"<Right><Enter>", "<Enter>"}) {
        SCOPED_TRACE(answer);
        keys(std::string("<Right><Enter>/dev/null<Enter>") + answer);
        ASSERT_EQ(channel.open(), 1);
        EXPECT_EQ(channel.writeLine("to the printer"), 1);
        channel.close();
        expectKeysUsed();
        EXPECT_FALSE(s.term.everShowed("Could not access file!"));
    }
}

// A device keeps its own permissions when a private class is printed to it:
// they are not the class's to give, and a printer the user does not own would
// refuse them and the job with them. A pipe stands in for the printer: it is
// no file with contents either, and the test may own it.
TEST_F(Channel, ADeviceNamedAsTheFileKeepsItsPermissions)
{
    using P = std::filesystem::perms;
    dir.write("class.tql", "the class\r\n");
    std::filesystem::permissions(dir / "class.tql", P::owner_read | P::owner_write);
    const std::string printer = dir / "printer";
    ASSERT_EQ(::mkfifo(printer.c_str(), 0600), 0);
    std::filesystem::permissions(printer, static_cast<P>(0666));
    const int reader = ::open(printer.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    for (const char* answer : {"<Right><Enter>", "<Enter>"}) {  // Overwrite, Append
        SCOPED_TRACE(answer);
        keys(toFile("printer") + answer);
        ASSERT_EQ(channel.open(), 1);
        EXPECT_EQ(channel.writeLine("to the printer"), 1);
        channel.close();
        expectKeysUsed();
        EXPECT_EQ(std::filesystem::status(printer).permissions(), static_cast<P>(0666));
        char got[64] = {};
        EXPECT_EQ(::read(reader, got, sizeof got), 16);
        EXPECT_EQ(std::string(got), "to the printer\r\n");
    }
    ::close(reader);
    EXPECT_FALSE(s.term.everShowed("Could not access file!"));
}

// A print of a private class is as private as the class, whatever the umask:
// the gradebook's own permissions, only its owner's when it is protected.
TEST_F(Channel, APrintFileTakesThePermissionsOfAPrivateClass)
{
    const mode_t umask = ::umask(022);
    auto modeOf = [&](const std::string& name) { return std::filesystem::status(dir / name).permissions(); };
    using P = std::filesystem::perms;
    auto print = [&](const std::string& name, const std::string& extra = {}) {
        keys(toFile(name) + extra);
        ASSERT_EQ(channel.open(), 1);
        channel.writeLine("the class");
        channel.close();
        expectKeysUsed();
    };
    dir.write("class.tql", "the class\r\n");
    std::filesystem::permissions(dir / "class.tql", P::owner_read | P::owner_write);
    print("private.txt");
    print("private.pdf");
    dir.write("open.txt", "old");
    std::filesystem::permissions(dir / "open.txt", static_cast<P>(0644));
    print("open.txt", "<Right><Enter>");  // Overwrite
    EXPECT_EQ(modeOf("private.txt"), static_cast<P>(0600));
    EXPECT_EQ(modeOf("private.pdf"), static_cast<P>(0600));
    EXPECT_EQ(modeOf("open.txt"), static_cast<P>(0600));
    // Protected: its owner's only, whatever the gradebook's own.
    std::filesystem::permissions(dir / "class.tql", static_cast<P>(0664));
    book.cipher.turnOn("SECRET");
    print("protected.txt");
    EXPECT_EQ(modeOf("protected.txt"), static_cast<P>(0600));
    // Plain and shared: the gradebook's own, not the umask's.
    book.cipher.turnOff();
    print("shared.txt");
    EXPECT_EQ(modeOf("shared.txt"), static_cast<P>(0664));
    ::umask(umask);
}

// A name longer than the dialog's 25 positions reaches the channel whole: a
// PDF where it was named, not a text file under its first 25 characters.
TEST_F(Channel, ALongPrintFileNameIsUsedWhole)
{
    std::filesystem::create_directories(dir.path() / "pdffull" / "subdirectory");
    const std::string name = "pdffull/subdirectory/new.pdf";
    keys(toFile(name));
    ASSERT_EQ(channel.open(), 1);
    EXPECT_EQ(channel.fileName(), name);
    channel.writeLine("x");
    channel.close();
    expectKeysUsed();
    EXPECT_EQ(printed(name).substr(0, 5), "%PDF-");
    EXPECT_EQ(dir.listing("pdffull/subdirectory"), "new.pdf");
}

// The open gradebook, its note file and their backups are never a print
// file, by any spelling: an Overwrite would destroy them, an Append corrupt them.
TEST_F(Channel, TheOpenGradebooksFilesAreRefused)
{
    dir.write("class.tql", "the class\r\n");
    for (const char* backup : {"class.bkh", "class.bkn", "class.tq2"}) dir.write(backup, "a backup\r\n");
    for (const char* name : {"class.tql", "CLASS.TQL", "class.tqn", "class.bkh", "CLASS.BKN", "class.tq2"}) {
        keys(toFile(name) + "<Enter>");  // OK on the message
        EXPECT_EQ(channel.open(), 0) << name;
        EXPECT_EQ(channel.destination(), Closed);
        EXPECT_TRUE(s.term.everShowed("That is a file of the open"));
        EXPECT_FALSE(s.term.everShowed("already exists."));
        expectKeysUsed();
    }
    EXPECT_EQ(printed("class.tql"), "the class\r\n");
    EXPECT_EQ(printed("class.bkh"), "a backup\r\n");
}

TEST_F(Channel, AFileThatCannotBeOpenedOrWritten)
{
    keys("<Right><Enter>nodir/x.txt<Enter><Enter>");
    EXPECT_EQ(channel.open(), 0);
    EXPECT_TRUE(s.term.everShowed("Could not access file!"));
    EXPECT_EQ(channel.destination(), Closed);
    expectKeysUsed();

    // A write that fails: the message, the line fails, every later one at once.
    keys(toFile("full.txt") + "<Enter>");
    ASSERT_EQ(channel.open(), 1);
    faulty.limitSpace(100);
    EXPECT_EQ(channel.writeLine(std::string(70000, 'x')), -1);
    EXPECT_TRUE(s.term.everShowed("A file error has occured"));
    EXPECT_TRUE(channel.failed());
    EXPECT_EQ(channel.destination(), Closed);
    EXPECT_FALSE(channel.printingBoxShown());
    EXPECT_EQ(channel.writeLine("more"), -1);
    EXPECT_EQ(channel.newPage(0), 1);  // a page break still answers 1
    channel.close();
    EXPECT_FALSE(channel.failed());
    expectKeysUsed();
}

TEST_F(Channel, AFloppyDriveIsCheckedBeforeTheFileIsOpened)
{
    drives_ = platform::FakeDrives({'A', 'B'});
    prompter.floppyAnswer = false;
    keys("<Right><Enter>a:report.txt<Enter>");
    EXPECT_EQ(channel.open(), 0);
    EXPECT_EQ(prompter.floppiesAsked, "A");
    expectKeysUsed();
}

// ---------------------------------------------------------------- the printer

TEST_F(Channel, SetUpCodesFollowTheProbeAndEachLineFollowsCrLf)
{
    struct Case {
        std::int16_t compatibility;
        std::int16_t compressed;
        std::string setUp;
        std::size_t length;
    };
    const Case cases[] = {
        {HpLaser, 1, "\x1b(10U\x1b(s0p16.66h8.5v0s0b0T", 26},
        {HpLaser, 0, "\x1b(10U\x1b(s0p10h12v0s0b0T", 22},
        {IbmEpson, 1, "\x0F", 1},
        {IbmEpson, 0, "", 0},
    };
    for (const Case& c : cases) {
        platform::FakePrinterPorts fresh;
        std::swap(ports.lpt1, fresh.lpt1);
        channel.compatibility = c.compatibility;
        channel.compressedFont = c.compressed;
        keys(toPrinter());
        ASSERT_EQ(channel.open(), 1);
        channel.writeLine("first");
        channel.newPage(0);
        channel.close();
        EXPECT_EQ(bytesOn(ports.lpt1), "\r" + c.setUp + "\r\nfirst\r\n\f") << c.length;
        // The set-up bytes between the probe's CR and the first line's CR LF.
        EXPECT_EQ(bytesOn(ports.lpt1).find("\r\nfirst") - 1, c.length);
        EXPECT_EQ(ports.lpt1.jobsDone(), 1);
    }
    EXPECT_TRUE(bytesOn(ports.lpt2).empty());
}

TEST_F(Channel, LptTwoTakesTheProbeTheCodesAndEveryByte)
{
    channel.port = 1;
    channel.compressedFont = 1;
    keys(toPrinter());
    ASSERT_EQ(channel.open(), 1);
    channel.writeLine("x");
    channel.close();
    EXPECT_EQ(bytesOn(ports.lpt2), "\r\x0F\r\nx");
    EXPECT_TRUE(bytesOn(ports.lpt1).empty());
    EXPECT_EQ(ports.reloads, 1);
}

TEST_F(Channel, APrinterNotReadyAtTheProbe)
{
    // Looking, then not ready twice: Retry, Retry, and it answers.
    ports.lpt1.refuse(2);
    keys(toPrinter() + "<Enter><Enter>");
    ASSERT_EQ(channel.open(), 1);
    expectKeysUsed();
    EXPECT_NE(firstFrameShowing(s.term, "Looking for printer"), nullptr);
    // Interior 5 x 27 at row 7, column 24.
    EXPECT_EQ(window("Printer Not Ready!", 8, 3, 24, 27),
              (std::vector<std::string>{"     Printer Not Ready!    ", std::string(27, ' '),
                                        "   Retry       Cancel      "}));
    EXPECT_PICTURE(*firstFrameShowing(s.term, "Printer Not Ready!"), (tql::testing::Picture{
        .row = 6, .column = 23,
        .text = {
            "┌───────────────────────────┐  ",
            "│                           │  ",
            "│     Printer Not Ready!    │  ",
            "│                           │  ",
            "│   Retry       Cancel      │  ",
            "│                           │  ",
            "└───────────────────────────┘  ",
            "                               ",
        },
        .colours = {
            "ddddddddddddddddddddddddddddd..",
            "dddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddddddddddss",
            "ddddcccccdddddddbbbbbbdddddddss",
            "dddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddddddddddss",
            "..sssssssssssssssssssssssssssss",
        }}));
    channel.close();
    EXPECT_EQ(bytesOn(ports.lpt1), "\r");

    // Cancelled: not opened, and the next print asks for the destination again.
    ports.lpt1.setOffline(true);
    keys(toPrinter() + "<Right><Enter>");
    EXPECT_EQ(channel.open(), 0);
    EXPECT_TRUE(channel.failed());
    EXPECT_EQ(channel.destination(), Closed);
    ports.lpt1.setOffline(false);
    keys(toFile("after.txt"));
    EXPECT_EQ(channel.open(), 1);
    channel.close();
    expectKeysUsed();
}

TEST_F(Channel, CancellingTheNotReadyBoxInAReportStopsIt)
{
    keys(toPrinter());
    ASSERT_EQ(channel.open(), 1);
    EXPECT_EQ(channel.writeLine("one"), 1);
    // The printer stops taking bytes: Retry sends the same byte again, Cancel fails the line.
    ports.lpt1.refuse(1000, platform::kPrinterOutOfPaper);
    keys("<Enter><Right><Enter>");
    EXPECT_EQ(channel.writeLine("two"), -1);
    EXPECT_EQ(ports.lpt1.refused(), 2);
    EXPECT_TRUE(channel.failed());
    EXPECT_EQ(channel.writeLine("three"), -1);  // at once, no box
    expectKeysUsed();
    channel.close();
    EXPECT_EQ(ports.lpt1.abandoned(), 1);
    EXPECT_EQ(ports.lpt1.jobsDone(), 0);

    ports.lpt1.refuse(0);
    keys(toPrinter());
    ASSERT_EQ(channel.open(), 1);
    EXPECT_EQ(channel.writeLine("again"), 1);
    channel.close();
    EXPECT_EQ(bytesOn(ports.lpt1), "\r\r\none\r\r\nagain");
}

TEST_F(Channel, AJobTheSpoolerRefusesIsSentAgainOrDropped)
{
    ports.lpt1.failFinish(1, platform::kPrinterIoError, "lp: Warteschlange weist Auftr\xC3\xA4ge ab \xE2\x9C\x97");
    keys(toPrinter() + "<Enter>");  // Retry at the end of the job
    ASSERT_EQ(channel.open(), 1);
    channel.writeLine("job");
    channel.close();
    EXPECT_EQ(ports.lpt1.finishes(), 2);
    EXPECT_EQ(ports.lpt1.jobsDone(), 1);
    // What the spooler said reached the status line, before the box, in the
    // screen's code page ('?' for a character it lacks).
    EXPECT_EQ(statusAlerts, (std::vector<std::string>{"lp: Warteschlange weist Auftr\x84ge ab ?"}));
    EXPECT_TRUE(s.term.everShowed("Printer Not Ready!"));

    ports.lpt1.failFinish(1);
    keys(toPrinter() + "<Right><Enter><Enter>");  // Cancel, then the message's OK
    ASSERT_EQ(channel.open(), 1);
    channel.writeLine("job");
    channel.close();
    EXPECT_TRUE(s.term.everShowed("Print job cancelled."));
    EXPECT_EQ(ports.lpt1.abandoned(), 1);
    EXPECT_EQ(channel.destination(), Closed);
    expectKeysUsed();
}

// LPT1 a real spool command that never ends, waited for 250 ms instead of 10 s.
class HangingSpooler : public Channel {
protected:
    struct Ports final : platform::PrinterPorts {
        explicit Ports(std::vector<std::string> command) : spool(std::move(command), 250) {}
        platform::PrinterPort& port(int number) override
        {
            return number == 0 ? static_cast<platform::PrinterPort&>(spool) : unset;
        }
        platform::SpoolPrinterPort spool;
        platform::UnsetPrinterPort unset;
    };
    platform::PrinterPorts& printers() override { return hanging; }
    Ports hanging{{"sh", "-c",
                   "echo 'lp: scheduler not responding' >&2; echo $$ >> runs; cat >> printed; exec sleep 30"}};
};

TEST_F(HangingSpooler, RetryWaitsForTheSameCommandAndCancelStopsIt)
{
    // Not ready at the end of the job: Retry twice, then Cancel and the message's OK.
    keys(toPrinter() + "<Enter><Enter><Right><Enter><Enter>");
    ASSERT_EQ(channel.open(), 1);
    channel.writeLine("the report");
    channel.newPage(0);
    channel.close();
    expectKeysUsed();
    EXPECT_TRUE(s.term.everShowed("Printer Not Ready!"));
    EXPECT_TRUE(s.term.everShowed("Print job cancelled."));
    EXPECT_EQ(channel.destination(), Closed);
    // One command, given the job once, and stopped.
    const std::string runs = dir.read("runs");
    ASSERT_EQ(std::count(runs.begin(), runs.end(), '\n'), 1) << runs;
    EXPECT_FALSE(hanging.spool.commandRunning());
    EXPECT_EQ(::kill(std::stoi(runs), 0), -1);
    EXPECT_EQ(dir.read("printed"), "\r\r\nthe report\r\n\f");
    ASSERT_FALSE(statusAlerts.empty());
    EXPECT_EQ(statusAlerts.back(), "lp: scheduler not responding");
}

TEST_F(Channel, ARefusedSettingsFileIsSaidBeforeThePrinterIsTried)
{
    ports.refusedSettings = true;
    keys(toPrinter() + "<Enter>");
    ASSERT_EQ(channel.open(), 1);
    EXPECT_TRUE(s.term.everShowed("Printer settings file not used:"));
    channel.close();
    expectKeysUsed();
}

// ---------------------------------------------------------------- options

TEST_F(Channel, PrintOptions)
{
    ReportOptions report;
    keys("<Esc>");
    EXPECT_EQ(channel.editOptions(report), 0);
    const tui::Screen* shown = firstFrameShowing(s.term, "[ Print Options ]");
    ASSERT_NE(shown, nullptr);
    EXPECT_PICTURE(*shown, (tql::testing::Picture{
        .row = 2, .column = 40,
        .text = {
            "┌──────[ Print Options ]───────┐  ",
            "│                              │  ",
            "│  Printer port: LPT1          │  ",
            "│                              │  ",
            "│  Compatibility:  IBM/Epson   │  ",
            "│                              │  ",
            "│  Graphics Characters: No     │  ",
            "│                              │  ",
            "│  Compressed font: No         │  ",
            "│                              │  ",
            "│  Cover Page: No              │  ",
            "│                              │  ",
            "│  Headers: Yes                │  ",
            "│                              │  ",
            "│          OK                  │  ",
            "│                              │  ",
            "└─── Space Bar for options ────┘  ",
            "                                  ",
        },
        .colours = {
            "dddddddddddddddddddddddddddddddd..",
            "ddddddddddddddddddddddddddddddddss",
            "dddddddddddddddddccccdddddddddddss",
            "ddddddddddddddddddddddddddddddddss",
            "dddddddddddddddddddfffffffffddddss",
            "ddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddfffdddddss",
            "ddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddfffdddddddddss",
            "ddddddddddddddddddddddddddddddddss",
            "dddddddddddddddfffddddddddddddddss",
            "ddddddddddddddddddddddddddddddddss",
            "ddddddddddddfffdddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddss",
            "dddddddddddbbdddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddss",
            "..ssssssssssssssssssssssssssssssss",
        }}));
    // The first choice field's hint on the bottom edge (row 3 + 15).
    EXPECT_NE(shown->rowText(18).find(" Space Bar for options "), std::string::npos);
    // Interior 15 x 30 at row 3, column 41.
    const char* const rows[] = {"",
                                "  Printer port: LPT1",
                                "",
                                "  Compatibility:  IBM/Epson",
                                "",
                                "  Graphics Characters: No",
                                "",
                                "  Compressed font: No",
                                "",
                                "  Cover Page: No",
                                "",
                                "  Headers: Yes",
                                "",
                                "          OK"};
    for (int r = 0; r < 14; ++r) {
        std::string row = shown->rowText(3 + r).substr(41, 30);
        row.erase(row.find_last_not_of(' ') + 1);
        EXPECT_EQ(row, rows[r]) << r;
    }

    // Every choice changed, then OK: LPT2, HP Laser, Yes, Yes, Yes, No.
    keys("<Space><Down><Enter>"   // port: the list, then LPT2
         "<Down><Space>h"         // compatibility: HP Laser by its letter
         "<Down><Space>y<Down><Space>y<Down><Space>y<Down><Space>n"
         "<Down><Enter>");
    EXPECT_EQ(channel.editOptions(report), 1);
    expectKeysUsed();
    EXPECT_EQ(channel.port, 1);
    EXPECT_EQ(channel.compatibility, HpLaser);
    EXPECT_EQ(channel.graphicsCharacters, 1);
    EXPECT_EQ(channel.compressedFont, 1);
    EXPECT_EQ(report.coverPage, 1);
    EXPECT_EQ(report.headers, 0);

    // Esc after changes keeps every option as it was.
    keys("<Space><Up><Enter><Esc>");
    EXPECT_EQ(channel.editOptions(report), 0);
    EXPECT_EQ(channel.port, 1);
    expectKeysUsed();
}

}  // namespace
}  // namespace tql::print
