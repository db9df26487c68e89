/*
 * Runs the gradebook file operations (binding a name, new, load, save, save as, writing names,
 * rescue) against a real temporary directory whose file calls pass through a fault injector. A
 * test builds a ClassBook in memory, writes it out, calls one operation through a BookIo, then
 * compares the return code, the scripted prompter's log, the bytes on disk and the state of the
 * book. Later tests add a second session with its own locks, so that two programs contend for one
 * name. Several tests repeat an operation with the failure moved one call further each round until
 * a round meets no failure. Log entries pile up until take() empties them, so tests drain the log
 * before the step they check.
 */
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "book_files_fixture.hpp"
#include "core/book_files.hpp"
#include "core/file_names.hpp"
#include "core/note_file.hpp"
#include "core/student_record.hpp"
#include "core/text.hpp"
#include "platform/allocation.hpp"
#include "platform/file_lock.hpp"

namespace tql::core {
namespace {

using files_testing::crlf;
using files_testing::enciphered;

// The text after the first `lines` lines.
std::string afterLines(const std::string& text, int lines)
{
    std::size_t at = 0;
    // The text must hold at least that many newlines: find() gives npos when there is none, and
    // npos + 1 wraps to 0, which would start again at the top. With "a\nb\nc" and 2 lines, at goes
    // 0, 2, 4 and "c" is returned.
    for (int i = 0; i < lines; ++i) at = text.find('\n', at) + 1;
    return text.substr(at);
}

// An empty note file: the first byte tells how the texts are stored, 0x1F for plain and 0x1E for
// enciphered, and 0x0F closes the class text. Tests look at byte 0 alone to see whether notes
// followed the gradebook's protection.
const std::string kFreshNotes = "\x1F\x0F";
const std::string kFreshCipheredNotes = "\x1E\x0F";

// The same name splits differently depending on the drives passed in: "a:" comes off only where
// that drive is reported, otherwise it stays in the directory part. Both kinds of slash end a
// directory, and the extension starts at the last dot after it, so the dot in "term.2" is not
// taken for one.
TEST(FileNames, SplitAsTyped)
{
    platform::FakeDrives floppies;
    platform::NoDrives none;
    struct Case {
        const char* name;
        const platform::Drives& drives;
        const char* drive;
        const char* directory;
        const char* base;
        const char* extension;
    };
    for (const Case& c : std::vector<Case>{
             {"a:\\GRADES\\CLASS1.TQL", floppies, "a:", "\\GRADES\\", "CLASS1", ".TQL"},
             {"a:\\GRADES\\CLASS1.TQL", none, "", "a:\\GRADES\\", "CLASS1", ".TQL"},
             {"c:class", floppies, "", "", "c:class", ""},
             {"/home/t/term.2/class", none, "", "/home/t/term.2/", "class", ""},
             {"class.old.tql", none, "", "", "class.old", ".tql"},
         }) {
        SCOPED_TRACE(c.name);
        NameParts parts = splitName(c.name, c.drives);
        EXPECT_EQ(parts.drive, c.drive);
        EXPECT_EQ(parts.directory, c.directory);
        EXPECT_EQ(parts.base, c.base);
        EXPECT_EQ(parts.extension, c.extension);
        // Splitting loses nothing: the four parts put together give back the typed name, so a
        // caller may replace one part and rejoin the rest.
        EXPECT_EQ(parts.joined(), c.name);
    }
    EXPECT_EQ(fileNameOnly("/home/t/CLASS1.TQL"), "CLASS1.TQL");
    EXPECT_EQ(fileNameOnly("GRADES\\CLASS1.TQL"), "CLASS1.TQL");
    EXPECT_EQ(inDirectory("/tmp", "save1"), "/tmp/save1");
    EXPECT_EQ(inDirectory("/tmp/", "save1"), "/tmp/save1");
    // An empty directory adds no slash. Adding one would turn a name relative to the current
    // directory into one at the root.
    EXPECT_EQ(inDirectory("", ".class.tql.journal"), ".class.tql.journal");
}

// Adds builders to the shared fixture of the same name. Google Test makes a new fixture object for
// each test, so the directory, the locks, the prompter's log and the open book do not carry over
// from one test to the next.
class BookFilesTest : public files_testing::BookFilesTest {
protected:
    // A class of `students` rows with every field filled, bound to dir/NAME.tql.
    void fill(ClassBook& b, int students, int columns = 30)
    {
        b.makeNew(columns);
        for (int i = 0; i < students; ++i) {
            StudentRecord r(columns);
            r.setName(format("Student %02d", i));
            r.setId(format("ID-%04d", 1000 + i));
            r.setSection(format("%d", i % 3 + 1));
            r.setAverage(" 88.50");
            r.setGrade("B+");
            // Numbering starts at 1 because 0 means that a row has no note. With the default note
            // text of writeBook these numbers point at notes the file does not hold; a test that
            // reads a note back supplies the text itself.
            r.setNoteNumber(i + 1);
            r.setScore(0, "    90");
            // The last column is filled as well as the first, so the row carries data at its far
            // end whatever the column count.
            r.setScore(columns - 1, "     A");
            b.roster.appendRow(r.bytes());
        }
    }
    // Writes b as dir/name (with its note file text beside it) and leaves it bound there.
    void writeBook(ClassBook& b, const std::string& name, const std::string& notes = kFreshNotes)
    {
        b.bookFile.path = dir / name;
        b.bookFile.notePath = companionPath(b.bookFile.path, ".tqn");
        b.bookFile.onDisk.reset();  // bound by hand: no file of its own yet
        // A failed ASSERT in a helper returns from the helper alone: the note file is then not
        // written and the calling test goes on, already marked as failed.
        ASSERT_EQ(writeGradebook(io, b), 1);
        dir.write(std::filesystem::path(b.bookFile.notePath).filename().string(), notes);
    }
    // A gradebook open in the program: 3 students, 60 columns, protected, unchanged.
    void openPrevious()
    {
        // These values are picked to differ from the classes the tests load over them: 60 columns
        // against 30, 90 or 300, and a password of its own. A load that replaced just part of the
        // open book would therefore show. The cipher is turned on before the write so that old.tql
        // is enciphered on disk.
        fill(book, 3, 60);
        book.cipher.turnOn("OLDPASS");
        writeBook(book, "old.tql");
        book.changed = 0;
        prompter.take();
    }
    // The counterpart of openPrevious: its numbers must change together with those there. It looks
    // at the names, the roster, both column counts, the key and the changed flag, because a failed
    // load has to leave the whole open book in place, not just its path.
    void expectPreviousUntouched()
    {
        EXPECT_EQ(book.bookFile.path, dir / "old.tql");
        EXPECT_EQ(book.bookFile.notePath, dir / "old.tqn");
        EXPECT_EQ(book.roster.count(), 3);
        EXPECT_EQ(book.roster.getName(2), "Student 02");
        EXPECT_EQ(book.columnCount(), 60);
        EXPECT_EQ(book.nextColumnCount(), 60);
        EXPECT_TRUE(book.cipher.isOn());
        EXPECT_EQ(book.cipher.key(), CipherState::keyOf("OLDPASS"));
        EXPECT_EQ(book.changed, 0);
    }
};

TEST_F(BookFilesTest, BindingChecksTheName)
{
    struct Case {
        const char* what;
        bool create;
        std::string name;
        std::function<void()> setup;
        int result;
        std::vector<std::string> log;
        std::string path;  // bound, in dir
    };
    // Returns a closure to be run later, once the directory has been emptied for its case. The
    // pointer is captured by value, which is enough because the names passed in are string
    // literals.
    auto file = [&](const char* name) { return [this, name] { dir.write(name, "x"); }; };
    const std::vector<Case> cases{
        {"open without extension", false, dir / "class", file("class.tql"), 1, {}, "class.tql"},
        {"open in another case", false, dir / "CLASS.tql", file("class.TQL"), 1, {}, "class.TQL"},
        {"extension in any case", false, dir / "class.TqL", file("class.tql"), 1, {}, "class.tql"},
        {"wrong extension", false, dir / "class.txt", file("class.txt"), 0,
         {"message: File extension must be .TQL!"}, ""},
        {"extension that only starts right", false, dir / "class.tqlx", file("class.tqlx"), 0,
         {"message: File extension must be .TQL!"}, ""},
        {"missing file", false, dir / "none.tql", [] {}, 0, {"message: Can't locate file. "}, ""},
        {"read-only file", false, dir / "ro.tql",
         [this] { dir.write("ro.tql", "x"); faulty.makeReadOnly(dir / "ro.tql"); }, 0,
         {"message: Can't access file. "}, ""},
        {"create a new name", true, dir / "new", [] {}, 1, {}, "new.tql"},
        {"create over a file", true, dir / "CLASS", file("class.tql"), 0, {"message: File already exists!"}, ""},
        {"create in a directory that takes no file", true, dir / "new.tql",
         [this] { faulty.makeDirectoryReadOnly(dir.path().string()); }, 0, {"message: Can't open file. "}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs an empty directory because names are matched without regard to case: a
        // class.tql left by the first case would also answer to the "CLASS.tql" of the second,
        // whose own file is class.TQL. Faults are cleared before setup(), since setup() may plant
        // new ones.
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directory(dir.path());
        faulty.clearFaults();
        c.setup();
        // Marker values that no successful bind gives here. A refused name must leave the path,
        // the note path and the stamp as they were, and the 7 shows whether the stamp was touched.
        book.bookFile = {"before.tql", "before.tqn", 7};
        EXPECT_EQ(bindFileName(io, book, c.create, c.name), c.result);
        EXPECT_EQ(prompter.take(), c.log);
        if (c.result == 1) {
            EXPECT_EQ(book.bookFile.path, dir / c.path);
            EXPECT_EQ(book.bookFile.notePath, companionPath(dir / c.path, ".tqn"));
            // Equality works because the clock is fixed: the stamp is the time of binding, whether
            // the name was opened or created.
            EXPECT_EQ(book.bookFile.stamp, clock.now());
        } else {
            EXPECT_EQ(book.bookFile.path, "before.tql");
            EXPECT_EQ(book.bookFile.notePath, "before.tqn");
            EXPECT_EQ(book.bookFile.stamp, 7);
        }
    }
    faulty.clearFaults();
}

// Making a new name leaves the lock and the note file but no gradebook: the listing has no
// CLASS.TQL, as the gradebook comes with the first save. The note file's extension takes the case
// typed, .TQL giving .TQN, and a name typed without one gets lower case.
TEST_F(BookFilesTest, CreatingProvesTheGradebookAndMakesTheEmptyNoteFile)
{
    ASSERT_EQ(bindFileName(io, book, true, dir / "CLASS.TQL"), 1);
    EXPECT_EQ(dir.listing(), ".~lock.CLASS.TQL# CLASS.TQN") << "the new name is ours";
    EXPECT_EQ(dir.read("CLASS.TQN"), kFreshNotes);

    book.cipher.turnOn("SECRET");
    ASSERT_EQ(bindFileName(io, book, true, dir / "other"), 1);
    // The book's protection, not an earlier file, decides the first byte of the new note file.
    EXPECT_EQ(dir.read("other.tqn"), kFreshCipheredNotes);
}

TEST_F(BookFilesTest, FloppyThatIsNotReadyRefusesTheName)
{
    platform::FakeDrives floppies;
    // Differs from io in its drives alone. It shares the prompter, so the floppy questions land in
    // the same log that the test reads.
    BookIo withFloppies{files, clock, floppies, prompter};
    prompter.floppyAnswer = false;
    EXPECT_EQ(bindFileName(withFloppies, book, false, "a:\\CLASS.TQL"), 0);
    EXPECT_EQ(prompter.take(), (std::vector<std::string>{"floppy: A", "message: Can't open file. "}));
    EXPECT_EQ(writeNames(withFloppies, book, "B:NAMES"), 0);
    EXPECT_EQ(prompter.take(),
              (std::vector<std::string>{"status 1: Writing file...", "floppy: B", "message: Can't open file. "}));
    // Without drives a colon is part of a plain name.
    EXPECT_EQ(bindFileName(io, book, false, "a:\\CLASS.TQL"), 0);
    EXPECT_EQ(prompter.take(), std::vector<std::string>{"message: Can't locate file. "});
}

TEST_F(BookFilesTest, NewGradebook)
{
    openPrevious();
    dir.write("taken.tql", "x");
    // TAKEN collides with taken.tql on disk because the check for an existing file ignores case.
    // The refusal comes before the open book is changed.
    EXPECT_EQ(newGradebook(io, book, dir / "TAKEN", 90), 0);
    EXPECT_EQ(prompter.take(), std::vector<std::string>{"message: File already exists!"});
    expectPreviousUntouched();

    // Values that differ from the defaults, so that the checks below can tell a reset from
    // settings carried over. The cipher is the exception: its key stays, and the new note file is
    // therefore made in enciphered form.
    book.letterGrades.points[0] = 9.0f;
    book.settings.method = GradepointAverage;
    ASSERT_EQ(newGradebook(io, book, dir / "fresh", 120), 1);
    EXPECT_EQ(book.bookFile.path, dir / "fresh.tql");
    EXPECT_EQ(book.columnCount(), 120);
    EXPECT_EQ(book.nextColumnCount(), 120);
    EXPECT_EQ(book.columns().size(), 120u);
    EXPECT_EQ(book.roster.count(), 0);
    EXPECT_EQ(book.roster.rowLength(), record::rowLength(120));
    EXPECT_EQ(book.settings.method, TotalPoints);
    EXPECT_NE(book.letterGrades.points[0], 9.0f);
    EXPECT_EQ(book.changed, 1);
    EXPECT_EQ(book.cipher.key(), CipherState::keyOf("OLDPASS")) << "a new gradebook keeps the protection";
    EXPECT_EQ(dir.read("fresh.tqn"), kFreshCipheredNotes);
}

TEST_F(BookFilesTest, LoadReadsBindsDropsBlankRowsAndSyncsTheNotes)
{
    ClassBook saved;
    fill(saved, 4);
    StudentRecord blank(30);
    blank.setSection("9");  // a section alone is no content
    saved.roster.appendRow(blank.bytes());
    saved.cipher.turnOn("SECRET");
    // The literal is cut into pieces because a hex escape takes in as many hex digits as follow:
    // "\x1Fclass" would read the c as part of the escape. The notes are written plain beside an
    // enciphered gradebook on purpose, so that the load has something to bring into line.
    writeBook(saved, "class.tql", crlf("\x1F" "class" "\x0F" "\n1 <Stude> \nnote one\x0F"));
    // Typed in lower case although the cipher was turned on with capitals: the password still
    // opens the file.
    prompter.passwords = {"secret"};
    prompter.take();

    ASSERT_EQ(loadGradebookByName(io, book, dir / "class"), 1);
    EXPECT_EQ(prompter.take(), (std::vector<std::string>{"status 1: Loading file...", "password"}));
    EXPECT_EQ(book.bookFile.path, dir / "class.tql");
    // Five rows were written and four come back, the row with just a section being dropped. The
    // book still counts as unchanged, so dropping it does not lead to a question about saving.
    EXPECT_EQ(book.roster.count(), 4);
    EXPECT_EQ(book.changed, 0);
    EXPECT_TRUE(book.cipher.isOn());
    // The backup is a byte-for-byte copy of the gradebook as it lies on disk, so a protected
    // gradebook gets a protected backup.
    EXPECT_EQ(dir.read("class.bkh"), dir.read("class.tql"));
    EXPECT_EQ(dir.read("class.tqn")[0], '\x1E') << "the notes follow the gradebook's protection";
    std::string text;
    ASSERT_EQ(NoteFile(io, book).loadNote(1, note::kStudentLimit, text), 1);
    EXPECT_EQ(text, "note one");
}

// A version 200 file as the old program wrote it.
std::string oldFormatFile(int students)
{
    std::string f = "200\n" + std::to_string(students) + "\n1 100.0\n0\n";
    f += "4.3  4.0 3.7\n3.3  3.0 2.7\n2.3  2.0 1.7\n1.3  1.0 0.7\n0.0 \n1  0\n";
    for (int k = 0; k < 24; ++k) f += format("%-12s %-8s %-3s %d %lf %lf\n", k == 0 ? "Quiz" : "", "", "Num", 0, 1.0, 100.0);
    for (int i = 0; i < students; ++i) {
        // A row is a fixed-width line of 70 characters plus 7 for each of the 24 columns, 238 in
        // all. put() overwrites characters at an offset, so the length holds as long as the string
        // ends within the line. The score goes to offset 70, the start of the first column's cell.
        std::string line(70 + 7 * 24, ' ');
        auto put = [&](std::size_t at, const std::string& s) { line.replace(at, s.size(), s); };
        put(10, format("Old Student %d", i));
        put(36, format("%d", 500 + i));
        put(62, "2");
        put(65, "0000");
        put(70, "    77");
        f += line + "\n";
    }
    return crlf(f);
}

TEST_F(BookFilesTest, OldFileLoadedWithoutSaveStaysOnDisk)
{
    const std::string old = oldFormatFile(10);
    dir.write("old.tql", old);
    dir.write("old.tqn", kFreshNotes);
    // The one answer accepts the conversion of the old format. The book in memory then has 30
    // columns where the file has 24, but old.tql keeps its bytes until a save. Both old.tq2 and
    // old.bkh hold the unconverted file.
    prompter.yesNo = {1};
    ASSERT_EQ(loadGradebookByName(io, book, dir / "old.tql"), 1);
    EXPECT_EQ(book.columnCount(), 30);
    EXPECT_EQ(book.roster.count(), 10);
    EXPECT_EQ(book.roster.getScore(9, 0), "    77");
    EXPECT_EQ(dir.read("old.tql"), old);
    EXPECT_EQ(dir.read("old.tq2"), old);
    EXPECT_EQ(dir.read("old.bkh"), old);
    EXPECT_EQ(dir.listing(), ".~lock.old.tql# old.bkh old.tq2 old.tql old.tqn");
}

TEST_F(BookFilesTest, FailedLoadLeavesThePreviousGradebook)
{
    ClassBook other;
    fill(other, 2);
    other.cipher.turnOn("NEWPASS");
    writeBook(other, "ciphered.tql");
    const std::string ciphered = dir.read("ciphered.tql");
    // Enciphered, but the records end before the end marker.
    dir.write("cut.tql", ciphered.substr(0, ciphered.find("#Letter")));
    dir.write("wrong.tql", crlf("400 0 0 0\n"));
    dir.write("old200.tql", oldFormatFile(2));

    struct Case {
        const char* what;
        std::string name;
        std::function<void()> script;
        int result;
    };
    // The result tells how far the load came: 0 when the name itself was refused, -1 when the file
    // was bound but then could not be read, unlocked or converted. The password is cancelled by
    // leaving the prompter's queue empty, which makes askPassword give up.
    const std::vector<Case> cases{
        {"name refused", dir / "missing", [] {}, 0},
        {"password cancelled", dir / "ciphered.tql", [] {}, -1},
        {"file cut short after the right password", dir / "cut.tql", [this] { prompter.passwords = {"NEWPASS"}; }, -1},
        {"wrong version", dir / "wrong.tql", [] {}, -1},
        {"conversion declined", dir / "old200.tql", [this] { prompter.yesNo = {0}; }, -1},
        // The first block reads, the next one fails: a class read in part.
        {"a disk error part-way", dir / "big.tql", [this] { faulty.failReads({EIO, 1}); }, -1},
    };
    ClassBook big;
    fill(big, 60, 300);
    writeBook(big, "big.tql");
    // The read fault lets one read through and fails the next, so the file must be larger than one
    // block of 65536 bytes. If it fitted in the first block, the failure would not strike in the
    // middle of the class.
    ASSERT_GT(dir.read("big.tql").size(), 65536u);
    openPrevious();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.script();
        EXPECT_EQ(loadGradebookByName(io, book, c.name), c.result);
        // Faults are lifted after each case, so that the next load fails for its own reason and
        // not for one left over.
        faulty.clearFaults();
        prompter.take();
        expectPreviousUntouched();
    }

    // At start-up there is still no gradebook afterwards.
    ClassBook none;
    EXPECT_EQ(loadGradebookByName(io, none, dir / "wrong.tql"), -1);
    EXPECT_FALSE(none.roster.created());
    EXPECT_EQ(none.bookFile.path, "");
    EXPECT_FALSE(none.cipher.isOn());
}

// operator new calls its handler and then tries again for as long as the handler returns. Throwing
// bad_alloc ends that loop and hands the failure to the load, which is what the test wants to
// observe.
void exitAlreadyUnderWay() { throw std::bad_alloc(); }

TEST_F(BookFilesTest, EveryAllocationMayFailInALoad)
{
    ClassBook other;
    fill(other, 6, 90);
    writeBook(other, "other.tql", crlf("\x1F" "other class" "\x0F"));
    // The scripted prompter allocates strings for its log, and those allocations would be counted
    // among the ones made to fail. The silent one keeps the count to the load's own work; for the
    // same reason the name is built before the loop.
    SilentPrompter silent;
    BookIo quiet{files, clock, drives, silent};
    const std::string name = dir / "other.tql";
    const int descriptors = tql::testing::openDescriptors();
    bool completed = false;
    for (long k = 0; !completed && k < 5000; ++k) {
        openPrevious();
        // No backup yet: finding its name lists the directory.
        std::filesystem::remove(dir.path() / "other.bkh");
        // Both results are declared outside the inner block so that the failure and the handler
        // are gone before the checks run. The test macros allocate too and must not meet an
        // injected failure.
        int result;
        long failed;
        {
            platform::ScopedNewHandler handler(exitAlreadyUnderWay);
            platform::AllocationFailure failure(k, 1);
            result = loadGradebookByName(quiet, book, name);
            failed = failure.failed();
        }
        SCOPED_TRACE("allocation " + std::to_string(k));
        // Success is allowed although an allocation failed, since part of the work may do without
        // it. What is not allowed is a mixture: the book is wholly the new class or wholly the
        // previous one.
        if (result == 1) {
            EXPECT_EQ(book.bookFile.path, dir / "other.tql");
            EXPECT_EQ(book.roster.count(), 6);
            EXPECT_EQ(book.columnCount(), 90);
            EXPECT_FALSE(book.cipher.isOn());
        } else {
            EXPECT_EQ(result, -1);
            expectPreviousUntouched();
        }
        // Each round moves the failing allocation one further. The first round in which none
        // failed means k has passed the last allocation of the load, so each one before it has had
        // its turn. The limit of 5000 just stops an endless loop, and the check after the loop
        // reports if it was reached.
        completed = failed == 0;
        // The loaded file is open here; one that failed to load is not.
        EXPECT_EQ(dir.hiddenNames(), result == 1 ? ".~lock.other.tql#" : "") << "nothing half-written is left";
        // The lock is let go before the descriptors are counted, so that the file a successful
        // load keeps open is not taken for a leak.
        files.locks().releaseAll();
        EXPECT_EQ(tql::testing::openDescriptors(), descriptors) << "no file is left open";
    }
    EXPECT_TRUE(completed);
}

TEST_F(BookFilesTest, AnswerToSaveFirst)
{
    openPrevious();
    book.cipher.turnOff();
    book.markChanged();
    const std::string before = dir.read("old.tql");
    // The result says whether the operation that asked may go on. Cancel (-1) gives 0; no (0)
    // gives 1 with nothing written; yes (1) gives 1 once the class has been saved, and 0 if the
    // save was turned down.
    EXPECT_EQ(answerSaveFirst(io, book, -1), 0);
    EXPECT_EQ(answerSaveFirst(io, book, 0), 1);
    EXPECT_EQ(dir.read("old.tql"), before);
    EXPECT_EQ(book.changed, 1);

    // Marked as enciphered while the book's cipher is off. The save must also turn the note file
    // back to plain, not just write the gradebook.
    dir.write("old.tqn", "\x1E\x0F");
    EXPECT_EQ(answerSaveFirst(io, book, 1), 1);
    EXPECT_NE(dir.read("old.tql"), before);
    EXPECT_EQ(dir.read("old.tqn"), kFreshNotes);
    EXPECT_EQ(book.changed, 0);
    EXPECT_TRUE(prompter.log.empty()) << "no status messages";

    // Yes, then no to overwriting a file another session saved: the
    // operation stops, and the class is still here to be saved elsewhere.
    dir.write("old.tql", before);
    book.markChanged();
    prompter.yesNo = {0};
    EXPECT_EQ(answerSaveFirst(io, book, 1), 0);
    EXPECT_EQ(prompter.take(), std::vector<std::string>{"ask: File changed on disk since / it was loaded. Overwrite?"});
    EXPECT_EQ(dir.read("old.tql"), before);
    EXPECT_EQ(book.changed, 1);
}

TEST_F(BookFilesTest, SaveReportsOnTheStatusLine)
{
    EXPECT_EQ(saveGradebook(io, book), 1) << "no gradebook yet: nothing to save";
    EXPECT_TRUE(prompter.take().empty());

    openPrevious();
    book.markChanged();
    ASSERT_EQ(saveGradebook(io, book), 1);
    EXPECT_EQ(prompter.take(), (std::vector<std::string>{"status 1: Encrypted and saving file...",
                                                         "status 1: File encrypted and saved."}));
    EXPECT_EQ(dir.read("old.tqn"), kFreshCipheredNotes);

    book.cipher.turnOff();
    book.markChanged();
    ASSERT_EQ(saveGradebook(io, book), 1);
    EXPECT_EQ(prompter.take(), (std::vector<std::string>{"status 1: Saving file...", "status 1: File saved."}));
    EXPECT_EQ(book.changed, 0);
    EXPECT_EQ(dir.read("old.tqn"), kFreshNotes);

    const std::string before = dir.read("old.tql");
    book.markChanged();
    // Lets no write through and fails one, so the save breaks at its first write. The old file
    // must survive whole and the book must stay marked changed, or the user could leave believing
    // the class was saved. Other messages may come between, so just the first and last entries are
    // compared.
    faulty.failWrites({EIO, 0, 1});
    EXPECT_EQ(saveGradebook(io, book), -1);
    faulty.clearFaults();
    auto log = prompter.take();
    EXPECT_EQ(log.front(), "status 1: Saving file...");
    EXPECT_EQ(log.back(), "status 2: FILE ERROR!");
    EXPECT_EQ(book.changed, 1);
    EXPECT_EQ(dir.read("old.tql"), before);
}

TEST_F(BookFilesTest, SaveAsThenSaveWritesTheNewNameWithTheNotes)
{
    openPrevious();
    // The framing bytes and the row header stay readable; just the two texts are enciphered. The
    // helper starts a fresh CipherState for each text and sets no password, so these bytes do not
    // depend on OLDPASS.
    const std::string notes = crlf("\x1E" + enciphered("C") + "\x0F" "\n1 <Stude> \n" + enciphered("abc") + "\x0F");
    dir.write("old.tqn", notes);
    const std::string oldBook = dir.read("old.tql");

    ASSERT_EQ(saveGradebookAs(io, book, dir / "new"), 1);
    // The wording is Save As's own: "Saving file..." even for a protected class, and a capital S
    // in "File Saved." The plain save says it differently, so the texts cannot be shared between
    // the two.
    EXPECT_EQ(prompter.take(), (std::vector<std::string>{"status 1: Saving file...", "status 1: File Saved."}));
    EXPECT_EQ(book.bookFile.path, dir / "new.tql");
    EXPECT_EQ(book.bookFile.notePath, dir / "new.tqn");
    EXPECT_EQ(dir.read("new.tqn"), notes);
    // The same gradebook; only the stamp is new, as for every name bound.
    EXPECT_EQ(afterLines(dir.read("new.tql"), 2), afterLines(oldBook, 2));

    // After Save As the book belongs to the new name. An edit followed by an ordinary save must
    // reach new.tql and leave both old files byte for byte as they were.
    book.roster.putScore(0, 1, "    55");
    book.markChanged();
    ASSERT_EQ(saveGradebook(io, book), 1);
    EXPECT_EQ(dir.read("old.tql"), oldBook);
    EXPECT_NE(dir.read("new.tql"), oldBook);
    EXPECT_EQ(dir.read("old.tqn"), notes);

    // Protection turned off, then saved as: the copied notes follow at once.
    book.cipher.turnOff();
    ASSERT_EQ(saveGradebookAs(io, book, dir / "plain"), 1);
    EXPECT_EQ(dir.read("plain.tqn")[0], '\x1F');
    std::string text;
    ASSERT_EQ(NoteFile(io, book).loadNote(1, note::kStudentLimit, text), 1);
    EXPECT_EQ(text, "abc");
}

TEST_F(BookFilesTest, SaveAsFailures)
{
    openPrevious();
    EXPECT_EQ(saveGradebookAs(io, book, dir / "old"), 0);
    EXPECT_EQ(prompter.take(), std::vector<std::string>{"message: File already exists!"});
    EXPECT_EQ(book.bookFile.path, dir / "old.tql");

    // With the old note file gone there is nothing to copy. The operation fails with a message of
    // its own, because a copy of the gradebook without its notes would have rows pointing at
    // nothing.
    std::filesystem::remove(dir.path() / "old.tqn");
    EXPECT_EQ(saveGradebookAs(io, book, dir / "copy"), 0);
    EXPECT_EQ(prompter.take(), (std::vector<std::string>{"status 1: Saving file...",
                                                         "message: Unable to copy note file.",
                                                         "status 2: FILE ERROR!"}));
}

TEST_F(BookFilesTest, WriteNamesWritesTheRosterAlone)
{
    fill(book, 25);
    writeBook(book, "term1.tql");
    book.markChanged();
    prompter.take();

    ASSERT_EQ(writeNames(io, book, dir / "term2"), 1);
    EXPECT_EQ(prompter.take(), (std::vector<std::string>{"status 1: Writing file...", "status 1: File Written."}));
    EXPECT_EQ(dir.read("term2.tqn"), kFreshNotes);
    // Writing names is an export: the book stays bound to term1 and is still marked changed, so
    // the real class has yet to be saved.
    EXPECT_EQ(book.bookFile.path, dir / "term1.tql");
    EXPECT_EQ(book.changed, 1);

    ClassBook names;
    ASSERT_EQ(loadGradebookByName(io, names, dir / "term2.tql"), 1);
    ASSERT_EQ(names.roster.count(), 25);
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(names.roster.getName(i), book.roster.getName(i));
        EXPECT_EQ(names.roster.getId(i), book.roster.getId(i));
        EXPECT_EQ(names.roster.getSection(i), book.roster.getSection(i));
        EXPECT_EQ(names.roster.getAverage(i), "");
        EXPECT_EQ(names.roster.getGrade(i), "");
        EXPECT_EQ(names.roster.getNoteNumber(i), 0);
        for (int k = 0; k < names.columnCount(); ++k) EXPECT_EQ(names.roster.getScore(i, k), "");
    }
    EXPECT_FALSE(names.cipher.isOn());

