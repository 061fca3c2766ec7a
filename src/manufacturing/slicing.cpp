// Slicing the solid model: contour tracing over the span engine's crossings, the layer loop that
// writes the SLC file, and the entry points of the slicing commands.
#include "manufacturing/slicing.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "manufacturing/slc_file.h"
#include "manufacturing/slc_mesh.h"
#include "model/group_object.h"
#include "model/object_list.h"
#include "model/scene_object.h"
#include "platform/program_state.h"
#include "platform/safe_file.h"
#include "platform/shell_paths.h"
#include "render/render_scene.h"
#include "app/progress.h"
#include "app/shell.h"
#include "render/span_csg.h"

PointNodePool g_pointNodePool;

namespace {

void ResetSlicingState() { FreeContourPointBlocks(); }

[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kRender, ResetSlicingState);

ContourPoint* NewPoint(float x, float y) {
  ContourPoint* p = AllocContourPoint();
  p->next = nullptr;
  p->x = x;
  p->y = y;
  return p;
}

ContourChainEnd* NewEnd(float depth, float column, RowSpan* source) {
  auto* end = new ContourChainEnd;
  end->point = NewPoint(depth, column);
  end->source = source;
  return end;
}

// A new point at the end's side of its chain: before a head, after a tail.
void ExtendEnd(ContourChainEnd* end, float depth, float column) {
  ContourPoint* p = NewPoint(depth, column);
  if (end->point->next != nullptr)
    p->next = end->point;
  else
    end->point->next = p;
  end->point = p;
}

// Joins the end at *here with the one after it and takes both out of the active list; a pair of
// partners becomes a ring at the front of the result. With cell edges, both ends first reach on at
// their depths to the column `edge`.
void JoinEnds(ContourChainEnd** here, SliceContour*& result, const float* edge = nullptr) {
  ContourChainEnd* c = *here;
  ContourChainEnd* c2 = c->next;
  if (edge != nullptr) {
    ExtendEnd(c, c->point->x, *edge);
    ExtendEnd(c2, c2->point->x, *edge);
  }
  if (c->point->next == nullptr)
    c->point->next = c2->point;
  else
    c2->point->next = c->point;
  if (c->partner == c2) {
    result = new SliceContour{result, c2->point};
  } else {
    c->partner->partner = c2->partner;
    c2->partner->partner = c->partner;
  }
  *here = c2->next;
  delete c;
  delete c2;
}

bool SamePoint(const ContourPoint* a, const ContourPoint* b) { return a->x == b->x && a->y == b->y; }

// b is the tip of an out-and-back spur: a, b and c on one line, c lying back towards a.
bool IsSpurTip(const ContourPoint* a, const ContourPoint* b, const ContourPoint* c) {
  const double ux = static_cast<double>(b->x) - a->x, uy = static_cast<double>(b->y) - a->y;
  const double vx = static_cast<double>(c->x) - b->x, vy = static_cast<double>(c->y) - b->y;
  return ux * vy - uy * vx == 0.0 && ux * vx + uy * vy < 0.0;
}

void GiveBackPoint(ContourPoint* p) {
  p->next = g_pointNodePool.freeList;
  g_pointNodePool.freeList = p;
}

// The points of a ring without its repeated points and zero-width spurs (where a ring touches a
// face edge-on, or two intervals meet at one depth); empty when nothing with an area is left. The
// points taken out go back to the pool.
void SimplifyRing(std::vector<ContourPoint*>& ring, std::vector<ContourPoint*>& kept) {
  kept.clear();
  for (ContourPoint* q : ring) {
    while (q != nullptr && !kept.empty()) {
      if (SamePoint(kept.back(), q)) {
        GiveBackPoint(q);
        q = nullptr;
      } else if (kept.size() >= 2 && IsSpurTip(kept[kept.size() - 2], kept.back(), q)) {
        GiveBackPoint(kept.back());
        kept.pop_back();
      } else {
        break;
      }
    }
    if (q != nullptr) kept.push_back(q);
  }
  // The same across the ring's start.
  for (bool changed = true; changed && kept.size() >= 3;) {
    const size_t n = kept.size();
    changed = true;
    if (SamePoint(kept[n - 1], kept[0]) || IsSpurTip(kept[n - 2], kept[n - 1], kept[0])) {
      GiveBackPoint(kept.back());
      kept.pop_back();
    } else if (IsSpurTip(kept[n - 1], kept[0], kept[1])) {
      GiveBackPoint(kept.front());
      kept.erase(kept.begin());
    } else {
      changed = false;
    }
  }
  double area = 0;
  for (size_t k = 0; k < kept.size(); ++k) {
    const ContourPoint* a = kept[k];
    const ContourPoint* b = kept[(k + 1) % kept.size()];
    area += static_cast<double>(a->x) * b->y - static_cast<double>(b->x) * a->y;
  }
  if (kept.size() < 3 || area == 0.0) {
    for (ContourPoint* p : kept) GiveBackPoint(p);
    kept.clear();
  }
}

}  // namespace

