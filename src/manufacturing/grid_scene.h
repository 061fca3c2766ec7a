// What the samplers on the span-CSG engine share: the scene of the visible solids built from a matrix
// that maps model space to (column, row, depth) grid units in geometry-only mode, with the raster
// window set to the grid, walked row by row in increasing order.
#pragma once

#include <cstdint>

#include "kernel/vector_math.h"
#include "render/span_csg.h"

class CGridScene {
 public:
  // Without `withJewels` the scene holds the metal alone (see BuildRenderScene).
  CGridScene(const Matrix4& matrix, int32_t columns, int32_t rows, bool withJewels = true);
  ~CGridScene();
  CGridScene(const CGridScene&) = delete;
  CGridScene& operator=(const CGridScene&) = delete;

  // Brings the scene to the row; false when the row holds nothing (no scene, or before its first row).
  bool AdvanceTo(int32_t row);
  // After AdvanceTo: visit(column, crossings) for every column of the row at or after the scene's
  // first one, crossings in decreasing depth (possibly none); the records go back to the pool after.
  template <typename Visit>
  void VisitColumns(Visit visit) {
    for (int32_t column = root_->xMin < 0 ? 0 : root_->xMin; column < columns_; ++column) {
      DepthCrossing* list = CCsgNode::PixelSpans(root_, column);
      visit(column, static_cast<const DepthCrossing*>(list));
      g_depthCrossingPool.GiveBackList(list);
    }
  }
  CCsgNode* Root() const { return root_; }

 private:
  CCsgNode* root_ = nullptr;
  int32_t columns_ = 0;
};

// The size in bytes of `count` cells of `bytesPerCell`, or 0 when it passes the samplers' bound
// (the product is worked in 64 bits; a count that is not a positive finite number gives 0 too).
uint64_t GridBytes(double count, uint64_t bytesPerCell);
