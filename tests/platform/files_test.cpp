/*
 * Drives FileSystem and the File objects it opens against real temporary directories, from name
 * lookup and buffered reading and writing to replacing a file so that a failed save keeps the old
 * content. In the fixtures a call goes from files through a fault injector to the POSIX layer, and
 * a disk error comes back up to a scripted hook that says retry or fail. Results are then mostly
 * checked on the disk itself through the test directory, so that an error in writing cannot be
 * hidden by a matching one in reading. Faults and hook answers must be set before the call they
 * are meant for, and they carry over within a test until used up or cleared. A few tests also
 * change state of the whole process, the umask or the current directory, and put it back.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/faulty_files.hpp"
#include "platform/files.hpp"
#include "platform/raw_files.hpp"
#include "test_files.hpp"

namespace tql::platform {
namespace {

namespace fs = std::filesystem;
using tql::testing::TempDir;

// Answers the disk-error box from a script; Fail once the script is used up.
class ScriptedHook final : public CriticalErrorHook {
public:
    // Taken from the front, one for each diskError call. A test that leaves this empty gets Fail
    // at the first disk error, so no test can retry for ever.
    std::deque<DiskErrorAnswer> answers;
    std::vector<int> seen;
    std::vector<int> devicesSeen;  // deviceError's calls
    // Runs after the error is recorded and before the answer is returned, so it can change the
    // disk between the failed attempt and the retry that follows.
    std::function<void()> onAsk;

    DiskErrorAnswer diskError(int errnum) override
    {
        seen.push_back(errnum);
        if (onAsk) onAsk();
        if (answers.empty()) return DiskErrorAnswer::Fail;
        DiskErrorAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Kept apart from diskError so that a test can tell which of the two questions was asked. It
    // uses up none of the scripted answers.
    DiskErrorAnswer deviceError(int errnum) override
    {
        devicesSeen.push_back(errnum);
        return DiskErrorAnswer::Fail;
    }
};

// Bytes with every value in them, NUL, CR, LF and Ctrl-Z included.
std::string sampleBytes(std::size_t size)
{
    std::string bytes(size, '\0');
    // The seed is fixed, so the bytes are the same on every run, and a shorter sample is the
    // beginning of a longer one. The multiplication wraps at 32 bits, which is well defined for an
    // unsigned type.
    std::uint32_t x = 12345;
    for (auto& b : bytes) {
        x = x * 1103515245u + 12345u;
        // Takes bits 23 to 30. The low bits of such a generator repeat after short periods, the
        // lowest one simply alternating, and would make a poor pattern for finding misplaced
        // blocks.
        b = static_cast<char>(x >> 23);
    }
    return bytes;
}

// Reads from the present position, not from the start, so it can also fetch the rest of a file
// that is partly read.
std::string readAll(File& file)
{
    std::string all;
    char chunk[1000];
    long n;
    while ((n = file.read(chunk, sizeof chunk)) > 0) all.append(chunk, static_cast<std::size_t>(n));
    // The loop ends on 0 at the end of the file and on a negative number after an error. Only the
    // first is accepted, so a read error cannot pass for a short file.
    EXPECT_EQ(n, 0);
    return all;
}

unsigned permissionsOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    // Keeps the twelve permission bits, set-id and sticky included, and drops the file type. A
    // regular file's st_mode of 0100640 gives 0640.
    return st.st_mode & 07777u;
}

// Each member is built on ones declared above it, and members are destroyed in reverse order. So
// files goes before the hook and the injector it points to, and the directory outlives them all.
class FilesTest : public ::testing::Test {
protected:
    TempDir dir;
    PosixFileSystem posix;
    FaultyFileSystem faulty{posix};
    ScriptedHook hook;
    FileSystem files{faulty, &hook};

    std::string at(const std::string& name) const { return dir / name; }
    std::string contentOf(const std::string& typed)
    {
        auto file = files.open(typed, OpenMode::Read);
        // A text no test writes to a file, so a failed open shows up as a plain mismatch instead
        // of a dereference of nothing.
        if (!file) return "<cannot open>";
        return readAll(*file);
    }
};

TEST_F(FilesTest, ExistingNamesAreFoundWithoutRegardToCaseAndWithBackslashes)
{
    dir.write("Grades/Class1.TQL", "roster");
    const std::string canonical = at("Grades/Class1.TQL");
    for (const std::string& typed : {at("grades\\class1.tql"), at("GRADES/CLASS1.TQL"),
                                     at("Grades/Class1.TQL"), at("grades//CLASS1.tql")}) {
        SCOPED_TRACE(typed);
        EXPECT_EQ(files.resolve(typed), canonical);
        EXPECT_EQ(contentOf(typed), "roster");
    }
    // Here even the separator between the directory and the name is a backslash, and a "."
    // component stands in the way. Both must be understood before the names are compared.
    std::string withBackslashes = dir.path().string() + "\\GRADES\\.\\class1.TQL";
    EXPECT_EQ(contentOf(withBackslashes), "roster");

    // What does not exist stays as typed, from the first missing component on.
    EXPECT_EQ(files.resolve(at("GRADES\\New.tql")), at("Grades/New.tql"));
    EXPECT_EQ(files.resolve(at("Missing/CLASS1.TQL")), at("Missing/CLASS1.TQL"));
    EXPECT_EQ(files.resolve(at("grades/")), at("Grades/"));
    EXPECT_TRUE(hook.seen.empty());
}

// "A.txt" matches neither file exactly, so both are candidates. 'A' is byte 65 and 'a' is byte 97,
// so A.TXT comes first and its "upper" is read. The directory has to lie on a file system that
// tells case apart, or the two files would be one.
TEST_F(FilesTest, TheExactSpellingWinsThenTheFirstInByteOrder)
{
    dir.write("a.txt", "lower");
    dir.write("A.TXT", "upper");
    EXPECT_EQ(contentOf(at("a.txt")), "lower");
    EXPECT_EQ(contentOf(at("A.TXT")), "upper");
    EXPECT_EQ(contentOf(at("A.txt")), "upper");
}

// Opening by the typed name alone would make a second file beside class1.tql on a case-sensitive
// system. The listing at the end shows that only the newly created name was added.
TEST_F(FilesTest, WritingUnderAnotherSpellingWritesTheExistingFile)
{
    dir.write("class1.tql", "old");
    {
        auto file = files.open(at("CLASS1.TQL"), OpenMode::Write);
        ASSERT_TRUE(file);
        EXPECT_TRUE(file->write("new"));
        EXPECT_TRUE(file->close());
    }
    {
        auto file = files.open(at("Class1.Tql"), OpenMode::Append);
        ASSERT_TRUE(file);
        EXPECT_TRUE(file->write(std::string_view("\r\nmore")));
    }  // destruction closes, flushing
    EXPECT_EQ(dir.read("class1.tql"), "new\r\nmore");

    // Create counts a name as taken when it exists in any spelling, although the system itself
    // would allow CLASS1.tql beside class1.tql.
    EXPECT_FALSE(files.open(at("CLASS1.tql"), OpenMode::Create));
    EXPECT_EQ(files.lastError(), EEXIST);
    auto created = files.open(at("Fresh.TQL"), OpenMode::Create);
    ASSERT_TRUE(created);
    EXPECT_TRUE(created->close());
    EXPECT_EQ(dir.listing(), "Fresh.TQL class1.tql");
}

TEST_F(FilesTest, BytesComeBackExactlyAcrossBufferBoundaries)
{
    const std::string data = sampleBytes(200'000);
    {
        auto file = files.open(at("data.bin"), OpenMode::Write);
        ASSERT_TRUE(file);
        std::size_t at = 0;
        // The sizes go from single bytes to more than a buffer holds. The first four add up to
        // 135,544, so the last is cut to the 64,456 bytes that are left and the loop ends at
        // exactly 200,000.
        for (std::size_t size : {1ul, 7ul, 70'000ul, 65'536ul, data.size()}) {
            size = std::min(size, data.size() - at);
            ASSERT_TRUE(file->write(data.data() + at, size));
            at += size;
        }
        EXPECT_TRUE(file->close());
        EXPECT_FALSE(file->isOpen());
    }
    ASSERT_EQ(dir.read("data.bin"), data);

    auto file = files.open(at("data.bin"), OpenMode::Read);
    ASSERT_TRUE(file);
    std::string back;
    // Ten single bytes first, so that the large read starts with data already in the buffer. It
    // has to hand those bytes out before it reads on, or they would be lost or come out of order.
    // 99,990 bytes then remain for readAll.
    for (int i = 0; i < 10; ++i) back += static_cast<char>(file->getByte());
    std::string big(100'000, '\0');  // larger than the buffer: read straight through
    ASSERT_EQ(file->read(big.data(), big.size()), 100'000);
    back += big;
    back += readAll(*file);
    EXPECT_EQ(back, data);
    // getByte gives -1 both at the end and after an error, and error() tells them apart: 0 here,
    // EIO in the read error test below.
    EXPECT_EQ(file->getByte(), -1);
    EXPECT_EQ(file->error(), 0);
}

TEST_F(FilesTest, OrdinaryFailuresNeverReachTheHook)
{
    dir.write("sub/file", "x");
    EXPECT_FALSE(files.open(at("nothing.tql"), OpenMode::Read));
    EXPECT_EQ(files.lastError(), ENOENT);
    EXPECT_FALSE(files.open(at("sub"), OpenMode::Read));
    EXPECT_EQ(files.lastError(), EISDIR);
    // The fault is set under the spelling on disk and the open is asked for in capitals. The
    // refusal therefore also shows that the name was resolved before it reached the injector.
    faulty.makeReadOnly(at("sub/file"));
    EXPECT_FALSE(files.open(at("SUB/FILE"), OpenMode::Write));
    EXPECT_EQ(files.lastError(), EACCES);
    EXPECT_TRUE(hook.seen.empty());

    auto reading = files.open(at("sub/file"), OpenMode::Read);
    ASSERT_TRUE(reading);
    // The wrong direction is reported by the file itself, as EBADF, and not by the open that made
    // it.
    EXPECT_FALSE(reading->write("y"));
    EXPECT_EQ(reading->error(), EBADF);
}

TEST(DiskErrors, OnlyTheDiskFailingOrFullCounts)
{
    for (int e : {EIO, ENOSPC, EDQUOT}) EXPECT_TRUE(isDiskError(e)) << e;
    // A file system mounted read-only stays so however often the user retries.
    for (int e : {0, ENOENT, EACCES, EISDIR, EEXIST, ENOTDIR, EPERM, EROFS}) EXPECT_FALSE(isDiskError(e)) << e;
}

// A printer named as a file (here /dev/full, whose writes fail as a full
// printer's do) fails as a device that is no disk, not as the disk.
TEST_F(FilesTest, ADeviceThatFailsIsADevicesErrorNotTheDisks)
{
    auto device = files.open("/dev/full", OpenMode::Append);
    ASSERT_TRUE(device);
    // The write succeeds because the line only goes into the buffer. The device is first reached
    // by the flush, and that is where the error appears.
    EXPECT_TRUE(device->write("report line\r\n"));
    EXPECT_FALSE(device->flush());
    EXPECT_EQ(device->error(), ENOSPC);
    EXPECT_EQ(hook.devicesSeen, std::vector<int>{ENOSPC});
    EXPECT_TRUE(hook.seen.empty()) << "no disk-error box for a printer";

    // A full disk is still the disk's.
    faulty.limitSpace(3);
    auto file = files.open(at("report.txt"), OpenMode::Write);
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->write("report line"));
    EXPECT_FALSE(file->flush());
    EXPECT_EQ(hook.seen, std::vector<int>{ENOSPC});
    EXPECT_EQ(hook.devicesSeen.size(), 1u);
    // EIO and ENOSPC belong to both sets, so the error number alone cannot decide which question
    // the hook is asked. What kind of file failed decides it.
    for (int e : {EIO, ENOSPC, ENXIO, ENODEV, ETIMEDOUT}) EXPECT_TRUE(isDeviceError(e)) << e;
    for (int e : {0, ENOENT, EACCES, EPERM, EBADF}) EXPECT_FALSE(isDeviceError(e)) << e;
}

// ---------------------------------------------------------------- replacement

class ReplacementTest : public FilesTest {
protected:
    // Fifteen bytes that no test writes as new content, so finding them again proves that the old
    // file survived.
    const std::string old = "old gradebook\r\n";
    void SetUp() override { dir.write("class.tql", old); }
};

// A replacement is written beside the target and takes its name at close. The new file starts with
// permissions of its own, so the 0640 set here is kept only because it is carried over, and the
// capitals in the request must not turn into a new name.
TEST_F(ReplacementTest, TheNewFileIsWholeAfterCloseAndKeepsThePermissions)
{
    ::chmod(at("class.tql").c_str(), 0640);
    const std::string data = sampleBytes(150'000);
    auto file = files.openReplacement(at("CLASS.TQL"));
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->write(data));
    EXPECT_EQ(dir.read("class.tql"), old);  // untouched until the rename
    EXPECT_TRUE(file->close());
    EXPECT_EQ(dir.read("class.tql"), data);
    EXPECT_EQ(permissionsOf(at("class.tql")), 0640u);
    EXPECT_EQ(dir.listing(), "class.tql");
    // Without a sync before the rename, a power cut could leave the name pointing at a file whose
    // data never reached the disk.
    EXPECT_GE(faulty.syncCalls(), 1);

    // A target that does not exist yet gets the permissions of any new file.
    auto fresh = files.openReplacement(at("new.tql"));
    ASSERT_TRUE(fresh);
    ASSERT_TRUE(fresh->write("x"));
    ASSERT_TRUE(fresh->close());
    // The umask can only be read by setting it, so it is set to 0 and put back at once. With a
    // mask of 022 the new file is expected to have 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(permissionsOf(at("new.tql")), 0666u & ~static_cast<unsigned>(mask));
    EXPECT_EQ(dir.listing(), "class.tql new.tql");
}

// One way for a save to go wrong: inject arms the fault, and error is the errno that the file and
// the file system must both report afterwards.
struct FailurePoint {
    const char* name;
    std::function<void(FaultyFileSystem&)> inject;
    int error;
};

TEST_F(ReplacementTest, AFailureAnywhereLeavesTheOldFileAsItWas)
{
    // A fault is written as the error, the number of calls let through first and the number that
    // then fail. {EIO, 1, 1} lets one write pass and fails the second, and without the last number
    // every later call fails.
    const FailurePoint points[] = {
        {"disk fills up", [](FaultyFileSystem& f) { f.limitSpace(1000); }, ENOSPC},
        {"write error", [](FaultyFileSystem& f) { f.failWrites({EIO, 1, 1}); }, EIO},
        {"sync fails", [](FaultyFileSystem& f) { f.failSyncs({EIO}); }, EIO},
        {"close fails", [](FaultyFileSystem& f) { f.failCloses({EIO}); }, EIO},
        {"rename fails", [](FaultyFileSystem& f) { f.failRenames({EXDEV}); }, EXDEV},
    };
    // Without a hook nobody can ask for a retry, so each failure is final and comes straight back
    // to the caller.
    FileSystem noHook(faulty);
    for (const FailurePoint& point : points) {
        SCOPED_TRACE(point.name);
        // Faults stay armed until they are used up or cleared. Without this the space limit of the
        // first case would also decide the later ones.
        faulty.clearFaults();
        point.inject(faulty);
        auto file = noHook.openReplacement(at("class.tql"));
        ASSERT_TRUE(file);
        // Three buffers' worth, so that writes happen before close too.
        std::string data = sampleBytes(200'000);
        // The disk and write errors may show up in write or only in close, the others come from
        // close. Because of the short circuit, close is not called after a failed write, and
        // discard has to cope with both states.
        bool written = file->write(data);
        EXPECT_FALSE(written && file->close());
        EXPECT_EQ(file->error(), point.error);
        EXPECT_EQ(noHook.lastError(), point.error);
        file->discard();
        EXPECT_EQ(dir.read("class.tql"), old);
        EXPECT_EQ(dir.listing(), "class.tql");
    }
}

TEST_F(ReplacementTest, DiscardOrDestructionWithoutCloseKeepsTheOldFile)
{
    {
        auto file = files.openReplacement(at("class.tql"));
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->write(sampleBytes(100'000)));
        // After a discard the file is closed for good. A later close must return false and not put
        // the half-written data in place.
        file->discard();
        EXPECT_FALSE(file->isOpen());
        EXPECT_FALSE(file->close());
    }
    EXPECT_EQ(dir.read("class.tql"), old);
    EXPECT_EQ(dir.listing(), "class.tql");
    {
        auto file = files.openReplacement(at("class.tql"));
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->write(sampleBytes(100'000)));
        // The flush moves the data out of the buffer into the new file. Even then only close may
        // replace the old one, so destroying the moved file has to throw the data away.
        ASSERT_TRUE(file->flush());
        File moved = std::move(*file);  // the moved-from file owns nothing
    }
    EXPECT_EQ(dir.read("class.tql"), old);
    EXPECT_EQ(dir.listing(), "class.tql");
}

TEST_F(ReplacementTest, AProgramKilledMidwayLeavesTheOldFileWhole)
{
    // The child works on a file system object of its own, straight on the POSIX layer. Its failed
    // checks would not reach the parent's test result, so it reports through its exit status: 1 if
    // the file could not be prepared, 0 if it stopped where it was meant to.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FileSystem own(posix);
        auto file = own.openReplacement(at("class.tql"));
        if (!file || !file->write(sampleBytes(100'000)) || !file->flush()) ::_exit(1);
        ::_exit(0);  // no close, no destructors: as if killed
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(dir.read("class.tql"), old);
    // The leftover is hidden and matches no "*.tql".
    std::string listing = dir.listing();
    // The leftover's name starts with a dot, which sorts before 'c', so it stands first in the
    // listing and ends at the first space.
    ASSERT_TRUE(listing.starts_with(".class.tql.")) << listing;
    EXPECT_TRUE(listing.ends_with("~ class.tql")) << listing;
    // ... and is known again for what it is, and nothing else is.
    EXPECT_TRUE(isReplacementName(listing.substr(0, listing.find(' ')), "class.tql")) << listing;
    // Each of these breaks the form in one place: a letter for the first number, no second number,
    // no closing tilde, no leading dot, another target, no numbers at all. A looser match could
    // take a user's own file for a leftover.
    for (const char* other : {".class.tql.x-1~", ".class.tql.12-~", ".class.tql.12-3", "class.tql.12-3~",
                              ".other.tql.12-3~", ".class.tql~"})
        EXPECT_FALSE(isReplacementName(other, "class.tql")) << other;
}

// Renaming over the link itself would turn it into a plain file and leave store/real.tql with the
// old content. The link has to be followed first, so that the rename happens on the name it leads
// to.
TEST_F(ReplacementTest, ASymbolicLinkIsFollowedAndStays)
{
    dir.write("store/real.tql", old);
    fs::create_symlink("store/real.tql", dir.path() / "link.tql");
    auto file = files.openReplacement(at("LINK.TQL"));
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->write("new"));
    ASSERT_TRUE(file->close());
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.tql"));
    EXPECT_EQ(dir.read("store/real.tql"), "new");
    EXPECT_EQ(dir.listing("store"), "real.tql");
}

// A name in a directory others write to: a link put there leads nowhere.
TEST_F(ReplacementTest, WithoutFollowingLinksALinkIsRefusedAndWhatItLeadsToKept)
{
    dir.write("store/real.tql", old);
    fs::create_symlink("store/real.tql", dir.path() / "link.tql");
    fs::create_symlink("store/missing.tql", dir.path() / "dangling.tql");
    // The dangling link is refused with ELOOP just like the working one, so the answer does not
    // depend on whether the target exists. The listing of store shows that following it did not
    // create missing.tql.
    for (const char* name : {"link.tql", "DANGLING.TQL"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(files.openReplacement(at(name), {.links = LinkRule::Refuse}));
        EXPECT_EQ(files.lastError(), ELOOP);
    }
    EXPECT_EQ(dir.read("store/real.tql"), old);
    EXPECT_EQ(dir.listing("store"), "real.tql");

    // An ordinary name is replaced as always, a new one made.
    for (const char* name : {"class.tql", "new.tql"}) {
        auto file = files.openReplacement(at(name), {.links = LinkRule::Refuse});
        ASSERT_TRUE(file) << name;
        ASSERT_TRUE(file->write("new"));
        ASSERT_TRUE(file->close());
        EXPECT_EQ(dir.read(name), "new");
    }
    EXPECT_EQ(dir.listing(), "class.tql dangling.tql link.tql new.tql store");
}

TEST_F(FilesTest, ReadingWithoutFollowingLinksTakesOnlyARegularFile)
{
    dir.write("real.txt", "31 ");
    fs::create_symlink("real.txt", dir.path() / "link.txt");
    fs::create_directory(dir.path() / "folder");
    ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
    // Only links are treated differently in this mode. The name is still found without regard to
    // case.
    auto file = files.open(at("REAL.TXT"), OpenMode::ReadNoFollow);
    ASSERT_TRUE(file);
    EXPECT_EQ(readAll(*file), "31 ");
    struct Case {
        const char* name;
        int error;
    };
    // A FIFO without a writer would block an ordinary open for ever.
    for (const Case c : {Case{"link.txt", ELOOP}, Case{"folder", EISDIR}, Case{"fifo", EINVAL},
                         Case{"missing", ENOENT}}) {
        EXPECT_FALSE(files.open(at(c.name), OpenMode::ReadNoFollow)) << c.name;
        EXPECT_EQ(files.lastError(), c.error) << c.name;
    }
    // A device gets the same EINVAL as the FIFO, since neither is a regular file.
    EXPECT_FALSE(files.open("/dev/null", OpenMode::ReadNoFollow));
    EXPECT_EQ(files.lastError(), EINVAL);
}

TEST_F(ReplacementTest, TargetsThatCannotBeReplacedSafelyAreRefused)
{
    fs::create_directory(dir.path() / "folder");
    EXPECT_FALSE(files.openReplacement(at("FOLDER")));
    EXPECT_EQ(files.lastError(), EISDIR);

    EXPECT_FALSE(files.openReplacement("/dev/null"));
    EXPECT_EQ(files.lastError(), EINVAL);

    faulty.makeReadOnly(at("class.tql"));
    EXPECT_FALSE(files.openReplacement(at("class.tql")));
    EXPECT_EQ(files.lastError(), EACCES);

    // With the first fault still armed, the file itself would be refused with the same EACCES and
    // the directory's part would go untested.
    faulty.clearFaults();
    faulty.makeDirectoryReadOnly(dir.path().string());
    // No private directory has been set, so there is nowhere to put a safety copy and the
    // replacement is refused. With one set, the same fault leads to writing in place, as a later
    // test shows.
    EXPECT_FALSE(files.openReplacement(at("class.tql")));
    EXPECT_EQ(files.lastError(), EACCES);

    EXPECT_EQ(dir.read("class.tql"), old);
    EXPECT_EQ(dir.listing(), "class.tql folder");
    EXPECT_TRUE(hook.seen.empty());
}

struct stat statOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

// Writes data as a replacement of path and closes it; the file's answer.
bool replaceWith(FileSystem& fs, const std::string& path, const std::string& data, const ReplaceOptions& options = {})
{
    auto file = fs.openReplacement(path, options);
    return file && file->write(data) && file->close();
}

TEST_F(ReplacementTest, OwnerGroupAndPermissionsStayWhoeverSaves)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    const unsigned nobody = 65534;
    ASSERT_EQ(::chown(at("class.tql").c_str(), nobody, nobody), 0);
    ::chmod(at("class.tql").c_str(), 0660);
    // The old and the new file exist side by side until the rename, so their inode numbers cannot
    // be equal. A different number afterwards proves a replacement and rules out a write in place.
    const ino_t before = statOf(at("class.tql")).st_ino;
    ASSERT_TRUE(replaceWith(files, at("class.tql"), "new"));
    struct stat st = statOf(at("class.tql"));
    EXPECT_EQ(st.st_uid, nobody);
    EXPECT_EQ(st.st_gid, nobody);
    EXPECT_EQ(st.st_mode & 07777u, 0660u);
    EXPECT_NE(st.st_ino, before) << "a new file took the old one's place";
    EXPECT_EQ(dir.read("class.tql"), "new");
    EXPECT_EQ(dir.listing(), "class.tql");
}

TEST_F(ReplacementTest, OnlyTheUsersOwnLinkIsFollowedAndADerivedFileReplacesAnyLink)
{
    dir.write("store/real.tql", old);
    // One link, who owns it and the rule it is opened under. followed says whether the data should
    // reach the file behind the link or take the link's own place.
    struct Case {
        const char* what;
        bool othersLink;
        LinkRule rule;
        bool followed;
    };
    const Case cases[] = {
        {"the user's own link, for a name the user chose", false, LinkRule::FollowOwn, true},
        {"another user's link, for a name the user chose", true, LinkRule::FollowOwn, false},
        {"the user's own link, for a derived file", false, LinkRule::ReplaceLink, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.othersLink && ::geteuid() != 0) continue;  // only root may give a link away
        // Removes the link, or the plain file that an earlier case put in its place. In the first
        // round there is nothing to remove, which is no error.
        fs::remove(dir.path() / "link.tql");
        fs::create_symlink("store/real.tql", dir.path() / "link.tql");
        if (c.othersLink) {
            // lchown changes the link itself. chown would follow it and give away store/real.tql,
            // leaving the link the user's own.
            ASSERT_EQ(::lchown(at("link.tql").c_str(), 65534, 65534), 0);
        }
        EXPECT_EQ(files.leadsThroughOthersLink(at("LINK.TQL")), c.othersLink);
        // newPermissions counts only where a new file is made. When the link is followed the
        // existing target keeps its own, and when it is replaced the file made there must have
        // 0600.
        ASSERT_TRUE(replaceWith(files, at("link.tql"), "new", {.links = c.rule, .newPermissions = 0600}));
        EXPECT_EQ(fs::is_symlink(dir.path() / "link.tql"), c.followed);
        EXPECT_EQ(dir.read("store/real.tql"), c.followed ? "new" : old);
        if (!c.followed) {
            EXPECT_EQ(dir.read("link.tql"), "new");
            EXPECT_EQ(statOf(at("link.tql")).st_uid, ::geteuid()) << "never the link's owner's";
            EXPECT_EQ(permissionsOf(at("link.tql")), 0600u) << "made as a new file";
        }
        dir.write("store/real.tql", old);
    }
    EXPECT_FALSE(files.leadsThroughOthersLink(at("class.tql")));
    EXPECT_EQ(dir.listing("store"), "real.tql");
}

TEST_F(ReplacementTest, WhereANewFileCannotTakeThePlaceTheFileIsWrittenInPlaceAfterACopy)
{
    const std::string data = sampleBytes(150'000);
    TempDir home;
    files.setPrivateDirectory(home / "state/tql");
    struct Case {
        const char* what;
        std::function<void()> setup;
        std::string copy;  // where the safety copy goes
    };
    // In each case a rename would lose something or cannot be done: the file would change owner,
    // the second name would keep the old content, or the directory refuses the new file. The copy
    // lies beside the file where that is possible and in the private directory otherwise.
    const Case cases[] = {
        {"the owner may not be kept", [&] { faulty.failChowns({EPERM}); }, at("class.tql.copy")},
        {"the file has a second name", [&] { fs::create_hard_link(at("class.tql"), at("other.name")); },
         at("class.tql.copy")},
        {"the directory takes no new file", [&] { faulty.makeDirectoryReadOnly(dir.path().string()); },
         home / "state/tql/class.tql.copy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir.path());
        fs::create_directory(dir.path());
        dir.write("class.tql", old);
        ::chmod(at("class.tql").c_str(), 0640);
        faulty.clearFaults();
        // Runs after the file is made and the faults are cleared, because one setup links to the
        // file and the others arm faults that clearing would remove.
        c.setup();
        const ino_t inode = statOf(at("class.tql")).st_ino;
        auto file = files.openReplacement(at("class.tql"));
        ASSERT_TRUE(file);
        EXPECT_EQ(file->safetyCopy(), c.copy);
        EXPECT_EQ(TempDir::contentOf(c.copy), old) << "the copy is whole before the file is touched";
        ASSERT_TRUE(file->write(data));
        EXPECT_TRUE(file->close());
        EXPECT_EQ(dir.read("class.tql"), data);
        EXPECT_EQ(statOf(at("class.tql")).st_ino, inode) << "the same file, written in place";
        EXPECT_EQ(statOf(at("class.tql")).st_mode & 07777u, 0640u);
        EXPECT_FALSE(fs::exists(c.copy)) << "the copy goes once the file is whole";
        // The copy has a hidden record beside it while the write is going on. Nothing hidden may
        // remain, or a finished write would look like an unfinished one.
        EXPECT_EQ(dir.hiddenNames(), "");
        if (dir.has("other.name")) {
            EXPECT_EQ(dir.read("other.name"), data) << "both names see the new file";
        }
    }
    faulty.clearFaults();
    // Both levels were missing and are made on first use, open to their owner alone, since copies
    // of the user's files are kept there.
    EXPECT_EQ(statOf(home / "state").st_mode & 07777u, 0700u);
    EXPECT_EQ(statOf(home / "state/tql").st_mode & 07777u, 0700u);
}

TEST_F(ReplacementTest, AnInPlaceWriteThatFailsKeepsItsCopyAndUsesItAgain)
{
    TempDir home;
    files.setPrivateDirectory(home / "private");
    faulty.makeDirectoryReadOnly(dir.path().string());
    faulty.failWrites({EIO, 2, 1});  // the copy is one write, its record one; the file's first fails
    auto file = files.openReplacement(at("class.tql"));
    ASSERT_TRUE(file);
    const std::string copy = file->safetyCopy();
    EXPECT_EQ(copy, home / "private/class.tql.copy");
    EXPECT_EQ(statOf(copy).st_mode & 07777u, 0600u);
    // The hook has no answers and so says Fail, which ends the write after its first error. The
    // file may now be damaged, so unlike an ordinary replacement, discard must not remove the
    // copy.
    EXPECT_FALSE(file->write(sampleBytes(100'000)) && file->close());
    file->discard();
    EXPECT_EQ(file->safetyCopy(), copy);
    EXPECT_EQ(home.read("private/class.tql.copy"), old) << "the one whole copy";

    // The next attempt copies nothing from the damaged file.
    ASSERT_TRUE(replaceWith(files, at("class.tql"), "new"));
    EXPECT_EQ(dir.read("class.tql"), "new");
    EXPECT_EQ(home.listing("private"), "");

    // Nowhere to put a copy: the file is not touched.
    FileSystem nowhere(faulty);
    faulty.failChowns({EPERM});
    EXPECT_FALSE(nowhere.openReplacement(at("class.tql")));
    EXPECT_EQ(dir.read("class.tql"), "new");
    faulty.clearFaults();
}

TEST_F(ReplacementTest, AnInPlaceWriteLeftUnfinishedIsUndoneFromItsRollbackCopy)
{
    using Outcome = FileSystem::UnfinishedWrite::Outcome;
    // The second name forces the write in place. It also gives the undo another name to start
    // from.
    fs::create_hard_link(at("class.tql"), at("also.tql"));
    {
        auto file = files.openReplacement(at("class.tql"));
        ASSERT_TRUE(file);
        ASSERT_EQ(file->safetyCopy(), at("class.tql.copy"));
        EXPECT_TRUE(dir.has(".class.tql.copy.rollback")) << "its record is made with it";
        // The new data is longer than the 15 bytes it replaces, so putting the old state back also
        // means cutting the file to its former length.
        ASSERT_TRUE(file->write(std::string(70'000, 'n')));
        ASSERT_TRUE(file->flush());
        file->discard();  // as far as a killed program gets
    }
    EXPECT_NE(dir.read("class.tql"), old);
    const FileSystem::UnfinishedWrite undone = files.undoUnfinishedWrite(at("ALSO.TQL"));
    EXPECT_EQ(undone.outcome, Outcome::PutBack) << "found from any name of the file";
    EXPECT_EQ(undone.copy, at("class.tql.copy"));
    EXPECT_EQ(dir.read("class.tql"), old);
    EXPECT_EQ(dir.listing(), "also.tql class.tql");
    // The undo removed the copy and its record, so a second call finds nothing to do. Calling it
    // again is harmless.
    EXPECT_EQ(files.undoUnfinishedWrite(at("class.tql")).outcome, Outcome::None);

    // What no record vouches for: a copy cut short while it was made goes (the
    // file has all of it), anything else is not the program's to remove.
    dir.write("class.tql.copy", old.substr(0, 5));
    dir.write("class.tql.copy2", "the user's own notes");
    dir.write(".class.tql.copy3.rollback", "tql rollback copy\n/x\n1 2 3 4\n");  // without its copy
    dir.write(".class.tql.copy4.rollback", "tql roll");                              // torn
    dir.write("class.tql.copy4", old);
    // Of the five names planted above only class.tql.copy2 stays. "old g" is how the file begins
    // and class.tql.copy4 holds all of it, so removing those two loses nothing. The notes are not
    // how the file begins, and so they are kept.
    EXPECT_EQ(files.undoUnfinishedWrite(at("class.tql")).outcome, Outcome::None);
    EXPECT_EQ(dir.listing(), "also.tql class.tql class.tql.copy2");
    EXPECT_EQ(dir.read("class.tql"), old);

    // Another file's record is left to that file.
    dir.write("class.tql.copy", "another file's old state");
    // The record is well formed, but its second line names another path. Neither it nor the copy
    // beside it may be used or removed, although both have the names that class.tql would use.
    dir.write(".class.tql.copy.rollback", "tql rollback copy\n/elsewhere/class.tql\n1 2 25 9\n");
    EXPECT_EQ(files.undoUnfinishedWrite(at("class.tql")).outcome, Outcome::None);
    EXPECT_TRUE(dir.has("class.tql.copy"));
    EXPECT_TRUE(dir.has(".class.tql.copy.rollback"));
    EXPECT_EQ(dir.read("class.tql"), old);
}

TEST_F(ReplacementTest, ARollbackCopyIsPutBackOnlyFromWhoeverCouldWriteTheFile)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give files away";
    fs::create_hard_link(at("class.tql"), at("also.tql"));
    {
        auto file = files.openReplacement(at("class.tql"));
        ASSERT_TRUE(file);
        // Leaves a genuine unfinished write with a copy and a record that fit the file. Whatever
        // the undo answers below depends only on owners and permissions.
        ASSERT_TRUE(file->write("planted") && file->flush());
        file->discard();
    }
    // As if a stranger made the pair beside a file only root may write.
    ::chmod(at("class.tql").c_str(), 0644);
    for (const char* name : {"class.tql.copy", ".class.tql.copy.rollback"})
        ASSERT_EQ(::chown(at(name).c_str(), 65534, 65534), 0);
    const std::string cut = dir.read("class.tql");
    // With 0644 only root may write the file, while the pair now belongs to user 65534. Putting
    // the copy back would let that user decide the file's content. The pair stays where it is, and
    // the second attempt below relies on that.
    EXPECT_EQ(files.undoUnfinishedWrite(at("class.tql")).outcome, FileSystem::UnfinishedWrite::Outcome::None);
    EXPECT_EQ(dir.read("class.tql"), cut);
    // A member of a group that may write it could have written it anyway.
    ::chmod(at("class.tql").c_str(), 0664);
    // The file now belongs to group 65534, which 0664 lets write. That is enough for the same pair
    // to be accepted.
    ASSERT_EQ(::chown(at("class.tql").c_str(), 0, 65534), 0);
    EXPECT_EQ(files.undoUnfinishedWrite(at("class.tql")).outcome, FileSystem::UnfinishedWrite::Outcome::PutBack);
    EXPECT_EQ(dir.read("class.tql"), old);
}

TEST_F(ReplacementTest, PermissionsCanBeGivenForANewFileOrForAnyFile)
{
    ::chmod(at("class.tql").c_str(), 0644);
    ASSERT_TRUE(replaceWith(files, at("class.tql"), "a", {.newPermissions = 0600}));
    EXPECT_EQ(permissionsOf(at("class.tql")), 0644u) << "an existing file keeps its own";
    // permissions applies to an existing file too and takes 0644 down to 0600, where
    // newPermissions had left it alone.
    ASSERT_TRUE(replaceWith(files, at("class.tql"), "b", {.permissions = 0600}));
    EXPECT_EQ(permissionsOf(at("class.tql")), 0600u);
    ASSERT_TRUE(replaceWith(files, at("fresh.tql"), "c", {.newPermissions = 0640}));
    EXPECT_EQ(permissionsOf(at("fresh.tql")), 0640u);
}

TEST_F(ReplacementTest, AFailedSyncIsNotRetriedOnTheSameFileButWrittenAgain)
{
    // After a failed write-back the data may be gone (the injector empties the
    // file): syncing the same file again would put an empty gradebook in place.
    faulty.failSyncs({EIO, 0, 1});
    hook.answers = {DiskErrorAnswer::Retry};
    const std::string data = sampleBytes(100'000);
    auto file = files.openReplacement(at("class.tql"));
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->write(data));
    EXPECT_FALSE(file->close());
    // After a failed write a retry goes on inside the same close. After a failed sync close gives
    // up at once, and the hook's Retry reaches the caller only through this flag. The caller then
    // has to open a new replacement and write everything again, as done below.
    EXPECT_TRUE(file->rewriteRequested());
    EXPECT_EQ(hook.seen, std::vector<int>{EIO});
    EXPECT_EQ(dir.read("class.tql"), old);
    EXPECT_EQ(dir.listing(), "class.tql");

    ASSERT_TRUE(replaceWith(files, at("class.tql"), data));
    EXPECT_EQ(dir.read("class.tql"), data);

    // Cancel: the save fails, and nothing is to be written again.
    faulty.failSyncs({EIO, 0, 1});
    auto cancelled = files.openReplacement(at("class.tql"));
    ASSERT_TRUE(cancelled);
    ASSERT_TRUE(cancelled->write("x"));
    EXPECT_FALSE(cancelled->close());
    EXPECT_FALSE(cancelled->rewriteRequested());
    EXPECT_EQ(dir.read("class.tql"), data);
}

// ---------------------------------------------------------------- derived files

TEST_F(FilesTest, ADerivedFileIsMadeNewOrAppendedToWithTheModeGivenAndNeverThroughALink)
{
    // This mask would cut 0640 down to 0600 if the mode were only passed to the open, so the exact
    // mode has to be set afterwards.
    const mode_t mask = ::umask(0077);  // the mode given wins over any umask
    auto made = files.openDerived(at("class.jnl"), DerivedMode::CreateNew, 0640);
    ::umask(mask);
    ASSERT_TRUE(made);
    ASSERT_TRUE(made->write("one\n"));
    const long syncs = faulty.syncCalls();
    EXPECT_EQ(dir.read("class.jnl"), "") << "buffered until asked";
    // sync first empties the buffer and then syncs the file, in one call. A flush alone would also
    // make the line readable but would not raise the count.
    ASSERT_TRUE(made->sync());
    EXPECT_EQ(faulty.syncCalls(), syncs + 1);
    EXPECT_EQ(dir.read("class.jnl"), "one\n");
    ASSERT_TRUE(made->close());
    EXPECT_EQ(permissionsOf(at("class.jnl")), 0640u);

    // Made new means new: an existing name in any spelling, or a link that
    // leads nowhere, is taken.
    fs::create_symlink("elsewhere/planted", dir.path() / "dangling.jnl");
    for (const char* name : {"CLASS.JNL", "dangling.jnl"}) {
        EXPECT_FALSE(files.openDerived(at(name), DerivedMode::CreateNew, 0600)) << name;
        EXPECT_EQ(files.lastError(), EEXIST) << name;
    }
    EXPECT_FALSE(fs::exists(dir.path() / "elsewhere"));

    ::chmod(at("class.jnl").c_str(), 0666);
    // The file was opened up to 0666 just before, and appending narrows it to the 0600 asked for.
    // The mode therefore matters for an existing file as well.
    auto appended = files.openDerived(at("Class.jnl"), DerivedMode::Append, 0600);
    ASSERT_TRUE(appended);
    EXPECT_EQ(permissionsOf(at("class.jnl")), 0600u) << "as private as asked from the moment it is open";
    ASSERT_TRUE(appended->write("two\n"));
    ASSERT_TRUE(appended->sync());
    EXPECT_EQ(dir.read("class.jnl"), "one\ntwo\n");
    ASSERT_TRUE(appended->close());

    // What no one else may lead the bytes into.
    dir.write("theirs.txt", "kept");
    fs::create_symlink("theirs.txt", dir.path() / "link.jnl");
    fs::create_directory(dir.path() / "folder.jnl");
    ASSERT_EQ(::mkfifo(at("fifo.jnl").c_str(), 0600), 0);
    dir.write("twice.jnl", "kept");
    fs::create_hard_link(at("twice.jnl"), at("other.name"));
    struct Case {
        const char* name;
        int error;
    };
    // Append never creates, so a missing name is ENOENT. A file with a second name is refused with
    // EPERM, because the bytes would also appear under a name the caller knows nothing of. The
    // FIFO has to fail at once and not wait for a reader.
    for (const Case c : {Case{"link.jnl", ELOOP}, Case{"folder.jnl", EISDIR}, Case{"fifo.jnl", EINVAL},
                         Case{"twice.jnl", EPERM}, Case{"missing.jnl", ENOENT}}) {
        EXPECT_FALSE(files.openDerived(at(c.name), DerivedMode::Append, 0600)) << c.name;
        EXPECT_EQ(files.lastError(), c.error) << c.name;
    }
    EXPECT_EQ(dir.read("theirs.txt"), "kept");
    EXPECT_EQ(dir.read("twice.jnl"), "kept");
    if (::geteuid() == 0) {
        dir.write("nobodys.jnl", "kept");
        ASSERT_EQ(::chown(at("nobodys.jnl").c_str(), 65534, 65534), 0);
        EXPECT_FALSE(files.openDerived(at("nobodys.jnl"), DerivedMode::Append, 0600));
        EXPECT_EQ(files.lastError(), EPERM);
        // The owner is checked before the permissions are narrowed, so a refused file keeps its
        // own. With a mask of 022 that is 0644 and not the 0600 asked for.
        EXPECT_EQ(permissionsOf(at("nobodys.jnl")) & 0777u, 0644u & ~static_cast<unsigned>(mask));
    }
    EXPECT_TRUE(hook.seen.empty());
}

// "one" and "two" are both three bytes long, so the size alone could not tell the two states
// apart. A file that is merely looked at twice, under either spelling, must give equal identities.
TEST_F(FilesTest, TheIdentityOfAFileChangesWithEveryWrite)
{
    EXPECT_FALSE(files.identity(at("class.tql")).exists);
    dir.write("class.tql", "one");
    const FileIdentity first = files.identity(at("CLASS.TQL"));
    EXPECT_TRUE(first.exists);
    EXPECT_EQ(first.size, 3u);
    EXPECT_EQ(files.identity(at("class.tql")), first);
    ASSERT_TRUE(replaceWith(files, at("class.tql"), "two"));
    EXPECT_NE(files.identity(at("class.tql")), first) << "another file of the same size";
}

// ---------------------------------------------------------------- the hook

TEST_F(ReplacementTest, AFullDiskAsksTheHookWhichRetriesThenFails)
{
    faulty.limitSpace(100);
    hook.answers = {DiskErrorAnswer::Retry, DiskErrorAnswer::Retry, DiskErrorAnswer::Fail};
    auto file = files.openReplacement(at("class.tql"));
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->write(sampleBytes(1000)));  // held in the buffer
    EXPECT_FALSE(file->close());
    // Two retries and the final Fail make three questions, one for each attempt. The limit of 100
    // bytes stays in force, so repeating the attempt cannot help.
    EXPECT_EQ(hook.seen, (std::vector<int>{ENOSPC, ENOSPC, ENOSPC}));
    EXPECT_EQ(file->error(), ENOSPC);
    EXPECT_EQ(files.lastError(), ENOSPC);
    EXPECT_EQ(dir.read("class.tql"), old);
    EXPECT_EQ(dir.listing(), "class.tql");
}

TEST_F(ReplacementTest, RetryAfterSpaceIsFreedCompletesTheFile)
{
    faulty.limitSpace(100);
    hook.answers = {DiskErrorAnswer::Retry};
    hook.onAsk = [&] { faulty.clearFaults(); };  // the user empties the wastebasket
    const std::string data = sampleBytes(1000);
    auto file = files.openReplacement(at("class.tql"));
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->write(data));
    EXPECT_TRUE(file->close());
    EXPECT_EQ(hook.seen, std::vector<int>{ENOSPC});
    // The whole content is compared because a retry has to go on exactly where the failed attempt
    // stopped. Starting over could double the part already written, and skipping ahead would leave
    // a gap.
    EXPECT_EQ(dir.read("class.tql"), data);
}

TEST_F(FilesTest, AReadErrorIsRetriedOrFailsAsTheHookAnswers)
{
    const std::string data = sampleBytes(5000);
    dir.write("in.bin", data);

    // No read is let through first and one fails, so the retry that the hook asks for succeeds and
    // the caller never notices the error.
    faulty.failReads({EIO, 0, 1});
    hook.answers = {DiskErrorAnswer::Retry};
    EXPECT_EQ(contentOf(at("in.bin")), data);
    EXPECT_EQ(hook.seen, std::vector<int>{EIO});

    faulty.failReads({EIO, 1});  // the first read works, every later one fails
    auto file = files.open(at("in.bin"), OpenMode::Read);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->getByte(), static_cast<unsigned char>(data[0]));
    std::string rest(10'000, '\0');
    // 10,000 bytes are asked for and 4,999 are left of the 5,000. What was read before the error
    // is handed out first, and the error itself shows only in the next call.
    EXPECT_EQ(file->read(rest.data(), rest.size()), 4999);  // all of it was in the buffer
    EXPECT_EQ(file->getByte(), -1);
    EXPECT_EQ(file->error(), EIO);
    EXPECT_EQ(file->read(rest.data(), 1), -1);
    // The first EIO is from the retried read above. The second part adds just one more, although
    // several calls were made after the data ran out: a file that has failed keeps its error and
    // does not ask again.
    EXPECT_EQ(hook.seen, (std::vector<int>{EIO, EIO}));
}

// ---------------------------------------------------------------- directories

TEST_F(FilesTest, ADirectoryListsItsEntriesWithSubdirectoriesMarked)
{
    dir.write("a.tql", "");
    dir.write("B.TQL", "");
    dir.write("Sub/inner.tql", "");
    fs::create_directory_symlink("Sub", dir.path() / "toSub");

    auto entries = files.list(dir.path().string());
    ASSERT_TRUE(entries);
    std::vector<std::pair<std::string, bool>> got;
    for (const DirEntry& e : *entries) got.emplace_back(e.name, e.isDirectory);
    // A directory gives its entries in no fixed order, so they are sorted before the comparison.
    // The link to a directory counts as one, and "." and ".." are not in the list.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::pair<std::string, bool>>{
                       {"B.TQL", false}, {"Sub", true}, {"a.tql", false}, {"toSub", true}}));

    auto inner = files.list(at("SUB"));
    ASSERT_TRUE(inner);
    ASSERT_EQ(inner->size(), 1u);
    EXPECT_EQ(inner->front().name, "inner.tql");

    EXPECT_FALSE(files.list(at("nowhere")));
    EXPECT_EQ(files.lastError(), ENOENT);
}

TEST_F(FilesTest, NamesAreTestedRemovedRenamedAndEnteredWithoutRegardToCase)
{
    dir.write("Sub/class.tql", "x");
    EXPECT_TRUE(files.exists(at("SUB/CLASS.TQL")));
    EXPECT_TRUE(files.isDirectory(at("sub")));
    EXPECT_FALSE(files.isDirectory(at("sub/class.tql")));
    EXPECT_TRUE(files.isWritable(at("sub/CLASS.tql")));
    faulty.makeReadOnly(at("Sub/class.tql"));
    EXPECT_FALSE(files.isWritable(at("sub/CLASS.tql")));
    EXPECT_FALSE(files.isWritable(at("sub/none.tql")));

    EXPECT_TRUE(files.rename(at("sub/CLASS.TQL"), at("SUB/Renamed.tql")));
    EXPECT_EQ(dir.listing("Sub"), "Renamed.tql");
    // Here the new name already exists in another spelling, as the very file being renamed. If the
    // last component were resolved like any other, source and target would be the same name and
    // the spelling could never be changed.
    EXPECT_TRUE(files.rename(at("sub/renamed.tql"), at("sub/RENAMED.TQL")));  // new spelling
    EXPECT_EQ(dir.listing("Sub"), "RENAMED.TQL");
    EXPECT_TRUE(files.remove(at("sub/renamed.TQL")));
    EXPECT_EQ(dir.listing("Sub"), "");
    EXPECT_FALSE(files.remove(at("sub/renamed.TQL")));
    EXPECT_EQ(files.lastError(), ENOENT);

    // The current directory belongs to the whole process, so it is noted here and restored at the
    // end. Otherwise later tests would run inside a directory that is about to go.
    const std::string start = files.currentDirectory();
    ASSERT_FALSE(start.empty());
    ASSERT_TRUE(files.changeDirectory(at("SUB")));
    // The directory is entered under its name on disk, so the path reported back has "Sub" and not
    // the capitals that were typed.
    EXPECT_EQ(fs::path(files.currentDirectory()).filename(), "Sub");
    EXPECT_FALSE(files.changeDirectory("no-such-directory"));
    ASSERT_TRUE(files.changeDirectory(start));
}

}  // namespace
}  // namespace tql::platform
