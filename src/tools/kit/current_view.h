// The services of the current view that only the tools use: the snap step, and the point and the
// prompts in the status bar. The current camera itself and the services every layer uses are the
// views' (view/current_view.h).
#pragma once

#include "kernel/vector_math.h"
#include "view/current_view.h"

// The current camera's grid step, times the snap factor when `fine` is non-zero (0 without a camera).
double SnapStep(int fine);
// "    X %8.4g    Y %8.4g    Z %8.4g" in the status bar.
void ShowPointStatus(float x, float y, float z);
void ShowPointStatus(const Vec3& p);
// The render mode of the current view, 0 without one.
int CurrentRenderMode();
// The UI string in the status bar.
void ShowStatusById(int id);
// The kernel's reference frame (g_referenceFrame) := the inverse of the current camera's view matrix:
// sections drawn in the view are read in its axes.
void SetReferenceFrameFromView();
