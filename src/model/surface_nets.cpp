/*
 * Sizes a surface's control net from one or two curves and settles which way the finished surface
 * faces. The setup calls copy curve settings and allocate a net; the caller fills in the points
 * and only then calls ApplyNormalSignRule, because a net still at zero has volume 0 and gets +1
 * whatever its later shape. NetSignedVolume works on bare points and changes nothing.
 * FlipNormalSign turns existing objects over and records undo before it touches a sign.
 */
#include "model/surface_nets.h"

#include "model/block_object.h"
#include "model/curve_object.h"
#include "model/facet_object.h"
#include "model/group_object.h"
#include "model/scene_model.h"
#include "model/surface_object.h"

namespace {

bool AllocateNet(CSurfaceObject& surface, int rows, int cols) {
  surface.rows = rows;
  surface.cols = cols;
  // Multiplied in 64 bits because two int sizes can pass the 32-bit range: 70000 x 70000 is
  // 4,900,000,000.
  int64_t count = static_cast<int64_t>(rows) * cols;
  if (rows < 0 || cols < 0 || !surface.SetPoints(count)) {
    // Both sizes drop to 0 on failure, so a loop over rows and cols finds no point to index.
    surface.rows = 0;
    surface.cols = 0;
    return false;
  }
  return true;
}

// The triple product x . (y x z). Factors are widened before they are multiplied, since the
// products nearly cancel when the three vectors lie close to one plane.
long double Det(const Vec3& x, const Vec3& y, const Vec3& z) {
  long double cx = static_cast<long double>(y.y) * z.z - static_cast<long double>(y.z) * z.y;
  long double cy = static_cast<long double>(y.z) * z.x - static_cast<long double>(y.x) * z.z;
  long double cz = static_cast<long double>(y.x) * z.y - static_cast<long double>(y.y) * z.x;
  return x.x * cx + x.y * cy + x.z * cz;
}

}  // namespace

bool SetupNetFromCurve(const CCurveObject& curve, CSurfaceObject& surface, int rows) {
  surface.vStartFree = curve.startFree;
  surface.vEndFree = curve.endFree;
  surface.vClosed = curve.closed;
  surface.vLevel = curve.level;
  return AllocateNet(surface, rows, curve.pointCount());
}

bool SetupNetFromCurves(const CCurveObject& uCurve, const CCurveObject& vCurve, CSurfaceObject& surface) {
  surface.uStartFree = uCurve.startFree;
  surface.uEndFree = uCurve.endFree;
  surface.uClosed = uCurve.closed;
  surface.uLevel = uCurve.level;
  surface.vStartFree = vCurve.startFree;
  surface.vEndFree = vCurve.endFree;
  surface.vClosed = vCurve.closed;
  surface.vLevel = vCurve.level;
  return AllocateNet(surface, uCurve.pointCount(), vCurve.pointCount());
}

double NetSignedVolume(const Vec3* p, int rows, int cols, int closedU, int closedV) {
  if (!p || rows <= 0 || cols <= 0) return 0.0;
  auto at = [&](int i, int j) -> const Vec3& { return p[static_cast<int64_t>(i) * cols + j]; };
  long double sum = 0.0L;
  // A closed direction has one more strip of quads, from the last line back to the first: 4 closed
  // rows give 4 strips, the last with i = 3 and i1 = 0; 4 open rows give 3.
  int nu = closedU ? rows : rows - 1;
  int nv = closedV ? cols : cols - 1;
  for (int i = 0; i < nu; ++i) {
    int i1 = (i + 1) % rows;
    for (int j = 0; j < nv; ++j) {
      int j1 = (j + 1) % cols;
      const Vec3& d = at(i, j);
      const Vec3& a = at(i, j1);
      const Vec3& b = at(i1, j);
      const Vec3& c = at(i1, j1);
      // (a x b) . (c - d) = det(c - d, a, b)
      Vec3 e(c.x - d.x, c.y - d.y, c.z - d.z);
      sum += Det(e, a, b);
    }
  }
  // Each open end is a loop, capped by a triangle fan from its first point: 4 columns give (0, 1,
  // 2) and (0, 2, 3). The two ends face opposite ways, hence the opposite signs, and the signs
  // swap between the branches to match the winding of the quads.
  if (!closedU && closedV) {
    for (int j = 2; j < cols; ++j)
      sum += Det(at(0, 0), at(0, j - 1), at(0, j)) - Det(at(rows - 1, 0), at(rows - 1, j - 1), at(rows - 1, j));
  } else if (closedU && !closedV) {
    for (int i = 2; i < rows; ++i)
      sum += Det(at(0, cols - 1), at(i - 1, cols - 1), at(i, cols - 1)) - Det(at(0, 0), at(i - 1, 0), at(i, 0));
  }
  // Each determinant is six times a tetrahedron's signed volume, so the sum is scaled by 1/6 once.
  return static_cast<double>(sum * 0.16666666666666666L);
}

Vec3 PolygonAreaVector(int count, const Vec3* points) {
  Vec3 sum;
  if (!points) return sum;
  for (int i = 0; i < count; ++i) {
    Vec3 term = CrossVec3(points[i], points[(i + 1) % count]);
    sum.x += term.x;
    sum.y += term.y;
    sum.z += term.z;
  }
  return sum;
}

void ApplyNormalSignRule(CSurfaceObject& surface) {
  double volume = NetSignedVolume(surface.points.data(), surface.rows, surface.cols, surface.uClosed, surface.vClosed);
  surface.normalSign = volume >= 0.0 ? 1 : -1;
}

void FlipNormalSign(CSceneObject* object) {
  if (!object) return;
  switch (object->TypeCode()) {
    case kTypeSurface: {
      auto* surface = static_cast<CSurfaceObject*>(object);
      // Recorded before the sign changes, so that the saved copy holds the old one.
      RecordUndo(surface, kUndoSavedCopy);
      surface->normalSign = -surface->normalSign;
      break;
    }
    case kTypeFacet: {
      auto* mesh = static_cast<CFacetObject*>(object);
      RecordUndo(mesh, kUndoSavedCopy);
      mesh->normalSign = -mesh->normalSign;
      break;
    }
    case kTypeBlock: {
      // The block's entry, not one per side: a block's own undo entries exchange its side surfaces
      // with a copy's, so an entry of a side could outlive the side it names.
      auto* block = static_cast<CBlockObject*>(object);
      if (!block->sideSurfaces) break;
      RecordUndo(block, kUndoSavedCopy);
      for (CSceneObject* side = block->sideSurfaces; side; side = side->next)
        if (side->TypeCode() == kTypeSurface) static_cast<CSurfaceObject*>(side)->normalSign *= -1;
      break;
    }
    case kTypeGroup:
      // A Boolean object keeps its own members through its undo entries: each records its own.
      for (CSceneObject* child = static_cast<CGroupObject*>(object)->children; child; child = child->next)
        FlipNormalSign(child);
      break;
    default:
      break;
  }
}
