/*
 * Wraps a text once, splits it into lines, and then loops: draw the visible part, wait for a key,
 * move the view. The view is just two offsets, top and left, so scrolling never wraps the text
 * again. Tui::readKey presents the freshly drawn window before it waits.
 */
#include "tui/show_text.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "tui/text_util.hpp"
#include "tui/window.hpp"

namespace tql::tui {

int showText(tui::Tui& tui, std::string_view text, int rows, int columns, std::string_view title)
{
    using tui::Key;
    using tui::KeyCode;
    rows = std::max(rows, 1);
    // At least 4 columns, so that the wrap width, columns - 3, never falls below 1.
    columns = std::max(columns, 4);
    std::string wrapped(text);
    tui::wrapText(wrapped, columns - 3, wrapped.size() + 1);
    std::vector<std::string> lines;
    std::size_t start = 0;
    // An empty text still gives one empty line, and a final line feed gives an empty last line.
    for (;;) {
        std::size_t lf = wrapped.find('\n', start);
        lines.push_back(wrapped.substr(start, lf == std::string::npos ? std::string::npos : lf - start));
        if (lf == std::string::npos) break;
        start = lf + 1;
    }
    std::size_t longest = 0;
    for (auto& l : lines) {
        // The cast matters where char is signed: CP437 bytes from 0x80 up would be negative and be
        // blanked too.
        for (char& c : l)
            if (static_cast<unsigned char>(c) < 32) c = ' ';
        longest = std::max(longest, l.size());
    }

    const tui::Palette p = tui.dialogPalette();
    tui::Window w({11 - rows / 2, 40 - columns / 2, rows, columns}, p.background, tui::FrameStyle::Single, p.frame);
    w.setTitle(title);
    w.setShadow(true, p.shadow);
    tui.show(w);

    const int lineCount = static_cast<int>(lines.size());
    const int maxTop = std::max(lineCount - rows, 0);
    const int shownWidth = columns - 1;  // the text starts one column in
    const int maxLeft = std::max(static_cast<int>(longest) - shownWidth, 0);
    int top = 0, left = 0;
    for (;;) {
        for (int r = 0; r < rows; ++r) {
            std::string shown;
            int i = top + r;
            // Past the last line, or left of nothing, shown stays empty; substr would throw for a
            // start beyond the line's end.
            if (i < lineCount && left < static_cast<int>(lines[static_cast<std::size_t>(i)].size()))
                shown = lines[static_cast<std::size_t>(i)].substr(static_cast<std::size_t>(left));
            w.put(r, 0, " " + tui::fitted(shown, shownWidth), p.background);
        }
        Key k = tui.readKey();
        // A pasted Esc must not close the window.
        if (k.pasted) continue;
        if (k.is(KeyCode::Esc)) break;
        if (k.code == KeyCode::Mouse && k.mouse.press && (k.mouse.button == 64 || k.mouse.button == 65)) {
            top += k.mouse.button == 64 ? -3 : 3;
        } else if (k.is(KeyCode::Up)) {
            --top;
        } else if (k.is(KeyCode::Down)) {
            ++top;
        } else if (k.is(KeyCode::PgUp)) {
            top -= rows;
        } else if (k.is(KeyCode::PgDn)) {
            top += rows;
        } else if (k.is(KeyCode::Home)) {
            top = 0;
        } else if (k.is(KeyCode::End)) {
            top = maxTop;
        } else if (k.is(KeyCode::Left)) {
            left -= 5;
        } else if (k.is(KeyCode::Right)) {
            left += 5;
        } else if (k.is(KeyCode::Left, tui::kCtrl)) {
            left = 0;
        } else if (k.is(KeyCode::Right, tui::kCtrl)) {
            left = maxLeft;
        }
        // The steps above may overshoot: PgUp from top 3 with 10 rows gives -7, brought back to 0.
        top = std::clamp(top, 0, maxTop);
        left = std::clamp(left, 0, maxLeft);
    }
    return 1;
}

}  // namespace tql::tui
