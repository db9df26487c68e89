/*
 * One constant table ties key chords to command codes, and everything here reads it or the undo
 * and redo chords it contains. The grid passes each key it has not used for movement or a menu
 * title to bindingOf, which scans the table from the top and returns the first row that fits both
 * key and layout. Row order therefore decides between chords that overlap. shownKeysOf reads the
 * same rows the other way, from command to key text.
 */
#include "ui/key_bindings.hpp"

#include <array>
#include <cctype>

namespace tql::ui {

namespace {

using tui::KeyCode;
using K = KeyChord;
using B = KeyBinding;

// Undo and redo: bound in the grid, and refused by the cells elsewhere.
constexpr KeyChord kUndoKey = K::ctrl('z');
constexpr KeyChord kRedoKey = K::ctrl('y');

// Shifted Alt letters come before the plain ones of the same letter.
constexpr std::array kBindings{
    B{cmd::OpenMenu, K::of(KeyCode::Esc)},
    B{cmd::OpenMenu, K::of(KeyCode::F10)},
    B{cmd::KeyReference, K::of(KeyCode::F1), "(F1)"},
    B{cmd::StudentData, K::of(KeyCode::F2), "(F2)", B::Layouts::Both, B::Turn::Stays},
    // F3 goes to NameList, F4 to ScoreGrid; in the layout already shown they do nothing.
    B{cmd::ChangeLayout, K::of(KeyCode::F3), "(F3,F4)", B::Layouts::ScoreGrid},
    B{cmd::ChangeLayout, K::of(KeyCode::F4), {}, B::Layouts::NameList},
    B{cmd::None, K::of(KeyCode::F3), {}, B::Layouts::NameList},
    B{cmd::None, K::of(KeyCode::F4), {}, B::Layouts::ScoreGrid},
    B{cmd::QuickAdder, K::anyMods(KeyCode::GreyPlus)},
    B{cmd::QuickAdder, K::alt('=')},
    B{cmd::Save, K::alt('s'), "(alt-s)"},
    B{cmd::SaveAndQuit, K::alt('q'), "(alt-q)"},
    B{cmd::Alphabetize, K::alt('a'), "(alt-a)"},
    B{cmd::RankByAverage, K::alt('r'), "(alt-r)"},
    B{cmd::GroupBySection, K::alt('g'), "(alt-g)"},
    B{cmd::ExchangeName, K::alt('x'), "(alt-x)"},
    B{cmd::ExchangeName, K::alt('z')},
    B{cmd::AveragingMethod, K::alt('m'), "(alt-m)"},
    B{cmd::ComputeAverage, K::alt('c'), "(alt-c)"},
    B{cmd::Distributions, K::alt('d'), "(alt-d)"},
    B{cmd::ClassNote, K::shiftedAlt('n'), "(shift-alt-n)"},
    B{cmd::StudentNote, K::alt('n'), "(alt-n)"},
    B{cmd::ViewClassNote, K::shiftedAlt('v'), "(shift-alt-v)"},
    B{cmd::ViewStudentNote, K::alt('v'), "(alt-v)"},
    B{cmd::ScrollLeftPage, K::of(KeyCode::PgUp, tui::kCtrl)},
    B{cmd::ScrollRightPage, K::of(KeyCode::PgDn, tui::kCtrl)},
    B{cmd::ScrollLeft, K::printable('<')},
    B{cmd::ScrollRight, K::printable('>')},
    B{cmd::Undo, kUndoKey},
    B{cmd::Redo, kRedoKey},
};

// The cast keeps a negative char out of std::tolower, where it would be undefined behaviour.
bool sameLetter(std::uint8_t a, char b) { return std::tolower(a) == std::tolower(static_cast<unsigned char>(b)); }

}  // namespace

bool KeyChord::matches(const tui::Key& key) const
{
    switch (kind) {
    case Kind::Exact: return key.code == code && key.mods == mods;
    case Kind::AnyMods: return key.code == code;
    // Only the Alt bit is tested, so Shift-Alt-N also fits the plain alt('n') row; it reaches
    // ClassNote only because that row stands earlier in the table.
    case Kind::Alt: return key.isChar() && (key.mods & tui::kAlt) && sameLetter(key.ch, ch);
    case Kind::ShiftedAlt: return key.isAltLetterShifted(ch);
    case Kind::Printable: return key.isPrintable() && key.ch == static_cast<std::uint8_t>(ch);
    // The modifiers must equal Ctrl exactly, so Ctrl-Alt-Z is not undo.
    case Kind::Ctrl: return key.isChar() && key.mods == tui::kCtrl && sameLetter(key.ch, ch);
    }
    return false;
}

const KeyBinding* bindingOf(const tui::Key& key, core::GradeGridLayout layout)
{
    for (const KeyBinding& b : kBindings) {
        // F3 in NameList: the ChangeLayout row is for ScoreGrid, so true == false rejects it; the
        // cmd::None row gives false == false and applies. The caller then gets a binding that
        // swallows the key, not null.
        const bool applies = b.layouts == KeyBinding::Layouts::Both ||
                             (b.layouts == KeyBinding::Layouts::ScoreGrid) == (layout == core::ScoreGrid);
        if (applies && b.key.matches(key)) return &b;
    }
    return nullptr;
}

bool isUndoOrRedoKey(const tui::Key& key) { return kUndoKey.matches(key) || kRedoKey.matches(key); }

// The first row with a text wins, whatever the layout: ChangeLayout gives "(F3,F4)", while Undo,
// which has none, gives an empty view.
std::string_view shownKeysOf(CommandCode code)
{
    for (const KeyBinding& b : kBindings)
        if (b.code == code && !b.shown.empty()) return b.shown;
    return {};
}

}  // namespace tql::ui
