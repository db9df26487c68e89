/*
 * Checks the operations that fill, copy, move and clear score columns, along with the checks that
 * decide whether a column number may be used. Most tests start from the same three-student class,
 * apply a change and compare cells and descriptor afterwards. Two notions recur: a column is in
 * use when some student has a non-blank cell in it, whatever its descriptor says, and it is usable
 * when it lies below both the present column count and the count for the next load. The last test
 * repeats the changes with failing allocations.
 */
#include "core/score_columns.hpp"

#include <functional>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "grading_fixture.hpp"
#include "platform/allocation.hpp"

namespace tql::core {
namespace {

using testing::addStudent;
using testing::makeBook;

// Columns 0 and 2 hold scores; column 1 has a descriptor but no entries.
ClassBook threeStudents(int columns = 30)
{
    ClassBook book = makeBook(columns);
    addStudent(book, {"    80", "", "    B "}, "Ada", " 81.00");
    // Bo's second cell is six blanks, which counts as no entry, so column 1 stays free although
    // its descriptor has a title.
    addStudent(book, {"    70", "      ", ""}, "Bo", "   err");
    addStudent(book, {"", "", "    A-"}, "Cy", "");
    ScoreInfo& zero = book.columns()[0];
    zero.title = "      Quiz 1";
    zero.points = 20;
    zero.drop = 1;
    book.columns()[1].title = "   Described";
    book.columns()[2].type = "Let";
    // Cleared after the setup so that a later 1 can come only from the operation under test.
    book.changed = 0;
    return book;
}

// Every cell of one column, and its title.
std::vector<std::string> cellsOf(const ClassBook& book, int k)
{
    std::vector<std::string> cells;
    for (int i = 0; i < book.roster.count(); ++i) cells.push_back(book.roster.getScore(i, k));
    return cells;
}
using Cells = std::vector<std::string>;

TEST(ScoreColumns, UsableColumnsLieBelowBothCounts)
{
    struct Case {
        int columns, next;
        std::vector<int> filled;
        int suggested;
    };
    // The selection is set by hand, so these cases need no students. The expected suggestion is
    // the lowest free column that is also usable, or -1 if there is none.
    const Case cases[] = {
        {30, 30, {}, 0},
        {30, 30, {0, 2}, 1},          // a column with only a descriptor is free
        {30, 30, {0, 1, 2}, 3},
        {30, 3, {0, 1, 2}, -1},       // the next load reads three columns
        {30, 60, {0, 1, 2}, 3},       // a larger count for the next load is no more room now
        {3, 3, {0, 1, 2}, -1},
    };
    for (const Case& c : cases) {
        ClassBook book = makeBook(c.columns);
        book.setNextColumnCount(c.next);
        ColumnSelection inUse(static_cast<std::size_t>(c.columns), 0);
        for (int k : c.filled) inUse[static_cast<std::size_t>(k)] = 1;
        EXPECT_EQ(usableColumns(book), std::min(c.columns, c.next));
        EXPECT_EQ(suggestedColumn(book, inUse), c.suggested) << c.columns << "/" << c.next;
    }
}

TEST(ScoreColumns, ChecksInTheirOrder)
{
    ClassBook book = threeStudents();
    // The class still holds 30 columns, but the next load would keep ten, so 9 is the last valid
    // number and 10 to 29 are refused like 30 and -1.
    book.setNextColumnCount(10);
    const ColumnSelection inUse = ColumnsInUse(book);
    // Columns 0 and 2 make up the sum; column 1 adds nothing. The cases below depend on this.
    ASSERT_EQ(inUse[0] + inUse[1] + inUse[2], 2);
    struct New {
        int k;
        const char* newProblem;
        const char* deleteProblem;
    };
    for (const New c : {New{0, "Column already filled.", ""}, New{1, "", "Column is not occupied."},
                        New{9, "", "Column is not occupied."}, New{10, "Invalid column number.", "Column number is invalid."},
                        New{29, "Invalid column number.", "Column number is invalid."},
                        New{30, "Invalid column number.", "Column number is invalid."},
                        New{-1, "Invalid column number.", "Column number is invalid."}}) {
        EXPECT_EQ(newColumnProblem(book, inUse, c.k), c.newProblem) << c.k;
        EXPECT_EQ(deleteColumnProblem(book, inUse, c.k), c.deleteProblem) << c.k;
    }
    struct Copy {
        int from, to;
        const char* problem;
    };
    // Several rows break two rules at once to pin the order. From 1 to 30 the source is empty and
    // the destination out of range, and the range is reported: both numbers are checked before
    // either column's contents. From 1 to 2 the empty source is reported ahead of the occupied
    // destination.
    const Copy copies[] = {
        {0, 1, ""},
        {-1, 30, "Source column number is invalid."},
        {10, 1, "Source column number is invalid."},
        {0, 10, "Destination column number is invalid."},
        {1, 30, "Destination column number is invalid."},
        {1, 2, "Source column is not occupied."},
        {0, 2, "Destination column is occupied."},
    };
    for (const Copy& c : copies) EXPECT_EQ(copyColumnProblem(book, inUse, c.from, c.to), c.problem) << c.from << ">" << c.to;
}

TEST(ScoreColumns, NewDescriptorCarriesTodaysDate)
{
    ScoreInfo info = newColumnDescriptor("Let", {2026, 12, 21});
    // Month and day take two places each, padded with a blank, and the year keeps its last two
    // digits, so the text is eight characters wide: 1999, 1, 5 gives " 1/ 5/99".
    EXPECT_EQ(info.date, "12/21/26");
    EXPECT_EQ(info.type, "Let");
    EXPECT_TRUE(info.title.empty());
    EXPECT_EQ(info.drop, 0);
    EXPECT_EQ(info.points, 100.0);
    EXPECT_EQ(info.weight, 1.0);
    EXPECT_EQ(newColumnDescriptor("Num", {1999, 1, 5}).date, " 1/ 5/99");
    setTitleAndDate(info, "Quiz 3  ", " 5/ 1");
    // Trailing blanks are dropped before the title is right-aligned to 12 characters: six for
    // "Quiz 3" and six blanks before it. The date is aligned to eight in the same way.
    EXPECT_EQ(info.title, "      Quiz 3");
    EXPECT_EQ(info.date, "    5/ 1");
}

TEST(ScoreColumns, FillAndCopyAverages)
{
    ClassBook book = threeStudents();
    ScoreInfo info = newColumnDescriptor("Num", {2026, 3, 1});
    // A column with only a descriptor takes the new one.
    ASSERT_TRUE(fillColumn(book, 1, info, Cells{"     7", "      "}));
    EXPECT_EQ(cellsOf(book, 1), (Cells{"     7", "      ", ""}));  // a row past the cells gets none
    // The whole descriptor is replaced, so the old title "Described" does not survive.
    EXPECT_EQ(book.columns()[1].title, "");
    EXPECT_EQ(book.columns()[1].date, " 3/ 1/26");
    EXPECT_EQ(book.changed, 1);
    EXPECT_EQ(cellsOf(book, 0), (Cells{"    80", "    70", ""}));

    ASSERT_TRUE(copyAveragesInto(book, 3, info));
    // Averages are copied as text, not as numbers: "   err" arrives unchanged and Cy's empty
    // average gives an empty cell.
    EXPECT_EQ(cellsOf(book, 3), (Cells{" 81.00", "   err", ""}));
    EXPECT_FALSE(fillColumn(book, 30, info, {}));
    EXPECT_FALSE(copyAveragesInto(book, -1, info));
}

TEST(ScoreColumns, ClearCopyAndMove)
{
    ClassBook book = threeStudents();
    // A copy, not a reference, so the expected values do not depend on what the operations do to
    // the book.
    const ScoreInfo quiz = book.columns()[0];
    ASSERT_TRUE(copyColumn(book, 0, 5));
    EXPECT_EQ(cellsOf(book, 5), cellsOf(book, 0));
    EXPECT_EQ(book.columns()[5].title, quiz.title);
    EXPECT_EQ(book.columns()[5].points, 20.0);
    EXPECT_EQ(book.columns()[5].drop, 1);
    EXPECT_EQ(book.changed, 1);

    ASSERT_TRUE(moveColumn(book, 2, 1));  // over a column with only a descriptor
    EXPECT_EQ(cellsOf(book, 1), (Cells{"    B ", "", "    A-"}));
    EXPECT_EQ(book.columns()[1].type, "Let");
    // Column 2 had no title, and the move carries that over too: the destination keeps nothing of
    // its former descriptor.
    EXPECT_EQ(book.columns()[1].title, "");
    EXPECT_EQ(cellsOf(book, 2), (Cells{"", "", ""}));
    EXPECT_TRUE(book.columns()[2].atDefaults());

    ASSERT_TRUE(clearColumn(book, 0));
    EXPECT_EQ(cellsOf(book, 0), (Cells{"", "", ""}));
    EXPECT_TRUE(book.columns()[0].atDefaults());
    // A gap: nothing moves up.
    EXPECT_EQ(cellsOf(book, 1), (Cells{"    B ", "", "    A-"}));
    // The copy made from column 0 is independent of it and stays in use after the source is
    // cleared.
    EXPECT_EQ(ColumnsInUse(book)[5], 1);

    // Copying a column onto itself is refused, as are numbers past the last column.
    EXPECT_FALSE(copyColumn(book, 1, 1));
    EXPECT_FALSE(moveColumn(book, 1, 30));
    EXPECT_FALSE(clearColumn(book, 30));
}

// A change that runs out of memory anywhere leaves the class as it was, or
// makes the whole change: a rescue at that moment saves one of the two.
TEST(ScoreColumns, EachChangeIsWholeOrNotAtAll)
{
    // Flattens descriptors and cells into one string, so a change that reached the descriptor but
    // not the cells, or only some rows, differs from both permitted states.
    auto state = [](const ClassBook& book) {
        std::string s;
        for (int k = 0; k < book.columnCount(); ++k) {
            const ScoreInfo& c = book.columns()[static_cast<std::size_t>(k)];
            s += c.title + "|" + c.date + "|" + c.type + "|" + std::to_string(c.points) + ";";
            for (const std::string& cell : cellsOf(book, k)) s += cell + ",";
        }
        return s;
    };
    const ScoreInfo info = newColumnDescriptor("Num", {2026, 3, 1});
    const Cells typed{"     1", "     2", "     3"};
    const std::vector<std::pair<const char*, std::function<void(ClassBook&)>>> changes = {
        {"fill", [&](ClassBook& b) { fillColumn(b, 1, info, typed); }},
        {"averages", [&](ClassBook& b) { copyAveragesInto(b, 4, info); }},
        {"clear", [](ClassBook& b) { clearColumn(b, 0); }},
        {"copy", [](ClassBook& b) { copyColumn(b, 0, 4); }},
        {"move", [](ClassBook& b) { moveColumn(b, 0, 4); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        ClassBook before = threeStudents(6);
        ClassBook after = threeStudents(6);
        change(after);
        bool completed = false;
        // k selects the allocation that fails. It rises until a run finishes without a failure,
        // which means the change needs no more allocations than were already tried. The cap of 100
        // keeps the loop finite, and the check after it fails if the cap was reached first.
        for (long k = 0; !completed && k < 100; ++k) {
            // A fresh book for each run, built before the failure is armed, so that only
            // allocations made by the change itself are hit.
            ClassBook book = threeStudents(6);
            bool failed = false;
            try {
                platform::AllocationFailure failure(k, 1);
                change(book);
                // A change may catch the exception itself and return false, so the count of failed
                // allocations is consulted as well as the catch below. The failure object is gone
                // once the try block ends, before the comparison allocates its strings.
                failed = failure.failed() > 0;
            } catch (const std::bad_alloc&) {
                failed = true;
            }
            EXPECT_EQ(state(book), failed ? state(before) : state(after)) << "allocation " << k;
            completed = !failed;
        }
        EXPECT_TRUE(completed);
    }
}

}  // namespace
}  // namespace tql::core
