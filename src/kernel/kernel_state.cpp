#include "kernel/bspline.h"
#include "kernel/polyline_frames.h"
#include "kernel/triangulate.h"

void ResetKernelState() {
  g_subdivisionLevel = -1;
  g_subdivisionMatrices.reset();
  g_referenceFrame = Matrix4();
  g_triangulationDropAxis = 2;
  g_triangulationAxisA = 0;
  g_triangulationSweepAxis = 1;
}
