#pragma once
// What the system's terminal descriptions (terminfo) say of a terminal, as far
// as the program needs to know: whether it can place the cursor as the program
// does (an ANSI cursor address), and whether it has the DEC line-drawing set.
// A terminal without a description is taken to have both, as nearly every
// terminal today does.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tql::tui {

struct TerminalDescription {
    bool cursorAddressing = true;
    bool lineDrawing = true;
};

// Where descriptions are looked for, in order: $TERMINFO, ~/.terminfo,
// $TERMINFO_DIRS (an empty entry stands for the system's), /etc/terminfo,
// /lib/terminfo, /usr/share/terminfo.
std::vector<std::string> terminfoDirectories();

// The description of TERM from the first directory that holds one (in the
// compiled form, filed under the name's first letter or its hexadecimal code).
std::optional<TerminalDescription> describeTerminal(std::string_view term,
                                                    const std::vector<std::string>& directories);

// Why the terminal TERM, described as describeTerminal found it, cannot show
// the program's screen ("TERM=dumb cannot place the cursor"), or nothing when
// it can.
std::optional<std::string> notFullScreen(std::string_view term, const std::optional<TerminalDescription>& described);

}  // namespace tql::tui
