#include "ui/ui_prompter.hpp"

#include "ui/app.hpp"
#include "tui/boxes.hpp"
#include "ui/error_handling.hpp"
#include "ui/status_line.hpp"

namespace tql::ui {

void errorBox(tui::Tui& tui, core::Error error)
{
    const core::ErrorText text = core::errorText(error);
    messageBox(tui, text.line1, text.line2);
}

void UiPrompter::message(std::string_view line1, std::string_view line2) { messageBox(app_.tui, line1, line2); }

int UiPrompter::askYesNo(std::string_view line1, std::string_view line2) { return yesNoBox(app_.tui, line1, line2); }

int UiPrompter::askYesNoDefaultNo(std::string_view line1, std::string_view line2)
{
    return yesNoBoxDefaultNo(app_.tui, line1, line2);
}

bool UiPrompter::askPassword(std::uint16_t stored, core::CipherState& cipher)
{
    // Without the password dialog a protected file cannot be opened: the load
    // fails cleanly rather than reading enciphered rows as text.
    return passwordDialog ? passwordDialog(stored, cipher) : false;
}

void UiPrompter::status(std::string_view text, core::StatusKind kind) { app_.status.message(text, kind); }

void UiPrompter::alertTone() { app_.tui.alertTone(); }

bool UiPrompter::floppyReady(char drive)
{
    // Before the error handling is installed nothing is on a floppy yet.
    return !app_.errors.installed() || app_.errors.checkFloppyReady(drive) == 1;
}

}  // namespace tql::ui
