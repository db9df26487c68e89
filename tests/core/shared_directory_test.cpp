// A class directory that colleagues share (2775, files 660), and a TMP that
// everyone shares (1777): what one of them plants there must never make the
// program write another's file. Each test runs the users as real identities
// (other_users.hpp), so the kernel's own checks apply.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "book_files_fixture.hpp"
#include "core/book_files.hpp"
#include "core/note_file.hpp"
#include "core/student_record.hpp"
#include "core/text.hpp"
#include "other_users.hpp"

namespace tql::core {
namespace {

namespace fs = std::filesystem;
using tql::testing::asUsers;
using tql::testing::Identities;
using tql::testing::isLink;
using tql::testing::kAnn;
using tql::testing::kBob;
using tql::testing::kStaff;
using tql::testing::ownerOf;

const std::string kScript = "#!/bin/sh\necho ann's own script\n";

// One user's session of the program: a file layer of its own, made while the
// process acts as that user.
struct Session {
    platform::PosixFileSystem posix;
    platform::FileSystem files{posix};
    platform::FixedClock clock;
    platform::FakeDrives drives{{}};
    files_testing::ScriptedPrompter prompter;
    // Members are initialised in declaration order, so what io is built from must stay above it,
    // as posix must stay above files.
    BookIo io{files, clock, drives, prompter};
    ClassBook book;

    // The line that failed, with what the session was told.
    int failed(int line)
    {
        // A step that goes wrong inside asUsers is reported by returning its line number, which
        // the test compares with 0; the log adds what the program said.
        std::fprintf(stderr, "failed at line %d; shown:\n", line);
        for (const std::string& entry : prompter.log) std::fprintf(stderr, "  %s\n", entry.c_str());
        return line;
    }
};

// SetUp lays out, with root's rights, a class directory where group members may replace each
// other's entries, ann's home closed to others, and a sticky tmp. In the tests bob plants links,
// ann works with the program, and the files are checked afterwards.
class SharedDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!tql::testing::canActAsOthers()) GTEST_SKIP() << "only root can act as two users";
        // Ann and bob reach everything below through this directory, so others need search
        // permission on it; without that they would be turned away here, whatever the modes
        // further down allow.
        fs::permissions(dir.path(), fs::perms(0755));
        makeDirectory(shared, 0, kStaff, 02775);
        makeDirectory(home, kAnn, kAnn, 0700);
        makeDirectory(tmp, 0, 0, 01777);
        // Written by root, then handed to ann with write permission, so file modes alone would not
        // stop a program running as her from spoiling the script through a link.
        dir.write("ann/run.sh", kScript);
        own(home + "/run.sh", kAnn, kAnn, 0700);

        Session root;
        root.book.makeNew(30);
        for (int i = 0; i < 4; ++i) {
            StudentRecord r(30);
            r.setName(format("Student %02d", i));
            r.setScore(0, "    90");
            root.book.roster.appendRow(r.bytes());
        }
        root.book.bookFile.path = gradebook;
        root.book.bookFile.notePath = shared + "/sample.tqn";
        ASSERT_EQ(writeGradebook(root.io, root.book), 1);
        // The literal is split because c is a hexadecimal digit: unsplit, the escape would run on
        // as \x1Fc.
        dir.write("class/sample.tqn", "\x1F" "class note\x0F");
        own(gradebook, kAnn, kStaff, 0660);
        own(shared + "/sample.tqn", kAnn, kStaff, 0660);
    }

    void makeDirectory(const std::string& path, unsigned owner, unsigned group, unsigned mode)
    {
        fs::create_directory(path);
        own(path, owner, group, mode);
    }
    static void own(const std::string& path, unsigned owner, unsigned group, unsigned mode)
    {
        // The owner is set first because chown may clear the set-id bits that chmod then sets. A
        // failed assertion leaves only this helper, but gtest then skips the test body.
        ASSERT_EQ(::chown(path.c_str(), owner, group), 0) << path;
        ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
    }
    // The students of the gradebook at path, read as root; -1 when it does not load.
    static int studentsIn(const std::string& path)
    {
        Session root;
        root.book.bookFile.path = path;
        return readGradebook(root.io, root.book, ReadMode::Inspect) == 1 ? root.book.roster.count() : -1;
    }
    void expectScriptUntouched()
    {
        EXPECT_EQ(dir.read("ann/run.sh"), kScript);
        EXPECT_EQ(ownerOf(home + "/run.sh"), kAnn);
        EXPECT_EQ(fs::status(home + "/run.sh").permissions(), fs::perms(0700));
        // A name besides run.sh would betray a file made through a link, such as the dangling one
        // to home/gone that the rescue test plants.
        EXPECT_EQ(tql::testing::TempDir::listingOf(home), "run.sh");
    }

    // Must stay first: the paths below are built from it, and gradebook and script in turn from
    // shared and home.
    tql::testing::TempDir dir;
    const std::string shared = dir / "class";
    const std::string home = dir / "ann";
    const std::string tmp = dir / "tmp";
    const std::string gradebook = shared + "/sample.tql";
    const std::string script = home + "/run.sh";
};

