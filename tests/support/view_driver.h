// Drives a view of the headless application as a hand on the mouse does: presses, moves, releases,
// clicks, drags and double-clicks with either button, at pixels or at model points, with Shift and
// Ctrl (kMkShift, kMkControl), through the real message path (queued input, then the loop).
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/vector_math.h"
#include "support/headless_app.h"

class COrvaView;

struct Pixel {
  int x, y;
};

// A button of the mouse.
enum class Button { kLeft, kRight };

class ViewDriver {
 public:
  ViewDriver(HeadlessApp& app, COrvaView* view) : app_(&app), view_(view) {}

  COrvaView* view() const { return view_; }
  void SetView(COrvaView* view) { view_ = view; }

  // Where the view shows a model point (its projection rounded to the nearest pixel).
  Pixel At(Vec3 model) const;

  // One message each, queued only: the test runs the loop when it wants (keys: kMkShift, kMkControl).
  void Press(Pixel p, uint32_t keys = 0, Button button = Button::kLeft);
  void Move(Pixel p, uint32_t keys = 0, Button button = Button::kLeft);
  void Release(Pixel p, uint32_t keys = 0, Button button = Button::kLeft);

  // Whole gestures, each run to idle. A drag gives its moves one at a time, as a hand does: a move
  // that finds more mouse input waiting would be dropped for the next one.
  void Click(Pixel p, uint32_t keys = 0, Button button = Button::kLeft);
  void Drag(const std::vector<Pixel>& path, uint32_t keys = 0, Button button = Button::kLeft);
  // Press, release, the toolkit's double-click message and its release, all queued at once.
  void DoubleClick(Pixel p, uint32_t keys = 0);
  void RightClick(Pixel p, uint32_t keys = 0) { Click(p, keys, Button::kRight); }

  // The same at model points.
  void Click(Vec3 p, uint32_t keys = 0, Button button = Button::kLeft) { Click(At(p), keys, button); }
  void Drag(const std::vector<Vec3>& path, uint32_t keys = 0, Button button = Button::kLeft);
  void DoubleClick(Vec3 p, uint32_t keys = 0) { DoubleClick(At(p), keys); }
  void RightClick(Vec3 p, uint32_t keys = 0) { RightClick(At(p), keys); }

  // A key of the keyboard pressed (and released) in the view.
  void KeyDown(int vk) const;
  void KeyUp(int vk) const;

 private:
  HeadlessApp* app_;
  COrvaView* view_;
};
