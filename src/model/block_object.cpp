/*
 * Keeps a block's contours and parameters, and derives from them the outlines and side surfaces
 * that are drawn and measured. The contours sit in three arrays the block owns: sizes, levels, and
 * one run of points that is split up by the sizes, so the three must always change together. Load
 * reads them back and calls BuildGeometry, which works in the block's own frame; Draw and
 * GetBoundingBox apply the placement on top.
 */
#include "model/block_object.h"

#include "kernel/polyline_frames.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "model/curve_object.h"
#include "model/object_list.h"
#include "model/record_stream.h"
#include "model/surface_object.h"
#include "view/draw_context.h"

namespace {

bool IsWorldAxis(int32_t axis) { return axis >= 0 && axis <= 2; }

// Needs tail to point at the head pointer of an empty list or at the last object's next. Clearing
// object->next cuts any link to another list.
void AppendTo(CSceneObject**& tail, CSceneObject* object) {
  object->next = nullptr;
  *tail = object;
  tail = &object->next;
}

CSceneObject* CloneList(const CSceneObject* list) {
  CSceneObject* head = nullptr;
  CSceneObject** tail = &head;
  for (; list; list = list->next) AppendTo(tail, list->Clone());
  return head;
}

}  // namespace

// ---- CBlockObject ----

CBlockObject::CBlockObject() = default;

// The base destructor cannot reach this class's override, so the block's own arrays and lists must
// be released here.
CBlockObject::~CBlockObject() { CBlockObject::FreeContents(); }

void CBlockObject::FreeGeometry() {
  DestroyList(outlineCurves);
  DestroyList(sideSurfaces);
}

// Load also uses this to start afresh, so the pointers and the count are reset together: a count
// left above 0 would send Save through null arrays.
void CBlockObject::FreeContents() {
  FreeGeometry();
  delete[] contourPoints;
  delete[] contourSizes;
  delete[] contourLevels;
  contourPoints = nullptr;
  contourSizes = nullptr;
  contourLevels = nullptr;
  contourCount = 0;
}

int CBlockObject::Kind() const { return kKindPlaced; }

int CBlockObject::TypeCode() const { return kTypeBlock; }

int64_t CBlockObject::TotalContourPoints() const {
  int64_t total = 0;
  // A negative size counts as 0, so sizes 4, -1 and 3 give 7; without a size array the total is 0.
  for (int k = 0; k < contourCount && contourSizes; ++k) total += std::max(contourSizes[k], 0);
  return total;
}

void CBlockObject::Draw(int mode) {
  Matrix4 saved = GetModelMatrix();
  MultiplyModelMatrix(placement);
  // Modes below 10 are raised to 10 for the parts, while the test for surfaces uses the mode as
  // passed: mode 3 draws both lists with 10, mode 10 only the outlines.
  int lineMode = std::max(mode, 10);
  for (CSceneObject* curve = outlineCurves; curve; curve = curve->next) curve->Draw(lineMode);
  if (mode != 10) {
    for (CSceneObject* surface = sideSurfaces; surface; surface = surface->next) surface->Draw(lineMode);
  }
  SetModelMatrix(saved);
}

// The copy gets its own arrays and its own geometry objects, since each block's destructor frees
// what it holds and shared ones would be freed twice. The geometry is cloned rather than rebuilt.
CSceneObject* CBlockObject::Clone() const {
  CBlockObject* copy = new CBlockObject();
  copy->CopyPlacedFields(*this);
  copy->contourCount = contourCount;
  copy->horizontalAxis = horizontalAxis;
  copy->verticalAxis = verticalAxis;
  copy->depthAxis = depthAxis;
  copy->frontEnd = frontEnd;
  copy->backEnd = backEnd;
  copy->thickness = thickness;
  copy->edgeRadius = edgeRadius;
  if (contourCount > 0 && contourSizes) {
    size_t n = static_cast<size_t>(contourCount);
    copy->contourSizes = new int32_t[n];
    copy->contourLevels = new int32_t[n];
    std::memcpy(copy->contourSizes, contourSizes, n * sizeof(int32_t));
    std::memcpy(copy->contourLevels, contourLevels, n * sizeof(int32_t));
  }
  int64_t total = TotalContourPoints();
  if (total > 0 && contourPoints) {
    copy->contourPoints = new Vec3[static_cast<size_t>(total)];
    std::memcpy(static_cast<void*>(copy->contourPoints), contourPoints, static_cast<size_t>(total) * sizeof(Vec3));
  }
  copy->outlineCurves = CloneList(outlineCurves);
  copy->sideSurfaces = CloneList(sideSurfaces);
  return copy;
}

