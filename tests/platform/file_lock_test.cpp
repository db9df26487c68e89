/*
 * Checks that a gradebook file in use by one program is refused to another. A lock shows in two
 * ways: a lock file beside the gradebook, which names the holder's process, user, host and time,
 * and a lock on the gradebook itself, which still works when the lock file is absent. Most tests
 * let two FileSystem objects play two programs, with set identities, a made-up process probe and
 * the time passed in; others fork real children to test the real probe and what is left after a
 * process dies. The directory listing then shows whether a lock file stayed behind.
 */
#include "platform/file_lock.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "platform/faulty_files.hpp"
#include "platform/files.hpp"
#include "platform/raw_files.hpp"
#include "platform/signals.hpp"
#include "test_files.hpp"

namespace tql::platform {
namespace {

namespace fs = std::filesystem;
using tql::testing::TempDir;

// Seconds since the epoch, passed in as the current time so that the text of a lock file can be
// compared exactly.
constexpr std::int64_t kNow = 1'800'000'000;

LockOwner owner(long pid, const std::string& user, const std::string& host, std::int64_t since = kNow)
{
    return LockOwner{pid, user, host, since};
}

// Two programs on one machine: each has its own file system and so its own locks.
class FileLockTest : public ::testing::Test {
protected:
    // Both programs are on the host school, so each may judge by process id whether the other's
    // lock is stale.
    FileLockTest()
    {
        first.locks().setIdentity(owner(100, "ann", "school"));
        second.locks().setIdentity(owner(200, "bob", "school"));
        // Replaces the real process check: only 100, 200 and the number in alive count as running.
        // The lambda captures this, so a test can change alive after the fixture is built.
        for (FileSystem* fs : {&first, &second})
            fs->locks().setProcessProbe([this](long pid, std::int64_t) { return pid == 100 || pid == 200 || pid == alive; });
    }

    std::string lockOf(const std::string& name) const { return dir.read(".~lock." + name + "#"); }

    // The order matters: members are destroyed from the last to the first, so both FileSystem
    // objects drop their locks while the layers below them and the directory still exist.
    TempDir dir;
    PosixFileSystem posix;
    FaultyFileSystem faulty{posix};
    FileSystem first{faulty};
    FileSystem second{faulty};
    long alive = 0;
};

TEST_F(FileLockTest, ASecondProgramIsToldWhoHoldsTheFile)
{
    dir.write("class.tql", "x");
    const std::string path = dir / "class.tql";
    EXPECT_EQ(first.locks().acquire(path, kNow), LockResult::Taken);
    EXPECT_EQ(lockOf("class.tql"), "100\nann\nschool\n1800000000\n");
    // Differs from the first name only in case and still finds the same file, so the program meets
    // its own lock.
    EXPECT_EQ(first.locks().acquire(dir / "CLASS.TQL", kNow + 5), LockResult::AlreadyHeld) << "the same file";
    EXPECT_TRUE(first.locks().holds(path));

    LockOwner holder;
    EXPECT_EQ(second.locks().acquire(dir / "Class.tql", kNow + 60, &holder), LockResult::InUse);
    EXPECT_EQ(holder.pid, 100);
    EXPECT_EQ(holder.user, "ann");
    EXPECT_EQ(holder.host, "school");
    // The time the lock was taken, not the time of this second attempt, which is 60 seconds later.
    EXPECT_EQ(holder.since, kNow);
    EXPECT_FALSE(second.locks().holds(path));

    second.locks().release(path);  // not its lock: nothing happens
    EXPECT_TRUE(dir.has(".~lock.class.tql#"));
    first.locks().release(path);
    EXPECT_EQ(dir.listing(), "class.tql");
    EXPECT_EQ(second.locks().acquire(path, kNow + 70), LockResult::Taken);
    EXPECT_EQ(lockOf("class.tql"), "200\nbob\nschool\n1800000070\n");
}

TEST_F(FileLockTest, AStaleLockIsTakenOverAndOneFromAnotherHostIsNot)
{
    const std::string path = dir / "class.tql";
    struct Case {
        const char* what;
        std::string lock;
        bool stale;
    };
    // The probe knows 301 through alive but not 300. In the third case it would also call 300
    // gone, but its answer is about this machine only, so the lock must stand.
    const Case cases[] = {
        {"its process is gone", "300\ncarol\nschool\n1800000000\n", true},
        {"its process still runs", "301\ncarol\nschool\n1800000000\n", false},
        {"another host, whose processes cannot be asked", "300\ncarol\nelsewhere\n1800000000\n", false},
    };
    alive = 301;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write(".~lock.class.tql#", c.lock);
        LockOwner holder;
        const LockResult result = first.locks().acquire(path, kNow + 100, &holder);
        if (c.stale) {
            EXPECT_EQ(result, LockResult::Taken);
            EXPECT_EQ(lockOf("class.tql"), "100\nann\nschool\n1800000100\n");
            // Without this the next case would get AlreadyHeld instead of judging the lock file
            // written for it.
            first.locks().release(path);
        } else {
            EXPECT_EQ(result, LockResult::InUse);
            EXPECT_EQ(holder.user, "carol");
            EXPECT_EQ(lockOf("class.tql"), c.lock);
        }
    }

