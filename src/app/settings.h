// The program's settings that the views, tools and renderers read: colours, the 1:1 zoom and the
// material folder, with their built-in values. Loading and saving them belongs to start-up and exit.
#pragma once

#include <cstdint>
#include <string>

struct Settings {
  uint32_t ColorPick = 0xFFFFFF;  // picked objects (0x00BBGGRR)
  uint32_t ColorGrid = 0xA0A0A0;  // grid lines
  uint32_t ColorAxis = 0x808080;  // world axis lines
  uint32_t ColorBack = 0xC8C8C8;  // view background, OpenGL clear colour, renderer background
  float ZoomFactor = 0.2f;        // the zoom scale of Zoom 1:1
  std::string DirMaterial = "material";  // relative values lie below the program folder
};

extern Settings g_settings;

// The grid spacing of the axis views in model units; 0 while the grid is switched off.
extern float g_gridSpacing;

// The start-up words of the configuration file: five flags, all false at start and never saved.
struct ConfigFileOptions {
  bool cimagraphi = false;
  bool deskProto = false;
  bool objet = false;
  bool perfactory = false;
  bool meiko = false;  // the slicing dialog offers "Generate Meiko NC File"
};
extern ConfigFileOptions g_configOptions;

// The built-in values again (tests).
void ResetSettings();
