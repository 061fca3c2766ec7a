#include "view/view_renderer.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/layer_table.h"
#include "app/settings.h"
#include "app/shell.h"
#include "model/object_list.h"
#include "model/scene_object.h"
#include "render/software_renderer.h"
#include "view/background_image.h"
#include "view/current_view.h"
#include "view/draw_context.h"
#include "view/opengl_shading.h"
#include "view/orva_view.h"
#include "view/view_camera.h"

namespace {

bool UserIsInteracting() { return g_drawContext.dragging != 0 || PollUserAbort(); }

// A grid or axis line between two values of the screen's horizontal (a) and vertical (b) world axes
// on the plane where the depth axis c is 0.
void DrawAxisPlaneLine(int a, int b, float a0, float b0, float a1, float b1) {
  float p[3] = {0, 0, 0};
  float q[3] = {0, 0, 0};
  p[a] = a0;
  p[b] = b0;
  q[a] = a1;
  q[b] = b1;
  BeginPrimitive(1);
  AddVertex(Vec3(p[0], p[1], p[2]));
  AddVertex(Vec3(q[0], q[1], q[2]));
  EndPrimitive();
}

// The lines at every multiple of s from lo to hi (both multiples of 10 s), counted by an integer
// index: adding s to a running value stops moving it far from the origin, and the sum would drift
// off the multiples of s.
//
// A view zoomed out by a wheel step far beyond the bounds can span more model units than a float
// holds, or so many lines that drawing them would never end: such a grid is left out.
constexpr double kMostGridLines = 1e6;

template <typename DrawLine>
void ForEachGridValue(float lo, float hi, float s, DrawLine&& draw) {
  if (!std::isfinite(lo) || !std::isfinite(hi)) return;
  const double first = std::round(static_cast<double>(lo) / s);
  const double last = std::floor(static_cast<double>(hi) / s + 1e-4);
  if (last - first > kMostGridLines) return;
  for (double k = first; k <= last; k += 1.0) draw(static_cast<float>(k * s));
}

// Widens a range to whole blocks of ten grid lines (truncated towards zero as the blocks are counted).
void WidenToBlocks(float& lo, float& hi, float g) {
  lo = std::trunc(lo / g - 1.0f) * g;
  hi = std::trunc(hi / g + 1.0f) * g;
}

// The off-screen bitmap of the view, sized to the viewport.
Canvas* OffscreenCanvas(COrvaView* view, const CViewCamera& cam) {
  if (!view->offscreen) view->offscreen = std::make_unique<Canvas>();
  Canvas* canvas = view->offscreen.get();
  if (canvas->Width() != cam.viewport[2] || canvas->Height() != cam.viewport[3])
    canvas->Resize(cam.viewport[2], cam.viewport[3]);
  return canvas;
}

}  // namespace

void DrawGridAndAxes(float s) {
  const int a = ViewAxes(0);
  const int b = ViewAxes(1);
  const int c = ViewAxes(2);
  const int32_t* v = g_currentCamera->viewport;
  const float corners[4][2] = {{static_cast<float>(v[0]), static_cast<float>(v[1])},
                               {static_cast<float>(v[0] + v[2]), static_cast<float>(v[1])},
                               {static_cast<float>(v[0]), static_cast<float>(v[1] + v[3])},
                               {static_cast<float>(v[0] + v[2]), static_cast<float>(v[1] + v[3])}};
  float amin = 1e30f, amax = -1e30f, bmin = 1e30f, bmax = -1e30f;
  for (const auto& corner : corners) {
    Vec3 p;
    ScreenToPlanePoint(c, corner[0], corner[1], p);
    const float coords[3] = {p.x, p.y, p.z};
    amin = std::min(amin, coords[a]);
    amax = std::max(amax, coords[a]);
    bmin = std::min(bmin, coords[b]);
    bmax = std::max(bmax, coords[b]);
  }
  if (s > 0.001f) {
    const float g = 10.0f * s;
    WidenToBlocks(amin, amax, g);
    WidenToBlocks(bmin, bmax, g);
    SetPenColor(g_settings.ColorGrid);
    ForEachGridValue(amin, amax, s, [&](float t) { DrawAxisPlaneLine(a, b, t, bmin, t, bmax); });
    ForEachGridValue(bmin, bmax, s, [&](float t) { DrawAxisPlaneLine(a, b, amin, t, amax, t); });
  }
  SetPenColor(g_settings.ColorAxis);
  if (amin <= 0 && 0 <= amax) DrawAxisPlaneLine(a, b, 0, bmin, 0, bmax);
  if (bmin <= 0 && 0 <= bmax) DrawAxisPlaneLine(a, b, amin, 0, amax, 0);
}

