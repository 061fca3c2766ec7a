// Reads arbitrary bytes as an STL file, from memory: the first 128 bytes choose the encoding, so
// both readers are reached. The mesh added must be three-cornered faces whose corners lie inside its
// points, and finite points only.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/shell.h"
#include "exchange/stl_reader.h"
#include "fuzz_support.h"
#include "model/facet_object.h"
#include "model/object_list.h"
#include "model/scene_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CSceneModel& model = fuzz_support::ModelInCurrentView();

  ResetRecordingShellHost();
  const int added = ReadStlBytes(data, size);
  int meshes = 0;
  for (CSceneObject* object = g_objectListHead; object; object = object->next) {
    CFacetObject* mesh = dynamic_cast<CFacetObject*>(object);
    if (!mesh) std::abort();
    ++meshes;
    if (mesh->pointCount() > 3 * mesh->faceCount) std::abort();
    for (int32_t i = 0; i < mesh->pointCount(); ++i) {
      const Vec3 p = mesh->points[i];
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) std::abort();
    }
    for (int32_t f = 0; f < mesh->faceCount; ++f) {
      if (mesh->faceSizes[f] != 3) std::abort();
      for (int k = 0; k < 3; ++k) {
        const int32_t c = mesh->faceIndices[3 * f + k];
        if (c < 0 || c >= mesh->pointCount()) std::abort();
      }
    }
  }
  if (meshes != added) std::abort();
  model.NewModel();
  return 0;
}
