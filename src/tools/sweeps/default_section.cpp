#include "tools/sweeps/default_section.h"

#include <cmath>
#include <memory>

#include "model/curve_object.h"
#include "platform/program_state.h"

namespace {

std::unique_ptr<CCurveObject> g_defaultSectionCurve;

void ResetDefaultSection() { g_defaultSectionCurve.reset(); }

[[maybe_unused]] const bool kResetRegistered = RegisterStateReset(StateLayer::kTools, ResetDefaultSection);

}  // namespace

CCurveObject* DefaultSection() {
  if (!g_defaultSectionCurve) {
    auto section = std::make_unique<CCurveObject>();
    section->SetPoints(6);
    // The closed cubic B-spline through these points meets a knot at (cos 60 + 2) / 3 of the control
    // radius: 1.2 puts the curve on the unit circle there.
    const double radius = 3.0 / (std::cos(M_PI / 3.0) + 2.0);
    for (int k = 0; k < 6; ++k) {
      double angle = k * M_PI / 3.0;
      section->points[k] = Vec3(static_cast<float>(radius * std::cos(angle)), static_cast<float>(radius * std::sin(angle)), 0.0f);
    }
    section->closed = 1;
    g_defaultSectionCurve = std::move(section);
  }
  return g_defaultSectionCurve.get();
}
