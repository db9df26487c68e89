/*
 * Prints core's messages as single lines on a stream and gets passwords from the terminal,
 * remembering what went wrong for the caller to ask about afterwards. Named errors pass through
 * report to message, which alone decides whether a line is still printed.
 */
#include "core/console_prompter.hpp"

#include <ostream>

#include "core/cipher.hpp"
#include "platform/code_page.hpp"
#include "platform/console_password.hpp"

namespace tql::core {

ConsolePrompter::ConsolePrompter(std::ostream& err, std::string program, std::string file, Say say)
    : err_(err), program_(std::move(program)), file_(std::move(file)), say_(say)
{
}

void ConsolePrompter::message(std::string_view line1, std::string_view line2)
{
    if (said_ && say_ == Say::FirstMessage) return;
    said_ = true;
    err_ << program_ << ": " << file_ << ": " << line1 << (line2.empty() ? "" : " ") << line2 << '\n';
}

void ConsolePrompter::report(Error error, ErrorText text)
{
    // Recorded before message may hold the line back: under FirstMessage an error that follows a
    // plain message is not printed but still counts as the first.
    if (first_ == Error::None) first_ = error;
    message(text.line1, text.line2);
}

bool ConsolePrompter::askPassword(std::uint16_t stored, CipherState& cipher)
{
    const std::optional<std::string> typed = platform::readPasswordFromTerminal("Password for " + file_ + ": ");
    if (!typed) {
        // No password can be given: refused as a wrong one is.
        report(Error::PasswordMismatch, {"protected by a password, and there is no terminal to ask for it"});
        return false;
    }
    if (cipher.tryPassword(cp437OfTyped(*typed), stored)) return true;
    error(Error::PasswordMismatch);
    return false;
}

std::string cp437OfTyped(std::string_view utf8)
{
    std::string cp437;
    for (std::size_t i = 0; i < utf8.size();) {
        const platform::Utf8Char typed = platform::readUtf8(utf8, i);
        // The step is the length readUtf8 reports, so a two-byte é (C3 A9) yields one byte, 0x82.
        i += typed.length;
        const int c437 = typed.status == platform::Utf8Char::Ok ? platform::unicodeToCp437(typed.code) : -1;
        cp437 += static_cast<char>(c437 < 0 ? '?' : c437);
    }
    return cp437;
}

}  // namespace tql::core
