// The hand-over of files from a later start of the program to the one already running, as far as it
// needs no toolkit: where its local socket may live so that only this user can reach it, whether the
// other end of a connection is this user, and what a message of file names says.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The longest message a running program reads from one later start; the rest is passed over.
constexpr size_t kMaxHandOverMessage = 64 * 1024;

// Whether the path is a folder (not a link to one) that this user owns and nobody else may enter,
// read or write (no permission bits for group or others).
bool IsPrivateFolder(const std::string& path);

// The folder of the hand-over socket: $XDG_RUNTIME_DIR when it is a private folder, else the folder
// "orvanite-<user id>" of $TMPDIR (else /tmp), made for this user alone or taken when it already is
// one. When someone else took that name first, a private folder "orvanite-hand-over-XXXXXX" there
// whose name nobody can guess, made once and kept in the user's data folder for later starts. Empty
// when none can be had: then there is no hand-over. No trailing '/'.
std::string HandOverFolder();

// Whether the process at the other end of the connected local socket runs as this user.
bool PeerIsThisUser(int descriptor);

// The message that hands `file` over: its bytes exactly as they are (whatever their encoding) and a
// line end. Empty when the name could not arrive whole as one line of a message: not absolute, or
// holding a NUL byte or a line break, or ending in CR, or too long.
std::string HandOverMessage(const std::string& file);

// The files a message names: one absolute path a line (LF or CR LF), in order; empty lines, lines
// that are no absolute path and lines holding a NUL byte are passed over, and so is everything after
// the first kMaxHandOverMessage bytes (a line they cut included).
std::vector<std::string> ParseHandOverMessage(const char* data, size_t size);
