/*
 * Asks for passwords in hidden fields and sets the gradebook's cipher by the answers.
 * editProtection runs the on/off dialog and, for ON, wants the same password twice before it turns
 * the cipher on; a failure on that path ends in refuse. askPassword instead tests typed text
 * against a stored value until it fits or the user gives up, and installPasswordDialog makes it
 * available through the prompter.
 */
#include "ui/password_dialogs.hpp"

#include <string>

#include "core/cipher.hpp"
#include "core/classbook.hpp"
#include "core/prompter.hpp"
#include "tui/toolkit.hpp"
#include "ui/app.hpp"
#include "tui/boxes.hpp"
#include "ui/file_context.hpp"
#include "ui/ui_prompter.hpp"

namespace tql::ui {

namespace {

using tui::Key;
using tui::KeyCode;

// Shared by the three password fields, so a password that fits one of them can be typed in full in
// the others.
constexpr int kPasswordChars = 18;
constexpr int kAccept = 1;
constexpr int kCancel = 0;
constexpr std::string_view kCancelled = "Password protection cancelled.";

constexpr tui::DialogItem kProtectionItems[] = {
    tui::label(1, 0, "   Encryption:"),
    tui::label(3, 0, "   Password:"),
    tui::toggleField("FLD_encrypt", 1, 15, 3, " ON,OFF").withHint(" Press SPACE for options "),
    tui::hiddenField("FLD_password", 3, 14, kPasswordChars),
    tui::button("doit_butt", 5, 3, "  Accept  ", kAccept),
    tui::button("cancel_butt", 5, 24, "  Cancel  ", kCancel),
};
// Enter in a field only moves on: the dialog ends with Esc or a button.
constexpr tui::Dialog kProtection{
    {8, 21, 7, 38}, "[ Password Protection ]", tui::KeyConvention::Plain, kProtectionItems, {.enterOnLastEnds = false}};

// One hidden field of 18 characters after a label, in a box of its own; Enter ends it.
constexpr tui::DialogItem kVerifyItems[] = {
    tui::label(1, 0, "  Retype Password:"),
    tui::hiddenField("FLD_password", 1, 18, kPasswordChars),
};
constexpr tui::Dialog kVerify{{10, 20, 3, 40}, "[ Verify Password ]", tui::KeyConvention::Plain, kVerifyItems};

constexpr tui::DialogItem kEnterItems[] = {
    tui::label(1, 0, "  Enter Password:"),
    tui::hiddenField("FLD_password", 1, 18, kPasswordChars),
};
constexpr tui::Dialog kEnter{{8, 21, 3, 40}, {}, tui::KeyConvention::Plain, kEnterItems};

// The text typed, or nothing for Esc.
std::optional<std::string> askHidden(tui::Tui& tui, const tui::Dialog& box)
{
    tui::Form form(tui, box);
    auto& field = form["FLD_password"];
    const int result = form.run();
    tui.hide(form.window());
    // Esc gives no value, while Enter on an empty field gives an empty string; callers treat the
    // two differently.
    if (result == tui::kEscaped) return std::nullopt;
    return field.value();
}

// The alert stays on the status line; the protection mark follows with the
// normal status after it.
int refuse(FileContext& ctx)
{
    // Protection ends up off even if it was on when the dialog opened.
    ctx.book().cipher.turnOff();
    ctx.io.prompter.status(kCancelled, core::StatusKind::Alert);
    return 0;
}

}  // namespace

int editProtection(FileContext& ctx)
{
    tui::Tui& tui = ctx.tui();
    core::ClassBook& book = ctx.book();

    tui::Form form(tui, kProtection);
    auto& onOff = form.field<tui::ToggleField>("FLD_encrypt");
    // The values must equal the toggle's choices " ON,OFF" to the character, with the blank before
    // ON; the comparisons with "OFF" below rely on it too.
    onOff.setValue(book.cipher.isOn() ? " ON" : "OFF");
    auto& password = form["FLD_password"];
    // With OFF chosen no password is needed, so the cursor passes over the field. The captured
    // reference is to a field of the same form.
    password.skipWhen = [&onOff] { return onOff.value() == "OFF"; };

    const int result = form.run();
    tui.hide(form.window());
    // Cancel and Esc leave the cipher as it was, unlike refuse.
    if (result != kAccept) {
        ctx.io.prompter.status(kCancelled, core::StatusKind::Alert);
        return 0;
    }
    if (onOff.value() == "OFF") {
        book.cipher.turnOff();
        book.markChanged();
        ctx.refreshStatus();
        return 1;
    }
    // Both entries are compared in normal form, and that form is also what turnOn receives.
    const std::string normal = core::CipherState::normalForm(password.value());
    if (!core::CipherState::acceptable(normal)) {
        messageBox(tui, "A password must have", "at least four characters");
        return refuse(ctx);
    }
    const std::optional<std::string> again = askHidden(tui, kVerify);
    if (!again) return refuse(ctx);
    if (core::CipherState::normalForm(*again) != normal) {
        messageBox(tui, "Passwords do not match!");
        return refuse(ctx);
    }
    // The cipher is set before refreshStatus, so that the status drawn there shows the new state.
    book.cipher.turnOn(normal);
    book.markChanged();
    ctx.refreshStatus();
    return 1;
}

bool askPassword(tui::Tui& tui, std::uint16_t stored, core::CipherState& cipher)
{
    for (;;) {
        // Each try builds a new form, so the field does not keep the rejected text.
        const std::optional<std::string> typed = askHidden(tui, kEnter);
        if (!typed) return false;
        if (cipher.tryPassword(*typed, stored)) return true;
        errorBox(tui, core::Error::PasswordMismatch);
    }
}

void installPasswordDialog(App& app)
{
    tui::Tui& tui = app.tui;
    // The capture refers to app.tui itself, not to the local name, so it stays valid after this
    // function returns, for as long as app lives.
    app.prompter.passwordDialog = [&tui](std::uint16_t stored, core::CipherState& cipher) {
        return askPassword(tui, stored, cipher);
    };
}

}  // namespace tql::ui
