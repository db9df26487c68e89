#pragma once
// A small model of a terminal, for the encoder's tests: it understands the
// sequences the encoder sends (and fails the test on any other), so a test can
// check that the bytes really draw the screen.

#include <string>
#include <string_view>
#include <vector>

namespace tql::tui::testing_vt {

struct Pen {
    int fg = -1;  // -1 the terminal's default; 0..15 the 16 colours; 256+n; 0x1000000|rgb
    int bg = -1;
    bool bold = false;
    bool reverse = false;
    bool operator==(const Pen&) const = default;
};

struct VtCell {
    char32_t ch = ' ';
    Pen pen;
};

// What a character of the DEC line-drawing set shows.
char32_t decGlyph(char c);

class VtModel {
public:
    VtModel(int rows = 25, int columns = 80);
    void feed(std::string_view bytes);
    const VtCell& at(int row, int column) const { return cells_[row * columns_ + column]; }
    // The characters of a row as UTF-8.
    std::string rowText(int row) const;

    int cursorRow = 0;
    int cursorColumn = 0;
    bool cursorVisible = true;
    int cursorStyle = 0;  // DECSCUSR value
    // Bytes above 127 are characters of ISO-8859-1 rather than UTF-8.
    bool latin1 = false;
    // ESC ( 0 selected the DEC line-drawing set.
    bool lineDrawing = false;
    std::vector<std::string> modes;  // private modes set or reset, in order ("?1049h")

private:
    void csi(std::string_view params, char final, bool privateMode, bool space);
    void put(char32_t ch);

    int rows_;
    int columns_;
    std::vector<VtCell> cells_;
    Pen pen_;
    bool pastEdge_ = false;
};

}  // namespace tql::tui::testing_vt
