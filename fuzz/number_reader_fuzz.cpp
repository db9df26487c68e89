// Any text as a score: the number reader takes the longest decimal at its
// start, as the C library's strtod does with that same text (correctly
// rounded, in float and double), and never a value that is not finite; a typed
// numeric entry is checked into six characters (which a second check leaves as
// they are), and a marked entry is never read as a score.
//
// Any text as a line of a file: the file's number scanner reads an integer
// where sscanf's "%lld" does, the same value while it keeps all its digits,
// and one of the same sign and at least the bound's size when it does not.

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/letter_grades.hpp"
#include "core/number_scanner.hpp"
#include "core/score_values.hpp"
#include "core/text.hpp"
#include "fuzz_check.hpp"

namespace {

using namespace tql::core;

using tql::fuzzing::check;

bool digit(char c) { return c >= '0' && c <= '9'; }

// The significant digits of the integer sscanf would read at the start of text.
int significantDigits(std::string_view t)
{
    std::size_t i = 0;
    while (i < t.size() && isScanSpace(t[i])) ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    while (i < t.size() && t[i] == '0') ++i;
    int n = 0;
    while (i < t.size() && digit(t[i])) ++i, ++n;
    return n;
}

void checkScanner(const std::string& text)
{
    const std::string line(cString(text));
    long long want = 0;
    const bool scanned = std::sscanf(line.c_str(), "%lld", &want) == 1;
    for (long long bound : {NumberScanner::kLongBound, NumberScanner::kShortBound}) {
        long long got = 0;
        const bool read = NumberScanner(text, bound).integer(got);
        check(read == scanned, "an integer where sscanf finds one");
        if (!read) continue;
        // Digits count while the value is below the bound: as many as the bound has, and one more.
        const int kept = bound == NumberScanner::kLongBound ? 18 : 7;
        if (significantDigits(line) <= kept) {
            check(got == want, "the value sscanf reads");
        } else {
            check((got < 0) == (want < 0), "the sign sscanf reads");
            check(got >= bound || got <= -bound, "a long number stays long");
        }
    }
}

// The extent readNumber is meant to take: blanks, a sign, digits with one
// point (at least one digit); 0 when there is no number.
std::size_t numberExtent(std::string_view t, std::size_t& start)
{
    std::size_t i = 0;
    while (i < t.size() && isScanSpace(t[i])) ++i;
    start = i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < t.size() && digit(t[i])) ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && digit(t[i])) ++i, ++digits;
    }
    return digits ? i : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    checkScanner(text);

    float f = 0;
    double d = 0;
    const bool readF = readNumber(text, f);
    const bool readD = readNumber(text, d);
    std::size_t start = 0;
    const std::size_t end = numberExtent(text, start);
    if (readF) check(std::isfinite(f), "a finite float");
    if (readD) check(std::isfinite(d), "a finite double");
    if (end == 0) {
        check(!readF && !readD, "no number where no decimal starts the text");
    } else {
        // Too large for the type is no number; too small reads as zero.
        const std::string number = text.substr(start, end - start);
        errno = 0;
        const double want = std::strtod(number.c_str(), nullptr);
        const bool rangeD = errno == ERANGE;
        check(readD == !(rangeD && std::isinf(want)), "a double unless it is too large");
        if (readD && !rangeD) check(d == want, "the double strtod reads");
        errno = 0;
        const float wantF = std::strtof(number.c_str(), nullptr);
        const bool rangeF = errno == ERANGE;
        check(readF == !(rangeF && std::isinf(wantF)), "a float unless it is too large");
        if (readF && !rangeF) check(f == wantF, "the float strtof reads");
    }

    bool marked = false;
    const std::string entry = checkNumericEntry(text, marked);
    check(entry.size() == 6, "six characters");
    if (marked) check(entry[0] == 'E', "a marked entry starts with E");
    // What the six-character edit box can hold, once checked, stays as it is.
    if (text.size() <= 6) {
        bool again = true;
        check(checkNumericEntry(entry, again) == entry && !again, "a checked entry stays as it is");
    }
    if (marked) {
        float score = 0;
        check(classifyScoreCell(entry, false, LetterGradeTable{}, score) != ScoreCellKind::ScoreValue,
              "a marked entry is no score");
    }
    return 0;
}
