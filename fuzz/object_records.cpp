// Loads arbitrary bytes as a run of object records, the way a document's records reach the type
// registry. Every object is drawn into a small canvas in the wire-frame modes; every object that
// loads valid must save, load and save again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_support.h"
#include "model/material_names.h"
#include "model/record_stream.h"
#include "model/scene_object.h"
#include "model/type_registry.h"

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
  fuzz_support::StartModelWithSmallGemLibrary();
  fuzz_support::HeadlessView view;

  MemoryRecordStream input(data, size);
  SetCurrentStream(&input);
  while (!StreamAtEnd() && StreamBytesLeft() > 0) {
    CSceneObject* object = nullptr;
    CreateObjectFromStream(&object);
    if (!object) continue;
    RecordStream* reading = SetCurrentStream(nullptr);
    view.DrawWireFrames(*object);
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