    // An existing name is overwritten only when the user says so.
    const std::string before = dir.read("term2.tql");
    // Changes the roster so that a file written again must differ from the one on disk. That is
    // how the test tells a declined overwrite, with equal bytes, from an accepted one.
    book.roster.putNoteNumber(0, 0);
    StudentRecord extra(30);
    extra.setName("Late Comer");
    book.roster.appendRow(extra.bytes());
    prompter.take();
    prompter.yesNo = {0};
    EXPECT_EQ(writeNames(io, book, dir / "TERM2.TQL"), 0);
    EXPECT_EQ(prompter.take(),
              (std::vector<std::string>{"status 1: Writing file...", "ask: File exists! Overwrite?"}));
    EXPECT_EQ(dir.read("term2.tql"), before);
    prompter.yesNo = {1};
    EXPECT_EQ(writeNames(io, book, dir / "TERM2.TQL"), 1);
    EXPECT_NE(dir.read("term2.tql"), before);
    EXPECT_EQ(dir.listing(), ".~lock.term2.tql# term1.tql term1.tqn term2.bkh term2.tql term2.tqn")
        << "term2 is open in `names`";

    EXPECT_EQ(writeNames(io, book, dir / "term3.txt"), 0);
    EXPECT_EQ(prompter.take().back(), "message: File extension must be .TQL!");

