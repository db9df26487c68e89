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

// "[ Enter Scores ]" (numeric and letter) and "[ Copy Average ]": the labels
// stand as one block at the left edge, the fields begin in column 8.
constexpr tui::DialogItem kNumericColumnItems[] = {
    tui::label(1, 0, " Title:"),   tui::textField("FLD_title", 1, 8, kTitleChars, kTitleChars),
    tui::label(2, 0, " Date:"),    tui::textField("FLD_date", 2, 8, kDateChars, kDateChars),
    tui::label(3, 0, " Drop:"),    tui::toggleField("FLD_drop", 3, 8, 4, "Yes,No").withInitial("No"),
    tui::label(4, 0, " Points:"),  decimalField("FLD_points", 4, 8, 5),
    tui::label(5, 0, " Weight:"),  decimalField("FLD_weight", 5, 8, 4),
    tui::label(6, 0, " Column:"),  integerField("FLD_column", 6, 8, 4),
    tui::label(7, 0, " Adder:"),   tui::toggleField("FLD_adder", 7, 8, 6, "Auto,Grey +").withInitial("Grey +"),
    tui::label(8, 0, " Sort:"),    tui::toggleField("FLD_sort", 8, 8, 4, "Yes,No").withInitial("Yes"),
    tui::button("doit_butt", 10, 6, "    OK    ", kOk),
    tui::button("cancel_butt", 12, 6, "  Cancel  ", kCancel),
};
constexpr tui::Dialog kNumericColumn{{4, 26, 14, 23}, "[ Enter Scores ]", tui::KeyConvention::Form, kNumericColumnItems};

constexpr tui::DialogItem kLetterColumnItems[] = {
    tui::label(1, 0, " Title:"),   tui::textField("FLD_title", 1, 8, kTitleChars, kTitleChars),
    tui::label(2, 0, " Date:"),    tui::textField("FLD_date", 2, 8, kDateChars, kDateChars),
    tui::label(3, 0, " Drop:"),    tui::toggleField("FLD_drop", 3, 8, 3, "Yes,No").withInitial("No"),
    tui::label(4, 0, " Weight:"),  decimalField("FLD_weight", 4, 8, 4),
    tui::label(5, 0, " Column:"),  integerField("FLD_column", 5, 8, 4),
    tui::label(6, 0, " Quick:"),   tui::toggleField("FLD_quick", 6, 8, 4, "Yes,No").withInitial("Yes"),
    tui::label(7, 0, " Sort:"),    tui::toggleField("FLD_sort", 7, 8, 4, "Yes,No").withInitial("Yes"),
    tui::button("doit_butt", 9, 6, "    OK    ", kOk),
    tui::button("cancel_butt", 11, 6, "  Cancel  ", kCancel),
};
constexpr tui::Dialog kLetterColumn{{4, 26, 13, 23}, "[ Enter Scores ]", tui::KeyConvention::Form, kLetterColumnItems};

constexpr tui::DialogItem kAverageColumnItems[] = {
    tui::label(1, 0, " Title:"),   tui::textField("FLD_title", 1, 8, kTitleChars, kTitleChars),
    tui::label(2, 0, " Date:"),    tui::textField("FLD_date", 2, 8, kDateChars, kDateChars),
    tui::label(3, 0, " Drop:"),    tui::toggleField("FLD_drop", 3, 8, 4, "Yes,No").withInitial("No"),
    tui::label(4, 0, " Points:"),  decimalField("FLD_points", 4, 8, 5),
    tui::label(5, 0, " Weight:"),  decimalField("FLD_weight", 5, 8, 4),
    tui::label(6, 0, " Column:"),  integerField("FLD_column", 6, 8, 4),
    tui::button("doit_butt", 8, 6, "    OK    ", kOk),
    tui::button("cancel_butt", 10, 6, "  Cancel  ", kCancel),
};
constexpr tui::Dialog kAverageColumn{{4, 26, 12, 23}, "[ Copy Average ]", tui::KeyConvention::Form, kAverageColumnItems};

// The list of students with the new column's entry before each name.
constexpr tui::DialogItem kNumberEntryItems[] = {
    tui::sledField("enterscore2", 0, 0, kListRows, 34),
    tui::sledNumeric("FLD_entry", 1, kNumberEntry, kScoreCellWidth),  // a whole adder total
    tui::sledProtected("FLD_name", 7, kListName),
    tui::button("doit_butt", 17, 4, "   Done   ", kOk),
    tui::button("cancel_butt", 17, 20, "  Cancel  ", kCancel),
};
constexpr tui::Dialog kNumberEntryList{{2, 18, 19, 34}, "[ Enter Scores ]", tui::KeyConvention::Form, kNumberEntryItems};

constexpr tui::DialogItem kLetterEntryItems[] = {
    tui::sledField("enterscore2", 0, 0, kListRows, 34),
    tui::sledText("FLD_entry", 1, kLetterEntry, kLetterEntry),
    tui::sledProtected("FLD_name", 7, kListName),
    tui::button("doit_butt", 17, 4, "   Done   ", kOk),
    tui::button("cancel_butt", 17, 20, "  Cancel  ", kCancel),
};
constexpr tui::Dialog kLetterEntryList{{2, 18, 19, 34}, "[ Enter Scores ]", tui::KeyConvention::Form, kLetterEntryItems};

