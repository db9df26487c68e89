#pragma once
// The window-and-forms toolkit the screens are drawn with. Include this header.
//
//   Tui            the session: terminal, window stack, key queue (feedKey), idle
//                  hook, tones (alertTone 1500 Hz, refuseTone 1800 Hz), keyboard
//                  flags (Insert, NumLock) and the termination hook.
//   ColourTable    the attribute slots of the three colour schemes; Palette, the
//                  colours one form draws with.
//   Window         a framed (or plain) rectangle placed by its interior, with titles
//                  on its edges and a shadow; shown on the Tui's WindowStack.
//   Form           a window with fields, run modally: build, run(), read back.
//                  Key conventions Plain and Form; `doit_butt` is the accept button.
//   fields         TextField (also hidden entry and protected), NumericField,
//                  ToggleField, ChoiceField, Button, TextEditor, Sled (a scrolling
//                  list of rows of fields).
//   MenuBar        the bar with pull-downs, submenus and hot keys.
//   text helpers   wrapText, centred, rightJustified, leftJustified, fitted.
//
// Screens never draw on the Screen directly: they put windows on the stack and
// the session composes them and presents the result when it next waits for a key.

#include "tui/choice_field.hpp"
#include "tui/colours.hpp"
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
