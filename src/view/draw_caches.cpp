/*
 * Reuses tessellations, boxes and line pictures for as long as their input stays bit-identical,
 * and counts their memory in two separate pools. A lookup first compares the input with the stored
 * copy; on a mismatch the result is built in place, its bytes are requested with KeptBytes::Take,
 * and only then is the new source recorded. When Take refuses, a tessellation moves to a static
 * scratch object and its cache entry is emptied, so the next draw builds it again.
 */
#include "view/draw_caches.h"

#include <cmath>
#include <cstring>

#include "kernel/bspline.h"
#include "kernel/surface.h"
#include "platform/program_state.h"

bool LatticeSource::Matches(const Vec3* g, int32_t r, int32_t c, int32_t u, int32_t v, int32_t s) const {
  // The cheap numbers and the point count are compared first, so memcmp never reads past either
  // array. A fresh source has nR = -1 and matches no real grid.
  if (r != nR || c != nC || u != uLevel || v != vLevel || s != sign) return false;
  const size_t count = static_cast<size_t>(r) * static_cast<size_t>(c);
  return count == grid.size() && (count == 0 || std::memcmp(grid.data(), g, count * sizeof(Vec3)) == 0);
}

void LatticeSource::Assign(const Vec3* g, int32_t r, int32_t c, int32_t u, int32_t v, int32_t s) {
  grid.assign(g, g + static_cast<size_t>(r) * static_cast<size_t>(c));
  nR = r;
  nC = c;
  uLevel = u;
  vLevel = v;
  sign = s;
}

bool IsoCurveSource::Matches(const Vec3* p, size_t count, const int32_t (&numbers)[kShapeNumbers]) const {
  // The valid flag is needed because an empty net would otherwise pass the size test against a
  // source that was never assigned.
  if (!valid || count != net.size() || std::memcmp(shape, numbers, sizeof shape) != 0) return false;
  return count == 0 || std::memcmp(net.data(), p, count * sizeof(Vec3)) == 0;
}

void IsoCurveSource::Assign(const Vec3* p, size_t count, const int32_t (&numbers)[kShapeNumbers]) {
  net.assign(p, p + count);
  std::memcpy(shape, numbers, sizeof shape);
  valid = true;
}

void KeptScreenBoxes::BoxOf(const CPointListObject& object, const Matrix4& m, Vec3& min, Vec3& max) {
  const Vec3* points = object.points.data();
  const size_t count = static_cast<size_t>(object.points.size());
  if (count != points_.size() || (count > 0 && std::memcmp(points, points_.data(), count * sizeof(Vec3)) != 0)) {
    for (Box& box : boxes_) box.valid = false;
    // A refused Take leaves the earlier count standing, so Release has to follow. Assigning a new
    // vector frees the old points, which clear() would not, and the box is then computed without
    // being kept.
    if (!held_.Take(count * sizeof(Vec3))) {
      held_.Release();
      points_ = std::vector<Vec3>();
      ControlPointBoundingBox(object, min, max, m);
      return;
    }
    points_.assign(points, points + count);
  }
  for (const Box& box : boxes_) {
    if (box.valid && std::memcmp(&box.matrix, &m, sizeof m) == 0) {
      min = box.min;
      max = box.max;
      return;
    }
  }
  ControlPointBoundingBox(object, min, max, m);
  // The boxes form a ring: once all six are filled, a further matrix overwrites the one stored
  // longest ago.
  Box& box = boxes_[next_];
  next_ = (next_ + 1) % kMatrices;
  box.matrix = m;
  box.min = min;
  box.max = max;
  box.valid = true;
}

SurfaceDrawCache& SurfaceCacheOf(const CSceneObject& object) {
  auto* cache = dynamic_cast<SurfaceDrawCache*>(object.drawCache.get());
  if (!cache) {
    object.drawCache = std::make_unique<SurfaceDrawCache>();
    cache = static_cast<SurfaceDrawCache*>(object.drawCache.get());
  }
  return *cache;
}

