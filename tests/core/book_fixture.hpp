#pragma once
// What the file tests share: a prompter that answers from a script and records
// what it was told, and a scratch directory with the platform services over it
// (a real file system that a test can make fail, a fixed clock, drives).

#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "disk_hook.hpp"
#include "test_files.hpp"
#include "core/classbook.hpp"
#include "core/gradebook_file.hpp"
#include "core/prompter.hpp"
#include "platform/clock.hpp"
#include "platform/drives.hpp"
#include "platform/faulty_files.hpp"
#include "platform/files.hpp"
#include "platform/raw_files.hpp"

namespace tql::core::testing {

class ScriptedPrompter final : public Prompter {
public:
    // Everything shown, in order: message boxes as "line1" or "line1 / line2",
    // yes/no questions as "? line1" ("?NO line1" when NO is chosen at first),
    // password dialogs as "password".
    std::vector<std::string> shown;
    std::vector<std::string> statuses;
    std::vector<char> floppiesAsked;

    std::deque<int> answers;             // yes/no answers; none left: no (0)
    std::deque<std::string> passwords;   // typed in turn; none left: Esc
    std::deque<bool> floppyAnswers;      // none left: ready

    void message(std::string_view line1, std::string_view line2) override;
    int askYesNo(std::string_view line1, std::string_view line2) override;
    int askYesNoDefaultNo(std::string_view line1, std::string_view line2) override;
    bool askPassword(std::uint16_t stored, CipherState& cipher) override;
    void status(std::string_view text, StatusKind kind) override;
    void alertTone() override {}
    bool floppyReady(char drive) override;

    // The message boxes and questions, the password dialogs left out.
    std::vector<std::string> boxes() const;

private:
    int answer();
};

using tql::testing::ScriptedDiskHook;

class BookTest : public ::testing::Test {
protected:
    tql::testing::TempDir dir;
    platform::PosixFileSystem posix;
    platform::FaultyFileSystem faulty{posix};
    platform::FileSystem files{faulty};
    platform::FixedClock clock{{2026, 3, 14, 6, 9, 26, 53}};
    platform::NoDrives drives;
    ScriptedPrompter prompter;
    BookIo io{files, clock, drives, prompter};

    std::string path(const std::string& name = "class.tql") const { return dir / name; }
    std::string bytesOf(const std::string& name = "class.tql") const { return dir.read(name); }

    // A new book of this many columns bound to class.tql in the directory.
    ClassBook newBook(int columns = 30, const std::string& name = "class.tql") const;
    // A book with students, scores, column descriptors and letter-grade changes.
    ClassBook filledBook(int columns = 30) const;
    // Loads name into a fresh book; the result of readGradebook.
    int load(ClassBook& book, const std::string& name = "class.tql");
};

// Rows of a book as text, one per row, for comparing two books.
std::vector<std::string> rowsOf(const ClassBook& book);

}  // namespace tql::core::testing
