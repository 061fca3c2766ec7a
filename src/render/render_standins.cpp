// The renderer's small forms of the background and progress services.
#include "render/render_standins.h"

#include "app/settings.h"
#include "platform/program_state.h"

namespace {

uint8_t g_renderBackground[3] = {0xC8, 0xC8, 0xC8};  // blue, green, red

}  // namespace

void GetRenderBackgroundColour(uint8_t out[3]) {
  for (int c = 0; c < 3; ++c) out[c] = g_renderBackground[c];
}

void SetRenderBackgroundColour(int red, int green, int blue) {
  g_renderBackground[0] = static_cast<uint8_t>(blue);
  g_renderBackground[1] = static_cast<uint8_t>(green);
  g_renderBackground[2] = static_cast<uint8_t>(red);
}

void ResetRenderBackgroundColour() {
  const uint32_t c = g_settings.ColorBack;
  SetRenderBackgroundColour(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                            static_cast<int>((c >> 16) & 0xFF));
}

void SetBackgroundDrawing(bool /*on*/) {}

void PrepareBackgroundSampling(float /*ax*/, float /*ay*/, float /*bx*/, float /*by*/) {}

void SampleBackgroundColour(int /*x*/, int /*y*/, uint8_t* out) {
  for (int c = 0; c < 3; ++c) out[c] = g_renderBackground[c];
}

void ResetRenderStandins() {
  g_renderBackground[0] = g_renderBackground[1] = g_renderBackground[2] = 0xC8;
}

[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kRender, ResetRenderStandins);
