#pragma once
// A report as a PDF. The channel hands it the bytes a print file would get;
// it lays them out as a printer would (LF a new line, CR back to the line's
// start, FF a new page, a tab to the next multiple of 8, a page full after 66
// lines) and renders the pages with cairo and pango in a monospace font that
// has the line-drawing characters (DejaVu Sans Mono): the CP437 text as the
// screen shows it. The font is sized so that a page holds the widest line of
// the report (at least the report's own width, 80 or 126 columns) and 66
// lines.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/paper.hpp"

namespace tql::print {

class PdfReport {
public:
    static constexpr int kLinesPerPage = 66;

    // minColumns: the width every page is made for (80, or 126 with compressed print).
    explicit PdfReport(int minColumns = 80);

    // The report's bytes (CP437 text with CR, LF, FF and tabs).
    void add(std::string_view bytes);

    // The pages so far; an empty page after the last page break is not one.
    int pageCount() const;
    // The lines of a page (0-based), trailing blanks removed.
    std::vector<std::string> pageText(int page) const;
    int widestLine() const { return widest_; }

    // Renders every page onto paper and hands the PDF's bytes to sink as they
    // come (sink answers false to stop). False when rendering or sink failed.
    using Sink = std::function<bool(const unsigned char* data, std::size_t size)>;
    bool render(platform::Paper paper, const Sink& sink) const;

private:
    struct Page {
        std::vector<std::string> lines;
    };
    void put(std::string_view run);
    void newPage();

    int minColumns_;
    int widest_ = 0;
    std::vector<Page> pages_;
    int line_ = 0;
    int column_ = 0;
};

}  // namespace tql::print
