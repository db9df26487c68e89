#pragma once
// The character set the terminal speaks, as the locale names it (LC_ALL,
// LC_CTYPE, LANG): how each CP437 character goes out, and how the bytes of a
// key come in. UTF-8 shows every CP437 character. Another set shows what it
// has of them; the lines and shades it lacks are drawn with the terminal's
// DEC line-drawing set (double lines as single ones), and the rest with the
// nearest ASCII character.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tql::tui {

// The locale's character set ("UTF-8", "ISO-8859-1", "ANSI_X3.4-1968" for C and
// POSIX...), read without changing the program's own locale. A locale that is
// not installed is judged by its name ("de_DE.ISO-8859-1").
std::string localeCharset();
// True for the names of UTF-8 ("UTF-8", "utf8", ...).
bool isUtf8Charset(std::string_view name);

class TerminalCharset {
public:
    // How one CP437 character is shown: the bytes, and whether they are in the
    // DEC line-drawing set (selected with ESC ( 0, left with ESC ( B).
    struct Glyph {
        std::string bytes;
        bool lineDrawing = false;
    };

    static TerminalCharset utf8();
    // A set by its name; lineDrawing: the terminal has the DEC line-drawing set.
    // A name the system does not know is taken as ASCII.
    static TerminalCharset named(std::string_view name, bool lineDrawing = true);

    bool isUtf8() const { return utf8_; }
    const Glyph& glyph(std::uint8_t cp437) const { return glyphs_[cp437]; }
    // True when some character goes out in the DEC line-drawing set.
    bool usesLineDrawing() const { return usesLineDrawing_; }
    // For a set of one byte per character: what the bytes 128 to 255 stand for
    // (0 for none). Without it, such bytes are read as UTF-8.
    const std::optional<std::array<char32_t, 128>>& upperHalf() const { return upperHalf_; }

private:
    TerminalCharset() = default;

    bool utf8_ = true;
    bool usesLineDrawing_ = false;
    std::array<Glyph, 256> glyphs_{};
    std::optional<std::array<char32_t, 128>> upperHalf_;
};

}  // namespace tql::tui
