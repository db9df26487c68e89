/*
 * Drives RealTerminal over a pseudo-terminal pair: the class works on the slave end while the test
 * plays the terminal on the master end, typing bytes, answering the keyboard probe and reading
 * back what was sent. The fixture records the slave's termios first, so a test can check that the
 * same modes are back afterwards. Mode checks go through modeChanges and undoOf, which turn the
 * setup bytes into the undo sequence expected of the restore. Some tests collect the output in a
 * StringSink instead. Signals are raised in the test's own process, except the crash, which needs
 * a forked child.
 */
#include "tui/real_terminal.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <regex>
#include <thread>
#include <vector>

#include "platform/services.hpp"
#include "platform/signals.hpp"
#include "tui/bell_tone.hpp"
#include "tui/session.hpp"
#include "test_support.hpp"

namespace tql::tui {
namespace {

// The mode-changing sequences in a byte string, in order; the cursor's
// visibility is left out (frames set it).
std::vector<std::string> modeChanges(const std::string& bytes)
{
    // Matches private modes, the two keypad modes, modifyOtherKeys on and off, and the push and
    // pop of kitty's keyboard flags. A sequence of another kind goes unseen in setup and restore
    // alike, so a new kind of mode needs an alternative here and a case in undoOf.
    static const std::regex mode(R"(\x1b\[\?[0-9]+[hl]|\x1b[=>]|\x1b\[>4;2m|\x1b\[>4m|\x1b\[>[0-9]+u|\x1b\[<u)");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), mode); it != std::sregex_iterator(); ++it)
        if (it->str().find("?25") == std::string::npos) out.push_back(it->str());
    return out;
}

// Keypad, modifyOtherKeys and the kitty push have opposites of their own; the rest is taken for a
// private mode and gets its last letter flipped: ESC[?1049h gives ESC[?1049l, and ESC[?7l gives
// ESC[?7h.
std::string undoOf(const std::string& m)
{
    if (m == "\x1b=") return "\x1b>";
    if (m == "\x1b[>4;2m") return "\x1b[>4m";
    // The number is dropped: ESC[>29u is undone by a plain ESC[<u, since a pop takes off the
    // newest entry whatever its flags.
    if (m.rfind("\x1b[>", 0) == 0 && m.back() == 'u') return "\x1b[<u";
    std::string u = m;
    u.back() = m.back() == 'h' ? 'l' : 'h';
    return u;
}

// The restore must undo exactly the modes of the setup, newest first, with none missing, added or
// doubled: ?1049h then ?7l calls for ?7h then ?1049l. The cursor is checked apart because
// modeChanges leaves it out.
void expectUndoesEveryMode(const std::string& setup, const std::string& restore)
{
    std::vector<std::string> set = modeChanges(setup);
    std::vector<std::string> undone = modeChanges(restore);
    // Two empty lists would be equal and prove nothing. The ASSERT leaves only this helper; the
    // calling test runs on.
    ASSERT_FALSE(set.empty());
    std::vector<std::string> want;
    for (auto it = set.rbegin(); it != set.rend(); ++it) want.push_back(undoOf(*it));
    EXPECT_EQ(undone, want);
    EXPECT_NE(restore.find("\x1b[?25h"), std::string::npos);
}

// Compares the four flag words only; control characters and line speeds are not looked at.
bool sameModes(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag && a.c_cflag == b.c_cflag;
}

