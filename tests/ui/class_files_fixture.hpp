#pragma once
// The grid fixture's class bound to class.tql and class.tqn in a directory of
// its own (neither written yet), on a file system that can be made to fail
// (FaultyFileSystem), with core's questions answered in the program's boxes.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/gradebook_file.hpp"
#include "grid_fixture.hpp"
#include "platform/drives.hpp"
#include "platform/faulty_files.hpp"
#include "platform/files.hpp"
#include "platform/raw_files.hpp"
#include "test_files.hpp"
#include "ui/ui_prompter.hpp"

namespace tql::testing {

struct ClassFilesFixture : GridFixture {
    explicit ClassFilesFixture(int students = 3) : GridFixture(students)
    {
        app.os.files = &files;
        app.os.drives = &drives;
        app.book.bookFile.path = dir / "class.tql";
        app.book.bookFile.notePath = dir / "class.tqn";
    }

    // The gradebook as a new load finds it in the file.
    core::ClassBook saved(const std::filesystem::path& path)
    {
        core::ClassBook loaded;
        loaded.bookFile.path = path;
        core::SilentPrompter quiet;
        core::BookIo io{files, s.clock, drives, quiet};
        EXPECT_EQ(core::readGradebook(io, loaded), 1) << path;
        return loaded;
    }
    core::ClassBook saved() { return saved(app.book.bookFile.path); }

    TempDir dir;
    platform::PosixFileSystem posix;
    platform::FaultyFileSystem faulty{posix};
    platform::FileSystem files{faulty};
    platform::NoDrives drives;
    ui::UiPrompter& prompter = app.prompter;
};

}  // namespace tql::testing
