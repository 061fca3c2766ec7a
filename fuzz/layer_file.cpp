// Fuzzes the layer file reader: any file image is refused or read without fault, touching only the
// names and colours of the 20 working records, and what was read writes back and reads again to the
// same records.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/layer_table.h"
#include "model/record_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetLayerTable();
  for (int i = 0; i < kLayerCount; ++i) g_layerTableEdit[i].visible = i % 2;
  MemoryRecordStream in(data, size);
  LayerFileResult read = ReadLayerFile(in);
  if (!read.accepted) return 0;
  LayerRecord first[kLayerCount];
  for (int i = 0; i < kLayerCount; ++i) {
    if (g_layerTableEdit[i].visible != i % 2 || g_layerTableEdit[i].editable != 1) __builtin_trap();
    first[i] = g_layerTableEdit[i];
  }
  MemoryRecordStream out;
  WriteLayerFile(out);
  for (int i = 0; i < kLayerCount; ++i) g_layerTableEdit[i] = LayerRecord();
  MemoryRecordStream again(out.Bytes());
  LayerFileResult reread = ReadLayerFile(again);
  if (!reread.accepted || reread.applied != kLayerCount || reread.cutShort) __builtin_trap();
  for (int i = 0; i < kLayerCount; ++i) {
    if (g_layerTableEdit[i].name != first[i].name || g_layerTableEdit[i].colour != first[i].colour) __builtin_trap();
  }
  return 0;
}