// A RealTerminal is a local of the test body, so it is destroyed, and has restored the slave,
// before TearDown closes the descriptors.
class RealTerminalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The smallest size at which the screen is drawn; the resize test shows that one row less
        // brings a message instead.
        winsize ws{};
        ws.ws_row = 25;
        ws.ws_col = 80;
        ASSERT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, &ws), 0);
        ASSERT_EQ(::tcgetattr(slave_, &original_), 0);
    }
    void TearDown() override
    {
        // The hang-up test closes the master itself and leaves -1 here, so that the descriptor is
        // not closed twice.
        if (master_ >= 0) ::close(master_);
        ::close(slave_);
    }

    // With probe on, answerProbe must already be running when the terminal is constructed, for
    // nothing else replies on the master. The flags in keyboard_ belong to the fixture, where a
    // test can read the lock state.
    RealTerminalOptions options(bool probe = false)
    {
        RealTerminalOptions o;
        o.inputFd = o.outputFd = slave_;
        o.environment = TerminalEnvironment{"xterm-256color", "", false};
        o.probeKeyboard = probe;
        o.keyboard = &keyboard_;
        return o;
    }

    // What the terminal was sent, until it has been quiet for a while.
    std::string output(int quietMs = 50)
    {
        std::string s;
        char buf[4096];
        pollfd p{master_, POLLIN, 0};
        // The wait starts afresh after each read, so quietMs is the gap that ends the reading, not
        // its total time.
        while (::poll(&p, 1, quietMs) > 0) {
            ssize_t n = ::read(master_, buf, sizeof buf);
            // A hang-up also makes poll return above zero; without this the loop would spin on
            // reads that give nothing.
            if (n <= 0) break;
            s.append(buf, static_cast<std::size_t>(n));
        }
        return s;
    }

    // To be used once the terminal is in raw mode; before that the line discipline would hold the
    // bytes back until a newline.
    void type(std::string_view bytes) { ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }

    // The kernel signals a new size only to the foreground group of the terminal, and this pair is
    // not the test's controlling terminal, so SIGWINCH is raised by hand. The handler has run when
    // raise returns, which is why a readKey(0) straight after finds the resize.
    void resize(unsigned short rows, unsigned short columns)
    {
        winsize ws{};
        ws.ws_row = rows;
        ws.ws_col = columns;
        ASSERT_EQ(::ioctl(master_, TIOCSWINSZ, &ws), 0);
        ::raise(SIGWINCH);
    }

    // Answers the keyboard probe as a terminal would, and keeps what it was sent.
    std::thread answerProbe(std::string reply, std::string& sent)
    {
        // Waits for ESC[c, the request for device attributes, before replying. What it reads is
        // gone from output(), so tests put the two together as probe + output(). The string behind
        // sent must outlive the thread and be read only after the join.
        return std::thread([this, reply, &sent] {
            char buf[256];
            while (sent.find("\x1b[c") == std::string::npos) {
                ssize_t n = ::read(master_, buf, sizeof buf);
                if (n <= 0) return;
                sent.append(buf, static_cast<std::size_t>(n));
            }
            [[maybe_unused]] ssize_t w = ::write(master_, reply.data(), reply.size());
        });
    }

    int master_ = -1;
    int slave_ = -1;
    termios original_{};
    platform::KeyboardFlags keyboard_;
};

TEST_F(RealTerminalTest, RawModeAndEveryModeUndoneByRestore)
{
    std::string probe;
    // Started before the constructor, which sends the query this thread waits for.
    std::thread answer = answerProbe("\x1b[?62;22c", probe);  // device attributes only: no kitty
    RealTerminal term(options(true));
    answer.join();
    EXPECT_FALSE(term.kittyKeyboard());

    termios raw{};
    ASSERT_EQ(::tcgetattr(slave_, &raw), 0);
    // Without ISIG Ctrl+C comes as a byte, without ICANON keys come without Enter, without IXON
    // Ctrl+S and Ctrl+Q are ordinary keys, and without ICRNL Enter stays apart from Ctrl+J.
    EXPECT_EQ(raw.c_lflag & (ISIG | ICANON | ECHO), 0u);
    EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u);

    std::string setup = probe + output();
    EXPECT_EQ(setup.rfind("\x1b[?1049h", 0), 0u) << "the alternate screen comes first";
    // Without the kitty protocol modifyOtherKeys is switched on; with it, the kitty test expects
    // this sequence to be absent.
    EXPECT_NE(setup.find("\x1b[>4;2m"), std::string::npos);
    for (const char* mode : {"\x1b=", "\x1b[?1035l", "\x1b[?7l", "\x1b[?1000h", "\x1b[?1006h", "\x1b[?2004h"})
        EXPECT_NE(setup.find(mode), std::string::npos) << ::testing::PrintToString(std::string(mode));

    term.restore();
    std::string restore = output();
    // Ties the string that other tests only ask for to the bytes that restore really sends.
    EXPECT_EQ(restore, term.restoreSequence());
    expectUndoesEveryMode(setup, restore);
    termios after{};
    ASSERT_EQ(::tcgetattr(slave_, &after), 0);
    EXPECT_TRUE(sameModes(after, original_));

    term.restore();  // twice is harmless
    EXPECT_EQ(output(10), "");
}

