#pragma once
// The window-and-forms toolkit the screens are drawn with. Include this header.
//
// The session (Tui, session.hpp) is made once by the program: the Terminal, the
// window stack, the key queue (feedKey puts a key ahead of the terminal's), the
// idle hook (every 250 ms while a key is awaited: the status-line clock), the
// termination hook (SIGHUP/SIGTERM arrived while waiting), the tones
// (alertTone 1500 Hz, refuseTone 1800 Hz) and the keyboard flags: the Insert
// state, switched by the Insert key as it arrives, which text fields follow and
// the cursor shape shows (block inserts, underline overwrites), and NumLock.
//
// Colours come from a ColourTable (colours.hpp): the slots of the three schemes.
// A Palette is what one form draws with (Palette::dialog, Palette::grid).
//
// Windows (window.hpp) are placed by their interior; frame, titles on the top
// and bottom edges and shadow lie outside it. tui.show(w) puts one on top of the
// stack, tui.hide(w) or its destructor takes it off; the stack is composed and
// presented when the session next waits for a key, and only when it changed.
//
// A Form (form.hpp) is a window with fields, run modally: build it from its
// declaration (dialog.hpp: one table of its rectangle, title, texts, fields
// and buttons, positions inside the interior) or from add* calls for what is
// made at run time, run() until a button or a handler ends it, read the fields
// back by name. Two key conventions: Plain (message
// boxes) and Form (data entry: Esc goes to `doit_butt`, Ctrl+Enter presses it).
// Fields (field.hpp): TextField (insert/overwrite, sideways scrolling, hidden
// entry with echo '*', protected), NumericField (calculator entry, allowed
// values), ToggleField (space steps through a list), ChoiceField
// (choice_field.hpp, a pop-up list), Button, TextEditor (text_editor.hpp, the
// multi-line editor with marking, scrap and limit) and Sled (sled.hpp, a
// scrolling list of rows of fields, thousands of rows, only the visible ones
// drawn). Every field takes an onKey handler, onEnter/onLeave hooks, a
// validate check, a skipWhen condition and user data.
//
// The MenuBar (menu_bar.hpp): titles with pull-downs and submenus, buttons on
// the bar, hot keys, the active and inactive colours; run() returns the code
// picked.
//
// Text helpers (text_util.hpp): wrapText, centred, rightJustified,
// leftJustified, fitted, trimmed, splitChoices.
//
// Screens never draw on the Screen directly, and nothing here is global.

#include "tui/choice_field.hpp"
#include "tui/colours.hpp"
#include "tui/dialog.hpp"
#include "tui/field.hpp"
#include "tui/form.hpp"
#include "tui/key.hpp"
#include "tui/menu_bar.hpp"
#include "tui/screen.hpp"
#include "tui/session.hpp"
#include "tui/sled.hpp"
#include "tui/terminal.hpp"
#include "tui/text_editor.hpp"
#include "tui/text_util.hpp"
#include "tui/window.hpp"
