#include "kernel/bspline.h"
#include "platform/program_state.h"

// The kernel's files register the resets of their own state.
void ResetKernelState() { ResetStateLayer(StateLayer::kKernel); }