TEST_F(RealTerminalTest, ALocaleOfOneBytePerCharacter)
{
    RealTerminalOptions o = options();
    o.environment->charset = "ISO-8859-1";
    RealTerminal term(o);
    // Takes the setup off the master, so that the later output() holds the frame alone.
    output();
    // Keys come in the locale's bytes: é is one byte.
    type("\xe9");
    // 0xE9 is é in ISO-8859-1 and 0x82 is é in CP437, the code in which the program holds its
    // characters.
    EXPECT_EQ(term.readKey(1000), Key::character(0x82));
    // Frames in them, the lines in the terminal's line-drawing set.
    Screen s;
    s.put(0, 0, "\xda\xc4\xbf\x82", 0x07);
    term.present(s);
    const std::string frame = output();
    // The CP437 bytes DA C4 BF are a corner, a line and a corner. After ESC ( 0 the letters l, q
    // and k show these three; ESC ( B goes back to plain text before the é, sent as E9.
    EXPECT_NE(frame.find("\x1b(0lqk\x1b(B\xe9"), std::string::npos) << ::testing::PrintToString(frame);
    // Leaving puts the terminal's own character set back.
    EXPECT_NE(term.restoreSequence().find("\x1b(B"), std::string::npos);
}

TEST_F(RealTerminalTest, ATerminalWithoutCursorAddressingIsRefusedUntouched)
{
    RealTerminalOptions o = options();
    o.environment->term = "dumb";
    // EXPECT_THROW looks only at the type, so the inner catch checks the message and throws the
    // exception on.
    EXPECT_THROW(
        {
            try {
                RealTerminal term(o);
            } catch (const NotFullScreen& e) {
                EXPECT_STREQ(e.what(), "tql needs a full-screen terminal; TERM=dumb cannot place the cursor.");
                throw;
            }
        },
        NotFullScreen);
    EXPECT_EQ(output(10), "");
    termios after{};
    ASSERT_EQ(::tcgetattr(slave_, &after), 0);
    EXPECT_TRUE(sameModes(after, original_));
}

// Drawn into a file or a pipe, the screen would leave the user before a
// blank terminal; on another terminal, before someone else.
TEST_F(RealTerminalTest, OutputThatIsNotTheInputsTerminalIsRefusedUntouched)
{
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    int otherMaster = -1, otherSlave = -1;
    ASSERT_EQ(::openpty(&otherMaster, &otherSlave, nullptr, nullptr, nullptr), 0);
    // The pipe is no terminal at all, the second pair is a terminal but not the input's; both get
    // the same message, which starts with the programName set below.
    for (int out : {pipeFds[1], otherSlave}) {
        RealTerminalOptions o = options();
        o.outputFd = out;
        o.programName = "tqlimport";
        try {
            RealTerminal term(o);
            ADD_FAILURE() << "an output of fd " << out << " was taken";
        } catch (const NotFullScreen& e) {
            EXPECT_STREQ(e.what(), "tqlimport: standard output is not a terminal");
        }
        EXPECT_EQ(output(10), "");
        termios after{};
        ASSERT_EQ(::tcgetattr(slave_, &after), 0);
        EXPECT_TRUE(sameModes(after, original_));
    }
    // The write end is still open, so neither data nor a hang-up can make poll return 1.
    pollfd p{pipeFds[0], POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 0) << "nothing was drawn into the pipe";
    for (int fd : {pipeFds[0], pipeFds[1], otherMaster, otherSlave}) ::close(fd);

    // The same terminal by another descriptor is the terminal.
    RealTerminalOptions o = options();
    // A second descriptor for the same device has another number, so the numbers alone cannot
    // decide. O_NOCTTY keeps the open from giving the test a controlling terminal.
    o.outputFd = ::open(::ttyname(slave_), O_WRONLY | O_NOCTTY);
    // The terminal lives in a block of its own, so that it restores through this descriptor before
    // it is closed.
    ASSERT_GE(o.outputFd, 0);
    { RealTerminal term(o); }
    ::close(o.outputFd);
}

