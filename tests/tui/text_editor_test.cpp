/*
 * Key scripts are typed into a multi-line editor inside a form, and the resulting text, tones and
 * screens are compared. edit() builds a fresh session, form and editor for one script, which suits
 * the tables of cases; tests that need screens or a button set up the form themselves. The form's
 * corner (2, 2) and the editor's place in it (0, 1) put the first character at screen row 2,
 * column 3.
 */
#include "tui/text_editor.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"
#include "tui/form.hpp"

namespace tql::tui {
namespace {

using testing::Session;

struct Edited {
    std::string text;
    int refusals = 0;
    std::size_t cursor = 0;
};

// Runs an editor of 5 x 20 (wrapped at wrap) over text; F10 ends the form.
Edited edit(const char* keys, std::string_view text, bool insert = true, int wrap = 0, std::size_t limit = 0)
{
    Session s(std::string(keys) + "<F10>");
    s.keys.insert = insert;
    Form form(s.tui, {2, 2, 8, 30});
    auto& ed = form.addEditor("FLD_text", 0, 1, 5, 20);
    ed.wrapWidth = wrap;
    // A limit of 0 sets no bound: the typing cases run with it and their text still grows.
    ed.limit = limit;
    ed.setValue(text);
    form.onKey = [](Form& f, Key& k) {
        if (!k.is(KeyCode::F10)) return false;
        f.end(0);
        return true;
    };
    form.run();
    // 1800 hertz is what refuseTone() sounds, so counting those tones counts the refusals.
    return {ed.text(), s.tone.count(1800), ed.cursor()};
}

TEST(TextEditor, TypingAndDeleting)
{
    struct Case {
        const char* keys;
        const char* before;
        bool insert;
        const char* after;
    };
    // Up and Down keep the column only as far as the line reaches: from column 6 of "abcdef" Up
    // lands at 3, the end of "abc", and on an empty line at 0. Ctrl-Del removes a line with its
    // line feed; the last line has none, so the feed before it goes instead and "one" is left.
    const Case cases[] = {
        {"ab<Enter>c", "", true, "ab\nc"},
        {"<End>!", "hello", true, "hello!"},
        {"<Right>X", "abc", true, "aXbc"},
        {"<Right>X", "abc", false, "aXc"},                 // overwrite
        {"<Down>XY", "a\nb", false, "a\nXY"},              // at the end of a line it inserts
        {"<End>Z", "ab\ncd", false, "abZ\ncd"},            // and never writes over the line feed
        {"<Right><BS><Del>", "abcd", true, "cd"},
        {"<Down><Ctrl-Del>", "one\ntwo\nthree", true, "one\nthree"},
        {"<Ctrl-End><Ctrl-Del>", "one\ntwo", true, "one"},
        {"<Tab>x", "", true, "\tx"},
        {"<Ctrl-End>\x82", "caf", true, "caf\x82"},         // characters above 127 are typed
        {"<Down><Down><Down><Right><Up>#", "abc\n\nxyz", true, "abc\n#\nxyz"},
        {"<Down><End><Up>#", "abc\nabcdef", true, "abc#\nabcdef"},
        {"<Ctrl-Right><Ctrl-Right>#", "one two three", true, "one two #three"},
        {"<Ctrl-End><Ctrl-Left>#", "one two", true, "one #two"},
        {"<Ctrl-PgDn>!<Ctrl-PgUp>?", "a\nb", true, "?a\nb!"},
    };
    for (const Case& c : cases) EXPECT_EQ(edit(c.keys, c.before, c.insert).text, c.after) << c.keys;
}

TEST(TextEditor, MarkCutCopyPaste)
{
    struct Case {
        const char* keys;
        const char* before;
        const char* after;
    };
    // Shift-Down marks the line feed as well, so cutting leaves "two" with no empty line above it.
    // In the last case the 'a' is cut and then pasted twice in front of the 'b'. The lone Ctrl-v
    // runs after cases that filled the scrap, so the scrap must not outlast one run of edit().
    const Case cases[] = {
        {"<Shift-Right><Shift-Right><Ctrl-x><End><Ctrl-v>", "abcdef", "cdefab"},
        {"<Shift-End><Ctrl-c><End><Ctrl-v>", "ab", "abab"},
        {"<Shift-Down><Ctrl-x>", "one\ntwo", "two"},
        {"<Shift-Right><Shift-Right>X", "abc", "Xc"},     // typing replaces the block
        {"<Shift-Right><Shift-Right><BS>", "abc", "c"},
        {"<End><Shift-Home><Del>", "abc\nd", "\nd"},
        {"<Shift-Right><Right><Ctrl-x>", "abc", "abc"},   // moving drops the mark: nothing to cut
        {"<Ctrl-v>", "abc", "abc"},                        // an empty scrap pastes nothing
        {"<Shift-Right><Shift-Del><Shift-Ins><Shift-Ins>", "ab", "aab"},
    };
    for (const Case& c : cases) EXPECT_EQ(edit(c.keys, c.before).text, c.after) << c.keys;
}

TEST(TextEditor, LimitRefusesWithATone)
{
    // Four of the five places are taken: x fits, y and z are refused with a tone each. A line feed
    // takes a place too, so Enter is refused below when the text is full.
    Edited e = edit("<Ctrl-End>xyz", "abcd", true, 0, 5);
    EXPECT_EQ(e.text, "abcdx");
    EXPECT_EQ(e.refusals, 2);
    e = edit("<Ctrl-End><Enter>", "abcde", true, 0, 5);
    EXPECT_EQ(e.text, "abcde");
    EXPECT_EQ(e.refusals, 1);
    // A paste that does not fit is refused whole; one that replaces a block may fit.
    e = edit("<Shift-Right><Shift-Right><Ctrl-c><Ctrl-End><Ctrl-v>", "abcd", true, 0, 5);
    // Pasting "ab" would make 6 characters, and not even the one that had room goes in.
    EXPECT_EQ(e.text, "abcd");
    EXPECT_EQ(e.refusals, 1);
    // The block still marked is replaced by its own copy: 5 - 2 + 2 is 5, which is within the
    // limit.
    e = edit("<Shift-Right><Shift-Right><Ctrl-c><Ctrl-v>", "abcde", true, 0, 5);
    EXPECT_EQ(e.text, "abcde");
    EXPECT_EQ(e.refusals, 0);
    // Overwriting does not grow the text.
    e = edit("XY", "abcde", false, 0, 5);
    EXPECT_EQ(e.text, "XYcde");
}

TEST(TextEditor, WordWrapAtTheGivenWidth)
{
    Session s("<wait><Down><Down><End><wait><Down>#<F10>");
    Form form(s.tui, {2, 2, 8, 30});
    auto& ed = form.addEditor("FLD_text", 0, 1, 5, 20);
    ed.wrapWidth = 10;
    ed.setValue("the quick brown fox jumps over");
    std::vector<Screen> seen;
    s.tui.setIdleHook([&] { seen.push_back(s.screen()); });
    form.onKey = [](Form& f, Key& k) {
        if (!k.is(KeyCode::F10)) return false;
        f.end(0);
        return true;
    };
    form.run();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].rowText(2).substr(3, 20), "the quick           ");
    EXPECT_EQ(seen[0].rowText(3).substr(3, 20), "brown fox           ");
    EXPECT_EQ(seen[0].rowText(4).substr(3, 20), "jumps over          ");
    EXPECT_EQ(ed.lineCount(), 4);  // "over#" no longer fits on the third line
    // End on the last line; Down has nowhere to go there.
    EXPECT_EQ(seen[1].cursor.row, 4);
    // Column 13 is 3 + 10: the third line is full, and the cursor stands just behind its last
    // character.
    EXPECT_EQ(seen[1].cursor.column, 13);
    EXPECT_EQ(ed.text(), "the quick brown fox jumps over#");
}

