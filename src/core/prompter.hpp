#pragma once
// How core talks to the user. Core never draws: the reader needs a password,
// the converter asks a question, the writers report failures. The program
// answers with its real boxes and status line; tests answer from a script.

#include <cstdint>
#include <string_view>

#include "core/errors.hpp"

namespace tql::core {

class CipherState;

enum class StatusKind : int {
    Notice = 0,        // normal colour, held a second
    Progress = 1,      // normal colour: progress and success
    Alert = 2,         // alert colour and tone, held a second
    Prompt = 3,        // alert colour and tone
    Warning = 4,       // alert colour, no tone
};

class Prompter {
public:
    virtual ~Prompter() = default;
    // The OK message box, one line or two.
    virtual void message(std::string_view line1, std::string_view line2 = {}) = 0;
    // A named error, in its table's words (errors.hpp).
    void error(Error error) { report(error, errorText(error)); }
    // A named error told in words that carry a value of the moment (how many
    // students fit, who holds the file). By default its message box.
    virtual void report(Error, ErrorText text) { message(text.line1, text.line2); }
    // The YES/NO box: 1 yes, 0 no, -1 Esc.
    virtual int askYesNo(std::string_view line1, std::string_view line2 = {}) = 0;
    // The same with NO chosen at first, for a question whose YES can lose
    // something (Enter alone must not). By default the plain box.
    virtual int askYesNoDefaultNo(std::string_view line1, std::string_view line2 = {})
    {
        return askYesNo(line1, line2);
    }
    // The load-time password dialog: repeats until a typed password matches
    // stored (then cipher is on under it) or the user gives up (false).
    virtual bool askPassword(std::uint16_t stored, CipherState& cipher) = 0;
    virtual void status(std::string_view text, StatusKind kind) = 0;
    // The alert tone (1500 Hz, one tick).
    virtual void alertTone() = 0;
    // Before a file on a floppy drive (A: or B:) is opened: true when ready,
    // false when the user cancelled.
    virtual bool floppyReady(char drive) = 0;
};

// Says nothing and answers no: for code paths with nobody to ask (the rescue
// save after the terminal closed) and for tests that expect no question.
class SilentPrompter final : public Prompter {
public:
    void message(std::string_view, std::string_view) override {}
    int askYesNo(std::string_view, std::string_view) override { return 0; }
    bool askPassword(std::uint16_t, CipherState&) override { return false; }
    void status(std::string_view, StatusKind) override {}
    void alertTone() override {}
    bool floppyReady(char) override { return false; }
};

}  // namespace tql::core
