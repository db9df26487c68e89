#include "import/student_match.hpp"

#include <algorithm>
#include <array>

#include "core/student_record.hpp"

namespace tql::import {

namespace {

// Each CP437 byte as it is compared: a letter in lower case without its
// accent, a ligature as its two letters, a blank as nothing.
struct FoldTable {
    std::array<std::string_view, 256> folded;
    FoldTable()
    {
        static const std::array<char, 256> single = [] {
            std::array<char, 256> t{};
            for (int b = 0; b < 256; ++b) t[static_cast<std::size_t>(b)] = static_cast<char>(b);
            for (int b = 'A'; b <= 'Z'; ++b) t[static_cast<std::size_t>(b)] = static_cast<char>(b - 'A' + 'a');
            // The accented letters of 0x80..0xA5, by their base letters.
            using namespace std::string_view_literals;
            constexpr std::string_view kAccented = "cueaaaaceeeiiiaae\0\0ooouuyou\0\0\0\0\0aiounn"sv;
            static_assert(kAccented.size() == 0xA6 - 0x80);
            for (std::size_t i = 0; i < kAccented.size(); ++i)
                if (kAccented[i]) t[0x80 + i] = kAccented[i];
            return t;
        }();
        for (std::size_t b = 0; b < 256; ++b) folded[b] = std::string_view(&single[b], 1);
        folded[' '] = {};
        folded['\0'] = {};
        folded[0x91] = "ae";  // æ
        folded[0x92] = "ae";  // Æ
        folded[0xE1] = "ss";  // ß
        folded[0xFF] = {};    // the no-break space
    }
};

const FoldTable kFold;

std::string trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

}  // namespace

std::string nameKey(std::string_view cp437)
{
    std::string key;
    key.reserve(cp437.size());
    for (const char c : cp437) key += kFold.folded[static_cast<unsigned char>(c)];
    return key;
}

std::string idKey(std::string_view cp437)
{
    std::string key = trimmed(cp437);
    for (char& c : key)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return key;
}

bool isCanvasTestStudent(std::string_view cp437Name)
{
    const std::string key = nameKey(cp437Name);
    return key == "student,test" || key == "teststudent";
}

RosterIndex::RosterIndex(const core::RosterGrid& roster)
{
    const int n = std::max(roster.count(), 0);
    hasId_.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const auto row = roster.row(i);
        const std::string id = idKey(core::fieldText(row, core::record::kId));
        hasId_[static_cast<std::size_t>(i)] = !id.empty();
        ids_.add(id, i);
        names_.add(nameKey(core::fieldText(row, core::record::kName)), i);
    }
    ids_.sort();
    names_.sort();
}

void RosterIndex::Keys::add(std::string_view key, int row)
{
    if (key.empty()) return;
    entries_.push_back({static_cast<std::uint32_t>(text_.size()), static_cast<std::uint32_t>(key.size()), row});
    text_.append(key);
}

void RosterIndex::Keys::sort()
{
    std::stable_sort(entries_.begin(), entries_.end(), [this](const Entry& a, const Entry& b) { return keyOf(a) < keyOf(b); });
}

std::vector<int> RosterIndex::Keys::rows(std::string_view key) const
{
    std::vector<int> found;
    if (key.empty()) return found;
    auto at = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [this](const Entry& e, std::string_view k) { return keyOf(e) < k; });
    for (; at != entries_.end() && keyOf(*at) == key; ++at) found.push_back(at->row);
    return found;
}

}  // namespace tql::import
