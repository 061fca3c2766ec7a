// The frame of a view: which world axis the view shows across, up and in depth, and whether each
// points along its screen direction. Tools convert between world points and the view-signed
// coordinates that dialogs and commands use (x to the right, y up as the user sees them) through it.
#pragma once

#include "kernel/vector_math.h"

struct ViewFrame {
  int horizontal = 0;  // world axis shown from left to right (or right to left: horizontalSign -1)
  int vertical = 1;
  int depth = 2;
  int horizontalSign = 1;
  int verticalSign = 1;
  int depthSign = 1;

  // The current view's frame (ViewAxes' rule; without a camera, the draw layer's model matrix).
  static ViewFrame OfCurrentView();
  // The frame of a world-to-view matrix.
  static ViewFrame Of(const Matrix4& worldToView);

  // The point's in-view coordinates with the view's signs: (sh p[h], sv p[v], sd p[d]).
  Vec3 ToViewSigned(Vec3 world) const {
    return Vec3(static_cast<float>(horizontalSign) * PointAxis(world, horizontal),
                static_cast<float>(verticalSign) * PointAxis(world, vertical),
                static_cast<float>(depthSign) * PointAxis(world, depth));
  }
  // The view-signed pair (x across, y up) written into a world point; its depth stays as in `base`.
  Vec3 FromViewSigned(float x, float y, Vec3 base) const {
    PointAxis(base, horizontal) = static_cast<float>(horizontalSign) * x;
    PointAxis(base, vertical) = static_cast<float>(verticalSign) * y;
    return base;
  }
  // The point moved by dh along the horizontal and dv along the vertical world axis (unsigned).
  Vec3 Offset(Vec3 p, float dh, float dv) const {
    PointAxis(p, horizontal) += dh;
    PointAxis(p, vertical) += dv;
    return p;
  }
};