    // The first write fails. The result is 0 and no term4.tql stays behind, so a later attempt at
    // the same name does not run into a broken file.
    faulty.failWrites({EIO, 0, 1});
    EXPECT_EQ(writeNames(io, book, dir / "term4"), 0);
    faulty.clearFaults();
    EXPECT_EQ(prompter.take(), (std::vector<std::string>{"status 1: Writing file...",
                                                         "message: A file error has occured",
                                                         "message: Disk error: file NOT written",
                                                         "status 2: FILE ERROR!"}));
    EXPECT_FALSE(dir.has("term4.tql"));
}

// ------------------------------------------------------------------ two sessions

// A second program on the same machine: its own file system (and so its own
// locks), prompter and open gradebook.
struct OtherSession {
    explicit OtherSession(platform::RawFileSystem& raw, const platform::FixedClock& clock, platform::Drives& drives)
        : files(raw), io{files, clock, drives, prompter}
    {
        // The identity goes into this session's lock files and from there into the other session's
        // message, which shows the user and the host up to its first dot, as in bob@school.
        files.locks().setIdentity({200, "bob", "school.example.org", 0});
    }
    platform::FileSystem files;
    files_testing::ScriptedPrompter prompter;
    // Declared after files and prompter because members are built in the order of declaration and
    // io is given both of them.
    BookIo io;
    ClassBook book;
};

class TwoSessionsTest : public BookFilesTest {
protected:
    void SetUp() override
    {
        files.locks().setIdentity({100, "ann", "school.example.org", 0});
        // Stands in for the process table: bob's 200 always runs, ann's 100 runs while annRuns is
        // true. The lambda reads the flag through this at the time of the question, so a test can
        // let ann die later by changing it. Both sessions need the probe, as either may have to
        // judge the other's lock.
        for (platform::FileSystem* fs : {&files, &bob.files})
            fs->locks().setProcessProbe([this](long pid, std::int64_t) { return pid == 200 || (pid == 100 && annRuns); });
        ClassBook b;
        fill(b, 4);
        writeBook(b, "class.tql");
        ClassBook other;
        fill(other, 2);
        writeBook(other, "other.tql");
        prompter.take();
    }
    // Sits on the same fault injector as the first session, so both see one disk and a fault
    // planted there strikes both. It can take base class members by reference because those are
    // built earlier.
    OtherSession bob{faulty, clock, drives};
    bool annRuns = true;
};

TEST_F(TwoSessionsTest, ASecondSessionIsToldWhoHasTheFileAndKeepsWhatItHad)
{
    ASSERT_EQ(loadGradebookByName(io, book, dir / "class.tql"), 1);
    EXPECT_TRUE(dir.has(".~lock.class.tql#"));
    ASSERT_EQ(loadGradebookByName(bob.io, bob.book, dir / "other.tql"), 1);
    bob.prompter.take();

    EXPECT_EQ(loadGradebookByName(bob.io, bob.book, dir / "CLASS"), 0);
    EXPECT_EQ(bob.prompter.take(),
              std::vector<std::string>{"message: File in use by ann@school / since 12/21/2026 10:30a"});
    EXPECT_EQ(bob.book.bookFile.path, dir / "other.tql") << "the previous gradebook stays";
    EXPECT_EQ(bob.book.roster.count(), 2);

    // Neither can a new gradebook or Save As take a name the other has open,
    // and its notes are not touched.
    const std::string annNotes = dir.read("class.tqn");
    // With the gradebook gone, "File already exists!" can no longer be the reason for a refusal.
    // What keeps bob off the name is ann's lock alone.
    std::filesystem::remove(dir.path() / "class.tql");  // New file made, not saved yet
    EXPECT_EQ(newGradebook(bob.io, bob.book, dir / "class", 30), 0);
    EXPECT_EQ(saveGradebookAs(bob.io, bob.book, dir / "class"), 0);
    EXPECT_EQ(bob.prompter.take().size(), 2u);
    EXPECT_EQ(dir.read("class.tqn"), annNotes);
    EXPECT_EQ(bob.book.bookFile.path, dir / "other.tql");
    ASSERT_EQ(writeGradebook(io, book), 1);

    // Ann moves on to a new gradebook: her old one is free.
    ASSERT_EQ(newGradebook(io, book, dir / "fresh", 30), 1);
    ASSERT_EQ(loadGradebookByName(bob.io, bob.book, dir / "class.tql"), 1);
    EXPECT_FALSE(bob.files.locks().holds(dir / "other.tql")) << "bob's previous gradebook is let go";
    EXPECT_EQ(loadGradebookByName(io, book, dir / "class.tql"), 0);
    EXPECT_EQ(prompter.take().back(), "message: File in use by bob@school / since 12/21/2026 10:30a");
}

TEST_F(TwoSessionsTest, ALockWhoseSessionDiedIsTakenOver)
{
    ASSERT_EQ(loadGradebookByName(io, book, dir / "class.tql"), 1);
    annRuns = false;  // killed: the lock file stays behind
    // Drops ann's hold in memory but leaves her lock file on disk, as a killed process would. With
    // the probe saying that 100 no longer runs, bob may take the name. The 8 characters compared
    // below are "200", "bob" and their two line ends.
    files.locks().abandonAll();
    EXPECT_EQ(loadGradebookByName(bob.io, bob.book, dir / "class.tql"), 1);
    EXPECT_TRUE(bob.files.locks().holds(dir / "class.tql"));
    EXPECT_EQ(dir.read(".~lock.class.tql#").substr(0, 8), "200\nbob\n");
}

TEST_F(TwoSessionsTest, AFailedLoadLetsItsLockGo)
{
    dir.write("bad.tql", crlf("400 0 0 0\n"));
    EXPECT_EQ(loadGradebookByName(io, book, dir / "bad.tql"), -1);
    // The -1 is the proof: bob got as far as reading the file and failed on its contents. Had
    // ann's lock remained, he would have been refused with 0.
    EXPECT_EQ(loadGradebookByName(bob.io, bob.book, dir / "bad.tql"), -1);
    EXPECT_EQ(bob.prompter.take(), (std::vector<std::string>{"status 1: Loading file...",
                                                             "message: File Error: Wrong Version!"}));
    EXPECT_FALSE(dir.has(".~lock.bad.tql#"));
}

TEST_F(TwoSessionsTest, WhereNoLockFileCanBeMadeTheGradebookItselfIsLocked)
{
    faulty.makeDirectoryReadOnly(dir.path().string());
    EXPECT_EQ(loadGradebookByName(io, book, dir / "class.tql"), 1);
    EXPECT_EQ(loadGradebookByName(bob.io, bob.book, dir / "class.tql"), 0);
    // The message names nobody because there is no lock file to read a user or a time from. The
    // lock on the gradebook itself shows just that someone has it.
    EXPECT_EQ(bob.prompter.take(), std::vector<std::string>{"message: File in use by another program."});
    faulty.clearFaults();
    EXPECT_FALSE(dir.has(".~lock.class.tql#"));
}

TEST_F(TwoSessionsTest, ASaveThatDiedLeavesNothingForTheNextLoad)
{
    ASSERT_EQ(loadGradebookByName(io, book, dir / "class.tql"), 1);
    const std::string before = dir.read("class.tql");
    // The program dies in the middle of its save: the new file is half-written
    // and nobody removes it.
    book.markChanged();
    // Twelve file calls go through and the rest fail, which has to fall inside the save. The
    // ASSERT below checks that a half-written file really was left; if the save comes to make more
    // or fewer calls before that point, this number must move with it.
    faulty.stopAfter(12);
    saveGradebook(io, book);
    faulty.clearFaults();
    ASSERT_NE(dir.hiddenNames().find(".class.tql."), std::string::npos) << dir.hiddenNames();
    EXPECT_EQ(dir.read("class.tql"), before);
    // Three leftovers to tell apart: one that belongs to this gradebook's notes, one of another
    // gradebook, and one whose name has "x" where the others have a number. Opening class.tql may
    // remove just the first, along with the half-written gradebook.
    dir.write(".class.tqn.77-2~", "notes half-written");
    dir.write(".other.tql.77-1~", "someone else's");
    dir.write(".class.tql.x-1~", "not ours");

    // While ann's lock stands, bob removes nothing: she may be saving.
    EXPECT_EQ(loadGradebookByName(bob.io, bob.book, dir / "class.tql"), 0);
    EXPECT_TRUE(dir.has(".class.tqn.77-2~"));

    annRuns = false;
    files.locks().abandonAll();
    ASSERT_EQ(loadGradebookByName(bob.io, bob.book, dir / "class.tql"), 1);
    EXPECT_EQ(dir.hiddenNames(), ".class.tql.x-1~ .other.tql.77-1~ .~lock.class.tql#");
}

TEST_F(TwoSessionsTest, AnEmptyFileNoRunningProgramHoldsIsNoGradebookForLoadNewOrSaveAs)
{
    ASSERT_EQ(loadGradebookByName(bob.io, bob.book, dir / "other.tql"), 1);
    bob.prompter.take();
    dir.write("copy.tql", "");
    EXPECT_EQ(loadGradebookByName(bob.io, bob.book, dir / "copy.tql"), 0);
    EXPECT_EQ(bob.prompter.take(), std::vector<std::string>{"message: Can't locate file. "});
    // The empty file is not merely refused but removed together with the lock taken to look at it,
    // so the name is free again. Save As and New go further and simply take such a name over.
    EXPECT_FALSE(dir.has("copy.tql"));
    EXPECT_FALSE(dir.has(".~lock.copy.tql#"));
    EXPECT_EQ(bob.book.bookFile.path, dir / "other.tql");

    dir.write("copy.tql", "");
    EXPECT_EQ(saveGradebookAs(bob.io, bob.book, dir / "copy"), 1);
    EXPECT_EQ(bob.prompter.take().back(), "status 1: File Saved.");
    ClassBook copy;
    ASSERT_EQ(loadGradebookByName(io, copy, dir / "copy.tql"), 0) << "bob has it now";
    dir.write("fresh.tql", "");
    EXPECT_EQ(newGradebook(bob.io, bob.book, dir / "fresh", 30), 1);

    // Empty while a program that runs holds its name: it is making it right now.
    ASSERT_EQ(newGradebook(io, book, dir / "held", 30), 1);
    // The same empty file as before, but now ann's lock is held by a process that runs. It must be
    // neither removed nor taken, since she may be about to fill it.
    dir.write("held.tql", "");
    prompter.take();
    EXPECT_EQ(newGradebook(bob.io, bob.book, dir / "held", 30), 0);
    EXPECT_EQ(bob.prompter.take(), std::vector<std::string>{"message: File in use by ann@school / since 12/21/2026 10:30a"});
    EXPECT_TRUE(dir.has("held.tql"));
}

TEST_F(TwoSessionsTest, AGradebookAnUnfinishedSaveEmptiedIsPutBackNotTakenForAnEmptyFile)
{
    const std::string whole = dir.read("class.tql");
    std::filesystem::create_hard_link(dir / "class.tql", dir / "also.tql");  // written in place
    {
        // Because of the second link the file is emptied and rewritten in place, not replaced by a
        // new one. Discarding before the first write leaves it at zero length, which looks just
        // like an abandoned empty file. The content must come back before that judgement is made,
        // or New would take over a real gradebook.
        auto file = files.openReplacement(dir / "class.tql");
        ASSERT_TRUE(file);
        file->discard();  // killed before its first byte
    }
    ASSERT_EQ(dir.read("class.tql"), "");
    EXPECT_EQ(newGradebook(bob.io, bob.book, dir / "class", 30), 0);
    EXPECT_EQ(bob.prompter.take(), (std::vector<std::string>{
                                       "message: The last save did not finish: / the file before it is put back.",
                                       "message: File already exists!"}));
    EXPECT_EQ(dir.read("class.tql"), whole);
    EXPECT_FALSE(dir.has(".~lock.class.tql#"));
}

TEST_F(TwoSessionsTest, ASaveAsKilledAnywhereLeavesNothingTheNextSaveAsOfTheNameStumblesOn)
{
    bool completed = false;
    for (long k = 0; !completed && k < 400; ++k) {
        SCOPED_TRACE("killed after " + std::to_string(k) + " file calls");
        // Puts the directory back as it was before the Save As, including locks left by the
        // previous round. The kill in this round then meets the same sequence of calls, one call
        // further on.
        for (const char* name : {"new.tql", "new.tqn", ".~lock.new.tql#", ".~lock.class.tql#"})
            std::filesystem::remove(dir.path() / name);
        annRuns = true;
        ClassBook killed;
        ASSERT_EQ(loadGradebookByName(io, killed, dir / "class.tql"), 1);
        faulty.stopAfter(k);
        // stopped() has to be asked before clearFaults(). The round counts as complete when Save
        // As succeeded and the stopping point was not reached.
        completed = saveGradebookAs(io, killed, dir / "new") == 1 && !faulty.stopped();
        faulty.clearFaults();
        annRuns = false;
        files.locks().abandonAll();

        ClassBook next;
        ASSERT_EQ(loadGradebookByName(bob.io, next, dir / "class.tql"), 1);
        bob.prompter.take();
        int again = saveGradebookAs(bob.io, next, dir / "new");
        auto told = bob.prompter.take();
        if (again != 1 && dir.has(".~lock.new.tql#") && dir.read(".~lock.new.tql#").empty()) {
            // Killed while it wrote its lock: in use until the lock is a few seconds old.
            EXPECT_EQ(told, std::vector<std::string>{"message: File in use by another program."});
            // An empty lock file holds no process number to ask about, so its age decides. Setting
            // its time back by 24 * 3650 hours, about ten years, spares the test the wait; the
            // retry must then get past it.
            std::filesystem::last_write_time(dir.path() / ".~lock.new.tql#",
                                             std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 3650));
            again = saveGradebookAs(bob.io, next, dir / "new");
            told = bob.prompter.take();
        }
        if (again != 1) {
            // Only a whole gradebook keeps the name.
            EXPECT_EQ(told, std::vector<std::string>{"message: File already exists!"});
            EXPECT_TRUE(completed || dir.read("new.tql").size() > 0);
        }
        // Whichever way the round went, the name now holds a whole class: ann's finished save or
        // bob's second attempt. Loading it and counting four students checks both.
        ClassBook saved;
        ASSERT_EQ(loadGradebookByName(bob.io, saved, dir / "new.tql"), 1);
        EXPECT_EQ(saved.roster.count(), 4);
        // Bob's process always runs in this fixture, so a lock he kept would turn ann away at the
        // start of the next round.
        bob.files.locks().releaseAll();
    }
    EXPECT_TRUE(completed);
}