TEST_F(SharedDirectoryTest, TheBackupsOfALoadAndANoteSaveReplaceAColleaguesLinksInsteadOfFollowingThem)
{
    const int failedAt = asUsers([&](const Identities& as) {
        as.user(kBob);
        // symlink does not check its target, so bob can point into ann's closed home. The two
        // names are those of the backups that ann's load and her note save will write.
        if (::symlink(script.c_str(), (shared + "/sample.bkh").c_str()) != 0) return __LINE__;
        if (::symlink(script.c_str(), (shared + "/sample.bkn").c_str()) != 0) return __LINE__;
        as.user(kAnn);
        Session ann;
        if (loadGradebookByName(ann.io, ann.book, gradebook) != 1) return ann.failed(__LINE__);
        if (NoteFile(ann.io, ann.book).writeNote(1, "<Stude>", "first note", 100) != 1) return ann.failed(__LINE__);
        return 0;
    });
    EXPECT_EQ(failedAt, 0);
    expectScriptUntouched();
    for (const char* backup : {"/sample.bkh", "/sample.bkn"}) {
        SCOPED_TRACE(backup);
        EXPECT_FALSE(isLink(shared + backup));
        EXPECT_EQ(ownerOf(shared + backup), kAnn);
    }
    EXPECT_EQ(studentsIn(shared + "/sample.bkh"), 4);
    EXPECT_EQ(dir.read("class/sample.bkn"), "\x1F" "class note\x0F");
}

TEST_F(SharedDirectoryTest, AGradebookSwappedForAColleaguesLinkIsNeitherLoadedNorSavedThroughIt)
{
    const int failedAt = asUsers([&](const Identities& as) {
        as.user(kAnn);
        Session ann;
        if (loadGradebookByName(ann.io, ann.book, gradebook) != 1) return ann.failed(__LINE__);

        // Between two saves: the directory is the group's, so bob may replace her entry.
        as.user(kBob);
        // The old name must go first, since symlink fails on one that exists. That the file is
        // ann's does not matter: removing an entry takes write permission on the directory, which
        // has no sticky bit.
        if (::unlink(gradebook.c_str()) != 0 || ::symlink(script.c_str(), gradebook.c_str()) != 0) return __LINE__;

        as.user(kAnn);
        Session again;
        if (loadGradebookByName(again.io, again.book, gradebook) != 0) return again.failed(__LINE__);
        if (again.prompter.log != std::vector<std::string>{"message: Can't access file. "}) return again.failed(__LINE__);

        ann.prompter.yesNo = {1};  // "File changed on disk since it was loaded. Overwrite?"
        // The session that loaded before the swap still holds the class, so its save can put a
        // file of ann's in place of the link.
        ann.book.markChanged();
        if (saveGradebook(ann.io, ann.book) != 1) return ann.failed(__LINE__);
        return 0;
    });
    EXPECT_EQ(failedAt, 0);
    expectScriptUntouched();
    EXPECT_FALSE(isLink(gradebook)) << "the class is saved under its own name";
    EXPECT_EQ(ownerOf(gradebook), kAnn);
    EXPECT_EQ(studentsIn(gradebook), 4);
}

