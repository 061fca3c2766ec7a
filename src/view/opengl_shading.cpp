#include "view/opengl_shading.h"

#include "app/settings.h"
#include "platform/device_context.h"
#include "tools/current_view.h"
#include "view/view_camera.h"

void RenderOpenGL(DeviceContext* dc) {
  if (!dc || !g_currentCamera) return;
  const int32_t* v = g_currentCamera->viewport;
  dc->FillRect(PixelRect{v[0], v[1], v[0] + v[2], v[1] + v[3]}, g_settings.ColorBack);
}
