// The journal of unsaved changes in the whole program: a session that ends
// without a save (as when it is killed) leaves its changes in the journal, and
// the next open of the gradebook offers them back.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "frames.hpp"
#include "shell_fixture.hpp"
#include "tui/text_util.hpp"
#include "ui/status_line.hpp"

namespace tql::ui {
namespace {

using testing::ShellRig;

struct RecoveryRig : ShellRig {
    RecoveryRig()
    {
        book = makeBook("class.tql", {{"Cole, Cy", "3", "1", {"    80"}}, {"Adams, Al", "1", "1", {"    90"}}});
    }
    // A session that adds a student and ends without a save or a question, as
    // a killed one would (its lock goes with it).
    void sessionEndsUnsaved()
    {
        ASSERT_EQ(startUp({book}), 1);
        term.type("Di<Ctrl-Enter>");
        ASSERT_EQ(pass(cmd::AddOneStudent), 1);
        ASSERT_TRUE(std::filesystem::exists(journal()));
        shell.reset();
    }
    std::filesystem::path journal() const { return dir.path() / ".class.tql.journal"; }
    int students() { return app().book.roster.count(); }
    std::string asides() const
    {
        std::string names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().filename().string().starts_with(".class.tql.journal.")) names += e.path().filename().string() + " ";
        return names;
    }

    std::string book;
};

TEST(JournalRecovery, YesPutsTheChangesBackUnsaved)
{
    RecoveryRig rig;
    rig.sessionEndsUnsaved();
    const std::string file = rig.dir.read("class.tql");
    rig.term.type("<Enter>");
    ASSERT_EQ(rig.startUp({rig.book}), 1);
    EXPECT_TRUE(tql::testing::firstFrameShowing(rig.term, "Recover unsaved changes?"));
    EXPECT_EQ(rig.students(), 3);
    EXPECT_EQ(rig.app().book.roster.getName(2), "Di");
    EXPECT_EQ(rig.app().book.changed, 1);
    EXPECT_NE(tui::trimmed(rig.app().status.areaText()).find("1 change recovered."), std::string::npos)
        << rig.app().status.areaText();
    // Nothing saved until the user saves; the journal goes on.
    EXPECT_EQ(rig.dir.read("class.tql"), file);
    EXPECT_TRUE(std::filesystem::exists(rig.journal()));
    rig.term.type("Ed<Ctrl-Enter>");
    rig.pass(cmd::AddOneStudent);
    rig.shell.reset();
    // Killed again: both changes are offered, each once.
    rig.term.type("<Enter>");
    ASSERT_EQ(rig.startUp({rig.book}), 1);
    EXPECT_EQ(rig.students(), 4);
    EXPECT_EQ(rig.pass(cmd::Save), 1);
    EXPECT_FALSE(std::filesystem::exists(rig.journal()));
}

TEST(JournalRecovery, NoOrEscKeepsTheJournalAsideAndSaysSo)
{
    for (const char* answer : {"<Right><Enter>", "<Esc>"}) {
        SCOPED_TRACE(answer);
        RecoveryRig rig;
        rig.sessionEndsUnsaved();
        rig.term.type(std::string(answer) + "<Enter>");
        ASSERT_EQ(rig.startUp({rig.book}), 1);
        EXPECT_EQ(rig.students(), 2);
        EXPECT_EQ(rig.app().book.changed, 0);
        EXPECT_FALSE(std::filesystem::exists(rig.journal()));
        EXPECT_NE(rig.asides(), "");
        EXPECT_TRUE(tql::testing::firstFrameShowing(rig.term, "Unsaved changes kept as"));
    }
}

// A journal whose gradebook another program saved since is never applied.
TEST(JournalRecovery, AGradebookChangedSinceIsNotRecovered)
{
    RecoveryRig rig;
    rig.sessionEndsUnsaved();
    const std::string other = rig.makeBook("other.tql", {{"Other, Ann", "9", "1", {}}});
    std::filesystem::copy_file(other, rig.book, std::filesystem::copy_options::overwrite_existing);
    rig.term.type("<Enter><Enter>");
    ASSERT_EQ(rig.startUp({rig.book}), 1);
    EXPECT_EQ(rig.students(), 1);
    EXPECT_EQ(rig.app().book.roster.getName(0), "Other, Ann");
    EXPECT_TRUE(tql::testing::firstFrameShowing(rig.term, "File changed since its unsaved"));
    EXPECT_FALSE(tql::testing::firstFrameShowing(rig.term, "Recover unsaved changes?"));
    EXPECT_NE(rig.asides(), "");
}

// NO to "Save file first?" when leaving: the journal goes. A class made by
// New got its file at its first change, for the journal: it goes too.
TEST(JournalRecovery, NoAtLeavingDropsTheJournalAndTheFileANewClassWasGiven)
{
    RecoveryRig rig;
    ASSERT_EQ(rig.startUp({rig.book}), 1);
    // The new name, as typed, is in the working directory: the test's own.
    struct InDirectory {
        std::filesystem::path was = std::filesystem::current_path();
        explicit InDirectory(const std::filesystem::path& p) { std::filesystem::current_path(p); }
        ~InDirectory() { std::filesystem::current_path(was); }
    } here(rig.dir.path());
    rig.term.type("fresh<Tab>  <Enter>");
    ASSERT_EQ(rig.pass(cmd::New), 1);
    EXPECT_FALSE(std::filesystem::exists(rig.dir.path() / "fresh.tql"));
    rig.term.type("Di<Ctrl-Enter>");
    rig.pass(cmd::AddOneStudent);
    EXPECT_EQ(rig.app().book.roster.count(), 1);
    EXPECT_TRUE(std::filesystem::exists(rig.dir.path() / "fresh.tql"));
    EXPECT_EQ(rig.app().book.changed, 1);
    rig.term.type("<Right><Enter>");
    rig.pass(cmd::Exit);
    EXPECT_TRUE(rig.app().shell.quitRequested);
    EXPECT_FALSE(std::filesystem::exists(rig.dir.path() / "fresh.tql"));
    EXPECT_FALSE(std::filesystem::exists(rig.dir.path() / ".fresh.tql.journal"));
    // The class loaded before is as it was, its own journal long gone.
    EXPECT_FALSE(std::filesystem::exists(rig.journal()));
}

}  // namespace
}  // namespace tql::ui
