#pragma once

#include <string>

#ifndef _WIN32
#include <sys/types.h>
#endif

namespace lumarick::store {

// $XDG_CONFIG_HOME, or ~/.config when it is unset or not an absolute path; "" when there is no
// home folder either.
std::string configHome();
// $XDG_CONFIG_HOME/Quorvel/Lumarick.sqlite3 (default ~/.config); "" when there is no home folder.
std::string defaultStoreFile();
// The user's own autostart folder, $XDG_CONFIG_HOME/autostart (default ~/.config/autostart).
std::string userAutostartFolder();
// autostart/ under the first folder of $XDG_CONFIG_DIRS (default /etc/xdg).
std::string systemAutostartFolder();

#ifndef _WIN32
// Makes the folder and those missing above it, each with the mode whatever the umask; true when the
// folder is there afterwards (an empty path asks for nothing).
bool makeFolders(const std::string& folder, mode_t mode);
// Whether no other user can rename, remove or replace any folder on the way from the root to
// `folder` (an open descriptor): every folder above it belongs to this user or to root, and one that
// others may write (its group, unless that is the user's own private group, or everyone) has the
// sticky bit, which keeps them from renaming what is not theirs (as /tmp has). Whoever could do
// that could put a folder of theirs in the place of one that was checked, at any moment after the
// check.
bool foldersAboveAreSafe(int folder);
#endif

} // namespace lumarick::store
