/*
 * Runs NoteFile against real files in a test directory and compares them byte for byte with the
 * expected layout. A test writes class.tqn, calls an operation, then checks its result, the note
 * file, the backup and the prompts shown. The operations share one ClassBook: its roster holds the
 * students' note numbers, its cipher decides the form of the texts on disk, and its changed flag
 * tells whether the gradebook still has to be saved. Later tests fail chosen writes, syncs,
 * renames and allocations to show that the note file is changed completely or not at all.
 */
#include <cerrno>
#include <filesystem>
#include <functional>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "book_files_fixture.hpp"
#include "core/note_file.hpp"
#include "core/student_record.hpp"
#include "platform/allocation.hpp"

namespace tql::core {
namespace {

using files_testing::crlf;
using files_testing::enciphered;

// The first byte of a note file tells whether its texts are plain or enciphered. kSep ends each
// text, the class note's included.
const std::string kPlain = "\x1F";
const std::string kCiphered = "\x1E";
const std::string kSep = "\x0F";

TEST(NoteLabel, MadeFromTheFirstFivePositionsOfTheName)
{
    struct Case {
        const char* name;
        const char* label;
    };
    // A letter or digit stays, a blank becomes '_', and other characters and positions past the
    // end of the name become '#'. "O'Neil, Pat" gives O, #, N, e, i, and "Al" gives its two
    // letters and three fillers. The byte 0x82 takes one position and does not count as a letter.
    for (const Case& c : std::vector<Case>{
             {"Al Smith", "<Al_Sm>"},
             {"O'Neil, Pat", "<O#Nei>"},
             {"Al", "<Al###>"},
             {"", "<#####>"},
             {"\x82tienne 9", "<#tien>"},
             {"12 34567", "<12_34>"},
         })
        EXPECT_EQ(noteLabel(c.name), c.label) << c.name;
}

// Gives each test a book with no students and the paths of its files. The files themselves do not
// exist until a test writes them.
class NoteFileTest : public files_testing::BookFilesTest {
protected:
    void SetUp() override
    {
        book.bookFile.path = dir / "class.tql";
        book.bookFile.notePath = dir / "class.tqn";
        // The width must match the StudentRecord(30) rows that addStudent appends.
        book.roster.reset(30);
        book.changed = 0;
    }

    // The note file as a text: what the test gives is written with CR LF.
    void writeNotes(const std::string& text) { dir.write("class.tqn", crlf(text)); }
    // Returns the bytes as they are on disk, CR LF included, so expected texts have to go through
    // crlf() before they are compared.
    std::string notes() const { return dir.read("class.tqn"); }
    std::string backup() const { return dir.read("class.bkn"); }

    // Each call makes a new NoteFile on the same io and book, so a later load shows what reached
    // the disk and not what an object remembered.
    NoteFile noteFile() { return NoteFile(io, book); }

