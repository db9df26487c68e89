#include "tui/charset.hpp"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstdlib>

#include "tui/screen.hpp"

namespace tql::tui {

namespace {

// The nearest ASCII character of each CP437 character, for what neither the
// character set nor the line-drawing set can show.
constexpr std::string_view kAsciiLow = " oo*****#o#mfdd*><|!PS-|^v><L-^v";
constexpr std::string_view kAsciiHigh =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--\?\?!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "aBGpSsutFTOd8fen"
    "=+><()/~o..vn2# ";
static_assert(kAsciiLow.size() == 32 && kAsciiHigh.size() == 128);

// The DEC line-drawing character of the CP437 lines and corners 0xB3 to 0xDA
// (double lines become single ones).
constexpr std::string_view kDecLines =
    "xuuukkuxkjjjk"
    "mvwtqnttmlvwtqnv"
    "vwwmmllnnjl";
static_assert(kDecLines.size() == 0xDA - 0xB3 + 1);

char decCharacter(std::uint8_t c)
{
    if (c >= 0xB3 && c <= 0xDA) return kDecLines[c - 0xB3];
    switch (c) {
    case 0xB0: case 0xB1: case 0xB2: return 'a';  // shades: the checkerboard
    case 0x04: return '`';                          // diamond
    case 0x07: case 0xF9: case 0xFA: return '~';    // the dots
    case 0xF8: return 'f';                          // degree
    case 0xF1: return 'g';                          // plus or minus
    case 0xF3: return 'y';                          // less or equal
    case 0xF2: return 'z';                          // greater or equal
    case 0xE3: return '{';                          // pi
    case 0x9C: return '}';                          // pound
    default: return 0;
    }
}

char asciiCharacter(std::uint8_t c)
{
    if (c < 0x20) return kAsciiLow[c];
    if (c >= 0x80) return kAsciiHigh[c - 0x80];
    if (c == 0x7F) return '^';
    return static_cast<char>(c);
}

// One conversion descriptor, closed with the object.
class Converter {
public:
    Converter(const std::string& to, const std::string& from) : cd_(::iconv_open(to.c_str(), from.c_str())) {}
    ~Converter()
    {
        if (ok()) ::iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // The whole input converted, or nothing; incomplete is set when the input
    // is the start of a longer character.
    std::optional<std::string> convert(std::string_view input, bool* incomplete = nullptr)
    {
        ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string in(input);
        char out[32];
        char* inp = in.data();
        std::size_t inLeft = in.size();
        char* outp = out;
        std::size_t outLeft = sizeof out;
        std::size_t r = ::iconv(cd_, &inp, &inLeft, &outp, &outLeft);
        if (r == static_cast<std::size_t>(-1)) {
            if (incomplete) *incomplete = errno == EINVAL;
            return std::nullopt;
        }
        // A converter with state ends in its initial shift state.
        if (::iconv(cd_, nullptr, nullptr, &outp, &outLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
        // iconv may replace what it cannot convert and count it: that is no character.
        if (r != 0) return std::nullopt;
        return std::string(out, static_cast<std::size_t>(outp - out));
    }

private:
    iconv_t cd_;
};

}  // namespace

bool isUtf8Charset(std::string_view name)
{
    std::string n;
    for (char c : name)
        if (c != '-' && c != '_') n += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return n == "UTF8";
}

std::string localeCharset()
{
    if (locale_t here = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr))) {
        std::string set = ::nl_langinfo_l(CODESET, here);
        ::freelocale(here);
        return set;
    }
    // Not installed here: the set its name gives, else what the C library
    // falls back to.
    const char* name = nullptr;
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* v = std::getenv(variable);
        if (v && *v) {
            name = v;
            break;
        }
    }
    std::string_view n = name ? name : "";
    const std::size_t dot = n.find('.');
    if (dot == std::string_view::npos) return "ANSI_X3.4-1968";
    std::string_view set = n.substr(dot + 1);
    set = set.substr(0, set.find('@'));
    if (isUtf8Charset(set)) return "UTF-8";
    return std::string(set);
}

TerminalCharset TerminalCharset::utf8()
{
    TerminalCharset c;
    for (int i = 0; i < 256; ++i)
        c.glyphs_[static_cast<std::size_t>(i)].bytes = cp437ToUtf8(std::string(1, static_cast<char>(i)));
    return c;
}

TerminalCharset TerminalCharset::named(std::string_view name, bool lineDrawing)
{
    if (isUtf8Charset(name)) return utf8();
    TerminalCharset c;
    c.utf8_ = false;
    const std::string set(name);
    Converter out(set, "UTF-32LE");
    for (int i = 0; i < 256; ++i) {
        const auto ch = static_cast<std::uint8_t>(i);
        Glyph& g = c.glyphs_[static_cast<std::size_t>(i)];
        const char32_t u = cp437ToUnicode(ch);
        if (u < 0x80) {
            g.bytes = std::string(1, static_cast<char>(u));
            continue;
        }
        if (out.ok()) {
            const char utf32[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                                   static_cast<char>((u >> 16) & 0xFF), 0};
            if (auto bytes = out.convert(std::string_view(utf32, 4)); bytes && !bytes->empty()) {
                g.bytes = *bytes;
                continue;
            }
        }
        if (char dec = lineDrawing ? decCharacter(ch) : 0) {
            g.bytes = std::string(1, dec);
            g.lineDrawing = true;
            c.usesLineDrawing_ = true;
            continue;
        }
        g.bytes = std::string(1, asciiCharacter(ch));
    }

    // Keys: a set of one byte per character is read through a table; any other
    // (ASCII above all, whose terminal is mostly a UTF-8 one) as UTF-8.
    Converter in("UTF-32LE", set);
    if (!in.ok()) return c;
    std::array<char32_t, 128> upper{};
    bool any = false;
    for (int b = 0x80; b < 0x100; ++b) {
        bool incomplete = false;
        auto u = in.convert(std::string(1, static_cast<char>(b)), &incomplete);
        if (incomplete) return c;  // a set of several bytes per character
        if (!u || u->size() != 4) continue;
        const char32_t code = static_cast<unsigned char>((*u)[0]) | (static_cast<unsigned char>((*u)[1]) << 8) |
                              (static_cast<unsigned char>((*u)[2]) << 16);
        if (code < 0xA0) continue;  // C1 controls are no keys
        upper[static_cast<std::size_t>(b - 0x80)] = code;
        any = true;
    }
    if (any) c.upperHalf_ = upper;
    return c;
}

}  // namespace tql::tui
