#pragma once
// A file read whole into memory: the class list of --csv, and the gradebook
// an import appends to.

#include <optional>
#include <string>
#include <string_view>

namespace tql::platform {
class FileSystem;
}

namespace tql::import {

// The file's bytes; nothing when it is a directory or cannot be opened or
// read, with the errno value that says why in error.
std::optional<std::string> readWholeFile(platform::FileSystem& files, std::string_view path, int* error = nullptr);

}  // namespace tql::import
