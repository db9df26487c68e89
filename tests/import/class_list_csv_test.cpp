/*
 * Tests the import of CSV class lists from single strings up to whole runs of the command line.
 * The first tests convert text to code page 437 or from Windows-1252; the next hand CSV text and
 * three header names to readClassList and compare its records, rows, warnings or error. The run
 * tests put files into the fixture's directory, run the import with its output caught in two
 * streams, and load the gradebook back through the gradebook reader. In those, a directory listing
 * or a file's bytes are taken before the import, so that a refusal can be shown to have changed
 * nothing.
 */
#include "import/class_list_csv.hpp"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/cipher.hpp"
#include "core/sample_class.hpp"
#include "core/student_record.hpp"
#include "core/text.hpp"
#include "gradebook_fixture.hpp"
#include "import/tqlimport.hpp"
#include "platform/file_lock.hpp"
#include "core/class_export.hpp"

namespace tql::import {
namespace {

// A record's name, ID and section as "name|id|section", without the blanks
// they are padded with.
std::string fieldsOf(const ImportedRecord& r)
{
    namespace record = core::record;
    // Trims blanks at both ends, so a section held as " 1" comes out as "1". Comparisons through
    // fieldsOf therefore cannot see how a field is aligned; where that matters, whole records are
    // compared instead.
    const auto field = [&](core::RecordField f) { return std::string(core::trimBlanks(core::fieldText(r, f))); };
    return field(record::kName) + "|" + field(record::kId) + "|" + field(record::kSection);
}

// Keeps the order of the records, so a comparison with a list of strings also checks that students
// stay in the order of the file.
std::vector<std::string> fieldsOf(const std::vector<ImportedRecord>& records)
{
    std::vector<std::string> out;
    for (const ImportedRecord& r : records) out.push_back(fieldsOf(r));
    return out;
}

// ------------------------------------------------------------------ code page 437

TEST(Cp437, KeepsWhatItHasAndNamesWhatItLacks)
{
    // The third field is the characters as they stood in the text, not what was written for them:
    // "Łukasz" is written "Lukasz" and lists Ł. A letter that survives leaves it empty.
    struct Case {
        std::string utf8;
        std::string cp437;
        std::u32string lacking;
    };
    // Some literals are split in two because a hex escape takes every hex digit that follows:
    // without the split, the B of "Brien" would become part of the escape before it. The lacking
    // characters are listed in the order they appear, so the curly apostrophe comes before the
    // dash and the Chinese character, which turns into a question mark.
    const Case cases[] = {
        {"M\xC3\xBCller, Jos\xC3\xA9", "M\x81ller, Jos\x82", U""},
        {"Jose\xCC\x81", "Jos\x82", U""},  // e and a combining acute are é
        {"\xC5\x81ukasz Wi\xC5\x9Bniewski", "Lukasz Wisniewski", U"\u0141\u015B"},
        {"\xC5\x92uvre \xC3\x86sir", "OEuvre \x92sir", U"\u0152"},  // Æ is in code page 437
        {"\xC7\x96", "\x81", U"\u01D6"},                              // ǖ: ü is the nearest
        {"O\xE2\x80\x99" "Brien \xE2\x80\x93 \xE7\x8E\x8B", "O'Brien - ?", U"\u2019\u2013\u738B"},
        {"a\tb\xC2\xA0" "c\xC2\xADz", "a b cz", U"\u00AD"},  // a tab, a no-break space, a soft hyphen
        {"Zo\xC3\xAB\xCC\x8C", "Zo\x89", U"\u030C"},          // a mark it cannot put on a letter is left off
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that each case starts with an empty list and cannot pass or
        // fail on characters left by the case before.
        std::u32string lacking;
        EXPECT_EQ(cp437Of(c.utf8, lacking), c.cp437) << c.utf8;
        EXPECT_EQ(lacking, c.lacking) << c.utf8;
    }
}

// The choice is made for the whole text: the byte FC followed by a plain letter cannot be UTF-8,
// so all of it is converted, the curly quotes and the euro sign included.
TEST(Cp437, AFileThatIsNotUtf8IsReadAsWindows1252)
{
    // Starts as the opposite of what the first call must report. The second call then starts from
    // false and must set it back to true, so both values are shown to be written by the function.
    bool utf8 = true;
    EXPECT_EQ(utf8TextOf("M\xFCller \x93Jo\x94 \x80", utf8), "M\xC3\xBCller \xE2\x80\x9CJo\xE2\x80\x9D \xE2\x82\xAC");
    EXPECT_FALSE(utf8);
    // The three bytes of the byte order mark are dropped. Left in, they would become part of the
    // first header, and a column asked for as "Name" would not be found.
    EXPECT_EQ(utf8TextOf("\xEF\xBB\xBFName", utf8), "Name");
    EXPECT_TRUE(utf8);
}

// ------------------------------------------------------------------ class lists

TEST(ClassList, ColumnsAreFoundByTheirHeadersAndTwoNamesAreJoined)
{
    // Row numbers count the header and the blank line: Abbott is row 3, the blank line row 4, and
    // the last line row 8. Clark's line ends before the section column, which must read as an
    // empty section and not as an error.
    const std::string csv =
        "\xEF\xBB\xBF" "Email,Last name,First name,Student ID,Period\r\n"
        "Points Possible,,,,\r\n"
        "a@school,Abbott,Anne,1001,1\r\n"
        "\r\n"
        "b@school,  Baker ,Bill,1002,12\r\n"
        "c@school,Clark,,1003\r\n"
        ",,Dee,,3\r\n"
        "e@school,,,,4\r\n";
    // The first entry names two columns, joined as "last, first"; where one of the two is empty
    // the comma goes too, giving "Clark" and "Dee". The ID column is asked for in lower case and
    // still found under "Student ID".
    ClassList list = readClassList(csv, {"Last name,First name", "student id", "Period"});
    EXPECT_EQ(list.error, "");
    EXPECT_EQ(fieldsOf(list.records), (std::vector<std::string>{"Abbott, Anne|1001|1", "Baker, Bill|1002|12",
                                                                "Clark|1003|", "Dee||3"}));
    // Exactly one warning: the "Points Possible" row and the blank line are passed over silently,
    // while row 8, which has a section but neither name nor ID, is reported.
    EXPECT_EQ(list.warnings, std::vector<std::string>{"row 8: no name and no ID: no student is made of it"});

    // One name column; no ID, no section.
    list = readClassList(csv, {"First name", "", ""});
    // Three students and not four: with the first names alone and no ID column, nothing is left of
    // Clark's row to make a student of.
    EXPECT_EQ(fieldsOf(list.records), (std::vector<std::string>{"Anne||", "Bill||", "Dee||"}));
    // A header that holds a comma is one column.
    list = readClassList("\"Name, full\",ID\nAnn Abbott,7\n", {"Name, full", "ID", ""});
    EXPECT_EQ(fieldsOf(list.records), std::vector<std::string>{"Ann Abbott|7|"});
    // Semicolons.
    list = readClassList("Name;ID\nM\xC3\xBCller, Jos\xC3\xA9;7\n", {"Name", "ID", ""});
    // The comma inside the name must not be taken for a separator once the header row has shown
    // semicolons; otherwise "Müller" and "José" would fall into two columns.
    EXPECT_EQ(fieldsOf(list.records), std::vector<std::string>{"M\x81ller, Jos\x82|7|"});
}

// An error must tell the user what to type instead, so it quotes the header that was asked for and
// lists those the file has.
TEST(ClassList, AColumnThatIsNotThereOrTwiceIsNamed)
{
    EXPECT_EQ(readClassList("Name,ID\nA,1\n", {"Nmae", "ID", ""}).error,
              "no column is headed \"Nmae\" (the header row has \"Name\", \"ID\")");
    EXPECT_EQ(readClassList("Name,ID\nA,1\n", {"Name", "", "Section"}).error,
              "no column is headed \"Section\" (the header row has \"Name\", \"ID\")");
    // Headers match without regard to case, so "NAME" fits both columns and neither is chosen.
    // Asking for "name" below fits one of them letter for letter, and that one is taken without an
    // error.
    EXPECT_EQ(readClassList("Name,name\nA,1\n", {"NAME", "", ""}).error, "more than one column is headed \"NAME\"");
    // Of a pair of columns the one that is missing is named, not the whole pair. "First" is not
    // accepted for "First name": a header has to match as a whole.
    EXPECT_EQ(readClassList("Last name,First\nA,B\n", {"Last name,First name", "", ""}).error,
              "no column is headed \"First name\" (the header row has \"Last name\", \"First\")");
    EXPECT_EQ(readClassList("Name,name\nA,1\n", {"name", "", ""}).error, "") << "the same text wins";
    EXPECT_EQ(readClassList("", {"Name", "", ""}).error, "the file is empty: it has no header row");
}

// Nothing is cut or changed silently: the import goes on, and each change has its own warning with
// the text before and after.
TEST(ClassList, FieldsAreCutToTheRecordWithAWarningForEachAndChangedLettersAreListed)
{
    const std::string csv = "Name,ID,Section\n"
                            "\"Featherstonehaugh-Cholmondeley, Anne\",12345678901234567890123456,101\n"
                            "Wi\xC5\x9Bniewski,7,1\n";
    const ClassList list = readClassList(csv, {"Name", "ID", "Section"});
    // "Featherstonehaugh-" is 18 characters, so 7 more, "Cholmon", fill the 25 of the name. The ID
    // loses its 26th digit. A section is cut from the other end: "101" keeps its last two
    // characters, "01".
    EXPECT_EQ(fieldsOf(list.records),
              (std::vector<std::string>{"Featherstonehaugh-Cholmon|1234567890123456789012345|01", "Wisniewski|7|1"}));
    // The order is part of the check: warnings about rows come first, in file order, and those
    // about sections last, because a short form is chosen by looking at the sections of the whole
    // list.
    EXPECT_EQ(list.warnings,
              (std::vector<std::string>{
                  "row 2: the name \"Featherstonehaugh-Cholmondeley, Anne\" is cut to 25 characters: "
                  "\"Featherstonehaugh-Cholmon\"",
                  "row 2: the ID \"12345678901234567890123456\" is cut to 25 characters: \"1234567890123456789012345\"",
                  "row 3: \"Wi\xC5\x9Bniewski\" is written \"Wisniewski\" (code page 437 has no \xC5\x9B)",
                  "the section \"101\" is written \"01\"",
              }));
    EXPECT_EQ(readClassList("Name\nM\xFCller\n", {"Name", "", ""}).warnings,
              std::vector<std::string>{"the file is not UTF-8: it is read as Windows-1252"});
}

// Canvas's sections ("PSY101 Section 01") are too long for the record: their
// last two characters where those tell them apart, else numbers nobody holds.
TEST(ClassList, ALongSectionBecomesOneThatTellsTheSectionsApart)
{
    // The long sections are those to be shortened, the short ones those of the same list that
    // already fit, and the held ones those the gradebook has. The result gives one short form for
    // each long section, in the same order, or is empty if none can be given.
    struct Case {
        std::vector<std::string> longOnes, shortOnes, held;
        std::vector<std::string> made;
    };
    // In the fifth case both ends are "01", so numbers are used: 1 is held (as " 1"), 2 is a short
    // section of the list, 3 is held, which leaves 4 and 5. In the second case the endings are
    // used although "01" is held, so a course imported again keeps its sections; a "01" in the
    // list itself, as in the sixth case, does rule them out.
    const Case cases[] = {
        {{"PSY101 Section 01", "PSY101 Section 02"}, {}, {}, {"01", "02"}},
        {{"PSY101 Section 01", "PSY101 Section 02"}, {}, {" 1", "01"}, {"01", "02"}},  // the same course again
        {{"Section 1", "Section 2"}, {}, {}, {"1", "2"}},
        {{"Morning 01", "Evening 01"}, {}, {}, {"1", "2"}},                    // alike at their ends
        {{"Morning 01", "Evening 01"}, {"2"}, {" 1", "3"}, {"4", "5"}},         // numbers nobody holds
        {{"PSY101 Section 01", "PSY101 Section 02"}, {"01"}, {}, {"1", "2"}},  // "01" is another's
        {{}, {"1"}, {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(shortSections(c.longOnes, c.shortOnes, c.held), c.made) << c.longOnes[0];
    std::vector<std::string> many;
    // The trailing x makes endings collide: "Group 0x" and "Group 10x" both end in "0x". That
    // forces the numbers, and a hundred of them do not fit into two digits. Without the x the
    // endings would all differ.
    for (int n = 0; n < 100; ++n) many.push_back("Group " + std::to_string(n) + "x");
    EXPECT_EQ(shortSections(many, {}, {}), std::vector<std::string>{}) << "more than 99: none";

    // The test student appears as "Student, Test" and as "Test Student", once without and once
    // with an ID, and must be left out each time. The real students stand between and around them,
    // so that the row numbers have gaps.
    const std::string csv = "Student,SIS User ID,Section\n"
                            "\"Abbott, Anne\",1,PSY101 Section 01\n"
                            "\"Student, Test\",,PSY101 Section 01\n"
                            "\"Baker, Bill\",2,PSY101 Section 02\n"
                            "Clark,3,PSY101 Section 01\n"
                            "Test Student,4,\n";
    const ClassList list = readClassList(csv, {"Student", "SIS User ID", "Section"});
    EXPECT_EQ(fieldsOf(list.records), (std::vector<std::string>{"Abbott, Anne|1|01", "Baker, Bill|2|02", "Clark|3|01"}));
    // One row number for each record, in the same order and counted with the header as row 1. Rows
    // 3 and 6 made no record and are missing here, so a later message about a student can still
    // name the right line of the file.
    EXPECT_EQ(list.rows, (std::vector<int>{2, 4, 5}));
    // A shortened section is reported once, however many students are in it: two are kept in
    // Section 01, but it has one warning.
    EXPECT_EQ(list.warnings, (std::vector<std::string>{
                                 "row 3: \"Student, Test\" is Canvas's test student: left out",
                                 "row 6: \"Test Student\" is Canvas's test student: left out",
                                 "the section \"PSY101 Section 01\" is written \"01\"",
                                 "the section \"PSY101 Section 02\" is written \"02\"",
                             }));
}

// A class list imported on the screens and as CSV gives the same records, byte
// for byte: the record of the screens, blank-padded, the section right-aligned.
TEST(ClassList, TheScreensAndTheCsvWriteOneRecord)
{
    // Columns 0-24 the name, 26-33 the ID, 35-36 the section; characters, not bytes.
    const auto line = [](std::string name, std::size_t characters, std::string id, std::string section) {
        // The name is padded to 26 columns and the ID to 9, each with one blank as a gap. The
        // number of characters is passed in because size() counts bytes: "Müller, José" is 12
        // characters but 14 bytes, and padding by bytes would shift the ID two columns to the
        // left.
        return name + std::string(26 - characters, ' ') + id + std::string(9 - id.size(), ' ') + section + "\n";
    };
    const std::string text = "nnnnnnnnnnnnnnnnnnnnnnnnn iiiiiiii ss\n" +
                             line("M\xC3\xBCller, Jos\xC3\xA9", 12, "1001", " 1") + line("Abbott, Anne", 12, "1002", "12") +
                             line("Clark", 5, "", " 3") + line("", 0, "1004", "") +
                             line("\xC5\x81ukasz \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87", 11, "1005", " 2");
    const std::string csv = "Name,ID,Section\n"
                            "\"M\xC3\xBCller, Jos\xC3\xA9\",1001,1\n"
                            "\"Abbott, Anne\",1002,12\n"
                            "Clark,,3\n"
                            ",1004,\n"
                            "\xC5\x81ukasz \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87,1005,2\n";
    // This is the path the screens take: the text is cleaned first, then cut into records by the
    // marker line at its top.
    const std::vector<ImportedRecord> screens = recordsToWrite(cleanText(text));
    const ClassList list = readClassList(csv, {"Name", "ID", "Section"});
    // The line with an ID and no name counts as a student, which makes five.
    ASSERT_EQ(screens.size(), 5u);
    // Compared as readable strings first, so that a failure shows which field differs. The next
    // check compares the records themselves and so covers the padding and the right-aligned
    // section, which the strings leave out.
    EXPECT_EQ(fieldsOf(list.records), fieldsOf(screens));
    EXPECT_EQ(list.records, screens);
    EXPECT_EQ(fieldsOf(list.records[0]), "M\x81ller, Jos\x82|1001|1");
    EXPECT_EQ(fieldsOf(list.records[4]), "Lukasz Z\xA2lc|1005|2") << "the letters CP437 lacks alike both ways";
}

// ------------------------------------------------------------------ tqlimport --csv

class CsvImportTest : public testing::CommandLineTest {
protected:
    // Fixes the run to the CSV import. The qualified call is needed: this function hides the
    // inherited one of the same name, so an unqualified call with two arguments would not compile.
    int import(std::vector<std::string> args) { return CommandLineTest::import(std::move(args), ImportCommandLine::Run::Csv); }
};

// Export and import must undo each other, so the first rows are changed to hold what is hard to
// carry in CSV: a letter outside ASCII, quotes together with a comma, a leading equals sign and an
// empty section.
TEST_F(CsvImportTest, AClassExportedAsCsvReadsBackAsTheSameRoster)
{
    core::ClassBook sample = core::sampleClass(dir.path().string());
    core::setFieldText(sample.roster.mutableRow(0), core::record::kName, "M\x81ller, Jos\x82");
    core::setFieldText(sample.roster.mutableRow(1), core::record::kName, "O'Brien, \"Pat\"");
    core::setFieldText(sample.roster.mutableRow(2), core::record::kName, "=Eve, the formula");
    core::setFieldText(sample.roster.mutableRow(3), core::record::kSection, "");
    // Saved and loaded before the export, so the expected roster is what a gradebook file really
    // gives back and not what the book in memory held.
    saved(sample);
    const core::ClassBook book = loaded(dir.read("saved.tql"));
    std::vector<std::string> warnings;
    dir.write("class.csv", core::exportClass(book, {core::ExportFormat::Csv}).bytes);

    EXPECT_EQ(import({"--csv", dir / "class.csv", "--name", "Name", "--id", "ID", "--section", "Section",
                      dir / "again.tql"}),
              0);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(out.str(), std::to_string(book.roster.count()) + " students written to " + dir / "again.tql" + "\n");
    // The sections as the import writes them, right-aligned: the groups take
    // " 3" for "3".
    std::vector<std::string> expected = rosterLines(book);
    // With a section of one character the bar is second from the end: "Abbott|1|3" becomes
    // "Abbott|1| 3". An empty section ends in the bar itself and gets two blanks. Sections of two
    // characters stay as they are.
    for (std::string& line : expected)
        if (line.size() >= 2 && line[line.size() - 2] == '|') line.insert(line.size() - 1, " ");
        else if (line.back() == '|') line += "  ";
    EXPECT_EQ(roster("again.tql"), expected);
    EXPECT_EQ(dir.read("again.tqn"), "\x1F\x0F");
}

// Each refusal must end with status 1, one line on standard error, nothing on standard output and
// an unchanged directory. After that an append that is allowed shows that the same file can be
// written.
TEST_F(CsvImportTest, WritesAsTheScreensDoAndRefusesWhatTheyRefuse)
{
    dir.write("list.csv", "Name,ID\nAnne,1\nBill,2\n");
    dir.write("empty.csv", "Name,ID\nPoints Possible,\n");
    core::ClassBook sample = core::sampleClass(dir.path().string());
    // The plain bytes are taken before the password is turned on; the same book then gives the
    // protected file.
    const std::string classBytes = saved(sample);
    dir.write("class.tql", classBytes);
    sample.cipher.turnOn("SECRET");
    dir.write("secret.tql", saved(sample));
    // Two that a look at their lines would take and tql's reader reads
    // otherwise: a version line whose stamp lies past the 29 characters tql
    // reads of it ("File Error."), and a score column numbered past the 64th
    // character, where the look would end the score information and count
    // the first student that tql takes for its end.
    const std::string imported = newFileWith({recordOf({"Anne", "1", " 1"}), recordOf({"Bill", "2", " 1"})});
    // The helper has just made this file, and the cases below need it absent: one expects "no such
    // file" for it, and others name it as the gradebook to make.
    std::filesystem::remove(dir / "new.tql");
    std::string longVersion = imported;
    longVersion.replace(longVersion.find("\r\n300\r\n") + 2, 3, "300 1700000000                0 0");
    dir.write("long.tql", longVersion);
    std::string farColumn = imported;
    farColumn.insert(farColumn.find("\x07" "END"), std::string(70, ' ') + "5\r\n");
    // The marker is searched for again because the inserted line has moved it by 73 bytes. Six
    // bytes go: the four of the marker and its line end.
    farColumn.erase(farColumn.find("\x07" "END"), 6);
    dir.write("far.tql", farColumn);
    // tql has unsaved changes to it: its journal is there.
    dir.write("unsaved.tql", classBytes);
    dir.write(".unsaved.tql.journal", "the changes");
    const std::string list = dir / "list.csv";
    // Held without the "tqlimport: " in front and the line end after it, which the comparison
    // adds, since they are the same for every refusal.
    struct Case {
        std::vector<std::string> args;
        std::string complaint;  // standard error
    };
    const Case refused[] = {
        {{"--csv", list, "--name", "Name", dir / "class.tql"},
         dir / "class.tql" + ": the file exists: --append adds the students to it"},
        {{"--csv", list, "--name", "Name", "--append", dir / "new.tql"},
         dir / "new.tql" + ": no such file: without --append a new gradebook is made"},
        {{"--csv", list, "--name", "Name", "--append", dir / "secret.tql"},
         dir / "secret.tql" + ": A password-protected file can't be appended."},
        {{"--csv", list, "--name", "Name", "--append", dir / "long.tql"},
         dir / "long.tql" + ": This is not a TALLYQUILL file."},
        {{"--csv", list, "--name", "Name", "--append", dir / "far.tql"},
         dir / "far.tql" + ": This is not a TALLYQUILL file."},
        {{"--csv", list, "--name", "Name", "--append", dir / "unsaved.tql"},
         dir / "unsaved.tql" + ": tql has unsaved changes to it: open it in tql first."},
        {{"--csv", list, "--name", "Name", dir / "class.txt"}, dir / "class.txt" + ": File extension must be .TQL!"},
        {{"--csv", dir / "none.csv", "--name", "Name", dir / "new.tql"},
         dir / "none.csv" + ": No such file or directory"},
        {{"--csv", dir / "empty.csv", "--name", "Name", dir / "new.tql"},
         dir / "empty.csv" + ": no student in it: nothing was written"},
        {{"--csv", list, "--name", "Nmae", dir / "new.tql"},
         list + ": no column is headed \"Nmae\" (the header row has \"Name\", \"ID\")"},
    };
    // Taken after all the files are in place and before the first refusal, so that it can be
    // compared after each one.
    const std::string before = dir.listing();
    for (const Case& c : refused) {
        EXPECT_EQ(import(c.args), 1) << c.complaint;
        EXPECT_EQ(err.str(), "tqlimport: " + c.complaint + "\n");
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(dir.listing(), before) << c.complaint;
    }
    EXPECT_EQ(dir.read("class.tql"), classBytes);

    // --append: the students after those of the class, whose note file is made.
    const int had = loaded(dir.read("class.tql")).roster.count();
    // The switches are joined to their values with "=" here, where the refused lines give them as
    // separate words; both forms must work.
    EXPECT_EQ(import({"--csv=" + list, "--name=Name", "--id=ID", "--append", dir / "class.tql"}), 0);
    EXPECT_EQ(out.str(), "2 students added to " + dir / "class.tql" + "\n");
    const std::vector<std::string> after = roster("class.tql");
    ASSERT_EQ(static_cast<int>(after.size()), had + 2);
    // No section column was named, so the section is two blanks.
    EXPECT_EQ(after.back(), "Bill|2|  ");
    EXPECT_EQ(dir.read("class.tqn"), "\x1F\x0F");
}

// --append twice adds a student once: one with the same ID, or with the same
// name where either has no ID, is in the gradebook already and named.
TEST_F(CsvImportTest, AppendingTheSameListAgainAddsNobodyTwice)
{
    dir.write("list.csv", "Name,ID,Section\nAbbott,1,PSY101 Section 01\nBaker,,PSY101 Section 02\n");
    ASSERT_EQ(import({"--csv", dir / "list.csv", "--name", "Name", "--id", "ID", "--section", "Section",
                      dir / "class.tql"}),
              0);
    EXPECT_EQ(roster("class.tql"), (std::vector<std::string>{"Abbott|1|01", "Baker||02"}));
    const std::string once = dir.read("class.tql");

    EXPECT_EQ(import({"--csv", dir / "list.csv", "--name", "Name", "--id", "ID", "--section", "Section", "--append",
                      dir / "class.tql"}),
              0);
    // Adding nobody is still a success with status 0. The file must also stay the same to the
    // byte, which is checked below.
    EXPECT_EQ(out.str(), "no student added to " + dir / "class.tql" + ": all 2 are in it already\n");
    EXPECT_NE(err.str().find("row 2: \"Abbott\" (1) is in the gradebook already: not added again"), std::string::npos)
        << err.str();
    EXPECT_NE(err.str().find("row 3: \"Baker\" is in the gradebook already"), std::string::npos) << err.str();
    EXPECT_EQ(dir.read("class.tql"), once);

    // A new ID under a known name is another student; a known name without
    // an ID is the known student; a section new to the class gets a number
    // none of the class's has.
    dir.write("more.csv", "Name,ID,Section\nABBOTT,7,1st period\nbaker,,2nd period\nClark,8,3rd period\n");
    // ABBOTT has ID 7 and the known Abbott ID 1, so they are two people. The known Baker has no ID
    // and neither does this one, so the name decides, without regard to case.
    EXPECT_EQ(import({"--csv", dir / "more.csv", "--name", "Name", "--id", "ID", "--section", "Section", "--append",
                      dir / "class.tql"}),
              0);
    EXPECT_EQ(out.str(), "2 students added to " + dir / "class.tql" + "\n");
    // The three new sections all end in "od", so they get numbers. "1", "2" and "3" are free, as
    // the class holds "01" and "02". Clark gets 3 and not 2 although Baker is not added: the
    // numbers are given to the sections of the list, whether or not their students turn out to be
    // new.
    EXPECT_EQ(roster("class.tql"),
              (std::vector<std::string>{"Abbott|1|01", "Baker||02", "ABBOTT|7| 1", "Clark|8| 3"}));
    EXPECT_NE(err.str().find("the section \"2nd period\" is written \"2\""), std::string::npos) << err.str();
}

TEST_F(CsvImportTest, AGradebookOpenInTqlIsNotWritten)
{
    // A second file layer over the same disk plays the other program: it shares the files but has
    // an identity of its own, so its lock is a stranger's to the import.
    platform::FileSystem tql{faulty};
    tql.locks().setIdentity({100, "ann", "school.example.org", clock.now()});
    // The process number is invented, so the import's question whether it is still running is
    // answered here and not by the machine the test runs on.
    files.locks().setProcessProbe([](long pid, std::int64_t) { return pid == 100; });
    // Taken although the gradebook does not exist yet: a lock goes by the name, so making a new
    // file is held off just like changing an old one.
    ASSERT_EQ(tql.locks().acquire(dir / "class.tql", clock.now()), platform::LockResult::Taken);
    dir.write("list.csv", "Name\nAnne\n");
    EXPECT_EQ(import({"--csv", dir / "list.csv", "--name", "Name", dir / "class.tql"}), 1);
    EXPECT_EQ(err.str(), "tqlimport: " + dir / "class.tql" + ": File in use by ann@school since 12/21/2026 10:30a\n");
    EXPECT_FALSE(dir.has("class.tql"));
}

// All or nothing: one place is free and two students come, and not even the first is written. The
// message gives the number that would fit.
TEST_F(CsvImportTest, MoreStudentsThanFitWriteNone)
{
    std::vector<ImportedRecord> records(core::kMaxStudents - 1, recordOf({"Student", "1", " 1"}));
    const std::string old = newFileWith(records);
    dir.write("class.tql", old);
    dir.write("list.csv", "Name\nAnne\nBill\n");
    EXPECT_EQ(import({"--csv", dir / "list.csv", "--name", "Name", "--append", dir / "class.tql"}), 1);
    EXPECT_EQ(err.str(), "tqlimport: " + dir / "class.tql" + ": Too many students! Only 1 more fit.\n");
    EXPECT_EQ(dir.read("class.tql"), old);
}

// The parser reports problems in its error field and touches no files, so the names given here
// need not exist.
TEST(ImportCommandLine, SwitchesTheirValuesAndWhatIsWrong)
{
    using Run = ImportCommandLine::Run;
    const auto parse = testing::commandLine;
    EXPECT_EQ(parse({}).run, Run::Screens);
    EXPECT_EQ(parse({"--help"}).run, Run::Help);
    // Help wins over an import that is named but not complete: there is no --name and no gradebook
    // here, and still no complaint is expected.
    EXPECT_EQ(parse({"--csv", "x", "--help"}).run, Run::Help);
    EXPECT_EQ(parse({"--version"}).run, Run::Version);

    const ImportCommandLine full =
        parse({"--csv", "l.csv", "--name=Last name,First name", "--id", "ID", "--section=Period", "--append", "c.tql"});
    EXPECT_EQ(full.run, Run::Csv);
    EXPECT_EQ(full.error, "");
    EXPECT_EQ(full.csvFile, "l.csv");
    EXPECT_EQ(full.nameColumns, "Last name,First name");
    EXPECT_EQ(full.idColumn, "ID");
    EXPECT_EQ(full.sectionColumn, "Period");
    EXPECT_TRUE(full.append);
    EXPECT_EQ(full.gradebook, "c.tql");
    // After "--" a word is a file name even if it starts with a dash.
    EXPECT_EQ(parse({"--csv", "l.csv", "--name", "N", "--", "-odd.tql"}).gradebook, "-odd.tql");
    const ImportCommandLine scores = parse({"--scores=s.csv", "--columns", "Quiz 1,Quiz 2", "--points", "10", "c.tql"});
    EXPECT_EQ(scores.run, Run::Scores);
    EXPECT_EQ(scores.error, "");
    EXPECT_EQ(scores.scoresFile, "s.csv");
    EXPECT_EQ(scores.scoreColumns, "Quiz 1,Quiz 2");
    EXPECT_EQ(scores.points, "10");

    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // Each line has one thing wrong with it, apart from the first lines, where the import itself
    // is missing. "--append=yes" counts as unknown because that switch takes no value, and an
    // option of one import is refused with the other and not ignored.
    const Case wrong[] = {
        {{"class.tql"}, "a class list is named with --csv"},
        {{"--append"}, "a class list is named with --csv"},
        {{"--csv", "l.csv", "c.tql"}, "--csv needs --name, the header of the names' column"},
        {{"--csv", "l.csv", "--name", "N"}, "--csv needs the gradebook to write (CLASS.TQL)"},
        {{"--csv", "l.csv", "--name"}, "--name needs a value"},
        {{"--csv", "l.csv", "--name", "N", "a.tql", "b.tql"}, "more than one gradebook named: b.tql"},
        {{"--colour"}, "unknown option --colour"},
        {{"--append=yes"}, "unknown option --append=yes"},
        {{"--scores", "s.csv"}, "--scores needs the gradebook to write (CLASS.TQL)"},
        {{"--scores", "s.csv", "--csv", "l.csv", "c.tql"}, "--csv and --scores are two imports: one at a time"},
        {{"--scores", "s.csv", "--append", "c.tql"}, "--append is for --csv: --scores always adds to the gradebook"},
        {{"--scores", "s.csv", "--section", "S", "c.tql"}, "--section is for --csv: --scores writes no sections"},
        {{"--scores", "s.csv", "--points", "0", "c.tql"}, "--points needs a number above 0, not 0"},
        {{"--scores", "s.csv", "--points=ten", "c.tql"}, "--points needs a number above 0, not ten"},
        {{"--csv", "l.csv", "--name", "N", "--points", "5", "c.tql"}, "--points is for --scores"},
        {{"--csv", "l.csv", "--name", "N", "--columns", "Q", "c.tql"}, "--columns is for --scores"},
    };
    for (const Case& c : wrong) EXPECT_EQ(parse(c.args).error, c.error) << c.error;

    // A wrong command line ends with status 2, before anything is read.
    std::vector<std::string> words{"tqlimport", "--csv", "l.csv", "c.tql"};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    ::testing::internal::CaptureStderr();
    // Status 2 sets a wrong command line apart from an import that was refused, which ends with 1.
    EXPECT_EQ(runTqlimport(static_cast<int>(argv.size()), argv.data()), 2);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "tqlimport: --csv needs --name, the header of the names' column\nTry 'tqlimport --help'.\n");
}

}  // namespace
}  // namespace tql::import
