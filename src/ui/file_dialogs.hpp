#pragma once
// The dialogs that name and choose gradebook files, and the one that changes
// the number of scores per student. A dialog returns what was chosen; checking
// a name against the file system and acting on it is the file commands'
// business (file_commands.hpp).
//
// Names are checked and typed as tui/file_name_dialog.hpp says.

#include <string>
#include <string_view>

#include "tui/file_name_dialog.hpp"

namespace tql::tui {
class Tui;
}

namespace tql::ui {

struct FileContext;

// "[ New File ]": a name and the maximum number of scores per student (30, 60,
// 90, 120, 180 or 300). 1 with both; 0 when cancelled (name emptied). The
// caller takes the count only once the name is bound.
int askNewFile(tui::Tui& tui, std::string_view title, std::string_view defaultExtension, std::string& name,
               int& columns);

// The count a column-count toggle shows, read from its second character.
int columnCountOf(std::string_view toggleText);

// Command 111: sets nextColumnCount, which takes effect at the next load. 1
// when changed; 0 when cancelled or the new value is below the last column in use.
int changeScoresPerStudent(FileContext& ctx);

// "[ Load File ]": the subdirectories ('/' after each), the gradebooks and the
// drives of the current directory, all of them (the list scrolls); a directory
// or a drive is entered and the list built again. 1 with the full name of the chosen
// file; 0 when cancelled or a directory or drive could not be entered. The
// current directory is the same afterwards as before.
int chooseGradebookFile(FileContext& ctx, std::string& fullName);

// Makes the drive current, after the floppy check for A: and B:. 1 when it
// became current; 0 when the floppy was not ready or the drive cannot be selected.
int selectDrive(FileContext& ctx, char letter);

}  // namespace tql::ui
