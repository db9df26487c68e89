#include "tui/frame_encoder.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>
#include <utility>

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

void appendColour(std::string& out, int colour, bool background, ColourDepth depth)
{
    switch (depth) {
    case ColourDepth::Colours16: {
        int base = colour < 8 ? (background ? 40 : 30) : (background ? 100 : 90);
        appendNumber(out, base + kPcToAnsi[colour & 7]);
        break;
    }
    case ColourDepth::Colours256:
        out += background ? "48;5;" : "38;5;";
        appendNumber(out, kVga256[colour]);
        break;
    case ColourDepth::TrueColour:
        out += background ? "48;2;" : "38;2;";
        appendNumber(out, kVga[colour].r);
        out += ';';
        appendNumber(out, kVga[colour].g);
        out += ';';
        appendNumber(out, kVga[colour].b);
        break;
    case ColourDepth::Monochrome:
        break;
    }
}

// Without colours: a light background shows as reverse video, a bright
// foreground as bold.
constexpr int kMonoBold = 1;
constexpr int kMonoReverse = 2;
int monoStyle(std::uint8_t attr) { return ((attr & 0x70) ? kMonoReverse : 0) | ((attr & 0x08) ? kMonoBold : 0); }

void appendMono(std::string& out, int style)
{
    out += '0';
    if (style & kMonoBold) out += ";1";
    if (style & kMonoReverse) out += ";7";
}

bool isBlank(std::uint8_t ch) { return ch == ' ' || ch == 0 || ch == 255; }

const std::array<std::string, 256>& utf8Table()
{
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> t;
        for (int i = 0; i < 256; ++i) t[i] = cp437ToUtf8(std::string(1, static_cast<char>(i)));
        return t;
    }();
    return table;
}

int digitCount(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

bool startsWith(const std::string& s, std::string_view prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

TerminalEnvironment TerminalEnvironment::fromProcess()
{
    TerminalEnvironment env;
    if (const char* t = std::getenv("TERM")) env.term = t;
    if (const char* c = std::getenv("COLORTERM")) env.colorTerm = c;
    const char* nc = std::getenv("NO_COLOR");
    env.noColor = nc != nullptr && nc[0] != '\0';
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
    return ColourDepth::Colours16;
}

std::string sgrParameters(std::uint8_t attr, ColourDepth depth)
{
    std::string out;
    if (depth == ColourDepth::Monochrome) {
        appendMono(out, monoStyle(attr));
        return out;
    }
    appendColour(out, attr & 0x0F, false, depth);
    out += ';';
    appendColour(out, attr >> 4, true, depth);
    return out;
}

FrameEncoder::FrameEncoder(ColourDepth depth, std::string programName)
    : depth_(depth), programName_(std::move(programName))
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
    pen_ = depth_ == ColourDepth::Monochrome ? monoStyle(0x07) : kUnknown;
    penAttr_ = 0x07;
    row_ = column_ = kUnknown;
    cursorVisible_ = cursorShape_ = kUnknown;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) putCell(r, c, screen.at(r, c), out);
}

void FrameEncoder::showNotice(std::string& out)
{
    out += "\x1b[0m\x1b[?25l\x1b[2J";
    pen_ = kUnknown;
    row_ = column_ = kUnknown;
    cursorVisible_ = 0;
    valid_ = false;
    noticeShown_ = true;
    if (size_.columns < 1 || size_.rows < 1) return;
    // Word-wrapped to the width there is.
    std::string notice = smallTerminalNotice();
    std::size_t width = static_cast<std::size_t>(size_.columns);
    int line = 0;
    std::size_t at = 0;
    while (at < notice.size() && line < size_.rows) {
        std::size_t len = std::min(width, notice.size() - at);
        if (at + len < notice.size()) {
            std::size_t space = notice.rfind(' ', at + len);
            if (space != std::string::npos && space > at) len = space - at;
        }
        out += "\x1b[";
        appendNumber(out, ++line);
        out += 'H';
        out.append(notice, at, len);
        at += len;
        while (at < notice.size() && notice[at] == ' ') ++at;
    }
}

int FrameEncoder::penKey(std::uint8_t attr) const
{
    return depth_ == ColourDepth::Monochrome ? monoStyle(attr) : attr;
}

bool FrameEncoder::penFits(const Cell& cell) const
{
    if (pen_ == kUnknown) return false;
    if (pen_ == penKey(cell.attr)) return true;
    if (!isBlank(cell.ch)) return false;
    if (depth_ == ColourDepth::Monochrome) return (pen_ & kMonoReverse) == (monoStyle(cell.attr) & kMonoReverse);
    return (penAttr_ >> 4) == (cell.attr >> 4);
}

void FrameEncoder::setPen(std::uint8_t attr, std::string& out)
{
    int key = penKey(attr);
    out += "\x1b[";
    if (depth_ == ColourDepth::Monochrome) {
        appendMono(out, key);
    } else {
        bool fg = pen_ == kUnknown || (penAttr_ & 0x0F) != (attr & 0x0F);
        bool bg = pen_ == kUnknown || (penAttr_ >> 4) != (attr >> 4);
        if (fg) appendColour(out, attr & 0x0F, false, depth_);
        if (fg && bg) out += ';';
        if (bg) appendColour(out, attr >> 4, true, depth_);
    }
    out += 'm';
    pen_ = key;
    penAttr_ = attr;
}

void FrameEncoder::putCell(int row, int column, const Cell& cell, std::string& out)
{
    moveTo(row, column, out);
    if (!penFits(cell)) setPen(cell.attr, out);
    out += utf8Table()[cell.ch];
    row_ = row;
    column_ = column + 1 >= kColumns ? kPastEdge : column + 1;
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
            bytes += static_cast<int>(utf8Table()[cell.ch].size());
            rewrite = penFits(cell) && bytes <= jumpCost;
        }
        if (rewrite) {
            for (int c = column_; c < column; ++c) out += utf8Table()[next_->at(row, c).ch];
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
