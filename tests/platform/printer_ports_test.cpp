#include <linux/lp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/paper.hpp"
#include "platform/printer_port.hpp"
#include "platform/printer_settings.hpp"
#include "test_files.hpp"

namespace tql::platform {

// Failures name the paper.
void PrintTo(Paper paper, std::ostream* os) { *os << (paper == Paper::Letter ? "Letter" : "A4"); }

namespace {

using tql::testing::TempDir;
using Kind = PortSetting::Kind;

const std::string kFakeSpool = std::string(TQL_SOURCE_DIR) + "/tests/platform/fake_spool.sh";

TEST(PrinterStatus, LinuxStatusRegisterMapsOntoThePcBits)
{
    // The error line is active low, so the row with no lines set still reports kPrinterIoError,
    // without kPrinterSelected.
    struct Case {
        int lp;
        unsigned bios;
    };
    const Case cases[] = {
        // Selected, no error (the error line is high when all is well), paper in.
        {LP_PSELECD | LP_PERRORP, kPrinterSelected},
        {LP_PSELECD | LP_PERRORP | LP_PBUSY | LP_PACK, kPrinterSelected},  // busy and ack not looked at
        {LP_PSELECD, kPrinterSelected | kPrinterIoError},                  // error line low
        {LP_PSELECD | LP_PERRORP | LP_POUTPA, kPrinterSelected | kPrinterOutOfPaper},
        {0, kPrinterIoError},
    };
    for (const Case& c : cases) EXPECT_EQ(biosStatusFromLp(c.lp), c.bios) << c.lp;
    EXPECT_TRUE(printerReady(biosStatusFromLp(LP_PSELECD | LP_PERRORP)));
    EXPECT_FALSE(printerReady(biosStatusFromLp(LP_PSELECD)));
}

TEST(PrinterSettings, ValuesNameADeviceOrASpoolCommand)
{
    EXPECT_EQ(parsePortSetting(""), PortSetting{});
    EXPECT_EQ(parsePortSetting("  /dev/usb/lp0 "), (PortSetting{Kind::Device, "/dev/usb/lp0", {}}));
    EXPECT_EQ(parsePortSetting("|lp -o raw -d office"), (PortSetting{Kind::Spool, "", {"lp", "-o", "raw", "-d", "office"}}));
    EXPECT_EQ(parsePortSetting("|  "), PortSetting{});
    // Quotes hold blanks; nothing else is special: no shell ever sees the words.
    EXPECT_EQ(splitCommandWords(R"(lp -d "Room 12" 'a b'c $HOME;rm)"),
              (std::vector<std::string>{"lp", "-d", "Room 12", "a bc", "$HOME;rm"}));
}

class SettingsFile : public ::testing::Test {
protected:
    // Sets the mode with chmod after writing, because the umask does not apply to chmod and the
    // group and other write bits must really be there.
    std::string write(const std::string& text, mode_t mode = 0600)
    {
        dir.write("printers", text);
        const std::string path = dir / "printers";
        ::chmod(path.c_str(), mode);
        return path;
    }
    TempDir dir;
};

TEST_F(SettingsFile, DefaultsFileAndEnvironment)
{
    // A missing file is not a refused one: LPT1 falls back to the default spooler, while LPT2 has
    // no default.
    PrinterSettings none = readPrinterSettings(nullptr, nullptr, dir / "missing");
    EXPECT_EQ(none.lpt[0], (PortSetting{Kind::Spool, "", {"lp", "-o", "raw"}}));
    EXPECT_EQ(none.lpt[1].kind, Kind::Unset);
    EXPECT_FALSE(none.fileRefused);

    // Port names match in either case and blanks around the equals sign are optional. The lines
    // that hold no setting do not upset those around them.
    const std::string path = write("# the school's printers\n"
                                   "LPT1 = |lp -o raw -d office\n"
                                   "\n"
                                   "lpt2=/dev/usb/lp0\n"
                                   "LPT3 = /dev/null\n"
                                   "no equals sign here\n");
    PrinterSettings fromFile = readPrinterSettings(nullptr, "", path);
    EXPECT_EQ(fromFile.lpt[0].command, (std::vector<std::string>{"lp", "-o", "raw", "-d", "office"}));
    EXPECT_EQ(fromFile.lpt[1], (PortSetting{Kind::Device, "/dev/usb/lp0", {}}));

    // The environment wins over the file.
    PrinterSettings env = readPrinterSettings("/dev/lp0", "|cat", path);
    EXPECT_EQ(env.lpt[0], (PortSetting{Kind::Device, "/dev/lp0", {}}));
    EXPECT_EQ(env.lpt[1].command, (std::vector<std::string>{"cat"}));
}

TEST_F(SettingsFile, AFileOthersCouldChangeIsRefusedAndSetsNoPort)
{
    for (mode_t mode : {0620, 0602, 0666}) {
        const std::string path = write("LPT1 = |evil\nLPT2 = |evil\n", mode);
        PrinterSettings s = readPrinterSettings(nullptr, nullptr, path);
        EXPECT_TRUE(s.fileRefused) << std::oct << mode;
        // Not even the default spooler: the teacher meant another printer.
        EXPECT_EQ(s.lpt[0].kind, Kind::Unset);
        EXPECT_EQ(s.lpt[1].kind, Kind::Unset);
        // What the environment sets still stands.
        EXPECT_EQ(readPrinterSettings("/dev/lp0", nullptr, path).lpt[0].device, "/dev/lp0");
    }
    if (::geteuid() == 0) {
        const std::string path = write("LPT1 = |evil\n");
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
        EXPECT_TRUE(readPrinterSettings(nullptr, nullptr, path).fileRefused);
    }
    // A file of the user's alone, in a directory others may write or that is
    // not the user's: anyone could have put it there in place of the user's.
    std::filesystem::remove(dir / "printers");
    const std::string path = write("LPT1 = |evil\n");
    for (mode_t mode : {0777, 0770, 0702, 01777}) {
        ::chmod(dir.path().c_str(), mode);
        EXPECT_TRUE(readPrinterSettings(nullptr, nullptr, path).fileRefused) << std::oct << mode;
    }
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_FALSE(readPrinterSettings(nullptr, nullptr, path).fileRefused);
    EXPECT_FALSE(readPrinterSettings(nullptr, nullptr, dir / "missing").fileRefused);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(dir.path().c_str(), 65534, 65534), 0);
        EXPECT_TRUE(readPrinterSettings(nullptr, nullptr, path).fileRefused);
        ASSERT_EQ(::chown(dir.path().c_str(), 0, 0), 0);
    }
    ::chmod(dir.path().c_str(), 0700);
    SystemPrinterPorts ports([](const char*) -> const char* { return nullptr; }, write("LPT1 = |x\n", 0666));
    EXPECT_TRUE(ports.settingsRefused());
    EXPECT_FALSE(ports.port(0).open());
}

