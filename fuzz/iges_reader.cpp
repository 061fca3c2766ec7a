// Reads arbitrary bytes as an IGES file, from memory, into a design shown in a current view. Every
// object added must be a surface whose net holds its rows times its columns, at least 2 of each, with
// closed flags of 0 or 1.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/shell.h"
#include "exchange/iges_reader.h"
#include "model/object_list.h"
#include "model/scene_model.h"
#include "model/surface_object.h"
#include "tools/current_view.h"
#include "view/view_camera.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CSceneModel model;
  static CViewCamera camera;
  static bool started = [] {
    camera.model = &model;
    SetCurrentCamera(&camera);
    return true;
  }();
  (void)started;

  ResetRecordingShellHost();
  // fmemopen wants room for one byte at least.
  static char empty[1];
  std::FILE* in = size ? fmemopen(const_cast<uint8_t*>(data), size, "rb") : fmemopen(empty, 1, "rb");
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
    if ((surface->uClosed & ~1) || (surface->vClosed & ~1)) std::abort();
  }
  if (surfaces != added) std::abort();
  model.NewModel();
  return 0;
}
