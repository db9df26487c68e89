/*
 * Turns texts and numbers into CSV fields and splits CSV text back into rows. Writer's methods put
 * a separator and then the field's bytes into one growing buffer, where size_ marks the end of
 * what is written and inRow_ tells whether a comma is due; take() hands the buffer over. Code page
 * 437 text goes through a table built at start-up, while UTF-8 text goes through field(). On the
 * reading side separatorOf() picks the separator that the caller then gives to parse().
 */
#include "core/csv_format.hpp"

#include <array>
#include <charconv>
#include <cstring>

#include "platform/code_page.hpp"

namespace tql::core::csv {

namespace {

// Each CP437 byte as UTF-8, and whether it puts its field in quotes.
struct ByteForm {
    // Three bytes are enough because every CP437 character lies below U+10000, where UTF-8 needs
    // no more.
    std::array<char, 3> utf8{};
    std::uint8_t length = 0;
    bool quote = false;
};

struct ByteTable {
    std::array<ByteForm, 256> forms;
    ByteTable()
    {
        // The counter is an int because an eight-bit one would wrap from 255 to 0 and the loop
        // would not end.
        for (int b = 0; b < 256; ++b) {
            std::string u;
            platform::appendUtf8(u, platform::cp437ToUnicode(static_cast<std::uint8_t>(b)));
            ByteForm& f = forms[static_cast<std::size_t>(b)];
            f.length = static_cast<std::uint8_t>(u.size());
            for (std::size_t i = 0; i < u.size(); ++i) f.utf8[i] = u[i];
            // CP437's control bytes are pictures: no line end comes out of it.
            f.quote = b == ',' || b == '"';
        }
    }
};

const ByteTable kBytes;

}  // namespace

// At least one digit is required, so "-" and "." are no numbers, while "5." and "+.5" are. An
// exponent, a blank or a second point makes it false.
bool isPlainNumber(std::string_view t)
{
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    bool digits = false, point = false;
    for (; i < t.size(); ++i) {
        if (t[i] >= '0' && t[i] <= '9')
            digits = true;
        else if (t[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

std::string field(std::string_view text)
{
    std::string t(text);
    // The guard goes in before the quoting, so that it ends up inside the quotes: =1,2 becomes
    // "'=1,2" while -5 stays as it is.
    if (startsLikeFormula(t) && !isPlainNumber(t)) t.insert(0, 1, kFormulaGuard);
    const bool quote = t.find_first_of(",\"\r\n") != std::string::npos ||
                       (!t.empty() && (t.front() == ' ' || t.back() == ' '));
    if (!quote) return t;
    std::string q = "\"";
    for (char c : t) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + '"';
}

void Writer::convertedCp437(std::string_view text)
{
    bool quote = false;
    // The cast matters where char is signed: bytes from 0x80 up would otherwise become huge
    // indexes.
    for (const char c : text) quote |= kBytes.forms[static_cast<unsigned char>(c)].quote;
    // Both tests look at the CP437 bytes, which works because the formula leads, digits and point
    // are ASCII in either character set.
    const bool guard = startsLikeFormula(text) && !isPlainNumber(text);
    // Three bytes a character at most, a quote doubled, the guard and the
    // two quotes around.
    char* at = room(3 * text.size() + 3);
    char* const start = at;
    if (quote) *at++ = '"';
    if (guard) *at++ = kFormulaGuard;
    for (const char c : text) {
        const ByteForm& f = kBytes.forms[static_cast<unsigned char>(c)];
        if (c == '"') *at++ = '"';
        for (std::uint8_t i = 0; i < f.length; ++i) *at++ = f.utf8[i];
    }
    if (quote) *at++ = '"';
    size_ += static_cast<std::size_t>(at - start);
}

void Writer::utf8(std::string_view text)
{
    separator();
    raw(field(text));
}

void Writer::number(double value, int decimals)
{
    separator();
    constexpr std::size_t kLongest = 400;  // a double in fixed form, decimals and all
    // room() comes after separator(), which may itself grow the buffer and leave an earlier
    // pointer dangling. The largest double has 309 digits before the point, so with a sign, a
    // point and 9 decimals it takes 320 characters.
    char* at = room(kLongest);
    const std::to_chars_result r = decimals < 0
                                       ? std::to_chars(at, at + kLongest, value)
                                       : std::to_chars(at, at + kLongest, value, std::chars_format::fixed, decimals);
    size_ += static_cast<std::size_t>(r.ptr - at);
}

void Writer::number(float value)
{
    separator();
    constexpr std::size_t kLongest = 64;
    char* at = room(kLongest);
    size_ += static_cast<std::size_t>(std::to_chars(at, at + kLongest, value).ptr - at);
}

void Writer::endRow()
{
    raw("\r\n");
    inRow_ = false;
}

void Writer::raw(std::string_view bytes)
{
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!bytes.empty()) std::memcpy(room(bytes.size()), bytes.data(), bytes.size());
    size_ += bytes.size();
}

std::string Writer::take()
{
    // The buffer is longer than the text while writing, so it is cut to the written bytes before
    // it is moved out.
    out_.resize(size_);
    size_ = 0;
    inRow_ = false;
    return std::move(out_);
}

char separatorOf(std::string_view text)
{
    bool inQuotes = false, semicolon = false, tab = false;
    for (const char c : text) {
        // A doubled quote flips the flag twice and so changes nothing. In "Last, First";Points the
        // comma is inside quotes, and the answer is the semicolon.
        if (c == '"') inQuotes = !inQuotes;
        if (inQuotes) continue;
        if (c == '\n' || c == '\r') break;
        if (c == ',') return ',';
        semicolon |= c == ';';
        tab |= c == '\t';
    }
    return semicolon ? ';' : tab ? '\t' : ',';
}

// Finished rows stay in rows even when a later one fails, so a caller must look at the result
// before using them.
bool parse(std::string_view text, char separator, std::vector<Row>& rows, std::string& error)
{
    rows.clear();
    const std::size_t n = text.size();
    std::size_t i = 0;
    int line = 1;
    while (i < n) {
        Row row;
        row.line = line;
        std::string cell;
        bool inQuotes = false, wasQuoted = false, rowEnded = false;
        while (i < n && !rowEnded) {
            const char c = text[i];
            if (inQuotes) {
                // The doubled quote has to be tested before the closing one: "a""b" gives a"b,
                // where the other order would end the field after a.
                if (c == '"' && i + 1 < n && text[i + 1] == '"') {
                    cell += '"';
                    i += 2;
                    continue;
                }
                if (c == '"') inQuotes = false;
                else cell += c;
                line += c == '\n';
                ++i;
            } else if (c == '"' && cell.empty() && !wasQuoted) {
                inQuotes = wasQuoted = true;
                ++i;
            } else if (c == separator) {
                row.cells.push_back(std::move(cell));
                cell.clear();
                wasQuoted = false;
                ++i;
            } else if (c == '\r' || c == '\n') {
                // CR LF is taken in one step so that it counts as one line end; a lone CR or LF
                // also ends the row.
                i += c == '\r' && i + 1 < n && text[i + 1] == '\n' ? 2 : 1;
                ++line;
                rowEnded = true;
            } else {
                // A quote inside a field that did not begin with one is a character.
                cell += c;
                ++i;
            }
        }
        if (inQuotes) {
            error = "the quoted field that begins on line " + std::to_string(row.line) + " is never closed";
            return false;
        }
        // The last cell has no separator after it and is added here. So "a," gives two cells, the
        // second empty, and a blank line gives a row of one empty cell; a line end that closes the
        // text starts no further row.
        row.cells.push_back(std::move(cell));
        rows.push_back(std::move(row));
    }
    return true;
}

}  // namespace tql::core::csv
