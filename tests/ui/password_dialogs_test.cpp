/*
 * Drives the two password dialogs with scripted keys and checks what they leave behind. The keys
 * are queued first because a dialog reads its input inside the call; afterwards the tests look at
 * the recorded frames, the cipher state, the book's changed mark and the status messages.
 * editProtection switches protection of the open book on or off and has a new password typed
 * twice, while askPassword gets only a stored check value and asks until a password fits it or Esc
 * is pressed. Screen rows and columns count from 0, and a box's frame lies one cell outside its
 * interior.
 */
#include "ui/password_dialogs.hpp"

#include <string>

#include <gtest/gtest.h>

#include "core/cipher.hpp"
#include "file_ui_fixture.hpp"
#include "frames.hpp"
#include "picture.hpp"

namespace tql::ui {
namespace {

using testing::FileUiTest;
using tql::testing::Picture;

// Adds nothing to FileUiTest, which supplies the session, context, app and prompter used below.
// Googletest builds a new fixture for each TEST_F, so a test's first recorded frame is its own
// dialog's first.
class PasswordProtectionTest : public FileUiTest {};

TEST_F(PasswordProtectionTest, Dialog)
{
    // Interior 7 x 38 at row 8, column 21: the toggle at (1, 15), the password
    // at (3, 14), the buttons on row 5; '*' for each character typed.
    keys("<Space><Enter>Sec<Esc>");
    // Space switches the toggle on, Enter moves to the password, and Esc there abandons the
    // dialog, which gives 0. The frames stay recorded after the box has closed, so the checks can
    // follow the call.
    EXPECT_EQ(editProtection(ctx), 0);
    const auto& frames = session.term.frames();
    const tui::Screen& first = frames.front();
    // The title is centred in the 38 interior columns: it takes 23, which leaves 15, split as 7 on
    // the left and 8 on the right. rowText gives code page 437 bytes, hence the escapes, whereas
    // the Picture below spells the same lines as box characters.
    EXPECT_EQ(first.rowText(7).substr(20, 40),
              "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4[ Password Protection ]\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
    EXPECT_EQ(first.rowText(9).substr(21, 18), "   Encryption: OFF");
    EXPECT_EQ(first.rowText(11).substr(21, 14), "   Password:  ");
    EXPECT_EQ(first.rowText(13).substr(24, 10), "  Accept  ");
    EXPECT_EQ(first.rowText(13).substr(45, 10), "  Cancel  ");
    EXPECT_NE(first.rowText(15).find(" Press SPACE for options "), std::string::npos);
    const tui::Screen& typed = frames.back();
    // The toggle is three cells wide and " ON" is right-aligned in it, so the blank has to
    // overwrite the O of "OFF". It starts at column 36, the interior's 21 plus 15.
    EXPECT_EQ(typed.rowText(9).substr(36, 3), " ON");
    EXPECT_EQ(typed.rowText(11).substr(35, 18), "***               ");
    // The hint on the bottom edge belongs to the toggle: once the password field has the focus,
    // the plain border is back.
    EXPECT_EQ(typed.rowText(15).find("Press SPACE"), std::string::npos);
    EXPECT_PICTURE(first, (Picture{
        .row = 7, .column = 20,
        .text = {
            "┌───────[ Password Protection ]────────┐  ",
            "│                                      │  ",
            "│   Encryption: OFF                    │  ",
            "│                                      │  ",
            "│   Password:                          │  ",
            "│                                      │  ",
            "│     Accept               Cancel      │  ",
            "│                                      │  ",
            "└────── Press SPACE for options ───────┘  ",
            "                                          ",
        },
        .colours = {
            "dddddddddddddddddddddddddddddddddddddddd..",
            "ddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddcccdddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddss",
            "dddddddddddddddffffffffffffffffffdddddddss",
            "ddddddddddddddddddddddddddddddddddddddddss",
            "ddddbbbbbbbbbbdddddddddddbbbbbbbbbbdddddss",
            "ddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddss",
            "..ssssssssssssssssssssssssssssssssssssssss",
        }}));
    // Compared with the first picture, the c and f cells have changed places: c marks the field
    // with the focus, f the one without.
    EXPECT_PICTURE(typed, (Picture{
        .row = 7, .column = 20,
        .text = {
            "┌───────[ Password Protection ]────────┐  ",
            "│                                      │  ",
            "│   Encryption:  ON                    │  ",
            "│                                      │  ",
            "│   Password:  ***                     │  ",
            "│                                      │  ",
            "│     Accept               Cancel      │  ",
            "│                                      │  ",
            "└──────────────────────────────────────┘  ",
            "                                          ",
        },
        .colours = {
            "dddddddddddddddddddddddddddddddddddddddd..",
            "ddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddfffdddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddss",
            "dddddddddddddddccccccccccccccccccdddddddss",
            "ddddddddddddddddddddddddddddddddddddddddss",
            "ddddbbbbbbbbbbdddddddddddbbbbbbbbbbdddddss",
            "ddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddss",
            "..ssssssssssssssssssssssssssssssssssssssss",
        }}));
}

// Runs the whole dialog once per row, with protection on under OLDPASS or off at the start.
// Passwords are compared and kept without surrounding blanks and in upper case, so "  my pw "
// becomes "MY PW" with its inner blank, and "  ab  " counts as two characters although six were
// typed.
TEST_F(PasswordProtectionTest, OnOffRefusedAndCancelled)
{
    const std::string cancelled = "status 2: Password protection cancelled.";
    struct Case {
        const char* what;
        bool startOn;
        const char* keys;
        int result;
        bool onAfter;
        const char* password;  // the one protection is on under afterwards
        const char* message;
        bool cancelledStatus;
    };
    // The keys count every stop. Switching on takes Enter to reach the password, Enter to reach
    // Accept and Enter to press it; a further Enter closes a message box. Switching off needs only
    // two, as the password is passed over. With protection on, three Tabs lead from the toggle
    // over password and Accept to Cancel.
    const Case cases[] = {
        {"on, verified", false, "<Space><Enter>Secret<Enter><Enter>SECRET<Enter>", 1, true, "SECRET", nullptr, false},
        {"on with blanks and lower case", false, "<Space><Enter>  my pw <Enter><Enter>MY PW<Enter>", 1, true,
         "MY PW", nullptr, false},
        {"three characters", false, "<Space><Enter>abc<Enter><Enter><Enter>", 0, false, nullptr,
         "at least four characters", true},
        {"four characters with blanks around", false, "<Space><Enter>  ab  <Enter><Enter><Enter>", 0, false,
         nullptr, "A password must have", true},
        {"verify differs", false, "<Space><Enter>Secret<Enter><Enter>Secrets<Enter><Enter>", 0, false, nullptr,
         "Passwords do not match!", true},
        {"verify left", false, "<Space><Enter>Secret<Enter><Enter><Esc>", 0, false, nullptr, nullptr, true},
        {"a refused password removes the old one", true, "<Enter>abc<Enter><Enter><Enter>", 0, false, nullptr,
         "A password must have", true},
        {"turned off", true, "<Space><Enter><Enter>", 1, false, nullptr, nullptr, false},
        {"Esc keeps it", true, "<Space><Esc>", 0, true, "OLDPASS", nullptr, true},
        {"Cancel keeps it", true, "<Tab><Tab><Tab><Enter>", 0, true, "OLDPASS", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One fixture serves all the rows, so the book, its changed mark, the cipher and the
        // statuses are set afresh here; otherwise a row would start from the result of the one
        // before.
        fill(app.book, 2);
        app.book.changed = 0;
        if (c.startOn) app.book.cipher.turnOn("OLDPASS");
        else app.book.cipher.turnOff();
        prompter.statuses.clear();
        // Frames pile up over the rows, and several expect the same message. Searching from this
        // index keeps an earlier row's box from satisfying a later one.
        const std::size_t framesBefore = session.term.frames().size();
        keys(c.keys);
        EXPECT_EQ(editProtection(ctx), c.result);
        // No key may be left over: one would mean that the dialog closed earlier than the row's
        // script assumes, and it would leak into the next row.
        EXPECT_EQ(session.term.keysLeft(), 0u);
        EXPECT_EQ(app.book.cipher.isOn(), c.onAfter);
        // The password itself cannot be read back from the cipher, so both values derived from it
        // are compared: the check value and the key.
        if (c.password) {
            EXPECT_EQ(app.book.cipher.checkValue(), core::CipherState::checkValueOf(c.password));
            EXPECT_EQ(app.book.cipher.key(), core::CipherState::keyOf(c.password));
        }
        EXPECT_EQ(app.book.changed, c.result);
        EXPECT_EQ(prompter.statuses, c.cancelledStatus ? std::vector<std::string>{cancelled}
                                                       : std::vector<std::string>{});
        if (c.message) {
            EXPECT_GE(tql::testing::frameIndexShowing(session.term, c.message, framesBefore), 0) << c.message;
        }
    }
}

TEST_F(PasswordProtectionTest, VerifyDialog)
{
    // The third Enter presses Accept, which opens the second box; its three characters are then
    // left with Esc. The last recorded frame is therefore the verify box as typed so far.
    keys("<Space><Enter>Secret<Enter><Enter>Sec<Esc>");
    editProtection(ctx);
    const tui::Screen& verify = session.term.frames().back();
    EXPECT_NE(verify.rowText(9).find("[ Verify Password ]"), std::string::npos);
    // The label fills the first 18 interior columns and the stars follow directly, at column 38 of
    // the screen.
    EXPECT_EQ(verify.rowText(11).substr(20, 21), "  Retype Password:***");
    EXPECT_PICTURE(verify, (Picture{
        .row = 9, .column = 19,
        .text = {
            "┌──────────[ Verify Password ]───────────┐  ",
            "│                                        │  ",
            "│  Retype Password:***                   │  ",
            "│                                        │  ",
            "└────────────────────────────────────────┘  ",
            "                                            ",
        },
        .colours = {
            "dddddddddddddddddddddddddddddddddddddddddd..",
            "ddddddddddddddddddddddddddddddddddddddddddss",
            "dddddddddddddddddddccccccccccccccccccdddddss",
            "ddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddss",
            "..ssssssssssssssssssssssssssssssssssssssssss",
        }}));
}

TEST_F(PasswordProtectionTest, LoadTimeDialogRepeatsUntilTheRightPassword)
{
    core::CipherState cipher;
    const std::uint16_t stored = core::CipherState::checkValueOf("SECRET");
    // The second Enter closes the mismatch message, after which the dialog asks again. "  secret "
    // is accepted because blanks are cut and case is ignored before its check value is compared
    // with the stored one.
    keys("wrong<Enter><Enter>  secret <Enter>");
    EXPECT_TRUE(askPassword(session.tui, stored, cipher));
    EXPECT_TRUE(cipher.isOn());
    // Only the check value was passed in, so the key has to come from the password typed.
    EXPECT_EQ(cipher.key(), core::CipherState::keyOf("SECRET"));
    EXPECT_TRUE(everShowed("Password does not match file!"));
    // Interior 3 x 40 at row 8, column 21, no title; the field at (1, 18).
    const tui::Screen& first = session.term.frames().front();
    EXPECT_EQ(first.rowText(7).substr(20, 42), "\xDA" + std::string(40, '\xC4') + "\xBF");
    EXPECT_EQ(first.rowText(9).substr(21, 18), "  Enter Password: ");
    EXPECT_PICTURE(first, (Picture{
        .row = 7, .column = 20,
        .text = {
            "┌────────────────────────────────────────┐  ",
            "│                                        │  ",
            "│  Enter Password:                       │  ",
            "│                                        │  ",
            "└────────────────────────────────────────┘  ",
            "                                            ",
        },
        .colours = {
            "dddddddddddddddddddddddddddddddddddddddddd..",
            "ddddddddddddddddddddddddddddddddddddddddddss",
            "dddddddddddddddddddccccccccccccccccccdddddss",
            "ddddddddddddddddddddddddddddddddddddddddddss",
            "ddddddddddddddddddddddddddddddddddddddddddss",
            "..ssssssssssssssssssssssssssssssssssssssssss",
        }}));

    core::CipherState other;
    // Esc is the way out of the repetition. It comes after a failed try here, which shows that the
    // wrong password did not switch the cipher on either.
    keys("wrong<Enter><Enter><Esc>");
    EXPECT_FALSE(askPassword(session.tui, stored, other));
    EXPECT_FALSE(other.isOn());
}

}  // namespace
}  // namespace tql::ui
