#pragma once
// core's questions answered on the console, for the command lines that use no
// screen (tql --export, tqlimport --csv and --scores): each message is one
// line on the standard error, naming the program and the file; a question is
// answered no; a password is asked on the terminal without echo.

#include <iosfwd>
#include <string>

#include "core/prompter.hpp"

namespace tql::core {

class ConsolePrompter final : public Prompter {
public:
    enum class Say { FirstMessage, EveryMessage };
    // "program: file: message"; with FirstMessage only the first thing that
    // went wrong is said (what follows it are its consequences).
    ConsolePrompter(std::ostream& err, std::string program, std::string file, Say say = Say::EveryMessage);

    void message(std::string_view line1, std::string_view line2) override;
    // A named error is said in its words, and the first one kept: the
    // command line's exit status is that error's.
    void report(Error error, ErrorText text) override;
    // Nobody answers a question on the command line: no, and the question
    // is kept for the caller to say why it stopped.
    int askYesNo(std::string_view line1, std::string_view) override
    {
        question_ = std::string(line1);
        return 0;
    }
    // "Password for FILE: " on the terminal; what is typed (UTF-8) is taken
    // in code page 437, as the password dialog's field has it. A wrong
    // password or no terminal to ask on: a message, and false.
    bool askPassword(std::uint16_t stored, CipherState& cipher) override;
    void status(std::string_view, StatusKind) override {}
    void alertTone() override {}
    bool floppyReady(char) override { return false; }

    bool saidAnything() const { return said_; }
    // The first named error said; None when there was none.
    Error firstError() const { return first_; }
    // The last question answered no; empty when none was asked.
    const std::string& question() const { return question_; }

private:
    std::ostream& err_;
    std::string program_;
    std::string file_;
    Say say_;
    bool said_ = false;
    Error first_ = Error::None;
    std::string question_;
};

// A text typed on a UTF-8 terminal in code page 437: a character it lacks is '?'.
std::string cp437OfTyped(std::string_view utf8);

}  // namespace tql::core
