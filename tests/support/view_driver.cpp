/*
 * Turns mouse gestures and keys into messages posted to the current view through the application.
 * Press, Move and Release only queue a message; Click, Drag and DoubleClick are built on them and
 * also run the loop until idle. Gestures at model points first become pixels through At, so they
 * depend on the view's projection at that moment.
 */
#include "support/view_driver.h"

#include <cmath>

#include "platform/messages.h"
#include "view/draw_context.h"
#include "view/orva_view.h"

namespace {

uint32_t Held(Button button) { return button == Button::kLeft ? kMkLButton : kMkRButton; }
uint32_t DownMessage(Button button) { return button == Button::kLeft ? kMsgLButtonDown : kMsgRButtonDown; }
uint32_t UpMessage(Button button) { return button == Button::kLeft ? kMsgLButtonUp : kMsgRButtonUp; }

}  // namespace

Pixel ViewDriver::At(Vec3 model) const {
  // GetComposedMatrix takes no view, so this view's projection is applied first; otherwise the
  // matrix could be another view's.
  view_->ApplyProjection();
  const Vec3 q = TransformPoint(model, GetComposedMatrix());
  // lround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
  return Pixel{static_cast<int>(std::lround(q.x)), static_cast<int>(std::lround(q.y))};
}

void ViewDriver::Press(Pixel p, uint32_t keys, Button button) {
  app_->PostMouse(view_, DownMessage(button), p.x, p.y, Held(button) | keys);
}

void ViewDriver::Move(Pixel p, uint32_t keys, Button button) {
  app_->PostMouse(view_, kMsgMouseMove, p.x, p.y, Held(button) | keys);
}

// The released button is no longer held.
void ViewDriver::Release(Pixel p, uint32_t keys, Button button) {
  app_->PostMouse(view_, UpMessage(button), p.x, p.y, keys);
}

void ViewDriver::Click(Pixel p, uint32_t keys, Button button) {
  Press(p, keys, button);
  Release(p, keys, button);
  app_->RunUntilIdle();
}

void ViewDriver::Drag(const std::vector<Pixel>& path, uint32_t keys, Button button) {
  if (path.empty()) return;
  Press(path.front(), keys, button);
  app_->RunUntilIdle();
  // The press already stands at the first point, so moves start at the second; a path of one point
  // is a press and a release with no move.
  for (size_t i = 1; i < path.size(); ++i) {
    Move(path[i], keys, button);
    app_->RunUntilIdle();
  }
  Release(path.back(), keys, button);
  app_->RunUntilIdle();
}

void ViewDriver::Drag(const std::vector<Vec3>& path, uint32_t keys, Button button) {
  std::vector<Pixel> pixels;
  pixels.reserve(path.size());
  // Every point is projected before the press, so a view that changes during the drag does not
  // shift the later pixels.
  for (const Vec3& p : path) pixels.push_back(At(p));
  Drag(pixels, keys, button);
}

void ViewDriver::DoubleClick(Pixel p, uint32_t keys) {
  Press(p, keys);
  Release(p, keys);
  app_->PostMouse(view_, kMsgLButtonDblClk, p.x, p.y, kMkLButton | keys);
  Release(p, keys);
  app_->RunUntilIdle();
}

void ViewDriver::KeyDown(int vk) const { app_->PostKeyDown(view_, vk); }
void ViewDriver::KeyUp(int vk) const { app_->PostKeyUp(view_, vk); }
