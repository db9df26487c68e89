#include "print/print_defaults.hpp"

#include <iterator>
#include <optional>

#include "core/file_names.hpp"
#include "core/text.hpp"
#include "platform/files.hpp"
#include "print/custom_layout.hpp"
#include "print/print_channel.hpp"

namespace tql::print {

namespace {

std::string inDirectory(std::string directory)
{
    if (directory.empty() || directory.back() != '/') directory += '/';
    return directory + std::string(kPrintDefaultsName);
}


// "%d" as scanf reads it: blanks skipped, a sign, digits.
class Numbers {
public:
    explicit Numbers(std::string_view text) : text_(text) {}
    std::optional<long> next()
    {
        while (at_ < text_.size() && core::isScanSpace(text_[at_])) ++at_;
        std::size_t p = at_;
        bool negative = false;
        if (p < text_.size() && (text_[p] == '+' || text_[p] == '-')) negative = text_[p++] == '-';
        const std::size_t digits = p;
        long value = 0;
        while (p < text_.size() && text_[p] >= '0' && text_[p] <= '9') {
            if (value < 1000000) value = value * 10 + (text_[p] - '0');
            ++p;
        }
        if (p == digits) return std::nullopt;
        at_ = p;
        return negative ? -value : value;
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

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
    for (int i = 0; i < kMaxSavedItems; ++i) {
        const int code = layout.itemAt(i);
        text += std::to_string(code) + ' ';
        if (code < 0) break;
    }
    return text;
}

void readPrintDefaults(std::string_view text, PrintChannel& channel, ReportOptions& report, CustomLayout& layout)
{
    Numbers numbers(text);
    // The four printer flags, then the two report options, which keep the value read.
    std::int16_t* const settings[] = {&channel.port, &channel.compatibility, &channel.compressedFont,
                                      &channel.graphicsCharacters, &report.coverPage, &report.headers};
    constexpr std::size_t kFlags = 4;
    bool reading = true;
    for (std::size_t i = 0; reading && i < std::size(settings); ++i) {
        const auto v = numbers.next();
        reading = v.has_value();
        if (reading) *settings[i] = static_cast<std::int16_t>(i < kFlags ? *v == 1 : *v);
    }
    layout.clearLayout();
    for (int i = 0; reading && i < kMaxSavedItems; ++i) {
        const auto v = numbers.next();
        if (!v || *v < 0) break;
        // Out of range or repeated: refused, and skipped.
        layout.addItem(static_cast<int>(*v));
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
            if (text.size() > 4096) break;  // the file is a few dozen numbers
        }
        file->close();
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
        if (file->write(text) && file->close()) return 1;
        file->discard();
    }
    return 0;
}

}  // namespace tql::print