namespace {

// Per pool: what is kept, and the limit.
size_t g_keptBytes[2] = {0, 0};
size_t g_keptLimit[2] = {kMostKeptTessellationBytes, kMostKeptPictureBytes};

size_t GridBytes(int32_t nR, int32_t nC) { return sizeof(Vec3) * static_cast<size_t>(nR) * static_cast<size_t>(nC); }

void MakeLattice(KeptLattice& lattice, const Vec3* grid, int32_t nR, int32_t nC, int32_t uLevel, int32_t vLevel) {
  std::unique_ptr<Vec3[]> su, sv;
  lattice.points.reset();
  lattice.rows = lattice.cols = 0;
  TessellateSurface(BsplineBasis, grid, nR, nC, lattice.points, su, sv, lattice.rows, lattice.cols, uLevel, vLevel,
                    false);
}

void MakeShadedMesh(KeptShadedMesh& mesh, const Vec3* grid, int32_t nR, int32_t nC, int32_t uLevel, int32_t vLevel,
                    int32_t sign) {
  mesh.points.clear();
  mesh.normals.clear();
  mesh.triangles.clear();
  std::unique_ptr<Vec3[]> points, du, dv;
  int32_t rows = 0, cols = 0;
  TessellateSurface(BsplineBasis, grid, nR, nC, points, du, dv, rows, cols, uLevel, vLevel, true);
  // Besides avoiding a mesh without quads, this guarantees that row 1 and column 1 exist, which
  // the borrowing of derivatives below relies on.
  if (!points || !du || !dv || rows < 2 || cols < 2) return;
  const size_t count = static_cast<size_t>(rows) * cols;
  mesh.points.assign(points.get(), points.get() + count);
  mesh.normals.resize(count);
  auto tiny = [](Vec3 d) { return std::abs(d.x) < 0.0001f && std::abs(d.y) < 0.0001f && std::abs(d.z) < 0.0001f; };
  for (int32_t i = 0; i < rows; ++i) {
    for (int32_t j = 0; j < cols; ++j) {
      const size_t k = static_cast<size_t>(i) * cols + j;
      // A vanishing derivative (a pole of the net) borrows its neighbour column's or row's.
      Vec3 u = du[k];
      if (tiny(u)) u = du[static_cast<size_t>(i) * cols + (j == 0 ? 1 : j - 1)];
      Vec3 v = dv[k];
      if (tiny(v)) v = dv[static_cast<size_t>(i == 0 ? 1 : i - 1) * cols + j];
      mesh.normals[k] = (sign > 0 ? CrossVec3(u, v) : CrossVec3(v, u)).Normalized();
    }
  }
  // Quad (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1) as the two triangles OpenGL makes of it.
  mesh.triangles.reserve(static_cast<size_t>(rows - 1) * (cols - 1) * 6);
  for (int32_t i = 0; i + 1 < rows; ++i) {
    for (int32_t j = 0; j + 1 < cols; ++j) {
      const uint32_t a = static_cast<uint32_t>(i * cols + j);
      const uint32_t b = static_cast<uint32_t>((i + 1) * cols + j);
      // In a grid of 4 columns, quad i = 1, j = 2 has a = 6 and b = 10, giving triangles 6, 10, 7
      // and 10, 11, 7.
      mesh.triangles.insert(mesh.triangles.end(), {a, b, a + 1, b, b + 1, a + 1});
    }
  }
}

}  // namespace

size_t KeptTessellationBytes() { return g_keptBytes[KeptBytes::kTessellations]; }
size_t KeptPictureBytes() { return g_keptBytes[KeptBytes::kPictures]; }

void SetKeptTessellationLimitForTests(size_t bytes) { g_keptLimit[KeptBytes::kTessellations] = bytes; }

namespace {
[[maybe_unused]] const bool kResetRegistered = RegisterStateReset(StateLayer::kView, [] {
  g_keptLimit[KeptBytes::kTessellations] = kMostKeptTessellationBytes;
  g_keptLimit[KeptBytes::kPictures] = kMostKeptPictureBytes;
});
}  // namespace

bool KeptBytes::Take(size_t bytes) {
  // The record's own bytes are taken out first, so growing it does not count them twice. With a
  // limit of 100, 90 in the pool and 30 of them its own, others is 60: asking for 40 succeeds and
  // 41 fails. Comparing against limit minus bytes avoids an overflowing sum.
  const size_t others = g_keptBytes[pool_] - bytes_;
  if (bytes > g_keptLimit[pool_] || others > g_keptLimit[pool_] - bytes) return false;
  g_keptBytes[pool_] = others + bytes;
  bytes_ = bytes;
  return true;
}

void KeptBytes::Release() {
  g_keptBytes[pool_] -= bytes_;
  bytes_ = 0;
}

const KeptLattice& WireLattice(KeptLattice& kept, const Vec3* grid, int32_t nR, int32_t nC, int32_t uLevel,
                               int32_t vLevel, bool* made) {
  const bool same = kept.source.Matches(grid, nR, nC, uLevel, vLevel, 0);
  if (made) *made = !same;
  if (same) return kept;
  MakeLattice(kept, grid, nR, nC, uLevel, vLevel);
  // The lattice's size is known only after tessellating, so the limit is checked afterwards, on
  // the finished result plus the copy of its grid.
  const size_t bytes = GridBytes(nR, nC) + sizeof(Vec3) * static_cast<size_t>(kept.rows) * kept.cols;
  if (kept.held.Take(bytes)) {
    kept.source.Assign(grid, nR, nC, uLevel, vLevel, 0);
    return kept;
  }
  // Past the limit: drawn from a scratch lattice this once, nothing kept.
  static KeptLattice scratch;
  // The scratch is shared by all surfaces, so the next lattice past the limit replaces what this
  // call returns.
  scratch.points = std::move(kept.points);
  scratch.rows = kept.rows;
  scratch.cols = kept.cols;
  kept.rows = kept.cols = 0;
  kept.source = LatticeSource();
  kept.held.Release();
  return scratch;
}

