/*
 * Reads a file into a string in blocks of up to 64 KB, turning each failure into an errno value.
 */
#include "import/whole_file.hpp"

#include <cerrno>

#include "platform/files.hpp"

namespace tql::import {

std::optional<std::string> readWholeFile(platform::FileSystem& files, std::string_view path, int* error)
{
    const auto fail = [&](int errnum) {
        if (error) *error = errnum;
        return std::nullopt;
    };
    // Asked first so that a directory gives EISDIR.
    if (files.isDirectory(path)) return fail(EISDIR);
    auto file = files.open(path, platform::OpenMode::Read);
    if (!file) return fail(files.lastError());
    std::string bytes;
    char block[65536];
    for (;;) {
        // Short reads are fine; only 0 ends the file, so an empty file gives an empty string.
        const long n = file->read(block, sizeof block);
        if (n < 0) return fail(file->error());
        if (n == 0) return bytes;
        bytes.append(block, static_cast<std::size_t>(n));
    }
}

}  // namespace tql::import
