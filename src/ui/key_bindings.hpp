#pragma once
// The grid's keys: one table of {key, command, what the menus show for it}.
// The grid's key handler looks a key up here, and the menu bar appends the
// shown text to the items of the same command ("Save file      (alt-s)"), so
// a key and its menu text cannot part. (The key reference screen is the
// program's own help text, kept as it is written.)

#include <cstdint>
#include <span>
#include <string_view>

#include "core/classbook.hpp"
#include "tui/key.hpp"
#include "ui/commands.hpp"

namespace tql::ui {

struct KeyChord {
    enum class Kind : std::uint8_t {
        Exact,       // code and modifiers as given
        AnyMods,     // code, whatever modifiers are held
        Alt,         // Alt and the letter, with or without Shift
        ShiftedAlt,  // Alt and the letter, and Shift or Ctrl (or the capital letter)
        Printable,   // the plain character
        Ctrl,        // Ctrl and the letter, nothing else held
    };
    Kind kind = Kind::Exact;
    tui::KeyCode code = tui::KeyCode::None;
    std::uint8_t mods = tui::kNoMod;
    char ch = 0;

    static constexpr KeyChord of(tui::KeyCode c, std::uint8_t m = tui::kNoMod) { return {Kind::Exact, c, m, 0}; }
    static constexpr KeyChord anyMods(tui::KeyCode c) { return {Kind::AnyMods, c, tui::kNoMod, 0}; }
    static constexpr KeyChord alt(char c) { return {Kind::Alt, tui::KeyCode::Char, tui::kAlt, c}; }
    static constexpr KeyChord shiftedAlt(char c) { return {Kind::ShiftedAlt, tui::KeyCode::Char, tui::kAlt, c}; }
    static constexpr KeyChord printable(char c) { return {Kind::Printable, tui::KeyCode::Char, tui::kNoMod, c}; }
    static constexpr KeyChord ctrl(char c) { return {Kind::Ctrl, tui::KeyCode::Char, tui::kCtrl, c}; }

    bool matches(const tui::Key& key) const;
};

struct KeyBinding {
    enum class Layouts : std::uint8_t { Both, ScoreGrid, NameList };
    enum class Turn : std::uint8_t {
        Ends,   // the command is recorded and the grid's turn ends; the main loop runs it
        Stays,  // the command runs at once, over the grid (the student data box)
    };

    CommandCode code;  // cmd::None: the key is taken and does nothing here
    KeyChord key;
    std::string_view shown = {};  // after the command's menu items; on one binding of a command
    Layouts layouts = Layouts::Both;
    Turn turn = Turn::Ends;
};

// The first binding of the key that applies in the layout, or null.
const KeyBinding* bindingOf(const tui::Key& key, core::GradeGridLayout layout);

// Ctrl-Z and Ctrl-Y: undo and redo in the grid; nothing in a cell of the data
// box or in a dialog (they open no edit box).
bool isUndoOrRedoKey(const tui::Key& key);

// What the menus show for the command's keys ("(alt-s)"); empty for none.
std::string_view shownKeysOf(CommandCode code);

}  // namespace tql::ui
