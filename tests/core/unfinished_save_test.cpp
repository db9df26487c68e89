// A gradebook that cannot be saved by renaming a new file over it (it has a
// second name, it is another user's, its directory takes no new file) is
// written in place after a rollback copy. Whenever the program dies in such a
// save, the next load finds the old class or the new one whole, and nothing
// left behind.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "book_files_fixture.hpp"
#include "core/book_files.hpp"
#include "core/student_record.hpp"
#include "core/text.hpp"
#include "platform/file_lock.hpp"

namespace tql::core {
namespace {

namespace fs = std::filesystem;
using files_testing::ScriptedPrompter;
using files_testing::TestDirectory;

constexpr int kStudents = 300;  // more than one buffer of the file layer

// A class whose every name says which version of it it is.
void fillClass(ClassBook& book, const std::string& version)
{
    book.makeNew(30);
    for (int i = 0; i < kStudents; ++i) {
        StudentRecord r(30);
        r.setName(format("%s %03d", version.c_str(), i));
        r.setScore(i % 30, "    77");
        book.roster.appendRow(r.bytes());
    }
}

// "old" or "new" when every student is of that version, else what is wrong.
std::string versionOf(const ClassBook& book)
{
    if (book.roster.count() != kStudents) return format("%d students", book.roster.count());
    const std::string first = book.roster.getName(0).substr(0, 3);
    for (int i = 0; i < kStudents; ++i)
        if (book.roster.getName(i) != format("%s %03d", first.c_str(), i)) return "mixed";
    return first;
}

// One run of the program: a file layer of its own, its lock named after pid.
struct Program {
    Program(platform::RawFileSystem& raw, long pid, const std::string& privateDirectory) : files(raw)
    {
        files.locks().setIdentity({pid, "ann", "school", 0});
        // Only the program that runs now holds a lock; every earlier one was killed.
        files.locks().setProcessProbe([pid](long other, std::int64_t) { return other == pid; });
        files.setPrivateDirectory(privateDirectory);
    }
    platform::FileSystem files;
    platform::FixedClock clock;
    platform::FakeDrives drives{{}};
    ScriptedPrompter prompter;
    BookIo io{files, clock, drives, prompter};
    ClassBook book;
};

struct InPlaceCase {
    const char* name;
    const char* what;
    // Makes the gradebook one that is written in place; again after each kill.
    std::function<void(platform::FaultyFileSystem&, const TestDirectory&)> setUp;
};

void PrintTo(const InPlaceCase& c, std::ostream* out) { *out << c.what; }

class UnfinishedSaveTest : public ::testing::TestWithParam<InPlaceCase> {
protected:
    void freshClass()
    {
        fs::remove_all(dir.path());
        fs::create_directory(dir.path());
        fs::remove_all(home.path());
        fs::create_directory(home.path());
        Program maker(posix, 1, "");
        fillClass(maker.book, "old");
        maker.book.bookFile.path = gradebook;
        maker.book.bookFile.notePath = dir / "class.tqn";
        ASSERT_EQ(writeGradebook(maker.io, maker.book), 1);
        dir.write("class.tqn", "\x1F" "class note\x0F");
        dir.write("class.bkh", dir.read("class.tql"));
        faulty.clearFaults();
        GetParam().setUp(faulty, dir);
    }
    // A fresh class loaded, filled with the new version and saved by a program
    // killed after this many file calls; its locks are left as a kill leaves
    // them. whole: the save ran to its end.
    void killedSave(long calls, bool* whole = nullptr)
    {
        freshClass();
        Program killed(faulty, 100, privateDirectory);
        ASSERT_EQ(loadGradebookByName(killed.io, killed.book, gradebook), 1);
        fillClass(killed.book, "new");
        faulty.stopAfter(calls);
        const int saved = saveGradebook(killed.io, killed.book);
        if (whole) *whole = saved == 1 && !faulty.stopped();
        killed.files.locks().abandonAll();
        faulty.clearFaults();
        GetParam().setUp(faulty, dir);
    }
    // What is in the two directories besides the gradebook, its notes and backup
    // (and a second name, or a lock, that a case has).
    std::string leftovers()
    {
        std::string left;
        for (const TestDirectory* d : {&dir, &home}) {
            for (const auto& entry : fs::directory_iterator(d->path())) {
                const std::string name = entry.path().filename().string();
                if (name == "class.tql" || name == "class.tqn" || name == "class.bkh" || name == "also.tql" ||
                    name == ".~lock.class.tql#" || name == "state")
                    continue;
                left += name + " ";
            }
        }
        if (fs::exists(home.path() / "state")) left += TestDirectory::listingOf(home.path() / "state");
        return left;
    }

