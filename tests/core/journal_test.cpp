#include "core/journal.hpp"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "book_files_fixture.hpp"
#include "core/book_files.hpp"
#include "core/content_hash.hpp"
#include "core/journal_format.hpp"
#include "core/journal_recovery.hpp"
#include "core/ordering.hpp"
#include "core/score_columns.hpp"
#include "core/text.hpp"

namespace tql::core {
namespace {

using files_testing::BookFilesTest;

class JournalTest : public BookFilesTest {
protected:
    void SetUp() override
    {
        files.setPrivateDirectory(dir / "state");
        gradebook = dir / "class.tql";
        ClassBook made;
        made.makeNew(30);
        for (int i = 0; i < 4; ++i) {
            StudentRecord r(30);
            r.setName(format("Student %d", i + 1));
            r.setScore(0, format("%6d", 60 + i));
            made.roster.appendRow(r.bytes());
        }
        made.bookFile.path = gradebook;
        made.bookFile.notePath = dir / "class.tqn";
        ASSERT_EQ(writeGradebook(io, made), 1);
        load(book);
        journal.attach(files, clock);
        journal.setPrompter(&prompter);
    }
    void load(ClassBook& into)
    {
        into.bookFile.path = gradebook;
        into.bookFile.notePath = dir / "class.tqn";
        ASSERT_EQ(readGradebook(io, into), 1);
        into.bookFile.onDisk = files.identity(gradebook);
    }
    void type(int i, int k, std::string_view text)
    {
        ChangeBuilder c(book, "typed");
        c.setScore(i, k, text);
        book.apply(c.take());
    }
    std::string journalBytes() { return dir.read(".class.tql.journal"); }

