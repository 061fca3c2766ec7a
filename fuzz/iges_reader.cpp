// Reads arbitrary bytes as an IGES file, from memory, into a design shown in a current view. Every
// object added must be a surface whose net holds its rows times its columns, at least 2 of each, all
// of them finite points, with closed flags of 0 or 1.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/shell.h"
#include "exchange/iges_reader.h"
#include "fuzz_support.h"
#include "model/object_list.h"
#include "model/surface_object.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CSceneModel& model = fuzz_support::ModelInCurrentView();
  if (size == 0) return 0;  // a stream in memory needs a byte

  ResetRecordingShellHost();
  std::FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!in) std::abort();
  const int added = ReadIgesStream(in);
  std::fclose(in);
  int surfaces = 0;
  for (CSceneObject* object = g_objectListHead; object; object = object->next) {
    CSurfaceObject* surface = dynamic_cast<CSurfaceObject*>(object);
    if (!surface) std::abort();
    ++surfaces;
    if (surface->rows < 2 || surface->cols < 2) std::abort();
    if (int64_t{surface->rows} * surface->cols != surface->pointCount()) std::abort();
    if (!fuzz_support::AllPointsFinite(*surface)) std::abort();
    if ((surface->uClosed & ~1) || (surface->vClosed & ~1)) std::abort();
  }
  if (surfaces != added) std::abort();
  model.NewModel();
  return 0;
}
