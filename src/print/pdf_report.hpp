#pragma once
// A report as a PDF. The channel hands it the bytes a print file would get;
// PrinterPages lays them out as a printer would (LF a new line, CR back to the
// line's start, FF a new page, a tab to the next multiple of 8, a page full
// after 66 lines), and each page is drawn with cairo and pango as soon as it
// is full, in a monospace font that has the line-drawing characters (DejaVu
// Sans Mono): the CP437 text as the screen shows it. Only the page being laid
// out is held, so a report of thousands of pages takes no more memory than one
// of a single page, and its bytes reach the file as the report goes.
//
// The font is sized once, so that the report's own width (80 columns, or 126
// with compressed print) and 66 lines fill the paper inside the margins. A
// page holding a wider line (a long custom print line) is drawn smaller, so
// that the line fits whole; the other pages keep the report's size.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/paper.hpp"

namespace tql::print {

// The page layout of a printer, a page at a time.
class PrinterPages {
public:
    static constexpr int kLinesPerPage = 66;

    struct Page {
        std::vector<std::string> lines;  // as printed, blanks included
        int widest = 0;                  // the widest line, in columns
    };
    // Takes each page as it is done; false stops the layout (add and finish
    // then fail).
    using PageDone = std::function<bool(const Page&)>;

    explicit PrinterPages(PageDone done) : done_(std::move(done)) {}

    // The report's bytes (CP437 text with CR, LF, FF and tabs). False once a
    // page could not be taken.
    bool add(std::string_view bytes);
    // Hands on the last page; an empty page after the last page break is not
    // one (unless it is the only page).
    bool finish();
    // The pages handed on so far.
    int pages() const { return pages_; }

private:
    void put(std::string_view run);
    void endPage();

    PageDone done_;
    Page page_;
    int pages_ = 0;
    int line_ = 0;
    int column_ = 0;
    bool failed_ = false;
};

class PdfReport {
public:
    // Takes the PDF's bytes as they come; false stops the PDF.
    using Sink = std::function<bool(const unsigned char* data, std::size_t size)>;

    // A PDF on paper for a report reportColumns wide (80, or 126 with
    // compressed print).
    PdfReport(platform::Paper paper, int reportColumns, Sink sink);
    ~PdfReport();
    PdfReport(const PdfReport&) = delete;
    PdfReport& operator=(const PdfReport&) = delete;

    // False when the PDF could not be begun (no font, or cairo failed).
    bool started() const;
    // The report's bytes; every page that fills is drawn and sent at once.
    // False when drawing or the sink failed; then every later call fails.
    bool add(std::string_view bytes);
    // Draws the last page and ends the PDF. False when anything failed.
    bool finish();
    // The pages drawn so far.
    int pageCount() const { return pages_.pages(); }

private:
    struct Drawing;
    bool drawPage(const PrinterPages::Page& page);

    std::unique_ptr<Drawing> drawing_;
    PrinterPages pages_;
    bool failed_ = false;
};

}  // namespace tql::print
