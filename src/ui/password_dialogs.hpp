#pragma once
// Password protection on screen: the "[ Password Protection ]" dialog that
// turns it on or off (command 112), and the password asked for when a
// protected gradebook is loaded. Passwords are never shown ('*' per
// character) and never kept: the cipher state holds only the check value and
// the key derived from them.

#include <cstdint>

namespace tql::core {
class CipherState;
}
namespace tql::tui {
class Tui;
}

namespace tql::ui {

class App;
struct FileContext;

// Encryption " ON" or "OFF" and, while ON, the password, then the same
// password again in "[ Verify Password ]". 1 when the protection was set (on
// under the password, or off); 0 when cancelled ("Password protection
// cancelled.", nothing changed) or when the password was refused or not
// verified (protection then off, "Password protection cancelled.").
int editProtection(FileContext& ctx);

// The load-time dialog: repeats ("Password does not match file!") until the
// typed password's check value is stored, then the cipher is on under it
// (true); Esc gives up (false).
bool askPassword(tui::Tui& tui, std::uint16_t stored, core::CipherState& cipher);

// Makes askPassword the dialog app.prompter answers the reader with.
void installPasswordDialog(App& app);

}  // namespace tql::ui
