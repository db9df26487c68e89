/*
 * Checks how a status line on screen row 24 shares its space between messages, the normal status
 * and a clock. Tests feed it messages and source facts, move a fake clock by hand, and then call
 * one of the idle or refresh methods, since passing time alone redraws nothing. Text is read back
 * through areaText() or normalText(), while colours and the clock are read from the screen,
 * usually after tui.refresh(). The line must be open before it accepts messages.
 */
#include "ui/status_line.hpp"

#include <gtest/gtest.h>

#include "../tui/test_support.hpp"

namespace tql::ui {
namespace {

using testing::Session;

// The line keeps a pointer to this object, so a test changes the public fields and the line sees
// the new values when it next asks.
struct Facts final : StatusSource {
    bool changed() const override { return isChanged; }
    bool encrypted() const override { return isEncrypted; }
    std::string fileName() const override { return name; }
    bool isChanged = false;
    bool isEncrypted = false;
    std::string name;
};

// A status line whose hold waits advance the fake clock and are recorded.
struct Status {
    // The line is built from s, so s must stay declared before it. The waiter captures this and
    // the source is a member's address, so a Status must not be copied or moved.
    Status() : line(s.tui, s.clock, &s.memory)
    {
        line.setSource(&facts);
        line.setWaiter([this](int ms) {
            waits.push_back(ms);
            s.clock.advanceMs(ms);
        });
        line.open();
    }
    Session s;
    Facts facts;
    StatusLine line;
    std::vector<int> waits;
};

TEST(StatusLine, PaddingAndCutting)
{
    struct Case {
        std::size_t length;
        std::size_t blanks;
    };
    // The indent is 9 while indent and text fit in 72 columns (9 + 63), then 3 (3 + 69 = 72), then
    // none. At 90 the text itself is cut to 73.
    const Case cases[] = {{10, 9}, {63, 9}, {64, 3}, {69, 3}, {70, 0}, {90, 0}};
    for (const Case& c : cases) {
        Status st;
        std::string text;
        for (std::size_t i = 0; i < c.length; ++i) text += static_cast<char>('a' + i % 26);
        EXPECT_EQ(st.line.message(text, core::StatusKind::Progress), 1);
        std::string expected = std::string(c.blanks, ' ') + text;
        // resize pads short text and cuts long text, so one expectation serves both; the 73
        // characters compared end just before the clock at column 74.
        expected.resize(74, ' ');
        EXPECT_EQ(st.line.areaText(), expected.substr(0, 73)) << c.length;
    }
}

TEST(StatusLine, KindsGiveColourToneAndHold)
{
    struct Case {
        int kind;
        std::uint8_t attr;
        int tones;
        int wait;  // what the next message waits
    };
    // Colour, tone and hold are independent: kind 0 holds without a tone, kind 3 sounds without a
    // hold.
    const Case cases[] = {{0, 0x31, 0, 1000}, {1, 0x31, 0, 0}, {2, 0x3E, 1, 1000}, {3, 0x3E, 1, 0}, {4, 0x3E, 0, 0}};
    for (const Case& c : cases) {
        // A new line for each case keeps one kind's hold from delaying the next case's first
        // message.
        Status st;
        st.line.message("Cursor is not in a score column.", static_cast<core::StatusKind>(c.kind));
        st.s.tui.refresh();
        EXPECT_EQ(st.s.attr(24, 20), c.attr) << c.kind;
        EXPECT_EQ(st.s.attr(24, 76), 0x31) << c.kind;  // the clock keeps the normal colour
        EXPECT_EQ(st.s.tone.count(1500), c.tones) << c.kind;
        st.line.message("next", core::StatusKind::Progress);
        // With no hold the waiter must not be called at all, not even with 0.
        EXPECT_EQ(st.waits, c.wait ? std::vector<int>{c.wait} : std::vector<int>{}) << c.kind;
    }
}

TEST(StatusLine, ASecondErrorWaitsUntilTheFirstWasShownASecond)
{
    Status st;
    st.line.message("FILE ERROR!", core::StatusKind::Alert);
    st.s.clock.advanceMs(300);
    auto before = st.s.term.frames().size();
    st.line.message("Invalid Number.", core::StatusKind::Alert);
    // Only the rest of the hold is waited: 1000 - 300 = 700.
    EXPECT_EQ(st.waits, std::vector<int>{700});
    // The first was on the screen until the wait was over.
    ASSERT_GT(st.s.term.frames().size(), before);
    // The count was taken before the second message, so before - 1 is the last frame drawn until
    // then.
    EXPECT_NE(st.s.term.frames()[before - 1].rowText(24).find("FILE ERROR!"), std::string::npos);
    EXPECT_NE(st.s.term.screen().rowText(24).find("Invalid Number."), std::string::npos);
}

TEST(StatusLine, NormalStatusReturnsFourSecondsAfterTheLastMessage)
{
    Status st;
    st.facts.name = "CLASS1.TQL";
    st.line.message("File saved.", core::StatusKind::Progress);
    // One millisecond short of the four seconds, idle() must still leave the message.
    st.s.clock.advanceMs(3999);
    st.line.idle();
    EXPECT_EQ(st.line.areaText().substr(0, 20), "         File saved.");
    st.s.clock.advanceMs(1);
    st.line.idle();
    EXPECT_EQ(st.line.areaText().substr(0, 20), "512k  CLASS1.TQL    ");

    // Then the clock follows once a second.
    st.s.clock.setTime(14, 59);
    st.line.idle();
    st.s.tui.refresh();
    // The new time is already set, but no second has passed since the last drawing, so the old one
    // stays.
    EXPECT_EQ(st.s.at(24, 74, 6), "10:30a");
    st.s.clock.advanceMs(1000);
    st.line.idle();
    st.s.tui.refresh();
    EXPECT_EQ(st.s.at(24, 74, 6), " 2:59p");
}

TEST(StatusLine, AfterCommandsOnlyTheHoldCounts)
{
    Status st;
    st.line.message("Saving file...", core::StatusKind::Progress);
    // A Progress message has no hold, so it gives way at once, without the four seconds idle()
    // would allow.
    st.line.idleAfterCommand();
    EXPECT_EQ(st.line.areaText().substr(0, 4), "512k");
    st.line.message("Invalid Number.", core::StatusKind::Alert);
    st.line.idleAfterCommand();
    EXPECT_EQ(st.line.areaText().substr(9, 15), "Invalid Number.");
    st.s.clock.advanceMs(1000);
    st.line.idleAfterCommand();
    EXPECT_EQ(st.line.areaText().substr(0, 4), "512k");
}

TEST(StatusLine, FollowsTheSourceOnlyWhileTheNormalStatusShows)
{
    Status st;
    st.facts.name = "A.TQL";
    st.line.refresh();
    st.facts.isChanged = true;
    st.line.followSource();
    // The mark has its own column before the name, blank when nothing is changed, so the name does
    // not shift.
    EXPECT_EQ(st.line.areaText().substr(0, 12), "512k *A.TQL ");
    // A message stays its time; the mark shows when the normal status is back.
    st.line.message("File saved.", core::StatusKind::Progress);
    st.facts.isChanged = false;
    st.line.followSource();
    EXPECT_EQ(st.line.areaText().substr(0, 20), "         File saved.");
}

TEST(StatusLine, NormalText)
{
    Status st;
    EXPECT_EQ(st.line.normalText(), "512k" + std::string(10, ' '));
    st.facts.isChanged = true;
    st.facts.isEncrypted = true;
    st.s.memory.set(5'000'000);
    st.facts.name = "AVERYLONGNAME.TQL";
    // Memory is capped at 999k and the name is cut to 12 characters.
    EXPECT_EQ(st.line.normalText(), "999k *AVERYLONGNAM <encrypted>");
    st.s.memory.set(7);
    st.facts.isChanged = false;
    st.facts.name = "A.TQL";
    // The number is right-aligned in three places, and a short name is not padded before the
    // encrypted mark.
    EXPECT_EQ(st.line.normalText(), "  7k  A.TQL <encrypted>");
    st.line.refresh();
    st.s.tui.refresh();
    // 23 characters of status and 51 blanks make 74, where the six-character clock starts and
    // fills the row to 80.
    EXPECT_EQ(st.s.row(24), "  7k  A.TQL <encrypted>" + std::string(51, ' ') + "10:30a");
}

TEST(StatusLine, ClockAtColumnSeventyFour)
{
    Status st;
    st.s.clock.setTime(12, 30);
    st.line.refresh();
    st.s.tui.refresh();
    EXPECT_EQ(st.s.at(24, 73, 7), " 12:30p");
    st.s.clock.setTime(0, 5);
    st.line.refresh();
    st.s.tui.refresh();
    // Noon is 12 with p, but the hour after midnight is written as 0, not 12.
    EXPECT_EQ(st.s.at(24, 73, 7), "  0:05a");
}

TEST(StatusLine, NothingBeforeItIsOpen)
{
    Session s;
    // Built directly because Status opens its line in the constructor.
    StatusLine line(s.tui, s.clock);
    EXPECT_EQ(line.message("Saving file...", core::StatusKind::Progress), 0);
    EXPECT_EQ(line.message("x", core::StatusKind::Alert), 0);
    // The refused Alert must be silent as well as unseen.
    EXPECT_TRUE(s.tone.sounds.empty());
    line.open();
    EXPECT_EQ(line.message("x", core::StatusKind::Alert), 1);
    line.close();
    EXPECT_EQ(line.message("x", core::StatusKind::Alert), 0);
}

}  // namespace
}  // namespace tql::ui
