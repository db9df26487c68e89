#pragma once
// Small text helpers shared by every layer that works with the gradebook's
// fixed-width texts.

#include <string>
#include <string_view>

#include "platform/clock.hpp"

namespace tql::core {

// A text counts as blank when it has no character other than a blank before its
// end (or its first NUL). These two look at the first 20 and the first 2000
// characters only.
bool isNonBlank20(std::string_view text);
bool isBlank2000(std::string_view text);

// The white space that scanf's conversions skip (the C locale's isspace).
constexpr bool isScanSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The text up to its first NUL.
std::string_view cString(std::string_view bytes);

// Leading and trailing blanks removed.
std::string_view trimBlanks(std::string_view text);
// Trailing blanks removed, then leading blanks added up to width (longer texts
// are kept whole).
std::string rightJustify(std::string_view text, std::size_t width);

// "%2d/%2d/%2.2d": month, day and the year's last two digits. (Years since
// 1900 gave "126" for 2026, nine characters, which a column's 8-character date
// cut to "12/21/12", a date in 2012.)
std::string dateText(const platform::LocalTime& t);
// "%2d:%2.2da" for hours 0..11, "%2d:%2.2dp" for 12 and, with the hour less 12, 13..23.
std::string timeText(const platform::LocalTime& t);

// A path that fits width characters: whole, else "..." and its end (the file's
// name is what tells most).
std::string shortPath(std::string_view path, std::size_t width);

// printf into a std::string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tql::core
