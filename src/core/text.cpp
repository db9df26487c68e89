/*
 * Cuts, pads and formats short texts for fixed-width fields and displays. The functions keep no
 * state; those returning a view point into the caller's bytes, which must outlive it, while the
 * others build a new string.
 */
#include "core/text.hpp"

#include <cstdarg>
#include <cstdio>

namespace tql::core {

namespace {

// The limit is applied before the NUL search, so nothing beyond it is examined. Empty text is
// blank; a tab is not.
bool blankWithin(std::string_view text, std::size_t limit)
{
    text = cString(text.substr(0, std::min(text.size(), limit)));
    return text.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace

bool isNonBlank20(std::string_view text) { return !blankWithin(text, 20); }
bool isBlank2000(std::string_view text) { return blankWithin(text, 2000); }

std::string_view cString(std::string_view bytes)
{
    auto nul = bytes.find('\0');
    return nul == std::string_view::npos ? bytes : bytes.substr(0, nul);
}

std::string_view trimBlanks(std::string_view text)
{
    auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// "85  " at width 6 becomes "    85", and an all-blank text becomes width blanks.
std::string rightJustify(std::string_view text, std::size_t width)
{
    auto last = text.find_last_not_of(' ');
    text = last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
    if (text.size() >= width) return std::string(text);
    return std::string(width - text.size(), ' ') + std::string(text);
}

std::string dateText(const platform::LocalTime& t)
{
    return format("%2d/%2d/%2.2d", t.month, t.day, (t.year - 1900) % 100);
}

std::string timeText(const platform::LocalTime& t)
{
    // Noon to one o'clock is afternoon: 12:30p, not 12:30a.
    if (t.hour < 12) return format("%2d:%2.2da", t.hour, t.minute);
    return format("%2d:%2.2dp", t.hour == 12 ? 12 : t.hour - 12, t.minute);
}

std::string format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    va_list copy;
    // The measuring call uses up its argument list, so it gets a copy and the writing call keeps
    // the original.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string out(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(out.data(), out.size() + 1, fmt, args);
    va_end(args);
    return out;
}

std::string shortPath(std::string_view path, std::size_t width)
{
    if (path.size() <= width) return std::string(path);
    // With no room for the dots and a character, only the path's end is kept.
    if (width <= 3) return std::string(path.substr(path.size() - width));
    return "..." + std::string(path.substr(path.size() - (width - 3)));
}

}  // namespace tql::core
