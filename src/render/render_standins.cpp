// The renderer's small form of the progress window.
#include "render/render_standins.h"

#include "platform/program_state.h"

namespace {

// Keeps progress without a window: each step moves a clamped position and a counter shared by all
// instances, and the step whose count equals the chosen number reports a cancel. Setting that
// number restarts the count, so 3 makes the third later step return true.
int g_progressCancelAt = 0;
int g_progressSteps = 0;

}  // namespace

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
  g_progressCancelAt = 0;
  g_progressSteps = 0;
}

[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kRender, ResetRenderStandins);
