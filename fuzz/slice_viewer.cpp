// Reads arbitrary bytes as an SLC file the way the slice viewer does, from memory: indexes the layers
// and draws each one; the index must hold whole layers only, within the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "manufacturing/slice_viewer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const SlcLayerIndex index = IndexSlcLayers(data, size);
  uint32_t previous = 0;
  for (size_t k = 0; k < index.offsets.size(); ++k) {
    if (index.offsets[k] + 8u > size || (k > 0 && index.offsets[k] <= previous)) std::abort();
    previous = index.offsets[k];
    DrawSlcLayer(data, size, index, static_cast<int>(k));
  }
  return 0;
}
