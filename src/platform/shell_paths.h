// Where the program keeps its files on this desktop.
#pragma once

#include <string>

// The per-user data folder that holds the program's own files (gem library, hotkeys, language files,
// model library, materials, configuration): $ORVANITE_HOME, else $XDG_DATA_HOME/orvanite, else
// ~/.local/share/orvanite. No trailing '/'. Created when missing.
std::string UserDataDirectory();
