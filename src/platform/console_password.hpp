#pragma once
// A password asked for on the controlling terminal, for the programs' command
// lines (an export or an import of a protected gradebook): the prompt and the
// line go to and from /dev/tty, so that the standard output and error may go
// to a file or a pipe meanwhile, and what is typed is not echoed.

#include <optional>
#include <string>
#include <string_view>

namespace tql::platform {

// Shows prompt on the terminal and reads one line without echo. The bytes
// as typed (the terminal's own character set, UTF-8 today), without the line
// end; at most 256 of them are kept. Nothing when the program has no
// controlling terminal.
std::optional<std::string> readPasswordFromTerminal(std::string_view prompt);

}  // namespace tql::platform
