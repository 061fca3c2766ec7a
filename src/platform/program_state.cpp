#include "platform/program_state.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {
struct Registered {
  StateLayer layer;
  StateReset reset;
};

// Built on first use: registrations run from the constructors of namespace-scope constants, in no
// particular order across files.
std::vector<Registered>& Registry() {
  static std::vector<Registered> registry;
  return registry;
}
}  // namespace

bool RegisterStateReset(StateLayer layer, StateReset reset) {
  if (reset == nullptr) return true;
  std::vector<Registered>& registry = Registry();
  bool known = std::any_of(registry.begin(), registry.end(), [reset](const Registered& r) { return r.reset == reset; });
  if (!known) registry.push_back({layer, reset});
  return true;
}

void ResetStateLayer(StateLayer layer) {
  // A copy: a reset may register another (a file whose state is first touched by a reset).
  std::vector<Registered> registry = Registry();
  for (const Registered& r : registry)
    if (r.layer == layer) r.reset();
}

void ResetProgramState() {
  for (StateLayer layer : {StateLayer::kApp, StateLayer::kTools, StateLayer::kView, StateLayer::kRender,
                           StateLayer::kModel, StateLayer::kKernel, StateLayer::kPlatform})
    ResetStateLayer(layer);
}

int RegisteredStateResetCount() { return static_cast<int>(Registry().size()); }
