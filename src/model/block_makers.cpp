/*
 * Builds new blocks and puts them in the model, either from the picked curves or from contours
 * passed in as arrays. Both routes copy the contours into arrays the block owns, add it through
 * AddNewBlock, set its ends, radius, thickness and axes, and finish with BuildGeometry, which
 * needs all of those in place. From picked curves, deletion comes first and the contours are then
 * read back from the deleted objects; only that route calls RedrawAllViews itself.
 */
#include "model/block_makers.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "model/block_object.h"
#include "model/curve_object.h"
#include "model/object_list.h"
#include "model/scene_model.h"
#include "view/current_view.h"

namespace {

// Adds the block picked on the current layer; false (and the block destroyed) without a current
// model to record it in.
bool AddNewBlock(CBlockObject* block) { return AddNewObject(std::unique_ptr<CBlockObject>(block)) != nullptr; }

void SetParameters(CBlockObject& block, int32_t frontEnd, int32_t backEnd, float edgeRadius, float thickness,
                   int32_t horizontalAxis, int32_t verticalAxis, int32_t depthAxis) {
  block.frontEnd = frontEnd;
  block.backEnd = backEnd;
  block.edgeRadius = edgeRadius;
  block.thickness = thickness;
  block.horizontalAxis = horizontalAxis;
  block.verticalAxis = verticalAxis;
  block.depthAxis = depthAxis;
}

}  // namespace

CBlockObject* CreateBlockFromCurves(int32_t frontEnd, int32_t backEnd, float edgeRadius, float thickness,
                                    int32_t horizontalAxis, int32_t verticalAxis, int32_t depthAxis) {
  // Has to come before the loop below: run after it, this would age the new deletions too, and the
  // later search for a state of exactly -1 would miss them.
  AgeDeletedObjects();
  int contours = 0;
  for (CCurveObject* curve : PickedObjectsOf<CCurveObject>(kTypeCurve)) {
    RecordUndo(curve, kUndoSavedCopy);
    curve->state = -1;
    // Picked curves of 5, 2 and 4 points are all deleted but give 2 contours, and the block gets
    // sizes 5 and 4 with 9 points.
    if (curve->pointCount() > 2) ++contours;
  }
  if (contours == 0) return nullptr;

  // The curves deleted just now, in list order (older deletions have aged below -1).
  std::vector<int32_t> sizes;
  std::vector<int32_t> levels;
  std::vector<Vec3> points;
  CSceneObject* cursor = nullptr;
  while (CSceneObject* object = NextObject(&cursor, -1, 0)) {
    CCurveObject* curve = dynamic_cast<CCurveObject*>(object);
    if (object->state != -1 || !curve || curve->pointCount() <= 2) continue;
    sizes.push_back(curve->pointCount());
    levels.push_back(curve->level);
    points.insert(points.end(), curve->points.begin(), curve->points.end());
  }

  CBlockObject* block = new CBlockObject();
  // AddNewBlock takes ownership, so after a failure the pointer is dead and must not be used.
  if (!AddNewBlock(block)) return nullptr;
  size_t n = sizes.size();
  block->contourCount = static_cast<int32_t>(n);
  block->contourSizes = new int32_t[n];
  block->contourLevels = new int32_t[n];
  std::copy(sizes.begin(), sizes.end(), block->contourSizes);
  std::copy(levels.begin(), levels.end(), block->contourLevels);
  block->contourPoints = new Vec3[points.size()];
  std::copy(points.begin(), points.end(), block->contourPoints);
  SetParameters(*block, frontEnd, backEnd, edgeRadius, thickness, horizontalAxis, verticalAxis, depthAxis);
  BuildGeometry(*block);
  RedrawAllViews();
  return block;
}

CBlockObject* CreateTextBlock(int32_t count, const int32_t* sizes, const int32_t* levels, const Vec3* const* points,
                              int32_t frontEnd, int32_t backEnd, float edgeRadius, float thickness,
                              int32_t horizontalAxis, int32_t verticalAxis, int32_t depthAxis) {
  // The horizontal axis is checked here because PointAxis uses it below, before BuildGeometry gets
  // to check the axes.
  if (count < 0 || horizontalAxis < 0 || horizontalAxis > 2) return nullptr;
  CBlockObject* block = new CBlockObject();
  size_t n = static_cast<size_t>(count);
  int64_t total = 0;
  for (size_t k = 0; k < n; ++k) total += std::max(sizes[k], 0);
  block->contourCount = count;
  block->contourSizes = n ? new int32_t[n] : nullptr;
  block->contourLevels = n ? new int32_t[n] : nullptr;
  block->contourPoints = total ? new Vec3[static_cast<size_t>(total)] : nullptr;
  float smallest = 0.0f;
  float largest = 0.0f;
  // Without this flag the starting zeros would count as coordinates: points from 3 to 7 would give
  // a smallest of 0.
  bool any = false;
  Vec3* out = block->contourPoints;
  for (size_t k = 0; k < n; ++k) {
    block->contourSizes[k] = std::max(sizes[k], 0);
    block->contourLevels[k] = levels[k];
    for (int i = 0; i < block->contourSizes[k]; ++i) {
      float c = PointAxis(points[k][i], horizontalAxis);
      if (!any || c < smallest) smallest = c;
      if (!any || c > largest) largest = c;
      any = true;
      *out++ = points[k][i];
    }
  }
  if (!AddNewBlock(block)) return nullptr;
  SetParameters(*block, frontEnd, backEnd, edgeRadius, thickness, horizontalAxis, verticalAxis, depthAxis);
  // Centred on the block's frame along the horizontal axis; the placement puts it back.
  float centre = (smallest + largest) / 2.0f;
  // With points from 2 to 10 the centre is 6: they become -4 to 4 and the move carries +6.
  for (int64_t i = 0; i < total; ++i) PointAxis(block->contourPoints[i], horizontalAxis) -= centre;
  Matrix4 move = kIdentityMatrix;
  move[12 + horizontalAxis] = centre;
  block->Transform(move, 1);
  BuildGeometry(*block);
  return block;
}