// A spool job: the bytes go to a private file, and the command gets them on
// its input when the job ends.
class Spool : public ::testing::Test {
protected:
    // TMPDIR must point into the test's own directory before a port opens, so that listing tmp can
    // show whether a job file is visible.
    Spool()
    {
        previousTmp_ = ::getenv("TMPDIR") ? ::getenv("TMPDIR") : "";
        ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
        std::filesystem::create_directories(dir.path() / "tmp");
    }
    // The environment belongs to the whole process, so later tests would otherwise inherit this
    // test's directory.
    ~Spool() override
    {
        if (previousTmp_.empty()) ::unsetenv("TMPDIR");
        else ::setenv("TMPDIR", previousTmp_.c_str(), 1);
    }
    SpoolPrinterPort port(std::vector<std::string> extra = {})
    {
        std::vector<std::string> command = {kFakeSpool, dir / "printed", dir / "status"};
        command.insert(command.end(), extra.begin(), extra.end());
        return SpoolPrinterPort(command);
    }
    void send(PrinterPort& p, std::string_view bytes)
    {
        for (char c : bytes) ASSERT_TRUE(printerReady(p.sendByte(static_cast<std::uint8_t>(c))));
    }
    TempDir dir;
    std::string previousTmp_;
};

TEST_F(Spool, TheJobReachesTheCommandWhenItEnds)
{
    SpoolPrinterPort p = port();
    ASSERT_TRUE(p.open());
    send(p, "\r\n\x1b(10Uabc\f");
    // Nothing printed yet, and the job's file is nowhere to be seen.
    EXPECT_FALSE(dir.has("printed"));
    EXPECT_EQ(dir.listing("tmp"), "");
    EXPECT_EQ(p.finish(), kPrinterReady);
    EXPECT_EQ(dir.read("printed"), "\r\n\x1b(10Uabc\f\n--- end of job ---\n");
}