TEST_F(BookFilesTest, AReadOnlyFileSystemIsNoDiskError)
{
    testing::ScriptedDiskHook hook;
    files.setCriticalErrorHook(&hook);
    dir.write("class.tql", "x");
    faulty.makeFileSystemReadOnly();
    EXPECT_EQ(bindFileName(io, book, false, dir / "class.tql"), 0);
    faulty.clearFaults();
    // The hook is local to the test while files belongs to the fixture and outlives it, so the
    // pointer is taken back before the hook is destroyed.
    files.setCriticalErrorHook(nullptr);
    EXPECT_EQ(prompter.take(), std::vector<std::string>{"message: Can't access file. "});
    EXPECT_TRUE(hook.seen.empty()) << "no disk-error box before it";
}

TEST_F(BookFilesTest, WriteNamesRefusesTheOpenGradebooksOwnFile)
{
    openPrevious();
    const std::string gradebook = dir.read("old.tql");
    const std::string notes = dir.read("old.tqn");
    // A second name for the same file. The refusal must rest on which file a name leads to, since
    // comparing the texts would let the alias overwrite the open gradebook.
    std::filesystem::create_symlink(dir / "old.tql", dir / "alias.tql");
    for (const std::string& name : {dir / "OLD", dir / "old.tql", dir / "alias"}) {
        SCOPED_TRACE(name);
        // A yes stands ready to show that no question is asked: an overwrite prompt would use it
        // up and go ahead. It is cleared after each name because a correct refusal leaves it in
        // the queue.
        prompter.yesNo = {1};
        EXPECT_EQ(writeNames(io, book, name), 0);
        EXPECT_EQ(prompter.take(), (std::vector<std::string>{"status 1: Writing file...",
                                                             "message: That is the open gradebook. / Names NOT written."}));
        prompter.yesNo.clear();
    }
    EXPECT_EQ(dir.read("old.tql"), gradebook);
    EXPECT_EQ(dir.read("old.tqn"), notes);
}

