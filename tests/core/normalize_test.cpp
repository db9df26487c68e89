#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "core/student_record.hpp"

namespace tql::core {
namespace {

// The rule, byte by byte: the last byte becomes NUL, control characters before
// the first NUL become blanks, everything after it becomes NUL.
void normalizeCellByTheRule(std::uint8_t* cell)
{
    cell[6] = 0;
    bool ended = false;
    for (int i = 0; i < 7; ++i) {
        if (ended) cell[i] = 0;
        else if (cell[i] == 0) ended = true;
        else if (cell[i] < 32 || cell[i] == 127) cell[i] = ' ';
    }
}

// Every cell over an alphabet that holds each kind of byte the rule tells
// apart, packed into full rows; the row's normalising must agree with the rule.
TEST(NormalizeRow, ScoreCellsFollowTheRuleForEveryKindOfByte)
{
    constexpr std::array<std::uint8_t, 7> kAlphabet = {0, 9, 31, 32, 'A', 127, 200};
    constexpr int kColumns = 300;
    std::vector<std::uint8_t> row(record::rowLength(kColumns)), expected;
    long total = 1;
    for (int i = 0; i < 7; ++i) total *= static_cast<long>(kAlphabet.size());
    long next = 0;
    while (next < total) {
        blankRow(row);
        for (int k = 0; k < kColumns && next < total; ++k, ++next) {
            long n = next;
            for (int i = 0; i < 7; ++i, n /= static_cast<long>(kAlphabet.size()))
                row[record::kFixedBytes + 7 * static_cast<std::size_t>(k) + static_cast<std::size_t>(i)] =
                    kAlphabet[static_cast<std::size_t>(n % static_cast<long>(kAlphabet.size()))];
        }
        expected = row;
        for (int k = 0; k < kColumns; ++k) normalizeCellByTheRule(expected.data() + record::kFixedBytes + 7 * k);
        normalizeRow(row);
        ASSERT_EQ(row, expected) << "cells from " << next - kColumns;
    }
}

}  // namespace
}  // namespace tql::core
