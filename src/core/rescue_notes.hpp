#pragma once
// When the program had to stop at once (the terminal closed, the system going
// down) and saved the class to a rescue file, it notes where in the user's
// private directory; the next start-up names each rescue file once.

#include <string>
#include <string_view>
#include <vector>

#include "platform/files.hpp"

namespace tql::core {

// false when there is no private directory or the note could not be written.
bool noteRescue(platform::FileSystem& files, std::string_view rescuePath);
// The paths of the rescue files noted, oldest first; the notes are removed.
std::vector<std::string> takeRescueNotes(platform::FileSystem& files);

}  // namespace tql::core
