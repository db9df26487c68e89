// A Form built from its declaration: every kind of item where the table puts
// it, in the table's order for the cursor, with the values, hints, character
// checks and options the table gives; a table the builder cannot follow is
// refused at once rather than building half a dialog.

#include "tui/dialog.hpp"

#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "picture.hpp"
#include "test_support.hpp"
#include "tui/choice_field.hpp"
#include "tui/form.hpp"
#include "tui/sled.hpp"
#include "tui/text_editor.hpp"
#include "tui/text_util.hpp"

namespace tql::tui {
namespace {

using testing::Picture;
using testing::Session;

bool digitsOnly(std::uint8_t c) { return c >= '0' && c <= '9'; }

constexpr DialogItem kItems[] = {
    label(0, 1, "Name:"),
    textField("FLD_name", 0, 7, 8, 20).takingAllCharacters(),
    frame(1, 0, 3, 12),
    label(1, 3, " box "),
    numericField("FLD_count", 2, 2, 4).accepting(digitsOnly).withInitial("7"),
    toggleField("FLD_onoff", 2, 14, 3, "Yes,No").withInitial("No").withHint(" Space "),
    rule(4, 0, 20),
    sledField("FLD_list", 5, 1, 2, 10),
    sledProtected("FLD_no", 0, 3),
    sledText("FLD_cell", 4, 5, 5),
    customField("FLD_mine", 7, 1, 6),
    button("doit_butt", 8, 2, " OK ", 1),
    button("cancel_butt", 8, 10, " Cancel ", 0),
};
constexpr Dialog kDialog{{3, 5, 9, 20}, "[ Test ]", KeyConvention::Form, kItems, {.enterOnLastEnds = false}};

// The custom item: a text field that shows '#' for what is typed.
std::unique_ptr<Field> hashed(const DialogItem& item)
{
    auto f = std::make_unique<TextField>(std::string(item.name), item.row, item.column, item.width);
    f->echo = '#';
    return f;
}

TEST(Dialog, EveryKindOfItemAtItsPlaceInTheTablesOrder)
{
    Session s("<Tab>x2<Tab><Tab>");
    Form form(s.tui, kDialog, hashed);
    EXPECT_FALSE(form.enterOnLastEnds);
    form.field<Sled>("FLD_list").setRowCount(2);
    form.field<Sled>("FLD_list").setCell(0, 0, " 1)");
    form.field<Sled>("FLD_list").setCell(1, 0, " 2)");
    form["FLD_mine"].setValue("abc");
    std::string order;
    for (const auto& f : form.fields()) order += f->name() + " ";
    EXPECT_EQ(order, "FLD_name FLD_count FLD_onoff FLD_list FLD_mine doit_butt cancel_butt ");
    EXPECT_TRUE(form.field<TextField>("FLD_name").takesAllCharacters);
    EXPECT_EQ(form.field<TextField>("FLD_name").capacity(), 20);
    EXPECT_EQ(form.field<Sled>("FLD_list").columnIndex("FLD_cell"), 1);
    EXPECT_THROW(form.field<Button>("FLD_name"), std::bad_cast);
    EXPECT_THROW(form.field<Button>("FLD_none"), std::out_of_range);

    // Tab to the count (7), where the x is refused and the 2 taken, then the
    // toggle, its hint on the bottom edge; Tab there ends the form.
    form.onKey = [](Form& f, Key& key) {
        if (key.is(KeyCode::Tab) && f.current() && f.current()->name() == "FLD_onoff") {
            f.end(5);
            return true;
        }
        return false;
    };
    EXPECT_EQ(form.run(), 5);
    EXPECT_EQ(trimmed(form.value("FLD_count")), "72");
    EXPECT_EQ(form.value("FLD_onoff"), "No");
    EXPECT_EQ(s.tone.count(1800), 1);
    EXPECT_PICTURE(s.term.frames().back(), (Picture{
        .row = 2, .column = 4,
        .text = {
            "┌──────[ Test ]──────┐  ",
            "│ Name:              │  ",
            "│┌── box ───┐        │  ",
            "││   72     │  No    │  ",
            "│└──────────┘        │  ",
            "│────────────────────│  ",
            "│  1)                │  ",
            "│  2)                │  ",
            "│ ###                │  ",
            "│   OK      Cancel   │  ",
            "└────── Space ───────┘  ",
            "                        ",
        },
        .colours = {
            "dddddddddddddddddddddd..",
            "ddddddddffffffffddddddss",
            "ddddddddddddddddddddddss",
            "dddffffddddddddcccddddss",
            "ddddddddddddddddddddddss",
            "ddddddddddddddddddddddss",
            "ddfffdfffffdddddddddddss",
            "ddfffdfffffdddddddddddss",
            "ddffffffddddddddddddddss",
            "dddbbbbddddbbbbbbbbdddss",
            "ddddddddddddddddddddddss",
            "..ssssssssssssssssssssss",
        }}));
}

TEST(Dialog, ATableTheBuilderCannotFollowIsRefused)
{
    Session s;
    // A custom item needs its maker; a maker that makes nothing is no maker.
    EXPECT_THROW(Form(s.tui, kDialog), std::logic_error);
    EXPECT_THROW(Form(s.tui, kDialog, [](const DialogItem&) { return std::unique_ptr<Field>(); }), std::logic_error);
    // A sled's column needs a sled before it, with nothing else between.
    constexpr DialogItem kStray[] = {textField("FLD_a", 0, 0, 4), sledText("FLD_b", 0, 4)};
    EXPECT_THROW(Form(s.tui, Dialog({1, 1, 2, 10}, {}, KeyConvention::Plain, kStray)), std::logic_error);
    constexpr DialogItem kChoiceInSled[] = {sledField("FLD_s", 0, 0, 2, 8), sledColumn(choiceField("FLD_c", 0, 0, 4, "a,b"))};
    EXPECT_THROW(Form(s.tui, Dialog({1, 1, 2, 10}, {}, KeyConvention::Plain, kChoiceInSled)), std::logic_error);
}

TEST(Dialog, AFullScreenDialogHasNoFrameAndNoShadow)
{
    constexpr DialogItem kText[] = {label(0, 0, "top"), editorField("FLD_text", 1, 0, 3, 80)};
    Session s("<Esc>");
    Form form(s.tui, Dialog({0, 0, 24, 80}, {}, KeyConvention::Plain, kText, {.framed = false}));
    form.field<TextEditor>("FLD_text").setValue("line");
    EXPECT_EQ(form.run(), kEscaped);
    const Screen& shown = s.term.frames().back();
    EXPECT_EQ(shown.rowText(0).substr(0, 4), "top ");
    EXPECT_EQ(shown.rowText(1).substr(0, 5), "line ");
    EXPECT_EQ(shown.at(24, 10).attr, 0x07) << "no shadow below";
}

}  // namespace
}  // namespace tql::tui
