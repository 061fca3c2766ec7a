// The orientations of a view, its zooms and the navigation commands of the View menu and toolbars.
#include <algorithm>
#include <cmath>

#include "app/settings.h"
#include "platform/framework.h"
#include "platform/program_state.h"
#include "view/draw_context.h"
#include "view/orva_view.h"

// Turns menu and toolbar commands into changes of a view's orientation, offset, zoom or render
// mode, mostly through small On... handlers that pass fixed arguments to one shared worker. The
// workers change worldToView, zoomScale or renderMode, and nearly all of them finish with Redraw.
// g_saved3DMatrix and g_navigationStep are shared by all views: the first carries the last free 3D
// matrix from one orientation switch to a later one, the second scales the pan, zoom and rotation
// steps.
Matrix4 g_saved3DMatrix;
float g_navigationStep = 1.0f;

namespace {

// The rotation of a standard orientation (0 to 6) with no translation.
Matrix4 StandardAxes(int orientation) {
  // Of each table row, the first three numbers pick a world axis for screen x, y and depth, and
  // the last three give its sign. The index is not checked, so callers must pass 0 to 6.
  Matrix4 m;
  for (int k = 0; k < 16; ++k) m[k] = 0;
  const int* row = kStandardViewAxes[orientation];
  m[4 * row[0]] = static_cast<float>(row[3]);
  m[4 * row[1] + 1] = static_cast<float>(row[4]);
  m[4 * row[2] + 2] = static_cast<float>(row[5]);
  m[15] = 1.0f;
  return m;
}

void ResetNavigationSettings() {
  g_saved3DMatrix = StandardAxes(1);
  g_navigationStep = 1.0f;
}

[[maybe_unused]] const bool kNavigationSettingsResetRegistered =
    RegisterStateReset(StateLayer::kView, ResetNavigationSettings);
// The saved matrix starts as the front rotation before any view exists.
[[maybe_unused]] const bool kSaved3DMatrixStarted = (g_saved3DMatrix = StandardAxes(1), true);

// The axis family of an orientation: 0 front and back, 1 right and left, 2 top and bottom.
int AxisFamily(int orientation) { return (orientation - 1) % 3; }

// How many steps a held repeat button asks for, at most `cap`.
int StepCount(int cap) {
  // The cap is applied while the value is still a float, so a huge step cannot overflow the cast;
  // the negated test also turns NaN into 0. With a cap of 10, 3.7 gives 3 and 50 gives 10.
  const float steps = std::trunc(g_navigationStep);
  if (!(steps >= 0.0f)) return 0;
  return static_cast<int>(std::min(steps, static_cast<float>(cap)));
}

// A count of 0 gives 1, which leaves the zoom as it is.
float IntegerPower(float base, int n) {
  float r = 1.0f;
  for (int i = 0; i < n; ++i) r *= base;
  return r;
}

}  // namespace

// Leaves the orientation number alone and does not draw; the caller does both where needed.
void COrvaView::SetStandardView(int value) {
  if (value < 0 || value > 6) return;
  const int* row = kStandardViewAxes[value];
  SetAxes(row[0], row[1], row[2], row[3], row[4], row[5]);
  zoomScale = 1.0f;
  ScaleZoom(1.0f);
}

