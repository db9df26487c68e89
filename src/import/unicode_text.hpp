#pragma once
// Unicode text as the import takes it in: each character (UTF-8 is read with
// tui::readUtf8) put into code page 437, the gradebook's character set.

#include <optional>
#include <string_view>

namespace tql::import {

// The combining accents (U+0300..U+036F): with the letter before them they make
// one character.
inline bool isCombiningMark(char32_t u) { return u >= 0x300 && u <= 0x36F; }

// The CP437 byte of a character CP437 shows as itself: printable ASCII and the
// letters and signs of 128..255. -1 for the rest, the control characters among
// them (CP437's pictures for 1..31 would be control bytes in a gradebook). A
// no-break space is a blank, not CP437's 255: every later step (trimming,
// blank records) knows only the blank.
int printableCp437(char32_t u);

// The CP437 letter made of a letter and a combining accent ('e' and U+0301 give
// 0x82, é), or -1 when CP437 has none.
int composedCp437(char base, char32_t mark);

// For a character CP437 lacks, the plain letters nearest to it, in CP437 bytes:
// "l" for ł, "A" for Ā, "OE" for Œ, "'" for a curly quote, "" for a character
// that takes no room (a soft hyphen, a zero-width space). nullopt when there is
// none (a letter of another script).
std::optional<std::string_view> nearestCp437(char32_t u);

// The same in one character, for a text whose columns count: the first letter
// or digit of the nearest letters ('O' for \u0152, 'C' for the copyright
// sign), else their first character; nullopt when there are none or they take
// no room.
std::optional<char> nearestCp437Character(char32_t u);

}  // namespace tql::import
