#include "core/column_selection_file.hpp"

#include <charconv>
#include <optional>

#include "core/file_names.hpp"
#include "core/text.hpp"

namespace tql::core {

namespace {

// More than any file of 300 flags needs; a longer file is read no further.
constexpr std::size_t kMostBytes = 16 * 1024;

// The next number as "%d" reads it: white space skipped, an optional sign,
// digits. Nothing when there is none or it does not fit an int.
std::optional<int> nextNumber(std::string_view text, std::size_t& at)
{
    while (at < text.size() && isScanSpace(text[at])) ++at;
    std::size_t start = at;
    // from_chars takes a '-' but no '+'.
    if (start < text.size() && text[start] == '+') {
        ++start;
        if (start < text.size() && text[start] == '-') return std::nullopt;
    }
    int value = 0;
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc{}) return std::nullopt;
    at = static_cast<std::size_t>(ptr - text.data());
    return value;
}

std::string readAll(platform::File& file)
{
    std::string text(kMostBytes, '\0');
    long n = file.read(text.data(), text.size());
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
}

}  // namespace

std::string columnSelectionPlace(std::string_view directory) { return besideDirectory(directory, kColumnSelectionName); }

std::string columnSelectionText(const ColumnSelection& selection)
{
    std::string text = format("%d %d ", kColumnSelectionKind, static_cast<int>(selection.size()));
    for (std::int16_t flag : selection) text += flag ? "1 " : "0 ";
    return text;
}

bool parseColumnSelection(std::string_view text, int columns, ColumnSelection& selection)
{
    std::size_t at = 0;
    if (nextNumber(text, at) != kColumnSelectionKind) return false;
    if (columns < 0 || nextNumber(text, at) != columns) return false;
    selection.assign(static_cast<std::size_t>(columns), 0);
    for (int k = 0; k < columns; ++k) {
        std::optional<int> flag = nextNumber(text, at);
        if (!flag) return false;
        selection[static_cast<std::size_t>(k)] = *flag != 0 ? 1 : 0;
    }
    return true;
}

int ReadColumnSelection(platform::FileSystem& files, std::string_view startupDirectory, int columns,
                        ColumnSelection& selection)
{
    for (const std::string& place : {columnSelectionPlace(files.currentDirectory()),
                                     columnSelectionPlace(startupDirectory)}) {
        if (place.empty()) continue;
        std::optional<platform::File> file = files.open(place, platform::OpenMode::ReadNoFollow);
        if (!file) continue;
        const std::string text = readAll(*file);
        file->close();
        return parseColumnSelection(text, columns, selection) ? 1 : 0;
    }
    return 0;
}

int WriteColumnSelection(platform::FileSystem& files, std::string_view startupDirectory,
                         const ColumnSelection& selection)
{
    const std::string text = columnSelectionText(selection);
    for (const std::string& place : {columnSelectionPlace(startupDirectory),
                                     columnSelectionPlace(files.currentDirectory())}) {
        if (place.empty()) continue;
        std::optional<platform::File> file = files.openReplacement(place, {.links = platform::LinkRule::Refuse});
        if (!file) continue;
        if (file->write(text) && file->close()) return 1;
        file->discard();
    }
    return 0;
}

}  // namespace tql::core
