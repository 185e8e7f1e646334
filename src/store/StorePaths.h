#pragma once

#include <string>

namespace lumarick::store {

// $XDG_CONFIG_HOME/Quorvel/Lumarick.sqlite3 (default ~/.config); "" when there is no home folder.
std::string DefaultStoreFile();
// autostart/ under the first folder of $XDG_CONFIG_DIRS (default /etc/xdg).
std::string SystemAutostartFolder();

} // namespace lumarick::store