TEST_F(Spool, AFailedCommandKeepsTheJobToSendWhole)
{
    SpoolPrinterPort p = port();
    ASSERT_TRUE(p.open());
    send(p, "job one");
    // Makes the next run of the fake spooler fail. It is written once and the second finish is
    // expected to succeed, so the failure must last for one run only.
    dir.write("status", "3");
    EXPECT_FALSE(printerReady(p.finish()));
    // Retry: the whole job again.
    EXPECT_EQ(p.finish(), kPrinterReady);
    // The failed run had already received the job, so the text appears twice: a retry starts again
    // from the first byte.
    EXPECT_EQ(dir.read("printed"), "job one\n--- end of job ---\njob one\n--- end of job ---\n");

    // Abandoned: nothing more reaches the command.
    ASSERT_TRUE(p.open());
    send(p, "job two");
    p.abandon();
    EXPECT_EQ(p.finish(), kPrinterReady);
    EXPECT_EQ(dir.read("printed"), "job one\n--- end of job ---\njob one\n--- end of job ---\n");
}

// A spooler that hangs (a stopped cupsd, a queue that never answers): with a
// short limit set by the test in place of the 10 seconds.
TEST_F(Spool, ACommandThatDoesNotEndTimesOutIsWaitedForAgainAndStoppedOnAbandon)
{
    const std::string script = "echo \"lp: queue rejecting jobs\" >&2; echo more >&2; echo $$ >> '" + dir / "runs" +
                               "'; cat > '" + dir / "printed" + "'; exec sleep 30";
    SpoolPrinterPort p({"sh", "-c", script}, 100);
    ASSERT_TRUE(p.open());
    send(p, "the job");
    EXPECT_EQ(p.finish() & kPrinterNotReady, kPrinterTimeOut);
    EXPECT_TRUE(p.commandRunning());
    // Waited for again (until it has had its say): the same command, never a
    // second copy of the job.
    for (int i = 0; i < 100 && (p.message().empty() || !dir.has("printed")); ++i)
        EXPECT_EQ(p.finish() & kPrinterNotReady, kPrinterTimeOut);
    EXPECT_EQ(p.finish() & kPrinterNotReady, kPrinterTimeOut);
    EXPECT_EQ(p.message(), "lp: queue rejecting jobs");
    const std::string runs = dir.read("runs");
    ASSERT_EQ(std::count(runs.begin(), runs.end(), '\n'), 1) << runs;
    EXPECT_EQ(dir.read("printed"), "the job");
    // Abandoned: the command is stopped (and reaped: no such process any more).
    const pid_t pid = std::stoi(runs);
    p.abandon();
    EXPECT_FALSE(p.commandRunning());
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    EXPECT_EQ(p.finish(), kPrinterReady);  // no job left
}

TEST_F(Spool, ACommandThatEndsLateEndsTheJobAtTheNextWait)
{
    const std::string script = "cat >> '" + dir / "printed" + "'; sleep 0.3";
    SpoolPrinterPort p({"sh", "-c", script}, 50);
    ASSERT_TRUE(p.open());
    send(p, "late");
    EXPECT_FALSE(printerReady(p.finish()));
    EXPECT_EQ(p.message(), "");
    unsigned st = p.finish();
    for (int i = 0; i < 200 && !printerReady(st); ++i) st = p.finish();
    EXPECT_EQ(st, kPrinterReady);
    EXPECT_EQ(dir.read("printed"), "late");

    // A command that fails says why, and is run again for the next try.
    SpoolPrinterPort rejecting({"sh", "-c", "echo 'lp: Destination \"office\" is not accepting jobs.' >&2; exit 1"});
    ASSERT_TRUE(rejecting.open());
    send(rejecting, "x");
    EXPECT_EQ(rejecting.finish(), kPrinterIoError);
    EXPECT_EQ(rejecting.message(), "lp: Destination \"office\" is not accepting jobs.");
    rejecting.abandon();
}

TEST_F(Spool, ACommandThatIsNotThereIsNotReady)
{
    SpoolPrinterPort missing({dir / "no-such-spooler"});
    EXPECT_FALSE(missing.open());
    EXPECT_FALSE(printerReady(missing.sendByte('\r')));
    SpoolPrinterPort onPath({"no-such-spooler-on-path-either"});
    EXPECT_FALSE(onPath.open());
    // Shows that the search can succeed, so the failures above come from the missing names.
    EXPECT_FALSE(findProgram("sh").empty());
}

