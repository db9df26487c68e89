/*
 * Stores the student rows back to back in one byte buffer, row i starting at i times the row
 * length, and edits them by copying bytes. reset sets the row length and has to come first. count_
 * alone says which rows are live: storage_ may be longer, because deletions leave vacated slots
 * that later additions reuse. The spans from row and mutableRow point straight into the buffer, so
 * an edit can move or free what they show.
 */
#include "core/roster_grid.hpp"

#include <algorithm>
#include <numeric>

namespace tql::core {

void RosterGrid::reset(int columns)
{
    created_ = true;
    columns_ = columns;
    rowLength_ = record::rowLength(columns);
    count_ = 0;
    storage_.clear();
    spare_.clear();
}

void RosterGrid::destroy()
{
    reset(0);
    storage_.shrink_to_fit();
    // Clearing would keep the capacity; swapping with an empty vector gives the memory back.
    std::vector<std::uint8_t>().swap(spare_);
    // Has to come after reset, which sets created_ to true.
    created_ = false;
}

int RosterGrid::getRow(int i, std::span<std::uint8_t> buffer) const
{
    // A short buffer is a failure (-1) even when row i does not exist (0). A longer one is
    // accepted and its extra bytes stay as they are.
    if (!created_ || buffer.size() < rowLength_) return -1;
    if (i < 0 || i >= count_) return 0;
    std::copy_n(slot(i), rowLength_, buffer.begin());
    return 1;
}

int RosterGrid::putRow(int i, std::span<const std::uint8_t> row)
{
    if (!created_ || row.size() < rowLength_) return -1;
    if (i < 0 || i >= count_) return 0;
    std::copy_n(row.begin(), rowLength_, slot(i));
    // Whatever state byte the caller's row carried is overwritten, so a stored row is live.
    slot(i)[record::kState] = record::kLive;
    return 1;
}

// The row must not be a span into this grid: the resize may move the buffer it points to.
int RosterGrid::appendRow(std::span<const std::uint8_t> row)
{
    if (!created_ || row.size() < rowLength_) return -1;
    if (count_ >= kMaxStudents) return 0;
    std::size_t needed = static_cast<std::size_t>(count_ + 1) * rowLength_;
    // After one of three rows is deleted, storage_ still has three slots, so the next append needs
    // no growth.
    if (storage_.size() < needed) storage_.resize(needed);
    std::copy_n(row.begin(), rowLength_, slot(count_));
    slot(count_)[record::kState] = record::kLive;
    ++count_;
    return 1;
}

int RosterGrid::deleteRow(int i)
{
    if (!created_) return -1;
    // Tested before the index, so i plays no part when the grid holds one row or none.
    if (count_ <= 1) {
        reset(columns_);
        return 1;
    }
    if (i < 0 || i >= count_) return 0;
    // Deleting row 1 of 4 copies rows 2 and 3 to slots 1 and 2; slot 3 is left over and marked
    // below. A forward copy is right for an overlap that moves down.
    std::copy(slot(i + 1), slot(count_), slot(i));
    --count_;
    slot(count_)[record::kState] = record::kVacated;
    return 1;
}

int RosterGrid::deleteBlankRows()
{
    if (!created_) return -1;
    if (count_ < 2) return 0;
    // One pass that keeps the rows with content in order, as deleting from the
    // last row to the first would.
    int kept = 0;
    // kept never passes i, so a copy lands only on a slot already examined. Rows A, blank, B,
    // blank: A stays, B goes to slot 1, kept ends at 2, and slots 2 and 3 are marked vacated.
    for (int i = 0; i < count_; ++i) {
        if (!hasContent(row(i))) continue;
        if (kept != i) std::copy_n(slot(i), rowLength_, slot(kept));
        ++kept;
    }
    if (kept == 0) {
        // Deleting down to the last row resets the grid.
        reset(columns_);
        return 1;
    }
    for (int i = kept; i < count_; ++i) slot(i)[record::kState] = record::kVacated;
    count_ = kept;
    return 1;
}

int RosterGrid::insertRow(int i, std::span<const std::uint8_t> row)
{
    if (!created_ || row.size() < rowLength_) return -1;
    // Here i may equal count_, which moves nothing and works as an append.
    if (count_ >= kMaxStudents || i < 0 || i > count_) return 0;
    std::size_t needed = static_cast<std::size_t>(count_ + 1) * rowLength_;
    if (storage_.size() < needed) storage_.resize(needed);
    // The ranges overlap and move up, so the copy runs from the end: inserting at 1 of 3 moves row
    // 2 to slot 3, then row 1 to slot 2. A forward copy would overwrite row 2 before it was read.
    std::copy_backward(slot(i), slot(count_), slot(count_ + 1));
    std::copy_n(row.begin(), rowLength_, slot(i));
    slot(i)[record::kState] = record::kLive;
    ++count_;
    return 1;
}

int RosterGrid::reorder(std::span<const int> order)
{
    if (!created_) return -1;
    // Only the length is checked. A repeated index would double one row and lose another.
    if (order.size() != static_cast<std::size_t>(count_)) return 0;
    // The gathered rows take the place of the old ones; the old buffer is kept
    // for the next reorder, so no sort allocates or fills a buffer twice.
    if (spare_.size() != storage_.size()) spare_.resize(storage_.size());
    // With order 2, 0, 1 the old row 2 comes first, then old rows 0 and 1.
    for (int i = 0; i < count_; ++i)
        std::copy_n(slot(order[static_cast<std::size_t>(i)]), rowLength_, spare_.data() + static_cast<std::size_t>(i) * rowLength_);
    const std::size_t tail = static_cast<std::size_t>(count_) * rowLength_;
    // The slots past the live rows come along, so their state bytes survive the swap.
    std::copy(storage_.begin() + static_cast<std::ptrdiff_t>(tail), storage_.end(), spare_.begin() + static_cast<std::ptrdiff_t>(tail));
    storage_.swap(spare_);
    return 1;
}

std::span<const std::uint8_t> RosterGrid::row(int i) const
{
    if (!valid(i)) return {};
    return {slot(i), rowLength_};
}

std::span<std::uint8_t> RosterGrid::mutableRow(int i)
{
    if (!valid(i)) return {};
    return {slot(i), rowLength_};
}

std::string RosterGrid::getScore(int i, int k) const
{
    if (!valid(i) || k < 0 || k >= columns_) return {};
    return std::string(fieldText(row(i), record::score(k)));
}

int RosterGrid::putScore(int i, int k, std::string_view text)
{
    if (!created_) return -1;
    if (!valid(i) || k < 0 || k >= columns_) return 0;
    setFieldText(mutableRow(i), record::score(k), text);
    slot(i)[record::kState] = record::kLive;
    return 1;
}

std::string RosterGrid::getAverage(int i) const
{
    return valid(i) ? std::string(fieldText(row(i), record::kAverage)) : std::string();
}

int RosterGrid::putAverage(int i, std::string_view text)
{
    if (!created_) return -1;
    if (!valid(i)) return 0;
    setFieldText(mutableRow(i), record::kAverage, text);
    slot(i)[record::kState] = record::kLive;
    return 1;
}

std::string RosterGrid::getName(int i) const { return valid(i) ? std::string(fieldText(row(i), record::kName)) : std::string(); }
std::string RosterGrid::getId(int i) const { return valid(i) ? std::string(fieldText(row(i), record::kId)) : std::string(); }
std::string RosterGrid::getSection(int i) const { return valid(i) ? std::string(fieldText(row(i), record::kSection)) : std::string(); }
std::string RosterGrid::getGrade(int i) const { return valid(i) ? std::string(fieldText(row(i), record::kGrade)) : std::string(); }

int RosterGrid::getNoteNumber(int i) const { return valid(i) ? noteNumberOf(row(i)) : -1; }

int RosterGrid::putNoteNumber(int i, int number)
{
    if (!created_) return -1;
    if (!valid(i)) return 0;
    // A number that is refused gives -1, unlike the 0 for a missing row, and the state byte is
    // left alone.
    if (!setNoteNumberOf(mutableRow(i), number)) return -1;
    slot(i)[record::kState] = record::kLive;
    return 1;
}

// When at least one row has no note, count_ rows use at most count_ - 1 numbers, so one in
// 1..count_ is free. Three rows with 1, 3 and no note give 2.
int RosterGrid::lowestFreeNoteNumber() const { return lowestFreeUpTo(count_, {}); }

int RosterGrid::lowestFreeNoteNumber(std::span<const int> inFile) const
{
    return lowestFreeUpTo(kMaxNoteNumber, inFile);
}

int RosterGrid::lowestFreeUpTo(int largest, std::span<const int> also) const
{
    if (!created_ || count_ == 0) return -1;
    // One element more than largest lets a number be its own index; element 0 stays unused.
    std::vector<bool> used(static_cast<std::size_t>(largest) + 1, false);
    auto take = [&](int n) {
        // Numbers outside 1..largest, such as those of rows without a note, cannot block a free
        // one and would index past the table.
        if (n >= 1 && n <= largest) used[static_cast<std::size_t>(n)] = true;
    };
    for (int i = 0; i < count_; ++i) take(noteNumberOf(row(i)));
    for (int n : also) take(n);
    for (int n = 1; n <= largest; ++n)
        if (!used[static_cast<std::size_t>(n)]) return n;
    return -1;
}

}  // namespace tql::core
