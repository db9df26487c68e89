#pragma once
// What the tests of the note file and of saving and loading share: a directory
// of their own, a real file system under a fault injector, a fixed clock, drives
// that can be told to report A: and B:, and a prompter that answers from a
// script and records everything it is asked to show.

#include <deque>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/cipher.hpp"
#include "core/classbook.hpp"
#include "core/gradebook_file.hpp"
#include "core/prompter.hpp"
#include "platform/clock.hpp"
#include "platform/drives.hpp"
#include "platform/faulty_files.hpp"
#include "platform/files.hpp"
#include "platform/raw_files.hpp"
#include "disk_hook.hpp"
#include "test_files.hpp"

namespace tql::core::files_testing {

using TestDirectory = tql::testing::TempDir;

// Everything shown is kept in `log`, one entry a call:
//   "message: line1" or "message: line1 / line2", "ask: line1", "status 1: text",
//   "floppy: A", "password".
class ScriptedPrompter final : public Prompter {
public:
    std::vector<std::string> log;
    std::deque<int> yesNo;            // answers to askYesNo; 0 once used up
    std::deque<std::string> passwords;  // typed in turn; giving up once used up
    bool floppyAnswer = true;

    void message(std::string_view line1, std::string_view line2) override
    {
        std::string entry = "message: " + std::string(line1);
        if (!line2.empty()) entry += " / " + std::string(line2);
        log.push_back(entry);
    }
    int askYesNo(std::string_view line1, std::string_view line2) override
    {
        std::string entry = "ask: " + std::string(line1);
        if (!line2.empty()) entry += " / " + std::string(line2);
        log.push_back(entry);
        if (yesNo.empty()) return 0;
        int answer = yesNo.front();
        yesNo.pop_front();
        return answer;
    }
    bool askPassword(std::uint16_t stored, CipherState& cipher) override
    {
        log.push_back("password");
        while (!passwords.empty()) {
            std::string typed = passwords.front();
            passwords.pop_front();
            if (cipher.tryPassword(typed, stored)) return true;
        }
        return false;
    }
    void status(std::string_view text, StatusKind kind) override
    {
        log.push_back("status " + std::to_string(static_cast<int>(kind)) + ": " + std::string(text));
    }
    void alertTone() override { log.push_back("tone"); }
    bool floppyReady(char drive) override
    {
        log.push_back(std::string("floppy: ") + drive);
        return floppyAnswer;
    }

    // The log so far, emptied.
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
};

class BookFilesTest : public ::testing::Test {
protected:
    TestDirectory dir;
    platform::PosixFileSystem posix;
    platform::FaultyFileSystem faulty{posix};
    platform::FileSystem files{faulty};
    platform::FixedClock clock;
    platform::FakeDrives drives{{}};
    ScriptedPrompter prompter;
    BookIo io{files, clock, drives, prompter};
    ClassBook book;
};

using tql::testing::crlf;

// A note text as an enciphered note file holds it.
inline std::string enciphered(std::string text)
{
    CipherState cipher;
    cipher.encipherFixed(std::span(reinterpret_cast<std::uint8_t*>(text.data()), text.size()));
    return text;
}

}  // namespace tql::core::files_testing
