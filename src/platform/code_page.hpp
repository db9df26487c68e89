#pragma once
// Code page 437, the PC's character set, which the gradebook files, the
// screen and the printer all use; and UTF-8, what the terminal, the class
// lists and the CSV files of today speak. Every layer converts between them
// through these few functions.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tql::platform {

// CP437 <-> Unicode. The control codes are their glyphs, as the PC's text
// mode draws them (a NUL is a blank).
char32_t cp437ToUnicode(std::uint8_t c);
// The CP437 byte of a Unicode character, or -1 when it has none.
int unicodeToCp437(char32_t u);
std::string cp437ToUtf8(std::string_view cp437);

// UTF-8, read and written the one way for keys, files and the console. A
// character is well-formed UTF-8: no overlong forms, no surrogates, nothing
// above U+10FFFF.
struct Utf8Char {
    enum Status : std::uint8_t { Ok, NeedMore, Invalid } status;
    char32_t code = 0;
    // Ok: the character's bytes. NeedMore (the bytes end inside a character): 1.
    // Invalid: the bytes to pass over, up to where a character may start.
    std::size_t length = 1;
};
// The character that starts at bytes[at] (at < bytes.size()).
Utf8Char readUtf8(std::string_view bytes, std::size_t at);
void appendUtf8(std::string& out, char32_t u);

}  // namespace tql::platform
