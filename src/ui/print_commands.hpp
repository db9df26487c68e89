#pragma once
// The Print menu (401 to 407) over the App's one print channel, and the print
// defaults file TQL.PDF at start-up and shutdown.
//
// Where TQL.PDF is looked for first ("place one"): the program's own
// directory when a TQL.PDF of the user's is there already and the directory is
// none of the system's (a program built in the user's tree); otherwise (an
// installed program in /usr/bin) the user's configuration directory,
// $XDG_CONFIG_HOME/tql or ~/.config/tql. ShellState::printDefaultsDirectory, when set, is place one
// instead (a test's own directory, given through the launch). Then the two
// places beside the working directory (print/print_defaults.hpp).
// A place in a system directory (/, /usr, ...: platform/user_dirs.hpp) is
// never used.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "print/print_channel.hpp"
#include "print/reports.hpp"

namespace tql::ui {

class App;

// The channel's view of the program: the session, the App's file system,
// drives and printers (none when the App has none), the floppy check of the
// error handling, the locale's paper.
std::unique_ptr<print::PrintHost> makePrintHost(App& app);

// The reports' view of the open class.
print::ReportContext reportContext(App& app);

// Puts 401 to 407 into the command table.
void installPrintCommands(App& app);

// Place one for a program in this directory (no setting for tests).
std::string printDefaultsHomeFor(std::string_view programDirectory);
// The three places in order.
std::vector<std::string> printDefaultsPaths(App& app);

// The start-up and shutdown hooks of the shell (Launch): 1 done, 0 nothing
// found / nowhere to write.
int loadPrintDefaults(App& app);
int savePrintDefaults(App& app);
void releaseCustomPrint(App& app);

}  // namespace tql::ui
