// The slice viewer.
#include "manufacturing/slice_viewer.h"

#include "platform/program_state.h"

std::string g_sliceFileName = "orva";

namespace {

void ResetSliceViewerState() { g_sliceFileName = "orva"; }

[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kApp, ResetSliceViewerState);

}  // namespace

void SetSliceFileName(const std::string& path) { g_sliceFileName = path; }
