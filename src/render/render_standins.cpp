// The renderer's small forms of the view, settings, background and progress services.
#include "render/render_standins.h"

#include <vector>

#include "tools/current_view.h"
#include "view/draw_context.h"
#include "view/view_camera.h"

std::string g_standinDirMaterial = "material";
uint32_t g_standinColorBack = 0xC8C8C8;

const std::string& SettingDirMaterial() { return g_standinDirMaterial; }
uint32_t SettingColorBack() { return g_standinColorBack; }

bool IsObjectInView(CSceneObject* /*object*/) { return true; }

namespace {

std::vector<float> g_depthBuffer;
int g_depthWidth = 0;
int g_depthHeight = 0;

uint8_t g_renderBackground[3] = {0xC8, 0xC8, 0xC8};  // blue, green, red
int g_progressCancelAt = 0;
int g_progressSteps = 0;

}  // namespace

float* DepthAt(int x, int y) {
  int width = 1, height = 1;
  if (CViewCamera* camera = CurrentCamera()) {
    if (camera->viewport[2] > 0) width = camera->viewport[2];
    if (camera->viewport[3] > 0) height = camera->viewport[3];
  }
  if (width != g_depthWidth || height != g_depthHeight) {
    g_depthWidth = width;
    g_depthHeight = height;
    g_depthBuffer.assign(static_cast<size_t>(width) * static_cast<size_t>(height), -1e20f);
  }
  const int px = ((x % width) + width) % width;
  const int py = ((y % height) + height) % height;
  return &g_depthBuffer[static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)];
}

void DrawDibRows(int x, int y, int width, int height, const uint8_t* pixels) {
  if (g_drawContext.dc != nullptr) g_drawContext.dc->DrawImageRows(x, y, width, height, pixels);
}

void GetRenderBackgroundColour(uint8_t out[3]) {
  for (int c = 0; c < 3; ++c) out[c] = g_renderBackground[c];
}

void SetRenderBackgroundColour(int red, int green, int blue) {
  g_renderBackground[0] = static_cast<uint8_t>(blue);
  g_renderBackground[1] = static_cast<uint8_t>(green);
  g_renderBackground[2] = static_cast<uint8_t>(red);
}

void ResetRenderBackgroundColour() {
  const uint32_t c = SettingColorBack();
  SetRenderBackgroundColour(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                            static_cast<int>((c >> 16) & 0xFF));
}

void SetBackgroundDrawing(bool /*on*/) {}

void PrepareBackgroundSampling(float /*ax*/, float /*ay*/, float /*bx*/, float /*by*/) {}

void SampleBackgroundColour(int /*x*/, int /*y*/, uint8_t* out) {
  for (int c = 0; c < 3; ++c) out[c] = g_renderBackground[c];
}

CProgress::CProgress(int range, const std::string& /*caption*/, int step) : range_(range), step_(step) {}
CProgress::CProgress(int range, int /*uiStringId*/, int step) : range_(range), step_(step) {}
CProgress::~CProgress() = default;

bool CProgress::Step() {
  position_ += step_;
  if (position_ > range_) position_ = range_;
  ++g_progressSteps;
  return g_progressCancelAt > 0 && g_progressSteps == g_progressCancelAt;
}

void SetProgressCancelAtStep(int n) {
  g_progressCancelAt = n;
  g_progressSteps = 0;
}

void ResetRenderStandins() {
  g_standinDirMaterial = "material";
  g_standinColorBack = 0xC8C8C8;
  g_depthBuffer.clear();
  g_depthWidth = g_depthHeight = 0;
  ResetRenderBackgroundColour();
  g_progressCancelAt = 0;
  g_progressSteps = 0;
}