TEST_F(BookFilesTest, SaveAsStoppedAnywhereNeverLeavesTheNewGradebookWithoutItsNotes)
{
    const std::string notes = crlf("\x1E" + enciphered("C") + "\x0F" "\n1 <Stude> \n" + enciphered("abc") + "\x0F");
    bool completed = false;
    for (long k = 0; !completed && k < 400; ++k) {
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directory(dir.path());
        // The directory has just been wiped, so locks remembered from the last round no longer
        // have their files. They are released before the book is built anew under the same names.
        files.locks().releaseAll();
        book = ClassBook{};
        openPrevious();
        dir.write("old.tqn", notes);
        const std::string oldBook = dir.read("old.tql");
        const long injected = faulty.injectedFailures();
        faulty.stopAfter(k);  // the program is killed at the k-th file call
        const int result = saveGradebookAs(io, book, dir / "new");
        faulty.clearFaults();
        // A result of 1 alone would not do, since Save As might succeed in spite of a failed call
        // it can do without. The loop ends at the first round in which no failure was injected,
        // seen by comparing the running count with the one taken before.
        completed = result == 1 && faulty.injectedFailures() == injected;
        SCOPED_TRACE("stopped after " + std::to_string(k) + " calls");
        // (An empty new.tql is the probe that proves the name can be made.)
        if (!dir.read("new.tql").empty()) {
            EXPECT_EQ(dir.read("new.tqn"), notes) << "the new gradebook is never without its notes";
        }
        EXPECT_EQ(dir.read("old.tql"), oldBook);
        EXPECT_EQ(dir.read("old.tqn"), notes);
    }
    EXPECT_TRUE(completed);
    files.locks().releaseAll();
}

