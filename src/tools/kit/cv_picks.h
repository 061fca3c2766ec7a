// The picked flags of control points (CVs), kept per point by curves, surfaces and facet meshes:
// toggling or marking the CVs inside a screen rectangle or lasso, and clearing them. Objects whose CVs
// take part are the point-list objects with their CVs shown; a Boolean object passes each routine on
// to its children that are shown or picked (of a subtraction whose subtractors are hidden, only its
// body). Besides, the point of a control polygon under the cursor, which the curve input, the curve
// edits and the rails take up.
#pragma once

#include <vector>

#include "kernel/vector_math.h"

class CSceneObject;

// A closed lasso (count points of x, y and an unread third value) and its box, made ready for testing
// many whole pixels: each pixel row keeps, sorted, where the edges that cross it stop counting, so a
// pixel's test is a search of its row in place of a walk round every edge. A row is made the first
// time a pixel of it is tested. Answers as PointInPickLasso does, pixel for pixel.
class PickLasso {
 public:
  PickLasso(int count, const float* points, int left, int top, int right, int bottom);
  // 1 when the pixel lies inside the lasso (even-odd rule) and its box, else 0.
  int Contains(int x, int y);

 private:
  const std::vector<float>& Row(int y);

  int count_;
  const float* points_;
  int left_, top_, right_, bottom_;
  std::vector<std::vector<float>> rows_;  // by pixel row from the box's top, when the box is not too tall
  std::vector<char> made_;
};

// Clears the picked flags of the object's control points when they are shown. With `record` (and a
// camera current) the points' picks are first kept for undo; without it, `keep` non-zero leaves them.
void ClearCvPicks(CSceneObject* object, int record, int keep);

// The CVs that the matrix projects into the rectangle (inclusive) are toggled (toggle 1; the picks
// are kept for undo first while a camera is current) or drawn as markers (toggle 0).
void PickCvsInRect(CSceneObject* object, int left, int top, int right, int bottom, const Matrix4& matrix, int layer,
                   int toggle);
// The same for the CVs inside the lasso; with toggle 0 it does nothing.
void PickCvsInLasso(CSceneObject* object, PickLasso& lasso, const Matrix4& matrix, int layer, int toggle);
// 1 when the pixel lies inside the closed lasso (even-odd rule) and its box, else 0.
int PointInPickLasso(int x, int y, int count, const float* points, int left, int top, int right, int bottom);
// One CV as a point marker in the pen of its object (picked or the layer's colour).
void DrawCvMarker(float x, float y, float z, int picked, int layer);

// The lowest index of the points that the current view shows within the pick aperture (5 pixels,
// which it leaves set) of the pixel; -1 when none.
int FindCurvePointAt(const Vec3* points, int count, int x, int y);
