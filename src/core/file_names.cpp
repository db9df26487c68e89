/*
 * Cuts a typed file name into drive, directory, base and extension, and builds paths from a
 * directory and a name. splitName takes the pieces off in that order, each step working on what
 * the one before left, so joining them gives back the typed text. Everything works on the text
 * alone; only the list of drives is asked of the platform.
 */
#include "core/file_names.hpp"

#include <algorithm>

#include "platform/drives.hpp"

namespace tql::core {

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string_view::size_type lastSlash(std::string_view name) { return name.find_last_of("/\\"); }

}  // namespace

char NameParts::driveLetter() const { return drive.empty() ? 0 : upper(drive[0]); }

bool NameParts::onFloppy() const
{
    char d = driveLetter();
    return d == 'A' || d == 'B';
}

NameParts splitName(std::string_view name, const platform::Drives& drives)
{
    NameParts parts;
    // An unlisted drive is not split off: "A:x.tql" then has the base "A:x".
    if (name.size() >= 2 && name[1] == ':' && isLetter(name[0])) {
        auto listed = drives.list();
        if (std::find(listed.begin(), listed.end(), upper(name[0])) != listed.end()) {
            parts.drive = std::string(name.substr(0, 2));
            name.remove_prefix(2);
        }
    }
    auto slash = lastSlash(name);
    if (slash != std::string_view::npos) {
        parts.directory = std::string(name.substr(0, slash + 1));
        name.remove_prefix(slash + 1);
    }
    // The directory is gone by now, so a dot in it cannot start the extension: "v1.2/x" has none,
    // while ".TQL" leaves an empty base.
    auto dot = name.find_last_of('.');
    if (dot != std::string_view::npos) {
        parts.extension = std::string(name.substr(dot));
        name = name.substr(0, dot);
    }
    parts.base = std::string(name);
    return parts;
}

std::string fileNameOnly(std::string_view path)
{
    auto slash = lastSlash(path);
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string inDirectory(std::string_view directory, std::string_view name)
{
    std::string path(directory);
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    return path;
}

std::string besideDirectory(std::string_view directory, std::string_view name)
{
    if (directory.empty()) return {};
    while (directory.size() > 1 && directory.back() == '/') directory.remove_suffix(1);
    // The root is still "/" here, so its parent is "/" too.
    const auto slash = directory.find_last_of('/');
    std::string parent = slash == std::string_view::npos ? std::string() : std::string(directory.substr(0, slash + 1));
    return parent + std::string(name);
}

}  // namespace tql::core
