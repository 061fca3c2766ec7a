/*
 * Keeps a list of the live run-dialog holders of each state layer, so that a reset of the
 * program's state can free their dialogs. A holder's constructor enters it in its layer's list and
 * registers that layer's reset function. The function walks the list and calls Reset, and the
 * destructor takes the holder out again.
 */
#include "platform/dialog_kit.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr int kLayerCount = static_cast<int>(StateLayer::kPlatform) + 1;

// Built on first use: holders are namespace-scope objects of many files.
std::array<std::vector<RunDialogHolder*>, kLayerCount>& Holders() {
  static std::array<std::vector<RunDialogHolder*>, kLayerCount> holders;
  return holders;
}

template <StateLayer L>
void ResetHolders() {
  // A copy: freeing one dialog must not disturb the walk.
  std::vector<RunDialogHolder*> layer = Holders()[static_cast<size_t>(L)];
  for (RunDialogHolder* h : layer) h->Reset();
}

// Indexed by the layer's value, so the entries must follow the enum's order.
constexpr std::array<StateReset, kLayerCount> kResets = {
    ResetHolders<StateLayer::kApp>,   ResetHolders<StateLayer::kTools>,  ResetHolders<StateLayer::kView>,
    ResetHolders<StateLayer::kRender>, ResetHolders<StateLayer::kModel>, ResetHolders<StateLayer::kKernel>,
    ResetHolders<StateLayer::kPlatform>};

}  // namespace

RunDialogHolder::RunDialogHolder(StateLayer layer) : layer_(layer) {
  Holders()[static_cast<size_t>(layer)].push_back(this);
  RegisterStateReset(layer, kResets[static_cast<size_t>(layer)]);
}

RunDialogHolder::~RunDialogHolder() {
  std::vector<RunDialogHolder*>& layer = Holders()[static_cast<size_t>(layer_)];
  layer.erase(std::remove(layer.begin(), layer.end(), this), layer.end());
}
