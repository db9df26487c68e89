/*
 * Turns a stream of print bytes into pages of text and draws them as a PDF. add splits the bytes
 * into printable runs and control codes; put writes the runs into a grid at the current line and
 * column, which the control codes move. render reads the finished grid without changing it, so it
 * can be called again for another paper. It picks one font size for the whole report from the
 * widest line seen, so it belongs after the last add.
 */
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

// There is at least one page from the start, so pages_.back() can be used everywhere.
PdfReport::PdfReport(int minColumns) : minColumns_(minColumns) { pages_.emplace_back(); }

void PdfReport::newPage()
{
    pages_.emplace_back();
    line_ = 0;
    column_ = 0;
}

// Writes a run without control codes at the current position and moves the column past it. Lines
// are created only when something is written on them, so a page's lines can be fewer than line_ +
// 1.
void PdfReport::put(std::string_view run)
{
    auto& lines = pages_.back().lines;
    if (lines.size() <= static_cast<std::size_t>(line_)) lines.resize(static_cast<std::size_t>(line_) + 1);
    std::string& line = lines[static_cast<std::size_t>(line_)];
    const auto at = static_cast<std::size_t>(column_);
    if (line.size() <= at) {
        // Fills the gap a tab left: after "ab" and a tab, the next text starts at column 8 and
        // columns 2 to 7 become blanks.
        line.resize(at, ' ');
        line.append(run);
    } else {
        // Printing over characters after a CR: a blank leaves one as it was.
        const std::size_t over = std::min(run.size(), line.size() - at);
        // With "abc", a CR and then "X Z", the line becomes "XbZ".
        for (std::size_t k = 0; k < over; ++k)
            if (run[k] != ' ') line[at + k] = run[k];
        line.append(run.substr(over));
    }
    column_ += static_cast<int>(run.size());
    // Measured from the column reached, so trailing blanks count towards the width as well.
    widest_ = std::max(widest_, column_);
}

void PdfReport::add(std::string_view bytes)
{
    // The cast matters where char is signed: characters above 127, such as the line-drawing ones,
    // would be negative and pass for control codes.
    auto isControl = [](char c) { return static_cast<std::uint8_t>(c) < 32 || c == '\x7F'; };
    std::size_t i = 0;
    while (i < bytes.size()) {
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
            if (++line_ >= kLinesPerPage) newPage();
            break;
        case '\r': column_ = 0; break;
        case '\f': newPage(); break;
        // From column 3 the next stop is 8, and from column 8 it is 16. Nothing is written here;
        // put fills the gap if text follows.
        case '\t': column_ = (column_ / kTabStop + 1) * kTabStop; break;
        default: put(" "); break;  // other control codes would be printer commands; they print nothing
        }
        ++i;
    }
}

int PdfReport::pageCount() const
{
    int n = static_cast<int>(pages_.size());
    const auto& last = pages_.back().lines;
    const bool lastEmpty = std::all_of(last.begin(), last.end(), [](const std::string& l) {
        return l.find_first_not_of(' ') == std::string::npos;
    });
    // Reports often end with a page break, which leaves a blank page behind it. The n > 1 test
    // keeps a report with no text at one page.
    if (lastEmpty && n > 1) --n;
    return n;
}

std::vector<std::string> PdfReport::pageText(int page) const
{
    std::vector<std::string> out;
    if (page < 0 || page >= pageCount()) return out;
    for (const std::string& line : pages_[static_cast<std::size_t>(page)].lines) {
        const auto end = line.find_last_not_of(' ');
        out.push_back(end == std::string::npos ? std::string() : line.substr(0, end + 1));
    }
    return out;
}

// Draws into a cairo surface that passes its bytes to the sink. The objects are declared so that
// each is destroyed before those it depends on, on the early returns too.
bool PdfReport::render(platform::Paper paper, const Sink& sink) const
{
    const PaperSize size = paperSize(paper);
    // Declared before the surface because destroying the surface can still write through this
    // state.
    SinkState state{&sink};
    Surface surface(cairo_pdf_surface_create_for_stream(writeToSink, &state, size.width, size.height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "tql");
    Cairo cr(cairo_create(surface.get()));

    GObject<PangoFontMap> map(pango_cairo_font_map_new());
    GObject<PangoContext> context(pango_font_map_create_context(map.get()));
    pango_cairo_update_context(cr.get(), context.get());

    // Sized at 10 points first, then scaled so that the widest line and 66
    // lines fit inside the margins.
    GridFont font;
    if (!loadFont(map.get(), context.get(), 10.0, font)) return false;
    const int columns = std::max(minColumns_, widest_);
    const double width = size.width - 2 * kMargin;
    const double height = size.height - 2 * kMargin;
    // On Letter paper with 80 columns the cell may be at most 540 / 80 = 6.75 points wide and 720
    // / 66, about 10.9, high. The smaller ratio wins, so both limits hold.
    const double scale = std::min(width / (columns * font.advance), height / (kLinesPerPage * font.height));
    // Loaded again at the final size so that the cell measures are the font's own at that size.
    if (!loadFont(map.get(), context.get(), 10.0 * scale, font)) return false;

    GlyphTable table;
    fillGlyphs(font.scaled, table);
    cairo_set_scaled_font(cr.get(), font.scaled);
    cairo_set_source_rgb(cr.get(), 0, 0, 0);

    std::vector<cairo_glyph_t> glyphs;
    std::vector<cairo_text_cluster_t> clusters;
    std::string utf8;
    const int pages = pageCount();
    for (int p = 0; p < pages; ++p) {
        const auto& lines = pages_[static_cast<std::size_t>(p)].lines;
        for (std::size_t l = 0; l < lines.size(); ++l) {
            const std::string& line = lines[l];
            const auto end = line.find_last_not_of(' ');
            if (end == std::string::npos) continue;
            // Cairo places glyphs by their baseline, hence the ascent added to the top of the
            // line.
            const double y = kMargin + font.ascent + static_cast<double>(l) * font.height;
            // Blanks are drawn too: the PDF's text then reads back exactly as
            // the report, column for column.
            glyphs.clear();
            clusters.clear();
            utf8.clear();
            for (std::size_t c = 0; c <= end; ++c) {
                const auto ch = static_cast<std::uint8_t>(line[c]);
                glyphs.push_back({table.index[ch], kMargin + static_cast<double>(c) * font.advance, y});
                const std::string& text = table.utf8[ch];
                utf8 += text;
                // Each cluster ties one glyph to the UTF-8 bytes of its character, which may be
                // several; this is what lets a reader copy the text out of the PDF.
                clusters.push_back({static_cast<int>(text.size()), 1});
            }
            cairo_show_text_glyphs(cr.get(), utf8.data(), static_cast<int>(utf8.size()), glyphs.data(),
                                   static_cast<int>(glyphs.size()), clusters.data(), static_cast<int>(clusters.size()),
                                   cairo_text_cluster_flags_t(0));
        }
        cairo_show_page(cr.get());
    }
    // The drawing status must be read before the context is released.
    const bool drawn = cairo_status(cr.get()) == CAIRO_STATUS_SUCCESS;
    cr.reset();
    // Finishing writes the rest of the PDF, so the sink can still fail here; both its flag and the
    // surface status are therefore checked afterwards.
    cairo_surface_finish(surface.get());
    return drawn && !state.failed && cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace tql::print
