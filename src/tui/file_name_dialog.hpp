#pragma once
// Asking for a file name, as both programs do: the name check with its
// messages, the one-field name dialog, and the field behaviour every name field
// shares.
//
// Names: letters, digits and '/', '.', ':', '_' ('\' too: a typed '\' is
// taken as '/', the directory separator here). A name dialog opens with the
// default extension in its field and the cursor in front of it in insert mode,
// so that a typed base name lands before the extension.

#include <string>
#include <string_view>

namespace tql::tui {

class Tui;
class TextField;

// 1 when the name may be used; 0 after "Invalid filename" (257 characters or
// more, or no name before the extension) or "Invalid characters in filename"
// (a blank, a hyphen, anything above 127 and the like).
int isValidFileName(Tui& tui, std::string_view name);

// "[ New File Name ]", "[ Write Names ]", ...: one name field (25 positions,
// scrolling to hold kLongestFileName characters). 1 with the name;
// 0 when left with Esc (name emptied). A refused name shows its message, then
// "Invalid Filename", and the dialog starts again.
int askFileName(Tui& tui, std::string_view title, std::string_view defaultExtension, std::string& name);

// What every file-name field does: a typed '\' becomes '/', and a character
// beyond ASCII is taken, for the name check to refuse with its message.
void takeBackslashAsSlash(TextField& field);
// The name as the file system takes it: every '\' as '/'.
std::string withSlashes(std::string name);
// Name dialogs start in insert mode (the default extension is already in the field).
void startInInsertMode(Tui& tui);

inline constexpr std::string_view kInvalidFilename = "Invalid Filename";
// The longest name the check takes.
inline constexpr int kLongestFileName = 256;

}  // namespace tql::tui