    TestDirectory dir;
    TestDirectory home;
    platform::PosixFileSystem posix;
    platform::FaultyFileSystem faulty{posix};
    const std::string gradebook = dir / "class.tql";
    const std::string privateDirectory = home / "state";
};

TEST_P(UnfinishedSaveTest, AKillAtAnyFileCallLeavesTheOldClassOrTheNewWholeAndNothingBehind)
{
    bool completed = false;
    int putBack = 0;
    for (long k = 0; !completed && k < 400; ++k) {
        SCOPED_TRACE("killed after " + std::to_string(k) + " file calls");
        ASSERT_NO_FATAL_FAILURE(killedSave(k, &completed));

        Program next(faulty, 200, privateDirectory);
        ASSERT_EQ(loadGradebookByName(next.io, next.book, gradebook), 1);
        const std::string version = versionOf(next.book);
        EXPECT_TRUE(version == "old" || version == "new") << version;
        if (completed) {
            EXPECT_EQ(version, "new");
        }
        const auto& told = next.prompter.log;
        const bool undone = std::find(told.begin(), told.end(),
                                      "message: The last save did not finish: / the file before it is put back.") !=
                            told.end();
        if (undone) {
            ++putBack;
            EXPECT_EQ(version, "old");
        }
        EXPECT_EQ(std::count(told.begin(), told.end(), "message: A file error has occured"), 0);
        EXPECT_EQ(leftovers(), "");
        EXPECT_EQ(dir.read("class.bkh"), dir.read("class.tql")) << "the backup is of a whole file";
        EXPECT_EQ(dir.read("class.tqn"), "\x1F" "class note\x0F");
    }
    EXPECT_TRUE(completed);
    EXPECT_GT(putBack, 0) << "some kills fell inside the write in place";
}

TEST_P(UnfinishedSaveTest, ALoadKilledWhileItPutsTheOldFileBackPutsItBackAtTheNextLoad)
{
    // The first kill that leaves the gradebook cut short.
    long cut = -1;
    for (long k = 0; cut < 0 && k < 400; ++k) {
        ASSERT_NO_FATAL_FAILURE(killedSave(k));
        if (fs::file_size(gradebook) < fs::file_size(dir / "class.bkh")) cut = k;
    }
    ASSERT_GE(cut, 0);
    const std::string cutShort = dir.read("class.tql");
    const std::string old = dir.read("class.bkh");

    bool completed = false;
    for (long j = 0; !completed && j < 400; ++j) {
        SCOPED_TRACE("the load killed after " + std::to_string(j) + " file calls");
        fs::remove_all(home.path());
        fs::create_directory(home.path());
        // The state the killed save left, made again: the cut file, its copy and record.
        ASSERT_NO_FATAL_FAILURE(killedSave(cut));
        ASSERT_EQ(dir.read("class.tql"), cutShort);
        {
            Program interrupted(faulty, 200, privateDirectory);
            faulty.stopAfter(j);
            loadGradebookByName(interrupted.io, interrupted.book, gradebook);
            completed = !faulty.stopped();
            interrupted.files.locks().abandonAll();
            faulty.clearFaults();
            GetParam().setUp(faulty, dir);
        }
        Program next(faulty, 300, privateDirectory);
        ASSERT_EQ(loadGradebookByName(next.io, next.book, gradebook), 1) << ::testing::PrintToString(next.prompter.log);
        EXPECT_EQ(versionOf(next.book), "old");
        EXPECT_EQ(dir.read("class.tql"), old);
        EXPECT_EQ(leftovers(), "");
    }
    EXPECT_TRUE(completed);
}

INSTANTIATE_TEST_SUITE_P(
    InPlace, UnfinishedSaveTest,
    ::testing::Values(
        InPlaceCase{"SecondName", "the gradebook has a second name",
                    [](platform::FaultyFileSystem&, const TestDirectory& dir) {
                        if (!fs::exists(dir.path() / "also.tql")) fs::create_hard_link(dir / "class.tql", dir / "also.tql");
                    }},
        InPlaceCase{"OthersFile", "the gradebook is another user's, saved by a member of its group",
                    [](platform::FaultyFileSystem& faulty, const TestDirectory&) { faulty.failChowns({EPERM}); }},
        InPlaceCase{"ReadOnlyDirectory", "the gradebook may be written, its directory takes no new file",
                    [](platform::FaultyFileSystem& faulty, const TestDirectory& dir) {
                        faulty.makeDirectoryReadOnly(dir.path().string());
                    }}),
    [](const ::testing::TestParamInfo<InPlaceCase>& info) { return std::string(info.param.name); });

class CutShortTest : public files_testing::BookFilesTest {};

TEST_F(CutShortTest, AFileCutShortLoadsWhatItHoldsButIsNoBackup)
{
    fillClass(book, "old");
    book.bookFile.path = dir / "class.tql";
    book.bookFile.notePath = dir / "class.tqn";
    ASSERT_EQ(writeGradebook(io, book), 1);
    dir.write("class.tqn", "\x1F" "\x0F");
    const std::string whole = dir.read("class.tql");
    dir.write("class.bkh", whole);
    // Cut inside the last records, and just before the end marker.
    for (std::size_t cut : {whole.size() / 2, whole.size() - 6}) {
        SCOPED_TRACE(cut);
        dir.write("class.tql", whole.substr(0, cut));
        ClassBook loaded;
        prompter.take();
        ASSERT_EQ(loadGradebookByName(io, loaded, dir / "class.tql"), 1);
        EXPECT_LT(loaded.roster.count(), kStudents + 1);
        EXPECT_EQ(std::count(prompter.log.begin(), prompter.log.end(), "message: A file error has occured"), 1);
        EXPECT_EQ(dir.read("class.bkh"), whole) << "the backup stays the last whole file";
        files.locks().releaseAll();
    }
    dir.write("class.tql", whole);
    dir.write("class.bkh", "older");
    ClassBook loaded;
    ASSERT_EQ(loadGradebookByName(io, loaded, dir / "class.tql"), 1);
    EXPECT_EQ(dir.read("class.bkh"), whole);
    files.locks().releaseAll();
}

}  // namespace
}  // namespace tql::core
