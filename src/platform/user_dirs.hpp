#pragma once
// Where the program's own files live: the directory of the program file, and
// the user's configuration directory.

#include <string>
#include <string_view>

namespace tql::platform {

// The directory the running program's file is in, without a trailing '/':
// from /proc/self/exe, else from argv0 when it names a path. Empty when it
// cannot be told.
std::string programDirectory(std::string_view argv0);

// tql's directory in the user's configuration directory: $XDG_CONFIG_HOME/tql
// when XDG_CONFIG_HOME is an absolute path, else $HOME/.config/tql. Empty
// when neither can be had.
std::string userConfigDirectory();

// The path exists and belongs to the user running the program.
bool ownedByUser(std::string_view path);

// A regular file, not a link to one, that belongs to the user running the
// program.
bool isUsersOwnFile(std::string_view path);

// One of the system's directories, or a directory below one: /, /usr, /bin,
// /sbin, /lib*, /opt, /etc, /boot, /var, /dev, /proc, /sys, /run, /snap.
// What a package installs there, or the system keeps, is no place for a
// user's settings. An existing path is judged where it really leads.
bool isSystemDirectory(std::string_view path);

// Makes the directory and any missing parents, each new one private to the
// user (0700). True when it is there afterwards.
bool makeUserDirectory(std::string_view path);

}  // namespace tql::platform
