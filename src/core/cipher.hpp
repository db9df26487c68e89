#pragma once
// Password protection: a light, printable character substitution of the student
// records and note texts, with a check value of the password kept in the file
// so that a wrong password can be told from a right one. It keeps casual eyes
// out; it is not strong encryption.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tql::core {

class CipherState {
public:
    CipherState();

    bool isOn() const { return on_; }
    std::uint16_t checkValue() const { return check_; }
    std::uint16_t key() const { return key_; }
    void turnOff();

    // Protection on under a password already in normal form and acceptable.
    void turnOn(std::string_view normalPassword);
    // Turns protection on when the typed password's check value equals stored;
    // false (and nothing changes) otherwise.
    bool tryPassword(std::string_view typed, std::uint16_t stored);

    // In place, the first length bytes, with the key; nothing while off.
    void encipher(std::span<std::uint8_t> bytes) const;
    void decipher(std::span<std::uint8_t> bytes) const;
    // The same with the key 0, whatever the state (note texts).
    void encipherFixed(std::span<std::uint8_t> bytes) const;
    void decipherFixed(std::span<std::uint8_t> bytes) const;

    // Leading and trailing blanks removed, a-z made upper case (at most 18 characters typed).
    static std::string normalForm(std::string_view typed);
    // At least four characters and not all blanks.
    static bool acceptable(std::string_view normal);
    // CRC-16/XMODEM of the normal form.
    static std::uint16_t checkValueOf(std::string_view normal);
    // Sum of the character codes, as a 16-bit number.
    static std::uint16_t keyOf(std::string_view normal);

private:
    void transform(std::span<std::uint8_t> bytes, std::uint16_t key, bool forward) const;

    bool on_ = false;
    std::uint16_t check_ = 0;
    std::uint16_t key_ = 0;
};

}  // namespace tql::core
