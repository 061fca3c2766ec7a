#include "app/settings.h"

Settings g_settings;
float g_gridSpacing = 10.0f;

void ResetSettings() {
  g_settings = Settings();
  g_gridSpacing = 10.0f;
}