TEST_F(BookFilesTest, SaveAsThatCannotCopyTheNotesKeepsTheOldNames)
{
    openPrevious();
    faulty.failReads({EIO, 0, 1});  // the first read is the old notes' copy
    EXPECT_EQ(saveGradebookAs(io, book, dir / "new"), 0);
    faulty.clearFaults();
    EXPECT_EQ(prompter.take(), (std::vector<std::string>{"status 1: Saving file...", "message: Unable to copy note file.",
                                                         "status 2: FILE ERROR!"}));
    EXPECT_EQ(book.bookFile.path, dir / "old.tql");
    // The failure comes after the new name was locked and tried out. The trial file, the partial
    // notes and the lock must be cleared away again, so that the same name can be used for another
    // attempt.
    EXPECT_FALSE(dir.has("new.tql"));
    EXPECT_FALSE(dir.has("new.tqn"));
    EXPECT_FALSE(dir.has(".~lock.new.tql#"));
}

TEST_F(BookFilesTest, AProtectedSaveEnciphersTheBackupsOrRemovesThem)
{
    ClassBook plain;
    fill(plain, 5);
    writeBook(plain, "class.tql", crlf("\x1F" "class text" "\x0F" "\n1 <Stude> \nfirst note\x0F"));
    ASSERT_EQ(loadGradebookByName(io, book, dir / "class.tql"), 1);
    ASSERT_NE(dir.read("class.bkh").find("Student 03"), std::string::npos) << "a plain backup to begin with";
    book.cipher.turnOn("SECRET");
    book.markChanged();
    prompter.take();
    ASSERT_EQ(saveGradebook(io, book), 1);
    EXPECT_EQ(prompter.take(), (std::vector<std::string>{"status 1: Encrypted and saving file...",
                                                         "status 1: File encrypted and saved."}));
    for (const char* backup : {"class.bkh", "class.bkn", "class.tql", "class.tqn"}) {
        SCOPED_TRACE(backup);
        const std::string bytes = dir.read(backup);
        EXPECT_EQ(bytes.find("Student 03"), std::string::npos);
        EXPECT_EQ(bytes.find("class text"), std::string::npos);
        EXPECT_EQ(bytes.find("first note"), std::string::npos);
    }
    // The same content, under the password.
    ClassBook fromBackup;
    // Read directly rather than by name: binding accepts nothing but the .TQL extension and would
    // refuse a .bkh file.
    fromBackup.bookFile.path = dir / "class.bkh";
    prompter.passwords = {"SECRET"};
    ASSERT_EQ(readGradebook(io, fromBackup), 1);
    EXPECT_EQ(fromBackup.roster.count(), 5);
    EXPECT_EQ(fromBackup.roster.getName(3), "Student 03");
    EXPECT_EQ(dir.read("class.bkn")[0], '\x1E');

    // A backup that cannot be read as a gradebook is removed instead.
    dir.write("class.bkh", "not a gradebook");
    dir.write("class.bkn", crlf("\x1F" "plain" "\x0F"));
    book.markChanged();
    prompter.take();
    ASSERT_EQ(saveGradebook(io, book), 1);
    EXPECT_EQ(prompter.take().back(), "status 0: Backups in the clear removed.");
    EXPECT_FALSE(dir.has("class.bkh"));
    EXPECT_EQ(dir.read("class.bkn")[0], '\x1E');

    // The cipher flag read as the loader reads it, however many digits it
    // has: set, the backup counts as enciphered and stays as it is.
    const std::string flagged = "300 5 100000000000000000000000 7\r\nnot read\r\n";
    dir.write("class.bkh", flagged);
    book.markChanged();
    ASSERT_EQ(saveGradebook(io, book), 1);
    EXPECT_EQ(dir.read("class.bkh"), flagged);
    files.locks().releaseAll();
}

