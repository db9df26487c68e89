// Any text as a typed file name: splitting it into drive, directory, base and
// extension loses and adds nothing, and the name dialogs' check lets through
// only names made of the characters a name may hold, with a file name before
// its extension; every name it refuses gets its message.
//
// Input: one byte of options (bit 0: the platform lists the drives A:, B: and
// C:), then the name.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/file_names.hpp"
#include "fuzz_check.hpp"
#include "platform/drives.hpp"
#include "platform/services.hpp"
#include "tui/file_name_dialog.hpp"
#include "tui/headless_terminal.hpp"
#include "tui/session.hpp"

namespace {

using namespace tql;

using tql::fuzzing::check;

bool nameCharacter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '\\' || c == '/' ||
           c == '.' || c == ':' || c == '_';
}

bool endsWith(std::string_view s, std::string_view tail)
{
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// The name check shows its messages in boxes: this session answers each with Enter.
int checkedName(std::string_view name, bool& messageShown)
{
    tui::HeadlessTerminal term;
    term.onScriptEnd([](tui::HeadlessTerminal& t) {
        t.type("<Enter>");
        return true;
    });
    platform::Services none;
    tui::Tui session(term, none);
    const int result = tui::isValidFileName(session, name);
    messageShown = term.everShowed("Invalid");
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const std::string name(reinterpret_cast<const char*>(data) + 1, size - 1);
    platform::NoDrives noDrives;
    platform::FakeDrives threeDrives({'A', 'B', 'C'});
    const platform::Drives& drives = (data[0] & 1) ? static_cast<const platform::Drives&>(threeDrives) : noDrives;

    const core::NameParts parts = core::splitName(name, drives);
    check(parts.joined() == name, "the parts make the name");
    check(parts.drive.empty() || (parts.drive.size() == 2 && parts.drive[1] == ':' && (data[0] & 1)),
          "a drive only where the platform has one");
    if (!parts.drive.empty()) check(parts.driveLetter() >= 'A' && parts.driveLetter() <= 'C', "a drive listed");
    check(parts.directory.empty() || parts.directory.back() == '/' || parts.directory.back() == '\\',
          "the directory ends in a separator");
    check((parts.base + parts.extension).find_first_of("/\\") == std::string::npos, "no separator in the file name");
    check(parts.extension.empty() || (parts.extension[0] == '.' && parts.extension.find('.', 1) == std::string::npos),
          "the extension is the last dot on");
    check(endsWith(core::fileNameOnly(name), parts.base + parts.extension), "the file name ends the name");

    if (name.size() > 300) return 0;  // the check refuses these by their length alone
    bool messageShown = false;
    const int valid = checkedName(name, messageShown);
    check(valid == 0 || valid == 1, "the check answers 1 or 0");
    check(messageShown == (valid == 0), "a refused name, and only that, gets a message");
    if (valid == 1) {
        check(name.size() < 257, "not too long");
        check(std::all_of(name.begin(), name.end(), [](char c) { return nameCharacter(static_cast<unsigned char>(c)); }),
              "only the characters a name may hold");
        const std::size_t cut = name.find_last_of("/\\:");
        const std::string_view file = cut == std::string::npos ? std::string_view(name) : std::string_view(name).substr(cut + 1);
        check(!file.empty() && file[0] != '.', "a file name before the extension");
    }
    return 0;
}
