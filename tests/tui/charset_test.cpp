// UTF-8 as keys, class lists and the console's password are read: one
// character at a time, with how far to go on after it.

#include <string>

#include <gtest/gtest.h>

#include "tui/screen.hpp"

namespace tql::tui {
namespace {

// The length matters as much as the status, because it decides where reading resumes. In E2 82 'z'
// the first two bytes form a broken start, so length 2 leaves the z to be read as a character of
// its own. C0 can begin no character, so only that byte is passed over, while the surrogate ED A0
// 80 goes as a whole, 3 bytes.
TEST(Utf8, ReadsWellFormedCharactersAndSaysHowFarToPassOverTheRest)
{
    struct Case {
        const char* what;
        std::string bytes;
        Utf8Char::Status status;
        char32_t code;
        std::size_t length;
    } cases[] = {
        {"ASCII", "a", Utf8Char::Ok, U'a', 1},
        {"two bytes", "\xC3\xA9", Utf8Char::Ok, U'\u00E9', 2},
        {"three bytes", "\xE2\x82\xAC", Utf8Char::Ok, U'\u20AC', 3},
        {"four bytes", "\xF0\x9F\x98\x80", Utf8Char::Ok, U'\U0001F600', 4},
        {"cut short", "\xE2\x82", Utf8Char::NeedMore, 0, 1},
        {"a stray continuation byte", "\x80", Utf8Char::Invalid, 0, 1},
        {"a byte no character starts with", "\xFF", Utf8Char::Invalid, 0, 1},
        {"a lead byte without its continuation", "\xE2\x82z", Utf8Char::Invalid, 0, 2},
        {"an overlong form", "\xE0\x80\xAF", Utf8Char::Invalid, 0, 3},
        {"an overlong two-byte form", "\xC0\xAF", Utf8Char::Invalid, 0, 1},
        {"a surrogate", "\xED\xA0\x80", Utf8Char::Invalid, 0, 3},
        {"above U+10FFFF", "\xF4\x90\x80\x80", Utf8Char::Invalid, 0, 4},
    };
    for (const Case& c : cases) {
        const Utf8Char got = readUtf8(c.bytes, 0);
        EXPECT_EQ(got.status, c.status) << c.what;
        EXPECT_EQ(got.length, c.length) << c.what;
        // The code is compared only for Ok; the 0 in the other rows is a filler. Writing it back
        // checks that appendUtf8 reverses readUtf8: U+20AC must give E2 82 AC again.
        if (c.status == Utf8Char::Ok) {
            EXPECT_EQ(got.code, c.code) << c.what;
            std::string written;
            appendUtf8(written, got.code);
            EXPECT_EQ(written, c.bytes) << c.what << ": written back";
        }
    }
}

}  // namespace
}  // namespace tql::tui