void CBlockObject::GetBoundingBox(Vec3& min, Vec3& max, Matrix4 m) const {
  EmptyBoundingBox(min, max);
  Matrix4 frame = MultiplyMatrix4(placement, m);
  for (const CSceneObject* surface = sideSurfaces; surface; surface = surface->next) {
    Vec3 surfaceMin, surfaceMax;
    surface->GetBoundingBox(surfaceMin, surfaceMax, frame);
    MergeBoundingBox(min, max, surfaceMin, surfaceMax);
  }
}

// Field order and the pairs of size and level must match Load exactly. The outlines and surfaces
// are not written, as Load rebuilds them.
void CBlockObject::Save() {
  SavePlacedPart();
  WriteI32(contourCount);
  WriteI32(horizontalAxis);
  WriteI32(verticalAxis);
  WriteI32(depthAxis);
  WriteI32(frontEnd);
  WriteI32(backEnd);
  WriteF32(thickness);
  WriteF32(edgeRadius);
  for (int k = 0; k < contourCount; ++k) {
    WriteI32(contourSizes[k]);
    WriteI32(contourLevels[k]);
  }
  int64_t total = TotalContourPoints();
  for (int64_t i = 0; i < total; ++i) {
    WriteF32(contourPoints[i].x);
    WriteF32(contourPoints[i].y);
    WriteF32(contourPoints[i].z);
  }
}

void CBlockObject::Load() {
  FreeContents();
  LoadPlacedPart();
  int32_t count = ReadI32();
  horizontalAxis = ReadI32();
  verticalAxis = ReadI32();
  depthAxis = ReadI32();
  frontEnd = ReadI32();
  backEnd = ReadI32();
  thickness = ReadF32();
  edgeRadius = ReadF32();
  if (StreamAtEnd() || count < 0) {
    state = kStateInvalid;
    return;
  }
  // Each contour takes 8 bytes here, a size and a level, so a count of 3 needs 24 bytes left.
  // Testing before the allocation keeps a damaged count from asking for huge arrays; the 64-bit
  // product cannot overflow.
  if (static_cast<int64_t>(count) * 8 > StreamBytesLeft()) {
    // More contours than the input holds: the record is cut short.
    state = kStateInvalid;
    SkipStreamToEnd();
    return;
  }
  size_t n = static_cast<size_t>(count);
  contourSizes = new int32_t[n]();
  contourLevels = new int32_t[n]();
  contourCount = count;
  int64_t total = 0;
  bool sizesValid = true;
  for (size_t k = 0; k < n; ++k) {
    contourSizes[k] = ReadI32();
    contourLevels[k] = ReadI32();
    if (contourSizes[k] < 0) sizesValid = false;
    total += std::max(contourSizes[k], 0);
  }
  // Without its points an invalid block keeps no contours either, so that whatever copies or writes
  // it (the body of a subtraction is written whatever its state) finds sizes and points that agree.
  if (!sizesValid) {
    // A negative size: the points cannot be told apart. The bytes that follow are not read.
    FreeContents();
    state = kStateInvalid;
    return;
  }
  if (total * 12 > StreamBytesLeft()) {
    FreeContents();
    state = kStateInvalid;
    SkipStreamToEnd();
    return;
  }
  if (total > 0) {
    contourPoints = new Vec3[static_cast<size_t>(total)];
    for (int64_t i = 0; i < total; ++i) {
      contourPoints[i].x = ReadF32();
      contourPoints[i].y = ReadF32();
      contourPoints[i].z = ReadF32();
    }
  }
  if (StreamAtEnd()) {
    state = kStateInvalid;
    return;
  }
  // The axes index the profile frame: anything but world axes 0 to 2 leaves the block unusable.
  if (!IsWorldAxis(horizontalAxis) || !IsWorldAxis(verticalAxis) || !IsWorldAxis(depthAxis)) {
    state = kStateInvalid;
    return;
  }
  BuildGeometry(*this);
  int sign = placement.Determinant(4) < 0 ? 1 : -1;  // a mirrored block turns its normals
  // NewSideSurface starts every surface at -1, so this has to follow BuildGeometry. The cast holds
  // because BuildGeometry puts only CSurfaceObject in this list.
  for (CSceneObject* surface = sideSurfaces; surface; surface = surface->next) {
    static_cast<CSurfaceObject*>(surface)->normalSign = sign;
  }
}