const KeptShadedMesh& ShadedMesh(KeptShadedMesh& kept, const Vec3* grid, int32_t nR, int32_t nC, int32_t uLevel,
                                 int32_t vLevel, int32_t sign) {
  if (kept.source.Matches(grid, nR, nC, uLevel, vLevel, sign)) return kept;
  MakeShadedMesh(kept, grid, nR, nC, uLevel, vLevel, sign);
  const size_t bytes = GridBytes(nR, nC) + 2 * sizeof(Vec3) * kept.points.size() +
                       sizeof(uint32_t) * kept.triangles.size();
  if (kept.held.Take(bytes)) {
    kept.source.Assign(grid, nR, nC, uLevel, vLevel, sign);
    return kept;
  }
  static KeptShadedMesh scratch;
  scratch.points = std::move(kept.points);
  scratch.normals = std::move(kept.normals);
  scratch.triangles = std::move(kept.triangles);
  // Moved-from vectors have unspecified contents, so they are cleared to make the entry really
  // empty.
  kept.points.clear();
  kept.normals.clear();
  kept.triangles.clear();
  kept.source = LatticeSource();
  kept.held.Release();
  return scratch;
}

const PolylineList& KeepIsoCurves(KeptIsoCurves& kept, const Vec3* net, size_t count,
                                  const int32_t (&shape)[IsoCurveSource::kShapeNumbers]) {
  // The source still describes the previous net here although the curves are already new, so each
  // fill of kept.curves must end in this call.
  const size_t bytes = sizeof(Vec3) * (count + kept.curves.points.size()) + sizeof(int32_t) * kept.curves.counts.size();
  if (kept.held.Take(bytes)) {
    kept.source.Assign(net, count, shape);
    return kept.curves;
  }
  static PolylineList scratch;
  scratch = std::move(kept.curves);
  kept.curves.Clear();
  kept.source = IsoCurveSource();
  kept.held.Release();
  return scratch;
}

void KeptLatticePictures::Check(const Vec3* net, size_t count,
                                const int32_t (&shape)[IsoCurveSource::kShapeNumbers]) {
  if (source_.Matches(net, count, shape)) return;
  // The pictures give back their bytes before the net's copy asks for room in the same pool. Check
  // has to run before Draw and Slot, which look only at source_.valid and cannot notice a changed
  // net themselves.
  for (Kept& kept : pictures_) {
    kept.picture.Forget();
    kept.held.Release();
  }
  for (Seen& seen : seen_) seen.valid = false;
  next_ = nextSeen_ = 0;
  if (sourceHeld_.Take(sizeof(Vec3) * count)) {
    source_.Assign(net, count, shape);
  } else {
    sourceHeld_.Release();
    source_ = IsoCurveSource();
  }
}

bool KeptLatticePictures::Draw() const {
  if (!source_.valid) return false;
  for (const Kept& kept : pictures_) {
    if (DrawLatticePicture(kept.picture)) return true;
  }
  return false;
}

LatticePicture* KeptLatticePictures::Slot(bool made) {
  Matrix4 matrix;
  PixelRect clip;
  if (!source_.valid || !LatticePictureKeyNow(matrix, clip)) return nullptr;
  // The slot is handed out without advancing next_, so a drawing that is not kept leaves the same
  // slot for the next attempt.
  if (made) return &pictures_[next_].picture;
  for (const Seen& seen : seen_) {
    if (seen.valid && std::memcmp(&seen.matrix, &matrix, sizeof matrix) == 0 && seen.clip == clip) {
      return &pictures_[next_].picture;
    }
  }
  seen_[nextSeen_] = Seen{matrix, clip, true};
  nextSeen_ = (nextSeen_ + 1) % kPictures;
  return nullptr;
}

void KeptLatticePictures::Keep() {
  Kept& kept = pictures_[next_];
  // This is the slot that Slot returned, because only Keep and Check move next_. Take runs only
  // for a valid picture; if it refuses, the picture is dropped and next_ stays.
  if (!source_.valid || !kept.picture.valid || !kept.held.Take(kept.picture.Bytes())) {
    kept.picture.Forget();
    kept.held.Release();
    return;
  }
  next_ = (next_ + 1) % kPictures;
}
