/*
 * Swaps printable characters for other printable ones and back, using a position shift, a fixed
 * table and a key shift. Turning protection on derives two numbers from the normalised password: a
 * check value for comparison and the key. encipher and decipher use that key and do nothing while
 * protection is off; the Fixed pair runs the same transform with key 0.
 */
#include "core/cipher.hpp"

#include "core/text.hpp"

namespace tql::core {

namespace {

constexpr int kRange = 94;  // the enciphered bytes: 32 (blank) to 125 ('}')

// The substitution table. Files enciphered under one table can only be read
// with the same table: never change it.
constexpr std::array<std::uint8_t, kRange> kTable = {
    79, 72,  0, 30, 32, 27, 16, 69, 42,  3, 38, 22, 10, 91,  8, 41,
    13, 55, 46, 57, 15, 65, 87, 53, 44, 85, 63, 40, 74, 77, 82, 23,
    28, 76, 78, 83, 60, 19,  6, 66, 24, 81, 35, 64, 51, 34, 73, 45,
    89, 37, 62, 86,  1,  4, 50, 48, 26, 80, 39,  2, 54, 71, 92, 75,
    21, 90, 36, 88, 14, 49, 12,  9,  7, 11, 67, 56, 68, 58, 43, 61,
    33,  5, 17, 47, 29, 31, 25, 93, 59, 18, 20, 52, 70, 84
};

// Each value 0 to 93 must occur exactly once in t; a repeat would leave another slot at 0 and make
// deciphering ambiguous.
constexpr std::array<std::uint8_t, kRange> invert(const std::array<std::uint8_t, kRange>& t)
{
    std::array<std::uint8_t, kRange> inv{};
    for (int j = 0; j < kRange; ++j) inv[t[j]] = static_cast<std::uint8_t>(j);
    return inv;
}

constexpr std::array<std::uint8_t, kRange> kInverse = invert(kTable);

constexpr std::array<std::uint16_t, 256> crcTable()
{
    std::array<std::uint16_t, 256> t{};
    for (int i = 0; i < 256; ++i) {
        std::uint16_t c = static_cast<std::uint16_t>(i << 8);
        // For i = 1 the bit reaches 0x8000 after seven shifts, so the eighth gives t[1] = 0x1021.
        for (int b = 0; b < 8; ++b) c = static_cast<std::uint16_t>((c & 0x8000) ? (c << 1) ^ 0x1021 : c << 1);
        t[i] = c;
    }
    return t;
}

constexpr std::array<std::uint16_t, 256> kCrc = crcTable();

}  // namespace

CipherState::CipherState() = default;

void CipherState::turnOff()
{
    on_ = false;
    check_ = 0;
    key_ = 0;
}

void CipherState::turnOn(std::string_view normalPassword)
{
    on_ = true;
    check_ = checkValueOf(normalPassword);
    key_ = keyOf(normalPassword);
}

bool CipherState::tryPassword(std::string_view typed, std::uint16_t stored)
{
    std::string normal = normalForm(typed);
    // Compared before any member is written, so a wrong password leaves the current state as it
    // was.
    if (checkValueOf(normal) != stored) return false;
    on_ = true;
    check_ = stored;
    key_ = keyOf(normal);
    return true;
}

void CipherState::transform(std::span<std::uint8_t> bytes, std::uint16_t key, bool forward) const
{
    const std::uint32_t keyShift = key % kRange;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::uint8_t c = bytes[i];
        // Skipped bytes still count in the position. Enciphered bytes stay within 32 to 125, so
        // deciphering skips the same ones.
        if (c < 32 || c > 125) continue;
        // Deciphering must start at the same offset as enciphering did. At offset 95 pos is 1, so
        // 'B' gives x = 34 + 1 = 35.
        const std::uint32_t pos = static_cast<std::uint32_t>(i) % kRange;
        if (forward) {
            std::uint32_t x = (c - 32u + pos) % kRange;
            bytes[i] = static_cast<std::uint8_t>((static_cast<std::uint16_t>(kTable[x] + key) % kRange) + 32);
        } else {
            // Undoes key, table and position in that order; adding kRange first keeps the unsigned
            // differences from wrapping below zero.
            std::uint32_t y = (c - 32u + kRange - keyShift) % kRange;
            bytes[i] = static_cast<std::uint8_t>(((kInverse[y] + kRange - pos) % kRange) + 32);
        }
    }
}

void CipherState::encipher(std::span<std::uint8_t> bytes) const
{
    if (on_) transform(bytes, key_, true);
}

void CipherState::decipher(std::span<std::uint8_t> bytes) const
{
    if (on_) transform(bytes, key_, false);
}

void CipherState::encipherFixed(std::span<std::uint8_t> bytes) const { transform(bytes, 0, true); }
void CipherState::decipherFixed(std::span<std::uint8_t> bytes) const { transform(bytes, 0, false); }

std::string CipherState::normalForm(std::string_view typed)
{
    std::string s(trimBlanks(typed));
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

bool CipherState::acceptable(std::string_view normal)
{
    return normal.size() >= 4 && normal.find_first_not_of(' ') != std::string_view::npos;
}

std::uint16_t CipherState::checkValueOf(std::string_view normal)
{
    std::uint16_t crc = 0;
    for (unsigned char c : normal) crc = static_cast<std::uint16_t>((crc << 8) ^ kCrc[((crc >> 8) ^ c) & 0xFF]);
    return crc;
}

std::uint16_t CipherState::keyOf(std::string_view normal)
{
    std::uint16_t sum = 0;
    // "ABCD" gives 65 + 66 + 67 + 68 = 266, a keyShift of 266 % 94 = 78.
    for (unsigned char c : normal) sum = static_cast<std::uint16_t>(sum + c);
    return sum;
}

}  // namespace tql::core