void COrvaView::SetViewOrientation(int wanted, int maximise) {
  ChildFrame* frame = GetParentFrame();
  MainFrame* main = frame ? frame->GetMainFrame() : nullptr;
  if (orientation == wanted) {
    if (maximise && main) main->MDIMaximize(frame);
    return;
  }
  // Only a maximising switch to 3D brings the saved matrix back. Without maximise, the view turns
  // free with its present matrix. Leaving 3D saves the matrix for the next return.
  if (wanted == 0 && maximise) {
    worldToView = g_saved3DMatrix;
  } else if (orientation == 0) {
    g_saved3DMatrix = worldToView;
  }
  Matrix4 m = worldToView;
  if (wanted >= 1 && wanted <= 6) {
    const Matrix4 axes = StandardAxes(wanted);
    // Stops at 10 to replace the rotation but keep the offset in 12 to 14.
    for (int k = 0; k <= 10; ++k) m[k] = axes[k];
  }
  // Offsets are reordered only between two axis views. From family 1 to 2, (1, 2, 3) becomes (3,
  // 1, 2), and the way back restores (1, 2, 3). Within one family, as from front to back, they
  // stay put.
  if (orientation >= 1 && orientation <= 6 && wanted >= 1 && wanted <= 6) {
    const float t0 = m[12], t1 = m[13], t2 = m[14];
    const int from = AxisFamily(orientation);
    const int to = AxisFamily(wanted);
    // The offset along each world axis stays with that axis.
    if ((from == 0 && to == 1) || (from == 1 && to == 0)) {
      m[12] = t2, m[13] = t1, m[14] = t0;
    } else if ((from == 0 && to == 2) || (from == 2 && to == 0)) {
      m[12] = t0, m[13] = t2, m[14] = t1;
    } else if (from == 1 && to == 2) {
      m[12] = t2, m[13] = t0, m[14] = t1;
    } else if (from == 2 && to == 1) {
      m[12] = t1, m[13] = t2, m[14] = t0;
    }
  }
  worldToView = m;
  orientation = wanted;
  UpdateCaption();
  // Without maximise nothing is drawn here, so the caller has to redraw.
  if (!maximise) return;
  if (frame && frame->IsMaximized()) {
    Redraw();
  } else if (main) {
    main->MDIMaximize(frame);
  }
}

// x and y are the middle of the box. Only its half width sets the zoom: 100 in a viewport 800 wide
// gives a factor of 4, and 0 pans without zooming.
void COrvaView::ZoomToScreenBox(int x, int y, int halfWidth, int) {
  const int cx = viewport[0] + viewport[2] / 2;
  const int cy = viewport[1] + viewport[3] / 2;
  ApplyProjection();
  SetModelMatrix(kIdentityMatrix);
  const Matrix4 inverse = GetInverseComposedMatrix();
  Pan(static_cast<float>(cx - x) * zoomScale * inverse[0], static_cast<float>(cy - y) * zoomScale * inverse[5], 0.0f);
  if (halfWidth != 0) ScaleZoom(static_cast<float>(viewport[2] / 2) / static_cast<float>(halfWidth));
  Redraw();
}

void COrvaView::ZoomToFitBox(Vec3 min, Vec3 max) {
  const Vec3 c = DivideVec3(AddVec3(min, max), 2.0f);
  const Vec3 half = SubtractVec3(max, c);
  float r = std::max({half.x, half.y, half.z});
  // A box of one point, or one with no size that can be measured (not a number, infinite), fits at
  // the view's own size: the zoom stays finite and positive.
  if (!(r >= 0.001f) || !std::isfinite(r)) r = fitSize;
  // The largest half extent decides: a box from (0, 0, 0) to (4, 2, 2) has r = 2, so a fitSize of
  // 10 gives a zoom of 5.
  zoomScale = fitSize / r;
  ScaleZoom(1.0f);
  Matrix4 rotation = worldToView;
  rotation[12] = rotation[13] = rotation[14] = 0.0f;
  // Rotating the negated centre gives the offset that brings the box's centre to the view's
  // origin. If it is not finite, the old offset stays.
  Vec3 centre = TransformPoint(NegateVec3(c), rotation);
  if (std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(centre.z)) {
    worldToView[12] = centre.x;
    worldToView[13] = centre.y;
    worldToView[14] = centre.z;
  }
  Redraw();
}

void ZoomCameraToScreenBox(CViewCamera* camera, int x, int y, int halfWidth, int halfHeight) {
  // A null camera, or one that is not a COrvaView, is ignored.
  if (auto* view = dynamic_cast<COrvaView*>(camera)) view->ZoomToScreenBox(x, y, halfWidth, halfHeight);
}

void FitCameraToBox(CViewCamera* camera, Vec3 min, Vec3 max) {
  if (auto* view = dynamic_cast<COrvaView*>(camera)) view->ZoomToFitBox(min, max);
}

