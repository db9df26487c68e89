#pragma once
// Numbers in the program's files, read as scanf reads them ("%d", "%x", "%f",
// "%lf"): white space is skipped before each, then the longest number that
// starts there is taken. The text ends at its first NUL, as a C string does.
// A conversion that finds no number takes nothing, and a later one starts at
// the same place.
//
// One overflow rule for every file: all the digits of an integer are read, but
// they count only while its value is below the reader's bound, so no number
// overflows however long it is. The bound is each file's own, the one it has
// always been read with: kLongBound (a number keeps its first 18 digits) for
// the gradebook, kShortBound (seven digits) for the note file's headers and
// TQL.PDF. A file that wants a narrower range checks the value it gets.
//
//   NumberScanner line("300 1700000000 0 4711");
//   long long version = 0;
//   if (line.integer(version) && version == 300) ...

#include <cstddef>
#include <string_view>

namespace tql::core {

class NumberScanner {
public:
    static constexpr long long kLongBound = 100'000'000'000'000'000LL;
    static constexpr long long kShortBound = 1'000'000;

    explicit NumberScanner(std::string_view text, long long bound = kLongBound);

    // "%d": an optional sign and decimal digits.
    bool integer(long long& value);
    // "%x": an optional sign, an optional 0x, hexadecimal digits.
    bool hex(long long& value);
    // "%lf" and "%f", as strtod and strtof read them; "inf", "nan" and a value
    // too large for the type are no number (they would poison every average
    // and statistic figured from them).
    bool real(double& value);
    bool real(float& value);

    // Where the next conversion starts: the characters taken so far.
    std::size_t position() const { return pos_; }

private:
    bool digits(int base, long long& value);
    template <typename T>
    bool decimal(T& value);
    void skipBlanks();

    std::string_view text_;
    long long bound_;
    std::size_t pos_ = 0;
};

}  // namespace tql::core
