/*
 * Asks the user for gradebook names, column limits and files through modal forms, and hands back
 * plain values. Each function builds its form, runs it, hides the window and only then looks at
 * the fields, so a cancelled form leaves the book as it was. Picking a file is a loop: the current
 * directory is turned into a list, the list is run, and a directory or drive that was picked
 * becomes the current one for the next round. That loop works by moving the process-wide notion of
 * the current directory, so every way out of it puts the remembered one back.
 */
#include "ui/file_dialogs.hpp"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "core/change.hpp"
#include "core/classbook.hpp"
#include "core/prompter.hpp"
#include "core/score_values.hpp"
#include "core/text.hpp"
#include "platform/drives.hpp"
#include "platform/files.hpp"
#include "tui/toolkit.hpp"
#include "tui/boxes.hpp"
#include "tui/file_name_dialog.hpp"
#include "ui/file_context.hpp"

namespace tql::ui {

using tui::isValidFileName;
using tui::kInvalidFilename;
using tui::startInInsertMode;
using tui::takeBackslashAsSlash;
using tui::withSlashes;

namespace {

using tui::Key;
using tui::KeyCode;

// Each choice is three characters wide, and the second character differs in all six (3, 6, 9, 2,
// 8, 0). columnCountOf tells them apart by that character alone, so a new choice must keep both
// properties and get a case there.
constexpr std::string_view kColumnChoices = " 30, 60, 90,120,180,300";
constexpr int kAccept = 1;
constexpr int kCancel = 0;

// The new file's name and its number of score columns; the title is the command's.
constexpr tui::DialogItem kNewFileItems[] = {
    tui::label(1, 0, "   New Filename:"),
    tui::label(3, 0, "   Maximum scores per student:"),
    tui::textField("FLD_filename", 1, 16, 23, 50),
    tui::toggleField("FLD_scores", 3, 31, 3, kColumnChoices).withInitial(" 30").withHint(" Press SPACE for options "),
    tui::button("doit_butt", 5, 3, "  Accept  ", kAccept),
    tui::button("cancel_butt", 5, 28, "  Cancel  ", kCancel),
};
constexpr tui::Rect kNewFileBox{7, 20, 7, 40};

constexpr tui::DialogItem kScoresPerStudentItems[] = {
    tui::label(2, 0, "   Maximum scores per student is currently    ."),
    tui::protectedField("FLD_current", 2, 43, 3),
    tui::label(4, 0, "   Choose new value:"),
    tui::toggleField("FLD_scores", 4, 20, 3, kColumnChoices).withHint(" press SPACE for options  "),
    tui::button("doit_butt", 7, 3, "  Accept  ", kAccept),
    tui::button("cancel_butt", 7, 37, "  Cancel  ", kCancel),
};
constexpr tui::Dialog kScoresPerStudent{{6, 16, 9, 48}, {}, tui::KeyConvention::Plain, kScoresPerStudentItems};

}  // namespace

// " 60" has '6' in second place and gives 60; "120" has '2' and gives 120. Text shorter than two
// characters, or with another second character, falls to 30, which is also how " 30" itself is
// read.
int columnCountOf(std::string_view toggleText)
{
    switch (toggleText.size() > 1 ? toggleText[1] : ' ') {
    case '6': return 60;
    case '9': return 90;
    case '2': return 120;
    case '8': return 180;
    case '0': return 300;
    default: return 30;
    }
}

int askNewFile(tui::Tui& tui, std::string_view title, std::string_view defaultExtension, std::string& name,
               int& columns)
{
    // The form is built anew on each round, so after an invalid name the user starts again from
    // the default extension and " 30" rather than from what was typed.
    for (;;) {
        tui::Form form(tui, tui::Dialog(kNewFileBox, title, tui::KeyConvention::Plain, kNewFileItems));
        auto& field = form.field<tui::TextField>("FLD_filename");
        field.setValue(defaultExtension);
        takeBackslashAsSlash(field);
        auto& count = form.field<tui::ToggleField>("FLD_scores");
        auto& accept = form.field<tui::Button>("doit_butt");
        // Enter in either field accepts the dialog, as the Accept button does.
        form.onKey = [&accept](tui::Form& f, Key& key) {
            // On a button, Enter is passed on by returning false; otherwise Enter on Cancel would
            // press Accept.
            if (!key.is(KeyCode::Enter) || !f.current() || f.current()->isButton()) return false;
            f.press(accept);
            return true;
        };
        startInInsertMode(tui);
        const int result = form.run();
        tui.hide(form.window());
        // Cancelling empties the name but leaves columns untouched, so the return value has to be
        // checked before columns is used.
        if (result != kAccept) {
            name.clear();
            return 0;
        }
        std::string typed = field.value();
        const int chosen = columnCountOf(count.value());
        if (isValidFileName(tui, typed)) {
            name = withSlashes(std::move(typed));
            columns = chosen;
            return 1;
        }
        messageBox(tui, kInvalidFilename);
    }
}

int changeScoresPerStudent(FileContext& ctx)
{
    core::ClassBook& book = ctx.book();
    const core::ColumnSelection inUse = core::ColumnsInUse(book);
    // Scans from the end and stops at the first column in use. With column 42 the last one used,
    // inUse[41] is set and lowest becomes 42, so 30 is refused and 60 accepted. With no column in
    // use it stays 0 and every choice passes.
    int lowest = 0;  // 1 + the last column in use
    for (std::size_t k = inUse.size(); k > 0; --k)
        if (inUse[k - 1]) {
            lowest = static_cast<int>(k);
            break;
        }

    // Preselects the first choice above the present count, and "300" when none is larger. The
    // "%3d" format pads 60 to " 60", the spelling the toggle's list uses.
    std::string start = "300";
    for (int choice : core::kColumnChoices)
        if (choice > book.columnCount()) {
            start = core::format("%3d", choice);
            break;
        }

    tui::Tui& tui = ctx.tui();
    tui::Form form(tui, kScoresPerStudent);
    form["FLD_current"].setValue(core::format("%3d", book.columnCount()));
    auto& count = form.field<tui::ToggleField>("FLD_scores");
    count.setValue(start);
    const int result = form.run();
    tui.hide(form.window());
    if (result != kAccept) return 0;
    const int chosen = columnCountOf(count.value());
    // A value equal to lowest is allowed, since the last used column still fits. The refusal comes
    // before any change is built, so the book is untouched.
    if (chosen < lowest) {
        messageBox(tui, "New value is too low!");
        return 0;
    }
    // setSettings takes a whole ClassSettings, so the book's present settings are copied first and
    // only the two count fields replaced. The largest choice, 300, fits the 16-bit maxScores.
    core::ClassSettings settings = core::settingsOf(book);
    settings.nextColumnCount = chosen;
    settings.settings.maxScores = static_cast<std::int16_t>(chosen);
    core::ChangeBuilder change(book, "Scores per student");
    change.setSettings(settings);
    book.apply(change.take());
    ctx.refreshStatus();
    messageBox(tui, "The new value will take effect the", "next time the file is loaded");
    return 1;
}

// ---------------------------------------------------------------- the file list

namespace {

// Room for eight characters, a dot and a three-letter extension; the list is never narrower than
// this.
constexpr int kEntryChars = 12;
// Linux names can be longer than DOS's 8 + 3: the list widens for them, as far
// as the screen allows.
constexpr int kWidestEntry = 44;
constexpr int kVisibleRows = 15;
constexpr int kChosen = 1;

// The name is what gets opened or entered, and shown is for the screen only: it may be lowercased,
// padded or bracketed, so it must not be used as a path.
struct ListEntry {
    enum Kind { Directory, File, Drive } kind;
    std::string name;  // as the system spells it; the letter for a drive
    std::string shown;
};

// The cast to unsigned char matters for bytes above 127: std::tolower is undefined for negative
// values other than EOF, and plain char may be signed.
std::string lowerCase(std::string_view text)
{
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Names that differ only in case are ordered by their exact spelling. Without that they would
// count as equal, and std::sort, which is not stable, could list them in either order.
bool byNameIgnoringCase(const ListEntry& a, const ListEntry& b)
{
    const std::string la = lowerCase(a.name), lb = lowerCase(b.name);
    return la != lb ? la < lb : a.name < b.name;
}

// The length must exceed four, so a bare ".tql" with nothing before the dot does not count as a
// gradebook, while "a.TQL" does.
bool isGradebookName(std::string_view name)
{
    return name.size() > 4 && platform::equalsIgnoringCase(name.substr(name.size() - 4), ".tql");
}

// Directories first ("..", then by name; "." and hidden ones left out), then
// the gradebooks by name, then the drives. Every entry is listed (the list
// scrolls): a gradebook left out could not be loaded from here at all.
std::vector<ListEntry> buildList(platform::FileSystem& files, const platform::Drives& drives)
{
    std::vector<ListEntry> directories, books;
    const std::string here = files.currentDirectory();
    if (here != "/") directories.push_back({ListEntry::Directory, "..", "../"});
    // When the directory cannot be read, the list still offers ".." and the drives, so the user
    // can get out of it.
    if (auto entries = files.list(here)) {
        std::vector<ListEntry> subdirectories;
        for (const platform::DirEntry& e : *entries) {
            if (e.name.empty() || e.name[0] == '.') continue;
            if (e.isDirectory) {
                subdirectories.push_back({ListEntry::Directory, e.name, e.name + "/"});
            } else if (isGradebookName(e.name)) {
                // The base is padded to eight characters so that the extensions line up:
                // "CLASS1.TQL" is shown as "class1  .tql". A longer base is kept whole and pushes
                // its extension to the right. The dot is sure to be found, because isGradebookName
                // has matched ".tql" at the end.
                const std::size_t dot = e.name.rfind('.');
                std::string base = lowerCase(e.name.substr(0, dot));
                if (base.size() < 8) base.resize(8, ' ');
                books.push_back({ListEntry::File, e.name, base + lowerCase(e.name.substr(dot))});
            }
        }
        std::sort(subdirectories.begin(), subdirectories.end(), byNameIgnoringCase);
        std::sort(books.begin(), books.end(), byNameIgnoringCase);
        directories.insert(directories.end(), subdirectories.begin(), subdirectories.end());
    }
    std::vector<ListEntry> all = std::move(directories);
    all.insert(all.end(), books.begin(), books.end());
    for (char letter : drives.list())
        all.push_back({ListEntry::Drive, std::string(1, letter), core::format("[%c:\\]", letter)});
    return all;
}

// Shows the list; the index chosen, or -1 for Esc.
int runList(tui::Tui& tui, const std::vector<ListEntry>& entries)
{
    // The width is that of the longest entry, held between 12 and 44, and each line adds two
    // blanks on either side: a longest entry of 20 gives lines of 24.
    int width = kEntryChars;
    for (const ListEntry& e : entries) width = std::max(width, static_cast<int>(e.shown.size()));
    width = std::min(width, kWidestEntry);
    const int lineWidth = width + 4;
    // At least one row even for an empty list, so the window never gets a height of zero.
    const int rows = std::clamp(static_cast<int>(entries.size()), 1, kVisibleRows);

    // As long as the list and as wide as its widest entry.
    const tui::DialogItem items[] = {
        tui::sledField("FLD_files", 0, 0, rows, lineWidth),
        tui::sledReadOnly("FLD_file", 0, lineWidth),
    };
    tui::Form form(tui, tui::Dialog({4, 28, rows, lineWidth}, "[ Load File ]", tui::KeyConvention::Plain, items));
    auto& list = form.field<tui::Sled>("FLD_files");
    list.showCursor = false;
    list.setRowCount(static_cast<int>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i)
        list.setCell(static_cast<int>(i), 0, "  " + tui::fitted(entries[i].shown, width) + "  ");

    // Enter or a click on an entry chooses it; Up, Down, PgUp and PgDn are the list's own.
    list.onKey = [&list](tui::Form& f, tui::Field&, Key& key) {
        // Enter on an empty list is swallowed without ending the form, so runList cannot return a
        // row that does not exist.
        if (key.is(KeyCode::Enter)) {
            if (list.rowCount() > 0) f.end(kChosen);
            return true;
        }
        // The click is turned into a row and column relative to the list. Outside the list it is
        // passed on; on a blank row below the last entry it is swallowed. Adding top() accounts
        // for scrolling: with entry 20 at the top, a click on the third row (r = 2) chooses entry
        // 22.
        if (key.code == KeyCode::Mouse && key.mouse.press && key.mouse.button == 0) {
            const auto [top, left] = f.screenPosition(list);
            const int r = key.mouse.row - top, c = key.mouse.column - left;
            if (r < 0 || r >= list.visibleRows() || c < 0 || c >= list.width()) return false;
            if (list.top() + r < list.rowCount()) {
                list.setCursor(list.top() + r);
                f.end(kChosen);
            }
            return true;
        }
        return false;
    };
    if (form.run() != kChosen) return -1;
    return list.currentRow();
}

}  // namespace

// The letter may come in either case. The floppy question is put first, so a drive that is not
// ready is never selected.
int selectDrive(FileContext& ctx, char letter)
{
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if ((upper == 'A' || upper == 'B') && !ctx.io.prompter.floppyReady(upper)) return 0;
    return ctx.drives().select(upper) ? 1 : 0;
}

int chooseGradebookFile(FileContext& ctx, std::string& fullName)
{
    platform::FileSystem& files = ctx.io.files;
    const std::string remembered = files.currentDirectory();
    auto giveUp = [&] {
        files.changeDirectory(remembered);
        return 0;
    };
    for (;;) {
        const std::vector<ListEntry> entries = buildList(files, ctx.io.drives);
        const int chosen = runList(ctx.tui(), entries);
        if (chosen < 0) return giveUp();
        const ListEntry& entry = entries[static_cast<std::size_t>(chosen)];
        switch (entry.kind) {
        case ListEntry::Directory:
            // The break leaves only the switch; the loop then builds the list again for the
            // directory just entered.
            if (!files.changeDirectory(entry.name)) return giveUp();
            break;
        case ListEntry::Drive:
            if (!selectDrive(ctx, entry.name[0])) return giveUp();
            break;
        case ListEntry::File: {
            // The path must be taken before the remembered directory is restored, as entry.name is
            // relative to the directory being browsed. At the root the path already ends in '/',
            // so "/" and "a.tql" give "/a.tql", not "//a.tql".
            std::string path = files.currentDirectory();
            if (path.empty() || path.back() != '/') path += '/';
            fullName = path + entry.name;
            files.changeDirectory(remembered);
            return 1;
        }
        }
    }
}

}  // namespace tql::ui