// Exchanges pointers, so ownership moves with them and no geometry is rebuilt. An object of
// another type, or the block itself, leaves both unchanged.
void CBlockObject::SwapContents(CSceneObject* other) {
  CBlockObject* block = dynamic_cast<CBlockObject*>(other);
  if (!block || block == this) return;
  SwapPlacedFields(*block);
  std::swap(outlineCurves, block->outlineCurves);
  std::swap(sideSurfaces, block->sideSurfaces);
  std::swap(contourPoints, block->contourPoints);
  std::swap(contourSizes, block->contourSizes);
  std::swap(contourLevels, block->contourLevels);
  std::swap(contourCount, block->contourCount);
  std::swap(horizontalAxis, block->horizontalAxis);
  std::swap(verticalAxis, block->verticalAxis);
  std::swap(depthAxis, block->depthAxis);
  std::swap(frontEnd, block->frontEnd);
  std::swap(backEnd, block->backEnd);
  std::swap(thickness, block->thickness);
  std::swap(edgeRadius, block->edgeRadius);
}

// ---- the geometry ----

namespace {

struct BlockFrame {
  int h = 0;
  int v = 1;
  int d = 2;
  float s = 1.0f;
  // A point with the in-plane coordinates of p and the given depth (before the sign).
  Vec3 At(const Vec3& p, float depth) const {
    Vec3 q;
    PointAxis(q, h) = PointAxis(p, h);
    PointAxis(q, v) = PointAxis(p, v);
    PointAxis(q, d) = depth * s;
    return q;
  }
  Vec3 Between(const Vec3& p, const Vec3& o, float t, float depth) const {
    return At(AddVec3(p, Vec3TimesScalar(SubtractVec3(o, p), t)), depth);
  }
};

// Rows of a fillet's net; the wall and a chamfer have 2.
constexpr int kFilletRows = 5;

// The net has one column per contour point, without repeating the first, and vClosed marks it as
// closed. The caller must fill every NetPoint.
CSurfaceObject* NewSideSurface(int rows, int n, int level) {
  CSurfaceObject* surface = new CSurfaceObject();
  surface->SetPoints(static_cast<int64_t>(rows) * n);
  surface->rows = rows;
  surface->cols = n;
  surface->vClosed = 1;
  surface->vLevel = level;
  surface->uLevel = rows == 2 ? 0 : 4;
  surface->normalSign = -1;
  return surface;
}

CCurveObject* NewOutline(const Vec3* points, int n, int level, const BlockFrame& f, float depth) {
  CCurveObject* curve = new CCurveObject();
  curve->SetPoints(n);
  curve->closed = 1;
  curve->level = level;
  for (int i = 0; i < curve->pointCount(); ++i) curve->points[i] = f.At(points[i], depth);
  return curve;
}

}  // namespace

