/*
 * Takes numbers out of a text one conversion at a time, with pos_ as the cursor the conversions
 * share. Integers go through digits() and floating values through decimal(); each works ahead of
 * the cursor and moves it past the number only on success. Blanks skipped before a failed
 * conversion stay skipped.
 */
#include "core/number_scanner.hpp"

#include <cmath>
#include <cstdlib>
#include <type_traits>

#include "core/text.hpp"

namespace tql::core {

namespace {

// Gives -1 for a character that is no digit of the base: 'b' is 11 in base 16 but refused in base
// 10.
int digitValue(char c, int base)
{
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    return d < base ? d : -1;
}

}  // namespace

NumberScanner::NumberScanner(std::string_view text, long long bound) : text_(cString(text)), bound_(bound) {}

void NumberScanner::skipBlanks()
{
    while (pos_ < text_.size() && isScanSpace(text_[pos_])) ++pos_;
}

bool NumberScanner::digits(int base, long long& value)
{
    skipBlanks();
    std::size_t p = pos_;
    bool negative = false;
    if (p < text_.size() && (text_[p] == '+' || text_[p] == '-')) negative = text_[p++] == '-';
    if (base == 16 && p + 1 < text_.size() && text_[p] == '0' && (text_[p + 1] == 'x' || text_[p + 1] == 'X')) p += 2;
    const std::size_t first = p;
    long long v = 0;
    // Digits past the bound are walked over but not counted, so the next conversion cannot start
    // inside this number. With a bound of 1000000, "12345678" gives 1234567.
    for (int d; p < text_.size() && (d = digitValue(text_[p], base)) >= 0; ++p)
        if (v < bound_) v = v * base + d;
    if (p == first) return false;
    pos_ = p;
    value = negative ? -v : v;
    return true;
}

bool NumberScanner::integer(long long& value) { return digits(10, value); }
bool NumberScanner::hex(long long& value) { return digits(16, value); }

template <typename T>
bool NumberScanner::decimal(T& value)
{
    skipBlanks();
    // strtod wants a terminated string: a copy of the characters a number can hold.
    char token[512];
    std::size_t n = 0;
    while (n + 1 < sizeof token && pos_ + n < text_.size()) {
        const char c = text_[pos_ + n];
        const bool fits = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
                          c == '+' || c == '-';
        if (!fits) break;
        token[n++] = c;
    }
    token[n] = 0;
    char* end = nullptr;
    T v{};
    if constexpr (std::is_same_v<T, float>) v = std::strtof(token, &end);
    else v = std::strtod(token, &end);
    if (end == token || !std::isfinite(v)) return false;
    // The token may hold more than the number: "12abc" copies five characters but moves the cursor
    // by two.
    pos_ += static_cast<std::size_t>(end - token);
    value = v;
    return true;
}

bool NumberScanner::real(double& value) { return decimal(value); }
bool NumberScanner::real(float& value) { return decimal(value); }

}  // namespace tql::core
