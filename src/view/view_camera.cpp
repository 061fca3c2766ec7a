#include "view/view_camera.h"

#include <algorithm>

#include "tools/current_view.h"
#include "view/draw_context.h"

CViewCamera::CViewCamera() = default;

CViewCamera::~CViewCamera() {
  if (g_currentCamera == this) SetCurrentCamera(nullptr);
}

void CViewCamera::Resize(int width, int height) {
  viewport[0] = 0;
  viewport[1] = 0;
  viewport[2] = width;
  viewport[3] = height;
}

void CViewCamera::SaveWindowImage() {}
void CViewCamera::RestoreWindowImage() {}
void CViewCamera::BindModel() { model = nullptr; }
void CViewCamera::InvalidateCameraRect() {}
bool CViewCamera::IsVisible() { return true; }

CViewCamera* CViewCamera::MakeCurrent() { return SetCurrentCamera(this); }

void CViewCamera::ApplyProjection() {
  SetViewport(viewport[2], viewport[3], zoomScale / halfSize, -1.0f);
  SetModelMatrix(worldToView);
  if (dirtyRectSet == 1) {
    dirtyRect[0] = std::max(dirtyRect[0], viewport[0]);
    dirtyRect[2] = std::min(dirtyRect[2], viewport[0] + viewport[2]);
    dirtyRect[1] = std::max(dirtyRect[1], viewport[1]);
    dirtyRect[3] = std::min(dirtyRect[3], viewport[1] + viewport[3]);
  }
}
