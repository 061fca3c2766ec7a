/*
 * Holds the state of the program's layers and moves it to and from the profile and layer files.
 * Three arrays share the work: g_layerTable is in force, g_layerTableEdit is the working copy, and
 * g_layerColors holds the display colours. The profile functions use the first and the last, while
 * the layer file functions touch only the working copy, so a loaded file takes effect only when a
 * caller copies it over.
 */
#include "app/layer_table.h"
#include "platform/program_state.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "model/record_stream.h"
#include "platform/framework.h"
#include "platform/utf8.h"

LayerRecord g_layerTable[kLayerCount];
LayerRecord g_layerTableEdit[kLayerCount];

// Blue is the high byte, so 0xAF0000 is a dark blue and 0x0000AF a dark red.
uint32_t g_layerColors[kLayerCount] = {
    0xDF9F9F, 0x9FDF9F, 0x9FDFDF, 0x9F9FDF, 0xAFAFAF, 0xAF0000, 0x00AF00, 0x00AFAF, 0x0000AF, 0x7F7F7F,
    0xFF0000, 0x00FF00, 0x00FFFF, 0x0000FF, 0x3F3F3F, 0xFFFF00, 0x9FFF9F, 0x5FFFFF, 0xFF00FF, 0x000000,
};

namespace {
// The built-in colours, kept before anything changes the table (defined after it in this file, so it
// is copied from the initial values).
const std::array<uint32_t, kLayerCount> kDefaultLayerColors = std::to_array(g_layerColors);

// Null while no application exists; the load and save overloads without a parameter then do
// nothing.
Profile* AppProfile() {
  Application* app = Application::Current();
  return app ? &app->GetProfile() : nullptr;
}

std::string Numbered(const char* format, int value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Layer names travel as one byte per character (Latin-1); what a byte cannot hold becomes "?".
std::string NameToLatin1(const std::string& name) {
  std::string out;
  // U+00E9 becomes the single byte E9, while U+20AC is above 0xFF and becomes "?".
  for (char32_t c : DecodeUtf8(name)) out.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
  return out;
}

std::string Latin1ToName(const std::vector<char>& bytes) {
  std::string out;
  // The cast keeps bytes from 0x80 up positive where char is signed; E9 must reach AppendUtf8 as
  // 0xE9.
  for (char c : bytes) AppendUtf8(out, static_cast<unsigned char>(c));
  return out;
}
}  // namespace

int IsLayerEditable(int layer) { return IsLayerIndex(layer) ? g_layerTable[layer].editable : 0; }

int IsLayerVisible(int layer) { return IsLayerIndex(layer) ? g_layerTable[layer].visible : 0; }

std::string LayerColourValueName(int layer) { return Numbered("ColorUnPk%03d", layer); }
std::string LayerNameValueName(int layer) { return Numbered("LayerName%03d", layer); }
std::string DefaultLayerName(int layer) { return Numbered("Layer %d", layer + 1); }

// The fallback for a colour is its present value in g_layerColors, so a missing entry changes
// nothing, while a missing name becomes "Layer 1", "Layer 2" and so on. The editable and visible
// switches keep their values.
void LoadLayerSettings(Profile& profile) {
  for (int i = 0; i < kLayerCount; ++i) {
    g_layerColors[i] = static_cast<uint32_t>(
        profile.GetInt(kLayerSettingsSection, LayerColourValueName(i), static_cast<int>(g_layerColors[i])));
  }
  for (int i = 0; i < kLayerCount; ++i) {
    g_layerTable[i].name = profile.GetString(kLayerSettingsSection, LayerNameValueName(i), DefaultLayerName(i));
    g_layerTable[i].colour = g_layerColors[i];
  }
}

void LoadLayerSettings() {
  if (Profile* profile = AppProfile()) LoadLayerSettings(*profile);
}

// Colours are taken from g_layerColors, not from the records, so a colour changed only in
// g_layerTable isn't saved.
void SaveLayerSettings(Profile& profile) {
  for (int i = 0; i < kLayerCount; ++i) {
    profile.WriteInt(kLayerSettingsSection, LayerColourValueName(i), static_cast<int>(g_layerColors[i]));
  }
  for (int i = 0; i < kLayerCount; ++i) {
    profile.WriteString(kLayerSettingsSection, LayerNameValueName(i), g_layerTable[i].name);
  }
}

void SaveLayerSettings() {
  if (Profile* profile = AppProfile()) SaveLayerSettings(*profile);
}

LayerFileResult ReadLayerFile(RecordStream& file) {
  LayerFileResult result;
  // ReadBytes, ReadI32 and the other stream calls take no stream argument; they work on the
  // current one, which this guard sets.
  CurrentStreamGuard guard(&file);
  char magic[kLayerFileMagicLength];
  if (ReadBytes(magic, kLayerFileMagicLength) != kLayerFileMagicLength ||
      std::memcmp(magic, kLayerFileMagic, kLayerFileMagicLength) != 0) {
    return result;
  }
  result.accepted = true;
  (void)ReadI32();  // the layer count: the records themselves say which layers they are
  while (!StreamAtEnd()) {
    int32_t index = ReadI32();
    if (StreamAtEnd()) break;  // the file ended where the next record would begin
    if (index < 0) break;
    // A negative length turns into a huge one, -1 into 4294967295, and fails the check below. The
    // sum there is made in 64 bits so that it can't wrap, and its 4 is the colour that follows the
    // name.
    uint32_t length = static_cast<uint32_t>(ReadI32());
    // A name longer than the rest of the file cannot be complete: nothing is allocated for it.
    if (StreamAtEnd() || static_cast<uint64_t>(length) + 4 > static_cast<uint64_t>(StreamBytesLeft())) {
      SkipStreamToEnd();
      result.cutShort = true;
      break;
    }
    std::vector<char> bytes(length);
    if (length > 0) ReadBytes(bytes.data(), static_cast<int>(length));
    uint32_t colour = static_cast<uint32_t>(ReadI32());
    if (StreamAtEnd()) {
      result.cutShort = true;
      break;
    }
    // Tested only after the whole record is read, so that the stream stands at the next record
    // when this one is skipped.
    if (!IsLayerIndex(index)) {
      ++result.skipped;
      continue;
    }
    // Taken over at once: records before a cut stay applied, and of two records with the same
    // index the later one wins.
    g_layerTableEdit[index].name = Latin1ToName(bytes);
    g_layerTableEdit[index].colour = colour;
    ++result.applied;
  }
  return result;
}

// Each record is index, name length, name bytes and colour. The length counts Latin-1 bytes, so it
// is taken after the conversion. The closing -1 is the negative index at which ReadLayerFile
// stops.
void WriteLayerFile(RecordStream& file) {
  CurrentStreamGuard guard(&file);
  WriteBytes(kLayerFileMagic, kLayerFileMagicLength);
  WriteI32(kLayerCount);
  for (int i = 0; i < kLayerCount; ++i) {
    std::string narrow = NameToLatin1(g_layerTableEdit[i].name);
    WriteI32(i);
    WriteI32(static_cast<int32_t>(narrow.size()));
    if (!narrow.empty()) WriteBytes(narrow.data(), static_cast<int>(narrow.size()));
    WriteI32(static_cast<int32_t>(g_layerTableEdit[i].colour));
  }
  WriteI32(-1);
}

bool WriteLayerFile(const std::string& path) {
  // The function handed over finds the opened file as the current stream, since it gets no
  // parameter.
  return WriteFileWhole(path, [] { WriteLayerFile(*GetCurrentStream()); });
}

void ResetLayerTable() {
  for (int i = 0; i < kLayerCount; ++i) {
    g_layerTable[i] = LayerRecord();
    g_layerTableEdit[i] = LayerRecord();
  }
  // The records hold colour 0 after a reset while g_layerColors is built in again;
  // LoadLayerSettings makes the two agree.
  std::copy(kDefaultLayerColors.begin(), kDefaultLayerColors.end(), g_layerColors);
}

namespace {
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kApp, ResetLayerTable);
}  // namespace
