#include "import/append_target.hpp"

#include <algorithm>

#include "core/gradebook_file.hpp"
#include "core/gradebook_records.hpp"
#include "core/number_scanner.hpp"
#include "core/text.hpp"

namespace tql::import {

namespace {

constexpr char kCtrlZ = 0x1A;

// One line of the file: where it starts and ends (before its LF) in the bytes.
struct Line {
    std::size_t start = 0;
    std::size_t end = 0;
};

// The lines the loader is given, headings left out.
class LoaderLines {
public:
    explicit LoaderLines(std::string_view bytes) : bytes_(bytes.substr(0, bytes.find(kCtrlZ))) {}

    bool next(Line& line)
    {
        while (pos_ < bytes_.size()) {
            line.start = pos_;
            line.end = std::min(bytes_.find('\n', pos_), bytes_.size());
            pos_ = line.end + 1;
            if (!isHeading(line)) return true;
        }
        return false;
    }

    // The line as the loader holds it: its CRs dropped, up to its first NUL
    // (where the loader's number reading stops), at most 64 bytes (enough for
    // any number a line can start with).
    std::string text(const Line& line) const
    {
        std::string out;
        for (std::size_t i = line.start; i < line.end && out.size() < 64; ++i) {
            if (bytes_[i] == '\r') continue;
            if (bytes_[i] == '\0') break;
            out += bytes_[i];
        }
        return out;
    }

    bool isEndMarker(const Line& line) const
    {
        // The loader knows it by its first two bytes, BEL and 'E'.
        std::string first = firstBytes(line, 2);
        return first.size() == 2 && static_cast<std::uint8_t>(first[0]) == core::kEndMarker[0] &&
               static_cast<std::uint8_t>(first[1]) == core::kEndMarker[1];
    }

    // True when nothing but line ends follows the current position.
    bool onlyLineEndsLeft() const
    {
        return bytes_.find_first_not_of("\r\n", std::min(pos_, bytes_.size())) == std::string_view::npos;
    }

private:
    std::string firstBytes(const Line& line, std::size_t n) const
    {
        std::string out;
        for (std::size_t i = line.start; i < line.end && out.size() < n; ++i)
            if (bytes_[i] != '\r') out += bytes_[i];
        return out;
    }
    bool isHeading(const Line& line) const { return firstBytes(line, 1) == "#"; }

    std::string_view bytes_;
    std::size_t pos_ = 0;
};

// Up to `wanted` numbers at the start of a line, as the loader reads them.
// Returns how many were read.
int leadingNumbers(std::string_view text, long long* values, int wanted)
{
    core::NumberScanner numbers(text);
    int read = 0;
    while (read < wanted && numbers.integer(values[read])) ++read;
    return read;
}

AppendTarget refused(core::Error why) { return {why, 0, 0}; }

}  // namespace

AppendTarget inspectAppendTarget(std::string_view fileBytes)
{
    LoaderLines lines(fileBytes);
    Line line;

    // The version line: "300" from tqlimport, "300 stamp enciphered check" from tql.
    if (!lines.next(line)) return refused(core::Error::NotAGradebook);
    long long head[4] = {};
    const int values = leadingNumbers(lines.text(line), head, 4);
    if (values >= 1 && head[0] == core::kOldGradebookVersion) return refused(core::Error::OldGradebook);
    if (values < 1 || head[0] != core::kGradebookVersion || (values != 1 && values != 4))
        return refused(core::Error::NotAGradebook);
    if (values == 4 && head[2] != 0) return refused(core::Error::EncipheredAppend);

    // The settings, the top grade and the 13 grade points: the loader fails
    // without them.
    for (int k = 0; k < 15; ++k)
        if (!lines.next(line)) return refused(core::Error::NotAGradebook);

    // Score information, until its end marker or a line that does not begin with
    // a number (which the loader takes as the end of it too).
    bool more;
    while ((more = lines.next(line)) && !lines.isEndMarker(line)) {
        long long index;
        if (leadingNumbers(lines.text(line), &index, 1) != 1) break;
    }
    if (!more) return refused(core::Error::NoEndMarker);

    AppendTarget target;
    while (lines.next(line)) {
        if (lines.isEndMarker(line)) {
            if (!lines.onlyLineEndsLeft()) return refused(core::Error::NoEndMarker);
            target.refusal = core::Error::None;
            target.keptBytes = line.start;
            return target;
        }
        ++target.students;
    }
    return refused(core::Error::NoEndMarker);
}

std::string tooManyStudentsMessage(int fit)
{
    if (fit <= 0) return std::string(core::errorText(core::Error::FileFull).line1);
    return core::format("Too many students! Only %d more fit.", fit);
}

}  // namespace tql::import
