/*
 * Turns a column selection into one line of numbers and back, and finds a place to keep it.
 * Writing formats the text once and offers it to two places until one takes it; reading takes the
 * text of the first place that opens and accepts it only if its kind and column count match the
 * class. Failures come back as false or 0, with no message.
 */
#include "core/column_selection_file.hpp"

#include <limits>
#include <optional>

#include "core/file_names.hpp"
#include "core/number_scanner.hpp"
#include "core/text.hpp"

namespace tql::core {

namespace {

// More than any file of 300 flags needs; a longer file is read no further.
constexpr std::size_t kMostBytes = 16 * 1024;

// The next number; nothing when there is none or it does not fit an int
// (no such number was ever a flag or a count of this file).
std::optional<int> nextNumber(NumberScanner& numbers)
{
    long long value = 0;
    // Read as long long so that a value beyond int is rejected here, not cut down by the cast.
    if (!numbers.integer(value) || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

std::string readAll(platform::File& file)
{
    std::string text(kMostBytes, '\0');
    long n = file.read(text.data(), text.size());
    // A failed read and an empty file both give an empty text, which the parser refuses at the
    // kind.
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
}

}  // namespace

std::string columnSelectionPlace(std::string_view directory) { return besideDirectory(directory, kColumnSelectionName); }

std::string columnSelectionText(const ColumnSelection& selection)
{
    // Three columns with the first and last chosen give "31 3 1 0 1 ".
    std::string text = format("%d %d ", kColumnSelectionKind, static_cast<int>(selection.size()));
    for (std::int16_t flag : selection) text += flag ? "1 " : "0 ";
    return text;
}

bool parseColumnSelection(std::string_view text, int columns, ColumnSelection& selection)
{
    NumberScanner numbers(text);
    if (nextNumber(numbers) != kColumnSelectionKind) return false;
    // An absent number compares unequal to columns, so a text that ends here fails too.
    if (columns < 0 || nextNumber(numbers) != columns) return false;
    selection.assign(static_cast<std::size_t>(columns), 0);
    for (int k = 0; k < columns; ++k) {
        std::optional<int> flag = nextNumber(numbers);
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
        // The first file that opens decides: if its text does not parse, the other place is not
        // tried.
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
        // A write can fail as late as the close, so both must succeed before the second place is
        // skipped.
        if (file->write(text) && file->close()) return 1;
        file->discard();
    }
    return 0;
}

}  // namespace tql::core
