// Reads arbitrary bytes as a DXF file, from memory, into a design shown in a current view, so that
// every object the reader makes is added. What it adds must be curves with points and meshes whose
// corners lie inside their points, all points finite. An arc of any angles must end within the run's
// time per input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/shell.h"
#include "exchange/dxf_reader.h"
#include "fuzz_support.h"
#include "model/curve_object.h"
#include "model/facet_object.h"
#include "model/object_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CSceneModel& model = fuzz_support::ModelInCurrentView();
  if (size == 0) return 0;  // a stream in memory needs a byte

  ResetRecordingShellHost();
  std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!file) std::abort();
  ReadDxfStream(file);
  std::fclose(file);
  for (CSceneObject* object = g_objectListHead; object; object = object->next) {
    auto* points = dynamic_cast<CPointListObject*>(object);
    if (!points || !fuzz_support::AllPointsFinite(*points)) std::abort();
    if (auto* mesh = dynamic_cast<CFacetObject*>(object)) {
      if (mesh->pointCount() < 1 || mesh->flatShaded != 0) std::abort();
      for (int32_t f = 0; f < mesh->faceCount; ++f) {
        if (mesh->faceSizes[f] != 3) std::abort();
        for (int k = 0; k < 3; ++k) {
          const int32_t c = mesh->faceIndices[3 * f + k];
          if (c < 0 || c >= mesh->pointCount()) std::abort();
        }
      }
    } else if (auto* curve = dynamic_cast<CCurveObject*>(object)) {
      if (curve->pointCount() < 1 || curve->cvsHidden != 1) std::abort();
    } else {
      std::abort();
    }
  }
  model.NewModel();
  ResetObjectList();
  return 0;
}