    // A lock file its maker never finished: in use at first, stale once old.
    dir.write(".~lock.class.tql#", "");
    // An empty lock file holds no time, so its age is taken from the file's own modification time.
    // That is real time, which is why these calls count from madeAt and not from kNow.
    const auto made = fs::last_write_time(dir.path() / ".~lock.class.tql#");
    // file_clock may have another epoch than the system clock, so the value is converted before
    // its seconds are counted.
    const std::int64_t madeAt =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::file_clock::to_sys(made).time_since_epoch()).count();
    LockOwner nobody;
    EXPECT_EQ(first.locks().acquire(path, madeAt + 1, &nobody), LockResult::InUse);
    EXPECT_EQ(nobody.pid, 0);
    EXPECT_EQ(nobody.user, "");
    EXPECT_EQ(first.locks().acquire(path, madeAt + 60), LockResult::Taken);
}

TEST_F(FileLockTest, ALockFileNamingProcessZeroNamesNobodyAndGoesStale)
{
    // kill(0, 0) asks about our own process group: pid 0 must never count as a holder.
    EXPECT_FALSE(FileLocks::processRuns(0, kNow));
    // alive is 0 in this test, so the fixture's probe would say that process 0 runs. The lock
    // still goes stale by age, as an empty one does.
    dir.write(".~lock.class.tql#", "0\ncarol\nschool\n1800000000\n");
    const auto made = fs::last_write_time(dir.path() / ".~lock.class.tql#");
    const std::int64_t madeAt =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::file_clock::to_sys(made).time_since_epoch()).count();
    LockOwner nobody;
    EXPECT_EQ(first.locks().acquire(dir / "class.tql", madeAt + 1, &nobody), LockResult::InUse);
    EXPECT_EQ(nobody.pid, 0);
    EXPECT_EQ(nobody.user, "");
    EXPECT_EQ(first.locks().acquire(dir / "class.tql", madeAt + 60), LockResult::Taken);
}

TEST_F(FileLockTest, TheFileIsLockedUnderEveryNameItHas)
{
    dir.write("class.tql", "x");
    fs::create_hard_link(dir.path() / "class.tql", dir.path() / "also.tql");
    // With .tql the name has 254 bytes, which a file system with a 255-byte limit accepts. The
    // usual lock name would add 8 more, 262 in all, so a shortened one is needed.
    const std::string longName(250, 'n');
    dir.write(longName + ".tql", "x");
    for (const std::string& name : {std::string("class.tql"), longName + ".tql"})
        ASSERT_EQ(first.locks().acquire(dir / name, kNow), LockResult::Taken) << name;
    EXPECT_EQ(first.locks().acquire(dir / "also.tql", kNow), LockResult::AlreadyHeld) << "the same file";
    EXPECT_TRUE(first.locks().holds(dir / "also.tql"));

    LockOwner holder;
    // No lock file exists under this name; the refusal comes from the lock on the file itself,
    // which both hard links share.
    EXPECT_EQ(second.locks().acquire(dir / "also.tql", kNow, &holder), LockResult::InUse);
    EXPECT_EQ(holder.user, "") << "its lock file is under the other name";
    EXPECT_FALSE(dir.has(".~lock.also.tql#"));
    // A name too long to lock by gets a lock file all the same, which says who.
    EXPECT_EQ(second.locks().acquire(dir / (longName + ".TQL"), kNow, &holder), LockResult::InUse);
    EXPECT_EQ(holder.user, "ann");
    const std::string lockFile = fs::path(first.locks().lockPathOf(dir / (longName + ".tql"))).filename().string();
    EXPECT_LE(lockFile.size(), 255u);
    EXPECT_TRUE(lockFile.starts_with(".~lock." + std::string(200, 'n') + "~")) << lockFile;
    EXPECT_TRUE(dir.has(lockFile));

    // Released under either name, the file is free under both.
    first.locks().release(dir / "also.tql");
    EXPECT_FALSE(first.locks().holds(dir / "class.tql"));
    EXPECT_FALSE(dir.has(".~lock.class.tql#"));
    EXPECT_EQ(second.locks().acquire(dir / "also.tql", kNow), LockResult::Taken);
}

