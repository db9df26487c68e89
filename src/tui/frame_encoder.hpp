#pragma once
// From the frame the terminal shows to the next one: the bytes to send. Only
// the cells that changed are written, the cursor is moved only where the output
// does not already stand, and the colour only when the attribute changes. CP437
// goes out in the terminal's character set (UTF-8 unless the locale says
// otherwise), PC attributes as SGR colours of the depth the terminal has.

#include <cstdint>
#include <optional>
#include <string>

#include "tui/charset.hpp"
#include "tui/screen.hpp"
#include "tui/terminal.hpp"

namespace tql::tui {

enum class ColourDepth : std::uint8_t {
    Monochrome,    // no colours: bold and reverse video only
    Colours16,     // 16 colours of a palette like xterm's: some pairs are given
                   // other colours, to read at least as well as on the PC
    Colours16Vga,  // 16 colours of the PC's own palette (the Linux console)
    Colours256,
    TrueColour,
};

// What the environment says about the terminal.
struct TerminalEnvironment {
    std::string term;       // TERM
    std::string colorTerm;  // COLORTERM
    bool noColor = false;   // NO_COLOR set to something
    // Set by emulators that show 256 colours whatever TERM says: XTERM_VERSION
    // (xterm), VTE_VERSION (GNOME Terminal and the other VTE terminals), MLTERM,
    // KONSOLE_VERSION.
    bool shows256 = false;
    // The locale's character set (localeCharset()).
    std::string charset = "UTF-8";

    static TerminalEnvironment fromProcess();
};

// NO_COLOR, or a TERM without colours (empty, dumb, vt100 and its kin, *-mono):
// Monochrome. COLORTERM truecolor or 24bit, or a *-direct TERM: TrueColour.
// A TERM naming 256color, or an emulator known to show them: Colours256. The
// Linux console: Colours16Vga. Any other: Colours16.
ColourDepth colourDepthFor(const TerminalEnvironment& env);

// The SGR parameters for a PC attribute at a depth ("38;5;231;48;5;19"), with
// the standard VGA palette; for tests and the curious.
std::string sgrParameters(std::uint8_t attr, ColourDepth depth);

class FrameEncoder {
public:
    explicit FrameEncoder(ColourDepth depth = ColourDepth::Colours256, std::string programName = "tql",
                          TerminalCharset charset = TerminalCharset::utf8());

    // Appends to out the bytes that turn what the terminal shows into the screen.
    void encode(const Screen& screen, std::string& out);
    std::string encode(const Screen& screen)
    {
        std::string out;
        encode(screen, out);
        return out;
    }

    // The next frame clears the terminal and is sent whole.
    void invalidate() { valid_ = false; }
    // The terminal's size; a change repaints fully. While it is smaller than the
    // screen, a notice saying so is shown instead.
    void setTerminalSize(TerminalSize size);
    bool terminalTooSmall() const { return size_.rows < kRows || size_.columns < kColumns; }
    ColourDepth depth() const { return depth_; }

    // The notice for a terminal too small ("tql needs a terminal of at least 80 x 25; ...").
    std::string smallTerminalNotice() const;

private:
    static constexpr int kUnknown = -1;
    static constexpr int kPastEdge = kColumns;  // after the last column: only CR moves from here

    void showNotice(std::string& out);
    void repaint(const Screen& screen, std::string& out);
    void putCell(int row, int column, const Cell& cell, std::string& out);
    // The character, after selecting the DEC line-drawing set or leaving it.
    void appendGlyph(std::uint8_t ch, std::string& out);
    void moveTo(int row, int column, std::string& out);
    void setPen(std::uint8_t attr, std::string& out);
    // True when a cell can be written with the pen as it is (a blank needs only
    // the background to match).
    bool penFits(const Cell& cell) const;
    void finishCursor(const Screen& screen, std::string& out);

    ColourDepth depth_;
    std::string programName_;
    TerminalCharset charset_;
    static constexpr int kAscii = 0;
    static constexpr int kLineDrawing = 1;
    int g0_ = kAscii;  // the character set the terminal writes with
    TerminalSize size_{};
    Screen last_;
    const Screen* next_ = nullptr;  // the frame being encoded
    bool valid_ = false;
    bool noticeShown_ = false;
    // The colours the terminal writes with, as it shows them (for Monochrome:
    // bold and reverse); unknown after a reset to the terminal's own colours.
    struct Pen {
        int fg;
        int bg;
        bool operator==(const Pen&) const = default;
    };
    Pen penOf(std::uint8_t attr) const;
    std::optional<Pen> pen_;
    int row_ = kUnknown;
    int column_ = kUnknown;
    int cursorVisible_ = kUnknown;
    int cursorShape_ = kUnknown;
};

}  // namespace tql::tui
