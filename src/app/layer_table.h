// The 20 layers of the program: each object carries a layer index; a layer that is not visible is
// not drawn, one that is not editable cannot be picked.
//
// The switches and the display colours live here so far; the layer names, layer files, settings and
// the Layers dialog arrive with the layers work.
#pragma once

#include <cstdint>

#include "model/scene_object.h"  // kLayerCount, IsLayerIndex

struct LayerRecord {
  int32_t editable = 1;
  int32_t visible = 1;
};

extern LayerRecord g_layerTable[kLayerCount];

// The display colour of each layer (0x00BBGGRR): the pen of an unpicked object in the wire-frame views
// and the diffuse colour in the OpenGL view.
extern uint32_t g_layerColors[kLayerCount];

// The switches of layer 0 to 19; 0 for any other index (treated as a hidden, locked layer).
int IsLayerEditable(int layer);
int IsLayerVisible(int layer);

// Every layer visible and editable again, with its built-in colour (tests).
void ResetLayerTable();
