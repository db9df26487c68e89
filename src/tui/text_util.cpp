/*
 * Fits blank-separated byte strings into fixed-width screen columns by wrapping, padding, cutting,
 * trimming and splitting at commas. The functions share no state, count one byte as one column and
 * treat only the space character as blank. wrapText alone changes its argument; the others build
 * new strings, except trimmed, whose view points into the caller's bytes and is valid only as long
 * as they are.
 */
#include "tui/text_util.hpp"

#include <algorithm>

namespace tql::tui {

int wrapText(std::string& text, int width, std::size_t capacity)
{
    // Must come first: with a capacity of 0, capacity - 1 would wrap round to a huge limit.
    if (capacity == 0) {
        text.clear();
        return 0;
    }
    if (text.size() > capacity - 1) text.resize(capacity - 1);
    if (text.empty()) return 0;
    const std::size_t w = static_cast<std::size_t>(std::max(width, 1));
    int lines = 1;
    std::size_t lineStart = 0;
    std::size_t lastBlank = std::string::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\n') {
            ++lines;
            lineStart = i + 1;
            lastBlank = std::string::npos;
            continue;
        }
        // With width 5, "ab cd ef" reaches the blank at index 5 after five characters and splits
        // into "ab cd" and "ef". A word longer than width also ends here, at the first blank after
        // it.
        if (i - lineStart >= w && c == ' ') {
            // The line is exactly full: the blank after it is the break.
            text[i] = '\n';
            ++lines;
            lineStart = i + 1;
            lastBlank = std::string::npos;
            continue;
        }
        // With width 5, "abc def" is full at the e (index 5): the blank at index 3 becomes the
        // line feed and the new line starts at 4. One byte replaces another, so the length and i
        // stay valid.
        if (i - lineStart >= w && lastBlank != std::string::npos) {
            // The line is full: break at its last blank and carry on from there.
            text[lastBlank] = '\n';
            ++lines;
            lineStart = lastBlank + 1;
            lastBlank = std::string::npos;
            for (std::size_t j = lineStart; j < i; ++j)
                if (text[j] == ' ') lastBlank = j;
        }
        if (c == ' ') lastBlank = i;
    }
    return lines;
}

std::string centred(std::string_view text, int width)
{
    if (width <= 0) return {};
    std::string_view t = text.substr(0, static_cast<std::size_t>(width));
    // Four characters in width 7 leave 3 blanks: 1 in front, 2 behind.
    std::size_t left = (static_cast<std::size_t>(width) - t.size()) / 2;
    std::string out(left, ' ');
    out += t;
    out.resize(static_cast<std::size_t>(width), ' ');
    return out;
}

std::string rightJustified(std::string_view text, int width)
{
    if (width <= 0) return {};
    std::size_t end = text.find_last_not_of(' ');
    std::string_view t = end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
    auto w = static_cast<std::size_t>(width);
    // A text that is too long loses its end: "12345" in 3 columns gives "123".
    if (t.size() >= w) return std::string(t.substr(0, w));
    return std::string(w - t.size(), ' ') + std::string(t);
}

std::string leftJustified(std::string_view text, int width)
{
    std::size_t start = text.find_first_not_of(' ');
    return fitted(start == std::string_view::npos ? std::string_view{} : text.substr(start), width);
}

std::string fitted(std::string_view text, int width)
{
    if (width <= 0) return {};
    std::string out(text.substr(0, static_cast<std::size_t>(width)));
    out.resize(static_cast<std::size_t>(width), ' ');
    return out;
}

std::string_view trimmed(std::string_view text)
{
    std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return {};
    std::size_t end = text.find_last_not_of(' ');
    return text.substr(start, end - start + 1);
}

std::vector<std::string> splitChoices(std::string_view list)
{
    std::vector<std::string> items;
    std::size_t start = 0;
    // After a trailing comma start equals the size; the empty rest is skipped and the loop ends.
    while (start <= list.size()) {
        std::size_t comma = list.find(',', start);
        std::size_t end = comma == std::string_view::npos ? list.size() : comma;
        // Blanks around an item are kept: "a, b" gives "a" and " b".
        if (end > start) items.emplace_back(list.substr(start, end - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return items;
}

}  // namespace tql::tui
