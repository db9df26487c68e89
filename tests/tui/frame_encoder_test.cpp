#include "tui/frame_encoder.hpp"

#include <gtest/gtest.h>

#include <random>

#include "vt_model.hpp"

namespace tql::tui {
namespace {

using testing_vt::VtModel;

constexpr ColourDepth kAllDepths[] = {ColourDepth::Monochrome, ColourDepth::Colours16,
                                      ColourDepth::Colours256, ColourDepth::TrueColour};

// What the screen must look like on a terminal: every cell's character, and
// the colours a full repaint gives it (a blank shows only its background).
void expectShows(const VtModel& vt, const Screen& screen, ColourDepth depth)
{
    FrameEncoder fresh(depth);
    VtModel reference;
    reference.feed(fresh.encode(screen));
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const auto& got = vt.at(r, c);
            const auto& want = reference.at(r, c);
            ASSERT_EQ(got.ch, cp437ToUnicode(screen.at(r, c).ch)) << "at " << r << "," << c;
            bool blank = got.ch == ' ' || got.ch == 0xA0;
            ASSERT_EQ(got.pen.bg, want.pen.bg) << "at " << r << "," << c;
            ASSERT_EQ(got.pen.reverse, want.pen.reverse) << "at " << r << "," << c;
            if (!blank) {
                ASSERT_EQ(got.pen.fg, want.pen.fg) << "at " << r << "," << c;
                ASSERT_EQ(got.pen.bold, want.pen.bold) << "at " << r << "," << c;
            }
        }
    }
    bool visible = screen.cursor.shape != CursorShape::Hidden;
    ASSERT_EQ(vt.cursorVisible, visible);
    if (visible) {
        EXPECT_EQ(vt.cursorRow, screen.cursor.row);
        EXPECT_EQ(vt.cursorColumn, screen.cursor.column);
        EXPECT_EQ(vt.cursorStyle, screen.cursor.shape == CursorShape::Block ? 1 : 3);
    }
}

// A dialog screen as the program draws it: a dotted backdrop, a framed window
// with a shadow, two fields.
Screen dialogScreen()
{
    Screen s;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) s.at(r, c) = Cell{static_cast<std::uint8_t>((r + c) % 2 ? 250 : ' '), 0x03};
    s.fill(5, 10, 12, 50, ' ', 0x30);
    s.fill(6, 60, 12, 2, ' ', 0x08);
    s.fill(17, 12, 1, 50, ' ', 0x08);
    s.put(5, 10, "\xc9" + std::string(48, '\xcd') + "\xbb", 0x30);
    for (int r = 6; r < 16; ++r) {
        s.put(r, 10, "\xba", 0x30);
        s.put(r, 59, "\xba", 0x30);
    }
    s.put(16, 10, "\xc8" + std::string(48, '\xcd') + "\xbc", 0x30);
    s.put(8, 14, "Points:", 0x30);
    s.put(8, 22, "   100", 0x7E);
    s.put(10, 14, "Weight:", 0x30);
    s.put(10, 22, "     1", 0x3F);
    s.cursor = {8, 27, CursorShape::Underline};
    return s;
}

TEST(FrameEncoder, EveryFrameOfARandomSessionDrawsTheScreen)
{
    for (ColourDepth depth : kAllDepths) {
        SCOPED_TRACE(static_cast<int>(depth));
        std::mt19937 rng(42);
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        FrameEncoder enc(depth);
        VtModel vt;
        Screen s = dialogScreen();
        for (int frame = 0; frame < 150; ++frame) {
            int edits = 1 + pick(4);
            for (int e = 0; e < edits; ++e) {
                std::uint8_t attr = static_cast<std::uint8_t>(pick(256));
                switch (pick(4)) {
                case 0: s.fill(pick(25), pick(80), 1 + pick(8), 1 + pick(30), static_cast<std::uint8_t>(pick(256)), attr); break;
                case 1: s.put(pick(25), pick(80), "Tallyquill \xfb\x10\x11\xb0\xb1\xb2", attr); break;
                case 2: s.at(pick(25), 79) = Cell{static_cast<std::uint8_t>(pick(256)), attr}; break;
                default: s.at(pick(25), pick(80)).attr = attr; break;
                }
            }
            s.cursor = {pick(25), pick(80), static_cast<CursorShape>(pick(3))};
            vt.feed(enc.encode(s));
            ASSERT_NO_FATAL_FAILURE(expectShows(vt, s, depth)) << "frame " << frame;
            if (frame % 50 == 49) enc.invalidate();
        }
    }
}