TEST_F(FileLockTest, TheLockGoesWithTheNewFileASaveRenamesOverTheName)
{
    dir.write("class.tql", "old");
    ASSERT_EQ(first.locks().acquire(dir / "class.tql", kNow), LockResult::Taken);
    // Nothing but the file's own lock left to keep the second program out.
    fs::remove(dir.path() / ".~lock.class.tql#");
    // A rename puts a different file under the name, and a lock on the old one would no longer
    // guard it. The second round shows that a file which itself came from a save passes the lock
    // on too.
    for (int save = 0; save < 2; ++save) {
        auto file = first.openReplacement(dir / "class.tql");
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->write("new") && file->close());
        EXPECT_EQ(second.locks().acquire(dir / "class.tql", kNow), LockResult::InUse) << "after save " << save;
    }
    EXPECT_EQ(dir.read("class.tql"), "new");
    first.locks().releaseAll();
    EXPECT_EQ(second.locks().acquire(dir / "class.tql", kNow), LockResult::Taken);
    // A new name's file is locked at its first save.
    ASSERT_EQ(second.locks().acquire(dir / "fresh.tql", kNow), LockResult::Taken);
    // With the lock file gone, the refusal below can only come from the lock on the newly saved
    // file.
    fs::remove(dir.path() / ".~lock.fresh.tql#");
    auto fresh = second.openReplacement(dir / "fresh.tql");
    ASSERT_TRUE(fresh && fresh->write("x") && fresh->close());
    EXPECT_EQ(first.locks().acquire(dir / "fresh.tql", kNow), LockResult::InUse);
}

