/*
 * Scripted keys and fake services drive a Tui here, and the tests look at the keys it hands out,
 * the hooks it calls and the frames it sends. A Session spells its keys in a string, where <wait>
 * stands for one wait that brings no key, so a test decides when idle work happens. The last test
 * has a terminal of its own that counts frames and bells.
 */
#include "tui/session.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace tql::tui {
namespace {

using testing::Session;

TEST(Tui, FedKeysComeFirstInOrder)
{
    Session s("a");
    s.tui.feedKey(Key::character('x'));
    s.tui.feedKey(Key::character('y'));
    EXPECT_EQ(s.tui.readKey().ch, 'x');
    EXPECT_EQ(s.tui.readKey().ch, 'y');
    EXPECT_EQ(s.tui.readKey().ch, 'a');
}

TEST(Tui, InsertKeyFromTheTerminalSwitchesTheFlagAFedOneDoesNot)
{
    // The fed Ins is read first and leaves insert mode on; the script's first Ins turns it off and
    // the second turns it on again. Tui works on the flag in s.keys, which the services point to.
    Session s("<Ins><Ins>");
    s.keys.insert = true;
    s.tui.feedKey(Key::of(KeyCode::Ins));
    s.tui.readKey();
    EXPECT_TRUE(s.tui.insertMode());
    EXPECT_EQ(s.tui.editCursor(), CursorShape::Block);
    s.tui.readKey();
    EXPECT_FALSE(s.tui.insertMode());
    EXPECT_EQ(s.tui.editCursor(), CursorShape::Underline);
    s.tui.readKey();
    EXPECT_TRUE(s.keys.insert);
}

TEST(Tui, CtrlCIsPassedOverUnlessTheReaderTakesIt)
{
    Session s("<Ctrl-c>a<Ctrl-Shift-c><Ctrl-Alt-c>b<Ctrl-c><Ctrl-c>");
    EXPECT_EQ(s.tui.readKey().ch, 'a');
    EXPECT_EQ(s.tui.readKey(), Key::character('c', kCtrl | kAlt));
    EXPECT_EQ(s.tui.readKey().ch, 'b');
    EXPECT_EQ(s.tui.readKey(true), Key::ctrl('c'));
    // pollKey() uses up the last Ctrl-C and still reports no key, which is why the script is empty
    // afterwards.
    EXPECT_EQ(s.tui.pollKey(), std::nullopt);
    EXPECT_EQ(s.term.keysLeft(), 0u);
}

TEST(Tui, IdleHookRunsWhileWaiting)
{
    Session s("<wait><wait>k");
    int idles = 0;
    s.tui.setIdleHook([&] { ++idles; });
    EXPECT_EQ(s.tui.readKey().ch, 'k');
    EXPECT_EQ(idles, 2);
}

TEST(Tui, AnIdleWaitOnAnEmptyScriptEndsTheTest)
{
    Session s;
    s.tui.setIdleHook([] {});
    EXPECT_THROW(s.tui.readKey(), ScriptExhausted);
}

TEST(Tui, TerminationHookIsCalledOncePerSignal)
{
    Session s("<wait><wait>k");
    int pending = 0;
    std::vector<int> seen;
    s.tui.setTerminationHook([&] { return pending; }, [&](int sig) { seen.push_back(sig); });
    pending = 15;
    EXPECT_EQ(s.tui.readKey().ch, 'k');
    // pending stays 15 through both waits, so Tui has to remember that it has passed this signal
    // on.
    EXPECT_EQ(seen, std::vector<int>{15});
}

TEST(Tui, PauseKeepsKeysTypedMeanwhile)
{
    Session s("ab");
    s.tui.pause(1000);
    // The pause has taken both keys out of the terminal, so the reads below get them from what Tui
    // kept.
    EXPECT_EQ(s.term.keysLeft(), 0u);
    EXPECT_EQ(s.tui.readKey().ch, 'a');
    EXPECT_EQ(s.tui.readKey().ch, 'b');
}

TEST(Tui, Tones)
{
    Session s;
    s.tui.alertTone();
    s.tui.refuseTone();
    EXPECT_EQ(s.tone.sounds, (std::vector<std::pair<int, int>>{{1500, 1}, {1800, 2}}));
}

// Counts what reaches the terminal.
class CountingTerminal final : public Terminal {
public:
    void present(const Screen& screen) override
    {
        ++presents;
        last = screen;
    }
    std::optional<Key> readKey(int) override { return std::nullopt; }
    bool keyWaiting() override { return false; }
    void beep() override { ++beeps; }
    TerminalSize size() const override { return {}; }
    int presents = 0;
    int beeps = 0;
    Screen last;
};

TEST(Tui, PresentsOnlyAChangedStack)
{
    CountingTerminal term;
    Tui tui(term, platform::Services{});
    Window w({0, 0, 1, 5}, 0x07, FrameStyle::None);
    w.put(0, 0, "hi");
    tui.show(w);
    tui.refresh();
    EXPECT_EQ(term.presents, 1);
    EXPECT_EQ(term.last.rowText(0).substr(0, 2), "hi");
    // Writing the same text again leaves the screen equal to the one last sent, so no second frame
    // goes out.
    w.put(0, 0, "hi");
    tui.refresh();
    EXPECT_EQ(term.presents, 1);
    w.put(0, 0, "ho");
    tui.refresh();
    EXPECT_EQ(term.presents, 2);
    tui.refuseTone();  // no tone service: the terminal's bell
    EXPECT_EQ(term.beeps, 1);
}

}  // namespace
}  // namespace tql::tui
