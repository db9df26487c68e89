// Any bytes as the printers file (~/.config/tql/printers): reading it must end
// in settings, never a crash. A port is a device named by a text without
// blanks at its ends, or a spool command of at least one word; what the
// environment sets wins; a refused file sets no port, not even the default
// spooler. Nothing is ever run or opened here.
//
// Input: a byte of flags (bit 0: TQL_LPT1 set, bit 1: TQL_LPT2 set, bit 2:
// the file refused), then the file's text.

#include <cctype>
#include <cstdint>
#include <string>

#include "fuzz_check.hpp"
#include "platform/printer_settings.hpp"

namespace {

using namespace tql;
using tql::fuzzing::check;
using Kind = platform::PortSetting::Kind;

void checkPort(const platform::PortSetting& port)
{
    switch (port.kind) {
    case Kind::Unset: check(port.device.empty() && port.command.empty(), "an unset port names nothing"); break;
    case Kind::Device:
        check(!port.device.empty() && port.command.empty(), "a device port names a device");
        check(!std::isspace(static_cast<unsigned char>(port.device.front())) &&
                  !std::isspace(static_cast<unsigned char>(port.device.back())),
              "a device name has no blanks at its ends");
        check(port.device.find('\n') == std::string::npos, "a device name is one line");
        break;
    case Kind::Spool: check(!port.command.empty() && port.device.empty(), "a spool port has a command"); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const bool refused = data[0] & 4;
    const char* lpt1 = (data[0] & 1) ? "/dev/usb/lp0" : nullptr;
    const char* lpt2 = (data[0] & 2) ? "|lp -d office" : nullptr;
    const platform::PrinterSettings s = platform::printerSettingsOf(refused ? "" : text, refused, lpt1, lpt2);
    for (const platform::PortSetting& port : s.lpt) checkPort(port);
    check(s.fileRefused == refused, "a refusal is kept");
    if (lpt1) check(s.lpt[0] == platform::parsePortSetting(lpt1), "TQL_LPT1 wins");
    if (lpt2) check(s.lpt[1] == platform::parsePortSetting(lpt2), "TQL_LPT2 wins");
    if (refused) {
        if (!lpt1) check(s.lpt[0].kind == Kind::Unset, "a refused file sets no LPT1");
        if (!lpt2) check(s.lpt[1].kind == Kind::Unset, "a refused file sets no LPT2");
    } else if (!lpt1) {
        check(s.lpt[0].kind != Kind::Unset, "LPT1 is set, by the file or as the system's spooler");
    }
    return 0;
}