TEST_F(FileLockTest, AZombieHoldsNoLock)
{
    dir.write("class.tql", "x");
    // The fixture's probe doesn't know the child's number and would call it gone without looking.
    FileSystem mine(posix);  // the real probe
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // _exit runs no destructors, so the lock file stays behind as it would after a kill.
    if (child == 0) {
        FileSystem own(posix);
        if (own.locks().acquire(dir / "class.tql", kNow) != LockResult::Taken) ::_exit(1);
        ::_exit(0);  // no release: killed, and not reaped by its parent
    }
    // Dead, not yet waited for: a zombie.
    for (int i = 0; i < 500; ++i) {
        // In this file the state letter follows the command name in parentheses, so a zombie shows
        // as ") Z ". The loop waits at most about 5 seconds, 500 times 10 ms.
        std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        if (text.find(") Z ") != std::string::npos) break;
        ::usleep(10'000);
    }
    ASSERT_TRUE(dir.has(".~lock.class.tql#"));
    // A zombie keeps its process id until it is waited for, and kill with signal 0 still succeeds
    // on it, so that test alone would take it for a living holder.
    EXPECT_FALSE(FileLocks::processRuns(child, kNow));
    EXPECT_EQ(mine.locks().acquire(dir / "class.tql", kNow), LockResult::Taken);
    // The line end is compared too, so that a longer number beginning with the same digits doesn't
    // match.
    EXPECT_EQ(dir.read(".~lock.class.tql#").substr(0, std::to_string(::getpid()).size() + 1),
              std::to_string(::getpid()) + "\n");
    // The child is reaped only now, since waiting earlier would have ended the zombie state. Its
    // status 0 confirms that it had taken the lock.
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(FileLockTest, TheRealProbeKnowsAProcessFromOneThatTookItsId)
{
    EXPECT_TRUE(FileLocks::processRuns(::getpid(), kNow));
    // A lock taken long before this process started is not this process's.
    EXPECT_FALSE(FileLocks::processRuns(::getpid(), 1'000'000));
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    // The child has been waited for, so its id no longer belongs to it, unlike the zombie's above.
    EXPECT_FALSE(FileLocks::processRuns(child, kNow));

    const LockOwner self = FileLocks::thisProcess();
    EXPECT_EQ(self.pid, ::getpid());
    EXPECT_FALSE(self.user.empty());
    EXPECT_FALSE(self.host.empty());
}

TEST_F(FileLockTest, WhereNoLockFileCanBeMadeTheFileItselfIsLockedAndANewOneUsedWithout)
{
    dir.write("class.tql", "x");
    // Three ways to keep a lock file from being made. Both programs work through the same faulty
    // layer, so each meets the fault.
    const std::function<void()> noLockFile[] = {
        [&] { faulty.makeDirectoryReadOnly(dir.path().string()); },
        [&] { faulty.makeFileSystemReadOnly(); },
        [&] { faulty.limitSpace(0); },
    };
    for (const auto& setUp : noLockFile) {
        faulty.clearFaults();
        setUp();
        EXPECT_EQ(first.locks().acquire(dir / "class.tql", kNow), LockResult::Taken);
        EXPECT_TRUE(first.locks().holds(dir / "CLASS.TQL"));
        LockOwner holder;
        EXPECT_EQ(second.locks().acquire(dir / "class.tql", kNow, &holder), LockResult::InUse);
        EXPECT_EQ(holder.user, "") << "no lock file to say who";
        first.locks().releaseAll();
        EXPECT_EQ(second.locks().acquire(dir / "class.tql", kNow), LockResult::Taken);
        // Each round must end with no lock held, or the first program would be refused at the
        // start of the next.
        second.locks().releaseAll();
        // A file not made yet has nothing to lock.
        EXPECT_EQ(first.locks().acquire(dir / "new.tql", kNow), LockResult::Unavailable);
    }
    faulty.clearFaults();
    EXPECT_EQ(dir.listing(), "class.tql") << "no half-made lock is left";
}

TEST_F(FileLockTest, TheLockIsBesideTheFileALinkLeadsTo)
{
    dir.write("store/real.tql", "x");
    // The link's target is relative to the directory of the link, and the lock file is expected in
    // store, where the real file is.
    fs::create_symlink("store/real.tql", dir.path() / "link.tql");
    EXPECT_EQ(first.locks().acquire(dir / "link.tql", kNow), LockResult::Taken);
    EXPECT_TRUE(dir.has("store/.~lock.real.tql#"));
    EXPECT_EQ(second.locks().acquire(dir / "store/real.tql", kNow), LockResult::InUse);
    first.locks().releaseAll();
    EXPECT_EQ(dir.listing("store"), "real.tql");

    // A relative name is locked under its full one.
    fs::path back = fs::current_path();
    fs::current_path(dir.path());
    // Only the path is worked out; no lock is taken. An EXPECT lets the test go on after a
    // failure, so the working directory, which the whole process shares, is still put back.
    EXPECT_EQ(first.locks().lockPathOf("plain.tql"), (dir.path() / ".~lock.plain.tql#").string());
    fs::current_path(back);
}

TEST_F(FileLockTest, ALockTakenOverMeanwhileIsNotRemoved)
{
    const std::string path = dir / "class.tql";
    ASSERT_EQ(first.locks().acquire(path, kNow), LockResult::Taken);
    // Removed as stale and made anew, as another program taking it over does.
    fs::remove(dir.path() / ".~lock.class.tql#");
    dir.write(".~lock.class.tql#", "200\nbob\nschool\n1800000009\n");
    // The lock file now names process 200, so release must leave it alone, yet the first program
    // still gives up its own claim.
    first.locks().release(path);
    EXPECT_EQ(lockOf("class.tql"), "200\nbob\nschool\n1800000009\n");
    EXPECT_FALSE(first.locks().holds(path));
}

TEST_F(FileLockTest, LocksGoWithTheFileSystemAndWithACrash)
{
    {
        // The inner block ends the object's life without a call to release, so its destructor has
        // to remove the lock file.
        FileSystem own(posix);
        ASSERT_EQ(own.locks().acquire(dir / "a.tql", kNow), LockResult::Taken);
    }
    EXPECT_EQ(dir.listing(), "");

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The handlers are installed before the lock is taken. abort runs no destructors, so only the
    // SIGABRT handler can remove the lock file.
    if (child == 0) {
        installSignalHandlers();
        FileSystem own(posix);
        if (own.locks().acquire(dir / "b.tql", kNow) != LockResult::Taken) ::_exit(1);
        ::abort();
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child must still die of the signal after the handler has run. An exit with 1, when the
    // lock wasn't taken, fails here, and WTERMSIG has a meaning only for a process ended by a
    // signal.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    EXPECT_EQ(dir.listing(), "") << "the crash handler removed the lock";
}

}  // namespace
}  // namespace tql::platform