TEST(FrameEncoder, SendsOnlyWhatChanged)
{
    FrameEncoder enc(ColourDepth::TrueColour);
    Screen s = dialogScreen();
    std::string first = enc.encode(s);
    EXPECT_NE(first.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(enc.encode(s), "");  // nothing changed, nothing sent

    // The cursor moves from one field to the next: two 6-cell fields change
    // colour and the cursor jumps.
    Screen next = s;
    next.put(8, 22, "   100", 0x3F);
    next.put(10, 22, "     1", 0x7E);
    next.cursor = {10, 27, CursorShape::Underline};
    std::string move = enc.encode(next);
    VtModel vt;
    vt.feed(first);
    vt.feed(move);
    expectShows(vt, next, ColourDepth::TrueColour);
    EXPECT_LE(move.size(), 100u) << testing::PrintToString(move);
    EXPECT_EQ(move.find("\x1b[2J"), std::string::npos);

    // Only the cursor: one short move, no colour.
    next.cursor.column = 26;
    EXPECT_EQ(enc.encode(next), "\x1b[D");
    next.cursor = {3, 22, CursorShape::Underline};
    EXPECT_EQ(enc.encode(next), "\x1b[4;23H");
    // One character in the colour of the pen: a move, the byte, and back to the cursor.
    next.at(10, 26).ch = '2';
    EXPECT_EQ(enc.encode(next), "\x1b[11;27H2\x1b[4;23H");
}

TEST(FrameEncoder, ColourAsTheTerminalCanShowIt)
{
    struct Case {
        std::uint8_t attr;
        ColourDepth depth;
        const char* sgr;
    } cases[] = {
        {0x1F, ColourDepth::Colours16, "97;44"},
        {0x1F, ColourDepth::Colours256, "38;5;231;48;5;19"},
        {0x1F, ColourDepth::TrueColour, "38;2;255;255;255;48;2;0;0;170"},
        {0x06, ColourDepth::TrueColour, "38;2;170;85;0;48;2;0;0;0"},  // brown, not dark yellow
        {0x06, ColourDepth::Colours256, "38;5;130;48;5;16"},
        {0x9E, ColourDepth::Colours16, "93;104"},  // bit 7: bright background, no blinking
        {0x3E, ColourDepth::Colours16, "93;46"},
        {0x70, ColourDepth::Monochrome, "0;7"},
        {0x0F, ColourDepth::Monochrome, "0;1"},
        {0x07, ColourDepth::Monochrome, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sgrParameters(c.attr, c.depth), c.sgr) << int(c.attr) << " at depth " << int(c.depth);
}

TEST(FrameEncoder, DepthFromTheEnvironment)
{
    struct Case {
        TerminalEnvironment env;
        ColourDepth depth;
    } cases[] = {
        {{"xterm-256color", "truecolor", false}, ColourDepth::TrueColour},
        {{"xterm-256color", "24bit", false}, ColourDepth::TrueColour},
        {{"xterm-256color", "", false}, ColourDepth::Colours256},
        {{"tmux-256color", "", false}, ColourDepth::Colours256},
        {{"xterm", "", false}, ColourDepth::Colours16},
        {{"linux", "", false}, ColourDepth::Colours16},
        {{"xterm-direct", "", false}, ColourDepth::TrueColour},
        {{"xterm-256color", "truecolor", true}, ColourDepth::Monochrome},
        {{"dumb", "", false}, ColourDepth::Monochrome},
        {{"vt100", "", false}, ColourDepth::Monochrome},
        {{"vt220", "", false}, ColourDepth::Monochrome},
        {{"xterm-mono", "", false}, ColourDepth::Monochrome},
        {{"", "", false}, ColourDepth::Monochrome},
    };
    for (const Case& c : cases)
        EXPECT_EQ(colourDepthFor(c.env), c.depth) << c.env.term << " / " << c.env.colorTerm;
}

TEST(FrameEncoder, Cp437GoesOutAsUtf8)
{
    // Drawn on a blank frame, so that only the changed cells go out.
    FrameEncoder enc(ColourDepth::Colours16);
    VtModel vt;
    vt.feed(enc.encode(Screen{}));
    Screen s;
    s.put(0, 0, "\xc9\xcd\xbb\xb3\xb0\xb1\xb2\xfa\xfb\x10\x11\x18\x19\x1a\x1b\x82", 0x07);
    std::string change = enc.encode(s);
    EXPECT_EQ(change.find("\x1b[2J"), std::string::npos);
    vt.feed(change);
    EXPECT_EQ(vt.rowText(0).substr(0, 46), "╔═╗│░▒▓·√►◄↑↓→←é");
}

TEST(FrameEncoder, SmallTerminalGetsANoticeUntilItGrows)
{
    FrameEncoder enc(ColourDepth::Colours256);
    Screen s = dialogScreen();
    enc.encode(s);
    enc.setTerminalSize({24, 100});
    std::string notice = enc.encode(s);
    EXPECT_NE(notice.find("tql needs a terminal of at least 80 x 25; this one is 100 x 24"), std::string::npos);
    EXPECT_NE(notice.find("\x1b[?25l"), std::string::npos);
    EXPECT_EQ(enc.encode(s), "");  // shown once, not with every frame

    // Narrow: the notice is wrapped to the width there is.
    enc.setTerminalSize({25, 30});
    VtModel narrow(25, 30);
    narrow.feed(enc.encode(s));
    EXPECT_EQ(narrow.rowText(0), "tql needs a terminal of at    ");
    EXPECT_EQ(narrow.rowText(1), "least 80 x 25; this one is 30 ");
    EXPECT_EQ(narrow.rowText(2), "x 25                          ");

    enc.setTerminalSize({30, 90});
    VtModel vt(30, 90);
    std::string full = enc.encode(s);
    EXPECT_NE(full.find("\x1b[2J"), std::string::npos);
    vt.feed(full);
    for (int r = 0; r < kRows; ++r) EXPECT_EQ(vt.rowText(r).substr(vt.rowText(r).size() - 10), std::string(10, ' '));
}

}  // namespace
}  // namespace tql::tui
