// The view layouts: the document's views side by side in the document area, each in a fixed
// orientation. Missing views are made first through the new-view stack; the layout command then runs
// again and arranges them.
#include <array>

#include "platform/framework.h"
#include "platform/program_state.h"
#include "view/orva_view.h"

namespace {

struct LayoutSlot {
  int orientation;
  Rect rect;  // document-area pixels
};

// The layout command posted to itself while its missing views are made; 0 when none waits. A view
// that cannot be made must not make the layout post itself for ever.
int g_layoutAwaitingViews = 0;

void ResetLayoutState() { g_layoutAwaitingViews = 0; }

[[maybe_unused]] const bool kLayoutResetRegistered = RegisterStateReset(StateLayer::kView, ResetLayoutState);

// The slots of a layout command in the order that decides which empty slot a view takes.
std::vector<LayoutSlot> LayoutSlots(int command, int width, int height) {
  const int hw = width / 2;
  const int hh = height / 2;
  auto at = [](int x, int y, int w, int h) { return Rect{x, y, x + w, y + h}; };
  switch (command) {
    case 3300:
      return {{1, at(0, hh, hw, hh)}, {2, at(hw, hh, hw, hh)}, {3, at(0, 0, hw, hh)}, {0, at(hw, 0, hw, hh)}};
    case 3301:
      return {{4, at(0, hh, hw, hh)}, {5, at(hw, hh, hw, hh)}, {6, at(0, 0, hw, hh)}, {0, at(hw, 0, hw, hh)}};
    case 3310:
      return {{1, at(0, 0, hw, height)}, {2, at(hw, 0, hw, height)}};
    case 3311:
      return {{1, at(0, hh, width, hh)}, {3, at(0, 0, width, hh)}};
    default:
      return {};
  }
}

}  // namespace

void COrvaView::ArrangeViews(int command) {
  ChildFrame* ownFrame = GetParentFrame();
  MainFrame* main = ownFrame ? ownFrame->GetMainFrame() : nullptr;
  Document* doc = GetDocument();
  if (main == nullptr || main->GetMdiClient() == nullptr || doc == nullptr) return;
  const std::vector<LayoutSlot> slots =
      LayoutSlots(command, main->GetMdiClient()->ClientWidth(), main->GetMdiClient()->ClientHeight());
  std::vector<COrvaView*> taken(slots.size(), nullptr);
  auto hasSlot = [&](const COrvaView* v) {
    for (const COrvaView* t : taken)
      if (t == v) return true;
    return false;
  };
  auto takeSlot = [&](COrvaView* v, bool anyOrientation) {
    for (size_t s = 0; s < slots.size(); ++s) {
      if (taken[s] != nullptr || (!anyOrientation && slots[s].orientation != v->orientation)) continue;
      taken[s] = v;
      if (anyOrientation) v->SetViewOrientation(slots[s].orientation, 0);
      return;
    }
  };

  takeSlot(this, false);
  std::vector<COrvaView*> views;
  for (View* v : doc->Views())
    if (auto* view = dynamic_cast<COrvaView*>(v)) views.push_back(view);
  for (COrvaView* v : views)
    if (!hasSlot(v)) takeSlot(v, false);
  for (COrvaView* v : views)
    if (!hasSlot(v)) takeSlot(v, true);

  bool complete = !slots.empty();
  for (const COrvaView* t : taken) complete = complete && t != nullptr;
  if (!complete) {
    if (g_layoutAwaitingViews == command) {
      // The views asked for on the first run were not all made: give up, and leave nothing queued
      // for the next new window.
      g_layoutAwaitingViews = 0;
      g_newViewOrientations = NewViewOrientations{};
      g_newViewSource = nullptr;
      return;
    }
    g_newViewSource = this;
    for (size_t s = 0; s < slots.size(); ++s)
      if (taken[s] == nullptr) QueueNewView(slots[s].orientation);
    g_layoutAwaitingViews = command;
    Post(kMsgCommand, static_cast<uint64_t>(command));
    return;
  }
  g_layoutAwaitingViews = 0;

  for (size_t s = 0; s < slots.size(); ++s) {
    COrvaView* v = taken[s];
    v->renderMode = renderMode;
    const int wanted = slots[s].orientation;
    if (wanted != orientation && wanted != 0) {
      v->orientation = orientation;
      v->SetViewOrientation(wanted, 0);
    }
  }
  for (size_t s = 0; s < slots.size(); ++s) {
    ChildFrame* frame = taken[s]->GetParentFrame();
    if (frame == nullptr) continue;
    if (frame->IsMinimized() || frame->IsMaximized()) main->MDIRestore(frame);
    frame->Show(true);
    main->PlaceChild(frame, slots[s].rect);
    taken[s]->Invalidate(nullptr, false);
    frame->Invalidate();
  }
  size_t active = 0;
  for (size_t s = 0; s < slots.size(); ++s) {
    if (slots[s].orientation == orientation) {
      active = s;
      break;
    }
  }
  if (ChildFrame* frame = taken[active]->GetParentFrame()) main->MDIActivate(frame);
}
