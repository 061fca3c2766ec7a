#include "app/settings.h"

#include "platform/program_state.h"

Settings g_settings;
float g_gridSpacing = 10.0f;

ConfigFileOptions g_configOptions;

void ResetSettings() {
  g_settings = Settings();
  g_configOptions = ConfigFileOptions();
  g_gridSpacing = 10.0f;
}

namespace {
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kApp, ResetSettings);
}  // namespace
