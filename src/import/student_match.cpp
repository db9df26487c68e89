/*
 * Reduces names and IDs in code page 437 to keys that compare equal when the texts should count as
 * the same, and finds the roster rows that share a key. RosterIndex's constructor goes through the
 * roster once, fills one key table for IDs and one for names, notes which students have an ID, and
 * then sorts both tables. A look-up folds its own texts by the same rules and searches the sorted
 * tables, so filling, sorting and finding must happen in that order. The check for Canvas's test
 * student uses the same folding table.
 */
#include "import/student_match.hpp"

#include <algorithm>
#include <array>

#include "core/student_record.hpp"
#include "core/text.hpp"

namespace tql::import {

namespace {

// Each CP437 byte as it is compared: a letter in lower case without its
// accent, a ligature as its two letters, a blank as nothing.
struct FoldTable {
    struct Folded {
        std::array<char, 2> bytes{};
        std::uint8_t length = 0;
    };
    std::array<Folded, 256> folded;
    FoldTable()
    {
        for (int b = 0; b < 256; ++b) folded[static_cast<std::size_t>(b)] = {{static_cast<char>(b)}, 1};
        for (int b = 'A'; b <= 'Z'; ++b) folded[static_cast<std::size_t>(b)].bytes[0] = static_cast<char>(b - 'A' + 'a');
        // The accented letters of 0x80..0xA5, by their base letters.
        using namespace std::string_view_literals;
        // Position i stands for byte 0x80 + i: position 1 is 'u', so 0x81 (ü) folds to u. A \0
        // leaves the byte as it was set above. The sv suffix keeps the length past the first \0.
        constexpr std::string_view kAccented = "cueaaaaceeeiiiaae\0\0ooouuyou\0\0\0\0\0aiounn"sv;
        static_assert(kAccented.size() == 0xA6 - 0x80);
        for (std::size_t i = 0; i < kAccented.size(); ++i)
            if (kAccented[i]) folded[0x80 + i].bytes[0] = kAccented[i];
        folded[' '] = {};
        folded['\0'] = {};
        folded[0x91] = {{'a', 'e'}, 2};  // æ
        folded[0x92] = {{'a', 'e'}, 2};  // Æ
        folded[0xE1] = {{'s', 's'}, 2};  // ß
        folded[0xFF] = {};               // the no-break space
    }
};

const FoldTable kFold;

// The name's key after what out holds: every student's name and every row's
// is folded, so it is written straight into place.
void appendNameKey(std::string& out, std::string_view cp437)
{
    // Room for two bytes a character, the longest a fold can be. Both bytes are written each time
    // but the end moves on by the fold's length only, so the next character overwrites what did
    // not count: "Van Dyke" gets 16 bytes and keeps the 7 of "vandyke".
    const std::size_t start = out.size();
    out.resize(start + 2 * cp437.size());
    char* at = out.data() + start;
    for (const char c : cp437) {
        const FoldTable::Folded& f = kFold.folded[static_cast<unsigned char>(c)];
        at[0] = f.bytes[0];
        at[1] = f.bytes[1];
        at += f.length;
    }
    out.resize(static_cast<std::size_t>(at - out.data()));
}

}  // namespace

std::string nameKey(std::string_view cp437)
{
    std::string key;
    appendNameKey(key, cp437);
    return key;
}

std::string idKey(std::string_view cp437)
{
    std::string key(core::trimBlanks(cp437));
    // Only A to Z are folded, and blanks inside stay: "ab 12" becomes "AB 12".
    for (char& c : key)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return key;
}

bool isCanvasTestStudent(std::string_view cp437Name)
{
    // Folded into a few bytes only: a longer key is nobody's test student.
    constexpr std::string_view kTest[] = {"student,test", "teststudent"};
    constexpr std::size_t kLongest = 12;
    static_assert(kTest[0].size() <= kLongest && kTest[1].size() <= kLongest);
    // Two bytes more than the longest key: n is at most 12 when a character is written, so the
    // last index touched is 13.
    std::array<char, kLongest + 2> key{};
    std::size_t n = 0;
    for (const char c : cp437Name) {
        const FoldTable::Folded& f = kFold.folded[static_cast<unsigned char>(c)];
        key[n] = f.bytes[0];
        key[n + 1] = f.bytes[1];
        n += f.length;
        if (n > kLongest) return false;
    }
    const std::string_view folded(key.data(), n);
    return folded == kTest[0] || folded == kTest[1];
}

RosterIndex::RosterIndex(const core::RosterGrid& roster)
{
    const int n = std::max(roster.count(), 0);
    hasId_.resize(static_cast<std::size_t>(n));
    ids_.reserve(static_cast<std::size_t>(n));
    names_.reserve(static_cast<std::size_t>(n));
    std::string id;
    for (int i = 0; i < n; ++i) {
        const auto row = roster.row(i);
        id = idKey(core::fieldText(row, core::record::kId));
        hasId_[static_cast<std::size_t>(i)] = !id.empty();
        ids_.add(i, [&](std::string& text) { text += id; });
        names_.add(i, [&](std::string& text) { appendNameKey(text, core::fieldText(row, core::record::kName)); });
    }
    ids_.sort();
    names_.sort();
}

int RosterIndex::find(std::string_view cp437Id, std::string_view cp437Name, int& first) const
{
    const std::string id = idKey(cp437Id);
    // A match by ID settles it, whatever the name says.
    if (const std::span<const int> byId = ids_.rows(id); !byId.empty()) {
        first = byId.front();
        return static_cast<int>(byId.size());
    }
    int found = 0;
    first = -1;
    // A student whose ID differs from the row's is passed over even when the names agree.
    for (const int i : names_.rows(nameKey(cp437Name)))
        if (id.empty() || !hasId_[static_cast<std::size_t>(i)]) {
            if (found++ == 0) first = i;
        }
    return found;
}

void RosterIndex::Keys::reserve(std::size_t rows)
{
    entries_.reserve(rows);
    text_.reserve(rows * 16);  // about what an ID or a name takes
}

void RosterIndex::Keys::sort()
{
    // Stable, so that students with equal keys stay in roster order and find gives the first of
    // them.
    std::stable_sort(entries_.begin(), entries_.end(), [this](const Entry& a, const Entry& b) { return keyOf(a) < keyOf(b); });
    rows_.resize(entries_.size());
    std::transform(entries_.begin(), entries_.end(), rows_.begin(), [](const Entry& e) { return e.row; });
}

std::span<const int> RosterIndex::Keys::rows(std::string_view key) const
{
    if (key.empty()) return {};
    const auto first = std::lower_bound(entries_.begin(), entries_.end(), key,
                                        [this](const Entry& e, std::string_view k) { return keyOf(e) < k; });
    auto end = first;
    while (end != entries_.end() && keyOf(*end) == key) ++end;
    // Entries and rows_ run in parallel: with keys ann, bob, bob, cy, "bob" gives the two rows
    // from position 1. The span points into rows_ and lasts no longer than it.
    return std::span<const int>(rows_).subspan(static_cast<std::size_t>(first - entries_.begin()),
                                               static_cast<std::size_t>(end - first));
}

}  // namespace tql::import