void COrvaView::SetRenderModeCommand(int mode) {
  if (renderMode == mode) return;
  renderMode = mode;
  Redraw();
}

// Keeps the matrix, so the picture does not jump, and leaves g_saved3DMatrix untouched.
void COrvaView::BecomeFreeView() {
  orientation = 0;
  UpdateCaption();
}

// On an axis view the first step only frees the view, without turning or redrawing; the next one
// rotates.
void COrvaView::RotationStep(int sign, int axis) {
  if (orientation >= 1 && orientation <= 6) {
    BecomeFreeView();
    return;
  }
  Rotate(static_cast<float>(StepCount(10)) * rotateStep * static_cast<float>(sign), axis);
  Redraw();
}

void COrvaView::OnQuickWireFrame() { SetRenderModeCommand(10); }
void COrvaView::OnNormalWireFrame() { SetRenderModeCommand(0); }
void COrvaView::OnMeshWireFrame() { SetRenderModeCommand(20); }
void COrvaView::OnFastShading() { SetRenderModeCommand(100); }
void COrvaView::OnShadingInColor() { SetRenderModeCommand(300); }
void COrvaView::OnRendering() { SetRenderModeCommand(400); }

void COrvaView::On3DView() { SetViewOrientation(0, 1); }
void COrvaView::OnFrontView() { SetViewOrientation(1, 1); }
void COrvaView::OnRightView() { SetViewOrientation(2, 1); }
void COrvaView::OnTopView() { SetViewOrientation(3, 1); }
void COrvaView::OnBackView() { SetViewOrientation(4, 1); }
void COrvaView::OnLeftView() { SetViewOrientation(5, 1); }
void COrvaView::OnBottomView() { SetViewOrientation(6, 1); }

void COrvaView::TileTwoViews(int command) { ArrangeViews(command); }
void COrvaView::OnFourViews() { ArrangeViews(3300); }
void COrvaView::OnFourBackViews() { ArrangeViews(3301); }

void COrvaView::PanStep(int dx, int dy) {
  // Pans use the fractional step with no cap, unlike zooms and rotations, which count whole steps.
  const float s = g_navigationStep * panStep;
  Pan(static_cast<float>(dx) * s, static_cast<float>(dy) * s, 0.0f);
  Redraw();
}
void COrvaView::OnPanUp() { PanStep(0, 1); }
void COrvaView::OnPanDown() { PanStep(0, -1); }
void COrvaView::OnPanLeft() { PanStep(-1, 0); }
void COrvaView::OnPanRight() { PanStep(1, 0); }

void COrvaView::OnZoomIn() {
  ScaleZoom(IntegerPower(zoomStep, StepCount(16)));
  Redraw();
}

void COrvaView::OnZoomOut() {
  // The reciprocal of the zoom-in factor, so equal step counts cancel out apart from rounding.
  ScaleZoom(1.0f / IntegerPower(zoomStep, StepCount(16)));
  Redraw();
}

void COrvaView::OnZoomOneToOne() {
  zoomScale = g_settings.ZoomFactor;
  ScaleZoom(1.0f);
  Redraw();
}

void COrvaView::OnFlipUp() { RotationStep(-1, 0); }
void COrvaView::OnFlipDown() { RotationStep(1, 0); }
void COrvaView::OnFlipLeft() { RotationStep(-1, 1); }
void COrvaView::OnFlipRight() { RotationStep(1, 1); }
void COrvaView::OnRollLeft() { RotationStep(1, 2); }
void COrvaView::OnRollRight() { RotationStep(-1, 2); }

void COrvaView::OnResetView() {
  SetStandardView(orientation);
  // Marks the whole viewport, since the reset can move everything in the picture.
  AddDirtyRect(viewport[0], viewport[1], viewport[0] + viewport[2], viewport[1] + viewport[3]);
  Redraw();
}

void COrvaView::OnNewViewSameOrientation() {
  // Set before the request is queued, so the source is already in place when the request is
  // handled.
  g_newViewSource = this;
  QueueNewView(orientation);
}
