#pragma once
// The CSV format tql writes (tql --export) and reads (tqlimport's class lists
// and scores): RFC 4180, fields in double quotes where they hold the
// separator, a quote or a line end, quotes inside doubled, rows ending in
// CR LF. Bytes pass as they are; the character set is the caller's.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/csv_cells.hpp"

namespace tql::core::csv {

// A decimal number and nothing else ("-5", "9.5", "+.5"): what a spreadsheet
// reads as a number, so that its sign is no formula lead.
bool isPlainNumber(std::string_view text);

// One CSV field: quoted when it holds a comma, a quote, a line end or blanks at
// its ends; a text that a spreadsheet would take for a formula gets the guard
// in front (numbers do not).
std::string field(std::string_view text);

// Writes rows of fields straight into one buffer, as field() would quote
// them: the bytes that need quoting or converting are found through a table,
// and nothing is copied but into the buffer. A field of the gradebook's own
// text (code page 437) goes out as UTF-8.
class Writer {
public:
    // Room for about this many bytes is taken at once.
    explicit Writer(std::size_t expectedBytes = 0) { out_.resize(std::max<std::size_t>(expectedBytes, 256)); }

    // The text with the blanks at its ends trimmed, as UTF-8.
    void cp437(std::string_view text)
    {
        separator();
        text = trimmed(text);
        // Most fields are a few letters or digits that go out as they are.
        bool plain = !startsLikeFormula(text);
        for (const char c : text) plain &= c >= 0x20 && c < 0x7F && c != ',' && c != '"';
        if (!plain) return convertedCp437(text);
        if (!text.empty()) std::memcpy(room(text.size()), text.data(), text.size());
        size_ += text.size();
    }
    // A text in UTF-8 already, as it is.
    void utf8(std::string_view text);
    // A number in printf's "%.*f" (decimals 0 to 9), or its shortest form
    // that reads back the same (decimals -1).
    void number(double value, int decimals);
    // A float in its shortest form that reads back the same: 3.3f is "3.3".
    void number(float value);
    void empty() { separator(); }
    // A run of fields past a row's first, written straight through a pointer
    // (a row's score cells): fieldsAt(n) gives room for n bytes, the fields go
    // there (plainField, or bytes the caller copies, separators and all), and
    // fieldsEnd takes what was written up to end.
    char* fieldsAt(std::size_t n) { return room(n); }
    void fieldsEnd(const char* end)
    {
        size_ = static_cast<std::size_t>(end - out_.data());
        inRow_ = true;
    }
    // The separator and a field of up to 7 bytes that go out as they are
    // (plain ASCII, no quote, no formula lead), given as the low length bytes
    // of word on a little-endian machine; 8 bytes are stored at once. Where
    // the field ends.
    static char* plainField(char* at, std::uint64_t word, std::size_t length)
    {
        const std::uint64_t field = (word << 8) | ',';
        std::memcpy(at, &field, sizeof field);
        return at + length + 1;
    }
    // CR LF; the next field begins a row.
    void endRow();
    // Bytes as they are, outside any field (a byte-order mark).
    void raw(std::string_view bytes);

    // The bytes written so far, and those from an earlier size() on.
    std::size_t size() const { return size_; }
    std::string_view since(std::size_t at) const { return {out_.data() + at, size_ - at}; }

    // What was written; the writer is empty afterwards.
    std::string take();

private:
    static std::string_view trimmed(std::string_view text)
    {
        std::size_t first = 0, last = text.size();
        while (first < last && text[first] == ' ') ++first;
        while (last > first && text[last - 1] == ' ') --last;
        return text.substr(first, last - first);
    }
    void convertedCp437(std::string_view trimmedText);
    // At least n bytes free after the written ones.
    char* room(std::size_t n)
    {
        if (size_ + n > out_.size()) out_.resize(std::max(out_.size() * 2, size_ + n));
        return out_.data() + size_;
    }
    void separator()
    {
        if (inRow_) *room(1) = ',', ++size_;
        inRow_ = true;
    }
    std::string out_;
    std::size_t size_ = 0;
    bool inRow_ = false;
};

// The rows of a CSV text with this separator: each row's cells and the text's
// line it starts on.
struct Row {
    std::vector<std::string> cells;
    int line = 0;  // the line the row starts on, from 1
};
// False with error set when a quoted field is never closed.
bool parse(std::string_view text, char separator, std::vector<Row>& rows, std::string& error);

// The separator the header row (the text up to its first line end outside
// quotes) shows: ',' when it holds one, else ';' or a tab when it holds one of
// those, else ','. Spreadsheets set up for a decimal comma save "CSV" with
// semicolons.
char separatorOf(std::string_view text);

}  // namespace tql::core::csv
