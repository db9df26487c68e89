/*
 * A small model of a terminal turns the bytes sent to it into a grid of cells that tests can
 * inspect. feed() splits the bytes into escape sequences, control bytes and characters; csi()
 * applies the sequences that begin with ESC [ and put() stores the characters. The cursor, the
 * pen, the character set and pastEdge_ carry over from one call to the next. Input the model does
 * not know is reported as a test failure, so it also checks what the sender may use.
 */
#include "vt_model.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace tql::tui::testing_vt {

VtModel::VtModel(int rows, int columns) : rows_(rows), columns_(columns), cells_(rows * columns) {}

// The cells are written out as UTF-8, so a row can be compared with a plain string. U+2500, for
// example, becomes the three bytes E2 94 80.
std::string VtModel::rowText(int row) const
{
    std::string s;
    for (int c = 0; c < columns_; ++c) {
        char32_t u = at(row, c).ch;
        if (u < 0x80) {
            s += static_cast<char>(u);
        } else if (u < 0x800) {
            s += static_cast<char>(0xC0 | (u >> 6));
            s += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            s += static_cast<char>(0xE0 | (u >> 12));
            s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return s;
}

// The DEC line-drawing set as xterm shows it.
char32_t decGlyph(char c)
{
    switch (c) {
    case '`': return U'\u25C6';
    case 'a': return U'\u2592';
    case 'f': return U'\u00B0';
    case 'g': return U'\u00B1';
    case 'j': return U'\u2518';
    case 'k': return U'\u2510';
    case 'l': return U'\u250C';
    case 'm': return U'\u2514';
    case 'n': return U'\u253C';
    case 'q': return U'\u2500';
    case 't': return U'\u251C';
    case 'u': return U'\u2524';
    case 'v': return U'\u2534';
    case 'w': return U'\u252C';
    case 'x': return U'\u2502';
    case 'y': return U'\u2264';
    case 'z': return U'\u2265';
    case '{': return U'\u03C0';
    case '}': return U'\u00A3';
    case '~': return U'\u00B7';
    default: return static_cast<unsigned char>(c);
    }
}

// Filling the last column just sets pastEdge_; writing again before the cursor is moved is the
// failure. In 80 columns the 80th character passes and the 81st is reported, though it is still
// stored.
void VtModel::put(char32_t ch)
{
    // Auto-wrap is off: at the last column the cursor stays and overwrites.
    if (pastEdge_) ADD_FAILURE() << "wrote past the last column of row " << cursorRow;
    cells_[cursorRow * columns_ + cursorColumn] = VtCell{ch, pen_};
    if (cursorColumn < columns_ - 1) ++cursorColumn;
    else pastEdge_ = true;
}

// An escape sequence must be complete within one call, because no unfinished part is kept for the
// next one.
void VtModel::feed(std::string_view b)
{
    std::size_t i = 0;
    while (i < b.size()) {
        auto c = static_cast<unsigned char>(b[i]);
        if (c == '\r' || c == '\n') pastEdge_ = false;
        if (c == 0x1B) {
            ASSERT_LT(i + 1, b.size());
            char kind = b[i + 1];
            if (kind == '[') {
                std::size_t j = i + 2;
                bool priv = j < b.size() && b[j] == '?';
                if (priv) ++j;
                std::size_t start = j;
                while (j < b.size() && ((b[j] >= '0' && b[j] <= '9') || b[j] == ';')) ++j;
                bool space = j < b.size() && b[j] == ' ';
                if (space) ++j;
                ASSERT_LT(j, b.size()) << "unfinished sequence";
                // The blank before the final byte is not a parameter and is cut off: ESC [ 4 blank
                // q passes "4", with space set.
                csi(b.substr(start, j - start - (space ? 1 : 0)), b[j], priv, space);
                i = j + 1;
            } else if (kind == '(') {
                ASSERT_LT(i + 2, b.size());
                ASSERT_TRUE(b[i + 2] == '0' || b[i + 2] == 'B') << "character set " << b[i + 2];
                lineDrawing = b[i + 2] == '0';
                i += 3;
            } else if (kind == '=' || kind == '>') {
                modes.push_back(std::string("ESC") + kind);
                i += 2;
            } else {
                ADD_FAILURE() << "unknown escape " << kind;
                return;
            }
        } else if (c == '\r') {
            cursorColumn = 0;
            ++i;
        } else if (c == '\n') {
            // A line feed keeps the column, and on the bottom row it does nothing more, as the
            // model does not scroll.
            cursorRow = std::min(cursorRow + 1, rows_ - 1);
            ++i;
        } else if (c == 0x07) {
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            ADD_FAILURE() << "control byte " << int(c) << " sent";
            return;
        } else if (latin1 || c < 0x80) {
            // While line drawing is on, 'q' is stored as U+2500, so cells hold what is seen and
            // not the byte sent.
            put(lineDrawing ? decGlyph(static_cast<char>(c)) : c);
            ++i;
        } else {
            char32_t u = c;
            int len = 1;
            if (c >= 0xF0) { u = c & 0x07; len = 4; }
            else if (c >= 0xE0) { u = c & 0x0F; len = 3; }
            else if (c >= 0xC0) { u = c & 0x1F; len = 2; }
            // Each further byte adds six bits: E2 94 80 starts as 2, becomes 0x94 and ends as
            // 0x2500.
            for (int k = 1; k < len; ++k) u = (u << 6) | (static_cast<unsigned char>(b[i + k]) & 0x3F);
            put(u);
            i += len;
        }
    }
}

// A fatal assertion in here leaves this function alone; feed() then goes on after the sequence.
void VtModel::csi(std::string_view params, char final, bool priv, bool space)
{
    std::vector<int> p;
    {
        std::size_t i = 0;
        for (;;) {
            // -1 marks a parameter left out, which arg() replaces with the default its caller
            // names. ";5" gives -1 and 5, and an empty string gives a single -1.
            int v = -1;
            while (i < params.size() && params[i] != ';') v = (v < 0 ? 0 : v * 10) + (params[i++] - '0');
            p.push_back(v);
            if (i >= params.size()) break;
            ++i;
        }
    }
    auto arg = [&](std::size_t k, int dflt) { return k < p.size() && p[k] >= 0 ? p[k] : dflt; };
    if (priv) {
        std::string m = "?" + std::string(params) + final;
        modes.push_back(m);
        if (params == "25") cursorVisible = final == 'h';
        return;
    }
    if (space) {
        ASSERT_EQ(final, 'q');
        cursorStyle = arg(0, 0);
        return;
    }
    if (final == 'H' || final == 'C' || final == 'D') pastEdge_ = false;
    switch (final) {
    case 'H':
        // The sequence counts from 1 and the model from 0: "5;10" means row 4, column 9, and no
        // parameters at all mean the top left corner.
        cursorRow = arg(0, 1) - 1;
        cursorColumn = arg(1, 1) - 1;
        ASSERT_TRUE(cursorRow >= 0 && cursorRow < rows_ && cursorColumn >= 0 && cursorColumn < columns_);
        break;
    case 'C': cursorColumn = std::min(cursorColumn + arg(0, 1), columns_ - 1); break;
    case 'D': cursorColumn = std::max(cursorColumn - arg(0, 1), 0); break;
    case 'J':
        ASSERT_EQ(arg(0, 0), 2);
        // Erased cells take the current pen, so a background set beforehand fills the screen. The
        // cursor stays where it is.
        std::fill(cells_.begin(), cells_.end(), VtCell{' ', pen_});
        break;
    case 'm':
        for (std::size_t k = 0; k < p.size(); ++k) {
            int v = p[k] < 0 ? 0 : p[k];
            if (v == 0) pen_ = Pen{};
            else if (v == 1) pen_.bold = true;
            else if (v == 7) pen_.reverse = true;
            else if (v >= 30 && v <= 37) pen_.fg = v - 30;
            else if (v >= 90 && v <= 97) pen_.fg = v - 90 + 8;
            else if (v >= 40 && v <= 47) pen_.bg = v - 40;
            else if (v >= 100 && v <= 107) pen_.bg = v - 100 + 8;
            else if ((v == 38 || v == 48) && arg(k + 1, 0) == 5) {
                (v == 38 ? pen_.fg : pen_.bg) = 256 + arg(k + 2, 0);
                // The two arguments are stepped over; otherwise the last 1 of "38;5;1" would be
                // read again as bold. Adding 256 keeps palette colours apart from the basic 0 to
                // 15.
                k += 2;
            } else if ((v == 38 || v == 48) && arg(k + 1, 0) == 2) {
                (v == 38 ? pen_.fg : pen_.bg) = 0x1000000 | (arg(k + 2, 0) << 16) | (arg(k + 3, 0) << 8) | arg(k + 4, 0);
                // The bit above the 24 colour bits marks a direct colour, so black is 0x1000000
                // and differs from basic colour 0.
                k += 4;
            } else {
                ADD_FAILURE() << "unknown SGR " << v;
            }
        }
        break;
    default:
        ADD_FAILURE() << "unknown sequence CSI " << params << final;
    }
}

}  // namespace tql::tui::testing_vt
