#include "tui/frame_encoder.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tql::tui {

namespace {

struct Rgb {
    int r, g, b;
};

// The standard VGA text-mode palette, in PC colour order.
constexpr Rgb kVga[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// PC colour numbers (blue is 1) to ANSI ones (red is 1).
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr Rgb xterm256Colour(int i)
{
    constexpr int levels[6] = {0, 95, 135, 175, 215, 255};
    if (i >= 232) {
        int v = 8 + 10 * (i - 232);
        return {v, v, v};
    }
    i -= 16;
    return {levels[i / 36], levels[(i / 6) % 6], levels[i % 6]};
}

// The nearest colour of the 256-colour cube and grey ramp. Indices 0..15 are
// left out: terminals theme them, and the VGA look would be lost.
constexpr int nearest256(Rgb c)
{
    int best = 16;
    long bestDistance = -1;
    for (int i = 16; i < 256; ++i) {
        Rgb x = xterm256Colour(i);
        long d = long(x.r - c.r) * (x.r - c.r) + long(x.g - c.g) * (x.g - c.g) + long(x.b - c.b) * (x.b - c.b);
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

constexpr std::array<int, 16> kVga256 = [] {
    std::array<int, 16> a{};
    for (int i = 0; i < 16; ++i) a[i] = nearest256(kVga[i]);
    return a;
}();

void appendNumber(std::string& out, int n)
{
    char digits[12];
    int len = 0;
    do {
        digits[len++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (len > 0) out += digits[--len];
}

// The pairs that read worse on xterm's default palette (what terminals that
// say they have 16 colours mostly show) than on the PC's, as the colour
// schemes use them: yellow or white on light grey (#E5E5E5 there: 1.2:1 where
// the PC gave 2.2:1) and on cyan. The light grey of the cursor bars stays, with
// dark text; the cyan of fields and menu items becomes dark grey. No two
// attributes of one scheme come to look alike (a cursor bar must differ from
// the items it moves over). Pairs that read at 7:1 or better on xterm (white on
// blue, the grid) keep their colours.
struct Override {
    std::uint8_t attr;
    std::uint8_t fg, bg;  // ANSI colour numbers, 8 to 15 bright
};
constexpr Override kXtermOverrides[] = {
    {0x3E, 11, 8},  // yellow on cyan: bright yellow on dark grey
    {0x3F, 15, 8},  // white on cyan: bright white on dark grey
    {0x7E, 0, 7},   // yellow on light grey: black on light grey
    {0x7F, 4, 7},   // white on light grey: blue on light grey
};

int ansi16(int pc) { return kPcToAnsi[pc & 7] + (pc & 8); }

int packed(Rgb c) { return (c.r << 16) | (c.g << 8) | c.b; }

// The colours a PC attribute is shown with at a depth: ANSI numbers (16),
// palette indices (256), packed RGB (true colour). Without colours a bright
// foreground shows as bold (1) and a light background as reverse video (1).
std::pair<int, int> coloursFor(std::uint8_t attr, ColourDepth depth)
{
    const int fg = attr & 0x0F, bg = attr >> 4;
    switch (depth) {
    case ColourDepth::Monochrome: return {(attr & 0x08) ? 1 : 0, (attr & 0x70) ? 1 : 0};
    case ColourDepth::Colours16:
        for (const Override& o : kXtermOverrides)
            if (o.attr == attr) return {o.fg, o.bg};
        return {ansi16(fg), ansi16(bg)};
    case ColourDepth::Colours16Vga: return {ansi16(fg), ansi16(bg)};
    case ColourDepth::Colours256: return {kVga256[fg], kVga256[bg]};
    case ColourDepth::TrueColour: return {packed(kVga[fg]), packed(kVga[bg])};
    }
    return {0, 0};
}

void appendColour(std::string& out, int colour, bool background, ColourDepth depth)
{
    switch (depth) {
    case ColourDepth::Colours16:
    case ColourDepth::Colours16Vga:
        appendNumber(out, (colour < 8 ? (background ? 40 : 30) : (background ? 100 - 8 : 90 - 8)) + colour);
        break;
    case ColourDepth::Colours256:
        out += background ? "48;5;" : "38;5;";
        appendNumber(out, colour);
        break;
    case ColourDepth::TrueColour:
        out += background ? "48;2;" : "38;2;";
        appendNumber(out, colour >> 16);
        out += ';';
        appendNumber(out, (colour >> 8) & 0xFF);
        out += ';';
        appendNumber(out, colour & 0xFF);
        break;
    case ColourDepth::Monochrome:
        break;
    }
}

void appendMono(std::string& out, std::pair<int, int> style)
{
    out += '0';
    if (style.first) out += ";1";
    if (style.second) out += ";7";
}

bool isBlank(std::uint8_t ch) { return ch == ' ' || ch == 0 || ch == 255; }

int digitCount(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

bool startsWith(const std::string& s, std::string_view prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

TerminalEnvironment TerminalEnvironment::fromProcess()
{
    TerminalEnvironment env;
    if (const char* t = std::getenv("TERM")) env.term = t;
    if (const char* c = std::getenv("COLORTERM")) env.colorTerm = c;
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v != nullptr && v[0] != '\0';
    };
    env.noColor = set("NO_COLOR");
    env.shows256 = set("XTERM_VERSION") || set("VTE_VERSION") || set("MLTERM") || set("KONSOLE_VERSION");
    env.charset = localeCharset();
    return env;
}

ColourDepth colourDepthFor(const TerminalEnvironment& env)
{
    const std::string& t = env.term;
    bool vtLike = t.size() > 2 && startsWith(t, "vt") && t[2] >= '0' && t[2] <= '9';
    bool mono = t.find("-mono") != std::string::npos || (t.size() > 2 && t.compare(t.size() - 2, 2, "-m") == 0);
    if (env.noColor || t.empty() || t == "dumb" || t == "unknown" || vtLike || mono) return ColourDepth::Monochrome;
    if (env.colorTerm == "truecolor" || env.colorTerm == "24bit" || t.find("-direct") != std::string::npos)
        return ColourDepth::TrueColour;
    if (t.find("256color") != std::string::npos) return ColourDepth::Colours256;
    if (t == "linux") return ColourDepth::Colours16Vga;
    return env.shows256 ? ColourDepth::Colours256 : ColourDepth::Colours16;
}

std::string sgrParameters(std::uint8_t attr, ColourDepth depth)
{
    std::string out;
    const auto [fg, bg] = coloursFor(attr, depth);
    if (depth == ColourDepth::Monochrome) {
        appendMono(out, {fg, bg});
        return out;
    }
    appendColour(out, fg, false, depth);
    out += ';';
    appendColour(out, bg, true, depth);
    return out;
}

FrameEncoder::FrameEncoder(ColourDepth depth, std::string programName, TerminalCharset charset)
    : depth_(depth), programName_(std::move(programName)), charset_(std::move(charset))
{
}

void FrameEncoder::setTerminalSize(TerminalSize size)
{
    if (size.rows == size_.rows && size.columns == size_.columns) return;
    size_ = size;
    valid_ = false;
    noticeShown_ = false;
}

std::string FrameEncoder::smallTerminalNotice() const
{
    return programName_ + " needs a terminal of at least " + std::to_string(kColumns) + " x " +
           std::to_string(kRows) + "; this one is " + std::to_string(size_.columns) + " x " +
           std::to_string(size_.rows);
}

void FrameEncoder::encode(const Screen& screen, std::string& out)
{
    if (terminalTooSmall()) {
        if (!noticeShown_) showNotice(out);
        return;
    }
    noticeShown_ = false;
    next_ = &screen;
    if (!valid_) {
        repaint(screen, out);
    } else {
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c)
                if (!(screen.at(r, c) == last_.at(r, c))) putCell(r, c, screen.at(r, c), out);
    }
    finishCursor(screen, out);
    last_ = screen;
    valid_ = true;
    next_ = nullptr;
}

void FrameEncoder::repaint(const Screen& screen, std::string& out)
{
    // Clear in the terminal's own colours, so that what lies beyond our 80 x 25
    // in a larger terminal is blank.
    out += "\x1b[0m\x1b[2J";
    // After the reset only the plain style of no colours is known. The
    // terminal's character set is known only while the program alone sets it.
    if (charset_.usesLineDrawing()) g0_ = kUnknown;
    pen_.reset();
    if (depth_ == ColourDepth::Monochrome) pen_ = penOf(0x07);
    row_ = column_ = kUnknown;
    cursorVisible_ = cursorShape_ = kUnknown;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) putCell(r, c, screen.at(r, c), out);
}

void FrameEncoder::showNotice(std::string& out)
{
    out += "\x1b[0m\x1b[?25l\x1b[2J";
    if (g0_ != kAscii) out += "\x1b(B";
    g0_ = kAscii;
    pen_.reset();
    row_ = column_ = kUnknown;
    cursorVisible_ = 0;
    valid_ = false;
    noticeShown_ = true;
    if (size_.columns < 1 || size_.rows < 1) return;
    // Word-wrapped to the width there is, a size ("80 x 25;") never split.
    std::vector<std::string> words;
    std::string notice = smallTerminalNotice();
    for (std::size_t at = 0; at < notice.size();) {
        const std::size_t end = std::min(notice.find(' ', at), notice.size());
        std::string word = notice.substr(at, end - at);
        if (!words.empty() && (word == "x" || words.back().ends_with(" x")))
            words.back() += " " + word;
        else if (!word.empty())
            words.push_back(std::move(word));
        at = end + 1;
    }
    const std::size_t width = static_cast<std::size_t>(size_.columns);
    std::vector<std::string> lines(1);
    for (const std::string& word : words) {
        if (!lines.back().empty() && lines.back().size() + 1 + word.size() > width) lines.emplace_back();
        if (!lines.back().empty()) lines.back() += ' ';
        lines.back() += word;
        // A word wider than the terminal goes on over as many lines as it takes.
        while (lines.back().size() > width) {
            std::string rest = lines.back().substr(width);
            lines.back().resize(width);
            lines.push_back(std::move(rest));
        }
    }
    for (int line = 0; line < size_.rows && line < static_cast<int>(lines.size()); ++line) {
        out += "\x1b[";
        appendNumber(out, line + 1);
        out += 'H';
        out += lines[static_cast<std::size_t>(line)];
    }
}

FrameEncoder::Pen FrameEncoder::penOf(std::uint8_t attr) const
{
    const auto [fg, bg] = coloursFor(attr, depth_);
    return {fg, bg};
}

bool FrameEncoder::penFits(const Cell& cell) const
{
    if (!pen_) return false;
    const Pen wanted = penOf(cell.attr);
    return wanted == *pen_ || (isBlank(cell.ch) && wanted.bg == pen_->bg);
}

void FrameEncoder::setPen(std::uint8_t attr, std::string& out)
{
    const Pen wanted = penOf(attr);
    out += "\x1b[";
    if (depth_ == ColourDepth::Monochrome) {
        appendMono(out, {wanted.fg, wanted.bg});
    } else {
        bool fg = !pen_ || pen_->fg != wanted.fg;
        bool bg = !pen_ || pen_->bg != wanted.bg;
        if (fg) appendColour(out, wanted.fg, false, depth_);
        if (fg && bg) out += ';';
        if (bg) appendColour(out, wanted.bg, true, depth_);
    }
    out += 'm';
    pen_ = wanted;
}

void FrameEncoder::putCell(int row, int column, const Cell& cell, std::string& out)
{
    moveTo(row, column, out);
    if (!penFits(cell)) setPen(cell.attr, out);
    appendGlyph(cell.ch, out);
    row_ = row;
    column_ = column + 1 >= kColumns ? kPastEdge : column + 1;
}

void FrameEncoder::appendGlyph(std::uint8_t ch, std::string& out)
{
    const TerminalCharset::Glyph& glyph = charset_.glyph(ch);
    const int set = glyph.lineDrawing ? kLineDrawing : kAscii;
    if (g0_ != set) {
        out += glyph.lineDrawing ? "\x1b(0" : "\x1b(B";
        g0_ = set;
    }
    out += glyph.bytes;
}

void FrameEncoder::moveTo(int row, int column, std::string& out)
{
    if (row_ == row && column_ == column) return;
    int cupCost = 4 + digitCount(row + 1) + (column > 0 ? 1 + digitCount(column + 1) : 0);
    bool sameRow = row_ == row && column_ != kUnknown;
    if (sameRow && column == 0) {
        out += '\r';
    } else if (sameRow && column_ != kPastEdge && column > column_) {
        // A short gap is cheaper to write again (the cells are the new frame's,
        // so this is always right) than to jump.
        int gap = column - column_;
        int jumpCost = std::min(cupCost, gap == 1 ? 3 : 3 + digitCount(gap));
        int bytes = 0;
        bool rewrite = true;
        for (int c = column_; c < column && rewrite; ++c) {
            const Cell& cell = next_->at(row, c);
            const TerminalCharset::Glyph& glyph = charset_.glyph(cell.ch);
            bytes += static_cast<int>(glyph.bytes.size());
            rewrite = penFits(cell) && bytes <= jumpCost && g0_ == (glyph.lineDrawing ? kLineDrawing : kAscii);
        }
        if (rewrite) {
            for (int c = column_; c < column; ++c) appendGlyph(next_->at(row, c).ch, out);
        } else if (jumpCost < cupCost) {
            out += "\x1b[";
            if (gap > 1) appendNumber(out, gap);
            out += 'C';
        } else {
            sameRow = false;
        }
    } else if (sameRow && column_ != kPastEdge) {
        int back = column_ - column;
        if ((back == 1 ? 3 : 3 + digitCount(back)) < cupCost) {
            out += "\x1b[";
            if (back > 1) appendNumber(out, back);
            out += 'D';
        } else {
            sameRow = false;
        }
    } else if (row_ != kUnknown && row == row_ + 1 && column == 0) {
        out += "\r\n";
        sameRow = true;
    } else {
        sameRow = false;
    }
    if (!sameRow) {
        out += "\x1b[";
        appendNumber(out, row + 1);
        if (column > 0) {
            out += ';';
            appendNumber(out, column + 1);
        }
        out += 'H';
    }
    row_ = row;
    column_ = column;
}

void FrameEncoder::finishCursor(const Screen& screen, std::string& out)
{
    const Cursor& cursor = screen.cursor;
    if (cursor.shape == CursorShape::Hidden || !Screen::contains(cursor.row, cursor.column)) {
        if (cursorVisible_ != 0) out += "\x1b[?25l";
        cursorVisible_ = 0;
        return;
    }
    moveTo(cursor.row, cursor.column, out);
    int shape = static_cast<int>(cursor.shape);
    if (cursorShape_ != shape) {
        // Blinking, as the PC's cursor did: a block while inserting, a line otherwise.
        out += cursor.shape == CursorShape::Block ? "\x1b[1 q" : "\x1b[3 q";
        cursorShape_ = shape;
    }
    if (cursorVisible_ != 1) out += "\x1b[?25h";
    cursorVisible_ = 1;
}

}  // namespace tql::tui
