#include "tools/current_view.h"

#include "app/layer_table.h"
#include "model/object_list.h"
#include "model/scene_model.h"
#include "model/scene_object.h"
#include "view/draw_context.h"
#include "tools/tool_services.h"
#include "view/view_camera.h"
#include "platform/program_state.h"

CViewCamera* g_currentCamera = nullptr;

CViewCamera* CurrentCamera() { return g_currentCamera; }

CSceneObject* ObjectListHead() { return g_objectListHead; }

CViewCamera* SetCurrentCamera(CViewCamera* camera) {
  CViewCamera* previous = g_currentCamera;
  if (camera == previous) return camera;
  g_currentCamera = camera;
  if (!camera) return previous;
  // The next appended object goes to the end of the list as it stands now.
  RelinkObjectListCells();
  // Binding the base tool to this camera comes with the tool framework: until then no tool has an
  // owner model or a bound camera.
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

void ResetCurrentView() { g_currentCamera = nullptr; }

namespace {
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kTools, ResetCurrentView);
}  // namespace