    std::string gradebook;
    Journal journal{book};
};

// Every kind of change goes into the journal and comes back out of it the same.
TEST_F(JournalTest, AppendsEveryChangeAndItsReplayGivesTheSameClass)
{
    EXPECT_FALSE(std::filesystem::exists(dir.path() / ".class.tql.journal"));
    type(0, 1, "    88");
    EXPECT_TRUE(journal.active());
    ASSERT_TRUE(std::filesystem::exists(dir.path() / ".class.tql.journal"));
    sortByScoreCommand(book, 0, prompter);
    ScoreInfo info;
    info.title = "Quiz";
    fillColumn(book, 2, info, std::vector<std::string>{"     1", "     2"});
    moveColumn(book, 2, 5);
    ChangeBuilder student(book, "added");
    StudentRecord r(30);
    r.setName("Zed");
    student.appendRow(r.bytes());
    book.apply(student.take());
    ChangeBuilder out(book, "out");
    out.removeRow(1);
    book.apply(out.take());

    const FoundJournal found = inspectJournal(files, gradebook);
    ASSERT_EQ(found.verdict, JournalVerdict::Fits);
    EXPECT_EQ(found.contents->base.path, gradebook);
    EXPECT_EQ(found.contents->changes.size(), 6u);
    ClassBook again;
    load(again);
    const Replayed replayed = replayJournal(again, journalChanges(*found.contents, again.cipher), found.contents->cut);
    EXPECT_EQ(replayed.applied, 6u);
    EXPECT_TRUE(replayed.whole);
    EXPECT_EQ(classImage(again), classImage(book));
}

// A power cut in the middle of an append: the journal cut at any byte gives
// back the whole records before the cut, and never anything else.
TEST_F(JournalTest, CutAtAnyByteRecoversTheWholeRecordsBeforeIt)
{
    for (int i = 0; i < 3; ++i) type(i, 3, format("%6d", 90 + i));
    const std::string whole = journalBytes();
    {
        const std::optional<JournalContents> all = readJournal(whole);
        ASSERT_TRUE(all);
        ASSERT_EQ(all->changes.size(), 3u);
    }
    std::size_t headerEnd = 0;
    for (std::size_t n = 0; n <= whole.size(); ++n) {
        const std::optional<JournalContents> part = readJournal(std::string_view(whole).substr(0, n));
        if (!part) {
            EXPECT_EQ(headerEnd, 0u) << n;  // only before the header is whole
            continue;
        }
        if (headerEnd == 0) headerEnd = n;
        ClassBook again;
        load(again);
        const std::vector<Change> changes = journalChanges(*part, again.cipher);
        EXPECT_EQ(changes.size(), part->changes.size());
        replayJournal(again, changes, part->cut);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(again.roster.getScore(static_cast<int>(i), 3), i < changes.size() ? format("%6zu", 90 + i) : "") << n;
        EXPECT_EQ(part->cut, n != whole.size() && n != part->wholeBytes) << n;
    }
    EXPECT_GT(headerEnd, kJournalMagic.size());
}

TEST_F(JournalTest, GarbledOrForeignJournalsAreNeverApplied)
{
    type(0, 1, "    77");
    const std::string good = journalBytes();
    std::mt19937 random(11);
    // A byte changed anywhere after the header: that record and those after it go.
    for (int trial = 0; trial < 200; ++trial) {
        std::string bad = good;
        const std::size_t at = random() % bad.size();
        bad[at] = static_cast<char>(bad[at] ^ (1 + random() % 255));
        const std::optional<JournalContents> read = readJournal(bad);
        if (!read) continue;
        ClassBook again;
        load(again);
        const std::vector<Change> changes = journalChanges(*read, again.cipher);
        replayJournal(again, changes, read->cut);
        const std::string score = again.roster.getScore(0, 1);
        EXPECT_TRUE(score.empty() || score == "    77") << at;
    }
    // Plain garbage is no journal.
    dir.write(".class.tql.journal", "not a journal at all");
    EXPECT_EQ(inspectJournal(files, gradebook).verdict, JournalVerdict::Garbled);
    // Another gradebook's journal under this name, or this one after another
    // program saved the gradebook: the hash decides.
    dir.write(".class.tql.journal", good);
    EXPECT_EQ(inspectJournal(files, gradebook).verdict, JournalVerdict::Fits);
    dir.write("class.tql", dir.read("class.tql") + "x");
    EXPECT_EQ(inspectJournal(files, gradebook).verdict, JournalVerdict::Changed);
}

// A save notes what it writes before it puts the file in place, then the
// journal goes; killed between the two, the journal is known to be saved.
TEST_F(JournalTest, ASaveRemovesItAndAJournalLeftJustAfterASaveIsKnownSaved)
{
    type(0, 1, "    66");
    faulty.failRenames({.error = EIO, .skip = 0, .times = 1});
    EXPECT_NE(writeGradebook(io, book), 1);
    // The failed save keeps the journal, with the note of what it meant to write.
    ASSERT_TRUE(std::filesystem::exists(dir.path() / ".class.tql.journal"));
    EXPECT_EQ(inspectJournal(files, gradebook).verdict, JournalVerdict::Fits);
    const std::string kept = journalBytes();
    ASSERT_EQ(writeGradebook(io, book), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / ".class.tql.journal"));
    EXPECT_FALSE(journal.active());
    // As if the program had died right after the rename: the journal as the
    // save noted it, before its removal.
    std::optional<JournalContents> noted = readJournal(kept);
    ASSERT_TRUE(noted);
    dir.write(".class.tql.journal", kept + journalSavingRecord(hashOf(dir.read("class.tql"))));
    EXPECT_EQ(inspectJournal(files, gradebook).verdict, JournalVerdict::Saved);
    // The next change begins a new journal.
    type(1, 1, "    55");
    EXPECT_TRUE(journal.active());
}

// Save As puts the class in a new file: the old name's journal goes.
TEST_F(JournalTest, SaveAsRemovesTheOldNamesJournal)
{
    dir.write("class.tqn", "\x1F\r\n\x0F\r\n");
    type(0, 1, "    11");
    ASSERT_TRUE(std::filesystem::exists(dir.path() / ".class.tql.journal"));
    ASSERT_EQ(saveGradebookAs(io, book, dir / "other.tql"), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / ".class.tql.journal"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / ".other.tql.journal"));
    type(1, 1, "    12");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / ".other.tql.journal"));
}

// A private directory others may write to is not used.
TEST_F(JournalTest, APrivateDirectoryOthersMayWriteIsNotUsed)
{
    files_testing::TestDirectory home;
    std::filesystem::create_directories(home.path() / "state");
    std::filesystem::permissions(home.path() / "state", std::filesystem::perms::all);
    files.setPrivateDirectory(home / "state");
    faulty.makeDirectoryReadOnly(dir.path().string());
    type(0, 1, "    42");
    EXPECT_FALSE(journal.active());
    EXPECT_TRUE(std::filesystem::is_empty(home.path() / "state"));
}

