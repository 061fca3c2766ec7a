// Reads arbitrary bytes as the gem library file "gemlib", as the first jewel drawn reads it. The
// library must hold only stones that GemStone hands out valid; every stone, and a jewel of every
// index, must draw into a small canvas, give its box and resolve its frame without end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_support.h"
#include "model/gem_library.h"
#include "model/jewel_object.h"
#include "model/material_names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartModel();
  static const fuzz_support::ScratchFile file("gemlib");
  file.Write(data, size);
  SetGemLibraryPath(file.Path());
  LoadGemLibrary(g_gemLibrary);
  const int32_t count = g_gemLibrary.count;
  if (count < 0 || (count > 0 && !g_gemLibrary.gems)) std::abort();

  fuzz_support::HeadlessView view;
  for (int32_t index = -1; index <= count; ++index) {
    CSceneObject* stone = GemStone(index);
    if (!stone) continue;
    if (index < 0 || index >= count || stone->state < 0) std::abort();
    view.DrawWireFrames(*stone);
  }
  // Jewels of the first few gems and of one past the end, drawn and resolved as a design's jewels are.
  for (int32_t index = 0; index <= count && index < 12; ++index) {
    CJewelObject* jewel = new CJewelObject();
    jewel->placement = kIdentityMatrix;
    jewel->gemIndex = index;
    view.DrawWireFrames(*jewel);
    CSceneObject* cell = jewel;
    Matrix4 frame;
    GetGemFrame(&cell, frame);
    if (cell && cell->state < 0) std::abort();
    jewel->Destroy(1);
  }
  FreeGemLibrary(g_gemLibrary);
  FreeMaterialNamePool();
  return 0;
}