// Whatever part of the first protected save a kill leaves undone, the class is
// never readable beside its enciphered gradebook once it has been opened again
// (with its password, and left without a save): not in the notes, not in a backup.
TEST_F(BookFilesTest, AKillDuringTheProtectSaveLeavesNothingPlainOnceReopened)
{
    const std::string plainNotes = crlf("\x1F" "class text" "\x0F" "\n1 <Stude> \nfirst note\x0F");
    // Judges a file by its name's ending: .tqn and .bkn by their first byte, gradebooks by whether
    // a student's name can be found. An empty note file does not count as enciphered, which is why
    // the later check asks first whether the file exists.
    auto enciphered = [&](const char* name) {
        const std::string bytes = dir.read(name);
        if (std::string(name).ends_with("n")) return !bytes.empty() && bytes[0] == '\x1E';
        return bytes.find("Student 03") == std::string::npos;
    };
    bool completed = false;
    for (long k = 0; !completed && k < 400; ++k) {
        SCOPED_TRACE("stopped after " + std::to_string(k) + " calls");
        for (const char* name : {"class.bkh", "class.bkn"}) std::filesystem::remove(dir.path() / name);
        ClassBook plain;
        fill(plain, 5);
        writeBook(plain, "class.tql", plainNotes);
        ClassBook open;
        ASSERT_EQ(loadGradebookByName(io, open, dir / "class.tql"), 1);
        open.cipher.turnOn("SECRET");
        open.markChanged();
        const long injected = faulty.injectedFailures();
        faulty.stopAfter(k);
        const int result = saveGradebook(io, open);
        faulty.clearFaults();
        completed = result == 1 && faulty.injectedFailures() == injected;
        files.locks().releaseAll();
        // The kill came before the protected gradebook took the place of the plain one. The class
        // is then still unprotected as a whole, and there is no promise to check in this round.
        if (!enciphered("class.tql")) continue;
        EXPECT_TRUE(enciphered("class.tqn")) << "the notes are enciphered before the gradebook is";

        ClassBook again;
        prompter.passwords = {"SECRET"};
        // Opening alone must finish what the kill cut short, as no save follows. The locks are
        // released first because the killed session's hold would otherwise still be in this
        // process.
        ASSERT_EQ(loadGradebookByName(io, again, dir / "class.tql"), 1);
        files.locks().releaseAll();
        for (const char* name : {"class.tqn", "class.bkh", "class.bkn"})
            EXPECT_TRUE(!dir.has(name) || enciphered(name)) << name;
        std::string text;
        EXPECT_EQ(NoteFile(io, again).loadNote(1, 8192, text), 1);
        EXPECT_EQ(text, "first note");
    }
    EXPECT_TRUE(completed);
    prompter.take();
}

