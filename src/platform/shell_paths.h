// Where the program keeps its files on this desktop, and how stored file names become paths.
#pragma once

#include <set>
#include <string>

// The per-user data folder that holds the program's own files (gem library, hotkeys, language files,
// model library, materials, configuration): $ORVANITE_HOME, else $XDG_DATA_HOME/orvanite, else
// ~/.local/share/orvanite; a relative one is taken from the folder the program was started in. Always
// absolute, no trailing '/'. Created when missing.
std::string UserDataDirectory();

// The installed, read-only copy of the files that ship with the program: $ORVANITE_DATA_DIR when set,
// else <prefix>/share/orvanite beside the running program, else the configured install folder, else the
// source tree's data/ (a program run from its build folder). Empty when none exists.
std::string InstalledDataDirectory();

// Copies every file of the installed data folder that the user's data folder lacks into it, keeping the
// sub-folders; a file the user already has is never overwritten. With `offered`, files named there
// (relative paths with '/') are passed over and every file looked at is added. Returns the number of
// files copied.
int SeedUserDataDirectory(const std::string& installed, const std::string& user,
                          std::set<std::string>* offered = nullptr);

// UserDataDirectory(), seeded from the installed data on the first call of each process with the
// shipped files it has never offered before.
std::string PreparedUserDataDirectory();
// Tests: the next PreparedUserDataDirectory() seeds again.
void ResetPreparedUserDataDirectoryForTests();

// A name as the program stores it, with '\' between folder names ("sub-folder\name"), as a path.
std::string StoredNameToPath(const std::string& name);

// Finds the file a stored name means, relative names below `base` (absolute ones as they stand): the
// path as written when it exists, else each part looked up again without regard to ASCII case (files
// made on a desktop that ignores case). When nothing matches, the parts that were found keep their
// found spelling and the rest stay as written, so that a file made there lands next to its kin.
std::string ResolveStoredName(const std::string& base, const std::string& name);

// A folder only this user can use (mode 0700), made once per process under $XDG_RUNTIME_DIR, else
// $TMPDIR, else /tmp, with a name nobody can guess in advance ("orvanite-<process id>-XXXXXX"); removed
// when the program exits, or is ended by SIGTERM or SIGHUP. Making it first sweeps this user's folders
// of programs that no longer run. No trailing '/'. Empty when it cannot be made.
std::string PrivateTempDirectory();
// A new, empty file in the private folder, created exclusively (mode 0600); its path, or empty.
std::string MakePrivateTempFile(const std::string& prefix, const std::string& suffix);
