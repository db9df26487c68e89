/*
 * Pins down how a password becomes a check value and a key, and how record bytes are enciphered
 * under it. Text goes through encipher and decipher in place on one CipherState, so a round trip
 * needs the same key and the bytes at the same positions. The last test plays two parties: an
 * owner whose check value is passed on, and a reader who must supply the matching password.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/cipher.hpp"

namespace tql::core {
namespace {

std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

TEST(Cipher, CheckValueIsCrc16Xmodem)
{
    EXPECT_EQ(CipherState::checkValueOf("123456789"), 0x31C3);
    // Zero is also the check value after turnOff.
    EXPECT_EQ(CipherState::checkValueOf(""), 0);
}

TEST(Cipher, NormalFormAndAcceptance)
{
    EXPECT_EQ(CipherState::normalForm("  secret pw  "), "SECRET PW");
    EXPECT_TRUE(CipherState::acceptable("ABCD"));
    EXPECT_FALSE(CipherState::acceptable("ABC"));
    EXPECT_FALSE(CipherState::acceptable(CipherState::normalForm("      ")));
    // The key is the sum of the characters, 65 + 66 = 131 here.
    EXPECT_EQ(CipherState::keyOf("AB"), 'A' + 'B');
}

TEST(Cipher, BlanksEncipherToDifferingPrintablesAndBack)
{
    CipherState c;
    c.turnOn("TEACHER");
    auto record = bytesOf(std::string(72, ' '));
    c.encipher(record);
    for (std::size_t i = 0; i < record.size(); ++i) {
        EXPECT_GE(record[i], 32);
        EXPECT_LE(record[i], 125);
        if (i) {
            // Equal blanks side by side must come out different, so the shift has to change with
            // the position.
            EXPECT_NE(record[i], record[i - 1]) << i;
        }
    }
    c.decipher(record);
    EXPECT_EQ(record, bytesOf(std::string(72, ' ')));
}

TEST(Cipher, BytesOutsideTheRangePassUnchanged)
{
    CipherState c;
    c.turnOn("TEACHER");
    // The NUL is added as a char because a literal would end at it; it lands at index 7.
    std::string text = std::string("Jos\x82 ~\n") + '\0' + "\x1a\x7f";
    auto bytes = bytesOf(text);
    c.encipher(bytes);
    EXPECT_EQ(bytes[3], 0x82);
    EXPECT_EQ(bytes[5], '~');
    EXPECT_EQ(bytes[6], '\n');
    EXPECT_EQ(bytes[7], 0);
    EXPECT_EQ(bytes[8], 0x1a);
    c.decipher(bytes);
    EXPECT_EQ(bytes, bytesOf(text));
}

TEST(Cipher, EveryPrintableRoundTripsAtEveryPositionAndKey)
{
    CipherState c;
    std::string all;
    for (int ch = 32; ch <= 125; ++ch) all += static_cast<char>(ch);
    for (const char* pw : {"ABCD", "ZZZZZZZZZZZZZZZZZZ", "PASSWORD"}) {
        c.turnOn(pw);
        for (int shift = 0; shift < 94; shift += 13) {
            // The run of x moves the alphabet to a new start: shift 0, 13 and so on up to 91.
            std::string text = std::string(static_cast<std::size_t>(shift), 'x') + all;
            auto bytes = bytesOf(text);
            c.encipher(bytes);
            c.decipher(bytes);
            EXPECT_EQ(bytes, bytesOf(text));
        }
    }
    auto fixed = bytesOf(all);
    c.encipherFixed(fixed);
    EXPECT_NE(fixed, bytesOf(all));
    c.decipherFixed(fixed);
    EXPECT_EQ(fixed, bytesOf(all));
}

TEST(Cipher, OffChangesNothingAndPasswordsMatchByNormalForm)
{
    CipherState c;
    auto bytes = bytesOf("Smith");
    c.encipher(bytes);
    EXPECT_EQ(bytes, bytesOf("Smith"));

    CipherState owner;
    owner.turnOn(CipherState::normalForm("Apple Pie"));
    CipherState reader;
    // A refused password must leave the reader off.
    EXPECT_FALSE(reader.tryPassword("apple pi", owner.checkValue()));
    EXPECT_FALSE(reader.isOn());
    EXPECT_TRUE(reader.tryPassword("  apple pie ", owner.checkValue()));
    EXPECT_EQ(reader.key(), owner.key());
    reader.turnOff();
    EXPECT_EQ(reader.checkValue(), 0);
    EXPECT_EQ(reader.key(), 0);
}

}  // namespace
}  // namespace tql::core
