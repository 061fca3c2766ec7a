// The 20 layers of the program: each object carries a layer index; a layer that is not visible is
// not drawn, one that is not editable cannot be picked. Each layer also has a name and a display
// colour, which persist in the profile and travel in layer files (*.lyr); the switches and the
// current layer start afresh every run.
#pragma once

#include <cstdint>
#include <string>

#include "model/scene_object.h"  // kLayerCount, IsLayerIndex

class Profile;
class RecordStream;

struct LayerRecord {
  std::string name = "Layer";  // UTF-8
  uint32_t colour = 0;         // 0x00BBGGRR
  int32_t editable = 1;
  int32_t visible = 1;
};

extern LayerRecord g_layerTable[kLayerCount];
// The working copy that the Layers dialog edits and that layer files are read into and written from.
extern LayerRecord g_layerTableEdit[kLayerCount];

// The display colour of each layer (0x00BBGGRR): the pen of an unpicked object in the wire-frame views
// and the diffuse colour in the OpenGL view.
extern uint32_t g_layerColors[kLayerCount];

// The switches of layer 0 to 19; 0 for any other index (treated as a hidden, locked layer).
int IsLayerEditable(int layer);
int IsLayerVisible(int layer);

// The profile section and value names of the layer settings (i = 0 to 19).
inline constexpr char kLayerSettingsSection[] = "Config";
std::string LayerColourValueName(int layer);  // "ColorUnPk007"
std::string LayerNameValueName(int layer);    // "LayerName007"
std::string DefaultLayerName(int layer);      // "Layer 8"

// Names and colours from the profile (built-in values where it has none); each record's colour then
// equals the display colour.
void LoadLayerSettings(Profile& profile);
void LoadLayerSettings();
// Writes every display colour and every name (the switches and the current layer are not kept).
void SaveLayerSettings(Profile& profile);
void SaveLayerSettings();

inline constexpr char kLayerFileMagic[] = "OrvaniteLayer050";
inline constexpr int kLayerFileMagicLength = 16;

// What reading a layer file found.
struct LayerFileResult {
  bool accepted = false;   // the magic matched
  int applied = 0;         // records taken into the working table
  int skipped = 0;         // complete records with an index outside 0 to 19
  bool cutShort = false;   // the file ended inside a record (that record is not applied)
};
// Reads a layer file into the names and colours of g_layerTableEdit; records may come in any order
// and number and end at a negative index or the end of the file. The switches are not touched.
LayerFileResult ReadLayerFile(RecordStream& file);
// Writes the 20 records of g_layerTableEdit (names as Latin-1, "?" for what it cannot hold).
void WriteLayerFile(RecordStream& file);
// The same as whole files; false when it could not be opened or written (the old file then stays).
bool WriteLayerFile(const std::string& path);

// Every record as constructed ("Layer", colour 0, both switches on) and the built-in display colours
// (tests).
void ResetLayerTable();
