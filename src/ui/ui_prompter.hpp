#pragma once
// Core's questions answered on screen: message boxes, the YES/NO box, the status
// line, the tone, the floppy check of the error handling (app.errors); the
// password dialog is installed by the screens that own it.

#include <functional>

#include "core/prompter.hpp"

namespace tql::tui {
class Tui;
}

namespace tql::ui {

class App;

// A named error in its message box, in the words of the error table.
void errorBox(tui::Tui& tui, core::Error error);

class UiPrompter final : public core::Prompter {
public:
    explicit UiPrompter(App& app) : app_(app) {}

    void message(std::string_view line1, std::string_view line2 = {}) override;
    int askYesNo(std::string_view line1, std::string_view line2 = {}) override;
    int askYesNoDefaultNo(std::string_view line1, std::string_view line2 = {}) override;
    bool askPassword(std::uint16_t stored, core::CipherState& cipher) override;
    void status(std::string_view text, core::StatusKind kind) override;
    void alertTone() override;
    bool floppyReady(char drive) override;

    // Installed by the password dialogs.
    std::function<bool(std::uint16_t, core::CipherState&)> passwordDialog;

private:
    App& app_;
};

}  // namespace tql::ui