TEST_F(RealTerminalTest, KittyProtocolWhenTheTerminalAnswersItsQuery)
{
    std::string probe;
    // ESC[?0u reports no flags in force, but that it is answered at all shows the protocol is
    // known. It comes ahead of the device attributes, the reply to the request answerProbe waits
    // for.
    std::thread answer = answerProbe("\x1b[?0u\x1b[?62;22c", probe);
    {
        RealTerminal term(options(true));
        answer.join();
        EXPECT_TRUE(term.kittyKeyboard());
        std::string setup = probe + output();
        // Pushed after entering the alternate screen, popped before leaving it.
        EXPECT_LT(setup.find("\x1b[?1049h"), setup.find("\x1b[>29u"));
        EXPECT_EQ(setup.find("\x1b[>4;2m"), std::string::npos);
        std::string restore = term.restoreSequence();
        EXPECT_LT(restore.find("\x1b[<u"), restore.find("\x1b[?1049l"));
        expectUndoesEveryMode(setup, restore);

        // The number after the semicolon is 1 plus the modifier bits: 129 is 1 + 128, Num Lock,
        // and 5 is 1 + 4, Ctrl. The last key carries no modifiers, so reading it turns numLock off
        // again.
        type("\x1b[57413;129u\x1b[13;5u\x1b[57412u");
        EXPECT_EQ(term.readKey(1000), Key::of(KeyCode::GreyPlus));
        EXPECT_TRUE(keyboard_.numLock);
        EXPECT_EQ(term.readKey(1000), Key::of(KeyCode::Enter, kCtrl));
        EXPECT_EQ(term.readKey(1000), Key::of(KeyCode::GreyMinus));
        EXPECT_FALSE(keyboard_.numLock);
    }
    // The destructor restores too.
    EXPECT_NE(output().find("\x1b[<u"), std::string::npos);
    termios after{};
    ASSERT_EQ(::tcgetattr(slave_, &after), 0);
    EXPECT_TRUE(sameModes(after, original_));
}

TEST_F(RealTerminalTest, KeysArriveWithoutSignalsAndLoneEscAfterTheWait)
{
    RealTerminal term(options());
    testing::ToneLog tone;
    term.setRefusalTone(&tone);
    // In order: PgUp with 5 = 1 + 4 for Ctrl, é in UTF-8 (130 in CP437), F1, and the bytes of
    // Ctrl+C, Ctrl+Z and Ctrl+\, which with ISIG on would be signals instead of keys.
    type("\x1b[5;5~\xc3\xa9\x1bOP\x03\x1a\x1c");
    std::vector<Key> want = {Key::of(KeyCode::PgUp, kCtrl), Key::character(130), Key::of(KeyCode::F1),
                             Key::ctrl('c'), Key::ctrl('z'), Key::ctrl('\\')};
    for (const Key& k : want) {
        auto got = term.readKey(1000);
        ASSERT_TRUE(got.has_value()) << keyName(k);
        EXPECT_EQ(*got, k) << keyName(*got);
    }
    EXPECT_FALSE(term.keyWaiting());

    type("\x1b");
    // ESC may also begin a sequence. Even a read without a time limit must give it up as Esc once
    // no further byte follows.
    EXPECT_EQ(term.readKey(-1), Key::of(KeyCode::Esc));

    // A character with no CP437 form gives the refusal tone and no key.
    type("\xe2\x82\xac");
    EXPECT_FALSE(term.readKey(100).has_value());
    ASSERT_EQ(tone.sounds.size(), 1u);
    EXPECT_EQ(tone.sounds[0], std::make_pair(platform::kRefuseHz, 2));

    type("x");
    EXPECT_TRUE(term.keyWaiting());
    EXPECT_EQ(term.readKey(0), Key::character('x'));
    EXPECT_FALSE(term.readKey(0).has_value());
}

TEST_F(RealTerminalTest, RefusedCharactersSoundThroughTheSessionsRateLimitedTone)
{
    // As the program is put together: the bell tone over the terminal, the session over both.
    StringSink sink;
    RealTerminalOptions o = options();
    o.sink = &sink;
    RealTerminal term(o);
    testing::FakeClock clock;
    // The bell writes through the terminal, so its BEL bytes land in the sink and can be counted
    // there.
    BellTone bell(term, clock);
    platform::Services services;
    services.tone = &bell;
    services.clock = &clock;
    Tui tui(term, services);
    sink.data.clear();

    // A paste of text the code page does not have: one bell for the burst, not one per character.
    type("\x1b[200~\xe2\x82\xac\xe4\xb8\xad\xe2\x82\xac\xe4\xb8\xad\x1b[201~x");
    // Two characters pasted twice make four refusals and four requests. The test never advances
    // the clock, so the limiter lets a single bell out.
    EXPECT_EQ(tui.readKey(), Key::character('x'));
    EXPECT_EQ(bell.requests(), 4);
    EXPECT_EQ(bell.lastHertz(), platform::kRefuseHz);
    EXPECT_EQ(std::count(sink.data.begin(), sink.data.end(), '\a'), 1);
}

