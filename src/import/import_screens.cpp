/*
 * Builds and runs the import's forms and boxes and turns what ends them into the small result
 * codes the caller tests. The main and editor forms are made on first use and kept in the object,
 * which is how their contents survive from call to call; the plain pointers to their fields are
 * valid only as long as the form they came from. The message and question boxes are put together
 * afresh each time. Both forms share one F1 hook, which shows the instructions on top and then
 * lets the form go on.
 */
#include "import/import_screens.hpp"

#include <array>

#include "tui/boxes.hpp"
#include "tui/file_name_dialog.hpp"
#include "tui/form.hpp"
#include "tui/session.hpp"
#include "tui/text_editor.hpp"
#include "tui/text_util.hpp"
#include "tui/window.hpp"

namespace tql::import {

namespace {

constexpr int kNameCapacity = 255;  // longer than the field: a path scrolls in it
constexpr std::string_view kBookExtension = ".tql";

// ------------------------------------------------------------------ the texts

// The two names, each in a field that scrolls.
constexpr tui::DialogItem kMainItems[] = {
    tui::label(1, 0, "                 TALLYQUILL IMPORT"),
    tui::label(3, 0, "  Import columnar data from a plain text file to a "),
    tui::label(4, 0, "  TALLYQUILL file. Data may be imported into a new "),
    tui::label(5, 0, "  file or appended to an existing file."),
    tui::label(7, 0, "  Import from text file:"),
    tui::label(8, 0, "  to TALLYQUILL file:"),
    tui::textField("FLD_textfile", 7, 25, 23, kNameCapacity),
    tui::textField("FLD_tqlfile", 8, 25, 23, kNameCapacity),
};
// Tab from the second name ends the screen as Enter does.
constexpr tui::Dialog kMain{{5, 12, 13, 52}, {}, tui::KeyConvention::Plain, kMainItems, {.tabOnLastEnds = true}};

// The whole screen but the last row: no room for a frame. The header's
// '\xB3' is the line character of code page 437. Only Esc ends the editing:
// Ctrl+Enter, Tab and the rest stay in the text.
constexpr int kEditorFirstRow = 8;
// The header takes rows 0 to 6 and the text starts at row 8. On a screen of 25 rows the text gets
// 25 - 1 - 8 = 16 rows, 8 to 23.
constexpr tui::DialogItem kEditorItems[] = {
    tui::label(0, 0, "                               TALLYQUILL IMPORT                         "),
    tui::label(2, 0, "  On the FIRST line of the file:       \xB3   Press F1 for Help. Remove any"),
    tui::label(3, 0, "  put nnn..nnn above the name field,   \xB3   unwanted or blank lines. Fields"),
    tui::label(4, 0, "  put iii..iii above the id field,     \xB3   need not be connected."),
    tui::label(5, 0, "  put ss above the section number ,    \xB3"),
    tui::label(6, 0, "  and press Esc when finished.         \xB3   Ctrl-Delete =  Delete a line"),
    tui::editorField("FLD_text", kEditorFirstRow, 0, tui::kRows - 1 - kEditorFirstRow, tui::kColumns),
};
// The editor is the only field and so also the last one: were enterOnLastEnds true, Enter would
// end the form instead of starting a new line.
constexpr tui::Dialog kEditor{{0, 0, tui::kRows - 1, tui::kColumns}, {}, tui::KeyConvention::Plain, kEditorItems,
                              {.enterOnLastEnds = false, .framed = false}};

// Each entry is one window row, so these 13 fill rows 0 to 12 and the example's frame starts right
// below, at kExampleRow. Adding a line here means moving the example down as well.
constexpr std::array<std::string_view, 13> kInstructions = {
    "",
    "This program reads columnar data from a plain text file and writes it to a ",
    "TALLYQUILL file. You need to identify where to find the data in the text file.",
    "",
    "The contents of the text file are displayed in a standard editor, you move ",
    "around with the PgUp, PgDn, Home, End, and arrow keys, delete characters with ",
    "the Delete key, and delete lines with Ctrl-Delete.",
    "",
    "To identify where the names can be found, place a string of n's in the first",
    "line above the names in the data list. Place a string of i's above the ID",
    "numbers, and s's above the section number.",
    "",
    "EXAMPLE:",
};

// The example: a box of single lines 55 columns wide from column 20, whose
// inner lines are a class list as the editor would show it, marker line first.
constexpr int kExampleRow = 13;
constexpr int kExampleColumn = 20;
constexpr int kExampleWidth = 55;
// Columns matter here: the markers must stand exactly above their data. The single s is at offset
// 49, over the last character of "PSY101.1", so it marks the section "1" and not the whole course
// code. Each full line is 53 characters, the inner width of the box.
constexpr std::array<std::string_view, 6> kExampleLines = {
    "      nnnnnnnnnnnnnnnnnnnn  iiiiiiiiiii          s   ",
    "001)  Adams, John           123-456-789   PSY101.1   ",
    "002)  Baker, Mary           234-567-890   PSY101.2   ",
    "003)  Clark, Susan          345-678-901   PSY101.1   ",
    "***************",
    "",
};
// Both pointers are 20 characters long, so from column 0 they end right against the frame at
// column 20.
constexpr std::string_view kFirstLinePointer = "First line -------->";
constexpr std::string_view kDeletePointer = "Delete this row---->";

void drawExample(tui::Window& window)
{
    const std::uint8_t attr = window.attr();
    const int inner = kExampleWidth - 2;
    // With six lines the frame runs from row 13 to 13 + 6 + 1 = 20, which is eight rows: the lines
    // and two borders.
    const int bottom = kExampleRow + static_cast<int>(kExampleLines.size()) + 1;
    window.drawFrame(kExampleRow, kExampleColumn, bottom - kExampleRow + 1, kExampleWidth, attr);
    for (std::size_t k = 0; k < kExampleLines.size(); ++k) {
        const int row = kExampleRow + 1 + static_cast<int>(k);
        window.put(row, kExampleColumn + 1, tui::fitted(kExampleLines[k], inner), attr);
    }
    window.put(kExampleRow + 1, 0, kFirstLinePointer, attr);
    // Row 18 is the fifth example line, the row of asterisks. Both pointers are placed by fixed
    // offsets, so reordering the example lines means changing these too.
    window.put(kExampleRow + 5, 0, kDeletePointer, attr);
}

}  // namespace

ImportScreens::ImportScreens(tui::Tui& tui) : tui_(tui) {}

// Defined here and not in the header, where Form is only declared: unique_ptr needs the complete
// type to delete it.
ImportScreens::~ImportScreens() = default;

void ImportScreens::offerHelp(tui::Form& form)
{
    // Returning false leaves the key to the form, so everything but F1 works as usual. The hook
    // captures this, which is sound because the forms belong to this object and it cannot be
    // copied.
    form.onKey = [this](tui::Form&, tui::Key& key) {
        if (!key.is(tui::KeyCode::F1)) return false;
        instructionsScreen();
        return true;
    };
}

// ------------------------------------------------------------------ the main screen

int ImportScreens::mainScreen(std::string& textName, std::string& bookName)
{
    if (!main_) {
        main_ = std::make_unique<tui::Form>(tui_, kMain);
        // These point into main_, which is not reset before the object goes, so they need no
        // renewing on later calls.
        textField_ = &main_->field<tui::TextField>("FLD_textfile");
        bookField_ = &main_->field<tui::TextField>("FLD_tqlfile");
        tui::takeBackslashAsSlash(*textField_);
        tui::takeBackslashAsSlash(*bookField_);
        offerHelp(*main_);
    }
    // textName goes in and out, but the incoming bookName is ignored: the field is set back to the
    // bare extension on every call.
    textField_->setValue(textName);
    bookField_->setValue(kBookExtension);
    main_->focus(*textField_);
    const int result = main_->run();
    textName = tui::withSlashes(textField_->value());
    bookName = tui::withSlashes(bookField_->value());
    // The names have been handed back by now even after Esc; the caller tells the cases apart by
    // this result alone.
    return result == tui::kEscaped ? 0 : 1;
}

// ------------------------------------------------------------------ the editor screen

int ImportScreens::editorScreen(EditingText& text)
{
    // Only the call that builds the form reads text.text and text.limit. After a refused import
    // the caller comes back with the form still there, and the user finds the edited text and not
    // a reloaded copy.
    if (!editor_) {
        editor_ = std::make_unique<tui::Form>(tui_, kEditor);
        text_ = &editor_->field<tui::TextEditor>("FLD_text");
        text_->setValue(text.text);
        text_->limit = text.limit;
        offerHelp(*editor_);
    }
    // The main form may never have been made, as nothing here requires mainScreen to run first.
    if (main_) tui_.hide(main_->window());
    // Any value but Do it and Cancel would do; it only gets the loop started. Go Back (3) and Esc
    // in the box (0) go round again in the same way.
    int choice = kGoBack;
    while (choice != kDoIt && choice != kCancel) {
        // Whatever else ends a run of the form, the editing resumes; only Esc brings up the
        // question.
        while (editor_->run() != tui::kEscaped) {
        }
        choice = readyBox();
    }
    text.text = text_->text();
    return choice;
}

void ImportScreens::closeEditor()
{
    // Cleared along with the form it points into, so that it does not dangle. The empty editor_ is
    // what makes the next editorScreen build a new form and take its argument's text.
    text_ = nullptr;
    editor_.reset();
}

// ------------------------------------------------------------------ instructions and boxes

void ImportScreens::instructionsScreen()
{
    const tui::Palette palette = tui_.dialogPalette();
    tui::Window window({1, 1, 22, 78}, palette.background, tui::FrameStyle::Single, palette.frame);
    window.setTitle("[ TALLYQUILL IMPORT INSTRUCTIONS ]");
    window.setShadow(true, palette.shadow);
    for (std::size_t k = 0; k < kInstructions.size(); ++k) window.put(static_cast<int>(k), 0, kInstructions[k]);
    drawExample(window);
    window.hideCursor();
    tui_.show(window);
    for (;;) {
        // A mouse press closes the screen just as a key does.
        const tui::Key key = tui_.readKey();
        // A mouse button let go, or nothing at all, is no key press.
        if (key.code == tui::KeyCode::None || (key.code == tui::KeyCode::Mouse && !key.mouse.press)) continue;
        break;
    }
    // The window is a local, so it has to be off the screen before the function returns.
    tui_.hide(window);
}

void ImportScreens::messageBox(std::string_view text)
{
    const std::string line = tui::centred(text, 48);
    const tui::DialogItem items[] = {
        tui::label(1, 2, line),
        tui::button("doit_butt", 3, 20, "    OK    ", 1),
    };
    // The result is dropped: OK and Esc both just close the box.
    tui::buttonBox(tui_, {{7, 12, 4, 52}, {}, tui::KeyConvention::Plain, items});
}

int ImportScreens::readyBox()
{
    const std::string line = tui::centred(kReadyToImport, 48);
    const tui::DialogItem items[] = {
        tui::label(1, 4, line),
        tui::button("doit_butt", 3, 6, "   Do it   ", kDoIt),
        tui::button("cancel_butt", 3, 23, "  Cancel  ", kCancel),
        tui::button("goback_butt", 3, 39, "  Go Back  ", kGoBack),
    };
    // A button gives back the number in its item, and Esc is mapped to 0, which no button uses.
    // The line is 48 wide with 4 columns on either side, which makes the box's 56.
    const int result = tui::buttonBox(tui_, {{10, 12, 5, 56}, {}, tui::KeyConvention::Plain, items});
    return result == tui::kEscaped ? kReadyEsc : result;
}

int ImportScreens::existsBox()
{
    const std::string line = tui::centred(kAlreadyExists, 48);
    const tui::DialogItem items[] = {
        tui::label(1, 4, line),
        tui::button("append_butt", 3, 6, "  Append  ", kAppend),
        tui::button("overwrite_butt", 3, 22, " Overwrite ", kOverwrite),
        tui::button("cancel_butt", 3, 39, "  Cancel  ", kExistsCancel),
    };
    // Esc and Cancel stay distinct (0 and 3), though runImport treats them alike.
    const int result = tui::buttonBox(tui_, {{7, 12, 5, 55}, {}, tui::KeyConvention::Plain, items});
    return result == tui::kEscaped ? kExistsEsc : result;
}

}  // namespace tql::import
