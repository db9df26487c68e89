#include "tui/choice_field.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"
#include "tui/form.hpp"

namespace tql::tui {
namespace {

using testing::Session;

struct Picked {
    std::string value;
    std::vector<Screen> popups;  // the screen at each <wait>
};

Picked pick(const char* keys, const char* choices, const char* initial, int fieldRow = 1, int fieldColumn = 8)
{
    Session s(keys);
    Picked p;
    s.tui.setIdleHook([&] { p.popups.push_back(s.screen()); });
    Form form(s.tui, {2, 2, 20, 40});
    form.addChoice("FLD_choice", fieldRow, fieldColumn, 5, choices, initial);
    form.addButton("doit_butt", 19, 2, " OK ", 1);
    form.run();
    p.value = form.value("FLD_choice");
    return p;
}

TEST(ChoiceField, PicksFromThePopUpList)
{
    struct Case {
        const char* keys;
        const char* choices;
        const char* initial;
        const char* value;
    };
    const Case cases[] = {
        {"<Space><Down><Enter><Tab><Enter>", "Let,Num", "Let", "Num"},
        {"<Space><Esc><Tab><Enter>", "Let,Num", "Let", "Let"},          // Esc leaves it unchanged
        {"<Space>n<Tab><Enter>", "Yes,No", "Yes", "No"},                // the first character is the hot key
        {"<Space>N<Tab><Enter>", "Yes,No", "Yes", "No"},                // in either case
        {"<Space><Up><Enter><Tab><Enter>", "Yes,No", "No", "Yes"},      // the current value is preselected
        {"x<Down><Enter><Tab><Enter>", ",Let,,Num,", "Let", "Num"},     // any other key opens; no empty rows
        {"<Space>w<Tab><Enter>", " Total Points , Weighted Average , Gradepoint Average ", " Total Points ",
         " Weighted Average "},  // a leading blank: the first letter is the hot key
        {"<Tab><Enter>", "Let,Num", "", "Let"},
    };
    for (const Case& c : cases) EXPECT_EQ(pick(c.keys, c.choices, c.initial).value, c.value) << c.keys;
}

TEST(ChoiceField, ListBesideTheFieldAndOnTheScreen)
{
    // Field at screen row 3, columns 10..14: the list's interior starts at column 16,
    // centred on row 3 where it can be.
    Picked p = pick("<Space><wait><Esc><Tab><Enter>", ",Let,,Num", "Let");
    ASSERT_EQ(p.popups.size(), 1u);
    const Screen& s = p.popups[0];
    EXPECT_EQ(s.rowText(2).substr(15, 5), "\xDA\xC4\xC4\xC4\xBF");
    EXPECT_EQ(s.rowText(3).substr(16, 3), "Let");
    EXPECT_EQ(s.rowText(4).substr(16, 3), "Num");
    EXPECT_EQ(s.at(3, 16).attr, 0x7E);  // preselected, as a field under the cursor
    EXPECT_EQ(s.at(4, 16).attr, 0x3F);

    // Near the bottom the list is moved up so that its frame stays on the screen.
    Picked low = pick("<Space><wait><Esc><Tab><Enter>", "a,b,c,d,e,f", "a", 18, 8);
    const Screen& l = low.popups[0];
    EXPECT_EQ(l.rowText(24)[15], '\xC0');
    EXPECT_EQ(l.rowText(18)[16], 'a');
}

TEST(ChoiceField, MouseChoosesARow)
{
    Session s("<Space>");
    Key row = Key::of(KeyCode::Mouse);
    row.mouse = MouseEvent{4, 17, 0, true};  // "Num"
    s.term.press(row);
    s.term.type("<Tab><Enter>");
    Form form(s.tui, {2, 2, 20, 40});
    form.addChoice("FLD_choice", 1, 8, 5, "Let,Num", "Let");
    form.addButton("doit_butt", 19, 2, " OK ", 1);
    form.run();
    EXPECT_EQ(form.value("FLD_choice"), "Num");
}

}  // namespace
}  // namespace tql::tui
