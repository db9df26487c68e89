#pragma once
// Whole-window pictures: a part of the screen as a test expects to see it, its
// text and its colours, compared cell by cell.
//
//   EXPECT_PICTURE(*frame, (testing::Picture{
//       .row = 3, .column = 25,
//       .text = {
//           "┌─[ Delete Column ]─┐  ",
//           "│ number:  1        │  ",
//           "└───────────────────┘  ",
//           "                       ",
//       },
//       .colours = {
//           "ddddddddddddddddddddd..",
//           "ddddddddddcccddddddddss",
//           "dddddddddddddddddddddss",
//           "..sssssssssssssssssssss",
//       }}));
//
// The text is UTF-8, each CP437 character as the PC showed it (a NUL shows as
// a blank); the colour map has the text's shape, one letter per cell naming
// its attribute in the legend (kColourLegend unless the picture names
// another). When the screen differs, the message shows the rows that differ,
// expected above actual with a caret under each cell that differs, then the
// picture the screen shows there, ready to paste.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tui/screen.hpp"

namespace tql::testing {

struct ColourLetter {
    char letter;
    std::uint8_t attr;
    const char* what;
};
using Legend = std::vector<ColourLetter>;

// The attributes of the colour scheme (the default), one letter each.
inline const Legend& colourLegend()
{
    static const Legend legend = {
        {'.', 0x07, "the bare screen"},
        {'d', 0x30, "dialog: its text, labels and frame; a pull-down"},
        {'f', 0x3F, "field; menu bar item"},
        {'c', 0x7E, "field or button under the cursor; grid cell under the cursor"},
        {'b', 0x03, "button; the backdrop"},
        {'s', 0x08, "shadow"},
        {'g', 0x1F, "grid cell"},
        {'G', 0x17, "grid background and frame"},
        {'m', 0x7F, "menu item under the cursor"},
        {'h', 0x3E, "menu hot key; alert on the status line"},
        {'i', 0x31, "status line; inactive menu item"},
    };
    return legend;
}

// The attributes of SchemeB (the two-colour display).
inline const Legend& monochromeLegend()
{
    static const Legend legend = {
        {'.', 0x07, "the bare screen; shadow"},
        {'d', 0x70, "dialog, field, button"},
        {'c', 0x0F, "field or button under the cursor"},
        {'k', 0x00, "the backdrop"},
    };
    return legend;
}

struct Picture {
    // The screen cell of the picture's top-left corner.
    int row = 0;
    int column = 0;
    std::vector<std::string> text;
    std::vector<std::string> colours;
    const Legend* legend = nullptr;
};

namespace picture_detail {

inline std::u32string decode(std::string_view utf8)
{
    std::u32string out;
    for (std::size_t at = 0; at < utf8.size();) {
        const tui::Utf8Char c = tui::readUtf8(utf8, at);
        out += c.status == tui::Utf8Char::Ok ? c.code : U'\uFFFD';
        at += c.length;
    }
    return out;
}

inline std::string encode(std::u32string_view text)
{
    std::string out;
    for (char32_t c : text) tui::appendUtf8(out, c);
    return out;
}

inline char letterOf(const Legend& legend, std::uint8_t attr)
{
    for (const ColourLetter& c : legend)
        if (c.attr == attr) return c.letter;
    return '?';
}

inline const ColourLetter* colourOf(const Legend& legend, char letter)
{
    for (const ColourLetter& c : legend)
        if (c.letter == letter) return &c;
    return nullptr;
}

inline std::string hex(std::uint8_t attr)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return std::string("0x") + kDigits[attr >> 4] + kDigits[attr & 15];
}

// A string literal of C++ source holding the row.
inline std::string quoted(std::string_view row)
{
    std::string out = "\"";
    for (char c : row) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace picture_detail

// The picture of rows x columns cells from (row, column) of the screen.
inline Picture pictureOf(const tui::Screen& screen, int row, int column, int rows, int columns,
                         const Legend& legend = colourLegend())
{
    Picture p{row, column, {}, {}, &legend};
    for (int r = row; r < row + rows; ++r) {
        std::u32string text;
        std::string colours;
        for (int c = column; c < column + columns; ++c) {
            const tui::Cell cell = tui::Screen::contains(r, c) ? screen.at(r, c) : tui::Cell{' ', 0x07};
            text += tui::cp437ToUnicode(cell.ch);
            colours += picture_detail::letterOf(legend, cell.attr);
        }
        p.text.push_back(picture_detail::encode(text));
        p.colours.push_back(std::move(colours));
    }
    return p;
}

// The picture as C++ source, to paste into a test.
inline std::string pictureSource(const Picture& p)
{
    std::ostringstream out;
    out << "testing::Picture{\n    .row = " << p.row << ", .column = " << p.column << ",\n    .text = {\n";
    for (const std::string& r : p.text) out << "        " << picture_detail::quoted(r) << ",\n";
    out << "    },\n    .colours = {\n";
    for (const std::string& r : p.colours) out << "        " << picture_detail::quoted(r) << ",\n";
    out << "    }}\n";
    return out.str();
}

// gtest's predicate format: the screen shows the picture at its place.
inline ::testing::AssertionResult showsPicture(const char* screenText, const char*, const tui::Screen& screen,
                                               const Picture& expected)
{
    using picture_detail::decode;
    const Legend& legend = expected.legend ? *expected.legend : colourLegend();
    const std::size_t rows = expected.text.size();
    std::vector<std::u32string> text;
    for (const std::string& r : expected.text) text.push_back(decode(r));
    const std::size_t columns = text.empty() ? 0 : text.front().size();

    auto malformed = [&](const std::string& why) {
        return ::testing::AssertionFailure() << "the expected picture is no picture: " << why;
    };
    if (rows == 0 || columns == 0) return malformed("it has no cells");
    if (expected.colours.size() != rows) return malformed("its colour map has another number of rows");
    for (std::size_t r = 0; r < rows; ++r) {
        if (text[r].size() != columns)
            return malformed("text row " + std::to_string(r) + " has " + std::to_string(text[r].size()) +
                             " cells, the first " + std::to_string(columns));
        if (expected.colours[r].size() != columns)
            return malformed("colour row " + std::to_string(r) + " has " + std::to_string(expected.colours[r].size()) +
                             " cells, the text " + std::to_string(columns));
        for (char letter : expected.colours[r])
            if (!picture_detail::colourOf(legend, letter))
                return malformed(std::string("the letter '") + letter + "' is not in the legend");
    }

    const Picture actual = pictureOf(screen, expected.row, expected.column, static_cast<int>(rows),
                                     static_cast<int>(columns), legend);
    std::ostringstream textDiff, colourDiff, unknown;
    bool same = true;
    for (std::size_t r = 0; r < rows; ++r) {
        const int screenRow = expected.row + static_cast<int>(r);
        const std::u32string shown = decode(actual.text[r]);
        std::string textCarets, colourCarets;
        for (std::size_t c = 0; c < columns; ++c) {
            const int screenColumn = expected.column + static_cast<int>(c);
            const std::uint8_t attr = tui::Screen::contains(screenRow, screenColumn)
                                          ? screen.at(screenRow, screenColumn).attr
                                          : std::uint8_t{0x07};
            textCarets += shown[c] == text[r][c] ? ' ' : '^';
            colourCarets += picture_detail::colourOf(legend, expected.colours[r][c])->attr == attr ? ' ' : '^';
            if (actual.colours[r][c] == '?')
                unknown << "  row " << screenRow << ", column " << screenColumn << ": " << picture_detail::hex(attr)
                        << "\n";
        }
        auto report = [&](std::ostringstream& out, const std::string& want, const std::string& got,
                          const std::string& carets) {
            const std::string at = (screenRow < 10 ? " " : "") + std::to_string(screenRow);
            const std::string pad(at.size(), ' ');
            if (carets.find('^') == std::string::npos) {
                out << "    " << at << " |" << want << "|\n";
                return;
            }
            same = false;
            out << "  - " << at << " |" << want << "|\n  + " << pad << " |" << got << "|\n    " << pad << "  "
                << carets << "\n";
        };
        report(textDiff, expected.text[r], actual.text[r], textCarets);
        report(colourDiff, expected.colours[r], actual.colours[r], colourCarets);
    }
    if (same) return ::testing::AssertionSuccess();

    std::ostringstream legendText;
    for (const ColourLetter& c : legend) legendText << "  " << c.letter << " " << picture_detail::hex(c.attr) << " " << c.what << "\n";
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << screenText << " does not show the picture at row " << expected.row << ", column "
            << expected.column << " (- expected, + shown):\n"
            << textDiff.str() << "colours:\n"
            << colourDiff.str() << "legend:\n"
            << legendText.str();
    if (!unknown.str().empty()) failure << "? attributes the legend does not name:\n" << unknown.str();
    failure << "the screen there:\n" << pictureSource(actual);
    return failure;
}

}  // namespace tql::testing

#define EXPECT_PICTURE(screen, ...) EXPECT_PRED_FORMAT2(::tql::testing::showsPicture, screen, (__VA_ARGS__))
