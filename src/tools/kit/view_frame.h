// The frame of a view: which world axis the view shows across, up and in depth, and whether each
// points along its screen direction. Tools convert between world points and the view-signed
// coordinates that dialogs and commands use (x to the right, y up as the user sees them) through it,
// and so do the steps that dialogs take in the view's terms (a move, a turn, a scale per axis).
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

  // The world axis the view shows across (which 0), up (1) or in depth (anything else), and its sign.
  int Axis(int which) const { return which == 0 ? horizontal : which == 1 ? vertical : depth; }
  int Sign(int which) const { return which == 0 ? horizontalSign : which == 1 ? verticalSign : depthSign; }

  // The point's in-view coordinates with the view's signs: (sh p[h], sv p[v], sd p[d]).
  Vec3 ToViewSigned(Vec3 world) const {
    return Vec3(static_cast<float>(horizontalSign) * PointAxis(world, horizontal),
                static_cast<float>(verticalSign) * PointAxis(world, vertical),
                static_cast<float>(depthSign) * PointAxis(world, depth));
  }
  // The view-signed coordinates (x across, y up, z in depth) as a world point: ToViewSigned undone.
  Vec3 FromViewSigned(Vec3 viewSigned) const {
    Vec3 world;
    PointAxis(world, horizontal) = static_cast<float>(horizontalSign) * viewSigned.x;
    PointAxis(world, vertical) = static_cast<float>(verticalSign) * viewSigned.y;
    PointAxis(world, depth) = static_cast<float>(depthSign) * viewSigned.z;
    return world;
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

  // The move by a view-signed vector as a world step.
  Matrix4 MoveStep(Vec3 viewSigned) const { return TranslationMatrix(FromViewSigned(viewSigned)); }
  // A step written in view-signed coordinates (row 3 its move) as the same step on world points, so
  // that a point taken to the view, stepped there and taken back lands where the world step puts it.
  // Only the upper 3 x 4 part is carried; the last column stays (0, 0, 0, 1).
  Matrix4 StepToWorld(const Matrix4& viewStep) const;
  // StepToWorld undone: a world step in view-signed coordinates.
  Matrix4 StepToView(const Matrix4& worldStep) const;
  // The turn by `radians` about the world axis the view shows as `which` (see Axis), the angle
  // taken the way that axis points on the screen.
  Matrix4 AxisRotation(int which, double radians) const {
    return AxisRotationMatrix(radians * Sign(which), Axis(which));
  }
};
