#pragma once
// tqlimport's screens: the main screen where the two file names are typed, the
// editor screen where the class list is cleaned up and the marker line typed,
// the instructions behind F1, and the boxes that report and ask.
//
//   ImportScreens screens(tui);
//   while (screens.mainScreen(textName, bookName)) { ... screens.messageBox("..."); }
//   int choice = screens.editorScreen(text);   // kDoIt, kCancel
//
// The main screen stays shown under the boxes that follow it; the editor keeps
// its text and cursor from one editorScreen call to the next until
// closeEditor().

#include <memory>
#include <string>
#include <string_view>

#include "import/text_import.hpp"

namespace tql::tui {
class Form;
class TextEditor;
class TextField;
class Tui;
}  // namespace tql::tui

namespace tql::import {

inline constexpr std::string_view kAlreadyExists = "TALLYQUILL file already exists.";
inline constexpr std::string_view kReadyToImport = "Ready to import data to a TALLYQUILL file?";

// What readyBox returns.
inline constexpr int kReadyEsc = 0;
inline constexpr int kDoIt = 1;
inline constexpr int kCancel = 2;
inline constexpr int kGoBack = 3;
// What existsBox returns.
inline constexpr int kExistsEsc = 0;
inline constexpr int kAppend = 1;
inline constexpr int kOverwrite = 2;
inline constexpr int kExistsCancel = 3;

class ImportScreens {
public:
    explicit ImportScreens(tui::Tui& tui);
    ~ImportScreens();
    ImportScreens(const ImportScreens&) = delete;
    ImportScreens& operator=(const ImportScreens&) = delete;

    // The two names. The text file's name is shown as it was left; the
    // gradebook's starts as ".tql" every time, with the cursor in front of it.
    // Enter and Tab go to the next field, and in the last one finish the form;
    // F1 shows the instructions. Nonzero when finished, 0 after Esc. The screen
    // stays shown until the editor screen takes its place.
    int mainScreen(std::string& textName, std::string& bookName);

    // The editor on the whole screen under its header, until Esc and readyBox's
    // Do it (kDoIt) or Cancel (kCancel); Go Back and Esc in the box return to
    // the editor as it was. The first call takes text; later calls go on with
    // the text and cursor as they were left. text.text is the edited text when
    // it returns.
    int editorScreen(EditingText& text);
    // Puts the editor away; the next editorScreen starts afresh.
    void closeEditor();

    // Until a key is pressed.
    void instructionsScreen();
    // The message centred in one line, and OK.
    void messageBox(std::string_view text);
    // 1 Do it, 2 Cancel, 3 Go Back, 0 Esc.
    int readyBox();
    // 1 Append, 2 Overwrite, 3 Cancel, 0 Esc.
    int existsBox();

    tui::Tui& tui() { return tui_; }

private:
    // F1 on a screen's form: the instructions, then back to the same place.
    void offerHelp(tui::Form& form);

    tui::Tui& tui_;
    std::unique_ptr<tui::Form> main_;
    tui::TextField* textField_ = nullptr;
    tui::TextField* bookField_ = nullptr;
    std::unique_ptr<tui::Form> editor_;
    tui::TextEditor* text_ = nullptr;
};

}  // namespace tql::import
