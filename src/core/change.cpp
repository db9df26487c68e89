/*
 * Changes a class through lists of small edits; an edit that replaces or removes something also
 * holds the old content. ChangeBuilder reads the book and collects edits without touching it;
 * ClassBook::apply then runs them in order through Applier, which checks each against the book as
 * the edits before it left it. If one does not fit, Inverter turns those already made into their
 * opposites and they are taken back; if all fit, the listeners hear of a change that has edits.
 * Change::inverse uses the same Inverter, so a reversed change meets the same checks. classImage
 * lays settings, columns and rows out as one string of bytes.
 */
#include "core/change.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

#include "core/gradebook_records.hpp"

namespace tql::core {

namespace {

// Bit for bit: a descriptor read from a file may hold -0 or a NaN, and a
// change must tell it from 0 or match it as it is.
template <class T>
bool sameBits(const T& a, const T& b)
{
    // A type that owns memory, such as std::string, would be compared by its pointers instead of
    // its content.
    static_assert(std::is_trivially_copyable_v<T>);
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The texts as a save writes them (and pads them in the book, outside any
// change): a title the save filled out with blanks is still the one a change
// made before the save expects.
bool sameText(const std::string& a, const std::string& b, std::size_t width)
{
    return a == b || recordText(a, width) == recordText(b, width);
}

// Serves two ends: Applier refuses a column edit whose before no longer matches, and setColumn
// drops one that would change nothing.
bool same(const ScoreInfo& a, const ScoreInfo& b)
{
    return sameText(a.title, b.title, ScoreInfo::kTitleChars) && sameText(a.date, b.date, ScoreInfo::kDateChars) &&
           sameText(a.type, b.type, ScoreInfo::kTypeChars) && a.drop == b.drop && sameBits(a.points, b.points) &&
           sameBits(a.weight, b.weight);
}

// A setting added to these structures must be compared here too, or setSettings would take a
// change of it alone for no change.
bool same(const ClassSettings& a, const ClassSettings& b)
{
    const ParameterSettings& x = a.settings;
    const ParameterSettings& y = b.settings;
    return x.method == y.method && sameBits(x.averageScale, y.averageScale) && x.defaultLayout == y.defaultLayout &&
           x.reserved == y.reserved && x.maxScores == y.maxScores &&
           a.letterGrades.topGradeIsAPlus == b.letterGrades.topGradeIsAPlus &&
           std::memcmp(a.letterGrades.points.data(), b.letterGrades.points.data(), sizeof(a.letterGrades.points)) == 0 &&
           a.nextColumnCount == b.nextColumnCount;
}

bool equalBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b)
{
    // The sizes are compared first because std::equal takes its length from a alone and would read
    // past the end of a shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

std::span<const std::uint8_t> asBytes(const std::string& s)
{
    // A view, not a copy: it is good only while s lives and is not modified.
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// As many entries as places, all in range and none repeated, means that every place is named once.
// {2, 0, 1} passes; {0, 0, 2} fails at the second 0.
bool isPermutation(std::span<const int> order)
{
    std::vector<bool> seen(order.size(), false);
    for (int k : order) {
        if (k < 0 || static_cast<std::size_t>(k) >= order.size() || seen[static_cast<std::size_t>(k)]) return false;
        seen[static_cast<std::size_t>(k)] = true;
    }
    return true;
}

// The order that undoes order: {2, 0, 1} gives {1, 2, 0}. The entries are used as indexes
// unchecked, so order must already be a permutation.
std::vector<int> inverted(std::span<const int> order)
{
    std::vector<int> back(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) back[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
    return back;
}

void put(ClassBook& book, const ClassSettings& s)
{
    book.settings = s.settings;
    book.letterGrades = s.letterGrades;
    book.setNextColumnCount(s.nextColumnCount);
    // Set again last, so that maxScores ends as the value given whatever setNextColumnCount does
    // to it.
    book.settings.maxScores = s.settings.maxScores;
}

// The roster holds live rows only (it makes every row it is given live), so
// that a row taken out is always put back as it was: a change that would hold
// one that is not does not fit, or a whole change refused half-way could not
// be taken back.
bool keepsRowLive(const FieldEdit& e)
{
    // An edit passes if it starts after the state byte, ends before it, or writes kLive there. The
    // index is reached only when the edit covers that byte: one of five bytes starting two before
    // kState has it at after[2].
    return e.offset > record::kState || e.offset + e.after.size() <= record::kState ||
           static_cast<std::uint8_t>(e.after[record::kState - e.offset]) == record::kLive;
}

// Applies one edit when it fits the class as it stands; false, with nothing
// touched, when it does not.
struct Applier {
    ClassBook& book;

    bool operator()(const FieldEdit& e) const
    {
        RosterGrid& roster = book.roster;
        if (e.row < 0 || e.row >= roster.count() || e.before.size() != e.after.size()) return false;
        // The bounds are checked before the subspan is taken, and the old bytes before anything is
        // written, so a refusal leaves the row untouched.
        if (static_cast<std::size_t>(e.offset) + e.after.size() > roster.rowLength() || !keepsRowLive(e)) return false;
        auto field = roster.mutableRow(e.row).subspan(e.offset, e.after.size());
        // Most edits are a score cell's (a column filled in is one for each
        // row): a size the compiler knows is compared and copied in line.
        if (field.size() == record::kScoreBytes) {
            if (std::memcmp(field.data(), e.before.data(), record::kScoreBytes) != 0) return false;
            std::memcpy(field.data(), e.after.data(), record::kScoreBytes);
            return true;
        }
        if (!equalBytes(field, asBytes(e.before))) return false;
        std::copy(e.after.begin(), e.after.end(), field.begin());
        return true;
    }
    bool operator()(const RowInsert& e) const
    {
        RosterGrid& roster = book.roster;
        // The length is checked first because the state byte is read from these bytes. The
        // position is left to insertRow, and any result but 1 counts as not fitting.
        if (e.bytes.size() != roster.rowLength() || e.bytes[record::kState] != record::kLive) return false;
        return roster.insertRow(e.at, e.bytes) == 1;
    }
    bool operator()(const RowRemove& e) const
    {
        RosterGrid& roster = book.roster;
        // The whole row must match, so that the inverse, which inserts e.bytes, puts back exactly
        // what was deleted.
        if (e.at < 0 || e.at >= roster.count() || !equalBytes(roster.row(e.at), e.bytes)) return false;
        return roster.deleteRow(e.at) == 1;
    }
    bool operator()(const RowOrder& e) const
    {
        RosterGrid& roster = book.roster;
        // An order holds no old content to compare, so only its length and form are checked. The
        // max keeps a negative count from becoming a huge unsigned size.
        if (e.order.size() != static_cast<std::size_t>(std::max(roster.count(), 0)) || !isPermutation(e.order)) return false;
        return roster.reorder(e.order) == 1;
    }
    bool operator()(const ColumnEdit& e) const
    {
        ScoreInfo* column = book.column(e.column);
        if (!column || !same(*column, e.before)) return false;
        *column = e.after;
        return true;
    }
    bool operator()(const SettingsEdit& e) const
    {
        if (!same(settingsOf(book), e.before)) return false;
        put(book, e.after);
        return true;
    }
};

// Before and after change places, and insert and remove turn into each other with the same
// position and bytes. The inverse therefore expects exactly what its edit left behind.
struct Inverter {
    Edit operator()(const FieldEdit& e) const { return FieldEdit{e.row, e.offset, e.after, e.before}; }
    Edit operator()(const RowInsert& e) const { return RowRemove{e.at, e.bytes}; }
    Edit operator()(const RowRemove& e) const { return RowInsert{e.at, e.bytes}; }
    Edit operator()(const RowOrder& e) const { return RowOrder{inverted(e.order)}; }
    Edit operator()(const ColumnEdit& e) const { return ColumnEdit{e.column, e.after, e.before}; }
    Edit operator()(const SettingsEdit& e) const { return SettingsEdit{e.after, e.before}; }
};

// Counts capacity, not size, since that is what is allocated. A short string stored inside its own
// object still reports a capacity, so the sum is an estimate.
struct Footprint {
    std::size_t operator()(const FieldEdit& e) const { return e.before.capacity() + e.after.capacity(); }
    std::size_t operator()(const RowInsert& e) const { return e.bytes.capacity(); }
    std::size_t operator()(const RowRemove& e) const { return e.bytes.capacity(); }
    std::size_t operator()(const RowOrder& e) const { return e.order.capacity() * sizeof(int); }
    std::size_t operator()(const ColumnEdit& e) const
    {
        return e.before.title.capacity() + e.after.title.capacity() + e.before.date.capacity() + e.after.date.capacity();
    }
    std::size_t operator()(const SettingsEdit&) const { return 0; }
};

// Each listener in turn. A listener may remove itself (or another) while it
// is told: one removed before its turn is not told.
template <class Tell>
void tellEach(const std::vector<ChangeListener*>& listeners, Tell tell)
{
    // The copy keeps the loop valid when a listener changes the list. One added meanwhile is not
    // in the copy and first hears of the next event.
    const std::vector<ChangeListener*> told = listeners;
    for (ChangeListener* l : told)
        if (std::find(listeners.begin(), listeners.end(), l) != listeners.end()) tell(*l);
}

}  // namespace

// ---------------------------------------------------------------- Change

Change Change::inverse() const
{
    Change back;
    back.label = label;
    back.edits.reserve(edits.size());
    // Backwards, because later edits were made on top of earlier ones. If a change inserts row 3
    // and then fills a cell in it, the cell must be emptied first, or the row would not match the
    // bytes its removal expects.
    for (auto it = edits.rbegin(); it != edits.rend(); ++it) back.edits.push_back(std::visit(Inverter{}, *it));
    return back;
}

std::size_t Change::footprint() const
{
    std::size_t bytes = sizeof(Change) + label.capacity() + edits.capacity() * sizeof(Edit);
    for (const Edit& e : edits) bytes += std::visit(Footprint{}, e);
    return bytes;
}

ClassSettings settingsOf(const ClassBook& book)
{
    return ClassSettings{book.settings, book.letterGrades, book.nextColumnCount()};
}

// ---------------------------------------------------------------- the door

bool ClassBook::apply(const Change& change) { return apply(change, ChangeOrigin::Command); }

bool ClassBook::apply(const Change& change, ChangeOrigin origin)
{
    // Without a roster even an empty change is refused.
    if (!roster.created()) return false;
    // Whole or not at all: an edit that does not fit takes back those before it.
    std::size_t done = 0;
    for (; done < change.edits.size(); ++done)
        if (!std::visit(Applier{*this}, change.edits[done])) break;
    if (done < change.edits.size()) {
        // If edits 0 and 1 fit and 2 does not, done is 2 here, and 1 is taken back before 0. The
        // book has not been marked and no listener has been told.
        while (done > 0) {
            --done;
            std::visit(Applier{*this}, std::visit(Inverter{}, change.edits[done]));
        }
        return false;
    }
    // Runs before the listeners are told, and for an empty change too, which succeeds without
    // their hearing of it.
    markChanged();
    if (change.empty()) return true;
    tellEach(listeners_.list, [&](ChangeListener& l) { l.changeApplied(change, origin); });
    return true;
}

void ClassBook::replaced()
{
    // loadGradebookByName calls this after the new class has been moved in, so a listener that
    // reads the book now finds the new rows.
    tellEach(listeners_.list, [](ChangeListener& l) { l.classReplaced(); });
}

void ClassBook::tellSaving(std::string_view path, std::uint64_t hash)
{
    tellEach(listeners_.list, [&](ChangeListener& l) { l.saving(path, hash); });
}

void ClassBook::tellSaved(std::string_view path)
{
    tellEach(listeners_.list, [&](ChangeListener& l) { l.saved(path); });
}

void ClassBook::addListener(ChangeListener& listener)
{
    std::vector<ChangeListener*>& list = listeners_.list;
    // Adding a listener twice has no effect, so it is told once per event. Only its address is
    // kept: it must be removed before it is destroyed.
    if (std::find(list.begin(), list.end(), &listener) == list.end()) list.push_back(&listener);
}

void ClassBook::removeListener(ChangeListener& listener) { std::erase(listeners_.list, &listener); }

// ---------------------------------------------------------------- ChangeBuilder

ChangeBuilder::ChangeBuilder(const ClassBook& book, std::string label)
    : book_(book), rows_(std::max(book.roster.count(), 0))
{
    // Old content is always taken from the book as it stands, not from edits already collected.
    // Two setField calls giving one cell two new texts would both expect the original, and apply
    // would refuse the whole change at the second.
    change_.label = std::move(label);
}

void ChangeBuilder::setField(int i, RecordField field, std::string_view text)
{
    std::span<const std::uint8_t> row = book_.roster.row(i);
    if (row.empty() || field.offset + field.size > row.size()) return;
    const char* const now = reinterpret_cast<const char*>(row.data() + field.offset);
    // A score cell, the field most edits are of (a column filled in edits
    // every row's), is compared where it stands before anything is copied.
    if (field.size == record::kScoreBytes) {
        // Starts as zeros, so a shorter text also clears what the longer one left: "85" over "100"
        // removes the last 0.
        std::array<char, record::kScoreBytes> after{};
        for (std::size_t c = 0, n = std::min(text.size(), record::kScoreChars); c < n && text[c] != '\0'; ++c)
            after[c] = text[c];
        if (std::memcmp(now, after.data(), after.size()) == 0) return;
        // Braces, not in_place_type: a FieldEdit is an aggregate, which clang
        // before 16 does not build from parentheses.
        change_.edits.emplace_back(FieldEdit{i, static_cast<std::uint16_t>(field.offset), std::string(now, after.size()),
                                             std::string(after.data(), after.size())});
        return;
    }
    std::string before(now, field.size);
    std::string after(field.size, '\0');
    // Without a NUL, find gives npos and the min keeps the whole text.
    text = text.substr(0, std::min(text.find('\0'), text.size()));
    // The last byte stays 0: a field of 6 bytes takes "ABCDE" from "ABCDEFG".
    std::copy_n(text.begin(), std::min(text.size(), field.size - 1), after.begin());
    if (before == after) return;
    change_.edits.emplace_back(FieldEdit{i, static_cast<std::uint16_t>(field.offset), std::move(before), std::move(after)});
}

void ChangeBuilder::setRow(int i, std::span<const std::uint8_t> bytes)
{
    std::span<const std::uint8_t> row = book_.roster.row(i);
    if (row.empty() || bytes.size() != row.size()) return;
    // One edit for each run of bytes that differ; runs closer than a score
    // cell go together.
    constexpr std::size_t kGap = record::kScoreBytes;
    std::size_t at = 0;
    const std::size_t n = row.size();
    // Here end is one past the last byte that differs, and same counts the equal bytes since. Were
    // kGap 7, differences at 10 and 18 would give one edit of bytes 10 to 18, while 10 and 19
    // would give two.
    while (at < n) {
        while (at < n && row[at] == bytes[at]) ++at;
        if (at == n) break;
        std::size_t end = at + 1, same = 0;
        for (std::size_t k = end; k < n && same <= kGap; ++k) {
            if (row[k] != bytes[k]) {
                end = k + 1;
                same = 0;
            } else {
                ++same;
            }
        }
        // Offsets are kept in 16 bits, which limits how long a row may be.
        change_.edits.emplace_back(FieldEdit{i, static_cast<std::uint16_t>(at),
                                             std::string(reinterpret_cast<const char*>(row.data() + at), end - at),
                                             std::string(reinterpret_cast<const char*>(bytes.data() + at), end - at)});
        at = end;
    }
}

bool ChangeBuilder::setNoteNumber(int i, int number)
{
    std::span<const std::uint8_t> row = book_.roster.row(i);
    if (row.empty()) return false;
    // The number is set in a copy and setRow finds the bytes that differ. A number the row already
    // has gives true and no edit.
    std::vector<std::uint8_t> copy(row.begin(), row.end());
    if (!setNoteNumberOf(copy, number)) return false;
    setRow(i, copy);
    return true;
}

void ChangeBuilder::insertRow(int at, std::span<const std::uint8_t> bytes)
{
    std::vector<std::uint8_t> row(bytes.begin(), bytes.end());
    // Shorter bytes are filled with zeros and longer ones cut, since Applier takes only a row of
    // exactly this length.
    row.resize(book_.roster.rowLength(), 0);
    // Applier refuses a row that is not live, and with it the whole change.
    row[record::kState] = record::kLive;
    change_.edits.emplace_back(RowInsert{at, std::move(row)});
    ++rows_;
}

// rows_ follows the inserts and removals collected so far: with 10 rows and one removed, the new
// row goes in at 9, the end at that point.
void ChangeBuilder::appendRow(std::span<const std::uint8_t> bytes) { insertRow(rows_, bytes); }

// The bytes come from the unchanged book, but the position is used after the earlier edits. To
// remove rows 2 and 5, remove 5 first; otherwise row 5 has moved to 4 and the change is refused.
void ChangeBuilder::removeRow(int at)
{
    std::span<const std::uint8_t> row = book_.roster.row(at);
    if (row.empty()) return;
    change_.edits.emplace_back(RowRemove{at, std::vector<std::uint8_t>(row.begin(), row.end())});
    --rows_;
}

void ChangeBuilder::reorder(std::vector<int> order)
{
    // An order that leaves every row in place adds no edit. Whether it is a full permutation is
    // checked only when the change is applied.
    bool moved = false;
    for (std::size_t i = 0; i < order.size() && !moved; ++i) moved = order[i] != static_cast<int>(i);
    if (!moved) return;
    change_.edits.emplace_back(RowOrder{std::move(order)});
}

void ChangeBuilder::setColumn(int k, ScoreInfo info)
{
    const ScoreInfo* column = book_.column(k);
    // Texts that differ only in the padding of a save count as equal here, so they add no edit.
    if (!column || same(*column, info)) return;
    change_.edits.emplace_back(ColumnEdit{k, *column, std::move(info)});
}

void ChangeBuilder::setSettings(const ClassSettings& after)
{
    ClassSettings before = settingsOf(book_);
    if (same(before, after)) return;
    change_.edits.emplace_back(SettingsEdit{std::move(before), after});
}

// ---------------------------------------------------------------- classImage

std::string classImage(const ClassBook& book)
{
    std::string out;
    auto raw = [&](const auto& v) { out.append(reinterpret_cast<const char*>(&v), sizeof(v)); };
    auto text = [&](const std::string& s) {
        // The length goes first so that neighbouring texts cannot run together: "AB", "C" would
        // otherwise give the same bytes as "A", "BC".
        raw(s.size());
        out += s;
    };
    const ClassSettings s = settingsOf(book);
    // Field by field, because copying a whole structure would take in its padding bytes, which may
    // differ between equal classes. The bytes are in the machine's own order and sizes.
    raw(s.settings.method);
    raw(s.settings.averageScale);
    raw(s.settings.defaultLayout);
    raw(s.settings.reserved);
    raw(s.settings.maxScores);
    raw(s.letterGrades.topGradeIsAPlus);
    raw(s.letterGrades.points);
    raw(s.nextColumnCount);
    for (const ScoreInfo& c : book.columns()) {
        // Taken in the form a save writes, so that padding a title in the book does not alter the
        // image.
        text(recordText(c.title, ScoreInfo::kTitleChars));
        text(recordText(c.date, ScoreInfo::kDateChars));
        text(recordText(c.type, ScoreInfo::kTypeChars));
        raw(c.drop);
        raw(c.points);
        raw(c.weight);
    }
    const int n = std::max(book.roster.count(), 0);
    raw(n);
    for (int i = 0; i < n; ++i) {
        std::span<const std::uint8_t> row = book.roster.row(i);
        out.append(reinterpret_cast<const char*>(row.data()), row.size());
    }
    return out;
}

}  // namespace tql::core