TEST_F(JournalTest, AProtectedClassNeverHasItsScoresPlainOnDisk)
{
    book.cipher.turnOn(CipherState::normalForm("secret"));
    type(0, 1, "  93.5");
    type(1, 1, "  94.5");
    EXPECT_EQ(journalBytes().find("93.5"), std::string::npos);
    const FoundJournal found = inspectJournal(files, gradebook);
    ASSERT_EQ(found.verdict, JournalVerdict::Fits);
    EXPECT_TRUE(found.contents->base.enciphered);
    EXPECT_EQ(found.contents->base.checkValue, book.cipher.checkValue());
    ClassBook again;
    load(again);
    again.cipher = book.cipher;
    replayJournal(again, journalChanges(*found.contents, again.cipher), false);
    EXPECT_EQ(again.roster.getScore(0, 1), "  93.5");
    // Protection off: the journal is written again whole, plain as the class.
    book.cipher.turnOff();
    journal.rewrite();
    EXPECT_NE(journalBytes().find("93.5"), std::string::npos);
    EXPECT_FALSE(inspectJournal(files, gradebook).contents->base.enciphered);
    EXPECT_EQ(inspectJournal(files, gradebook).contents->changes.size(), 2u);
}

// A full disk: the status line says so once, the work goes on, and the
// gradebook's own save is not touched by it.
TEST_F(JournalTest, AFullDiskWarnsOnceAndTheWorkGoesOn)
{
    type(0, 1, "     1");
    prompter.take();
    faulty.limitSpace(10);
    type(1, 1, "     2");
    type(2, 1, "     3");
    std::vector<std::string> said = prompter.take();
    EXPECT_EQ(std::count(said.begin(), said.end(), "status 4: Unsaved changes NOT journaled."), 1) << said.size();
    EXPECT_EQ(book.roster.getScore(2, 1), "     3");
    faulty.clearFaults();
    ASSERT_EQ(writeGradebook(io, book), 1);
    // Saved: the next change journals again.
    type(3, 1, "     4");
    EXPECT_TRUE(journal.active());
}

// Where the gradebook's directory takes no new file, the journal goes to the
// private directory, named by the gradebook's path.
TEST_F(JournalTest, AReadOnlyDirectoryPutsItInThePrivateDirectory)
{
    files_testing::TestDirectory home;
    files.setPrivateDirectory(home / "state");
    faulty.makeDirectoryReadOnly(dir.path().string());
    type(0, 1, "    42");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / ".class.tql.journal"));
    EXPECT_EQ(journal.path(), journalInPrivate(home / "state", gradebook));
    EXPECT_EQ(std::filesystem::status(home.path() / "state").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    EXPECT_EQ(existingJournal(files, gradebook), journal.path());
    EXPECT_EQ(inspectJournal(files, gradebook).verdict, JournalVerdict::Fits);
}

// A kill at a random moment while changes are being made: every change the
// killed program had made is offered, and none twice.
TEST_F(JournalTest, AKillAtAnyMomentLosesNoChangeAndDoublesNone)
{
    std::mt19937 random(5);
    for (int trial = 0; trial < 8; ++trial) {
        dir.write("class.tql", dir.read("class.tql"));
        files.remove(dir / ".class.tql.journal");
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(report[0]);
            ClassBook mine;
            load(mine);
            Journal j(mine);
            j.attach(files, clock);
            for (int n = 1;; ++n) {
                ChangeBuilder c(mine, "typed");
                c.setScore(n % 4, 4 + n % 20, format("%6d", n));
                mine.apply(c.take());
                if (n % 7 == 0) j.idle();
                // The change is made: the parent learns of it only now.
                if (write(report[1], &n, sizeof n) != sizeof n) _exit(1);
            }
        }
        close(report[1]);
        usleep(static_cast<useconds_t>(20000 + random() % 30000));
        kill(child, SIGKILL);
        int made = 0, n = 0;
        while (read(report[0], &n, sizeof n) == sizeof n) made = n;
        close(report[0]);
        waitpid(child, nullptr, 0);
        const FoundJournal found = inspectJournal(files, gradebook);
        if (found.verdict == JournalVerdict::None) {
            EXPECT_EQ(made, 0) << trial;  // killed before its first change
            continue;
        }
        ASSERT_EQ(found.verdict, JournalVerdict::Fits) << trial;
        ClassBook again;
        load(again);
        const std::vector<Change> changes = journalChanges(*found.contents, again.cipher);
        const Replayed replayed = replayJournal(again, changes, found.contents->cut);
        EXPECT_GE(static_cast<int>(replayed.applied), made) << trial;
        EXPECT_LE(static_cast<int>(replayed.applied), made + 1) << trial;
        EXPECT_EQ(replayed.applied, changes.size()) << trial;
    }
}

}  // namespace
}  // namespace tql::core