// The column under the cursor is offered.
constexpr tui::DialogItem kDeleteColumnItems[] = {
    tui::label(1, 1, "Delete column number:"),
    integerField("FLD_column", 1, 23, 3),
};
constexpr tui::Dialog kDeleteColumn{{4, 26, 3, 28}, "[ Delete Column ]", tui::KeyConvention::Plain, kDeleteColumnItems};

// From the column under the cursor to the first free one.
constexpr tui::DialogItem kCopyColumnItems[] = {
    tui::label(1, 1, "Copy column number:"),
    tui::label(2, 3, "to column number:"),
    integerField("FLD_from", 1, 21, 3),
    integerField("FLD_to", 2, 21, 3),
};
constexpr tui::Dialog kCopyColumn{{4, 27, 4, 26}, "[ Copy Column ]", tui::KeyConvention::Plain, kCopyColumnItems};

constexpr tui::DialogItem kMoveColumnItems[] = {
    tui::label(1, 1, "Move column number:"),
    tui::label(2, 3, "to column number:"),
    integerField("FLD_from", 1, 21, 3),
    integerField("FLD_to", 2, 21, 3),
};
constexpr tui::Dialog kMoveColumn{{4, 27, 4, 26}, "[ Move Column ]", tui::KeyConvention::Plain, kMoveColumnItems};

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
          form_(app.tui, kind == NewColumn::Numeric  ? kNumericColumn
                         : kind == NewColumn::Letter ? kLetterColumn
                                                     : kAverageColumn),
          title_(form_.field<tui::TextField>("FLD_title")), date_(form_.field<tui::TextField>("FLD_date")),
          drop_(form_.field<tui::ToggleField>("FLD_drop")),
          points_(dynamic_cast<tui::NumericField*>(form_.find("FLD_points"))),
          weight_(form_.field<tui::NumericField>("FLD_weight")), column_(form_.field<tui::NumericField>("FLD_column")),
          adder_(dynamic_cast<tui::ToggleField*>(form_.find("FLD_adder"))),
          quick_(dynamic_cast<tui::ToggleField*>(form_.find("FLD_quick"))),
          sort_(dynamic_cast<tui::ToggleField*>(form_.find("FLD_sort")))
    {
        date_.setValue(info.date);
        if (points_) showDecimal(*points_, info.points);
        showDecimal(weight_, info.weight);
        showInteger(column_, suggested + 1);
    }

    // OK: true; Cancel: false.
    bool run() { return form_.run() == kOk; }

    bool sortFirst() const { return sort_ && sort_->value() == "Yes"; }
    bool autoAdder() const { return adder_ && adder_->value() == "Auto"; }
    bool quickEntry() const { return quick_ && quick_->value() == "Yes"; }
    // 0-based; -1 and below for what is no column number.
    int column() const { return integerOf(column_.value()) - 1; }

    // After a refused column number the dialog is shown again with the cursor on it.
    void again(bool backToSuggested)
    {
        if (backToSuggested) column_.setValue(std::to_string(suggested_ + 1));
        form_.focus(column_);
    }
    void hide() { app_.tui.hide(form_.window()); }

    core::ScoreInfo descriptor(core::ScoreInfo info) const
    {
        core::setTitleAndDate(info, title_.value(), date_.value());
        info.drop = drop_.value() == "Yes" ? 1 : 0;
        if (points_) info.points = decimalOf(points_->value());
        info.weight = decimalOf(weight_.value());
        return info;
    }

private:
    App& app_;
    int suggested_;
    tui::Form form_;
    tui::TextField& title_;
    tui::TextField& date_;
    tui::ToggleField& drop_;
    tui::NumericField* points_;  // not in the letter column's dialog
    tui::NumericField& weight_;
    tui::NumericField& column_;
    tui::ToggleField* adder_;  // the numeric column's only
    tui::ToggleField* quick_;  // the letter column's only
    tui::ToggleField* sort_;   // not in Copy Average
};

// Runs the dialog until it is cancelled (nothing) or gives a free usable
// column: "Invalid column number." and "Column already filled." show it again.
std::optional<int> chooseNewColumn(App& app, ColumnDialog& dialog, const core::ColumnSelection& inUse, bool letters)
{
    for (;;) {
        if (!dialog.run()) return std::nullopt;
        if (dialog.sortFirst()) core::alphabetizeCommand(app.book, app.grid.showNames());
        if (letters && dialog.quickEntry() && !app.tui.keyboard().numLock)
            app.status.message("NumLock is OFF! Set it ON!", core::StatusKind::Alert);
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
          form_(app.tui, letters ? kLetterEntryList : kNumberEntryList),
          list_(form_.field<tui::Sled>("enterscore2"))
    {
        const core::RosterGrid& roster = app.book.roster;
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
        form_.field<tui::Button>("cancel_butt").onPress = [this](tui::Form& f, tui::Button&) {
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
    std::string checked = core::checkLetterEntry(entry, marked);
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
    tui::Form form(app.tui, kDeleteColumn);
    auto& number = form["FLD_column"];
    showInteger(number, cursorColumnNumber(app));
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
    tui::Form form(app.tui, move ? kMoveColumn : kCopyColumn);
    auto& source = form["FLD_from"];
    auto& destination = form["FLD_to"];
    showInteger(source, cursorColumnNumber(app));
    showInteger(destination, *suggested + 1);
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
