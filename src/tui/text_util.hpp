#pragma once
// Small text helpers the screens share. Texts are CP437 bytes.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tql::tui {

// Word-wraps in place: blanks where a line would pass width become line feeds
// (existing line feeds stay; a word longer than width is not broken). Keeps at
// most capacity - 1 characters and returns the number of lines (0 for an empty text).
int wrapText(std::string& text, int width, std::size_t capacity);

// Cut to width and centred in width columns (the extra blank goes to the right).
std::string centred(std::string_view text, int width);
// Trailing blanks removed, then blanks in front up to width; cut to width.
std::string rightJustified(std::string_view text, int width);
// Leading blanks removed, then filled with blanks (or cut) to width.
std::string leftJustified(std::string_view text, int width);
// Padded with blanks or cut to exactly width characters.
std::string fitted(std::string_view text, int width);
std::string_view trimmed(std::string_view text);
// The items of a comma-separated list; empty items are skipped.
std::vector<std::string> splitChoices(std::string_view list);

}  // namespace tql::tui