void SimplifyContours(SliceContour*& list) {
  std::vector<ContourPoint*> ring, kept;
  for (SliceContour** cell = &list; *cell != nullptr;) {
    SliceContour* c = *cell;
    ring.clear();
    ContourPoint* p = c->ring;
    if (p != nullptr) do {
        ring.push_back(p);
        p = p->next;
      } while (p != nullptr && p != c->ring);
    SimplifyRing(ring, kept);
    if (kept.empty()) {
      *cell = c->next;
      delete c;
      continue;
    }
    for (size_t k = 0; k < kept.size(); ++k) kept[k]->next = kept[(k + 1) % kept.size()];
    c->ring = kept[0];
    cell = &c->next;
  }
}

// ---------------------------------------------------------------------------------------------
// Point pool

ContourPoint* AllocContourPoint() {
  PointNodePool& pool = g_pointNodePool;
  if (pool.freeList == nullptr) {
    auto* block = new ContourPoint[PointNodePool::kBlockSize];
    auto** table = new ContourPoint*[static_cast<size_t>(pool.blockCount) + 1];
    for (int32_t k = 0; k < pool.blockCount; ++k) table[k] = pool.blocks[k];
    table[pool.blockCount] = block;
    delete[] pool.blocks;
    pool.blocks = table;
    ++pool.blockCount;
    for (int k = 1; k < PointNodePool::kBlockSize - 1; ++k) block[k].next = &block[k + 1];
    block[PointNodePool::kBlockSize - 1].next = nullptr;
    pool.freeList = &block[1];
    return &block[0];
  }
  ContourPoint* p = pool.freeList;
  pool.freeList = p->next;
  return p;
}

void FreeContourPointBlocks() {
  PointNodePool& pool = g_pointNodePool;
  for (int32_t k = 0; k < pool.blockCount; ++k) delete[] pool.blocks[k];
  delete[] pool.blocks;
  pool = PointNodePool();
}

uint32_t RingPointCount(const ContourPoint* ring) {
  if (ring == nullptr) return 0;
  uint32_t n = 0;
  const ContourPoint* p = ring;
  do {
    ++n;
    p = p->next;
  } while (p != nullptr && p != ring);
  return n;
}

void FreeContours(SliceContour*& list) {
  while (list != nullptr) {
    SliceContour* c = list;
    list = c->next;
    ContourPoint* p = c->ring;
    if (p != nullptr) {
      // Break the cycle, then splice the whole ring onto the free list.
      ContourPoint* last = p;
      while (last->next != nullptr && last->next != p) last = last->next;
      last->next = g_pointNodePool.freeList;
      g_pointNodePool.freeList = p;
    }
    delete c;
  }
}

// ---------------------------------------------------------------------------------------------
// Tracing

