#pragma once
// tqlimport on its screens, from the main screen to "Thank you for using
// TALLYQUILL.": the names, the checks with their messages, the editor, and the
// one import of the run.
//
// The gradebook is written only on Do it, and then whole (gradebook_output.hpp):
// Cancel, a refusal or a failure leaves it exactly as it was, and a file that
// did not exist is not made.

#include <string_view>

#include "import/tracked_heap.hpp"

namespace tql::platform {
class Clock;
class Drives;
class FileSystem;
}  // namespace tql::platform
namespace tql::tui {
class Tui;
}

namespace tql::import {

inline constexpr std::string_view kThankYou = "Thank you for using TALLYQUILL.";

struct ImportServices {
    tui::Tui& tui;
    platform::FileSystem& files;
    const platform::Drives& drives;
    const platform::Clock& clock;
    ImportHeap& heap;
};

// The whole run on the screens; the exit status, 0.
int runImport(ImportServices& services);

}  // namespace tql::import
