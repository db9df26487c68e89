#include "print/pdf_report.hpp"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <memory>

#include "tui/screen.hpp"

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with a macro and Clang through __has_feature, which needs a
// nested test because other compilers could not parse the call.
#define TQL_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TQL_LEAK_CHECKED 1
#endif
#endif
#ifdef TQL_LEAK_CHECKED
// fontconfig, which pango asks for the font, keeps its configuration for as
// long as the process lives; the leak checker is not to count it as ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

namespace tql::print {

namespace {

// PDF sizes are in points, 72 to the inch, and an inch is 25.4 mm.
constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double kMargin = 36.0;  // half an inch all round
constexpr int kTabStop = 8;
constexpr const char* kFontFamily = "DejaVu Sans Mono";

struct PaperSize {
    double width;
    double height;
};

// Width and height in points; the A4 millimetres come to about 595.3 by 841.9.
PaperSize paperSize(platform::Paper paper)
{
    if (paper == platform::Paper::Letter) return {612.0, 792.0};
    return {210.0 * kPointsPerMm, 297.0 * kPointsPerMm};
}

// Owners for the C objects, released in reverse order of making.
template <class T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const
    {
        if (p) Free(p);
    }
};
// g_object_unref takes an untyped pointer, so this wrapper gives it the typed signature that
// Freer's parameter needs.
template <class T>
void unrefObject(T* p)
{
    g_object_unref(p);
}
using Surface = std::unique_ptr<cairo_surface_t, Freer<cairo_surface_t, cairo_surface_destroy>>;
using Cairo = std::unique_ptr<cairo_t, Freer<cairo_t, cairo_destroy>>;
using FontDescription = std::unique_ptr<PangoFontDescription, Freer<PangoFontDescription, pango_font_description_free>>;
template <class T>
using GObject = std::unique_ptr<T, Freer<T, unrefObject<T>>>;

struct SinkState {
    const PdfReport::Sink* sink;
    bool failed = false;
};

// Cairo calls this with each piece of the PDF. A refusal is remembered, so the sink is not called
// again after it has answered false, even if cairo still has bytes to write.
cairo_status_t writeToSink(void* closure, const unsigned char* data, unsigned int length)
{
    auto* state = static_cast<SinkState*>(closure);
    if (state->failed || !(*state->sink)(data, length)) {
        state->failed = true;
        return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
}

// The font at a size, with what laying out a grid of cells needs.
struct GridFont {
    GObject<PangoFont> font;
    cairo_scaled_font_t* scaled = nullptr;  // owned by font
    double advance = 0;
    double ascent = 0;
    double height = 0;
};

// Fills out with the font at this size and its cell measures. render calls it twice on the same
// object: the reset frees the first font, and scaled must then be fetched again because it
// belonged to that font.
bool loadFont(PangoFontMap* map, PangoContext* context, double size, GridFont& out)
{
    FontDescription description(pango_font_description_from_string(kFontFamily));
    pango_font_description_set_absolute_size(description.get(), size * PANGO_SCALE);
    out.font.reset(pango_font_map_load_font(map, context, description.get()));
    if (!out.font) return false;
    out.scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(out.font.get()));
    if (!out.scaled || cairo_scaled_font_status(out.scaled) != CAIRO_STATUS_SUCCESS) return false;
    cairo_font_extents_t fe;
    cairo_scaled_font_extents(out.scaled, &fe);
    // In a monospace font one character's advance serves for every cell.
    cairo_text_extents_t te;
    cairo_scaled_font_text_extents(out.scaled, "M", &te);
    out.advance = te.x_advance;
    out.ascent = fe.ascent;
    out.height = fe.height;
    // render divides by both measures, so zero must not get through.
    return out.advance > 0 && out.height > 0;
}

// Every CP437 character's glyph in the font, with its UTF-8 text.
struct GlyphTable {
    std::array<unsigned long, 256> index{};
    std::array<std::string, 256> utf8;
};

// Looks up each of the 256 characters once, so that drawing a cell is only a table read. A
// character whose lookup fails keeps glyph index 0.
void fillGlyphs(cairo_scaled_font_t* font, GlyphTable& table)
{
    for (int c = 0; c < 256; ++c) {
        // Control codes are shown as a blank.
        const bool control = c < 32 || c == 127;
        std::string text = control ? std::string(" ") : tui::cp437ToUtf8(std::string(1, static_cast<char>(c)));
        cairo_glyph_t* glyphs = nullptr;
        int count = 0;
        if (cairo_scaled_font_text_to_glyphs(font, 0, 0, text.c_str(), static_cast<int>(text.size()), &glyphs, &count,
                                             nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
            count > 0)
            table.index[static_cast<std::size_t>(c)] = glyphs[0].index;
        cairo_glyph_free(glyphs);
        table.utf8[static_cast<std::size_t>(c)] = std::move(text);
    }
}

}  // namespace

// ---------------------------------------------------------------- the layout

void PrinterPages::endPage()
{
    ++pages_;
    if (!failed_ && !done_(page_)) failed_ = true;
    page_.lines.clear();
    page_.widest = 0;
    line_ = 0;
    column_ = 0;
}

void PrinterPages::put(std::string_view run)
{
    auto& lines = page_.lines;
    if (lines.size() <= static_cast<std::size_t>(line_)) lines.resize(static_cast<std::size_t>(line_) + 1);
    std::string& line = lines[static_cast<std::size_t>(line_)];
    const auto at = static_cast<std::size_t>(column_);
    if (line.size() <= at) {
        line.resize(at, ' ');
        line.append(run);
    } else {
        // Printing over characters after a CR: a blank leaves one as it was.
        const std::size_t over = std::min(run.size(), line.size() - at);
        for (std::size_t k = 0; k < over; ++k)
            if (run[k] != ' ') line[at + k] = run[k];
        line.append(run.substr(over));
    }
    column_ += static_cast<int>(run.size());
    page_.widest = std::max(page_.widest, column_);
}

bool PrinterPages::add(std::string_view bytes)
{
    auto isControl = [](char c) { return static_cast<std::uint8_t>(c) < 32 || c == '\x7F'; };
    std::size_t i = 0;
    while (i < bytes.size() && !failed_) {
        const char c = bytes[i];
        if (!isControl(c)) {
            std::size_t j = i + 1;
            while (j < bytes.size() && !isControl(bytes[j])) ++j;
            put(bytes.substr(i, j - i));
            i = j;
            continue;
        }
        switch (c) {
        case '\n':
            column_ = 0;
            if (++line_ >= kLinesPerPage) endPage();
            break;
        case '\r': column_ = 0; break;
        case '\f': endPage(); break;
        case '\t': column_ = (column_ / kTabStop + 1) * kTabStop; break;
        default: put(" "); break;  // other control codes would be printer commands; they print nothing
        }
        ++i;
    }
    return !failed_;
}

bool PrinterPages::finish()
{
    const bool blank = std::all_of(page_.lines.begin(), page_.lines.end(), [](const std::string& l) {
        return l.find_first_not_of(' ') == std::string::npos;
    });
    if (!blank || pages_ == 0) endPage();
    return !failed_;
}

// ---------------------------------------------------------------- the PDF

struct PdfReport::Drawing {
    Sink sink;
    SinkState state{&sink};
    PaperSize size{};
    int reportColumns = 80;
    Surface surface;
    Cairo cr;
    GObject<PangoFontMap> map;
    GObject<PangoContext> context;
    GridFont font;
    GlyphTable table;
    // A 10-point glyph's advance and line height: what the scale of a page of
    // any width is figured from.
    double unitAdvance = 0;
    double unitHeight = 0;
    double reportScale = 1;
    std::vector<cairo_glyph_t> glyphs;
    std::vector<cairo_text_cluster_t> clusters;
    std::string utf8;

