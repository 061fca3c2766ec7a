#include "app/layer_table.h"
#include "platform/program_state.h"

#include <algorithm>
#include <array>

LayerRecord g_layerTable[kLayerCount];

uint32_t g_layerColors[kLayerCount] = {
    0xDF9F9F, 0x9FDF9F, 0x9FDFDF, 0x9F9FDF, 0xAFAFAF, 0xAF0000, 0x00AF00, 0x00AFAF, 0x0000AF, 0x7F7F7F,
    0xFF0000, 0x00FF00, 0x00FFFF, 0x0000FF, 0x3F3F3F, 0xFFFF00, 0x9FFF9F, 0x5FFFFF, 0xFF00FF, 0x000000,
};

namespace {
// The built-in colours, kept before anything changes the table (defined after it in this file, so it
// is copied from the initial values).
const std::array<uint32_t, kLayerCount> kDefaultLayerColors = std::to_array(g_layerColors);
}  // namespace

int IsLayerEditable(int layer) { return IsLayerIndex(layer) ? g_layerTable[layer].editable : 0; }

int IsLayerVisible(int layer) { return IsLayerIndex(layer) ? g_layerTable[layer].visible : 0; }

void ResetLayerTable() {
  for (LayerRecord& record : g_layerTable) record = LayerRecord();
  std::copy(kDefaultLayerColors.begin(), kDefaultLayerColors.end(), g_layerColors);
}

namespace {
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kApp, ResetLayerTable);
}  // namespace
