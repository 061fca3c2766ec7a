#include "library_sample.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "gem_objects.h"
#include "platform/device_context.h"
#include "platform/image24.h"
#include "ring_sample.h"
#include "view/bmp_file.h"
#include "view/draw_context.h"
#include "view/view_camera.h"

namespace gemgen {

namespace {

constexpr int kThumbnail = 100;

// The number of leading objects of the sample ring each design keeps.
int KeptObjects(int index) {
  switch (index) {
    case 1: return 1 + kRingStoneCount;  // band and stones
    case 2: return 1;                    // the band
    default: return 1 << 30;             // everything
  }
}

}  // namespace

CSceneObject* MakeLibrarySampleList(int index) {
  CSceneObject* head = MakeRingSampleList();
  CSceneObject* last = head;
  for (int kept = 1; last && kept < KeptObjects(index); ++kept) last = last->next;
  if (last) {
    DestroyObjectList(last->next);
    last->next = nullptr;
  }
  return head;
}

Canvas DrawLibraryThumbnail(CSceneObject* list) {
  Canvas picture(kThumbnail, kThumbnail, 0xFFFFFF);
  DeviceContext dc(&picture);
  CViewCamera camera;
  camera.Resize(kThumbnail, kThumbnail);
  camera.SetAxes(0, 2, 1, 1, 1, -1);  // the front view: +X right, +Z up
  camera.RotateDegrees(-25.0f, 0);    // tipped towards the viewer to show the stones on top
  // The farthest point from the origin, with a margin, reaches the picture's edge.
  float reach = kRingOuterRadius;
  for (CSceneObject* object = list; object; object = object->next) {
    Vec3 min, max;
    object->GetBoundingBox(min, max, kIdentityMatrix);
    for (float v : {min.x, min.z, max.x, max.z}) reach = std::max(reach, std::fabs(v));
  }
  camera.zoomScale = camera.halfSize / (reach * 1.1f);
  DeviceContext* previous = SetDrawDevice(&dc);
  camera.ApplyProjection();
  for (CSceneObject* object = list; object; object = object->next) {
    SetPenColor(object->layer == kRingJewelLayer ? 0xC05010u : 0x1880C0u);  // 0x00BBGGRR
    object->Draw(0);
  }
  SetDrawDevice(previous);
  return picture;
}

bool WriteLibrarySample(const std::string& folder) {
  const std::filesystem::path rings1 = std::filesystem::path(folder) / "Rings" / "Rings1";
  std::error_code ec;
  std::filesystem::create_directories(rings1, ec);
  if (ec) return false;
  bool ok = true;
  for (int index = 0; index < kLibrarySampleCount; ++index) {
    const std::string title = "00" + std::to_string(index + 1);
    CSceneObject* list = MakeLibrarySampleList(index);
    ok = WriteObjectListFile(list, (rings1 / (title + ".ozd")).string()) && ok;
    Image24 image;
    if (CanvasToImage24(DrawLibraryThumbnail(list), image)) {
      ok = WriteBmpFile((rings1 / (title + ".bmp")).string(), image) && ok;
      FreeImage24(image);
    } else {
      ok = false;
    }
    DestroyObjectList(list);
  }
  return ok;
}

}  // namespace gemgen
