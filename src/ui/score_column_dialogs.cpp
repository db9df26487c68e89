#include "ui/score_column_dialogs.hpp"

#include <new>
#include <optional>
#include <vector>

#include "core/classbook.hpp"
#include "core/ordering.hpp"
#include "core/score_columns.hpp"
#include "core/score_values.hpp"
#include "core/text.hpp"
#include "platform/clock.hpp"
#include "tui/boxes.hpp"
#include "tui/toolkit.hpp"
#include "ui/app.hpp"
#include "ui/cell_entry.hpp"
#include "ui/dialog_fields.hpp"
#include "ui/grid_view.hpp"
#include "ui/key_bindings.hpp"
#include "ui/quick_adder.hpp"
#include "ui/status_line.hpp"

namespace tql::ui {

namespace {

using tui::Key;
using tui::KeyCode;

constexpr int kOk = 1;
constexpr int kCancel = 0;
constexpr int kTitleChars = static_cast<int>(core::ScoreInfo::kTitleChars);
constexpr int kDateChars = static_cast<int>(core::ScoreInfo::kDateChars);
constexpr int kNumberEntry = 5;  // the list's entry positions
constexpr int kLetterEntry = 4;
constexpr int kListName = 19;    // the list shows this much of a name
constexpr int kListRows = 16;

// Which columns hold entries. Without it nothing may be written: a command
// that cannot have it changes nothing. (The program's new-handler normally
// ends the program before that.)
std::optional<core::ColumnSelection> occupancy(const App& app)
{
    try {
        return core::ColumnsInUse(app.book);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

platform::LocalTime today(const App& app)
{
    return app.os.clock ? app.os.clock->local() : platform::SystemClock().local();
}

// The first free column a new one goes to, or nothing after "All columns are full!".
std::optional<int> suggestion(App& app, const core::ColumnSelection& inUse)
{
    const int suggested = core::suggestedColumn(app.book, inUse);
    if (suggested >= 0) return suggested;
    messageBox(app.tui, "All columns are full!");
    return std::nullopt;
}

// The cursor's score column counted from 1, or 1 off the score columns.
int cursorColumnNumber(const App& app)
{
    int column = 0;
    if (app.grid.currentScoreColumn(column) == 1) return column + 1;
    return 1;
}

// ---------------------------------------------------------------- describing a new column

enum class NewColumn { Numeric, Letter, Average };

// "[ Enter Scores ]" (numeric and letter) and "[ Copy Average ]": the new
// column's descriptor and the column number, with the toggles of the entry.
class ColumnDialog {
public:
    ColumnDialog(App& app, NewColumn kind, const core::ScoreInfo& info, int suggested)
        : app_(app), suggested_(suggested),
          form_(app.tui, {4, 26, kind == NewColumn::Numeric ? 14 : kind == NewColumn::Letter ? 13 : 12, 23},
                tui::KeyConvention::Form, kind == NewColumn::Average ? "[ Copy Average ]" : "[ Enter Scores ]")
    {
        const bool letters = kind == NewColumn::Letter;
        int row = 1;
        // The labels stand as one block at the left edge; the fields begin in column 8.
        auto label = [&](std::string_view text) { form_.label(row, 0, text); };
        label(" Title:");
        title_ = &form_.addText("FLD_title", row++, 8, kTitleChars, kTitleChars);
        label(" Date:");
        date_ = &form_.addText("FLD_date", row++, 8, kDateChars, kDateChars, info.date);
        label(" Drop:");
        drop_ = &form_.addToggle("FLD_drop", row++, 8, letters ? 3 : 4, "Yes,No", "No");
        if (!letters) {
            label(" Points:");
            points_ = &addDecimalField(form_, "FLD_points", row++, 8, 5, info.points);
        }
        label(" Weight:");
        weight_ = &addDecimalField(form_, "FLD_weight", row++, 8, 4, info.weight);
        label(" Column:");
        column_ = &addIntegerField(form_, "FLD_column", row++, 8, 4, suggested + 1);
        if (kind == NewColumn::Numeric) {
            label(" Adder:");
            adder_ = &form_.addToggle("FLD_adder", row++, 8, 6, "Auto,Grey +", "Grey +");
        }
        if (letters) {
            label(" Quick:");
            quick_ = &form_.addToggle("FLD_quick", row++, 8, 4, "Yes,No", "Yes");
        }
        if (kind != NewColumn::Average) {
            label(" Sort:");
            sort_ = &form_.addToggle("FLD_sort", row++, 8, 4, "Yes,No", "Yes");
        }
        form_.addButton("doit_butt", row + 1, 6, "    OK    ", kOk);
        form_.addButton("cancel_butt", row + 3, 6, "  Cancel  ", kCancel);
    }

    // OK: true; Cancel: false.
    bool run() { return form_.run() == kOk; }

    bool sortFirst() const { return sort_ && sort_->value() == "Yes"; }
    bool autoAdder() const { return adder_ && adder_->value() == "Auto"; }
    bool quickEntry() const { return quick_ && quick_->value() == "Yes"; }
    // 0-based; -1 and below for what is no column number.
    int column() const { return integerOf(column_->value()) - 1; }

    // After a refused column number the dialog is shown again with the cursor on it.
    void again(bool backToSuggested)
    {
        if (backToSuggested) column_->setValue(std::to_string(suggested_ + 1));
        form_.focus(*column_);
    }
    void hide() { app_.tui.hide(form_.window()); }

    core::ScoreInfo descriptor(core::ScoreInfo info) const
    {
        core::setTitleAndDate(info, title_->value(), date_->value());
        info.drop = drop_->value() == "Yes" ? 1 : 0;
        if (points_) info.points = decimalOf(points_->value());
        info.weight = decimalOf(weight_->value());
        return info;
    }

private:
    App& app_;
    int suggested_;
    tui::Form form_;
    tui::TextField* title_ = nullptr;
    tui::TextField* date_ = nullptr;
    tui::ToggleField* drop_ = nullptr;
    tui::NumericField* points_ = nullptr;
    tui::NumericField* weight_ = nullptr;
    tui::NumericField* column_ = nullptr;
    tui::ToggleField* adder_ = nullptr;
    tui::ToggleField* quick_ = nullptr;
    tui::ToggleField* sort_ = nullptr;
};

// Runs the dialog until it is cancelled (nothing) or gives a free usable
// column: "Invalid column number." and "Column already filled." show it again.
std::optional<int> chooseNewColumn(App& app, ColumnDialog& dialog, const core::ColumnSelection& inUse, bool letters)
{
    for (;;) {
        if (!dialog.run()) return std::nullopt;
        if (dialog.sortFirst()) core::alphabetizeCommand(app.book, app.grid.showNames());
        if (letters && dialog.quickEntry() && !app.tui.keyboard().numLock)
            statusMessage(app.status, "NumLock is OFF! Set it ON!", core::StatusKind::Alert);
        const int k = dialog.column();
        const std::string_view problem = core::newColumnProblem(app.book, inUse, k);
        if (problem.empty()) return k;
        messageBox(app.tui, problem);
        // A usable column was refused for being filled: the suggestion comes back.
        dialog.again(core::usableColumn(app.book, k));
    }
}

// ---------------------------------------------------------------- the score entry list

class EntryList {
public:
    EntryList(App& app, bool letters, bool autoAdder, bool quick)
        : app_(app), letters_(letters), autoAdder_(autoAdder && !letters), quick_(quick && letters),
          form_(app.tui, {2, 18, 19, 34}, tui::KeyConvention::Form, "[ Enter Scores ]"),
          list_(form_.addSled("enterscore2", 0, 0, kListRows, 34))
    {
        const core::RosterGrid& roster = app.book.roster;
        if (letters_)
            list_.addText("FLD_entry", 1, kLetterEntry, kLetterEntry);
        else
            list_.addNumeric("FLD_entry", 1, kNumberEntry, kScoreCellWidth);  // a whole adder total
        list_.addProtected("FLD_name", 7, kListName);
        list_.downLeaves = true;
        const int rows = std::max(roster.count(), 0);
        list_.setRowCount(rows);
        for (int i = 0; i < rows; ++i) list_.setCell(i, kName, roster.getName(i));
        if (quick_)
            list_.field(kEntry).onKey = [](tui::Form&, tui::Field&, Key& key) {
                // The keypad's digits type grades; the key goes on as that letter.
                if (key.isPrintable())
                    if (char letter = keypadLetter(static_cast<char>(key.ch))) key.ch = static_cast<std::uint8_t>(letter);
                return false;
            };
        list_.onKey = [this](tui::Form& f, tui::Field&, Key& key) { return this->key(f, key); };
        form_.addButton("doit_butt", 17, 4, "   Done   ", kOk);
        auto& cancel = form_.addButton("cancel_butt", 17, 20, "  Cancel  ", kCancel);
        cancel.onPress = [this](tui::Form& f, tui::Button&) {
            if (yesNoBox(app_.tui, "Cancel Operation?") == 1) return true;
            if (list_.canHoldCursor()) f.focus(list_);
            return false;
        };
    }

    // Done: true (the entries are kept); Cancel answered YES: false.
    bool run()
    {
        // In Auto mode the adder opens at once for the first student.
        if (autoAdder_) app_.tui.feedKey(Key::of(KeyCode::GreyPlus));
        const bool done = form_.run() == kOk;
        app_.tui.hide(form_.window());
        return done;
    }

    // Every entry as it is to be stored; tone when one was marked invalid.
    std::vector<std::string> cells(bool& marked) const
    {
        std::vector<std::string> out;
        out.reserve(static_cast<std::size_t>(list_.rowCount()));
        marked = false;
        for (int i = 0; i < list_.rowCount(); ++i) {
            bool bad = false;
            out.push_back(entryCellText(list_.cell(i, kEntry), letters_, bad));
            marked = marked || bad;
        }
        return out;
    }

private:
    static constexpr int kEntry = 0;
    static constexpr int kName = 1;

    bool entryBlank(int row) const { return tui::trimmed(list_.cell(row, kEntry)).empty(); }

    // The adder's total replaces the entry of the current student; an adder
    // left without a total leaves the entry empty.
    void addUp()
    {
        std::string total;
        runAdder(app_.tui, total);
        list_.setCell(list_.currentRow(), kEntry, tui::trimmed(total));
    }

    bool key(tui::Form& f, Key& key)
    {
        const bool adderKey = [&] {
            const KeyBinding* b = bindingOf(key, core::ScoreGrid);
            return b && b->code == cmd::QuickAdder;
        }();
        if (key.code == KeyCode::GreyPlus && quick_) {
            list_.type(f, '+');
            return true;
        }
        if (key.code == KeyCode::GreyMinus) {
            list_.type(f, '-');
            return true;
        }
        if (adderKey) {
            if (!quick_) addUp();
            return true;
        }
        switch (key.code) {
        case KeyCode::Tab: return true;
        case KeyCode::Left:
        case KeyCode::Right:
            // Within the entry only: the list is left with Esc or from its last student.
            if (key.mods == tui::kNoMod) list_.field(kEntry).handleKey(f, key);
            return true;
        case KeyCode::Enter:
            if (key.mods == tui::kNoMod && autoAdder_) return autoEnter(f);
            return false;
        default: return false;
        }
    }

    // Auto mode: Enter goes to the next student and opens the adder when the
    // entry there is blank; a filled one is passed over for the student after it.
    bool autoEnter(tui::Form& f)
    {
        const int next = list_.currentRow() + 1;
        if (next >= list_.rowCount()) return false;  // from the last student: out of the list
        if (entryBlank(next)) {
            list_.moveTo(f, next);
            addUp();
            return true;
        }
        if (next + 1 >= list_.rowCount())
            f.focus(f["doit_butt"]);  // past the last student: out of the list
        else
            list_.moveTo(f, next + 1);
        return true;
    }

    App& app_;
    bool letters_;
    bool autoAdder_;
    bool quick_;
    tui::Form form_;
    tui::Sled& list_;
};

int fillNewColumn(App& app, const core::ColumnSelection& inUse, bool letters)
{
    core::ScoreInfo info = core::newColumnDescriptor(letters ? "Let" : "Num", today(app));
    const std::optional<int> suggested = suggestion(app, inUse);
    if (!suggested) return 0;
    ColumnDialog dialog(app, letters ? NewColumn::Letter : NewColumn::Numeric, info, *suggested);
    const std::optional<int> k = chooseNewColumn(app, dialog, inUse, letters);
    dialog.hide();
    if (!k) return 0;
    info = dialog.descriptor(std::move(info));

    EntryList list(app, letters, dialog.autoAdder(), dialog.quickEntry());
    auto store = [&] {
        bool marked = false;
        std::vector<std::string> cells = list.cells(marked);
        core::fillColumn(app.book, *k, info, cells);
        return marked;
    };
    // Scores typed when the program must stop are kept, as Done keeps them.
    RosterSync::HandOver handOver = app.sync.handOver([&] { store(); });
    if (!list.run()) return 0;
    if (store()) app.tui.alertTone();
    return 1;
}

}  // namespace

std::string entryCellText(std::string_view entry, bool letter, bool& marked)
{
    if (!letter) {
        // Only the adder's total is wider than the typing positions: it is
        // stored whole, as the grid's quick adder stores it.
        const std::string_view text = tui::trimmed(entry);
        marked = false;
        if (text.size() > kNumberEntry) return tui::rightJustified(text, kScoreCellWidth);
        return applyCellRule(CellKind::NumericScore, entry, marked);
    }
    // Whether the entry may stand is the grid's letter rule; the list keeps
    // the letters as they were typed.
    std::string checked = letterRule(entry, marked);
    if (marked) return checked;
    const std::string_view text = tui::trimmed(entry);
    if (text.empty()) return std::string(kScoreCellWidth, ' ');
    if (text.back() == '+' || text.back() == '-') return tui::rightJustified(text, kScoreCellWidth);
    return tui::rightJustified(text, kScoreCellWidth - 1) + " ";
}

char keypadLetter(char digit)
{
    switch (digit) {
    case '1':
    case '7': return 'A';
    case '2':
    case '8': return 'B';
    case '3':
    case '9': return 'C';
    case '4': return 'D';
    case '5': return 'F';
    case '6': return 'X';
    default: return 0;
    }
}

int enterScores(App& app, bool letters)
{
    const std::optional<core::ColumnSelection> inUse = occupancy(app);
    if (!inUse) return -1;
    return fillNewColumn(app, *inUse, letters);
}

int copyAverage(App& app)
{
    const std::optional<core::ColumnSelection> inUse = occupancy(app);
    if (!inUse) return -1;
    core::ScoreInfo info = core::newColumnDescriptor("Num", today(app));
    const std::optional<int> suggested = suggestion(app, *inUse);
    if (!suggested) return 0;
    ColumnDialog dialog(app, NewColumn::Average, info, *suggested);
    const std::optional<int> k = chooseNewColumn(app, dialog, *inUse, false);
    dialog.hide();
    if (!k) return 0;
    core::copyAveragesInto(app.book, *k, dialog.descriptor(std::move(info)));
    return 1;
}

int deleteColumn(App& app)
{
    const std::optional<core::ColumnSelection> inUse = occupancy(app);
    if (!inUse) return -1;
    tui::Form form(app.tui, {4, 26, 3, 28}, tui::KeyConvention::Plain, "[ Delete Column ]");
    form.label(1, 1, "Delete column number:");
    auto& number = addIntegerField(form, "FLD_column", 1, 23, 3, cursorColumnNumber(app));
    const int result = form.run();
    app.tui.hide(form.window());
    if (result != tui::kEnteredLast) return 0;

    const int k = integerOf(number.value()) - 1;
    if (const std::string_view problem = core::deleteColumnProblem(app.book, *inUse, k); !problem.empty()) {
        messageBox(app.tui, problem);
        return 0;
    }
    const std::string_view title = core::trimBlanks(app.book.column(k)->title);
    const std::string which = title.empty() ? core::format("column %d, untitled?", k + 1)
                                            : core::format("column %d, titled \"%s\"?", k + 1, std::string(title).c_str());
    if (yesNoBox(app.tui, "Are you SURE you want to delete", which) != 1) return 0;
    core::clearColumn(app.book, k);
    return 1;
}

int copyColumnCommand(App& app, bool move)
{
    const std::optional<core::ColumnSelection> inUse = occupancy(app);
    if (!inUse) return -1;
    const std::optional<int> suggested = suggestion(app, *inUse);
    if (!suggested) return 0;
    tui::Form form(app.tui, {4, 27, 4, 26}, tui::KeyConvention::Plain, move ? "[ Move Column ]" : "[ Copy Column ]");
    form.label(1, 1, move ? "Move column number:" : "Copy column number:");
    form.label(2, 3, "to column number:");
    auto& source = addIntegerField(form, "FLD_from", 1, 21, 3, cursorColumnNumber(app));
    auto& destination = addIntegerField(form, "FLD_to", 2, 21, 3, *suggested + 1);
    const int result = form.run();
    app.tui.hide(form.window());
    if (result != tui::kEnteredLast) return 0;

    const int from = integerOf(source.value()) - 1;
    const int to = integerOf(destination.value()) - 1;
    if (from == to) return 0;
    if (const std::string_view problem = core::copyColumnProblem(app.book, *inUse, from, to); !problem.empty()) {
        messageBox(app.tui, problem);
        return 0;
    }
    if (move)
        core::moveColumn(app.book, from, to);
    else
        core::copyColumn(app.book, from, to);
    return 1;
}

void installScoreColumnCommands(App& app)
{
    CommandTable& t = app.commands;
    t.set(cmd::EnterNumericScores, [](App& a) { return enterScores(a, false); });
    t.set(cmd::EnterLetterScores, [](App& a) { return enterScores(a, true); });
    t.set(cmd::DeleteColumn, deleteColumn);
    t.set(cmd::CopyAverage, copyAverage);
    t.set(cmd::CopyColumn, [](App& a) { return copyColumnCommand(a, false); });
    t.set(cmd::MoveColumn, [](App& a) { return copyColumnCommand(a, true); });
}

}  // namespace tql::ui