    // The font's scale (against 10 points) at which columns and 66 lines fit
    // inside the margins.
    double scaleFor(int columns) const
    {
        const double width = size.width - 2 * kMargin;
        const double height = size.height - 2 * kMargin;
        return std::min(width / (columns * unitAdvance), height / (PrinterPages::kLinesPerPage * unitHeight));
    }
    bool begin(platform::Paper paper, int columns);
};

// The PDF opened on the sink and the font loaded at the report's size; false
// when either fails.
bool PdfReport::Drawing::begin(platform::Paper paper, int columns)
{
    size = paperSize(paper);
    reportColumns = columns;
    surface.reset(cairo_pdf_surface_create_for_stream(writeToSink, &state, size.width, size.height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "tql");
    cr.reset(cairo_create(surface.get()));
    map.reset(pango_cairo_font_map_new());
    context.reset(pango_font_map_create_context(map.get()));
    pango_cairo_update_context(cr.get(), context.get());

    // Measured at 10 points, then loaded at the report's size.
    if (!loadFont(map.get(), context.get(), 10.0, font)) return false;
    unitAdvance = font.advance;
    unitHeight = font.height;
    reportScale = scaleFor(columns);
    if (!loadFont(map.get(), context.get(), 10.0 * reportScale, font)) return false;
    fillGlyphs(font.scaled, table);
    cairo_set_scaled_font(cr.get(), font.scaled);
    cairo_set_source_rgb(cr.get(), 0, 0, 0);
    return true;
}

PdfReport::PdfReport(platform::Paper paper, int reportColumns, Sink sink)
    : drawing_(std::make_unique<Drawing>()), pages_([this](const PrinterPages::Page& page) { return drawPage(page); })
{
    drawing_->sink = std::move(sink);
    failed_ = !drawing_->begin(paper, reportColumns);
}

PdfReport::~PdfReport()
{
    // A PDF given up on sends nothing more: its sink may be gone.
    drawing_->state.failed = true;
}

bool PdfReport::started() const { return !failed_; }

bool PdfReport::drawPage(const PrinterPages::Page& page)
{
    Drawing& d = *drawing_;
    cairo_t* cr = d.cr.get();
    // A page wider than the report is drawn smaller as a whole, from the
    // margins' corner.
    double origin = kMargin;
    const bool smaller = page.widest > d.reportColumns;
    if (smaller) {
        const double factor = d.scaleFor(page.widest) / d.reportScale;
        cairo_save(cr);
        cairo_translate(cr, kMargin, kMargin);
        cairo_scale(cr, factor, factor);
        origin = 0;
    }
    const GridFont& font = d.font;
    for (std::size_t l = 0; l < page.lines.size(); ++l) {
        const std::string& line = page.lines[l];
        const auto end = line.find_last_not_of(' ');
        if (end == std::string::npos) continue;
        const double y = origin + font.ascent + static_cast<double>(l) * font.height;
        // Blanks are drawn too: the PDF's text then reads back exactly as
        // the report, column for column.
        d.glyphs.clear();
        d.clusters.clear();
        d.utf8.clear();
        for (std::size_t c = 0; c <= end; ++c) {
            const auto ch = static_cast<std::uint8_t>(line[c]);
            d.glyphs.push_back({d.table.index[ch], origin + static_cast<double>(c) * font.advance, y});
            const std::string& text = d.table.utf8[ch];
            d.utf8 += text;
            d.clusters.push_back({static_cast<int>(text.size()), 1});
        }
        cairo_show_text_glyphs(cr, d.utf8.data(), static_cast<int>(d.utf8.size()), d.glyphs.data(),
                               static_cast<int>(d.glyphs.size()), d.clusters.data(),
                               static_cast<int>(d.clusters.size()), cairo_text_cluster_flags_t(0));
    }
    if (smaller) cairo_restore(cr);
    cairo_show_page(cr);
    return cairo_status(cr) == CAIRO_STATUS_SUCCESS && !d.state.failed;
}

bool PdfReport::add(std::string_view bytes)
{
    if (failed_) return false;
    if (!pages_.add(bytes)) failed_ = true;
    return !failed_;
}

bool PdfReport::finish()
{
    if (failed_) return false;
    Drawing& d = *drawing_;
    const bool drawn = pages_.finish();
    d.cr.reset();
    cairo_surface_finish(d.surface.get());
    failed_ = !drawn || d.state.failed || cairo_surface_status(d.surface.get()) != CAIRO_STATUS_SUCCESS;
    return !failed_;
}

}  // namespace tql::print
