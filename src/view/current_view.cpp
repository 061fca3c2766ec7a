/*
 * Keeps one global camera pointer and runs picking, repainting and view queries through it.
 * SetCurrentCamera switches the pointer, but the draw layer keeps its old projection until
 * PrepareCurrentView runs, so that call must come before GetComposedMatrix is used for the new
 * view. ForEachViewOfCurrentModel does both for each view and restores both at the end, which is
 * how RedrawBoxArea gets a separate screen box per view.
 */
#include "view/current_view.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "app/layer_table.h"
#include "app/settings.h"
#include "model/object_list.h"
#include "model/scene_model.h"
#include "model/scene_object.h"
#include "model/surface_object.h"
#include "platform/program_state.h"
#include "tools/kit/interactive_tool.h"
#include "view/draw_caches.h"
#include "view/draw_context.h"
#include "view/view_camera.h"

CViewCamera* g_currentCamera = nullptr;

CViewCamera* CurrentCamera() { return g_currentCamera; }

CSceneObject* ObjectListHead() { return g_objectListHead; }

CViewCamera* SetCurrentCamera(CViewCamera* camera) {
  CViewCamera* previous = g_currentCamera;
  // Setting the camera that is already current changes nothing: the list is not relinked and the
  // base tool keeps its binding.
  if (camera == previous) return camera;
  g_currentCamera = camera;
  if (!camera) return previous;
  // The next appended object goes to the end of the list as it stands now.
  RelinkObjectListCells();
  // A base tool that belongs to this camera's model follows the user into this view (for tools with
  // no model, a camera with no model bound yet).
  if (g_baseTool && g_baseTool->ownerModel == camera->model) g_baseTool->boundCamera = camera;
  return previous;
}

void PrepareCurrentView() {
  if (g_currentCamera) g_currentCamera->ApplyProjection();
}

void RedrawAllViews() {
  if (!g_currentCamera) return;
  if (CSceneModel* model = g_currentCamera->model) {
    while (CViewCamera* camera = model->NextViewCamera()) camera->InvalidateCameraRect();
  }
  PrepareCurrentView();
}

namespace {

// The screen bounds of the eight corners of a box.
void ProjectBox(Vec3 min, Vec3 max, const Matrix4& m, float& sx0, float& sy0, float& sx1, float& sy1) {
  sx0 = sy0 = 1e30f;
  sx1 = sy1 = -1e30f;
  for (int corner = 0; corner < 8; ++corner) {
    Vec3 p((corner & 1) ? max.x : min.x, (corner & 2) ? max.y : min.y, (corner & 4) ? max.z : min.z);
    Vec3 q = TransformPoint(p, m);
    sx0 = std::min(sx0, q.x);
    sy0 = std::min(sy0, q.y);
    sx1 = std::max(sx1, q.x);
    sy1 = std::max(sy1, q.y);
  }
}

}  // namespace

void RefreshAllViews(int mode) {
  if (!g_currentCamera) return;
  CViewCamera* current = g_currentCamera;
  if (CSceneModel* model = current->model) {
    while (CViewCamera* camera = model->NextViewCamera()) {
      if (camera != current) camera->Refresh(mode);
    }
  }
  PrepareCurrentView();
  current->Refresh(mode);
}

float CurrentZoomScale() { return g_currentCamera ? g_currentCamera->zoomScale : 0.0f; }

Matrix4 CopyViewMatrix() { return g_currentCamera ? g_currentCamera->worldToView : Matrix4(); }

void ForEachViewOfCurrentModel(const std::function<void()>& visit) {
  if (!g_currentCamera) return;
  CViewCamera* previous = g_currentCamera;
  if (CSceneModel* model = previous->model) {
    while (CViewCamera* camera = model->NextViewCamera()) {
      // Each switch also relinks the object list and can move the base tool's boundCamera, so the
      // way back has to go through SetCurrentCamera too.
      SetCurrentCamera(camera);
      PrepareCurrentView();
      visit();
    }
  }
  // The user's view stays the one the tools pick in.
  SetCurrentCamera(previous);
  PrepareCurrentView();
}

void RedrawBoxArea(Vec3 min, Vec3 max) {
  ForEachViewOfCurrentModel([&] {
    float sx0, sy0, sx1, sy1;
    ProjectBox(min, max, GetComposedMatrix(), sx0, sy0, sx1, sy1);
    g_currentCamera->AddDirtyRect(TruncatePixel(sx0), TruncatePixel(sy0), TruncatePixel(sx1), TruncatePixel(sy1));
  });
}

