#pragma once
// A key as the screens see it: a code, the modifiers held, and for characters
// the CP437 byte. Terminals turn what they receive into these; a terminal that
// cannot tell two keys apart delivers the one the program documents instead.

#include <cstdint>
#include <string>

namespace tql::tui {

enum class KeyCode : std::uint8_t {
    None,       // nothing (a timeout, or a sequence that was ignored)
    Char,       // a character: see Key::ch (CP437); Space is Char ' '
    Enter,
    Tab,
    Esc,
    Backspace,
    Ins,
    Del,
    Home,
    End,
    PgUp,
    PgDn,
    Up,
    Down,
    Left,
    Right,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10,
    GreyPlus,   // the keypad's + and -, apart from the main keyboard's
    GreyMinus,
    Mouse,      // see Key::mouse
    Resize,     // the terminal changed size; the screen must be presented again
};

enum Modifier : std::uint8_t {
    kNoMod = 0,
    kShift = 1,
    kAlt = 2,
    kCtrl = 4,
};

struct MouseEvent {
    int row = 0;        // screen row 0..24
    int column = 0;     // screen column 0..79
    int button = 0;     // 0 left, 1 middle, 2 right, 64/65 wheel up/down
    bool press = true;  // false for the release
};

struct Key {
    KeyCode code = KeyCode::None;
    std::uint8_t mods = kNoMod;
    std::uint8_t ch = 0;       // for KeyCode::Char: the CP437 byte (letters as typed, case kept)
    bool pasted = false;       // came from a bracketed paste: type it, never act on it
    MouseEvent mouse{};

    static Key of(KeyCode code, std::uint8_t mods = kNoMod) { Key k; k.code = code; k.mods = mods; return k; }
    static Key character(std::uint8_t c, std::uint8_t mods = kNoMod)
    {
        Key k; k.code = KeyCode::Char; k.ch = c; k.mods = mods; return k;
    }
    // Alt+letter: the letter in either case, with or without Shift.
    static Key alt(char c) { return character(static_cast<std::uint8_t>(c), kAlt); }
    static Key ctrl(char c) { return character(static_cast<std::uint8_t>(c), kCtrl); }

    bool is(KeyCode c, std::uint8_t m = kNoMod) const { return code == c && mods == m; }
    bool isChar() const { return code == KeyCode::Char; }
    // A plain printable character (32..126), no Alt or Ctrl.
    bool isPrintable() const { return code == KeyCode::Char && (mods & (kAlt | kCtrl)) == 0 && ch >= 32 && ch <= 126; }
    // A plain character beyond ASCII (128..255): a letter with an accent and the like.
    bool isExtendedCharacter() const { return code == KeyCode::Char && (mods & (kAlt | kCtrl)) == 0 && ch >= 128; }
    // Alt with the letter c, and Shift or Ctrl held too (or the letter typed as a capital).
    bool isAltLetterShifted(char c) const;
    // Ctrl+C, with or without Shift (the PC's Ctrl-C and Ctrl-Break).
    bool isCtrlC() const { return code == KeyCode::Char && (mods & kCtrl) && !(mods & kAlt) && (ch == 'c' || ch == 'C'); }

    bool operator==(const Key& o) const
    {
        return code == o.code && mods == o.mods && ch == o.ch;
    }
};

// A readable name ("Ctrl+PgUp", "Alt+n", "'a'"), for test messages.
std::string keyName(const Key& key);

}  // namespace tql::tui
