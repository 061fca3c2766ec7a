// The product's name and version: together the application name, which captions every message box,
// begins the main window's title and names the profile.
#pragma once

inline constexpr char kProductName[] = "Orvanite";
inline constexpr char kApplicationName[] = "Orvanite 5.0";  // the product name, a blank, the version
inline constexpr char kVersionLine[] = "Version 5.0";
inline constexpr char kMakerName[] = "Tamsford";