TEST(TextEditor, LongLinesScrollSidewaysWithoutWrap)
{
    Session s("<End><wait><F10>");
    Form form(s.tui, {2, 2, 8, 30});
    auto& ed = form.addEditor("FLD_text", 0, 1, 5, 20);
    ed.setValue("0123456789abcdefghijKLMNO\nshort");
    std::vector<Screen> seen;
    s.tui.setIdleHook([&] { seen.push_back(s.screen()); });
    form.onKey = [](Form& f, Key& k) {
        if (!k.is(KeyCode::F10)) return false;
        f.end(0);
        return true;
    };
    form.run();
    // End puts the cursor behind 25 characters. To show it in the last of the 20 columns, the
    // first 6 are scrolled off. The lines shift together, so the five letters of "short" are out
    // of view as well.
    EXPECT_EQ(seen[0].rowText(2).substr(3, 20), "6789abcdefghijKLMNO ");
    EXPECT_EQ(seen[0].rowText(3).substr(3, 20), std::string(20, ' '));
    EXPECT_EQ(seen[0].cursor.column, 3 + 19);
}

TEST(TextEditor, MarkedBlockIsDrawnAndEscLeavesForTheForm)
{
    Session s("<Shift-Right><Shift-Right><wait><Esc><Enter>");
    Form form(s.tui, {2, 2, 8, 30});
    auto& ed = form.addEditor("FLD_text", 0, 1, 5, 20);
    ed.setValue("abc");
    form.addButton("doit_butt", 6, 1, " Accept ", 1);
    std::vector<Screen> seen;
    s.tui.setIdleHook([&] { seen.push_back(s.screen()); });
    EXPECT_EQ(form.run(), 1);
    EXPECT_EQ(seen[0].at(2, 3).attr, 0x7E);
    EXPECT_EQ(seen[0].at(2, 4).attr, 0x7E);
    EXPECT_EQ(seen[0].at(2, 5).attr, 0x3F);
}

TEST(TextEditor, PastedTextKeepsItsLineBreaks)
{
    Session s;
    for (Key k : {Key::character('a'), Key::of(KeyCode::Enter), Key::character('b'), Key::of(KeyCode::Esc)}) {
        // k has to be a copy, since the elements of the braced list are const. Marked as pasted,
        // Enter becomes a line break in the text and Esc adds nothing to it.
        k.pasted = true;
        s.term.press(k);
    }
    // This key is not marked as pasted, so it acts as a command and ends the form with 1 from
    // inside the editor.
    s.term.type("<Ctrl-Enter>");
    Form form(s.tui, {2, 2, 8, 30});
    auto& ed = form.addEditor("FLD_text", 0, 1, 5, 20);
    form.addButton("doit_butt", 6, 1, " Accept ", 1);
    s.keys.insert = true;
    EXPECT_EQ(form.run(), 1);
    EXPECT_EQ(ed.text(), "a\nb");
}

}  // namespace
}  // namespace tql::tui
