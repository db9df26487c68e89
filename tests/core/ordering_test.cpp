/*
 * Checks the row comparisons and the commands that alphabetize, rank, sort and group a roster with
 * them. A test builds a book from a few students, runs a command that reorders the rows in place,
 * and reads the names back in their new order. The commands also set the book's changed flag, and
 * the sort by score reports a wrong column through the prompter. The last test runs several
 * commands in turn, because each must keep the earlier order among rows it finds equal.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ordering.hpp"
#include "core/text.hpp"
#include "grading_fixture.hpp"

namespace tql::core {
namespace {

using testing::makeBook;
using testing::RecordingPrompter;

// The defaults let a test name only the fields its ordering looks at; the others are blank.
struct Student {
    const char* name;
    const char* id = "";
    const char* section = "";
    const char* average = "";
    const char* score = "";
};

ClassBook rosterOf(std::initializer_list<Student> students)
{
    ClassBook book = makeBook(30);
    for (const auto& s : students) {
        StudentRecord r(30);
        r.setName(s.name);
        r.setId(s.id);
        r.setSection(s.section);
        r.setAverage(s.average);
        // The score goes into column 2, which is the column the score tests sort by.
        r.setScore(2, s.score);
        book.roster.appendRow(r.bytes());
    }
    return book;
}

std::vector<std::string> names(const ClassBook& book)
{
    std::vector<std::string> out;
    for (int i = 0; i < book.roster.count(); ++i) out.push_back(book.roster.getName(i));
    return out;
}

// Reduces a comparison to -1, 0 or 1, so that the tests depend on its sign and not on its size.
int sign(int x) { return (x > 0) - (x < 0); }

TEST(CompareText, FoldsLowerCaseLettersOnly)
{
    struct Case { const char* a; const char* b; int order; };
    // In the last pair the texts part at the fourth character, where 'e' beats a blank. The byte
    // 0x80 has to count as 128; as a signed char it would be negative and come before 'a'.
    const Case cases[] = {
        {"adams", "ADAMS", 0}, {"adams", "Baker", -1}, {"ab", "abc", -1}, {"", "a", -1},
        {"z", "[", -1},        // z folds to Z, which comes before '['
        {"\x80", "a", 1},      // bytes above 127 compare by their value
        {"   err", "     *", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sign(compareText(c.a, c.b)), c.order) << c.a << " vs " << c.b;
        // Swapping the sides must turn the sign round, or a sort using the comparison would have
        // no consistent order.
        EXPECT_EQ(sign(compareText(c.b, c.a)), -c.order) << c.b << " vs " << c.a;
    }
}

TEST(RosterOrdering, VacatedRowsStayBehindLiveOnes)
{
    StudentRecord live(30), gone(30), goneToo(30);
    // By name the vacated Abe and Bo would come before Zed, so only their state byte can put them
    // behind.
    live.setName("Zed");
    gone.setName("Abe");
    goneToo.setName("Bo");
    gone.bytes()[record::kState] = record::kVacated;
    goneToo.bytes()[record::kState] = record::kVacated;
    using Compare = int (*)(RowBytes, RowBytes);
    // Lambdas without captures convert to function pointers, which gives the comparisons that take
    // a third argument the same type as the rest.
    const Compare comparisons[] = {
        [](RowBytes a, RowBytes b) { return compareAlphabetical(a, b, true); },
        compareByAverage,
        [](RowBytes a, RowBytes b) { return compareByScore(a, b, 0); },
        compareBySection,
    };
    for (Compare compare : comparisons) {
        EXPECT_GT(compare(gone.bytes(), live.bytes()), 0);
        EXPECT_LT(compare(live.bytes(), gone.bytes()), 0);
        // Two vacated rows are equal although their names differ, so sorting leaves them in the
        // order they had.
        EXPECT_EQ(compare(gone.bytes(), goneToo.bytes()), 0);
    }
}

TEST(RosterOrdering, AlphabetizeByNameOrIdByTheToggle)
{
    ClassBook book = rosterOf({{"adams", "3"}, {"Baker", "1"}, {"ADAMS", "2"}});
    // False sorts by ID, giving 1, 2, 3; true, further down, sorts by name.
    EXPECT_EQ(alphabetizeCommand(book, false), 1);
    EXPECT_EQ(names(book), (std::vector<std::string>{"Baker", "ADAMS", "adams"}));
    EXPECT_EQ(book.changed, 1);
    alphabetizeCommand(book, true);
    EXPECT_EQ(names(book).back(), "Baker");
    // The two spellings of adams are equal once case is folded, so the check asks for equality and
    // not for a certain order.
    EXPECT_EQ(compareText(book.roster.getName(0), book.roster.getName(1)), 0);
}

TEST(RosterOrdering, RankByAverageTextsFirstDescending)
{
    ClassBook book = rosterOf({{"a", "", "", "  85.5"}, {"b", "", "", ""}, {"c", "", "", "    92"},
                               {"d", "", "", "   err"}, {"e", "", "", "     *"}});
    EXPECT_EQ(rankByAverageCommand(book), 1);
    // The texts come first, "err" before "*" before the blank, then the numbers from high to low.
    // Compared as text, "  85.5" would beat "    92" at the third character, so the numbers have
    // to be compared by value.
    EXPECT_EQ(names(book), (std::vector<std::string>{"d", "e", "b", "c", "a"}));
    EXPECT_EQ(book.changed, 1);
}

TEST(RosterOrdering, SortByScore)
{
    RecordingPrompter p;
    ClassBook book = rosterOf({{"90", "", "", "", "    90"}, {"blank", "", "", "", ""},
                               {"70", "", "", "", "    70"}, {"95 dropped", "", "", "", "  L=95"}});
    EXPECT_EQ(sortByScoreCommand(book, 2, p), 1);
    // The blank cell leads and the scores follow from high to low; the dropped cell stands where
    // its 95 belongs.
    EXPECT_EQ(names(book), (std::vector<std::string>{"blank", "95 dropped", "90", "70"}));

    ClassBook letters = rosterOf({{"B", "", "", "", "    B "}, {"A-", "", "", "", "    A-"},
                                  {"F", "", "", "", "  L=F "}, {"A+", "", "", "", "    A+"}});
    sortByScoreCommand(letters, 2, p);
    // Letter grades run from the best down, A+ before A-, and the dropped F takes the place of an
    // F.
    EXPECT_EQ(names(letters), (std::vector<std::string>{"A+", "A-", "B", "F"}));
    EXPECT_TRUE(p.statuses.empty());

    // Off the score columns: a message, and the order and changed mark stay.
    letters.changed = 0;
    // The book has columns 0 to 29, so -1 and 30 are the nearest values outside on either side.
    EXPECT_EQ(sortByScoreCommand(letters, -1, p), 0);
    EXPECT_EQ(sortByScoreCommand(letters, 30, p), 0);
    EXPECT_EQ(names(letters), (std::vector<std::string>{"A+", "A-", "B", "F"}));
    EXPECT_EQ(letters.changed, 0);
    ASSERT_EQ(p.statuses.size(), 2u);
    EXPECT_EQ(p.statuses[0].first, "Cursor is not in a score column.");
    EXPECT_EQ(p.statuses[0].second, StatusKind::Alert);
}

TEST(RosterOrdering, GroupBySectionThenName)
{
    ClassBook book = rosterOf({{"Cole", "", "2"}, {"Bell", "", "1"}, {"Abel", "", "1"}});
    EXPECT_EQ(groupBySectionCommand(book), 1);
    EXPECT_EQ(names(book), (std::vector<std::string>{"Abel", "Bell", "Cole"}));
    EXPECT_EQ(book.roster.getSection(0), "1");
    EXPECT_EQ(book.roster.getSection(2), "2");
    EXPECT_EQ(book.changed, 1);
}

// tqlimport writes " 1", Add Student "1": one section, one group, by name.
TEST(RosterOrdering, GroupBySectionTakesSectionsWithoutLeadingBlanks)
{
    ClassBook book = rosterOf({{"Dunn", "", " 2"}, {"Cole", "", "1"}, {"Bell", "", " 1"}, {"Abel", "", "2"}});
    EXPECT_EQ(groupBySectionCommand(book), 1);
    // Compared as stored, " 1" and " 2" would both come before "1", which would split each section
    // in two.
    EXPECT_EQ(names(book), (std::vector<std::string>{"Bell", "Cole", "Abel", "Dunn"}));
    EXPECT_EQ(compareBySection(book.roster.row(0), book.roster.row(1)), -1) << "by name within the section";
}

TEST(RosterOrdering, RowsThatCompareEqualKeepTheirOrder)
{
    // Rank by average after Alphabetize: the students of one average stay in
    // alphabetical order. Enough rows that an unstable sort would mix them.
    ClassBook book = makeBook(30);
    // The 90 appears twice among five, so rows of equal average come from different places in the
    // starting order.
    const char* averages[] = {"    80", "    90", "    70", "   err", "    90"};
    for (int i = 0; i < 200; ++i) {
        StudentRecord r(30);
        // 37 and 200 share no factor, so the names are S000 to S199, each once and out of order:
        // row 1 is S037 and row 6 is S022. As no two are equal, the checks below can demand
        // strictly rising names.
        r.setName(format("S%03d", (i * 37) % 200));
        r.setAverage(averages[i % 5]);
        r.setScore(2, i % 3 ? "    50" : "    60");
        book.roster.appendRow(r.bytes());
    }
    alphabetizeCommand(book, true);
    rankByAverageCommand(book);
    for (int i = 1; i < book.roster.count(); ++i) {
        if (book.roster.getAverage(i) == book.roster.getAverage(i - 1)) {
            EXPECT_LT(book.roster.getName(i - 1), book.roster.getName(i)) << "row " << i;
        }
    }
    EXPECT_EQ(book.roster.getAverage(0), "   err");
    EXPECT_EQ(book.roster.getAverage(199), "    70");

    // And a sort by score keeps the order of the last sort among equal scores.
    RecordingPrompter p;
    sortByScoreCommand(book, 2, p);
    for (int i = 1; i < book.roster.count(); ++i) {
        // Neighbours with different scores mark the border between two groups, where the earlier
        // order need not hold.
        if (book.roster.getScore(i, 2) != book.roster.getScore(i - 1, 2)) continue;
        const std::string a = book.roster.getAverage(i - 1), b = book.roster.getAverage(i);
        if (a == b) {
            EXPECT_LT(book.roster.getName(i - 1), book.roster.getName(i)) << "row " << i;
        } else {
            // Within one score the ranking by average must still hold, and in the branch above the
            // alphabetical order within one average.
            EXPECT_LE(compareByAverage(book.roster.row(i - 1), book.roster.row(i)), 0) << "row " << i;
        }
    }
}

}  // namespace
}  // namespace tql::core
