// What the model fuzz targets share: the program's start-up of the model and the draw layer, a small
// gem library in memory so that jewels have stones, and a small headless canvas that loaded objects
// are drawn into as a view draws them, so that faults of the draw path show too.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <vector>

#include "model/document_file.h"
#include "model/facet_object.h"
#include "model/gem_library.h"
#include "model/jewel_object.h"
#include "model/record_stream.h"
#include "model/scene_model.h"
#include "model/scene_object.h"
#include "model/type_registry.h"
#include "platform/canvas.h"
#include "platform/device_context.h"
#include "tools/kit/current_view.h"
#include "view/draw_context.h"
#include "view/view_camera.h"

namespace fuzz_support {

// Gem 0 a facet, gem 1 a jewel of gem 0, gem 2 a jewel of itself, gem 3 an empty slot.
inline void InstallSmallGemLibrary() {
  FreeGemLibrary(g_gemLibrary);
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
}

// The object factories and the draw layer's start values, once per process.
inline void StartModel() {
  static bool started = [] {
    RegisterObjectFactories();
    ResetDrawContext();
    return true;
  }();
  (void)started;
}

// StartModel, and the small gem library in place of the program folder's file, once per process.
inline void StartModelWithSmallGemLibrary() {
  StartModel();
  static bool installed = [] {
    InstallSmallGemLibrary();
    return true;
  }();
  (void)installed;
}

// A document's model shown in the current view, set up once per process, so that the readers add
// what they read to it.
inline CSceneModel& ModelInCurrentView() {
  static CSceneModel model;
  static CViewCamera camera;
  static bool started = [] {
    camera.model = &model;
    SetCurrentCamera(&camera);
    return true;
  }();
  (void)started;
  return model;
}

// A 64 x 48 canvas as the drawing target, with the projection of a view of that size in which one
// model unit is about one pixel; the previous target comes back at the end.
class HeadlessView {
 public:
  HeadlessView() : canvas_(64, 48, 0), dc_(&canvas_) {
    previous_ = SetDrawDevice(&dc_);
    SetViewport(64, 48, 0.04f, -1.0f);
    SetModelMatrix(kIdentityMatrix);
  }
  ~HeadlessView() { SetDrawDevice(previous_); }
  HeadlessView(const HeadlessView&) = delete;
  HeadlessView& operator=(const HeadlessView&) = delete;

  // Draws the object in the wire-frame modes 0 (normal), 10 (quick) and 20 (mesh), and takes its box.
  void DrawWireFrames(CSceneObject& object) {
    Vec3 min, max;
    object.GetBoundingBox(min, max, kIdentityMatrix);
    for (int mode : {0, 10, 20}) {
      SetModelMatrix(kIdentityMatrix);
      object.Draw(mode);
    }
  }

 private:
  Canvas canvas_;
  DeviceContext dc_;
  DeviceContext* previous_ = nullptr;
};

// The bytes of the document of the list from `head`.
inline std::vector<uint8_t> WriteList(CSceneObject* head) {
  MemoryRecordStream out;
  RecordStream* previous = SetCurrentStream(&out);
  WriteObjectList(head);
  SetCurrentStream(previous);
  return out.Bytes();
}

// Reads a document from the stream into *head; the count of ReadObjectList.
inline int ReadList(RecordStream& stream, CSceneObject** head, ObjectListReadReport* report = nullptr) {
  RecordStream* previous = SetCurrentStream(&stream);
  int count = ReadObjectList(head, report);
  SetCurrentStream(previous);
  return count;
}

// One real file per process that each input is written into before a reader opens it by its path;
// it is removed when the process ends.
class ScratchFile {
 public:
  explicit ScratchFile(const char* name) {
    const char* folder = std::getenv("TMPDIR");
    path_ = std::string(folder && *folder ? folder : "/tmp") + "/orvanite-fuzz-" + name + "-" +
            std::to_string(static_cast<long>(getpid()));
  }
  ~ScratchFile() { std::remove(path_.c_str()); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::string& Path() const { return path_; }
  // Replaces the file's contents with the bytes; a file that cannot be written stops the run.
  void Write(const uint8_t* data, size_t size) const {
    std::FILE* file = std::fopen(path_.c_str(), "wb");
    if (!file) std::abort();
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) != 0 || !written) std::abort();
  }

 private:
  std::string path_;
};

// True when every point of the object is a finite point: what a reader adds must never carry nan or
// inf into the design's boxes, views and exports.
inline bool AllPointsFinite(const CPointListObject& object) {
  for (const Vec3& p : object.points)
    if (!IsFiniteVec3(p)) return false;
  return true;
}

}  // namespace fuzz_support
