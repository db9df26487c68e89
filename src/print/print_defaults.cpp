/*
 * Turns the printer options, the report options and the custom layout into one run of numbers and
 * back, and loads or saves that text at the first of several paths that opens. printDefaultsPaths
 * builds the candidates that loadPrintDefaults and savePrintDefaults walk in order. The two text
 * functions touch no file, so the order of the numbers is fixed in them: a change in
 * printDefaultsText needs the same change in readPrintDefaults.
 */
#include "print/print_defaults.hpp"

#include <iterator>

#include "core/file_names.hpp"
#include "core/number_scanner.hpp"
#include "platform/files.hpp"
#include "print/custom_layout.hpp"
#include "print/print_channel.hpp"

namespace tql::print {

namespace {

std::string inDirectory(std::string directory)
{
    // An empty directory would give a path in the root, which is why printDefaultsPaths leaves
    // empty ones out before calling this.
    if (directory.empty() || directory.back() != '/') directory += '/';
    return directory + std::string(kPrintDefaultsName);
}

}  // namespace

std::vector<std::string> printDefaultsPaths(std::string_view placeOneDirectory, std::string_view startupDirectory,
                                            std::string_view currentDirectory)
{
    std::vector<std::string> paths;
    if (!placeOneDirectory.empty()) paths.push_back(inDirectory(std::string(placeOneDirectory)));
    if (!startupDirectory.empty()) paths.push_back(core::besideDirectory(startupDirectory, kPrintDefaultsName));
    if (!currentDirectory.empty()) paths.push_back(core::besideDirectory(currentDirectory, kPrintDefaultsName));
    return paths;
}

std::string printDefaultsText(const PrintChannel& channel, const ReportOptions& report, const CustomLayout& layout)
{
    std::string text;
    for (int v : {int{channel.port}, int{channel.compatibility}, int{channel.compressedFont},
                  int{channel.graphicsCharacters}, int{report.coverPage}, int{report.headers}})
        text += std::to_string(v) + ' ';
    // Stops after writing the first negative code, which is the end marker. A layout that fills
    // all 38 places gets no marker; the reader stops at the same count.
    for (int i = 0; i < kMaxSavedItems; ++i) {
        const int code = layout.itemAt(i);
        text += std::to_string(code) + ' ';
        if (code < 0) break;
    }
    return text;
}

void readPrintDefaults(std::string_view text, PrintChannel& channel, ReportOptions& report, CustomLayout& layout)
{
    // Its numbers keep their first seven digits, as they always have: no
    // number of the file wraps round into a layout item.
    core::NumberScanner numbers(text, core::NumberScanner::kShortBound);
    // The four printer flags, then the two report options, which keep the value read.
    std::int16_t* const settings[] = {&channel.port, &channel.compatibility, &channel.compressedFont,
                                      &channel.graphicsCharacters, &report.coverPage, &report.headers};
    constexpr std::size_t kFlags = 4;
    bool reading = true;
    long long v = 0;
    for (std::size_t i = 0; reading && i < std::size(settings); ++i) {
        reading = numbers.integer(v);
        // A flag becomes 1 for exactly 1, so a 2 read for the port gives 0, while a 2 read for the
        // cover page stays 2.
        if (reading) *settings[i] = static_cast<std::int16_t>(i < kFlags ? v == 1 : v);
    }
    // Also reached when a setting could not be read: the layout is then emptied and stays empty,
    // because the loop below does not start.
    layout.clearLayout();
    for (int i = 0; reading && i < kMaxSavedItems; ++i) {
        if (!numbers.integer(v) || v < 0) break;
        // Out of range or repeated: refused, and skipped.
        layout.addItem(static_cast<int>(v));
    }
}

int loadPrintDefaults(platform::FileSystem& files, const std::vector<std::string>& paths, PrintChannel& channel,
                      ReportOptions& report, CustomLayout& layout)
{
    for (const std::string& path : paths) {
        auto file = files.open(path, platform::OpenMode::Read);
        if (!file) continue;
        std::string text;
        char buffer[512];
        long n;
        while ((n = file->read(buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
            // Tested after the append, so the text can reach 4096 + 512 bytes at most.
            if (text.size() > 4096) break;  // the file is a few dozen numbers
        }
        file->close();
        // The first file that opens decides, even if it is empty or breaks off early; later paths
        // are not tried.
        readPrintDefaults(text, channel, report, layout);
        return 1;
    }
    return 0;
}

int savePrintDefaults(platform::FileSystem& files, const std::vector<std::string>& paths,
                      const PrintChannel& channel, const ReportOptions& report, const CustomLayout& layout)
{
    const std::string text = printDefaultsText(channel, report, layout);
    for (const std::string& path : paths) {
        // Beside the working directory, maybe a shared one: a link there
        // leads nowhere.
        auto file = files.openReplacement(path, {.links = platform::LinkRule::ReplaceLink});
        if (!file) continue;
        // The path counts as written once both the write and the close succeed; otherwise the
        // replacement is dropped and the next path gets its turn.
        if (file->write(text) && file->close()) return 1;
        file->discard();
    }
    return 0;
}

}  // namespace tql::print