    std::string load(int number, std::size_t capacity = note::kStudentLimit)
    {
        std::string text;
        // A result other than 1 marks the test as failed but does not stop it; the caller still
        // gets whatever text was set.
        EXPECT_EQ(noteFile().loadNote(number, capacity, text), 1) << "note " << number;
        return text;
    }
    // The note file's part of saving a note (saveNote also saves the gradebook).
    int save(int number, const std::string& text, const std::string& label = "<Al_Sm>")
    {
        // Note 0 is the class note: it has no student label and its own, separate size limit. For
        // every other number the label goes into the header line.
        return noteFile().writeNote(number, number == 0 ? " " : label, text,
                                    number == 0 ? note::kClassLimit : note::kStudentLimit);
    }
    void addStudent(const char* name, int noteNumber)
    {
        StudentRecord r(30);
        r.setName(name);
        r.setNoteNumber(noteNumber);
        book.roster.appendRow(r.bytes());
    }
};

// Follows the layout through adding, reading and replacing. The class text comes straight after
// the marker and has no header; a student's note has a line with number and label, then its text.
TEST_F(NoteFileTest, SavedNotesKeepTheLayoutAndLoadBack)
{
    writeNotes(emptyNoteFile(false));
    ASSERT_EQ(save(1, "First line\nsecond"), 1);
    ASSERT_EQ(save(2, "Bo's note", "<Bo###>"), 1);
    ASSERT_EQ(save(0, "Class text"), 1);
    const std::string before = crlf(kPlain + "Class text" + kSep + "\n1 <Al_Sm> \nFirst line\nsecond" + kSep +
                                    "\n2 <Bo###> \nBo's note" + kSep);
    // The class note was saved last and still stands first, so its place in the file does not
    // depend on the order of saving.
    EXPECT_EQ(notes(), before);
    EXPECT_EQ(load(0), "Class text");
    EXPECT_EQ(load(1), "First line\nsecond");
    EXPECT_EQ(load(2), "Bo's note");

    ASSERT_EQ(save(1, "Replaced"), 1);
    // A replaced note keeps its position, and the notes behind it move up to fit the shorter text.
    EXPECT_EQ(notes(), crlf(kPlain + "Class text" + kSep + "\n1 <Al_Sm> \nReplaced" + kSep +
                            "\n2 <Bo###> \nBo's note" + kSep));
    EXPECT_EQ(backup(), before) << "the backup holds the file as it was before the last change";
    EXPECT_TRUE(prompter.log.empty());
}

TEST_F(NoteFileTest, SavingANoteSavesTheGradebookWithTheNoteNumber)
{
    writeNotes(emptyNoteFile(false));
    addStudent("Al Smith", 0);
    // The row gets its number in memory before the save. saveNote is handed the number and the
    // label, not the row, so it relies on the caller for this link.
    book.roster.putNoteNumber(0, 1);
    book.markChanged();
    ASSERT_EQ(noteFile().saveNote(1, "<Al_Sm>", "text", note::kStudentLimit), 1);
    EXPECT_EQ(book.changed, 0);
    // A save like Save, which says so.
    EXPECT_EQ(prompter.take(), (std::vector<std::string>{"status 1: Saving file...", "status 1: File saved."}));

    // Reading into a second book proves that the number came from the gradebook file and not from
    // the roster in memory.
    ClassBook loaded;
    loaded.bookFile = book.bookFile;
    ASSERT_EQ(readGradebook(io, loaded), 1);
    EXPECT_EQ(loaded.roster.getNoteNumber(0), 1);
    EXPECT_EQ(load(1), "text");
}

TEST_F(NoteFileTest, GradebookThatCannotBeSavedAfterTheNoteIsReportedAndStaysChanged)
{
    writeNotes(emptyNoteFile(false));
    addStudent("Al Smith", 1);
    book.markChanged();
    // No gradebook file can take the place of a directory.
    std::filesystem::create_directory(dir.path() / "class.tql");
    // The result speaks for the note alone: it is 1 because the note was written, although the
    // gradebook was not. The changed flag stays set, so the gradebook still counts as unsaved.
    EXPECT_EQ(noteFile().saveNote(1, "<Al_Sm>", "text", note::kStudentLimit), 1);
    EXPECT_EQ(load(1), "text");
    EXPECT_EQ(book.changed, 1);
    const std::vector<std::string> shown = prompter.take();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "status 2: FILE ERROR!");
}

TEST_F(NoteFileTest, DeletingANoteSavesTheGradebookWithTheRowCleared)
{
    writeNotes(kPlain + kSep + "\n1 <Al_Sm> \ntext" + kSep);
    // The row already holds 0, as it does once the caller has cleared it; the call under test only
    // has to write it out.
    addStudent("Al Smith", 0);
    book.markChanged();
    ASSERT_EQ(noteFile().deleteNoteAndSave(1), 1);
    // Deleting keeps the entry and its text and turns the number in the header into 0. The blank
    // after the label goes too.
    EXPECT_EQ(notes(), crlf(kPlain + kSep + "\n0 <Al_Sm>\ntext" + kSep));
    EXPECT_EQ(book.changed, 0);
    EXPECT_EQ(prompter.take(), (std::vector<std::string>{"status 1: Saving file...", "status 1: File saved."}));
    ClassBook loaded;
    loaded.bookFile = book.bookFile;
    ASSERT_EQ(readGradebook(io, loaded), 1);
    EXPECT_EQ(loaded.roster.getNoteNumber(0), 0);

    // A note that cannot be deleted saves nothing.
    std::filesystem::remove(dir.path() / "class.tql");
    book.markChanged();
    // The fields are the error, how many calls to let through, and how many to fail. Here the
    // backup's rename succeeds and the next one fails.
    faulty.failRenames({EIO, 1, 1});
    EXPECT_EQ(noteFile().deleteNoteAndSave(2), -1);
    faulty.clearFaults();
    // The gradebook is written only after the note file was changed, so the failed delete leaves
    // no class.tql and the changed flag stays at 1.
    EXPECT_FALSE(dir.has("class.tql"));
    EXPECT_EQ(book.changed, 1);
}

TEST_F(NoteFileTest, NumbersInTheFileIncludeOrphanedNotes)
{
    // Note 2 is in the file, but no row points to it any more (its student
    // went while the file could not be rewritten); note 0 is a deleted one's.
    addStudent("Al", 1);
    addStudent("Bo", 0);
    writeNotes(kPlain + "C" + kSep + "\n1 <Al###> \nA" + kSep + "\n2 <Gone#> \nnot Bo's" + kSep +
               "\n0 <Old##>\nx" + kSep);
    // An empty optional means that the file could not be read, which differs from a file that
    // holds no numbered notes.
    const std::optional<std::vector<int>> inFile = noteFile().noteNumbersInFile();
    ASSERT_TRUE(inFile);
    EXPECT_EQ(*inFile, (std::vector<int>{1, 2}));
    // Taking 2 from the rows alone would hand Bo the number of the orphaned note, and its text
    // would then appear as his. With the numbers from the file added, 1 and 2 are both taken and 3
    // is the first free one.
    EXPECT_EQ(book.roster.lowestFreeNoteNumber(), 2) << "the rows alone";
    EXPECT_EQ(book.roster.lowestFreeNoteNumber(*inFile), 3);

    std::filesystem::remove(dir.path() / "class.tqn");
    EXPECT_FALSE(noteFile().noteNumbersInFile());
}

TEST_F(NoteFileTest, NumbersAreMatchedWhole)
{
    // The numbers share their first digits on purpose: a comparison of prefixes would find 30 when
    // asked for 3 or 300, and 44 when asked for 4.
    writeNotes(kPlain + "C" + kSep + "\n30 <a> \nthirty" + kSep + "\n300 <b> \nthree hundred" + kSep +
               "\n44 <c> \nforty-four" + kSep + "\n3 <d> \nthree" + kSep);
    ASSERT_EQ(save(300, "new 300"), 1);
    ASSERT_EQ(save(3, "new 3"), 1);
    EXPECT_EQ(notes(), crlf(kPlain + "C" + kSep + "\n30 <a> \nthirty" + kSep + "\n300 <b> \nnew 300" + kSep +
                            "\n44 <c> \nforty-four" + kSep + "\n3 <d> \nnew 3" + kSep));
    EXPECT_EQ(load(44), "forty-four");
    EXPECT_EQ(load(30), "thirty");

    // The old content makes it visible that a failed load empties the text. The result is -1 for a
    // number that is not in the file; 0 is kept for a file that could not be opened.
    std::string text = "stale";
    EXPECT_EQ(noteFile().loadNote(4, note::kStudentLimit, text), -1);
    EXPECT_EQ(text, "");
    EXPECT_EQ(prompter.take(), std::vector<std::string>{"message: Error: Can't load note."});

    // A number of more than seven digits is read as its first seven, and
    // written again so.
    writeNotes(kPlain + "C" + kSep + "\n12345678901 <e> \nlong" + kSep);
    EXPECT_EQ(load(1234567), "long");
    ASSERT_EQ(save(3, "three"), 1);
    EXPECT_EQ(notes(), crlf(kPlain + "C" + kSep + "\n1234567 <e> \nlong" + kSep + "\n3 <Al_Sm> \nthree" + kSep));
}

TEST_F(NoteFileTest, NoteIsAppendedToAFileHoldingOnlyTheClassNote)
{
    // The second start lacks the final separator. The save has to add it before the new header, or
    // the header would become part of the class text; both starts therefore end in the same file.
    for (const std::string& start : {kPlain + "Class" + kSep, kPlain + "Class"}) {
        writeNotes(start);
        ASSERT_EQ(save(1, "Hi"), 1);
        EXPECT_EQ(notes(), crlf(kPlain + "Class" + kSep + "\n1 <Al_Sm> \nHi" + kSep));
    }
}

TEST_F(NoteFileTest, DeletedNumberIsGivenAgainAndTheNewNoteFollowsTheOrphan)
{
    addStudent("Al", 1);
    addStudent("Bo", 2);
    addStudent("Cy", 3);
    addStudent("Di", 0);
    writeNotes(kPlain + "C" + kSep + "\n1 <Al###> \nA" + kSep + "\n3 <Cy###> \nold C" + kSep +
               "\n2 <Bo###> \nB" + kSep);

    // deleteNote is about the file only, so the row is cleared in a step of its own below.
    ASSERT_EQ(noteFile().deleteNote(3), 1);
    book.roster.putNoteNumber(2, 0);
    // The delete writes all the headers without the blank after the label, not just the deleted
    // one; the save further down puts it back in all of them.
    EXPECT_EQ(notes(), crlf(kPlain + "C" + kSep + "\n1 <Al###>\nA" + kSep + "\n0 <Cy###>\nold C" + kSep +
                            "\n2 <Bo###>\nB" + kSep));

    // The rows now hold 1, 2, 0 and 0, so 3 is free again.
    const int number = book.roster.lowestFreeNoteNumber();
    ASSERT_EQ(number, 3);
    book.roster.putNoteNumber(3, number);
    ASSERT_EQ(save(number, "Di's note", noteLabel("Di")), 1);
    // The deleted entry is not reused for the new note 3: it keeps its 0 and its old text, and the
    // new note goes to the end. A search for 3 can then find only the new one.
    EXPECT_EQ(notes(), crlf(kPlain + "C" + kSep + "\n1 <Al###> \nA" + kSep + "\n0 <Cy###> \nold C" + kSep +
                            "\n2 <Bo###> \nB" + kSep + "\n3 <Di###> \nDi's note" + kSep));
    EXPECT_EQ(load(3), "Di's note");
    EXPECT_EQ(load(1), "A");
}

TEST_F(NoteFileTest, ProtectionEnciphersTheTextsAndLeavesHeadersReadable)
{
    const std::string plain = kPlain + "Class note" + kSep + "\n1 <Al_Sm> \nAl's\nnote" + kSep +
                              "\n2 <Bo###> \n" + kSep;
    writeNotes(plain);
    book.cipher.turnOn("SECRET");
    // The sync brings the file into line with the cipher: it changes the marker and each text,
    // while headers and separators stay readable so that notes can be found without deciphering.
    // The empty text of note 2 stays empty.
    ASSERT_EQ(noteFile().syncNoteFile(), 1);
    const std::string ciphered = crlf(kCiphered + enciphered("Class note") + kSep + "\n1 <Al_Sm> \n" +
                                      enciphered("Al's\nnote") + kSep + "\n2 <Bo###> \n" + kSep);
    EXPECT_EQ(notes(), ciphered);
    EXPECT_EQ(notes().find("Class note"), std::string::npos);
    EXPECT_EQ(backup(), crlf(plain));
    EXPECT_EQ(load(1), "Al's\nnote");
    EXPECT_EQ(load(0), "Class note");

    // Repeated syncs of a file in line change nothing, not even the backup.
    dir.write("class.bkn", "kept");
    // The backup was replaced by a known text, so a needless rewrite would show by overwriting it.
    ASSERT_EQ(noteFile().syncNoteFile(), 1);
    ASSERT_EQ(noteFile().syncNoteFile(), 1);
    EXPECT_EQ(notes(), ciphered);
    EXPECT_EQ(backup(), "kept");

    // A note saved while the file is enciphered is enciphered too.
    ASSERT_EQ(save(2, "Bo"), 1);
    EXPECT_NE(notes().find("\r\n2 <Bo###> \r\n" + enciphered("Bo") + kSep), std::string::npos);

    book.cipher.turnOff();
    ASSERT_EQ(noteFile().syncNoteFile(), 1);
    EXPECT_EQ(notes(), crlf(kPlain + "Class note" + kSep + "\n1 <Al_Sm> \nAl's\nnote" + kSep +
                            "\n2 <Bo###> \nBo" + kSep));
    EXPECT_TRUE(prompter.log.empty());
}

TEST_F(NoteFileTest, FileWithoutMarkerLoadsAndGetsOneAtTheNextSync)
{
    const std::string old = "Class" + kSep + "\n1 <Al_Sm>\nText" + kSep;
    writeNotes(old);
    // Loading already brings the file into line before it reads: the marker and the blank after
    // the label appear, and the old form goes to the backup.
    EXPECT_EQ(load(1), "Text");
    EXPECT_EQ(notes(), crlf(kPlain + "Class" + kSep + "\n1 <Al_Sm> \nText" + kSep));
    EXPECT_EQ(backup(), crlf(old));
    ASSERT_EQ(noteFile().syncNoteFile(), 1);
    EXPECT_EQ(notes(), crlf(kPlain + "Class" + kSep + "\n1 <Al_Sm> \nText" + kSep));
}

TEST_F(NoteFileTest, MissingFileIsOfferedToBeMadeAndMakingItClearsTheNoteNumbers)
{
    addStudent("Al", 1);
    addStudent("Bo", 0);
    addStudent("Cy", 7);
    const std::vector<std::string> asked{"message: ERROR: Can't open note file", "ask: Create new note file?"};

    // The queued answer 0 declines the offer. Nothing is created and the rows keep their numbers,
    // so the links survive if the file turns up again.
    prompter.yesNo = {0};
    EXPECT_EQ(noteFile().syncNoteFile(), 0);
    EXPECT_EQ(prompter.take(), asked);
    EXPECT_FALSE(dir.has("class.tqn"));
    EXPECT_EQ(book.roster.getNoteNumber(0), 1);

    // Declined again, a load has nothing to read.
    std::string text;
    EXPECT_EQ(noteFile().loadNote(1, note::kStudentLimit, text), 0);
    EXPECT_EQ(prompter.take().back(), "message: Can't open note file");

    book.cipher.turnOn("SECRET");
    prompter.yesNo = {1};
    EXPECT_EQ(noteFile().syncNoteFile(), 1);
    EXPECT_EQ(prompter.take(), asked);
    // A new file takes its marker from the cipher's present state and holds just an empty class
    // note.
    EXPECT_EQ(notes(), kCiphered + kSep);
    // The new file contains no student notes, so a number left in a row would point to nothing and
    // could later meet someone else's note.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(book.roster.getNoteNumber(i), 0);
    EXPECT_EQ(book.changed, 1) << "the rows no longer match the gradebook file";
}

// Which file call fails in the note file's own rewrite (the backup is made first
// and takes one write, one sync and one rename).
struct RewriteFault {
    // The name is for the failure message; arm sets the fault just before the operation runs.
    const char* name;
    std::function<void(platform::FaultyFileSystem&)> arm;
};

TEST_F(NoteFileTest, RewriteThatFailsHalfWayLeavesTheOldFileWhole)
{
    const std::string before = crlf(kPlain + "C" + kSep + "\n1 <Al_Sm> \nold" + kSep);
    // Each count lets one call pass, which the backup uses up, so the fault hits the rewrite. The
    // full disk has room for the backup and three bytes more.
    const std::vector<RewriteFault> faults{
        {"write", [](auto& f) { f.failWrites({EIO, 1, 1}); }},
        {"full disk", [&](auto& f) { f.limitSpace(before.size() + 3); }},
        {"sync", [](auto& f) { f.failSyncs({EIO, 1, 1}); }},
        {"rename", [](auto& f) { f.failRenames({EIO, 1, 1}); }},
    };
    struct Operation {
        const char* name;
        std::function<int(NoteFile)> run;
        const char* message;
    };
    const std::string longText(5000, 'x');
    // The sync turns the cipher on first, because a file already in line would not be rewritten
    // and no fault could strike.
    const std::vector<Operation> operations{
        {"save", [&](NoteFile n) { return n.saveNote(1, "<Al_Sm>", longText, note::kStudentLimit); },
         "message: A file error has occured. / Note NOT saved."},
        {"delete", [](NoteFile n) { return n.deleteNote(1); },
         "message: A file error has occured. / Note NOT deleted"},
        {"sync", [&](NoteFile n) { book.cipher.turnOn("SECRET"); return n.syncNoteFile(); },
         "message: Unable to make backup. / Note file NOT saved."},
    };
    for (const Operation& op : operations) {
        for (const RewriteFault& fault : faults) {
            SCOPED_TRACE(std::string(op.name) + " with a failing " + fault.name);
            // Every pairing starts from the same files with the cipher off, since the sync
            // operation leaves it on. The fault is armed last, after the old ones are cleared.
            dir.write("class.tqn", before);
            dir.write("class.bkn", "older");
            book.cipher.turnOff();
            faulty.clearFaults();
            fault.arm(faulty);
            EXPECT_EQ(op.run(noteFile()), -1);
            faulty.clearFaults();
            EXPECT_EQ(prompter.take(), std::vector<std::string>{op.message});
            EXPECT_EQ(notes(), before);
            // The backup had been finished before the rewrite failed, so it now holds the current
            // file and no longer "older".
            EXPECT_EQ(backup(), before);
            // No class.tql is listed: a save whose note failed does not go on to the gradebook.
            EXPECT_EQ(dir.listing(), "class.bkn class.tqn");
        }
    }
}

TEST_F(NoteFileTest, BackupThatCannotBeMadeStopsTheChange)
{
    const std::string before = crlf(kPlain + "C" + kSep);
    dir.write("class.tqn", before);
    dir.write("class.bkn", "older");
    // With no call let through, it is the backup's own write that fails. The change must stop
    // there, since going on would leave no copy of the old notes.
    faulty.failWrites({EIO, 0, 1});
    EXPECT_EQ(save(1, "text"), -1);
    EXPECT_EQ(prompter.take(), std::vector<std::string>{"message: Unable to make backup. / Note NOT saved"});
    EXPECT_EQ(notes(), before);
    EXPECT_EQ(backup(), "older");

    dir.write("class.tqn", "");
    std::filesystem::remove(dir.path() / "class.tqn");
    // Without a note file there is nothing to back up, so the delete stops with its own wording
    // and does not offer to create a file as syncNoteFile does.
    EXPECT_EQ(noteFile().deleteNote(1), -1);
    EXPECT_EQ(prompter.take(), std::vector<std::string>{"message: Unable to make backup. / Note NOT deleted"});
}

TEST_F(NoteFileTest, UnreadableHeadersAndMissingSeparatorsLoseNoText)
{
    // A header without a number, and a last note without its separator.
    const std::string odd = "\nno number here\nkept text" + kSep;
    // The last note runs to the end of the file. Loading accepts that, and the next save closes it
    // with a separator before it appends note 5.
    writeNotes(kPlain + "C" + kSep + odd + "\n2 <Bo###> \nB");
    EXPECT_EQ(load(2), "B");
    ASSERT_EQ(save(5, "five"), 1);
    EXPECT_EQ(notes(), crlf(kPlain + "C" + kSep + odd + "\n2 <Bo###> \nB" + kSep + "\n5 <Al_Sm> \nfive" + kSep));

    book.cipher.turnOn("SECRET");
    ASSERT_EQ(noteFile().syncNoteFile(), 1);
    // The line without a number is copied as it stands, like a header, and only the text below it
    // is enciphered.
    EXPECT_EQ(notes(), crlf(kCiphered + enciphered("C") + kSep + "\nno number here\n" + enciphered("kept text") +
                            kSep + "\n2 <Bo###> \n" + enciphered("B") + kSep + "\n5 <Al_Sm> \n" +
                            enciphered("five") + kSep));
    EXPECT_EQ(load(5), "five");
}

TEST_F(NoteFileTest, AnEmptyEntryInTheMiddleLosesNoNoteAfterIt)
{
    // Two separators in a row, then an entry of line ends alone.
    const std::string middle = kSep + "\n\n" + kSep;
    // Together with the separator that ends note 1 this makes an entry of no bytes and one of two
    // line ends. Neither may be taken for the end of the file, or note 3 would be lost in the next
    // rewrite.
    writeNotes(kPlain + "C" + kSep + "\n1 <Al_Sm> \none" + kSep + middle + "\n3 <Cy___> \nthree" + kSep);
    EXPECT_EQ(load(3), "three");
    ASSERT_EQ(save(1, "uno"), 1);
    ASSERT_EQ(save(4, "four"), 1);
    EXPECT_EQ(load(3), "three");
    EXPECT_EQ(load(1), "uno");
    EXPECT_EQ(load(4), "four");
    EXPECT_EQ(notes(), crlf(kPlain + "C" + kSep + "\n1 <Al_Sm> \nuno" + kSep + middle + "\n3 <Cy___> \nthree" + kSep +
                            "\n4 <Al_Sm> \nfour" + kSep));
    ASSERT_EQ(noteFile().deleteNote(3), 1);
    EXPECT_EQ(load(4), "four");
}

TEST_F(NoteFileTest, TextLimits)
{
    const std::string huge(30000, 'h');
    writeNotes(kPlain + huge + kSep + "\n1 <Al_Sm> \n" + std::string(9000, 's') + kSep);
    // The capacity counts the characters returned, with nothing held back for a terminator: 5
    // gives five.
    EXPECT_EQ(load(1, 5), "sssss");
    EXPECT_EQ(load(1).size(), note::kStudentLimit);

    // The rewrite for the cipher copies every text whole, however long (a
    // hand-edited or foreign file), and the notes after it stay as they were.
    book.cipher.turnOn("SECRET");
    ASSERT_EQ(noteFile().syncNoteFile(), 1);
    EXPECT_EQ(load(0, 100000), huge);
    EXPECT_EQ(load(1, 100000), std::string(9000, 's'));
    book.cipher.turnOff();
    ASSERT_EQ(noteFile().syncNoteFile(), 1);
    EXPECT_EQ(load(0, 100000), huge);

    // A saved text keeps room for its terminator, ends at a NUL, and cannot
    // hold a separator or a Ctrl-Z.
    ASSERT_EQ(noteFile().saveNote(1, "<Al_Sm>", std::string(9000, 't'), note::kStudentLimit), 1);
    // Saving cuts one character earlier than loading does: the text of 9000 comes back with
    // kStudentLimit - 1 characters.
    EXPECT_EQ(load(1, 100000), std::string(note::kStudentLimit - 1, 't'));
    // The length 7 is needed because the string would otherwise end at the NUL. The literal is
    // split since b and c are hexadecimal digits and would be read as part of the escapes before
    // them.
    ASSERT_EQ(save(2, std::string("a\x0F" "b\x1A" "c\0d", 7)), 1);
    EXPECT_EQ(load(2), "a b c");
    EXPECT_EQ(load(1, 100000).size(), note::kStudentLimit - 1);
}

// A new-handler that returns makes operator new try again; throwing lets the allocation fail at
// once.
void exitAlreadyUnderWay() { throw std::bad_alloc(); }

TEST_F(NoteFileTest, EveryAllocationMayFailInASave)
{
    const std::string before = crlf(kPlain + "C" + kSep + "\n1 <Al_Sm> \nold" + kSep + "\n2 <Bo###> \nB" + kSep);
    const std::string after = crlf(kPlain + "C" + kSep + "\n1 <Al_Sm> \nnew" + kSep + "\n2 <Bo###> \nB" + kSep);
    SilentPrompter silent;  // a recorder would need memory of its own
    BookIo quiet{files, clock, drives, silent};
    const int descriptors = tql::testing::openDescriptors();
    platform::ScopedNewHandler handler(exitAlreadyUnderWay);
    bool completed = false;
    // Round k lets k allocations pass and fails the next. If a save needed 50, rounds 0 to 49
    // would each fail one and round 50 would run through and end the loop. The limit of 2000 stops
    // a save that never completes.
    for (long k = 0; !completed && k < 2000; ++k) {
        dir.write("class.tqn", before);
        // Neither the backup nor the gradebook there yet: finding their names lists the directory.
        std::filesystem::remove(dir.path() / "class.bkn");
        std::filesystem::remove(dir.path() / "class.tql");
        int result;
        long failed;
        {
            // The failure is armed for the save alone, because reading the file back and the
            // assertions need memory too. The count is fetched before the object goes out of
            // scope.
            platform::AllocationFailure failure(k, 1);
            result = NoteFile(quiet, book).saveNote(1, "<Al_Sm>", "new", note::kStudentLimit);
            failed = failure.failed();
        }
        const std::string now = notes();
        EXPECT_TRUE(now == before || now == after) << "allocation " << k << " left " << now;
        // A result of 1 has to mean that the note was written, even when an allocation failed. The
        // reverse is not asked for.
        if (result == 1) {
            EXPECT_EQ(now, after) << k;
        }
        completed = failed == 0;
        if (completed) {
            EXPECT_EQ(result, 1);
        }
        EXPECT_EQ(dir.hiddenNames(), "") << "allocation " << k << ": nothing half-written is left";
        EXPECT_EQ(tql::testing::openDescriptors(), descriptors) << "allocation " << k << ": no file is left open";
    }
    EXPECT_TRUE(completed);
}

}  // namespace
}  // namespace tql::core
