#pragma once
// The ordered student rows of the open gradebook, at most 2000, all of one
// length (72 + 7 x N). Row order is roster order: what is shown, printed and
// saved. The rows live in one contiguous buffer of fixed-length rows.
//
// Before its first reset the grid is "not created" and every operation fails.
// Results follow the program's convention: 1 done, 0 nothing done, -1 failure.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/student_record.hpp"

namespace tql::core {

inline constexpr int kMaxStudents = 2000;

class RosterGrid {
public:
    // Empties the grid and sets the row length for this many score columns.
    void reset(int columns);
    // Empties the grid and returns it to the not-created state.
    void destroy();
    bool created() const { return created_; }

    int count() const { return created_ ? count_ : -1; }
    int columns() const { return columns_; }
    std::size_t rowLength() const { return rowLength_; }

    // Copies row i into buffer (at least rowLength() bytes).
    int getRow(int i, std::span<std::uint8_t> buffer) const;
    // Stores the row at i with state 'O'.
    int putRow(int i, std::span<const std::uint8_t> row);
    // Adds the row at the end with state 'O'; 0 when the grid is full.
    int appendRow(std::span<const std::uint8_t> row);
    // Removes row i; the rows after it move up, the vacated last slot gets
    // state 'X'. With one row or none the grid is simply reset.
    int deleteRow(int i);
    // From the last row to the first, deletes every row without content; does
    // nothing with fewer than two rows.
    int deleteBlankRows();
    // Puts the row in at i (0..count()); the rows from i on move down. 0 when
    // the grid is full or i is out of range.
    int insertRow(int i, std::span<const std::uint8_t> row);
    // Row i becomes row order[i]; order is a permutation of 0..count()-1 (the
    // caller's to check). The rows are moved once.
    int reorder(std::span<const int> order);

    // Direct read access to row i (valid until the grid changes).
    std::span<const std::uint8_t> row(int i) const;
    // Direct write access for bulk updates: the caller keeps the fields NUL-terminated.
    std::span<std::uint8_t> mutableRow(int i);

    std::string getScore(int i, int k) const;
    int putScore(int i, int k, std::string_view text);
    std::string getAverage(int i) const;
    int putAverage(int i, std::string_view text);
    std::string getName(int i) const;
    std::string getId(int i) const;
    std::string getSection(int i) const;
    std::string getGrade(int i) const;
    // -1 when the row does not exist.
    int getNoteNumber(int i) const;
    int putNoteNumber(int i, int number);
    // The smallest number from 1 to count() that no row uses; -1 when the grid is empty.
    int lowestFreeNoteNumber() const;
    // The smallest number that no row uses and that is not among inFile (the
    // numbers the note file still carries, also of notes no row points to), up
    // to the largest a row can hold (kMaxNoteNumber); -1 when the grid is
    // empty or every number is taken.
    int lowestFreeNoteNumber(std::span<const int> inFile) const;

private:
    bool valid(int i) const { return created_ && i >= 0 && i < count_; }
    // The smallest number from 1 to largest that no row uses and is not among also.
    int lowestFreeUpTo(int largest, std::span<const int> also) const;
    std::uint8_t* slot(int i) { return storage_.data() + static_cast<std::size_t>(i) * rowLength_; }
    const std::uint8_t* slot(int i) const { return storage_.data() + static_cast<std::size_t>(i) * rowLength_; }

    bool created_ = false;
    int columns_ = 0;
    std::size_t rowLength_ = record::kFixedBytes;
    int count_ = 0;
    std::vector<std::uint8_t> storage_;  // count_ rows, plus a vacated slot after a deletion
    std::vector<std::uint8_t> spare_;    // the buffer a reorder gathers into, kept for the next
};

}  // namespace tql::core
