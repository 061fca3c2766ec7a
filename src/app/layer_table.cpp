#include "app/layer_table.h"

LayerRecord g_layerTable[kLayerCount];

int IsLayerEditable(int layer) { return IsLayerIndex(layer) ? g_layerTable[layer].editable : 0; }

int IsLayerVisible(int layer) { return IsLayerIndex(layer) ? g_layerTable[layer].visible : 0; }

void ResetLayerTable() {
  for (LayerRecord& record : g_layerTable) record = LayerRecord();
}
