// The document type's registration with the desktop: ".ozd" files belong to the program for this user.
// A desktop entry that opens a file with the program and a shared-mime-info type for "*.ozd" go into
// the user's desktop data folder; the desktop's caches are brought up to date without waiting.
#pragma once

#include <string>

inline constexpr char kDocumentMimeType[] = "application/x-orvanite-document";
inline constexpr char kDesktopEntryName[] = "orvanite.desktop";
inline constexpr char kMimePackageName[] = "orvanite-document.xml";

// The user's desktop data folder: $XDG_DATA_HOME, else ~/.local/share.
std::string DesktopDataHome();

// The program file now running (its absolute path), empty when it cannot be found.
std::string RunningProgramPath();

// The desktop entry's text for the program at `programPath`.
std::string DesktopEntryText(const std::string& programPath);
// The shared-mime-info package's text.
std::string MimePackageText();

// Removes the previous registration under `dataHome`, then writes the entry and the type anew (each
// file written whole) and starts the desktop's cache updates. False when a file could not be written.
bool RegisterDocumentType(const std::string& dataHome, const std::string& programPath);
