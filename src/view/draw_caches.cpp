#include "view/draw_caches.h"

#include <cstring>

#include "kernel/bspline.h"
#include "kernel/surface.h"

bool LatticeSource::Matches(const Vec3* g, int32_t r, int32_t c, int32_t u, int32_t v, int32_t s) const {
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

SurfaceDrawCache& SurfaceCacheOf(const CSceneObject& object) {
  auto* cache = dynamic_cast<SurfaceDrawCache*>(object.drawCache.get());
  if (!cache) {
    object.drawCache = std::make_unique<SurfaceDrawCache>();
    cache = static_cast<SurfaceDrawCache*>(object.drawCache.get());
  }
  return *cache;
}

const KeptLattice& WireLattice(KeptLattice& kept, const Vec3* grid, int32_t nR, int32_t nC, int32_t uLevel,
                               int32_t vLevel) {
  if (kept.source.Matches(grid, nR, nC, uLevel, vLevel, 0)) return kept;
  std::unique_ptr<Vec3[]> su, sv;
  kept.points.reset();
  kept.rows = kept.cols = 0;
  TessellateSurface(BsplineBasis, grid, nR, nC, kept.points, su, sv, kept.rows, kept.cols, uLevel, vLevel, false);
  kept.source.Assign(grid, nR, nC, uLevel, vLevel, 0);
  return kept;
}