TEST_F(SharedDirectoryTest, ARescueInASharedTmpTakesANumberNobodyHasPlantedAnythingUnder)
{
    const int failedAt = asUsers([&](const Identities& as) {
        as.user(kBob);
        // Number 0 is taken only by its note name and must still be passed over: save0.tql is
        // free, but notes saved beside it would meet the link.
        if (::symlink(script.c_str(), (tmp + "/save0.tqn").c_str()) != 0) return __LINE__;
        // This link leads nowhere, so a check that follows links would find no file and take
        // number 1 for free.
        if (::symlink((home + "/gone").c_str(), (tmp + "/save1.tql").c_str()) != 0) return __LINE__;
        as.user(kAnn);
        Session ann;
        if (loadGradebookByName(ann.io, ann.book, gradebook) != 1) return ann.failed(__LINE__);
        ann.prompter.log.clear();
        ann.book.markChanged();  // something to rescue
        rescueSave(ann.io, ann.book, tmp);
        if (ann.prompter.log.back() != "message: File Saved as SAVExxxx.TQL") return ann.failed(__LINE__);
        if (ann.book.bookFile.path != tmp + "/save2.tql") return ann.failed(__LINE__);
        return 0;
    });
    EXPECT_EQ(failedAt, 0);
    expectScriptUntouched();
    // Bob, although the script behind the link is ann's: ownerOf has to report the link itself for
    // this to hold.
    EXPECT_EQ(ownerOf(tmp + "/save0.tqn"), kBob);
    EXPECT_TRUE(isLink(tmp + "/save1.tql"));
    EXPECT_EQ(ownerOf(tmp + "/save2.tql"), kAnn);
    // Narrower than the 0660 of the gradebook it came from: in a directory open to everyone, the
    // rescued class is for ann alone.
    EXPECT_EQ(fs::status(tmp + "/save2.tql").permissions(), fs::perms(0600));
    EXPECT_EQ(studentsIn(tmp + "/save2.tql"), 4);
}

TEST_F(SharedDirectoryTest, ALinkInAStickyDirectoryThatCannotBeReplacedEndsInCantAccessFile)
{
    const std::string fresh = tmp + "/new.tql";
    const int failedAt = asUsers([&](const Identities& as) {
        as.user(kAnn);
        Session ann;
        // Leaves no file at the name, or bob's symlink below would fail.
        if (newGradebook(ann.io, ann.book, fresh, 30) != 1) return ann.failed(__LINE__);
        // Planted after the name was bound: in a sticky directory the entry is his to keep.
        as.user(kBob);
        if (::symlink(script.c_str(), fresh.c_str()) != 0) return __LINE__;
        as.user(kAnn);
        ann.prompter.log.clear();
        ann.prompter.yesNo = {1};
        // Ann agrees to overwrite, but she owns neither the link nor the directory, so she cannot
        // remove it or rename over it, and the save must not write through it either.
        if (saveGradebook(ann.io, ann.book) != -1) return ann.failed(__LINE__);
        const std::vector<std::string> told{"status 1: Saving file...",
                                            "ask: File changed on disk since / it was loaded. Overwrite?",
                                            "message: Can't access file.  / " + shortPath(fresh, 36),
                                            "status 2: FILE ERROR!"};
        if (ann.prompter.log != told) return ann.failed(__LINE__);
        if (!ann.book.changed) return ann.failed(__LINE__);
        return 0;
    });
    EXPECT_EQ(failedAt, 0);
    expectScriptUntouched();
    EXPECT_TRUE(isLink(fresh));
    EXPECT_EQ(ownerOf(fresh), kBob);
}

}  // namespace
}  // namespace tql::core