SliceContour* TraceContours(CCsgNode* scene, int32_t columnCount, bool cellEdges) {
  ContourChainEnd* active = nullptr;
  SliceContour* result = nullptr;
  for (int32_t column = 0; column < columnCount; ++column) {
    DepthCrossing* next = (scene != nullptr && column >= scene->xMin) ? CCsgNode::PixelSpans(scene, column) : nullptr;
    // With cell edges the column's points stand in the middle of its cell, and where an interval
    // begins or ends its ends reach the cell's edge.
    const float edge = static_cast<float>(column);
    const float* reach = cellEdges ? &edge : nullptr;
    const float y = cellEdges ? edge + 0.5f : edge;
    int parity = 1;
    float d = next != nullptr ? next->depth : -1.0f;
    float consumedDepth = 0.0f;
    RowSpan* consumedSource = nullptr;
    // Takes the next crossing: its depth (as raised) and source are kept, and d becomes the depth of
    // the one after it; the second crossing of a pair never lies below depth 0.
    auto consume = [&]() {
      consumedDepth = d;
      consumedSource = next->span;
      DepthCrossing* after = next->next;
      g_depthCrossingPool.GiveBack(next);
      next = after;
      parity ^= 1;
      if (next != nullptr) {
        d = next->depth;
        if (parity == 0 && d < 0.0f) d = 0.0f;
      } else {
        d = -1.0f;
      }
    };
    ContourChainEnd** here = &active;
    for (;;) {
      ContourChainEnd* c = *here;
      if (c == nullptr && next == nullptr) break;
      if (c != nullptr && c->next != nullptr && c->next->point->x > d) {
        JoinEnds(here, result, reach);
        continue;
      }
      if (next == nullptr) break;  // an end without a partner after it: nothing left to pair
      consume();
      if (c != nullptr && c->point->x > d) {
        if (c->source == consumedSource && c->sameSource != 0) {
          c->point->x = consumedDepth;
          c->point->y = y;
        } else {
          ContourPoint* p = NewPoint(consumedDepth, y);
          if (c->point->next != nullptr)
            p->next = c->point;
          else
            c->point->next = p;
          c->point = p;
          if (c->source == consumedSource) {
            c->sameSource = 1;
          } else {
            c->source = consumedSource;
            c->sameSource = 0;
          }
        }
        here = &c->next;
        continue;
      }
      if (next == nullptr) break;  // an unpaired last crossing is dropped
      ContourChainEnd* a = NewEnd(consumedDepth, reach != nullptr ? edge : y, consumedSource);
      ContourChainEnd* b = NewEnd(d, reach != nullptr ? edge : y, next->span);
      a->partner = b;
      b->partner = a;
      if (parity == 0)
        b->point->next = a->point;
      else
        a->point->next = b->point;
      if (reach != nullptr) {
        ExtendEnd(a, consumedDepth, y);
        ExtendEnd(b, d, y);
      }
      *here = a;
      a->next = b;
      b->next = c;
      consume();
      here = &b->next;
    }
    GiveBackCrossings(next);
  }
  const float lastEdge = static_cast<float>(columnCount);
  while (active != nullptr && active->next != nullptr) JoinEnds(&active, result, cellEdges ? &lastEdge : nullptr);
  if (active != nullptr) {
    // A lone end cannot close; its chain goes back to the pool.
    ContourPoint* p = active->point;
    while (p != nullptr) {
      ContourPoint* n = p->next;
      p->next = g_pointNodePool.freeList;
      g_pointNodePool.freeList = p;
      p = n;
    }
    delete active;
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// Bounds

bool SolidsBoundingBox(Vec3& min, Vec3& max, bool withJewels) {
  g_computingSolidBounds = 1;
  min = Vec3(1e30f, 1e30f, 1e30f);
  max = Vec3(-1e30f, -1e30f, -1e30f);
  CSceneObject* cursor = nullptr;
  for (CSceneObject* object = NextObject(&cursor, -1, 0); object != nullptr; object = NextObject(&cursor, -1, 0)) {
    if (object->state != kStateShown && object->state != kStatePicked) continue;
    const int kind = object->Kind();
    if ((kind != kKindPointList && kind != kKindPlaced) || object->TypeCode() == kTypeCurve) continue;
    if (!withJewels && IsJewelObject(object)) continue;
    Vec3 lo, hi;
    object->GetBoundingBox(lo, hi, kIdentityMatrix);
    min = Vec3(std::fmin(min.x, lo.x), std::fmin(min.y, lo.y), std::fmin(min.z, lo.z));
    max = Vec3(std::fmax(max.x, hi.x), std::fmax(max.y, hi.y), std::fmax(max.z, hi.z));
  }
  g_computingSolidBounds = 0;
  return min.x < max.x && min.y < max.y && min.z < max.z;
}

// ---------------------------------------------------------------------------------------------
// The slicing run

SliceGrid MakeSliceGrid(Vec3 min, Vec3 max, const SliceParameters& p) {
  Matrix4 rotation = kIdentityMatrix;
  if (p.axis == 1) {
    // A quarter turn about y: (x, y, z) -> (z, y, -x).
    min = Vec3(min.z, min.y, -max.x);
    max = Vec3(max.z, max.y, -min.x);
    rotation = Matrix4();
    rotation[8] = 1.0f;
    rotation[5] = 1.0f;
    rotation[2] = -1.0f;
  } else if (p.axis == 2) {
    // (x, y, z) -> (x, z, -y).
    min = Vec3(min.x, min.z, -max.y);
    max = Vec3(max.x, max.z, -min.y);
    rotation = Matrix4();
    rotation[0] = 1.0f;
    rotation[9] = 1.0f;
    rotation[6] = -1.0f;
  }
  const float c = p.resolution * p.modelUnitFactor;
  const float t = p.thickness * p.modelUnitFactor;
  const float k = p.outputUnitFactor / p.modelUnitFactor;
  SliceGrid grid;
  grid.rowOrigin = std::trunc(-min.z * p.scaleZ / t);
  Matrix4 g;
  g[4] = p.scaleY / c;
  // Column k samples the middle of its cell, y = min y + (k + 0.5) c, so that no column grazes the
  // faces on the box's edges; the traced rings reach the cells' edges again.
  g[12] = -min.y * p.scaleY / c - 0.5f;
  g[9] = p.scaleZ / t;
  g[13] = grid.rowOrigin;
  g[2] = p.scaleX / c;
  g[14] = -min.x * p.scaleX / c;
  grid.matrix = p.axis == 1 || p.axis == 2 ? MultiplyMatrix4(rotation, g) : g;
  if (p.xyOffset != 0) {
    grid.offsetX = grid.offsetY = 2000.0f;
  } else {
    grid.offsetX = min.x * p.scaleX / c;
    grid.offsetY = min.y * p.scaleY / c;
  }
  grid.offsetZ = p.startAtZero != 0 ? 0.0f : -grid.rowOrigin;
  // The counts, and the grid coordinates of the box's corners, are checked before they are taken as
  // 32-bit counts: past kMaxSliceGridCells the float grid coordinates no longer tell neighbouring
  // cells apart (and far past it the counts overflow). A box that is not finite fails the same test.
  const float counts[3] = {std::ceil(std::fabs(max.x - min.x) * p.scaleX / c),
                           std::ceil(std::fabs(max.y - min.y) * p.scaleY / c),
                           std::ceil(std::fabs(max.z - min.z) * p.scaleZ / t)};
  const float corners[6] = {min.x * p.scaleX / c, max.x * p.scaleX / c, min.y * p.scaleY / c,
                            max.y * p.scaleY / c, min.z * p.scaleZ / t, max.z * p.scaleZ / t};
  grid.fits = true;
  for (float n : counts) grid.fits = grid.fits && n <= kMaxSliceGridCells;
  for (float v : corners) grid.fits = grid.fits && std::fabs(v) <= kMaxSliceGridCells;
  if (!grid.fits) return grid;
  grid.depthCells = static_cast<int32_t>(counts[0]);
  grid.columns = static_cast<int32_t>(counts[1]);
  grid.rows = static_cast<int32_t>(counts[2]);
  grid.outputScaleX = c * k;
  grid.outputScaleY = c * k;
  grid.outputScaleZ = t * k;
  return grid;
}

int SliceSceneIntoFile(CCsgNode* scene, std::FILE* file, const SliceGrid& grid, const SliceParameters& p) {
  const float sx = grid.outputScaleX, sy = grid.outputScaleY, sz = grid.outputScaleZ;
  g_rasterWindow = {grid.rows - 1, 0, grid.columns - 1, 0};
  ResetSlcWriter();
  g_slcWriter.offsetX = grid.offsetX;
  g_slcWriter.offsetY = grid.offsetY;
  g_slcWriter.offsetZ = grid.offsetZ;
  g_slcWriter.counting = p.startAtZero == 0;
  g_slcWriter.gridMinX = grid.offsetX * sx;
  g_slcWriter.gridMaxX = (static_cast<float>(grid.depthCells) + grid.offsetX) * sx;
  g_slcWriter.gridMinY = grid.offsetY * sy;
  g_slcWriter.gridMaxY = (static_cast<float>(grid.columns) + grid.offsetY) * sy;
  const float minZ = grid.offsetZ * sz;
  const float maxZ = (static_cast<float>(grid.rows) + grid.offsetZ) * sz;
  WriteSlcHeader(file, p.unit, g_slcWriter.gridMinX, g_slcWriter.gridMaxX, g_slcWriter.gridMinY,
                 g_slcWriter.gridMaxY, minZ, maxZ, sz);
  int result = 0;
  {
    // The surfaces are tessellated first, a step each, with the window up (a design at fine levels
    // spends most of its run there), then the rows are cut.
    CProgress progress(grid.rows + CountSceneSurfaces(scene), 10126, 1);
    progress.Dialog().PumpMessages();
    if (!TessellateSceneSurfaces(scene, [&] { return progress.Step(); })) result = -1;
    for (int32_t row = 0; result == 0 && row < grid.rows; ++row) {
      SliceContour* contours = nullptr;
      if (scene != nullptr && row >= scene->firstRow) {
        CCsgNode::AdvanceScanline(scene, row);
        contours = TraceContours(scene, grid.columns, true);
        SimplifyContours(contours);
      }
      WriteSlcLayer(contours, file, sx, sy, sz);
      FreeContours(contours);
      if (progress.Step()) {
        result = -1;
        break;
      }
    }
    WriteSlcTermination(file, sz);
    SlcWriter& w = g_slcWriter;
    float x0 = w.gridMinX, x1 = w.gridMaxX, y0 = w.gridMinY, y1 = w.gridMaxY;
    if (w.minX <= w.maxX) {
      x0 = w.minX - sx;
      x1 = w.maxX + sx;
      y0 = w.minY - sy;
      y1 = w.maxY + sy;
    }
    std::fflush(file);
    std::fseek(file, 0, SEEK_SET);
    WriteSlcHeader(file, p.unit, x0, x1, y0, y1, minZ, maxZ, sz);
    std::fflush(file);
  }
  return result;
}

int SliceToSlcFile(const std::string& path, const SliceParameters& p) {
  if (!(p.thickness >= 0.00001f)) return -1;
  Vec3 min, max;
  if (!SolidsBoundingBox(min, max)) return -1;
  const SliceGrid grid = MakeSliceGrid(min, max, p);
  if (!grid.fits) return kSliceGridTooLarge;
  // The slices go to a file beside the target that takes its place only once it is written and
  // closed, so a failed run keeps the earlier file. A cancelled run still leaves a whole file.
  ReplacementFile replacement(path);
  std::FILE* file = replacement.IsOpen() ? std::fopen(replacement.TemporaryPath().c_str(), "wb+") : nullptr;
  if (file == nullptr) return kSliceCannotWrite;
  g_spanShadingMode = 2;
  g_rasterWindow = {grid.rows - 1, 0, grid.columns - 1, 0};
  CCsgNode* scene = BuildRenderScene(grid.matrix, false);
  const int result = SliceSceneIntoFile(scene, file, grid, p);
  ReleaseRenderScene(scene);
  FreeContourPointBlocks();
  // A failed write leaves the stream's error flag set.
  const bool written = std::fflush(file) == 0 && std::ferror(file) == 0;
  if (!FinishTemporaryFile(file, written, replacement)) return kSliceCannotWrite;
  return result;
}

int SliceToSlcFile(const std::string& path, int unit, float thickness, float resolution, float scaleX, float scaleY,
                   float scaleZ, float modelUnitFactor, float outputUnitFactor, int xyOffset, int startAtZero,
                   int axis) {
  SliceParameters p;
  p.unit = unit;
  p.thickness = thickness;
  p.resolution = resolution;
  p.scaleX = scaleX;
  p.scaleY = scaleY;
  p.scaleZ = scaleZ;
  p.modelUnitFactor = modelUnitFactor;
  p.outputUnitFactor = outputUnitFactor;
  p.xyOffset = xyOffset;
  p.startAtZero = startAtZero;
  p.axis = axis;
  return SliceToSlcFile(path, p);
}

void SliceToStlFile(const std::string& stlPath, float thickness, float resolution) {
  const std::string folder = PrivateTempDirectory();
  if (folder.empty()) return;  // never beside the root folder
  const std::string slice = folder + "/orvanite.slc";
  const int result = SliceToSlcFile(slice, 0, thickness, resolution, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0, 0, 0);
  if (result == 0) ConvertSlcToMesh(slice, stlPath, 1, 1, 0);
  if (result == kSliceGridTooLarge) ShowMessage(SliceGridTooLargeMessage());
}

std::string SliceGridTooLargeMessage() {
  return "The solids reach too far to be cut into slices of this thickness and resolution; no file was written.";
}
