#include "tui/frame_encoder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

#include "tui/colours.hpp"

#include "vt_model.hpp"

namespace tql::tui {
namespace {

using testing_vt::VtModel;

constexpr ColourDepth kAllDepths[] = {ColourDepth::Monochrome, ColourDepth::Colours16, ColourDepth::Colours16Vga,
                                      ColourDepth::Colours256, ColourDepth::TrueColour};

// The pen a terminal writes a cell of this attribute with: what the attribute's
// own SGR parameters give from the terminal's reset state.
testing_vt::Pen penFor(std::uint8_t attr, ColourDepth depth)
{
    VtModel one(1, 1);
    one.feed("\x1b[" + sgrParameters(attr, depth) + "m ");
    return one.at(0, 0).pen;
}

// What the screen must look like on a terminal: every cell's character, and
// the colours of its attribute (a blank shows only its background).
// What a CP437 character shows as in the character set: itself in UTF-8; in
// another set the line-drawing character or the byte (ASCII or ISO-8859-1) sent.
char32_t shownAs(std::uint8_t ch, const TerminalCharset& charset)
{
    if (charset.isUtf8()) return cp437ToUnicode(ch);
    const TerminalCharset::Glyph& g = charset.glyph(ch);
    if (g.lineDrawing) return testing_vt::decGlyph(g.bytes[0]);
    return static_cast<unsigned char>(g.bytes[0]);
}

void expectShows(const VtModel& vt, const Screen& screen, ColourDepth depth,
                 const TerminalCharset& charset = TerminalCharset::utf8())
{
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const auto& got = vt.at(r, c);
            const testing_vt::Pen want = penFor(screen.at(r, c).attr, depth);
            ASSERT_EQ(got.ch, shownAs(screen.at(r, c).ch, charset)) << "at " << r << "," << c;
            bool blank = got.ch == ' ' || got.ch == 0xA0;
            ASSERT_EQ(got.pen.bg, want.bg) << "at " << r << "," << c;
            ASSERT_EQ(got.pen.reverse, want.reverse) << "at " << r << "," << c;
            if (!blank) {
                ASSERT_EQ(got.pen.fg, want.fg) << "at " << r << "," << c;
                ASSERT_EQ(got.pen.bold, want.bold) << "at " << r << "," << c;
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
    struct Run {
        ColourDepth depth;
        const char* charset;
    };
    std::vector<Run> runs;
    for (ColourDepth depth : kAllDepths) runs.push_back({depth, "UTF-8"});
    runs.push_back({ColourDepth::Colours16, "ANSI_X3.4-1968"});
    runs.push_back({ColourDepth::Colours256, "ISO-8859-1"});
    for (const Run& run : runs) {
        const ColourDepth depth = run.depth;
        const TerminalCharset charset = TerminalCharset::named(run.charset);
        SCOPED_TRACE(std::to_string(static_cast<int>(depth)) + " " + run.charset);
        std::mt19937 rng(42);
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        FrameEncoder enc(depth, "tql", charset);
        VtModel vt;
        vt.latin1 = !charset.isUtf8();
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
            ASSERT_NO_FATAL_FAILURE(expectShows(vt, s, depth, charset)) << "frame " << frame;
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
        {0x17, ColourDepth::Colours16, "37;44"},
        {0x30, ColourDepth::Colours16, "30;46"},
        {0x1F, ColourDepth::Colours256, "38;5;231;48;5;19"},
        {0x1F, ColourDepth::TrueColour, "38;2;255;255;255;48;2;0;0;170"},
        {0x06, ColourDepth::TrueColour, "38;2;170;85;0;48;2;0;0;0"},  // brown, not dark yellow
        {0x06, ColourDepth::Colours256, "38;5;130;48;5;16"},
        {0x9E, ColourDepth::Colours16, "93;104"},  // bit 7: bright background, no blinking
        // Pairs given other colours on xterm's palette, and kept on the PC's.
        {0x3E, ColourDepth::Colours16, "93;100"},
        {0x3F, ColourDepth::Colours16, "97;100"},
        {0x7E, ColourDepth::Colours16, "30;47"},
        {0x7F, ColourDepth::Colours16, "34;47"},
        {0x3E, ColourDepth::Colours16Vga, "93;46"},
        {0x7E, ColourDepth::Colours16Vga, "93;47"},
        {0x7E, ColourDepth::Colours256, "38;5;227;48;5;248"},
        {0x7E, ColourDepth::TrueColour, "38;2;255;255;85;48;2;170;170;170"},
        {0x08, ColourDepth::Colours256, "38;5;240;48;5;16"},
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
        {{"xterm", "", false, true}, ColourDepth::Colours256},  // xterm, VTE, mlterm say so themselves
        {{"xterm-mono", "", false, true}, ColourDepth::Monochrome},
        {{"linux", "", false}, ColourDepth::Colours16Vga},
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

// Every pair of colours of every scheme reads on xterm's default 16 colours
// (TERM=xterm, the default of xterm and mlterm) at least as well as it did on
// the PC, or at 7:1 or better; and no two attributes of one scheme look alike.
TEST(FrameEncoder, SixteenColoursReadAsWellAsThePc)
{
    struct Rgb {
        double r, g, b;
    };
    // By PC colour number, and by ANSI colour number.
    constexpr Rgb kPc[16] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                             {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                             {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                             {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
    constexpr Rgb kXterm[16] = {{0, 0, 0},       {205, 0, 0},   {0, 205, 0},   {205, 205, 0},
                                {0, 0, 238},     {205, 0, 205}, {0, 205, 205}, {229, 229, 229},
                                {127, 127, 127}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                {92, 92, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    auto luminance = [](Rgb c) {
        auto channel = [](double v) {
            v /= 255;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
    };
    auto contrast = [&](Rgb a, Rgb b) {
        double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    auto terminalPair = [](std::uint8_t attr) {
        const testing_vt::Pen pen = penFor(attr, ColourDepth::Colours16);
        return std::pair{pen.fg, pen.bg};
    };
    struct Row {
        ColourScheme scheme;
        int slot;
        double pc, xterm;  // the contrasts, to a twentieth
    };
    const Row rows[] = {
        {ColourScheme::Colour, slot::Field, 2.9, 4.0},
        {ColourScheme::Colour, slot::FieldCursor, 2.2, 16.7},
        {ColourScheme::Colour, slot::Dialog, 7.3, 10.6},
        {ColourScheme::Colour, slot::GridCell, 13.3, 9.4},
        {ColourScheme::Colour, slot::GridCellCursor, 2.2, 16.7},
        {ColourScheme::Colour, slot::GridBackground, 5.7, 7.5},
        {ColourScheme::Colour, slot::MenuItemCursor, 2.3, 7.5},
        {ColourScheme::Colour, slot::MenuHotKey, 2.7, 3.7},
        {ColourScheme::Colour, slot::Status, 4.6, 4.75},
        {ColourScheme::Colour, slot::Shadow, 2.8, 5.2},
        {ColourScheme::SchemeL, slot::FieldCursor, 9.0, 16.7},
        {ColourScheme::SchemeL, slot::Backdrop, 1.0, 1.0},
        {ColourScheme::SchemeB, slot::MenuHotKey, 2.3, 7.5},
        {ColourScheme::SchemeB, slot::MenuItem, 9.0, 16.7},
    };
    for (const Row& row : rows) {
        const std::uint8_t attr = ColourTable(row.scheme)[row.slot];
        const auto [fg, bg] = terminalPair(attr);
        EXPECT_NEAR(contrast(kPc[attr & 15], kPc[attr >> 4]), row.pc, 0.05) << int(row.scheme) << "/" << row.slot;
        EXPECT_NEAR(contrast(kXterm[fg], kXterm[bg]), row.xterm, 0.05) << int(row.scheme) << "/" << row.slot;
    }
    for (ColourScheme scheme : {ColourScheme::Colour, ColourScheme::SchemeL, ColourScheme::SchemeB}) {
        const ColourTable table(scheme);
        std::map<std::pair<int, int>, std::uint8_t> seen;
        for (int s = 0; s < slot::Count; ++s) {
            const std::uint8_t attr = table[s];
            const auto pair = terminalPair(attr);
            ASSERT_TRUE(pair.first >= 0 && pair.second >= 0) << "slot " << s;
            const double pc = contrast(kPc[attr & 15], kPc[attr >> 4]);
            const double xterm = contrast(kXterm[pair.first], kXterm[pair.second]);
            EXPECT_GE(xterm + 1e-9, std::min(pc, 7.0)) << "scheme " << int(scheme) << " slot " << s;
            auto [at, fresh] = seen.emplace(pair, attr);
            EXPECT_TRUE(fresh || at->second == attr)
                << "scheme " << int(scheme) << ": " << int(attr) << " looks like " << int(at->second);
        }
    }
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

TEST(FrameEncoder, OtherCharacterSetsShowWhatTheyHave)
{
    // Lines, a shade, the backdrop's dot, a letter, the row arrow, the degree sign.
    const std::string cp437 = "\xc9\xcd\xbb\xb3\xc0\xc4\xd9\xb1\xfa\x82\x10\xf8";
    struct Case {
        const char* charset;
        bool lineDrawing;
        const char* shown;  // UTF-8
        const char* sent;   // the bytes of the characters, with the set selections
    } cases[] = {
        {"UTF-8", true, "╔═╗│└─┘▒·é►°", "╔═╗│└─┘▒·é►°"},
        // C and POSIX: ASCII, with the terminal's line drawing; double lines as single ones.
        {"ANSI_X3.4-1968", true, "┌─┐│└─┘▒·e>°", "\x1b(0lqkxmqja~\x1b(Be>\x1b(0f"},
        {"ANSI_X3.4-1968", false, "+=+|+-+#.e>o", "+=+|+-+#.e>o"},
        // ISO-8859-1 has the dot, the letter and the degree sign of its own.
        {"ISO-8859-1", true, "┌─┐│└─┘▒·é>°", "\x1b(0lqkxmqja\x1b(B\xb7\xe9>\xb0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charset);
        const TerminalCharset charset = TerminalCharset::named(c.charset, c.lineDrawing);
        FrameEncoder enc(ColourDepth::Colours16, "tql", charset);
        VtModel vt;
        vt.latin1 = !charset.isUtf8();
        vt.feed(enc.encode(Screen{}));
        Screen s;
        s.put(0, 0, cp437, 0x07);
        std::string change = enc.encode(s);
        vt.feed(change);
        std::string shown = vt.rowText(0);
        EXPECT_EQ(shown.substr(0, std::string(c.shown).size()), c.shown);
        EXPECT_NE(change.find(c.sent), std::string::npos) << testing::PrintToString(change);
        if (std::string(c.charset) == "ANSI_X3.4-1968") {
            for (char ch : change) EXPECT_LT(static_cast<unsigned char>(ch), 0x80u);
        }
        // The notice for a small terminal is plain text, whatever set was selected.
        enc.setTerminalSize({24, 80});
        vt.feed(enc.encode(s));
        EXPECT_FALSE(vt.lineDrawing);
    }
    // Keys of a set of one byte per character are read through its table.
    EXPECT_EQ((*TerminalCharset::named("ISO-8859-1").upperHalf())[0xE9 - 0x80], U'\u00E9');
    EXPECT_EQ((*TerminalCharset::named("ISO-8859-15").upperHalf())[0xA4 - 0x80], U'\u20AC');
    EXPECT_FALSE(TerminalCharset::named("ANSI_X3.4-1968").upperHalf());  // read as UTF-8
    EXPECT_FALSE(TerminalCharset::named("UTF-8").upperHalf());
    EXPECT_TRUE(TerminalCharset::named("utf8").isUtf8());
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
    EXPECT_EQ(narrow.rowText(1), "least 80 x 25; this one is    ");
    EXPECT_EQ(narrow.rowText(2), "30 x 25                       ");

    enc.setTerminalSize({30, 90});
    VtModel vt(30, 90);
    std::string full = enc.encode(s);
    EXPECT_NE(full.find("\x1b[2J"), std::string::npos);
    vt.feed(full);
    for (int r = 0; r < kRows; ++r) EXPECT_EQ(vt.rowText(r).substr(vt.rowText(r).size() - 10), std::string(10, ' '));
}

// Whatever the window, down to 20 x 5, the notice is there whole, its words
// wrapped at blanks within the width and never inside a size.
TEST(FrameEncoder, TheSmallTerminalNoticeFitsEveryWindowDownTo20By5)
{
    for (const char* program : {"tql", "tqlimport"})
        for (int rows = 5; rows <= 30; ++rows)
            for (int columns = 20; columns <= 100; ++columns) {
                if (rows >= kRows && columns >= kColumns) continue;
                FrameEncoder enc(ColourDepth::Colours256, program);
                enc.setTerminalSize({rows, columns});
                VtModel vt(rows, columns);
                vt.feed(enc.encode(dialogScreen()));
                std::string words;
                for (int r = 0; r < rows; ++r) {
                    std::string line = vt.rowText(r);
                    line.erase(line.find_last_not_of(' ') + 1);
                    if (line.empty()) continue;
                    EXPECT_FALSE(line.ends_with(" x") || line.starts_with("x ")) << line << " in " << columns;
                    if (!words.empty()) words += ' ';
                    words += line;
                }
                EXPECT_EQ(words, enc.smallTerminalNotice()) << program << " in " << columns << " x " << rows;
            }
}

}  // namespace
}  // namespace tql::tui
