// Loads arbitrary bytes as a run of object records, the way a document's records reach the type
// registry. Every object that loads valid must save, load and save again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "model/facet_object.h"
#include "model/gem_library.h"
#include "model/jewel_object.h"
#include "model/material_names.h"
#include "model/record_stream.h"
#include "model/scene_object.h"
#include "model/type_registry.h"
#include "view/draw_context.h"

namespace {

std::vector<uint8_t> Save(CSceneObject& object) {
  MemoryRecordStream out;
  RecordStream* previous = SetCurrentStream(&out);
  object.Save();
  SetCurrentStream(previous);
  return out.Bytes();
}

CSceneObject* Load(const std::vector<uint8_t>& bytes) {
  MemoryRecordStream in(bytes);
  RecordStream* previous = SetCurrentStream(&in);
  CSceneObject* object = nullptr;
  CreateObjectFromStream(&object);
  SetCurrentStream(previous);
  return object;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = [] {
    RegisterObjectFactories();
    ResetDrawContext();
    // A small gem library in memory, so that jewels draw stones: gem 0 a facet, gem 1 a jewel of
    // gem 0, gem 2 a jewel of itself, gem 3 an empty slot.
    CFacetObject* facet = new CFacetObject();
    facet->SetPoints(3, nullptr, nullptr);
    facet->points[1] = Vec3(1, 0, 0);
    facet->points[2] = Vec3(0, 1, 0);
    facet->SetFaces(1, new int32_t[1]{3}, new int32_t[3]{0, 1, 2});
    CJewelObject* outer = new CJewelObject();
    outer->gemIndex = 0;
    CJewelObject* self = new CJewelObject();
    self->gemIndex = 2;
    g_gemLibrary.count = 4;
    g_gemLibrary.gems = new CSceneObject*[4]{facet, outer, self, nullptr};
    return true;
  }();
  (void)started;
  SetModelMatrix(kIdentityMatrix);

  MemoryRecordStream input(data, size);
  SetCurrentStream(&input);
  while (!StreamAtEnd() && StreamBytesLeft() > 0) {
    CSceneObject* object = nullptr;
    CreateObjectFromStream(&object);
    if (!object) continue;
    RecordStream* reading = SetCurrentStream(nullptr);
    Vec3 min, max;
    object->GetBoundingBox(min, max, kIdentityMatrix);
    object->Draw(0);
    object->Draw(10);
    object->Draw(20);
    object->Draw(-1);
    if (object->state >= 0 && object->state != kStateInvalid) {
      std::vector<uint8_t> first = Save(*object);
      CSceneObject* again = Load(first);
      if (!again) std::abort();
      std::vector<uint8_t> second = Save(*again);
      if (second != first) std::abort();
      CSceneObject* clone = again->Clone();
      if (Save(*clone) != first) std::abort();
      clone->Destroy(1);
      again->Destroy(1);
    }
    object->Destroy(1);
    SetCurrentStream(reading);
  }
  SetCurrentStream(nullptr);
  FreeMaterialNamePool();
  return 0;
}
