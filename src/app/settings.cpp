#include "app/settings.h"

#include "platform/program_state.h"

Settings g_settings;
const DefaultColors g_defaultColors = {0xC8C8C8, 0x808080, 0xA0A0A0, 0xFFFFFF};
float g_gridSpacing = 10.0f;

void ResetSettings() {
  g_settings = Settings();
  g_gridSpacing = 10.0f;
}

namespace {
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kApp, ResetSettings);
}  // namespace
