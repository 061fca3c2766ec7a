#include "tools/kit/view_frame.h"

#include "view/current_view.h"

ViewFrame ViewFrame::OfCurrentView() {
  ViewFrame f;
  f.horizontal = ViewAxes(0, &f.horizontalSign);
  f.vertical = ViewAxes(1, &f.verticalSign);
  f.depth = ViewAxes(2, &f.depthSign);
  return f;
}

ViewFrame ViewFrame::Of(const Matrix4& worldToView) {
  ViewFrame f;
  f.horizontal = ViewAxesOf(worldToView, 0, &f.horizontalSign);
  f.vertical = ViewAxesOf(worldToView, 1, &f.verticalSign);
  f.depth = ViewAxesOf(worldToView, 2, &f.depthSign);
  return f;
}

// The view's axes form a signed permutation: world axis Axis(i) = Sign(i) x view axis i. A step's
// entries move with the axes of their row and column and take the product of the two signs.
Matrix4 ViewFrame::StepToWorld(const Matrix4& viewStep) const {
  Matrix4 world;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j)
      world[4 * Axis(i) + Axis(j)] = static_cast<float>(Sign(i) * Sign(j)) * viewStep[4 * i + j];
    world[12 + Axis(i)] = static_cast<float>(Sign(i)) * viewStep[12 + i];
  }
  return world;
}

Matrix4 ViewFrame::StepToView(const Matrix4& worldStep) const {
  Matrix4 view;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j)
      view[4 * i + j] = static_cast<float>(Sign(i) * Sign(j)) * worldStep[4 * Axis(i) + Axis(j)];
    view[12 + i] = static_cast<float>(Sign(i)) * worldStep[12 + Axis(i)];
  }
  return view;
}
