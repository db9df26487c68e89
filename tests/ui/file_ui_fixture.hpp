#pragma once
// What the tests of the file dialogs and commands share: a directory of their
// own (also the current directory while the test runs), a real file system
// under a fault injector, the headless session with a fixed clock, drives a
// test can make report A: and B:, an App over all of it, and a prompter that
// shows core's questions in the real boxes on the session's screen.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../tui/test_support.hpp"
#include "core/book_files.hpp"
#include "core/classbook.hpp"
#include "core/gradebook_file.hpp"
#include "core/note_file.hpp"
#include "core/prompter.hpp"
#include "core/student_record.hpp"
#include "core/text.hpp"
#include "platform/drives.hpp"
#include "platform/faulty_files.hpp"
#include "platform/files.hpp"
#include "platform/raw_files.hpp"
#include "ui/app.hpp"
#include "tui/boxes.hpp"
#include "ui/file_context.hpp"
#include "ui/password_dialogs.hpp"
#include "test_files.hpp"

namespace tql::ui::testing {

using TestDirectory = tql::testing::TempDir;

using tql::testing::crlf;

// Core's questions in the program's boxes; statuses recorded as "status K: text".
class ScreenPrompter final : public core::Prompter {
public:
    explicit ScreenPrompter(tui::Tui& tui) : tui_(tui) {}

    void message(std::string_view line1, std::string_view line2) override { messageBox(tui_, line1, line2); }
    int askYesNo(std::string_view line1, std::string_view line2) override { return yesNoBox(tui_, line1, line2); }
    int askYesNoDefaultNo(std::string_view line1, std::string_view line2) override
    {
        return yesNoBoxDefaultNo(tui_, line1, line2);
    }
    bool askPassword(std::uint16_t stored, core::CipherState& cipher) override
    {
        return ui::askPassword(tui_, stored, cipher);
    }
    void status(std::string_view text, core::StatusKind kind) override
    {
        statuses.push_back("status " + std::to_string(static_cast<int>(kind)) + ": " + std::string(text));
    }
    void alertTone() override {}
    bool floppyReady(char drive) override
    {
        floppiesAsked += drive;
        return floppyAnswer;
    }

    std::vector<std::string> statuses;
    std::string floppiesAsked;
    bool floppyAnswer = true;

private:
    tui::Tui& tui_;
};

class FileUiTest : public ::testing::Test {
protected:
    FileUiTest()
    {
        previousDirectory_ = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
    }
    ~FileUiTest() override { std::filesystem::current_path(previousDirectory_); }

    platform::Services services()
    {
        platform::Services s = session.services();
        s.files = &files;
        s.drives = &drives;
        return s;
    }
    FileScreens screens()
    {
        FileScreens s;
        s.showNewGradebook = [this] { ++gridRebuilds; };
        s.refreshStatus = [this] { ++statusRefreshes; };
        return s;
    }

    void keys(std::string_view script) { session.term.type(script); }
    bool everShowed(std::string_view text) const { return session.term.everShowed(text); }
    // Text of a screen row of the last frame, from a column, n characters.
    std::string at(int row, int column, int n) { return session.at(row, column, n); }

    // A class of `students` rows named "Student NN", with a score in `scoreColumn`.
    static void fill(core::ClassBook& b, int students, int columns = 30, int scoreColumn = 0)
    {
        b.makeNew(columns);
        for (int i = 0; i < students; ++i) {
            core::StudentRecord r(columns);
            r.setName(core::format("Student %02d", i));
            r.setId(core::format("ID%04d", 1000 + i));
            r.setSection("1");
            if (scoreColumn >= 0) r.setScore(scoreColumn, "    90");
            b.roster.appendRow(r.bytes());
        }
    }
    // Writes a gradebook of `students` rows as dir/name with an empty note
    // file beside it, protected under password when one is given. Its bytes.
    std::string writeBook(const std::string& name, int students, int columns = 30,
                          const std::string& password = {})
    {
        core::ClassBook b;
        fill(b, students, columns);
        if (!password.empty()) b.cipher.turnOn(core::CipherState::normalForm(password));
        b.bookFile.path = dir / name;
        b.bookFile.notePath = core::companionPath(b.bookFile.path, ".tqn");
        core::SilentPrompter silent;
        core::BookIo quiet{files, session.clock, drives, silent};
        EXPECT_EQ(core::writeGradebook(quiet, b), 1);
        EXPECT_TRUE(core::NoteFile::createEmpty(files, b.bookFile.notePath, b.cipher.isOn()));
        return dir.read(name);
    }
    // The open book: `students` rows bound to dir/name (written there), unchanged.
    void openBook(const std::string& name, int students, int columns = 30)
    {
        writeBook(name, students, columns);
        fill(app.book, students, columns);
        app.book.bookFile.path = dir / name;
        app.book.bookFile.notePath = core::companionPath(app.book.bookFile.path, ".tqn");
        app.book.changed = 0;
    }

    TestDirectory dir;
    platform::PosixFileSystem posix;
    platform::FaultyFileSystem faulty{posix};
    platform::FileSystem files{faulty};
    platform::FakeDrives drives{{}};
    tql::testing::Session session;
    App app{session.tui, services()};
    ScreenPrompter prompter{session.tui};
    int gridRebuilds = 0;
    int statusRefreshes = 0;
    FileContext ctx{app, prompter, screens()};

private:
    std::filesystem::path previousDirectory_;
};

}  // namespace tql::ui::testing
