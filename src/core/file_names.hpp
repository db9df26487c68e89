#pragma once
// Gradebook file names as the user types them: an optional drive letter, a
// directory, a base name and an extension. (The companion names beside a
// gradebook come from companionPath, gradebook_file.hpp.)

#include <string>
#include <string_view>

namespace tql::platform {
class Drives;
}

namespace tql::core {

struct NameParts {
    std::string drive;      // "A:" when the name starts with a drive the platform reports, else ""
    std::string directory;  // up to and including the last '/' or '\'
    std::string base;
    std::string extension;  // from the last '.' of the file name on, "" when none

    std::string joined() const { return drive + directory + base + extension; }
    // The drive letter in upper case, or 0.
    char driveLetter() const;
    bool onFloppy() const;
};

// Linux has no drive letters: "A:" is a drive only when the platform lists one.
NameParts splitName(std::string_view name, const platform::Drives& drives);

// The name without its directory.
std::string fileNameOnly(std::string_view path);

// name inside directory: "dir" or "dir/" and "x" give "dir/x"; an empty
// directory gives the name alone.
std::string inDirectory(std::string_view directory, std::string_view name);

// The directory's last component replaced by name, where the settings files
// beside a working directory live: "/home/ann/grades" gives "/home/ann/NAME",
// the root gives "/NAME", a bare component gives NAME. Empty for an empty directory.
std::string besideDirectory(std::string_view directory, std::string_view name);

}  // namespace tql::core
