/*
 * Checks the in-memory model of a class from the bottom up: the fixed byte layout of one student
 * record, the grid that holds such records as rows, then column descriptors, the book that ties
 * them together, letter grades and text helpers. Records reach the grid as raw bytes, so the grid
 * tests use 30 columns on both sides. A grid needs reset before it takes rows.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/classbook.hpp"
#include "core/letter_grades.hpp"
#include "core/roster_grid.hpp"
#include "core/student_record.hpp"
#include "core/text.hpp"

namespace tql::core {
namespace {

// The default of 30 columns matches the reset(30) of the grid tests, which gives the record the
// same length as the grid's rows.
StudentRecord named(const char* name, int columns = 30)
{
    StudentRecord r(columns);
    r.setName(name);
    return r;
}

TEST(StudentRecord, LayoutAndBlankRow)
{
    StudentRecord r(30);
    // 72 fixed bytes, then 7 for each score cell: 282 bytes for 30 columns.
    ASSERT_EQ(r.bytes().size(), 72u + 7u * 30u);
    EXPECT_EQ(r.noteNumber(), 0);
    EXPECT_EQ(std::string(r.bytes().begin() + 63, r.bytes().begin() + 64), "0");
    EXPECT_EQ(r.state(), 'O');
    EXPECT_FALSE(r.hasContent());
    r.setScore(29, "  85.5");
    // Cell 29 starts at 72 + 203 = 275, and the two leading blanks put the 8 at byte 277. The
    // blanks are stored, not trimmed.
    EXPECT_EQ(r.bytes()[72 + 7 * 29 + 2], '8');
    EXPECT_EQ(r.score(30), "");
    EXPECT_EQ(r.score(-1), "");
}

TEST(StudentRecord, NormalizingCutsFieldsAndBlanksControlCharacters)
{
    StudentRecord r(30);
    // b views the record's own bytes: the raw writes below reach r, and the checks after normalize
    // see what it did.
    auto b = r.bytes();
    // A name with a tab, garbage after its NUL, no NUL at the field's end.
    std::string name = "Ann\tLee";
    std::copy(name.begin(), name.end(), b.begin() + 11);
    b[11 + 7] = 0;
    b[11 + 8] = 'Z';
    std::fill(b.begin() + 37, b.begin() + 63, 'x');  // ID fills its field without a NUL
    b[71] = 'X';
    b[0] = 0x7F;  // the spare byte is left alone
    r.normalize();
    EXPECT_EQ(r.name(), "Ann Lee");
    EXPECT_EQ(b[11 + 8], 0);
    // All 26 bytes of the field were filled, but the last one is kept for the NUL, so 25
    // characters remain.
    EXPECT_EQ(r.id(), std::string(25, 'x'));
    EXPECT_EQ(r.state(), 'O');
    EXPECT_EQ(b[0], 0x7F);
}

TEST(StudentRecord, HasContentRules)
{
    StudentRecord r(30);
    r.setSection("3");
    EXPECT_FALSE(r.hasContent()) << "a section alone is no content";
    // The 21 blanks put Late at index 21, beyond the 20 characters that are looked at.
    r.setName(std::string(21, ' ') + "Late");
    EXPECT_FALSE(r.hasContent()) << "only the first 20 characters count";
    r.setName("Kim");
    EXPECT_TRUE(r.hasContent());
    StudentRecord s(30);
    s.setNoteNumber(12);
    EXPECT_TRUE(s.hasContent());
    StudentRecord t(30);
    t.setScore(5, "    ");
    EXPECT_FALSE(t.hasContent());
    t.setScore(5, "   x");
    EXPECT_TRUE(t.hasContent());
}

TEST(StudentRecord, NoteNumberIsFourDigitsAndRefusesNegatives)
{
    StudentRecord r(30);
    EXPECT_TRUE(r.setNoteNumber(7));
    EXPECT_EQ(r.bytes()[63], '0');
    EXPECT_EQ(r.bytes()[66], '7');
    EXPECT_EQ(r.noteNumber(), 7);
    EXPECT_FALSE(r.setNoteNumber(-1));
    // Four digits hold 0 to 9999. A refused number leaves the field as it was, so the 7 survives
    // both calls.
    EXPECT_FALSE(r.setNoteNumber(10000));
    EXPECT_EQ(r.noteNumber(), 7);
}

TEST(RosterGrid, NotCreatedFailsEverything)
{
    // Without reset there is no row length, and calls answer -1. That differs from 0, the answer
    // of an existing grid that is full or lacks the row.
    RosterGrid g;
    StudentRecord r(30);
    EXPECT_EQ(g.count(), -1);
    EXPECT_EQ(g.appendRow(r.bytes()), -1);
    EXPECT_EQ(g.getRow(0, r.bytes()), -1);
    EXPECT_EQ(g.deleteRow(0), -1);
    EXPECT_EQ(g.lowestFreeNoteNumber(), -1);
}

TEST(RosterGrid, AppendRefusesThe2001stRow)
{
    RosterGrid g;
    g.reset(30);
    StudentRecord r = named("A");
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(g.appendRow(r.bytes()), 1);
    EXPECT_EQ(g.appendRow(r.bytes()), 0);
    EXPECT_EQ(g.count(), 2000);
}

TEST(RosterGrid, DeleteRowMovesRowsUpAndLeavesAVacatedSlot)
{
    RosterGrid g;
    g.reset(30);
    for (const char* n : {"A", "B", "C"}) g.appendRow(named(n).bytes());
    ASSERT_EQ(g.deleteRow(0), 1);
    EXPECT_EQ(g.count(), 2);
    EXPECT_EQ(g.getName(0), "B");
    EXPECT_EQ(g.getName(1), "C");
    EXPECT_EQ(g.deleteRow(5), 0);
    // The only row: the grid is reset and keeps its row length.
    g.deleteRow(0);
    g.deleteRow(0);
    EXPECT_EQ(g.count(), 0);
    EXPECT_EQ(g.rowLength(), 72u + 7u * 30u);
}

TEST(RosterGrid, DeleteBlankRowsKeepsOrder)
{
    RosterGrid g;
    g.reset(30);
    StudentRecord sectionOnly(30);
    sectionOnly.setSection("2");
    g.appendRow(StudentRecord(30).bytes());
    g.appendRow(named("Ann").bytes());
    g.appendRow(sectionOnly.bytes());
    g.appendRow(named("Bo").bytes());
    g.appendRow(StudentRecord(30).bytes());
    // The row with only a section counts as blank too, so three of the five rows go.
    g.deleteBlankRows();
    ASSERT_EQ(g.count(), 2);
    EXPECT_EQ(g.getName(0), "Ann");
    EXPECT_EQ(g.getName(1), "Bo");

    RosterGrid one;
    one.reset(30);
    one.appendRow(StudentRecord(30).bytes());
    one.deleteBlankRows();
    EXPECT_EQ(one.count(), 1) << "fewer than two rows: nothing is deleted";
}

TEST(RosterGrid, FieldAccessors)
{
    RosterGrid g;
    g.reset(30);
    g.appendRow(named("Ann").bytes());
    // A cell is 7 bytes, 6 characters and a NUL, so the seventh digit is cut off.
    EXPECT_EQ(g.putScore(0, 3, "1234567"), 1);
    EXPECT_EQ(g.getScore(0, 3), "123456");
    EXPECT_EQ(g.getScore(0, 30), "");
    EXPECT_EQ(g.getScore(1, 0), "");
    g.putAverage(0, " 85.50");
    EXPECT_EQ(g.getAverage(0), " 85.50");
    // Here -1 means a refused number, not a missing grid.
    EXPECT_EQ(g.putNoteNumber(0, -3), -1);
    EXPECT_EQ(g.putNoteNumber(0, 4), 1);
    EXPECT_EQ(g.getNoteNumber(0), 4);
}

TEST(RosterGrid, LowestFreeNoteNumber)
{
    RosterGrid g;
    g.reset(30);
    // A grid without rows has no number to give, even though it has been reset.
    EXPECT_EQ(g.lowestFreeNoteNumber(), -1);
    for (int i = 0; i < 4; ++i) g.appendRow(named("S").bytes());
    g.putNoteNumber(0, 1);
    g.putNoteNumber(1, 2);
    g.putNoteNumber(2, 4);
    // 1, 2 and 4 are taken and the last row still has 0, which leaves 3 as the lowest gap.
    EXPECT_EQ(g.lowestFreeNoteNumber(), 3);
}

TEST(RosterGrid, ReorderMovesWholeRows)
{
    RosterGrid g;
    g.reset(30);
    for (const char* n : {"Cole", "Abel", "Bell"}) {
        StudentRecord r = named(n);
        r.setScore(0, n);
        g.appendRow(r.bytes());
    }
    // Each entry names the old row that moves to that position: new row 0 takes old row 1, Abel.
    const int byName[] = {1, 2, 0};
    EXPECT_EQ(g.reorder(byName), 1);
    EXPECT_EQ(g.getName(0), "Abel");
    EXPECT_EQ(g.getScore(0, 0), "Abel");
    EXPECT_EQ(g.getName(2), "Cole");
}

TEST(ScoreInfo, AtDefaults)
{
    ScoreInfo s;
    EXPECT_TRUE(s.atDefaults());
    s.type = "";
    EXPECT_TRUE(s.atDefaults());
    s.weight = 2.0;
    EXPECT_FALSE(s.atDefaults()) << "blank title, weight 2: saved";
    ScoreInfo t;
    t.title = "   ";
    t.type = "Let";
    EXPECT_FALSE(t.atDefaults());
}

TEST(ClassBook, MakeNewAndSetColumnCount)
{
    ClassBook book;
    book.settings.method = GradepointAverage;
    book.letterGrades.points[0] = 9.0f;
    // Cleared first, so that the 1 checked below can only come from makeNew.
    book.changed = 0;
    ASSERT_TRUE(book.makeNew(60));
    EXPECT_EQ(book.columns().size(), 60u);
    EXPECT_EQ(book.settings.method, TotalPoints);
    EXPECT_EQ(book.letterGrades.points[0], 4.25f);
    EXPECT_EQ(book.changed, 1);
    ASSERT_TRUE(book.setColumnCount(90));
    EXPECT_EQ(book.columns().size(), 90u);
    EXPECT_EQ(book.roster.rowLength(), 72u + 7u * 90u);
    EXPECT_EQ(book.roster.count(), 0);
}

TEST(LetterGrades, ParseExamples)
{
    struct Case { const char* text; int index; };
    // Three indices to a letter, with plus, plain and minus in turn: A+ is 0, B is 4, C is 7. F
    // has the single index 12, so its sign is ignored. Text after the grade may follow a '<', and
    // leading blanks are skipped.
    const Case good[] = {{"a-", 2}, {"B +", 3}, {"F+", 12}, {"F-", 12}, {"C<anything", 7}, {" c", 7}, {"A+", 0}, {"    B ", 4}};
    for (const auto& c : good) {
        int index = -1;
        EXPECT_TRUE(ParseLetterGrade(c.text, index)) << c.text;
        EXPECT_EQ(index, c.index) << c.text;
    }
    for (const char* bad : {"E", "AB", "A*", "", "   ", "L=B"}) {
        int index = -1;
        EXPECT_FALSE(ParseLetterGrade(bad, index)) << bad;
    }
}

TEST(LetterGrades, TopGradePoints)
{
    LetterGradeTable t;
    // The flag decides which entry is the top: A with 4.0 when it is off, A+ with 4.25 when it is
    // on.
    EXPECT_FLOAT_EQ(TopGradePoints(t), 4.0f);
    t.topGradeIsAPlus = 1;
    EXPECT_FLOAT_EQ(TopGradePoints(t), 4.25f);
}

TEST(Text, BlankTestsAndClockTexts)
{
    EXPECT_FALSE(isNonBlank20(std::string(20, ' ') + "x"));
    EXPECT_TRUE(isNonBlank20(" x"));
    EXPECT_TRUE(isBlank2000(""));
    EXPECT_EQ(rightJustify("Quiz 1  ", 12), "      Quiz 1");
    EXPECT_EQ(dateText({2026, 3, 5, 4, 0, 0, 0}), " 3/ 5/26");
    EXPECT_EQ(dateText({2000, 12, 31, 4, 0, 0, 0}), "12/31/00");
    EXPECT_EQ(dateText({1999, 1, 1, 4, 0, 0, 0}), " 1/ 1/99");
    EXPECT_EQ(timeText({2026, 1, 1, 4, 12, 30, 0}), "12:30p");
    EXPECT_EQ(timeText({2026, 1, 1, 4, 11, 59, 0}), "11:59a");
    // The hour after midnight stays 0 rather than becoming 12, while noon stays 12 and 13 turns
    // into 1.
    EXPECT_EQ(timeText({2026, 1, 1, 4, 0, 5, 0}), " 0:05a");
    EXPECT_EQ(timeText({2026, 1, 1, 4, 13, 5, 0}), " 1:05p");
}

}  // namespace
}  // namespace tql::core