TEST_F(RealTerminalTest, ResizeGivesAKeyAndAFullRepaint)
{
    StringSink sink;
    RealTerminalOptions o = options();
    o.sink = &sink;
    RealTerminal term(o);
    Screen s;
    s.put(3, 3, "Tallyquill", 0x1F);
    term.present(s);
    term.present(s);
    std::size_t before = sink.data.size();
    term.present(s);
    EXPECT_EQ(sink.data.size(), before) << "an unchanged frame sends nothing";

    resize(30, 100);
    EXPECT_EQ(term.readKey(0), Key::of(KeyCode::Resize));
    EXPECT_EQ(term.size().rows, 30);
    EXPECT_EQ(term.size().columns, 100);
    sink.data.clear();
    term.present(s);
    // The Screen is the same as before, yet after a resize it is sent whole, behind a clear.
    EXPECT_NE(sink.data.find("\x1b[2J"), std::string::npos);
    EXPECT_NE(sink.data.find("Tallyquill"), std::string::npos);

    resize(24, 80);
    EXPECT_EQ(term.readKey(0), Key::of(KeyCode::Resize));
    sink.data.clear();
    term.present(s);
    EXPECT_NE(sink.data.find("needs a terminal of at least 80 x 25; this one is 80 x 24"), std::string::npos);
    // bytesWritten counts from the start, while the sink was cleared just before this frame.
    EXPECT_EQ(term.bytesWritten() > sink.data.size(), true);

    // Keys typed while the screen cannot be seen do nothing.
    type("x");
    // The x is dropped, not kept for later: once the size is back, the first character to arrive
    // is y.
    EXPECT_FALSE(term.readKey(50).has_value());
    resize(25, 80);
    EXPECT_EQ(term.readKey(0), Key::of(KeyCode::Resize));
    type("y");
    EXPECT_EQ(term.readKey(1000), Key::character('y'));
}

TEST_F(RealTerminalTest, HangUpEndsTheWaitAndDoesNotSpin)
{
    RealTerminal term(options());
    ::close(master_);
    master_ = -1;
    // The wait has no limit, so only the closed master can end it; the second call must come back
    // at once too.
    EXPECT_FALSE(term.readKey(-1).has_value());
    EXPECT_TRUE(term.hungUp());
    EXPECT_FALSE(term.readKey(-1).has_value());
    EXPECT_FALSE(term.keyWaiting());
}

TEST_F(RealTerminalTest, TerminationSignalEndsTheWait)
{
    // Must come before the raise, or SIGTERM's default action would end the test program.
    platform::installSignalHandlers();
    RealTerminal term(options());
    ::raise(SIGTERM);
    EXPECT_FALSE(term.readKey(-1).has_value());
    EXPECT_EQ(platform::terminationRequested(), SIGTERM);
    // Leaves no request behind, neither for the read below nor for later tests in this process.
    platform::clearTerminationRequest();
    type("k");
    EXPECT_EQ(term.readKey(1000), Key::character('k'));
}

TEST_F(RealTerminalTest, CrashSignalRestoresTheTerminal)
{
    // The signal kills the process it is raised in, so a child takes it, and the parent examines
    // the pair that both hold.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        // The child ends by the signal; reaching _exit would fail the WIFSIGNALED check, and it
        // keeps the child from running on into the parent's tests.
        platform::installSignalHandlers();
        RealTerminal term(options());
        term.present(Screen{});
        ::raise(SIGSEGV);
        ::_exit(0);
    }
    // Read before waitpid, since a child blocked on a full terminal buffer would never end. The
    // second read picks up what came after the first fell quiet.
    std::string sent = output(200);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    sent += output(10);
    ASSERT_TRUE(WIFSIGNALED(status));
    // After restoring, the handler must still let the signal kill the process, so that the parent
    // sees a crash and not an exit.
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    std::size_t leave = sent.rfind("\x1b[?1049l");
    ASSERT_NE(leave, std::string::npos);
    // The setup ends at the first ESC[0m, which comes with the frame. The restore is cut from the
    // last ESC[?2004l, which works while ?2004h is the last mode set: the undo of a mode set after
    // it would be lost here.
    expectUndoesEveryMode(sent.substr(0, sent.find("\x1b[0m")), sent.substr(sent.rfind("\x1b[?2004l")));
    termios after{};
    ASSERT_EQ(::tcgetattr(slave_, &after), 0);
    EXPECT_TRUE(sameModes(after, original_));
}

}  // namespace
}  // namespace tql::tui
