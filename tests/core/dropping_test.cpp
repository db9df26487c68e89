/*
 * Checks how a dropped score is marked inside its own cell and how the drop commands choose what
 * to mark. markDropped and undropCell work on the text of one cell; the commands run over the rows
 * of a book, and the marker left in a cell is what averaging later reads as a drop. The low and
 * the high-and-low command clear old markers before they choose, while the next-lowest command
 * adds to them.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "core/averaging.hpp"
#include "core/dropping.hpp"
#include "grading_fixture.hpp"

namespace tql::core {
namespace {

using testing::addStudent;
using testing::column;
using testing::makeBook;
using testing::RecordingPrompter;

TEST(DropMarker, WrittenIntoTheLeadingBlanksAndRemovedExactly)
{
    struct Case { const char* cell; char marker; const char* marked; };
    // The marker replaces blanks, so the text keeps its length. With two or more in front, the
    // last two become marker and "=": "    85" turns into "  L=85". With none there is no room and
    // the call returns false.
    const Case cases[] = {
        {"    85", 'L', "  L=85"},
        {"    B ", 'H', "  H=B "},
        {" 85.50", 'L', "L85.50"},  // one blank: the marker alone
        {"  85", 'H', "H=85"},
        {"     7", 'L', "   L=7"},
        {"100.00", 'L', nullptr},   // fills its cell: no room, untouched
        {"85", 'L', nullptr},
    };
    for (const auto& c : cases) {
        char cell[8] = {};
        std::strcpy(cell, c.cell);
        EXPECT_EQ(markDropped(cell, c.marker), c.marked != nullptr) << c.cell;
        EXPECT_STREQ(cell, c.marked ? c.marked : c.cell);
        undropCell(cell);
        EXPECT_STREQ(cell, c.cell) << "undropping restores the cell";
    }
    // Only a marker right after the leading blanks is removed.
    for (const char* untouched : {"   85L", "  X=L ", "      ", ""}) {
        // The first nonblank decides: in "  X=L " it is X, so the L further on counts as score
        // text.
        char cell[8] = {};
        std::strcpy(cell, untouched);
        EXPECT_FALSE(undropCell(cell)) << untouched;
        EXPECT_STREQ(cell, untouched);
    }
    char cell[8] = "  L 85";
    EXPECT_TRUE(undropCell(cell));
    EXPECT_STREQ(cell, "    85") << "a marker without '=' goes alone";
}

// Columns: 0 of 50 points, 1 and 2 of 100, 3 of 100 not droppable, 4 letters.
ClassBook dropBook()
{
    // Points differ so that score and percentage can rank differently: 40 of 50 is 80 percent and
    // beats 70 of 100.
    ClassBook book = makeBook(30, TotalPoints);
    column(book, 0, 50, 1, "Num", true);
    column(book, 1, 100, 1, "Num", true);
    column(book, 2, 100, 1, "Num", true);
    column(book, 3, 100, 1, "Num", false);
    column(book, 4, 100, 1, "Let", true);
    column(book, 5, 100, 1, "Num", true);  // droppable but not in use
    return book;
}

using Cells = std::array<const char*, 5>;

TEST(DropOneScore, LowAndHighChoices)
{
    // In the first case 70 of 100 is the low choice, as the 10 is in a column that is not
    // droppable, and the A ranks above 95 for the high one. In the equal-score case all three
    // numbers are 100 percent; 100.00 has no blank to give up, so the high mark goes to column 2.
    struct Case { const char* what; Cells cells; Cells afterLow; Cells afterHighLow; };
    const Case cases[] = {
        {"lowest percentage, not lowest score",
         {"    40", "    70", "    95", "    10", "    A "},
         {"    40", "  L=70", "    95", "    10", "    A "},
         {"    40", "  L=70", "    95", "    10", "  H=A "}},
        {"ties go to the lower column",
         {"    45", "    90", "    90", "      ", "    A-"},
         {"  L=45", "    90", "    90", "      ", "    A-"},
         {"  L=45", "    90", "    90", "      ", "  H=A-"}},
        {"XX goes first",
         {"    XX", "    70", "    95", "      ", "    B "},
         {"  L=XX", "    70", "    95", "      ", "    B "},
         {"  L=XX", "    70", "  H=95", "      ", "    B "}},
        {"a blank droppable cell keeps every score",
         {"    40", "      ", "    95", "      ", "    A "},
         {"    40", "      ", "    95", "      ", "    A "},
         {"    40", "      ", "    95", "      ", "    A "}},
        {"so does a starred one",
         {"    40", "     *", "    95", "      ", "    A "},
         {"    40", "     *", "    95", "      ", "    A "},
         {"    40", "     *", "    95", "      ", "    A "}},
        {"X and earlier drops take no part; undrop comes first",
         {"     X", "  H=99", "    60", "      ", "     x"},
         {"     X", "    99", "  L=60", "      ", "     x"},
         {"     X", "  H=99", "  L=60", "      ", "     x"}},
        {"a single droppable score goes as the low one only",
         {"     X", "     x", "    77", "      ", "     X"},
         {"     X", "     x", "  L=77", "      ", "     X"},
         {"     X", "     x", "  L=77", "      ", "     X"}},
        {"one leading blank: marker without '='",
         {" 45.50", "    95", "    99", "      ", "    A "},
         {"L45.50", "    95", "    99", "      ", "    A "},
         {"L45.50", "    95", "    99", "      ", "  H=A "}},
        {"a full cell cannot be marked: nothing dropped",
         {"    45", "50.000", "    90", "      ", "    A "},
         {"    45", "50.000", "    90", "      ", "    A "},
         {"    45", "50.000", "    90", "      ", "  H=A "}},
        {"a full cell passes the mark to an equal score",
         {"    50", "100.00", "   100", "      ", "    A "},
         {"  L=50", "100.00", "   100", "      ", "    A "},
         {"  L=50", "100.00", " H=100", "      ", "    A "}},
        {"1000 or more is never a low choice",
         {" 50000", "     X", "     X", "      ", "     X"},
         {" 50000", "     X", "     X", "      ", "     X"},
         {"H50000", "     X", "     X", "      ", "     X"}},
    };
    ClassBook low = dropBook();
    // Cases are added in table order, so row i of the book is case i in the checks below.
    for (const auto& c : cases) addStudent(low, {c.cells[0], c.cells[1], c.cells[2], c.cells[3], c.cells[4]});
    // Copied before either command runs, so that both start from the same cells.
    ClassBook highLow = low;
    EXPECT_EQ(dropLowScoresCommand(low), 1);
    EXPECT_EQ(dropHighAndLowCommand(highLow), 1);
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(low.roster.getScore(i, k), cases[i].afterLow[static_cast<std::size_t>(k)])
                << cases[i].what << ", low, column " << k;
            EXPECT_EQ(highLow.roster.getScore(i, k), cases[i].afterHighLow[static_cast<std::size_t>(k)])
                << cases[i].what << ", high and low, column " << k;
        }
    }
    EXPECT_EQ(low.changed, 1);
}

TEST(DropOneScore, RepeatedCommands)
{
    ClassBook book = dropBook();
    addStudent(book, {"    40", "    70", "    95", "    10", "    A "});
    auto dropped = [&] {
        std::string marks;
        // The search for L finds low markers; a high one would show as a dot.
        for (int k = 0; k < 5; ++k) marks += book.roster.getScore(0, k).find('L') != std::string::npos ? 'L' : '.';
        return marks;
    };
    dropLowScoresCommand(book);
    // The second run takes the mark off 70 before it chooses, so it finds 70 again instead of
    // going on to 40.
    dropLowScoresCommand(book);
    EXPECT_EQ(dropped(), ".L...") << "the same single drop";
    // These keep the mark on 70 and go up by percentage: 40 of 50 at 80, then 95.
    dropNextLowestCommand(book);
    dropNextLowestCommand(book);
    EXPECT_EQ(dropped(), "LLL..") << "three dropped";

    // Un-drop all clears every marker, also where the drop flag is off now.
    book.columns()[1].drop = 0;
    // Column 3 is not droppable, so this marker stands where the drop commands would not put it.
    book.roster.putScore(0, 3, "  L=10");
    // Cleared so that the 1 checked below must come from the undrop.
    book.changed = 0;
    EXPECT_EQ(undropAllCommand(book), 1);
    EXPECT_EQ(dropped(), ".....");
    EXPECT_EQ(book.roster.getScore(0, 1), "    70");
    EXPECT_EQ(book.roster.getScore(0, 3), "    10");
    EXPECT_EQ(book.changed, 1);
}

TEST(DropOneScore, DroppedXXIsReadAsDroppedByAveraging)
{
    RecordingPrompter p;
    ClassBook book = makeBook(30, TotalPoints);
    column(book, 0, 50, 1, "Num", true);
    column(book, 1, 100, 1, "Num", true);
    addStudent(book, {"    40", "    XX"});
    computeAverageCommand(book, p);
    // 40 of 50 is 80 percent, and 80 percent of the full 150 points is 120.
    EXPECT_EQ(book.roster.getAverage(0), " 120.0") << "XX is excluded: made up in proportion";
    dropLowScoresCommand(book);
    EXPECT_EQ(book.roster.getScore(0, 1), "  L=XX");
    computeAverageCommand(book, p);
    // The full total is now 50, so the 40 stands unscaled.
    EXPECT_EQ(book.roster.getAverage(0), "  40.0") << "dropped: out of the full total too";
}

}  // namespace
}  // namespace tql::core
