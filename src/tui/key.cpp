/*
 * Tells shifted Alt letters from plain ones and spells keys out for messages.
 */
#include "tui/key.hpp"

#include <cctype>

namespace tql::tui {

bool Key::isAltLetterShifted(char c) const
{
    if (code != KeyCode::Char || !(mods & kAlt)) return false;
    if (std::tolower(ch) != std::tolower(static_cast<unsigned char>(c))) return false;
    // Alt with 'N' counts even without kShift, and so does Ctrl+Alt with 'n'; Alt with 'n' alone
    // does not.
    return (mods & (kShift | kCtrl)) || std::isupper(ch);
}

std::string keyName(const Key& key)
{
    // Indexed by KeyCode: the order must follow the enum, and a new code needs its name here.
    static const char* const names[] = {
        "None", "Char", "Enter", "Tab", "Esc", "Backspace", "Ins", "Del", "Home", "End",
        "PgUp", "PgDn", "Up", "Down", "Left", "Right", "F1", "F2", "F3", "F4", "F5", "F6",
        "F7", "F8", "F9", "F10", "Grey+", "Grey-", "Mouse", "Resize"};
    std::string s;
    if (key.mods & kCtrl) s += "Ctrl+";
    if (key.mods & kAlt) s += "Alt+";
    if (key.mods & kShift) s += "Shift+";
    if (key.code == KeyCode::Char) {
        s += '\'';
        s += static_cast<char>(key.ch);
        s += '\'';
    } else {
        s += names[static_cast<int>(key.code)];
    }
    return s;
}

}  // namespace tql::tui
