/*
 * Small helpers for tools that read the current camera or write to the status bar; the snap step
 * and the render mode fall back to zero when no camera is current.
 */
#include "tools/kit/current_view.h"

#include <cstdio>

#include "app/shell.h"
#include "app/ui_strings.h"
#include "kernel/polyline_frames.h"
#include "tools/kit/snapping.h"
#include "tools/kit/tool_services.h"
#include "view/view_camera.h"

// With a grid step of 10 and a snap factor of 0.5, the plain step is 10 and the fine one 5.
double SnapStep(int fine) {
  if (!g_currentCamera) return 0.0;
  return static_cast<double>(g_currentCamera->gridStep) * (fine ? static_cast<double>(g_snapFactor) : 1.0);
}

void ShowPointStatus(float x, float y, float z) {
  char text[96];
  std::snprintf(text, sizeof text, "    X %8.4g    Y %8.4g    Z %8.4g", static_cast<double>(x),
                static_cast<double>(y), static_cast<double>(z));
  ShowStatusText(text);
}

void ShowPointStatus(const Vec3& p) { ShowPointStatus(p.x, p.y, p.z); }

int CurrentRenderMode() { return g_currentCamera ? g_currentCamera->renderMode : 0; }

void ShowStatusById(int id) { ShowStatusText(GetUIString(id)); }

void SetReferenceFrameFromView() { g_referenceFrame = InvertMatrix4(CopyViewMatrix(), 4); }
