#pragma once
// The File menu's file commands and the opening screen's buttons: they ask for
// a name and hand it to the gradebook file code (core/book_files.hpp).
//
// The names are asked in plain name prompts: a name field that starts with
// ".tql" and the cursor in front of it in insert mode, so that a typed base name
// lands before the extension; the new-file prompt also offers the number of
// scores per student. The file browser for "Load file" is not here yet: it
// asks for the name the same way.
//
// Results follow the program's rule: 1 done, 0 cancelled or refused, -1 failed.

#include <optional>
#include <string>
#include <string_view>

namespace tql::ui {

class App;

// Load file: with askSave (the menu) first "Save current file first?" when the
// class has changes. 1 loaded, 0 cancelled or refused, -1 not read.
int loadByDialog(App& app, bool askSave);
// New file, the same way; the name and the scores per student.
int newByDialog(App& app, bool askSave);
// Save as..: 1 saved, 0 not.
int saveAsByDialog(App& app);
// Write names to..: 1 written, 0 not.
int writeNamesByDialog(App& app);

// The name prompt: the name typed, or nothing when left with Esc.
std::optional<std::string> askFileName(App& app, std::string_view title);
struct NewFileAnswer {
    std::string name;
    int columns = 30;
};
std::optional<NewFileAnswer> askNewFile(App& app, std::string_view title);

}  // namespace tql::ui
