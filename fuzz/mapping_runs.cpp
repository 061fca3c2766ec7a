// Both mappings run on targets and sources made from arbitrary bytes (NaN, infinities, huge and tiny
// values, nets of any small size and closure, levels 0 to 3): every run must end, end its wait
// cursor and stay inside its arrays.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "app/shell.h"
#include "fuzz_support.h"
#include "model/curve_object.h"
#include "model/object_list.h"
#include "model/surface_object.h"
#include "tools/mapping/project_map.h"
#include "tools/mapping/uv_map.h"

namespace {

class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  float Float() {
    float f = 0;
    if (at_ + sizeof f <= size_) {
      std::memcpy(&f, data_ + at_, sizeof f);
      at_ += sizeof f;
    }
    return f;
  }
  Vec3 Point() {
    const float x = Float(), y = Float();
    return Vec3(x, y, Float());
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// The view: top (identity), front (x, z up, -y out) or right (y, z up, x out).
Matrix4 ViewMatrix(int which) {
  Matrix4 m = kIdentityMatrix;
  if (which == 1) {
    m[5] = 0;
    m[6] = -1;
    m[9] = 1;
    m[10] = 0;
  } else if (which == 2) {
    m[0] = 0;
    m[2] = 1;
    m[4] = 1;
    m[5] = 0;
    m[9] = 1;
    m[10] = 0;
  }
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartModel();
  CSceneModel& model = fuzz_support::ModelInCurrentView();
  model.NewModel();
  Bytes in(data, size);
  const uint8_t flags = in.Byte(), shape = in.Byte(), more = in.Byte();
  g_currentCamera->worldToView = ViewMatrix(flags % 3);
  const int run = (flags / 3) % 3;  // Project Map, UV-Map onto the pick, UV-Map onto all
  const int rows = 1 + shape % 6, cols = 1 + (shape / 6) % 6;
  const bool surfaceTarget = (more & 1) != 0;

  std::unique_ptr<CSceneObject> target;
  if (surfaceTarget) {
    auto s = std::make_unique<CSurfaceObject>();
    s->rows = rows;
    s->cols = cols;
    s->uClosed = (more >> 1) & 1;
    s->vClosed = (more >> 2) & 1;
    s->uStartFree = s->uEndFree = (more >> 3) & 1;
    s->uLevel = (more >> 4) & 3;
    s->vLevel = (more >> 6) & 3;
    s->SetPoints(rows * cols);
    for (int k = 0; k < rows * cols; ++k) s->points[k] = in.Point();
    target = std::move(s);
  } else {
    auto c = std::make_unique<CCurveObject>();
    c->closed = (more >> 1) & 1;
    c->startFree = (more >> 2) & 1;
    c->endFree = (more >> 3) & 1;
    c->level = (more >> 4) & 3;
    c->SetPoints(rows);
    for (int k = 0; k < rows; ++k) c->points[k] = in.Point();
    target = std::move(c);
  }
  CSceneObject* t = AddNewObject(std::move(target));
  if (!t) return 0;
  t->state = kStateShown;
  auto source = std::make_unique<CCurveObject>();
  const int count = 1 + cols * 2;
  source->SetPoints(count);
  for (int k = 0; k < count; ++k) source->points[k] = in.Point();
  CSceneObject* s = AddNewObject(std::move(source));
  if (s && (more & 0x80)) s->nonDeformable = 1;
  const Vec3 direction = in.Point();
  const float e0 = in.Float(), e1 = in.Float(), e2 = in.Float(), e3 = in.Float();
  if (run == 0) {
    ProjectMapApply(t, (flags >> 6) & 1, (flags >> 7) & 1, direction, (more >> 5) & 1);
  } else {
    g_uvDirection = static_cast<int>((flags >> 6) % 3) - 1;
    g_uvUniform = (flags >> 7) & 1;
    g_uvExtent[0] = e0;
    g_uvExtent[1] = e1;
    g_uvExtent[2] = e2;
    g_uvExtent[3] = e3;
    if (run == 1) UvMapPicked(t);
    else UvMapAll();
  }
  if (WaitCursorCount() != 0) std::abort();
  model.NewModel();
  return 0;
}
