/*
 * Finds the compiled terminfo entry for a terminal name and reads two facts from it: whether its
 * cursor address starts the way the program's does, and whether it has a line-drawing string.
 * terminfoDirectories builds the search list, describeTerminal tries each directory in turn, and
 * parse checks the file's layout before it follows any offset. notFullScreen turns the result into
 * a message for the user.
 */
#include "tui/terminfo.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace tql::tui {

namespace {

constexpr int kLegacyMagic = 0432;    // numbers of 16 bits
constexpr int kExtendedMagic = 01036;  // numbers of 32 bits
// Indices in the table of string capabilities.
constexpr int kCursorAddress = 10;  // cup
constexpr int kLineDrawing = 146;   // acsc

int int16At(const std::string& b, std::size_t at)
{
    if (at + 2 > b.size()) return -1;
    // Low byte first, with sign: the bytes 1A 01 give 282, which is 0432. Reading past the end
    // gives -1, the same as a stored -1, so callers treat both as absent.
    return static_cast<std::int16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

std::optional<std::string> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A description is a few kilobytes; anything far larger is no description.
    if (bytes.size() > 1 << 20) return std::nullopt;
    return bytes;
}

std::optional<TerminalDescription> parse(const std::string& b)
{
    const int magic = int16At(b, 0);
    if (magic != kLegacyMagic && magic != kExtendedMagic) return std::nullopt;
    // Five section sizes follow the magic number, which makes a header of 12 bytes. Then come
    // names, booleans, numbers, string offsets and the string table.
    const int names = int16At(b, 2), booleans = int16At(b, 4), numbers = int16At(b, 6), strings = int16At(b, 8),
              table = int16At(b, 10);
    if (names < 0 || booleans < 0 || numbers < 0 || strings < 0 || table < 0) return std::nullopt;
    std::size_t at = 12 + static_cast<std::size_t>(names) + static_cast<std::size_t>(booleans);
    // The numbers start on an even offset: 15 bytes of names and 30 booleans end at 57, so one
    // padding byte is skipped.
    at += at % 2;
    at += static_cast<std::size_t>(numbers) * (magic == kLegacyMagic ? 2 : 4);
    const std::size_t tableStart = at + 2 * static_cast<std::size_t>(strings);
    if (tableStart + static_cast<std::size_t>(table) > b.size()) return std::nullopt;
    // A capability is absent when its index lies beyond the stored ones or its offset is negative.
    // Its text must also end with a NUL inside the table.
    auto capability = [&](int index) -> std::optional<std::string> {
        if (index >= strings) return std::nullopt;
        const int offset = int16At(b, at + 2 * static_cast<std::size_t>(index));
        if (offset < 0 || offset >= table) return std::nullopt;
        const std::size_t from = tableStart + static_cast<std::size_t>(offset);
        const std::size_t end = b.find('\0', from);
        if (end == std::string::npos || end > tableStart + static_cast<std::size_t>(table)) return std::nullopt;
        return b.substr(from, end - from);
    };
    TerminalDescription d;
    const auto cup = capability(kCursorAddress);
    // The program addresses the cursor with CSI row ; column H.
    d.cursorAddressing = cup && (cup->rfind("\x1b[", 0) == 0 || cup->rfind("\x9b", 0) == 0);
    d.lineDrawing = capability(kLineDrawing).has_value();
    return d;
}

}  // namespace

std::vector<std::string> terminfoDirectories()
{
    std::vector<std::string> dirs;
    const std::vector<std::string> system = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
    if (const char* t = std::getenv("TERMINFO"); t && *t) dirs.emplace_back(t);
    if (const char* home = std::getenv("HOME"); home && *home) dirs.push_back(std::string(home) + "/.terminfo");
    if (const char* list = std::getenv("TERMINFO_DIRS"); list && *list) {
        std::string_view rest = list;
        // Each pass takes one entry up to the next colon, so "a::b" gives a, the system
        // directories, then b. A trailing colon leaves one more empty entry.
        for (;;) {
            const std::size_t colon = rest.find(':');
            const std::string_view one = rest.substr(0, colon);
            if (one.empty()) dirs.insert(dirs.end(), system.begin(), system.end());
            else dirs.emplace_back(one);
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    dirs.insert(dirs.end(), system.begin(), system.end());
    return dirs;
}

std::optional<TerminalDescription> describeTerminal(std::string_view term, const std::vector<std::string>& directories)
{
    // The name becomes part of a path, so it must be a plain file name; term[0] below also needs
    // it not to be empty.
    if (term.empty() || term.find('/') != std::string_view::npos || term == "." || term == "..") return std::nullopt;
    char hex[3];
    // For "xterm" the two subdirectories tried are "x" and "78".
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(term[0]));
    for (const std::string& dir : directories) {
        for (const std::string& sub : {std::string(1, term[0]), std::string(hex)}) {
            if (auto bytes = readFile(dir + "/" + sub + "/" + std::string(term))) {
                // A file that does not parse does not end the search; a later directory may hold a
                // usable one.
                if (auto d = parse(*bytes)) return d;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> notFullScreen(std::string_view term, const std::optional<TerminalDescription>& described)
{
    // Without a description only "dumb" is refused; an unknown terminal is allowed.
    if (term == "dumb" || (described && !described->cursorAddressing))
        return "TERM=" + std::string(term) + " cannot place the cursor";
    return std::nullopt;
}

}  // namespace tql::tui
