/*
 * Shows a fixed page of help text in a framed window until one key is read. The text is built
 * apart from the window, so keyReferenceLines can be called without a screen.
 */
#include "ui/key_reference.hpp"

#include "tui/window.hpp"
#include "ui/app.hpp"

namespace tql::ui {

namespace {
// n must not be negative: the cast would make a huge length of it and the string's constructor
// would throw.
std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
}  // namespace

const std::vector<std::string>& keyReferenceLines()
{
    // The gaps align the columns: "  Movement keys:" is 16 characters, and 14 blanks more put the
    // right-hand text at column 30. The 17 lines match the window's 17 rows in showKeyReference,
    // so the two change together.
    static const std::vector<std::string> lines = {
        "",
        "  Movement keys:" + blanks(14) + "Scroll Score Columns:",
        blanks(9) + "CTRL-ARROWS," + blanks(12) + "SHIFT->, SHIFT-<,",
        blanks(9) + "TAB, SHIFT-TAB" + blanks(10) + "CTRL-PgUp, CTRL-PgDn",
        "",
        "  Student data box:   F2      save data:" + blanks(8) + "ALT-S",
        blanks(30) + "save & quit:      ALT-Q",
        "  spreadsheet layout: F3      aver method:      ALT-M",
        "  roster layout:      F4      compute aver:     ALT-C",
        blanks(30) + "distributions:    ALT-D",
        "  edit field:   SPACE      alphabetize:      ALT-A",
        "  carrydown grade: ENTER      rank by aver:     ALT-R",
        blanks(30) + "switch name/id:   ALT-X",
        "  menu:      ESC or  F10      edit note:" + blanks(8) + "ALT-N",
        blanks(30) + "view note:" + blanks(8) + "ALT-V",
        "  quick adder:    Grey +",
        "  undo, redo: CTRL-Z, CTRL-Y",
    };
    return lines;
}

int showKeyReference(App& app)
{
    const tui::Palette p = app.tui.dialogPalette();
    tui::Window window({3, 11, 17, 55}, p.background, tui::FrameStyle::Single, p.frame);
    window.setShadow(true, p.shadow);
    window.setTitle("[ Key Reference ]");
    window.setBottomTitle("Press any key to continue...");
    window.clear();
    int row = 0;
    for (const std::string& line : keyReferenceLines()) window.put(row++, 0, line);
    window.hideCursor();
    app.tui.show(window);
    // The key is dropped: it closes the screen and starts no command.
    app.tui.readKey();
    app.tui.hide(window);
    return 1;
}

}  // namespace tql::ui
