#include "kernel/bspline.h"

void ResetKernelState() {
  g_subdivisionLevel = -1;
  g_subdivisionMatrices.reset();
}