int TruncatePixel(float v) {
  // The negated tests also catch NaN, which fails both comparisons and becomes INT32_MIN here.
  // 2147483520 is the largest float below 2^31; casting a value outside the range of int would be
  // undefined.
  if (!(v > -2147483520.0f)) return INT32_MIN;
  if (!(v < 2147483520.0f)) return INT32_MAX;
  return static_cast<int>(v);
}

void DrawPickableObjects(int type) {
  if (!g_currentCamera) return;
  int mode = g_currentCamera->renderMode < 100 ? g_currentCamera->renderMode : 0;
  CSceneObject* cursor = nullptr;
  while (CSceneObject* object = NextObject(&cursor, -1, type)) {
    if (object->state != kStateShown && object->state != kStatePicked) continue;
    if (!IsLayerEditable(object->layer)) continue;
    if (type == 0 && object->TypeCode() == kTypeTLine) continue;
    SetPickCandidate(object);
    object->Draw(mode);
  }
}

int ViewAxesOf(const Matrix4& m, int which, int* sign) {
  // m[4 * axis + column] tells how far a world axis runs along a view column, so depth is the axis
  // with the largest absolute value in column 2. The identity has m[2] = m[6] = 0 and m[10] = 1,
  // giving d = 2.
  int d = std::fabs(m[2]) > std::fabs(m[10]) ? 0 : 2;
  if (std::fabs(m[6]) > std::fabs(m[4 * d + 2])) d = 1;
  int axis = d;
  if (which == 0 || which == 1) {
    const int a1 = (d + 1) % 3;
    const int a2 = (d + 2) % 3;
    // The two axes left over compete for horizontal and vertical takes the loser, so the three
    // answers never repeat an axis. For the identity a1 = 0 wins over a2 = 1.
    const int horizontal = std::fabs(m[4 * a2]) > std::fabs(m[4 * a1]) ? a2 : a1;
    axis = which == 0 ? horizontal : (horizontal == a1 ? a2 : a1);
  }
  if (sign) {
    const int column = which >= 0 && which <= 2 ? which : 2;
    *sign = m[4 * axis + column] > 0 ? 1 : -1;
  }
  return axis;
}

int ViewAxes(int which, int* sign) {
  return ViewAxesOf(g_currentCamera ? g_currentCamera->worldToView : GetModelMatrix(), which, sign);
}

void SetObjectPen(int state, int layer) {
  SetPenColor(state == kStatePicked ? g_settings.ColorPick : IsLayerIndex(layer) ? g_layerColors[layer] : 0);
}

int IsObjectInView(CSceneObject* object) {
  if (!object) return 0;
  if (object->TypeCode() == kTypeTLine || !g_currentCamera) return 1;
  const CViewCamera& camera = *g_currentCamera;
  Vec3 min, max;
  // A surface's box is kept with it while its points stay the same (every view asks every frame).
  if (const auto* surface = object->TypeCode() == kTypeSurface ? dynamic_cast<const CSurfaceObject*>(object) : nullptr)
    SurfaceCacheOf(*surface).boxes.BoxOf(*surface, kIdentityMatrix, min, max);
  else
    object->GetBoundingBox(min, max, kIdentityMatrix);
  float sx0, sy0, sx1, sy1;
  ProjectBox(min, max, GetComposedMatrix(), sx0, sy0, sx1, sy1);
  float left, top, right, bottom;
  // The dirty rectangle stores edges, while the viewport stores a corner and a size, hence the
  // sums in the other branch.
  if (camera.dirtyRectSet == 1) {
    left = static_cast<float>(camera.dirtyRect[0]);
    top = static_cast<float>(camera.dirtyRect[1]);
    right = static_cast<float>(camera.dirtyRect[2]);
    bottom = static_cast<float>(camera.dirtyRect[3]);
  } else {
    left = static_cast<float>(camera.viewport[0]);
    top = static_cast<float>(camera.viewport[1]);
    right = static_cast<float>(camera.viewport[0] + camera.viewport[2]);
    bottom = static_cast<float>(camera.viewport[1] + camera.viewport[3]);
  }
  if (camera.renderMode == 0 || camera.renderMode == 100) {
    sx0 -= 10;
    sy0 -= 50;
    sx1 += 50;
    sy1 += 10;
  } else {
    sx0 -= 2;
    sy0 -= 2;
    sx1 += 2;
    sy1 += 2;
  }
  // Strict comparisons leave out a box that only touches the edge. With right at 800, a box
  // starting at 805 passes the first test in mode 0 (805 - 10 = 795) but fails it in mode 1 (803).
  return sx0 < right && sy0 < bottom && sx1 > left && sy1 > top ? 1 : 0;
}

void ResetCurrentView() { g_currentCamera = nullptr; }

namespace {
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kTools, ResetCurrentView);
}  // namespace
