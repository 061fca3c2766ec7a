// The program's settings: view colours, the language file, the model library and material folders, the
// 1:1 zoom and the colour dialog's custom colours, with their built-in values, and the start-up words
// of the configuration file. They are plain globals, read and changed directly on the user-interface
// thread; start-up loads them from the profile and exit writes every one of them back.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "app/menus.h"

struct Settings {
  uint32_t ColorPick = 0xFFFFFF;  // picked objects (0x00BBGGRR)
  uint32_t ColorGrid = 0xA0A0A0;  // grid lines
  uint32_t ColorAxis = 0x808080;  // world axis lines
  uint32_t ColorBack = 0xC8C8C8;  // view background, OpenGL clear colour, renderer background
  float ZoomFactor = 0.2f;        // the zoom scale of Zoom 1:1
  std::string DirMaterial = "material";  // relative values lie below the program folder
  std::string DirDataBase = "database";  // the model library
  std::string LanguageStrings;           // the active language file; empty: the built-in English
  uint32_t CustomColors[16] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                               0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
};

extern Settings g_settings;

// The built-in view colours (back, axis, grid, pick), which the Colors dialog's Default button uses too.
struct DefaultColors {
  uint32_t back, axis, grid, pick;
};
extern const DefaultColors g_defaultColors;

// The grid spacing of the axis views in model units; 0 while the grid is switched off.
extern float g_gridSpacing;

// The words of the start-up configuration file: the outside programs' menu items, and "meiko", which
// selects the slicing dialog that offers the Meiko scan file. All off at start, never saved.
struct ConfigFileOptions : OutsideProgramWords {
  bool meiko = false;
};
extern ConfigFileOptions g_configOptions;

inline constexpr char kConfigFileName[] = "Orvanite.cfg";
// Reads the white-space-separated words of the file and switches on the flag of each known word
// ("meiko", "cimagraphi", "deskproto", "objet", "perfactory", ignoring case); every other word, of any
// length, is ignored. A missing file sets nothing.
void ReadConfigFile(const std::string& path, ConfigFileOptions& options);
// The same over text already open.
void ReadConfigWords(std::istream& in, ConfigFileOptions& options);

// The profile's sections and the 1:1 zoom's accepted range (the calibration's).
inline constexpr char kConfigSection[] = "Config";
inline constexpr char kViewSection[] = "View";
inline constexpr float kZoomFactorMin = 0.001f;
inline constexpr float kZoomFactorMax = 100.0f;
// "CustomColor00" to "CustomColor15".
std::string CustomColorValueName(int index);
// The 32 bits of the float as the profile keeps them, and back; a value outside the calibration range
// (or no number) gives the default 0.2.
int32_t ZoomFactorBits(float zoom);
float ZoomFactorFromBits(int32_t bits);

// The built-in values again (tests).
void ResetSettings();
