#include "core/change.hpp"

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/change_history.hpp"
#include "core/ordering.hpp"
#include "core/text.hpp"

namespace tql::core {
namespace {

ClassBook smallClass(int students = 3)
{
    ClassBook book;
    book.makeNew(30);
    for (int i = 0; i < students; ++i) {
        StudentRecord r(30);
        r.setName(format("Student %d", i + 1));
        r.setScore(0, format("%6d", 70 + i));
        book.roster.appendRow(r.bytes());
    }
    return book;
}

struct Told final : ChangeListener {
    int changes = 0;
    int replaced = 0;
    void changeApplied(const Change&, ChangeOrigin) override { ++changes; }
    void classReplaced() override { ++replaced; }
};

// A change that does not fit the class as it stands (a journal of another
// class, a garbled record) is refused whole: nothing changes, nobody is told.
TEST(Change, OneThatDoesNotFitIsRefusedWhole)
{
    ClassBook book = smallClass();
    Told told;
    book.addListener(told);
    book.changed = 0;
    const std::string image = classImage(book);

    ChangeBuilder fits(book, "fits");
    fits.setScore(0, 0, "    99");
    const Change good = fits.take();

    std::vector<Change> bad;
    {
        Change c = good;  // then bytes before that are not those there
        std::get<FieldEdit>(c.edits[0]).before = std::string(7, 'x');
        c.edits.insert(c.edits.begin(), good.edits[0]);
        bad.push_back(c);
    }
    bad.push_back(Change{"row", {FieldEdit{7, 72, std::string(7, '\0'), std::string(7, 'a')}}});
    bad.push_back(Change{"order", {RowOrder{{0, 0, 1}}}});
    bad.push_back(Change{"order", {RowOrder{{1, 0}}}});
    bad.push_back(Change{"remove", {RowRemove{1, std::vector<std::uint8_t>(book.roster.rowLength(), 0)}}});
    bad.push_back(Change{"column", {ColumnEdit{30, ScoreInfo{}, ScoreInfo{}}}});
    bad.push_back(Change{"insert", {RowInsert{9, std::vector<std::uint8_t>(book.roster.rowLength(), 0)}}});
    // The roster holds live rows only, so that a row taken out can always be
    // put back as it was: a row put in that is not live, or an edit that
    // would make one not live, does not fit (a row put in is made live, and
    // taking it back out again would not find the bytes it was given).
    {
        StudentRecord dead(30);
        dead.bytes()[record::kState] = record::kVacated;
        const std::vector<std::uint8_t> deadRow(dead.bytes().begin(), dead.bytes().end());
        bad.push_back(Change{"insert of a row not live", {RowInsert{1, deadRow}}});
        bad.push_back(Change{"insert of a row not live, then one that does not fit",
                             {RowInsert{1, deadRow}, FieldEdit{7, 72, std::string(7, '\0'), std::string(7, 'a')}}});
        bad.push_back(Change{"a row made not live",
                             {FieldEdit{0, static_cast<std::uint16_t>(record::kState), std::string(1, record::kLive),
                                        std::string(1, record::kVacated)}}});
    }
    for (const Change& c : bad) {
        SCOPED_TRACE(c.label);
        EXPECT_FALSE(book.apply(c));
        EXPECT_EQ(classImage(book), image);
    }
    EXPECT_EQ(told.changes, 0);
    EXPECT_EQ(book.changed, 0);

    EXPECT_TRUE(book.apply(good));
    EXPECT_EQ(told.changes, 1);
    EXPECT_EQ(book.changed, 1);
    EXPECT_TRUE(book.apply(good.inverse()));
    EXPECT_EQ(classImage(book), image);
    // A new class: the listeners are told; a copy of the book has none.
    ClassBook copy = book;
    EXPECT_TRUE(copy.apply(good));
    EXPECT_EQ(told.changes, 2);
    book.makeNew(30);
    EXPECT_EQ(told.replaced, 1);
    book.removeListener(told);
}

// A score cell takes the text up to a NUL, cut to six characters and
// NUL-padded, as one edit of its seven bytes; nothing when it holds that.
TEST(Change, AScoreCellTakesItsTextCutAndPadded)
{
    using namespace std::string_literals;
    const ClassBook book = smallClass();
    const std::string held = "    70\0"s;
    struct Case {
        std::string text;
        std::string after;  // empty: no edit
    };
    const Case cases[] = {
        {"    70", ""},          {"    70\0xy"s, ""},  {"    70zz", ""},
        {"", std::string(7, '\0')}, {"  9.5", "  9.5\0\0"s}, {"1234567", "123456\0"s}, {"  \0 1"s, "  \0\0\0\0\0"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ChangeBuilder builder(book, "cell");
        builder.setScore(0, 0, c.text);
        const Change change = builder.take();
        if (c.after.empty()) {
            EXPECT_TRUE(change.empty());
            continue;
        }
        ASSERT_EQ(change.edits.size(), 1u);
        const FieldEdit& edit = std::get<FieldEdit>(change.edits[0]);
        EXPECT_EQ(edit.row, 0);
        EXPECT_EQ(edit.offset, record::score(0).offset);
        EXPECT_EQ(edit.before, held);
        EXPECT_EQ(edit.after, c.after);
    }
}

// Each kind of edit, applied then reverted, gives the same class back.
TEST(Change, EachKindRevertsToTheSameBytes)
{
    ClassBook book = smallClass(4);
    const std::string image = classImage(book);
    ChangeBuilder c(book, "all kinds");
    c.setScore(1, 2, "    55");
    StudentRecord added(30);
    added.setName("New");
    c.insertRow(0, added.bytes());
    c.reorder({4, 3, 2, 1, 0});
    ScoreInfo info;
    info.title = "Quiz";
    info.points = 20;
    c.setColumn(3, info);
    ClassSettings s = settingsOf(book);
    s.settings.method = WeightedAverage;
    s.letterGrades.points[0] = 5.0f;
    s.nextColumnCount = 60;
    c.setSettings(s);
    const Change change = c.take();
    ASSERT_EQ(change.edits.size(), 5u);
    ASSERT_TRUE(book.apply(change));
    EXPECT_EQ(book.roster.count(), 5);
    EXPECT_EQ(book.roster.getName(4), "New");
    EXPECT_EQ(book.nextColumnCount(), 60);
    const std::string after = classImage(book);
    ASSERT_TRUE(book.apply(change.inverse()));
    EXPECT_EQ(classImage(book), image);
    ASSERT_TRUE(book.apply(change));
    EXPECT_EQ(classImage(book), after);
    // And a removal.
    ChangeBuilder out(book, "out");
    out.removeRow(2);
    const Change removal = out.take();
    ASSERT_TRUE(book.apply(removal));
    ASSERT_TRUE(book.apply(removal.inverse()));
    EXPECT_EQ(classImage(book), after);
}

TEST(ChangeHistory, KeepsTheNewestStepsWithinItsLimitAndCommandsAreOneStep)
{
    ClassBook book = smallClass();
    ChangeHistory history(3000);
    book.addListener(history);
    for (int i = 0; i < 50; ++i) {
        ChangeBuilder c(book, format("step %d", i));
        c.setScore(i % 3, 1, format("%6d", i));
        book.apply(c.take());
    }
    EXPECT_LE(history.bytes(), 3000u);
    EXPECT_LT(history.steps(), 50u);
    EXPECT_GT(history.steps(), 2u);
    EXPECT_EQ(history.undo(book), "step 49");
    EXPECT_EQ(history.redo(book), "step 49");
    // Changes while a step is open are one step, named by the last.
    history.beginStep();
    alphabetizeCommand(book, true);
    groupBySectionCommand(book);
    ChangeBuilder c(book, "typed");
    c.setScore(0, 5, "     1");
    book.apply(c.take());
    history.endStep();
    const std::size_t steps = history.steps();
    EXPECT_EQ(history.undo(book), "typed");
    EXPECT_EQ(history.steps(), steps - 1);
    book.removeListener(history);
}

// The sorts work out each row's key once; the order must be the one the
// row comparisons give, stably, for every kind of sort.
TEST(Sorting, KeysGiveTheOrderOfTheRowComparisons)
{
    std::mt19937 random(7);
    const char* texts[] = {"", "  88", " 88.5", "    B+", "  A", " abs", "   x", "  L=70", "Zed", "adams", "Adams", "  9",
                           " 100", "   err", "     *", "  -3", "C-"};
    auto pick = [&] { return texts[random() % std::size(texts)]; };
    ClassBook book;
    book.makeNew(30);
    for (int i = 0; i < 300; ++i) {
        StudentRecord r(30);
        r.setName(pick());
        r.setId(pick());
        const char* sections[] = {"", "1", "12", " 3", "3", "a", "A", "2"};
        r.setSection(sections[random() % std::size(sections)]);
        r.setAverage(pick());
        r.setScore(4, pick());
        book.roster.appendRow(r.bytes());
    }
    using Comparison = std::function<int(RowBytes, RowBytes)>;
    struct Kind {
        const char* name;
        int (*command)(ClassBook&);
        Comparison compare;
    };
    const Kind kinds[] = {
        {"alphabetical", [](ClassBook& b) { return alphabetizeCommand(b, true); },
         [](RowBytes a, RowBytes b) { return compareAlphabetical(a, b, true); }},
        {"by ID", [](ClassBook& b) { return alphabetizeCommand(b, false); },
         [](RowBytes a, RowBytes b) { return compareAlphabetical(a, b, false); }},
        {"by average", rankByAverageCommand, compareByAverage},
        {"by section", groupBySectionCommand, compareBySection},
        {"by score", [](ClassBook& b) {
             SilentPrompter quiet;
             return sortByScoreCommand(b, 4, quiet);
         },
         [](RowBytes a, RowBytes b) { return compareByScore(a, b, 4); }},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        ClassBook keyed = book;
        ASSERT_EQ(k.command(keyed), 1);
        // The rows as a stable sort by the row comparison orders them.
        std::vector<int> order(static_cast<std::size_t>(book.roster.count()));
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return k.compare(book.roster.row(a), book.roster.row(b)) < 0; });
        for (std::size_t i = 0; i < order.size(); ++i) {
            const auto expected = book.roster.row(order[i]);
            const auto got = keyed.roster.row(static_cast<int>(i));
            ASSERT_TRUE(std::equal(expected.begin(), expected.end(), got.begin(), got.end())) << i;
        }
    }
}

}  // namespace
}  // namespace tql::core
