/*
 * Runs forms on scripted keys and compares the result code, the field values, the tones and the
 * drawn screen with what is expected. A Session supplies the keys and holds the insert state, the
 * tones and the screen; a Form built on its tui works through them in run(). Options and handlers
 * are set before run(), which returns once a key, a button or a handler ends the form. A script
 * therefore has to finish with something that ends it, as run() throws ScriptExhausted when the
 * keys run out first.
 */
#include "tui/form.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace tql::tui {
namespace {

using testing::Session;

constexpr Rect kBox{5, 10, 6, 40};  // fields at (r, c) are on the screen at (5 + r, 10 + c)

// Marks a key as part of a paste, which a form treats differently from the same key pressed by
// hand.
Key pasted(Key k)
{
    k.pasted = true;
    return k;
}

// Takes screen coordinates, not form ones: with kBox, a field at (2, 2) is hit from row 7, column
// 12 on.
Key click(int row, int column)
{
    Key k = Key::of(KeyCode::Mouse);
    k.mouse = MouseEvent{row, column, 0, true};
    return k;
}

TEST(TextField, EditingRules)
{
    // The width is the number of cells shown and the capacity the number of characters held. With
    // 4 and 8, typing ten letters keeps eight and refuses two, although only four cells are
    // visible.
    struct Case {
        const char* initial;
        int width, capacity;
        bool insert;
        const char* keys;
        const char* value;
        int refusals;
    };
    const Case cases[] = {
        {"abc", 10, 10, true, "<Home>X<Enter>", "Xabc", 0},
        {"abc", 10, 10, false, "<Home>X<Enter>", "Xbc", 0},
        {"abc", 3, 3, true, "<Home>X<Enter>", "abc", 1},  // full, and its last character is no blank
        {"ab ", 3, 3, true, "<Home>X<Enter>", "Xab", 0},  // a trailing blank makes room
        // A full field refuses at its end, with Insert off as with it on; the last
        // character is overwritten only with the cursor on it.
        {"", 5, 5, false, "abcdefg<Enter>", "abcde", 2},
        {"abc", 3, 3, false, "<End>X<Enter>", "abc", 1},
        {"abc", 3, 3, false, "<End><Left>X<Enter>", "abX", 0},
        {"abc", 3, 3, false, "<Home><Right><Right>XY<Enter>", "abX", 1},
        {"", 3, 3, true, "ab YZ<Enter>", "ab ", 2},  // at the end even a trailing blank stays
        {"", 4, 8, false, "abcdefghij<Enter>", "abcdefgh", 2},
        {"abcd", 10, 10, true, "<Home><Right><BS><Del><Enter>", "cd", 0},
        {"ab", 10, 10, true, "<Home><Right><Right><Right>X<Enter>", "abX", 0},  // Right stops after the text
        {"", 5, 5, true, "abcdefg<Enter>", "abcde", 2},
        {"x", 5, 5, true, "<End><BS><BS>y<Enter>", "y", 0},
    };
    for (const Case& c : cases) {
        Session s(c.keys);
        // The insert state belongs to the session's keys, not to the field, so it has to be set
        // before run() handles the first key.
        s.keys.insert = c.insert;
        Form form(s.tui, kBox);
        form.addText("FLD_t", 1, 2, c.width, c.capacity, c.initial);
        EXPECT_EQ(form.run(), kEnteredLast) << c.keys;
        EXPECT_EQ(form.value("FLD_t"), c.value) << c.initial << " " << c.keys;
        // A refused key sounds the 1800 tone. The value alone could not show a refusal: "abc"
        // stays "abc" whether X was refused or lost silently.
        EXPECT_EQ(s.tone.count(1800), c.refusals) << c.initial << " " << c.keys;
    }
}

TEST(TextField, ScrollsSidewaysAndShowsTheInsertState)
{
    Session s("abcdefgh<wait><Ins><wait><Enter>");
    s.keys.insert = true;
    Form form(s.tui, kBox);
    form.addText("FLD_name", 1, 2, 5, 10);
    std::vector<Screen> seen;
    // The hook runs at each <wait> and keeps a copy of the screen, so both moments can be compared
    // after the form has ended.
    s.tui.setIdleHook([&] { seen.push_back(s.screen()); });
    form.run();
    ASSERT_EQ(seen.size(), 2u);
    // The cursor stands after the h and needs a cell of its own, so the 5 cells show the last four
    // letters and a blank. That puts the cursor in the fifth cell, at column 10 + 2 + 4 = 16.
    EXPECT_EQ(seen[0].rowText(6).substr(12, 5), "efgh ");
    EXPECT_EQ(seen[0].cursor, (Cursor{6, 16, CursorShape::Block}));
    EXPECT_EQ(seen[1].cursor.shape, CursorShape::Underline);
    EXPECT_EQ(form.value("FLD_name"), "abcdefgh");
}

// The protected field is added first, yet the typing lands in the hidden one, so the starting
// focus also passes over protected fields. Stars replace the text on the screen only; value()
// returns what was typed.
TEST(TextField, HiddenEntryEchoesStarsProtectedIsPassedOver)
{
    Session s("secret<Enter>");
    Form form(s.tui, kBox);
    form.addProtected("FLD_info", 0, 2, 6, "shown");
    form.addHidden("FLD_password", 1, 2, 18);
    form.run();
    EXPECT_EQ(form.value("FLD_password"), "secret");
    EXPECT_EQ(s.at(6, 12, 8), "******  ");
    EXPECT_EQ(s.at(5, 12, 6), "shown ");
    EXPECT_EQ(s.attr(5, 12), 0x3F);  // a field that is not under the cursor
    EXPECT_EQ(s.attr(6, 12), 0x7E);
}

TEST(NumericField, CalculatorEntry)
{
    struct Case {
        int width;
        const char* initial;
        const char* keys;
        const char* value;
        int refusals;
    };
    // The value is padded on the left to the full width, and both BS and Del take away the
    // rightmost digit: "12" becomes "     1" with either. With Ctrl they empty the field, which
    // then reads as blanks, not as an empty string.
    const Case cases[] = {
        {6, "", "85<Enter>", "    85", 0},
        {3, "", "1234<Enter>", "123", 1},
        {6, "12", "<BS><Enter>", "     1", 0},
        {6, "12", "<Del>3<Enter>", "    13", 0},
        {6, "12", "<Ctrl-BS><Enter>", "      ", 0},
        {6, "12", "<Ctrl-Del>7<Enter>", "     7", 0},
        {6, "", "9<Left><Left>5<Enter>", "    95", 0},  // characters always enter at the right end
    };
    for (const Case& c : cases) {
        Session s(c.keys);
        Form form(s.tui, kBox);
        form.addNumeric("FLD_n", 1, 2, c.width, c.initial);
        form.run();
        EXPECT_EQ(form.value("FLD_n"), c.value) << c.keys;
        EXPECT_EQ(s.tone.count(1800), c.refusals) << c.keys;
    }
}

// The first Tab finds 7, which is not allowed, so it sounds a tone and the cursor stays. After BS
// and 2 the value is "  2", which matches "2" in spite of its padding, and the second Tab moves
// on.
TEST(NumericField, AllowedValuesKeepTheCursorUntilMet)
{
    Session s("7<Tab><BS>2<Tab>y<Enter>");
    Form form(s.tui, kBox);
    auto& n = form.addNumeric("FLD_n", 1, 2, 3);
    n.allowedValues = {"1", "2"};
    form.addText("FLD_next", 2, 2, 5);
    form.run();
    EXPECT_EQ(form.value("FLD_n"), "  2");
    EXPECT_EQ(form.value("FLD_next"), "y");
    EXPECT_EQ(s.tone.count(1800), 1);
}

TEST(NumericField, AcceptsOnlyWhatItIsToldTo)
{
    Session s("1a2 .<Enter>");
    Form form(s.tui, kBox);
    auto& n = form.addNumeric("FLD_n", 1, 2, 4);
    // The filter sees characters before they are entered. The letter, the blank and the point are
    // refused with a tone, three in all, and the digits on either side still join up.
    n.accepts = [](std::uint8_t c) { return c >= '0' && c <= '9'; };
    form.run();
    EXPECT_EQ(form.value("FLD_n"), "  12");
    EXPECT_EQ(s.tone.count(1800), 3);
}

TEST(ToggleField, SpaceStepsAndASkippedFieldIsPassedOver)
{
    struct Case {
        const char* keys;
        const char* toggle;
        const char* password;
    };
    const Case cases[] = {
        {"<Space><Tab>x<Enter>", "OFF", ""},  // OFF: the password is skipped
        {"<Space><Space><Tab>pw<Tab><Enter>", " ON", "pw"},
        {"<Tab>pw<Up><Space><Down>q<Enter>", "OFF", "pw"},  // switched off after typing: skipped again
    };
    for (const Case& c : cases) {
        Session s(c.keys);
        Form form(s.tui, kBox);
        auto& onOff = form.addToggle("FLD_toggle", 1, 15, 3, " ON,OFF", " ON");
        auto& pw = form.addHidden("FLD_password", 3, 14, 18);
        // The condition is asked again as the focus moves: in the third case the password was
        // reachable at first and is skipped once the toggle is OFF, keeping its "pw". The lambda
        // holds a reference to the toggle while more fields are added, so adding a field must not
        // move earlier ones in memory.
        pw.skipWhen = [&] { return onOff.value() == "OFF"; };
        form.addButton("doit_butt", 5, 3, "  Accept  ", 1);
        EXPECT_EQ(form.run(), 1) << c.keys;
        EXPECT_EQ(form.value("FLD_toggle"), c.toggle) << c.keys;
        EXPECT_EQ(form.value("FLD_password"), c.password) << c.keys;
    }
}

TEST(KeyConventions, PlainMovesBetweenButtonsAndEscCloses)
{
    struct Case {
        const char* keys;
        int result;
    };
    // Movement wraps at both ends: three Tabs come back to the first button, and Left from the
    // first reaches the third. Esc ends the form with kEscaped and presses nothing.
    const Case cases[] = {{"<Enter>", 1},      {"<Right><Enter>", 2}, {"<Tab><Tab><Tab><Enter>", 1},
                          {"<Left><Enter>", 3}, {"<Down><Up><Enter>", 1}, {"<Esc>", kEscaped}};
    for (const Case& c : cases) {
        Session s(c.keys);
        Form form(s.tui, kBox, KeyConvention::Plain);
        form.addButton("a", 3, 2, " A ", 1);
        form.addButton("b", 3, 10, " B ", 2);
        form.addButton("c", 3, 20, " C ", 3);
        EXPECT_EQ(form.run(), c.result) << c.keys;
    }
}

TEST(KeyConventions, FormConventionGoesToTheAcceptButton)
{
    struct Case {
        const char* keys;
        int result;
        const char* first;
        const char* second;
    };
    // The focus order is first, second, doit_butt, cancel_butt, and round again, so Shift-Tab from
    // the first field lands on Cancel and Enter there gives 0. Letters typed on a button change no
    // field, which is why abc after Esc leaves both empty.
    const Case cases[] = {
        {"<Esc>abc<Enter>", 1, "", ""},             // Esc moves to doit_butt without pressing it
        {"x<Ctrl-Enter>", 1, "x", ""},               // Ctrl+Enter presses it at once
        {"<Down>y<Up>z<Ctrl-Enter>", 1, "z", "y"},
        {"<Ctrl-Down>y<Ctrl-Up>z<Ctrl-Enter>", 1, "z", "y"},
        {"<Enter>q<Enter><Enter>", 1, "", "q"},      // Enter in a field moves on
        {"<Tab><Tab><Ctrl-Right><Enter>", 0, "", ""},
        {"<Shift-Tab><Enter>", 0, "", ""},
        {"<Esc><Ctrl-Right><Ctrl-Left><Enter>", 1, "", ""},
    };
    for (const Case& c : cases) {
        Session s(c.keys);
        Form form(s.tui, kBox, KeyConvention::Form);
        form.addText("FLD_first", 1, 2, 10);
        form.addText("FLD_second", 2, 2, 10);
        form.addButton("doit_butt", 4, 2, " OK ", 1);
        form.addButton("cancel_butt", 4, 20, " Cancel ", 0);
        EXPECT_EQ(form.run(), c.result) << c.keys;
        EXPECT_EQ(form.value("FLD_first"), c.first) << c.keys;
        EXPECT_EQ(form.value("FLD_second"), c.second) << c.keys;
    }
}

TEST(KeyConventions, EnterOrTabOnTheLastFieldCanFinish)
{
    Session s("a<Tab>b<Enter>");
    Form form(s.tui, kBox);
    form.addText("FLD_first", 1, 2, 10);
    form.addText("FLD_second", 2, 2, 10);
    EXPECT_EQ(form.run(), kEnteredLast);
    EXPECT_EQ(form.value("FLD_second"), "b");

    Session t("a<Tab>b<Tab>");
    Form tabbed(t.tui, kBox);
    // This script holds no Enter, so the second Tab must end the form itself; otherwise run()
    // would run out of keys and throw.
    tabbed.tabOnLastEnds = true;
    tabbed.addText("FLD_first", 1, 2, 10);
    tabbed.addText("FLD_second", 2, 2, 10);
    EXPECT_EQ(tabbed.run(), kEnteredLast);
    EXPECT_EQ(tabbed.endedOn(), "FLD_second");
}

TEST(Form, HandlersSeeKeysFirst)
{
    Session s("az<F1>");
    Form form(s.tui, kBox);
    auto& t = form.addText("FLD_t", 1, 2, 10);
    // Handlers get the key by reference: returning false lets it go on, with any change made to
    // it, and returning true uses it up. Here z arrives in the field as Z.
    t.onKey = [](Form&, Field&, Key& k) {
        if (k.isChar() && k.ch == 'z') k.ch = 'Z';  // passed on changed
        return false;
    };
    form.onKey = [](Form& f, Key& k) {
        if (!k.is(KeyCode::F1)) return false;
        f.end(7);
        return true;
    };
    EXPECT_EQ(form.run(), 7);
    EXPECT_EQ(form.value("FLD_t"), "aZ");
    EXPECT_EQ(form.endedOn(), "FLD_t");
}

TEST(Form, ValidationEnterLeaveAndButtonsThatStay)
{
    Session s("<Tab>a<Tab><Enter><Tab><Enter>");
    Form form(s.tui, kBox);
    auto& t = form.addText("FLD_t", 1, 2, 10);
    int enters = 0, leaves = 0, presses = 0;
    // Validation runs when the cursor tries to leave. The first Tab meets an empty field, so the
    // tone sounds and neither onLeave nor a second onEnter is called; after the a, the next Tab
    // leaves normally.
    t.validate = [](Form& f, Field& fld) {
        if (!fld.value().empty()) return true;
        f.tui().alertTone();
        return false;
    };
    t.onEnter = [&](Form&, Field&) { ++enters; };
    t.onLeave = [&](Form&, Field&) { ++leaves; };
    auto& ask = form.addButton("ask_butt", 3, 2, " Ask ", 5);
    // Returning false keeps the form open after a press. The first press does so, and the script
    // then moves on to doit_butt; a second press here would have ended the form with 5.
    ask.onPress = [&](Form&, Button&) { return ++presses > 1; };
    form.addButton("doit_butt", 3, 12, " OK ", 1);
    EXPECT_EQ(form.run(), 1);
    EXPECT_EQ(s.tone.count(1500), 1);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(leaves, 1);
    EXPECT_EQ(presses, 1);
}

TEST(Form, PastedKeysAreOnlyTyped)
{
    Session s;
    for (Key k : {Key::character('a'), Key::of(KeyCode::Esc), Key::of(KeyCode::Enter), Key::of(KeyCode::F1),
                  Key::character('b')})
        s.term.press(pasted(k));
    s.term.type("<Enter>");
    Form form(s.tui, kBox);
    form.addText("FLD_t", 1, 2, 10);
    form.addButton("doit_butt", 3, 2, " OK ", 1);
    // This handler ends the form at the first key it is given, whatever it is. Had a pasted key
    // reached it, even the a, the form would have ended before the text was "ab".
    form.onKey = [](Form& f, Key&) {
        f.end(9);
        return true;
    };
    EXPECT_EQ(form.run(), 9);  // only the real Enter reached the handler
    EXPECT_EQ(form.value("FLD_t"), "ab");
}

TEST(Form, MouseClickFocusesAndPresses)
{
    Session s;
    // Row 7, column 13 is (2, 3) in the form, the second cell of FLD_b. The field is empty, so the
    // cursor goes no further than its start and xy gets no blank before it. The later click at (3,
    // 11) presses the button without Enter.
    s.term.press(click(7, 13));
    s.term.type("xy");
    s.term.press(click(8, 21));
    Form form(s.tui, kBox);
    form.addText("FLD_a", 1, 2, 10);
    form.addText("FLD_b", 2, 2, 10);
    form.addButton("doit_butt", 3, 10, " OK ", 1);
    EXPECT_EQ(form.run(), 1);
    EXPECT_EQ(form.value("FLD_a"), "");
    EXPECT_EQ(form.value("FLD_b"), "xy");
}

TEST(Form, FieldsByNameAndColours)
{
    Session s("<Tab>");
    Form form(s.tui, kBox, KeyConvention::Plain, "[ Title ]");
    form.label(0, 1, "Name:");
    form.addText("FLD_t", 0, 7, 5, 0, "abc");
    form.addButton("doit_butt", 2, 2, " OK ", 1);
    form.addButton("can_butt", 2, 10, " No ", 0);
    EXPECT_EQ(form.find("missing"), nullptr);
    EXPECT_THROW(form["missing"], std::out_of_range);
    // The lone Tab moves to doit_butt and nothing ends the form, so the exception leaves the
    // screen as last drawn for the checks below.
    EXPECT_THROW(form.run(), ScriptExhausted);
    // The frame lies outside the box: it starts one row and one column before it and is 40 + 2 =
    // 42 wide. The title's 9 characters are centred, starting at (42 - 9) / 2 = 16.
    EXPECT_EQ(s.at(4, 9, 42).substr(16, 9), "[ Title ]");
    EXPECT_EQ(s.at(5, 11, 11), "Name: abc  ");
    EXPECT_EQ(s.attr(5, 11), 0x30);  // labels in the window's background
    EXPECT_EQ(s.attr(5, 17), 0x3F);
    EXPECT_EQ(s.attr(7, 12), 0x7E);  // the button under the cursor
    EXPECT_EQ(s.attr(7, 20), 0x03);
    auto [row, column] = form.screenPosition(form["FLD_t"]);
    EXPECT_EQ(row, 5);
    EXPECT_EQ(column, 17);
}

}  // namespace
}  // namespace tql::tui
