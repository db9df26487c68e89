/*
 * Runs the file dialogs against a session whose keys are scripted in advance, then checks each
 * dialog's return value, the values written through its reference arguments and what the screen
 * showed. A test queues its keys first and calls the dialog after, so a script has to hold enough
 * keys to close the messages and the dialog itself. Results are 1 for accepted and 0 for cancelled
 * or refused. Layout is checked by cutting fixed columns out of a row or by comparing a picture of
 * text and colour letters. The session, gradebook, prompter and temporary directory come from the
 * shared fixture.
 */
#include "ui/file_dialogs.hpp"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "file_ui_fixture.hpp"
#include "frames.hpp"
#include "picture.hpp"
#include "tui/text_util.hpp"

namespace tql::ui {
namespace {

using testing::FileUiTest;
using tql::testing::frameIndexShowing;
using tql::testing::lastFrameShowing;
using tql::testing::Picture;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class FileDialogsTest : public FileUiTest {};

TEST_F(FileDialogsTest, NameDialogTypesBeforeTheExtensionInInsertMode)
{
    struct Case {
        const char* keys;
        int result;
        const char* name;
    };
    // The third case shows that the extension is ordinary text in the field: "a" goes in before
    // ".tql", End moves behind it, three backspaces leave "a." and "txt" completes "a.txt".
    // Nothing is appended on Enter, or the result would be "a.txt.tql".
    const Case cases[] = {
        {"CLASS1<Enter>", 1, "CLASS1.tql"},
        {"terms\\fall<Enter>", 1, "terms/fall.tql"},  // '\' is the directory separator here
        {"a<End><BS><BS><BS>txt<Enter>", 1, "a.txt"},
        {"CLASS1<Esc>", 0, ""},
    };
    for (const Case& c : cases) {
        keys(c.keys);
        // Both values start out wrong on purpose. Only a dialog that turns insert mode on itself
        // passes the last check of the loop, and only one that clears the name on Esc turns "left
        // over" into the empty string.
        session.keys.insert = false;
        std::string name = "left over";
        EXPECT_EQ(askFileName(session.tui, "[ Write Names ]", ".tql", name), c.result) << c.keys;
        EXPECT_EQ(name, c.name) << c.keys;
        EXPECT_TRUE(session.keys.insert);
    }
    // Interior at row 7, column 21: the frame from row 6, the title on it, the
    // label on line 1 and the field at column 10 holding the extension, the
    // insert cursor in front of it from the first frame on.
    const tui::Screen& first = session.term.frames().front();
    // Row text holds one byte per screen cell in the DOS character set, so a substr offset is a
    // screen column. 0xDA is the upper left corner, at column 20 just outside the interior.
    EXPECT_EQ(first.rowText(6).substr(20, 1), "\xDA");
    EXPECT_NE(first.rowText(6).find("[ Write Names ]"), std::string::npos);
    // The 35 cells are the 10 of " Filename:" and the 25 of the field, so the field starts at
    // column 21 + 10 = 31, where the cursor is expected below.
    EXPECT_EQ(first.rowText(8).substr(21, 35), " Filename:.tql                     ");
    EXPECT_EQ(first.cursor.row, 8);
    EXPECT_EQ(first.cursor.column, 31);
    EXPECT_EQ(first.cursor.shape, tui::CursorShape::Block);
}

TEST_F(FileDialogsTest, NameDialogPicture)
{
    keys("CL<Enter>");
    std::string name;
    ASSERT_EQ(askFileName(session.tui, "[ Write Names ]", ".tql", name), 1);
    // Each letter in the colours stands for the cell at the same place in the text. The box is 38
    // columns wide, and its shadow, the s cells, falls two columns to the right and one row below,
    // which makes the compared area 40 by 6. The 25 c cells are the whole input field, not just
    // the typed part.
    EXPECT_PICTURE(*lastFrameShowing(session.term, "[ Write Names ]"), (Picture{
        .row = 6, .column = 20,
        .text = {
            "┌──────────[ Write Names ]───────────┐  ",
            "│                                    │  ",
            "│ Filename:CL.tql                    │  ",
            "│                                    │  ",
            "└────────────────────────────────────┘  ",
            "                                        ",
        },
        .colours = {
            "dddddddddddddddddddddddddddddddddddddd..",
            "ddddddddddddddddddddddddddddddddddddddss",
            "dddddddddddcccccccccccccccccccccccccddss",
            "ddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddss",
            "..ssssssssssssssssssssssssssssssssssssss",
        }}));
}

// A name longer than the field's 25 positions scrolls in them and is taken
// whole, up to the 256 characters a name may have; never cut unseen.
TEST_F(FileDialogsTest, ALongNameScrollsInTheFieldAndIsTakenWhole)
{
    const std::string longName = "pdffull/subdirectory/a_much_longer_name.pdf";
    keys(longName + "<Enter>");
    std::string name;
    EXPECT_EQ(askFileName(session.tui, "[ Print File ]", "", name), 1);
    EXPECT_EQ(name, longName);
    // Its last frame with the dialog: the field's 25 positions show the end of
    // the name, the cursor after it; the frame stays where it was.
    const int last = frameIndexShowing(session.term, "name.pdf");
    // A negative index means that no frame showed the text, so the test has to stop here before
    // the index is used.
    ASSERT_GE(last, 0);
    const tui::Screen& typed = session.term.frames()[static_cast<std::size_t>(last)];
    // The name has 43 characters. With the cursor behind it, 24 of them and one blank fill the 25
    // positions, so the field shows "y/a_much_longer_name.pdf" and has scrolled 19 characters out
    // on the left.
    EXPECT_EQ(typed.rowText(8).substr(31, 25), longName.substr(longName.size() - 24) + " ");
    // Column 57 is the right side of the 38-column box that starts at column 20. Finding it there
    // shows that the long name neither widened the box nor wrote over its side.
    EXPECT_EQ(typed.rowText(8).substr(57, 1), "\xB3");

    // 258 characters are typed: the "y" and "z" find the field full and are dropped, while Enter
    // still accepts. The variable holds the previous name on entry, so the comparison also shows
    // that the old content is replaced.
    keys(std::string(256, 'x') + "yz<Enter>");
    EXPECT_EQ(askFileName(session.tui, "[ Print File ]", "", name), 1);
    EXPECT_EQ(name, std::string(256, 'x'));  // a full field takes no more
}

// A letter beyond ASCII reaches the name check, which refuses it with its
// message, instead of being dropped ("Mller.tql" made unseen).
TEST_F(FileDialogsTest, ALetterBeyondAsciiIsRefusedByTheNameCheck)
{
    // The hex escape ends at the "l" because that is no hex digit; a letter from a to f there
    // would become part of the number. The first Enter submits the name, the next two close the
    // messages and Esc leaves the dialog that came back.
    keys("M\x81ller<Enter><Enter><Enter><Esc>");
    std::string name;
    EXPECT_EQ(askFileName(session.tui, "[ New File Name ]", ".tql", name), 0);
    EXPECT_TRUE(session.term.everShowed("Invalid characters in filename"));
    EXPECT_TRUE(session.term.everShowed("M\x81ller.tql"));
}

TEST_F(FileDialogsTest, RefusedNameShowsBothMessagesAndTheDialogAgain)
{
    // The blank makes the name invalid. One Enter submits it and two close the messages, so "ok"
    // is typed into the new dialog and not into a message.
    keys("my class<Enter><Enter><Enter>ok<Enter>");
    std::string name;
    EXPECT_EQ(askFileName(session.tui, "[ New File Name ]", ".tql", name), 1);
    EXPECT_EQ(name, "ok.tql");
    const int why = frameIndexShowing(session.term, "Invalid characters in filename");
    ASSERT_GE(why, 0);
    // Each search starts at the frame found before it, which proves the order of the messages. It
    // matters most for the last one: the very first frame also shows the bare extension, so a
    // search from the beginning would find that one instead.
    const int then = frameIndexShowing(session.term, "Invalid Filename", static_cast<std::size_t>(why));
    ASSERT_GT(then, why);
    // The dialog starts again with the extension alone.
    const int again = frameIndexShowing(session.term, " Filename:.tql ", static_cast<std::size_t>(then));
    EXPECT_GT(again, then);
}

TEST_F(FileDialogsTest, ValidFileNames)
{
    struct Case {
        std::string name;
        int valid;
        const char* message;
    };
    // The length limit is inclusive: 256 characters pass and 257 do not. Drive colons, both kinds
    // of slash, underscores and several dots are accepted; blanks, hyphens, asterisks and bytes
    // beyond ASCII are refused. A name also needs something between its last separator and the
    // extension, which "terms/" and "terms/.tql" lack.
    const Case cases[] = {
        {"A:\\GRADES\\CLASS_1.TQL", 1, nullptr},
        {"/home/teacher/fall.tql", 1, nullptr},
        {std::string(256, 'a'), 1, nullptr},
        {std::string(257, 'a'), 0, "Invalid filename"},
        {"my class", 0, "Invalid characters in filename"},
        {"first-term", 0, "Invalid characters in filename"},
        {"caf\x82", 0, "Invalid characters in filename"},
        {"a*b", 0, "Invalid characters in filename"},
        {"fall.term.tql", 1, nullptr},
        {"", 0, "Invalid filename"},  // nothing before the extension: a hidden file here
        {".tql", 0, "Invalid filename"},
        {"terms/.tql", 0, "Invalid filename"},
        {"terms/", 0, "Invalid filename"},
    };
    for (const Case& c : cases) {
        // Every case gets a session of its own, so the check for no frames sees this case alone. A
        // refused name needs one Enter for its message; a valid one gets no keys, as nothing
        // should wait for any.
        tql::testing::Session s(c.valid ? "" : "<Enter>");
        EXPECT_EQ(isValidFileName(s.tui, c.name), c.valid) << c.name;
        if (c.message) EXPECT_TRUE(s.term.everShowed(c.message)) << c.name;
        else EXPECT_TRUE(s.term.frames().empty()) << c.name;
    }
}

TEST_F(FileDialogsTest, NewFileDialogNameAndCount)
{
    struct Case {
        const char* keys;
        int result;
        const char* name;
        int columns;
    };
    // Each space moves the toggle one step through 30, 60, 90, 120, 180, 300 and back to 30. Two
    // steps therefore give 90, five give 300 and six give 30 again. Tab goes from the name to the
    // toggle, then to Accept, then to Cancel.
    const Case cases[] = {
        {"CLASS2<Enter>", 1, "CLASS2.tql", 30},
        {"CLASS2<Tab>  <Enter>", 1, "CLASS2.tql", 90},        // Enter in the toggle accepts
        {"b<Tab>     <Tab><Enter>", 1, "b.tql", 300},          // the Accept button
        {"b<Tab>      <Tab><Enter>", 1, "b.tql", 30},          // round to the first again
        {"b<Tab> <Tab><Tab><Enter>", 0, "", 0},               // Cancel
        {"b<Esc>", 0, "", 0},
        {"a b<Enter><Enter><Enter>c<Enter>", 1, "c.tql", 30},  // refused, then again
    };
    for (const Case& c : cases) {
        keys(c.keys);
        std::string name = "left over";
        // Zero is not one of the choices, so an accepted dialog passes only if it wrote the count.
        int columns = 0;
        EXPECT_EQ(askNewFile(session.tui, "[ New File ]", ".tql", name, columns), c.result) << c.keys;
        EXPECT_EQ(name, c.name) << c.keys;
        // The count is compared for accepted dialogs only; the zeros in the table's cancelled rows
        // are not checked.
        if (c.result == 1) {
            EXPECT_EQ(columns, c.columns) << c.keys;
        }
    }
    // Interior at row 7, column 20: the labels, the name field at column 16
    // and the toggle at row 3, column 31, the buttons on row 5.
    const tui::Screen& first = session.term.frames().front();
    // The first frame has the cursor in the name field, so it shows the starting count of 30 and a
    // bottom border without the hint.
    EXPECT_NE(first.rowText(6).find("[ New File ]"), std::string::npos);
    EXPECT_EQ(first.rowText(8).substr(20, 20), "   New Filename:.tql");
    EXPECT_EQ(first.rowText(10).substr(20, 34), "   Maximum scores per student:  30");
    EXPECT_EQ(first.rowText(12).substr(23, 10), "  Accept  ");
    EXPECT_EQ(first.rowText(12).substr(48, 10), "  Cancel  ");
    // The hint shows while the cursor is on the toggle.
    EXPECT_EQ(first.rowText(14).find("Press SPACE"), std::string::npos);
    // Looks through the whole run, since the hint appears only in the cases that use Tab to reach
    // the toggle.
    EXPECT_TRUE(everShowed(" Press SPACE for options "));
}

TEST_F(FileDialogsTest, NewFileDialogPicture)
{
    // The name typed, the count stepped once: the hint of the toggle shows.
    keys("CL<Tab><Space><Enter>");
    std::string name;
    int columns = 0;
    ASSERT_EQ(askNewFile(session.tui, "[ New File ]", ".tql", name, columns), 1);
    // Enter was pressed on the toggle, so its three cells at column 51 have the cursor colour c,
    // the name field has fallen back to f and the buttons are b.
    EXPECT_PICTURE(*lastFrameShowing(session.term, "[ New File ]"), (Picture{
        .row = 6, .column = 19,
        .text = {
            "┌──────────────[ New File ]──────────────┐  ",
            "│                                        │  ",
            "│   New Filename:CL.tql                  │  ",
            "│                                        │  ",
            "│   Maximum scores per student:  60      │  ",
            "│                                        │  ",
            "│     Accept                   Cancel    │  ",
            "│                                        │  ",
            "└─────── Press SPACE for options ────────┘  ",
            "                                            ",
        },
        .colours = {
            "dddddddddddddddddddddddddddddddddddddddddd..",
            "ddddddddddddddddddddddddddddddddddddddddddss",
            "dddddddddddddddddfffffffffffffffffffffffddss",
            "ddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddcccdddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddss",
            "ddddbbbbbbbbbbdddddddddddddddbbbbbbbbbbdddss",
            "ddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddss",
            "..ssssssssssssssssssssssssssssssssssssssssss",
        }}));
}

TEST(ColumnCountToggle, ReadsTheSecondCharacter)
{
    // The second character differs between all six choices, which the first does not: " 30", " 60"
    // and " 90" all begin with a blank, and "120" and "180" with a 1. Text that matches none gives
    // 30, as with "x", which has no second character, and " 45", whose second is a 4.
    const std::pair<const char*, int> cases[] = {{" 30", 30}, {" 60", 60},  {" 90", 90}, {"120", 120},
                                                 {"180", 180}, {"300", 300}, {"x", 30},   {" 45", 30}};
    for (const auto& [text, count] : cases) EXPECT_EQ(columnCountOf(text), count) << text;
}

class ScoresPerStudentTest : public FileUiTest {};

TEST_F(ScoresPerStudentTest, StartsAtTheNextLargerChoice)
{
    // Pairs the present count with the choice first offered. At 300 there is nothing larger, so
    // 300 itself is offered.
    const std::pair<int, const char*> cases[] = {{30, " 60"},  {60, " 90"},  {90, "120"},
                                                 {120, "180"}, {180, "300"}, {300, "300"}};
    for (const auto& [columns, offered] : cases) {
        fill(app.book, 2, columns, -1);
        keys("<Esc>");
        // Esc returns 0 and must leave the pending count alone, as the last check in the loop
        // confirms. The dialog can still be read from the screen after the call.
        EXPECT_EQ(changeScoresPerStudent(ctx), 0);
        const tui::Screen& shown = session.term.screen();
        // The count is padded to three places, so 30 reads " 30" and the sentence is 47 characters
        // long for every choice.
        EXPECT_EQ(shown.rowText(8).substr(16, 47),
                  "   Maximum scores per student is currently " + core::format("%3d", columns) + ".")
            << columns;
        EXPECT_EQ(shown.rowText(10).substr(16, 23), "   Choose new value:" + std::string(offered)) << columns;
        EXPECT_EQ(app.book.nextColumnCount(), columns);
    }
}

TEST_F(ScoresPerStudentTest, Picture)
{
    fill(app.book, 2, 60, -1);
    keys("<Esc>");
    EXPECT_EQ(changeScoresPerStudent(ctx), 0);
    // Unlike in the new file dialog, the toggle has the cursor from the start, so the hint is in
    // the border without a key being pressed. The present count, 60, is set off in f and the
    // offered 90 is in c.
    EXPECT_PICTURE(*lastFrameShowing(session.term, "Choose new value:"), (Picture{
        .row = 5, .column = 15,
        .text = {
            "┌────────────────────────────────────────────────┐  ",
            "│                                                │  ",
            "│                                                │  ",
            "│   Maximum scores per student is currently  60. │  ",
            "│                                                │  ",
            "│   Choose new value: 90                         │  ",
            "│                                                │  ",
            "│                                                │  ",
            "│     Accept                            Cancel   │  ",
            "│                                                │  ",
            "└─────────── press SPACE for options  ───────────┘  ",
            "                                                    ",
        },
        .colours = {
            "dddddddddddddddddddddddddddddddddddddddddddddddddd..",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddfffdddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "dddddddddddddddddddddcccddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddbbbbbbbbbbddddddddddddddddddddddddbbbbbbbbbbddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddddddddddss",
            "..ssssssssssssssssssssssssssssssssssssssssssssssssss",
        }}));
}

TEST_F(ScoresPerStudentTest, RefusesFewerThanTheColumnsInUse)
{
    // From " 90": four spaces give " 30", five " 60".
    struct Case {
        // Counted from zero: a score in column 29 needs 30 columns and fits a new value of 30,
        // while one in column 45 or 59 does not.
        int scoreColumn;
        const char* keys;
        int result;
        // The count expected for the next load. A refusal leaves it at the 60 the book was filled
        // with.
        int next;
    };
    // The third case chooses the value already in force and still counts as accepted: the result
    // is 1 and the book is marked as changed. The last case takes the offered 90 without touching
    // the toggle.
    const Case cases[] = {
        {45, "<Space><Space><Space><Space><Enter><Enter><Enter>", 0, 60},  // 30: too low
        {59, "<Space><Space><Space><Space><Enter><Enter><Enter>", 0, 60},  // 30: too low
        {59, "<Space><Space><Space><Space><Space><Enter><Enter><Enter>", 1, 60},  // 60
        {29, "<Space><Space><Space><Space><Enter><Enter><Enter>", 1, 30},         // 30
        {59, "<Enter><Enter><Enter>", 1, 90},
    };
    for (const Case& c : cases) {
        fill(app.book, 3, 60, c.scoreColumn);
        // Cleared after filling, so that the flag checked below can come only from the dialog.
        app.book.changed = 0;
        keys(c.keys);
        EXPECT_EQ(changeScoresPerStudent(ctx), c.result) << c.scoreColumn << " " << c.keys;
        EXPECT_EQ(app.book.nextColumnCount(), c.next) << c.scoreColumn << " " << c.keys;
        // The book in memory keeps its 60 columns even when a new value is accepted; only the
        // pending count moves until the file is loaded again.
        EXPECT_EQ(app.book.columnCount(), 60);
        EXPECT_EQ(app.book.changed, c.result) << c.scoreColumn << " " << c.keys;
        EXPECT_EQ(session.term.shows("New value is too low!"), c.result == 0) << c.keys;
        if (c.result == 1) {
            EXPECT_TRUE(session.term.shows("The new value will take effect the"));
            EXPECT_TRUE(session.term.shows("next time the file is loaded"));
        }
    }
}

class GradebookListTest : public FileUiTest {
protected:
    // The stream is a temporary, closed at the end of the statement, so the file is on disk before
    // a dialog lists the directory. The parent directory has to exist already, because opening a
    // stream does not create it.
    void touch(const std::filesystem::path& p) { std::ofstream(p) << "x"; }
    // The list's rows as shown: the text between the frame's sides, blanks trimmed.
    std::vector<std::string> listRows()
    {
        std::vector<std::string> rows;
        // The list's top border is on row 3, so entries start on row 4. The first row without a
        // side at column 27, normally the bottom border, ends the list.
        for (int r = 4; r < 24; ++r) {
            std::string line = session.term.row(r);
            if (line[27] != '\xB3') break;
            // The right side moves with the widest entry, so it is searched for, starting just
            // past the left one. Trimming removes the blanks around an entry but keeps those
            // inside, as in "class1  .tql".
            std::size_t end = line.find('\xB3', 28);
            std::string text = line.substr(28, end - 28);
            rows.push_back(std::string(tui::trimmed(text)));
        }
        return rows;
    }
};

TEST_F(GradebookListTest, DirectoriesThenGradebooksInLowerCase)
{
    // The names cover the sorting and filtering rules. "alpha" before "Beta" needs an order that
    // ignores case, "x.tql" is listed as a directory despite its extension, and ".hidden" is left
    // out.
    std::filesystem::create_directory(dir.path() / "alpha");
    std::filesystem::create_directory(dir.path() / "Beta");
    std::filesystem::create_directory(dir.path() / "x.tql");
    std::filesystem::create_directory(dir.path() / ".hidden");
    // The extension matches in any mix of cases. "notes.txt" and "Class1.TQN" have another one and
    // "tql" has none, so these three must not be listed.
    for (const char* f : {"Class1.TQL", "zeta.tql", "Fall2026.Tql", "notes.txt", "Class1.TQN", "tql"})
        touch(dir.path() / f);

    keys("<Esc>");
    std::string name = "left over";
    EXPECT_EQ(chooseGradebookFile(ctx, name), 0);
    // Directories keep their spelling and end in a slash. Gradebooks are put in lower case with
    // the stem padded to eight characters, which lines up their extensions.
    const std::vector<std::string> expected = {"../",          "alpha/",       "Beta/",       "x.tql/",
                                               "class1  .tql", "fall2026.tql", "zeta    .tql"};
    EXPECT_EQ(listRows(), expected);
    EXPECT_NE(session.row(3).find("[ Load File ]"), std::string::npos);
    // Each 12-character entry with two blanks either side, the frame at column 27.
    EXPECT_EQ(session.at(8, 27, 18), "\xB3  class1  .tql  \xB3");
    EXPECT_EQ(std::filesystem::current_path(), dir.path());
}

TEST_F(GradebookListTest, Picture)
{
    std::filesystem::create_directory(dir.path() / "alpha");
    for (const char* f : {"Class1.TQL", "zeta.tql"}) touch(dir.path() / f);
    keys("<Down><Esc>");
    std::string name;
    EXPECT_EQ(chooseGradebookFile(ctx, name), 0);
    // As long as its entries and as wide as the widest; the cursor's row in the cursor colour.
    EXPECT_PICTURE(*lastFrameShowing(session.term, "[ Load File ]"), (Picture{
        .row = 3, .column = 27,
        .text = {
            "┌─[ Load File ]──┐  ",
            "│  ../           │  ",
            "│  alpha/        │  ",
            "│  class1  .tql  │  ",
            "│  zeta    .tql  │  ",
            "└────────────────┘  ",
            "                    ",
        },
        .colours = {
            "dddddddddddddddddd..",
            "dffffffffffffffffdss",
            "dccccccccccccccccdss",
            "dffffffffffffffffdss",
            "dffffffffffffffffdss",
            "ddddddddddddddddddss",
            "..ssssssssssssssssss",
        }}));
}

TEST_F(GradebookListTest, ChoosingInAnotherDirectoryGivesTheFullName)
{
    std::filesystem::create_directory(dir.path() / "fall");
    touch(dir.path() / "fall" / "Period3.TQL");
    touch(dir.path() / "here.tql");
    // "..", "fall/", "here": down to fall, in, then down past ".." to the file.
    keys("<Down><Enter><Down><Enter>");
    std::string name;
    EXPECT_EQ(chooseGradebookFile(ctx, name), 1);
    // The list shows this file in lower case, but the result keeps the spelling on disk, without
    // which a case-sensitive file system would not find it.
    EXPECT_EQ(name, (dir.path() / "fall" / "Period3.TQL").string());
    EXPECT_EQ(std::filesystem::current_path(), dir.path());

    // Esc after entering a directory goes back to where the program was.
    keys("<Down><Enter><Esc>");
    EXPECT_EQ(chooseGradebookFile(ctx, name), 0);
    EXPECT_EQ(std::filesystem::current_path(), dir.path());

    // A click on an entry chooses it.
    tui::Key click = tui::Key::of(tui::KeyCode::Mouse);
    // The list starts on row 4 with "../", then "fall/" on row 5, so row 6 is the file. Column 33
    // lies inside its text, and no Enter follows the click.
    click.mouse = {6, 33, 0, true};  // the third row: here.tql
    session.term.press(click);
    EXPECT_EQ(chooseGradebookFile(ctx, name), 1);
    EXPECT_EQ(name, (dir.path() / "here.tql").string());
}

TEST_F(GradebookListTest, EveryEntryIsListedAndTheListScrolls)
{
    // The numbers are padded with zeros so that sorting by name gives the numeric order and f249
    // is last.
    for (int i = 0; i < 250; ++i) touch(dir.path() / core::format("f%03d.tql", i));
    // "..", then f000 to f249: PgDn past the end of the list stops on its last entry.
    std::string pages;
    // Twenty windows of 15 rows make 300, more than the 251 entries, so the end is reached with
    // presses to spare.
    for (int i = 0; i < 20; ++i) pages += "<PgDn>";
    keys(pages + "<Enter>");
    std::string name;
    EXPECT_EQ(chooseGradebookFile(ctx, name), 1);
    EXPECT_EQ(name, (dir.path() / "f249.tql").string());
    const std::vector<std::string> rows = listRows();
    // Stops the test before front and back are called on a list that might be empty. The 15 rows
    // shown are f235 to f249.
    ASSERT_EQ(rows.size(), 15u);
    EXPECT_EQ(rows.front(), "f235    .tql");
    EXPECT_EQ(rows.back(), "f249    .tql");
}

TEST_F(GradebookListTest, DrivesComeLastAndFloppiesAreChecked)
{
    platform::FakeDrives floppies({'A', 'B', 'C'});
    // Only the address is stored, so the drives object has to live as long as dialogs are called
    // with this application.
    app.os.drives = &floppies;
    // Hides the fixture's context of the same name. Questions about floppies go to the fixture's
    // prompter, which supplies the answer and records the letters asked about.
    FileContext ctx{app, prompter, screens()};
    touch(dir.path() / "one.tql");
    // "..", "one", "[A:\]", "[B:\]", "[C:\]"
    keys("<Esc>");
    std::string name;
    EXPECT_EQ(chooseGradebookFile(ctx, name), 0);
    const std::vector<std::string> expected = {"../", "one     .tql", "[A:\\]", "[B:\\]", "[C:\\]"};
    EXPECT_EQ(listRows(), expected);

    // A floppy that is not ready ends the dialog.
    prompter.floppyAnswer = false;
    // Two steps down from "../" pass "one.tql" and reach drive A.
    keys("<Down><Down><Enter>");
    EXPECT_EQ(chooseGradebookFile(ctx, name), 0);
    EXPECT_EQ(prompter.floppiesAsked, "A");
    // Zero means that no drive has been made current: the refused floppy was asked about but not
    // switched to.
    EXPECT_EQ(floppies.current(), 0);

    // A ready one, or a hard disk, becomes current and the list is shown again.
    prompter.floppyAnswer = true;
    // Three steps down reach drive B. The list then starts again at its top, so one more step is
    // enough for "one.tql".
    keys("<Down><Down><Down><Enter><Down><Enter>");
    EXPECT_EQ(chooseGradebookFile(ctx, name), 1);
    // The record grows over the whole test: the A comes from the refused attempt and the B from
    // this one.
    EXPECT_EQ(prompter.floppiesAsked, "AB");
    EXPECT_EQ(floppies.current(), 'B');
    // A lower-case letter is accepted and stored as a capital. C is a hard disk, so the prompter
    // is not asked and its record stays "AB".
    EXPECT_EQ(selectDrive(ctx, 'c'), 1);
    EXPECT_EQ(prompter.floppiesAsked, "AB");
    EXPECT_EQ(floppies.current(), 'C');
}

}  // namespace
}  // namespace tql::ui
