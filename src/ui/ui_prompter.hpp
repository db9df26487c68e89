#pragma once
// Core's questions answered on screen: message boxes, the YES/NO box, the status
// line, the tone; the password dialog and the floppy check are installed by the
// screens that own them.

#include <functional>

#include "core/prompter.hpp"

namespace tql::ui {

class App;

class UiPrompter final : public core::Prompter {
public:
    explicit UiPrompter(App& app) : app_(app) {}

    void message(std::string_view line1, std::string_view line2 = {}) override;
    int askYesNo(std::string_view line1, std::string_view line2 = {}) override;
    bool askPassword(std::uint16_t stored, core::CipherState& cipher) override;
    void status(std::string_view text, core::StatusKind kind) override;
    void alertTone() override;
    bool floppyReady(char drive) override;

    // Installed by the password dialogs and the error handling.
    std::function<bool(std::uint16_t, core::CipherState&)> passwordDialog;
    std::function<bool(char)> floppyCheck;

private:
    App& app_;
};

}  // namespace tql::ui