TEST_F(BookFilesTest, CopiesAreAsPrivateAsTheirSource)
{
    ClassBook plain;
    fill(plain, 3);
    writeBook(plain, "class.tql", crlf("\x1F" "class text" "\x0F"));
    // The two modes differ so that each copy can be traced to its own source: the .bkh must take
    // 0600 from the gradebook and the .bkn 0640 from the notes.
    std::filesystem::permissions(dir.path() / "class.tql", std::filesystem::perms(0600));
    std::filesystem::permissions(dir.path() / "class.tqn", std::filesystem::perms(0640));
    ASSERT_EQ(loadGradebookByName(io, book, dir / "class.tql"), 1);
    auto mode = [&](const char* name) {
        return static_cast<unsigned>(std::filesystem::status(dir.path() / name).permissions()) & 0777u;
    };
    EXPECT_EQ(mode("class.bkh"), 0600u);
    book.cipher.turnOn("SECRET");
    ASSERT_EQ(saveGradebook(io, book), 1);  // the notes are rewritten: class.bkn made
    EXPECT_EQ(mode("class.bkn"), 0640u);
    ASSERT_EQ(saveGradebookAs(io, book, dir / "copy"), 1);
    EXPECT_EQ(mode("copy.tql"), 0600u) << "Save As keeps the class as private as it was";

    // Rescue files in a shared directory are the user's alone.
    const std::string tmp = dir / "tmp";
    std::filesystem::create_directory(tmp);
    // Opened up to others on purpose. A rescue that copied the mode of its source would give 0644;
    // the 0600 expected below must come from the rescue itself.
    std::filesystem::permissions(dir.path() / "copy.tqn", std::filesystem::perms(0644));
    book.markChanged();
    ASSERT_EQ(rescueSave(io, book, tmp), 1);
    EXPECT_EQ(mode("tmp/save0.tql"), 0600u);
    EXPECT_EQ(mode("tmp/save0.tqn"), 0600u);
    files.locks().releaseAll();
}

TEST_F(BookFilesTest, RescueSavesTakeNamesOfTheirOwn)
{
    SilentPrompter silent;
    BookIo nobody{files, clock, drives, silent};
    const std::string tmp = dir / "tmp";
    std::filesystem::create_directory(tmp);

    // Nothing open: nothing written.
    EXPECT_EQ(rescueSave(nobody, book, tmp), 0);
    EXPECT_TRUE(std::filesystem::is_empty(tmp));

    fill(book, 5);
    book.cipher.turnOn("SECRET");
    writeBook(book, "class.tql");
    book.markChanged();
    // No save0.$$$ lies beside it, so a rescue that looked at reservations alone would choose
    // save0 and overwrite it. The existing gradebook must also count as taken, which moves the
    // first rescue on to save1.
    dir.write("tmp/save0.tql", "someone else's");  // taken, though its reservation is gone

    EXPECT_EQ(rescueSave(nobody, book, tmp), 1);
    EXPECT_EQ(book.bookFile.path, tmp + "/save1.tql");
    book.markChanged();
    // The trailing slash must not be doubled in the path. The first rescue bound the book to
    // save1, so this one starts from there, takes save2 and lets the lock on save1 go, as the
    // listing shows.
    EXPECT_EQ(rescueSave(io, book, tmp + "/"), 1);
    EXPECT_EQ(prompter.take(), std::vector<std::string>{"message: File Saved as SAVExxxx.TQL"});
    EXPECT_EQ(book.bookFile.path, tmp + "/save2.tql");
    EXPECT_EQ(files_testing::TestDirectory::listingOf(tmp),
              ".~lock.save2.tql# save0.tql save1.$$$ save1.tql save1.tqn save2.$$$ save2.tql save2.tqn");
    EXPECT_EQ(dir.read("tmp/save0.tql"), "someone else's");

    ClassBook rescued;
    prompter.passwords = {"SECRET"};
    ASSERT_EQ(loadGradebookByName(io, rescued, tmp + "/save1.tql"), 1);
    EXPECT_EQ(rescued.roster.count(), 5);
    EXPECT_TRUE(rescued.cipher.isOn());
}

TEST_F(BookFilesTest, NoRescueWithoutAClassOrWithoutAChange)
{
    const std::string tmp = dir / "tmp";
    std::filesystem::create_directory(tmp);
    // As at start-up: a class marked changed, bound to no file.
    fill(book, 2);
    EXPECT_EQ(rescueSave(io, book, tmp), 0) << "the opening screen";
    EXPECT_EQ(loadGradebookByName(io, book, dir / "missing.tql"), 0);
    prompter.take();
    EXPECT_EQ(rescueSave(io, book, tmp), 0) << "after Can't locate file.";
    writeBook(book, "class.tql");
    ASSERT_EQ(loadGradebookByName(io, book, dir / "class.tql"), 1);
    prompter.take();
    EXPECT_EQ(rescueSave(io, book, tmp), 0) << "a class loaded and not changed";
    EXPECT_TRUE(prompter.take().empty());
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
    EXPECT_EQ(dir.listing(), ".~lock.class.tql# class.bkh class.tql class.tqn tmp");

    // The sole difference from the call just above, which returned 0. A rescue needs both a bound
    // file and a change, and this supplies the second.
    book.markChanged();
    EXPECT_EQ(rescueSave(io, book, tmp), 1);
    EXPECT_EQ(prompter.take(), std::vector<std::string>{"message: File Saved as SAVExxxx.TQL"});
    files.locks().releaseAll();
}

TEST_F(BookFilesTest, RescueKeepsTheNotesTheRowsPointTo)
{
    openPrevious();
    const std::string notes = crlf("\x1E" + enciphered("C") + "\x0F" "\n1 <Stude> \n" + enciphered("abc") + "\x0F");
    dir.write("old.tqn", notes);
    const std::string tmp = dir / "tmp";
    std::filesystem::create_directory(tmp);
    SilentPrompter silent;
    BookIo nobody{files, clock, drives, silent};
    book.markChanged();
    ASSERT_EQ(rescueSave(nobody, book, tmp), 1);
    EXPECT_EQ(book.bookFile.path, tmp + "/save0.tql");
    // The copy is compared byte for byte: notes already in enciphered form go over as they are,
    // and the original stays where it was.
    EXPECT_EQ(dir.read("tmp/save0.tqn"), notes);
    EXPECT_EQ(dir.read("old.tqn"), notes);
}

TEST_F(BookFilesTest, RescueFallsBackToTheCurrentDirectory)
{
    fill(book, 2);
    writeBook(book, "class.tql");
    struct InDirectory {
        explicit InDirectory(const std::filesystem::path& to) : back(std::filesystem::current_path())
        {
            std::filesystem::current_path(to);
        }
        // Runs at the end of the test body even if a check returns early, so later tests get their
        // working directory back. It also comes before the fixture goes, so the process does not
        // stay in a directory that is about to be removed.
        ~InDirectory() { std::filesystem::current_path(back); }
        std::filesystem::path back;
    } inTestDirectory(dir.path());
    faulty.makeDirectoryReadOnly(dir / "tmp");
    std::filesystem::create_directory(dir / "tmp");

    // Three temporary directories that cannot be used: none given, one that does not exist, one
    // that takes no files. Each rescue falls back to the current directory, and the numbers run on
    // from save0 to save2 because the earlier files are still there.
    for (const std::string& tmp : {std::string(), dir / "no-such-dir", dir / "tmp"}) {
        book.markChanged();
        rescueSave(io, book, tmp);
    }
    EXPECT_EQ(prompter.take(), std::vector<std::string>(3, "message: File Saved as SAVExxxx.TQL"));
    EXPECT_EQ(book.bookFile.path, "save2.tql");
    EXPECT_TRUE(dir.has("save0.tql") && dir.has("save1.tql") && dir.has("save2.tql"));

    // A rescue that cannot be written says so.
    book.markChanged();
    faulty.failWrites({EIO, 0, faulty.kForever});
    // The result is 1 here too, so it does not tell whether the file was written. The user learns
    // of the failure from the last message.
    EXPECT_EQ(rescueSave(io, book, ""), 1);
    faulty.clearFaults();
    EXPECT_EQ(prompter.take().back(), "message: FILE ERROR!");
}

}  // namespace
}  // namespace tql::core