// Offsets each contour by the edge radius, then stacks back edge, wall and front edge along the
// depth. With a back fillet of 2, thickness 10 and a sharp front, the back edge spans 0 to 2 and
// the wall 2 to 12. The old geometry goes first, so it is dropped even when the axes are refused.
void BuildGeometry(CBlockObject& block) {
  block.FreeGeometry();
  if (!IsWorldAxis(block.horizontalAxis) || !IsWorldAxis(block.verticalAxis) || !IsWorldAxis(block.depthAxis)) return;
  BlockFrame f;
  f.h = block.horizontalAxis;
  f.v = block.verticalAxis;
  f.d = block.depthAxis;
  f.s = block.depthAxis == 1 ? -1.0f : 1.0f;  // in the front view the block grows towards -y

  bool frontSharp = block.frontEnd == kBlockEndSharp;
  bool backSharp = block.backEnd == kBlockEndSharp;
  // The radius is changed in the block itself, so a later Save stores 0: it has no use with both
  // ends sharp, and one within 0.001 of 0 counts as none.
  if (frontSharp && backSharp) {
    block.edgeRadius = 0.0f;
  } else if (std::fabs(block.edgeRadius) < 0.001f) {
    block.edgeRadius = 0.0f;
  }
  const float r = block.edgeRadius;
  const float front = frontSharp ? 0.0f : r;
  const float back = backSharp ? 0.0f : r;
  const float wall = block.thickness;

  // The profile plane for the offset: the inverse of the frame that takes the block's axes to x, y
  // and (signed) z.
  Matrix4 axes = kIdentityMatrix;
  // With h 0, v 2 and d 1, row 0 becomes (1, 0, 0), row 2 (0, 1, 0) and row 1 (0, 0, -1).
  for (int i = 0; i < 3; ++i) {
    axes[4 * f.h + i] = i == 0 ? 1.0f : 0.0f;
    axes[4 * f.v + i] = i == 1 ? 1.0f : 0.0f;
    axes[4 * f.d + i] = i == 2 ? f.s : 0.0f;
  }
  Matrix4 frame = InvertMatrix4(axes, 4);

  CSceneObject* curves = nullptr;
  CSceneObject** curveTail = &curves;
  CSceneObject* surfaces = nullptr;
  CSceneObject** surfaceTail = &surfaces;
  const Vec3* p = block.contourPoints;
  for (int k = 0; k < block.contourCount; ++k) {
    const int n = block.contourSizes[k];
    const int level = block.contourLevels[k];
    // A size below 1 owns no points in the array, so p stays where it is.
    if (n < 1 || !p) continue;
    // A contour read from a file whose side surfaces (up to a fillet's rows of it) could not be
    // allocated gets no geometry of its own; the contours after it keep their points.
    if (!KernelArrayFits(kFilletRows * static_cast<int64_t>(n), static_cast<int64_t>(sizeof(Vec3)))) {
      p += n;
      continue;
    }
    std::unique_ptr<Vec3[]> offset = r != 0.0f ? OffsetPolyline(p, n, 1, r, frame) : nullptr;
    // With no offset, because r is 0 or OffsetPolyline gave null, o is the contour itself and the
    // edges run straight along the depth.
    const Vec3* o = offset ? offset.get() : p;

    if (std::fabs(wall) > 0.001f) {
      CSurfaceObject* s = NewSideSurface(2, n, level);
      for (int i = 0; i < n; ++i) {
        s->NetPoint(0, i) = f.At(o[i], back);
        s->NetPoint(1, i) = f.At(o[i], back + wall);
      }
      AppendTo(surfaceTail, s);
    }
    if (back != 0.0f) {
      if (block.backEnd == kBlockEndFillet) {
        CSurfaceObject* s = NewSideSurface(kFilletRows, n, level);
        // With back 2 the rows lie at depths 0, 0, 0.5, 1.5 and 2, shifted 0, 0.25, 0.75, 1 and 1
        // of the way to the offset: the net starts flat in the end plane and meets the wall
        // running along the depth.
        for (int i = 0; i < n; ++i) {
          s->NetPoint(0, i) = f.At(p[i], 0.0f);
          s->NetPoint(1, i) = f.Between(p[i], o[i], 0.25f, back - back * 1.0f);
          s->NetPoint(2, i) = f.Between(p[i], o[i], 0.75f, back - back * 0.75f);
          s->NetPoint(3, i) = f.Between(p[i], o[i], 1.0f, back - back * 0.25f);
          s->NetPoint(4, i) = f.At(o[i], back);
        }
        AppendTo(surfaceTail, s);
      } else {
        CSurfaceObject* s = NewSideSurface(2, n, level);
        for (int i = 0; i < n; ++i) {
          s->NetPoint(0, i) = f.At(p[i], 0.0f);
          s->NetPoint(1, i) = f.At(o[i], back);
        }
        AppendTo(surfaceTail, s);
      }
    }
    if (front != 0.0f) {
      if (block.frontEnd == kBlockEndFillet) {
        CSurfaceObject* s = NewSideSurface(kFilletRows, n, level);
        // The back fillet mirrored, with rows 1 to 3 filled in reverse so that depth still grows
        // with the row. With front 2 and back + wall 10, rows 0 to 4 lie at 10, 10.5, 11.5, 12 and
        // 12.
        for (int i = 0; i < n; ++i) {
          s->NetPoint(0, i) = f.At(o[i], back + wall);
          s->NetPoint(3, i) = f.Between(p[i], o[i], 0.25f, front * 1.0f + back + wall);
          s->NetPoint(2, i) = f.Between(p[i], o[i], 0.75f, front * 0.75f + back + wall);
          s->NetPoint(1, i) = f.Between(p[i], o[i], 1.0f, front * 0.25f + back + wall);
          s->NetPoint(4, i) = f.At(p[i], back + front + wall);
        }
        AppendTo(surfaceTail, s);
      } else {
        CSurfaceObject* s = NewSideSurface(2, n, level);
        for (int i = 0; i < n; ++i) {
          s->NetPoint(0, i) = f.At(o[i], back + wall);
          s->NetPoint(1, i) = f.At(p[i], back + front + wall);
        }
        AppendTo(surfaceTail, s);
      }
    }
    // A sharp end has no edge surface leading back to the contour, so its outline follows the
    // offset points where the wall ends; a fillet or chamfer ends on the contour itself.
    AppendTo(curveTail, NewOutline(backSharp ? o : p, n, level, f, 0.0f));
    AppendTo(curveTail, NewOutline(frontSharp ? o : p, n, level, f, back + front + wall));
    p += n;
  }
  block.outlineCurves = curves;
  block.sideSurfaces = surfaces;
}
