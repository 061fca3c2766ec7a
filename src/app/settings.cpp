/*
 * Holds the settings as globals with their built-in values and converts them to and from the forms
 * they are stored in. Configuration words only switch flags on, and the zoom factor travels as the
 * bit pattern of its float, checked on the way back in.
 */
#include "app/settings.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <istream>
#include <sstream>

#include "platform/file_reading.h"
#include "platform/program_state.h"

Settings g_settings;
// In the order back, axis, grid, pick. LoadSettings falls back on these when the profile has no
// colour, so they must agree with the initial values in Settings.
const DefaultColors g_defaultColors = {0xC8C8C8, 0x808080, 0xA0A0A0, 0xFFFFFF};
float g_gridSpacing = 10.0f;
ConfigFileOptions g_configOptions;

void ResetSettings() {
  g_settings = Settings();
  g_gridSpacing = 10.0f;
  g_configOptions = ConfigFileOptions();
}

namespace {
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kApp, ResetSettings);

// Only the word is lowered, so the known text must be given in lower case.
bool EqualsIgnoringCase(const std::string& word, const char* known) {
  if (word.size() != std::strlen(known)) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(word[i])) != known[i]) return false;
  return true;
}
}  // namespace

void ReadConfigFile(const std::string& path, ConfigFileOptions& options) {
  std::string content;
  if (!ReadFileContent(path, content)) return;
  std::istringstream words(content);
  ReadConfigWords(words, options);
}

void ReadConfigWords(std::istream& in, ConfigFileOptions& options) {
  std::string word;
  while (in >> word) {
    if (EqualsIgnoringCase(word, "meiko")) options.meiko = true;
    else if (EqualsIgnoringCase(word, "cimagraphi")) options.cimagraphi = true;
    else if (EqualsIgnoringCase(word, "deskproto")) options.deskProto = true;
    else if (EqualsIgnoringCase(word, "objet")) options.objet = true;
    else if (EqualsIgnoringCase(word, "perfactory")) options.perfactory = true;
  }
}

std::string CustomColorValueName(int index) {
  char name[32];
  std::snprintf(name, sizeof name, "CustomColor%02d", index);
  return name;
}

int32_t ZoomFactorBits(float zoom) {
  int32_t bits = 0;
  std::memcpy(&bits, &zoom, sizeof bits);
  return bits;
}

float ZoomFactorFromBits(int32_t bits) {
  float zoom = 0;
  std::memcpy(&zoom, &bits, sizeof zoom);
  // Written as a negated range test so that NaN, which fails both comparisons, is also replaced;
  // bits of 0 give 0.0, below the minimum, and so return 0.2.
  if (!(zoom >= kZoomFactorMin && zoom <= kZoomFactorMax)) return 0.2f;
  return zoom;
}
