#pragma once
// Telling whether a student of a list is one of the gradebook's: the same ID,
// or the same name, the case of the letters and their accents aside
// ("MÜLLER, Jose" is "Müller, José"), and the blanks too ("Van Dyke,Ann" is
// "VanDyke, Ann"). Texts are code page 437, as the gradebook holds them.

#include <string>
#include <string_view>
#include <cstdint>
#include <span>
#include <vector>

#include "core/roster_grid.hpp"

namespace tql::import {

// The name as it is compared; "" for a blank one.
std::string nameKey(std::string_view cp437);
// The ID as it is compared: without blanks at its ends, letters in any case.
std::string idKey(std::string_view cp437);

// Canvas puts a student of its own into every course's exports ("Student,
// Test", "Test Student"), who is nobody's student.
bool isCanvasTestStudent(std::string_view cp437Name);

// The students of a roster by their IDs and their names, for finding a row's
// student: the indices of the rows that have each ID and each name. The keys
// are kept in one buffer and looked up in sorted order, so that a class of
// 2000 takes a few allocations, not 4000, and a look-up none.
class RosterIndex {
public:
    explicit RosterIndex(const core::RosterGrid& roster);
    // The students a row of a list with this ID and name is: those with the
    // ID, else those with the name where the row or the student has no ID.
    // How many, and the first of them in first (-1 for none).
    int find(std::string_view cp437Id, std::string_view cp437Name, int& first) const;

private:
    class Keys {
    public:
        void reserve(std::size_t rows);
        // Row's key, as appendKey(text) appends it to the buffer; none when empty.
        template <class AppendKey>
        void add(int row, AppendKey appendKey)
        {
            const std::size_t at = text_.size();
            appendKey(text_);
            if (text_.size() == at) return;
            entries_.push_back({static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(text_.size() - at), row});
        }
        void sort();
        std::span<const int> rows(std::string_view key) const;

    private:
        struct Entry {
            std::uint32_t at;
            std::uint32_t length;
            int row;
        };
        std::string_view keyOf(const Entry& e) const { return {text_.data() + e.at, e.length}; }
        std::string text_;
        std::vector<Entry> entries_;
        std::vector<int> rows_;  // the entries' rows, in the entries' order
    };
    Keys ids_, names_;
    std::vector<bool> hasId_;
};

}  // namespace tql::import