void DrawView() {
  CViewCamera* cam = g_currentCamera;
  if (!cam) return;
  if (cam->dirtyRectSet == 1 && (cam->dirtyRect[0] >= cam->dirtyRect[2] || cam->dirtyRect[1] >= cam->dirtyRect[3]))
    return;

  cam->coarsePicture = false;  // a coarse frame of Fast Shading says so again
  const bool interacting = UserIsInteracting();
  int m = cam->renderMode;
  if (m > 100 && interacting) m = 100;

  // While the user interacts, wire frames are composed off screen so that the window never shows
  // a half-drawn picture.
  COrvaView* view = GetDrawView();
  std::unique_ptr<DeviceContext> memory;
  DeviceContext* windowDc = g_drawContext.dc;
  if (interacting && m < 100 && view && windowDc) {
    memory = std::make_unique<DeviceContext>(OffscreenCanvas(view, *cam));
    SetDrawDevice(memory.get());
  }
  DeviceContext* dc = g_drawContext.dc;

  // Modes 300 and 400 are the software renderer's; the other shaded modes are OpenGL's. Without
  // OpenGL a fast-shaded view shows its normal wire frame (its mode stays as it is).
  const bool softwareRendered = m == 300 || m == 400;
  if (m >= 100 && !softwareRendered && !RenderOpenGL(dc)) m = 0;
  if (m < 100) {
    if (dc) {
      // The area includes its right and bottom edge pixels.
      PixelRect area = cam->dirtyRectSet == 1
                           ? PixelRect{cam->dirtyRect[0], cam->dirtyRect[1], cam->dirtyRect[2] + 1, cam->dirtyRect[3] + 1}
                           : PixelRect{cam->viewport[0], cam->viewport[1], cam->viewport[0] + cam->viewport[2] + 1,
                                       cam->viewport[1] + cam->viewport[3] + 1};
      dc->FillRect(area, g_settings.ColorBack);
    }
    DrawBackgroundImage();
  } else if (m == 300) {
    RenderToWindow(false);
  } else if (m == 400) {
    RenderToWindow(true);
  }

  if (cam->orientation != 0 && cam->renderMode <= 100) DrawGridAndAxes(g_gridSpacing);

  CSceneObject* cursor = nullptr;
  while (CSceneObject* object = NextObject(&cursor, -1, 0)) {
    if (object->state != kStateShown && object->state != kStatePicked) continue;
    if (!IsLayerVisible(object->layer)) continue;
    if (m < 100) {
      if (m != 10 && !IsObjectInView(object)) continue;
      SetObjectPen(object->state, object->layer);
      object->Draw(m);
    } else {
      const int type = object->TypeCode();
      if (type != kTypeCurve && type != kTypeTLine) continue;
      if (!IsObjectInView(object)) continue;
      SetObjectPen(object->state, object->layer);
      object->Draw(20);
    }
  }

  if (m != 100 && g_drawContext.dragList) {
    const Matrix4 saved = GetModelMatrix();
    MultiplyModelMatrix(g_drawContext.dragMatrix);
    SetObjectPen(1, 0);
    for (CSceneObject* object = g_drawContext.dragList; object; object = object->next) object->Draw(m);
    SetModelMatrix(saved);
  }

  if (memory) {
    windowDc->CopyFrom(0, 0, cam->viewport[2], cam->viewport[3], *memory->GetCanvas(), 0, 0);
    SetDrawDevice(windowDc);
  }
}