TEST(DevicePort, BytesReachTheDeviceAndItsRefusalsTheCaller)
{
    TempDir dir;
    dir.write("lp0", "");
    DevicePrinterPort device(dir / "lp0");
    ASSERT_TRUE(device.open());
    // The probe goes out at once; the rest in chunks, all of it by the end of the job.
    EXPECT_TRUE(printerReady(device.sendByte('\r')));
    EXPECT_EQ(dir.read("lp0"), "\r");
    for (char c : std::string("\r\nline")) EXPECT_TRUE(printerReady(device.sendByte(static_cast<std::uint8_t>(c))));
    EXPECT_EQ(device.finish(), kPrinterReady);
    // The probe byte and the six sent after it, in order: finish writes out whatever was still
    // held back.
    EXPECT_EQ(dir.read("lp0"), "\r\r\nline");

    // /dev/full opens normally but fails writes with ENOSPC. The first byte goes out at once, so
    // its own sendByte must report the failure.
    DevicePrinterPort full("/dev/full");
    ASSERT_TRUE(full.open());
    EXPECT_FALSE(printerReady(full.sendByte('\r')));
    full.abandon();

    DevicePrinterPort absent(dir / "no-such-printer");
    EXPECT_FALSE(absent.open());
    EXPECT_FALSE(printerReady(absent.sendByte('\r')));
}

// The paper localePaper() finds with the locale variables set as given (the
// others unset), asked in a child process: the test's own environment stays
// as it was, and so does its memory (glibc keeps every locale it has loaded,
// with the LOCPATH it came from, for as long as the process lives).
Paper paperWith(const std::vector<std::pair<const char*, std::string>>& settings)
{
    const pid_t child = ::fork();
    if (child == 0) {
        for (const char* name : {"LC_ALL", "LC_PAPER", "LANG", "LOCPATH"}) ::unsetenv(name);
        for (const auto& [name, value] : settings) ::setenv(name, value.c_str(), 1);
        ::_exit(localePaper() == Paper::Letter ? 1 : 0);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    return WEXITSTATUS(status) == 1 ? Paper::Letter : Paper::A4;
}

// The sides may come in either order, and A4 is the fallback, even for a size of 0 by 0.
TEST(Paper, LetterOnlyForLetterSizes)
{
    EXPECT_EQ(paperFromMillimetres(216, 279), Paper::Letter);
    EXPECT_EQ(paperFromMillimetres(279, 216), Paper::Letter);
    EXPECT_EQ(paperFromMillimetres(210, 297), Paper::A4);
    EXPECT_EQ(paperFromMillimetres(0, 0), Paper::A4);
}

TEST(Paper, TheLocaleOfTheEnvironmentSaysLetterOrA4)
{
    // en_US made from the locale sources into a directory of the test's own,
    // so that the test does not depend on the locales this machine has built.
    TempDir dir;
    const std::string made = dir / "en_US.UTF-8";
    const std::string command = "localedef -i en_US -f UTF-8 '" + made + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0 || !std::filesystem::exists(made))
        GTEST_SKIP() << "localedef cannot make en_US.UTF-8 here (the locales package is not installed)";
    const std::string at = dir.path().string();
    EXPECT_EQ(paperWith({{"LOCPATH", at}}), Paper::A4);  // no locale named: C
    EXPECT_EQ(paperWith({{"LOCPATH", at}, {"LC_PAPER", "en_US.UTF-8"}}), Paper::Letter);
    // LC_PAPER before LANG, LC_ALL before both.
    EXPECT_EQ(paperWith({{"LOCPATH", at}, {"LANG", "en_US.UTF-8"}}), Paper::Letter);
    EXPECT_EQ(paperWith({{"LOCPATH", at}, {"LANG", "en_US.UTF-8"}, {"LC_PAPER", "C"}}), Paper::A4);
    EXPECT_EQ(paperWith({{"LOCPATH", at}, {"LC_PAPER", "C"}, {"LC_ALL", "en_US.UTF-8"}}), Paper::Letter);
    EXPECT_EQ(paperWith({{"LOCPATH", at}, {"LC_ALL", "xx_NOWHERE.UTF-8"}}), Paper::A4);
}

}  // namespace
}  // namespace tql::platform
