// Any bytes as TQL.PDF, the print defaults: loading must end in a result,
// never a crash; the printer flags are 0 or 1, the custom layout holds at most
// 38 distinct items it knows, and what was loaded is saved as its own text and
// loads back alike.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_check.hpp"
#include "memory_files.hpp"
#include "platform/files.hpp"
#include "print/custom_layout.hpp"
#include "print/print_channel.hpp"
#include "print/print_defaults.hpp"

namespace {

using namespace tql;
using tql::fuzzing::check;

// Loading and saving the defaults reach nothing of the program's: a host
// asked for anything is a fault.
class NoHost final : public print::PrintHost {
public:
    tui::Tui& tui() override { std::abort(); }
    platform::FileSystem& files() override { std::abort(); }
    const platform::Drives& drives() override { std::abort(); }
    platform::PrinterPorts& printers() override { std::abort(); }
    bool floppyReady(char) override { std::abort(); }
    platform::Paper paper() override { std::abort(); }
    std::vector<std::string> filesInUse() override { std::abort(); }
};

struct Defaults {
    NoHost host;
    print::PrintChannel channel{host};
    print::ReportOptions report;
    print::CustomLayout layout;

    std::vector<int> values() const
    {
        std::vector<int> v{channel.port, channel.compatibility, channel.compressedFont, channel.graphicsCharacters,
                           report.coverPage, report.headers};
        for (int i = 0; i < layout.length(); ++i) v.push_back(layout.itemAt(i));
        return v;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::MemoryFileSystem raw;
    raw.put("TQL.PDF", std::string(reinterpret_cast<const char*>(data), size));
    platform::FileSystem files(raw);
    const std::vector<std::string> paths{"/TQL.PDF"};

    Defaults loaded;
    check(print::loadPrintDefaults(files, paths, loaded.channel, loaded.report, loaded.layout) == 1, "the file is read");
    for (int flag : {loaded.channel.port, loaded.channel.compatibility, loaded.channel.compressedFont,
                     loaded.channel.graphicsCharacters})
        check(flag == 0 || flag == 1, "a printer flag is 0 or 1");
    check(loaded.layout.length() <= print::kMaxSavedItems, "at most 38 layout items");
    for (int i = 0; i < loaded.layout.length(); ++i) {
        const int code = loaded.layout.itemAt(i);
        check(code >= 0 && loaded.layout.positionOf(code) == i, "layout items known and distinct");
    }

    check(print::savePrintDefaults(files, paths, loaded.channel, loaded.report, loaded.layout) == 1, "saved");
    check(raw.get("TQL.PDF") == print::printDefaultsText(loaded.channel, loaded.report, loaded.layout),
          "as their text");
    Defaults again;
    check(print::loadPrintDefaults(files, paths, again.channel, again.report, again.layout) == 1, "read again");
    check(again.values() == loaded.values(), "and alike");
    return 0;
}
