#include "tools/sweeps/rail_pictures.h"

#include <algorithm>
#include <cmath>

#include "platform/dialog_template.h"

namespace {

constexpr int kSize = 32;
constexpr uint32_t kFace = 0xF0F0F0;
constexpr uint32_t kInk = 0x000000;
constexpr uint32_t kGuide = 0xA0A0A0;
constexpr uint32_t kFirstRail = 0x0000FF;  // red (red in the low byte)
constexpr uint32_t kSecondRail = 0x000000;

// The picture is laid out for the rails side by side (first left); with the rails one above the
// other (first on top) it is the same picture mirrored about its diagonal.
struct PictureInk {
  Canvas& canvas;
  bool transposed;
  void Dot(int x, int y, uint32_t colour) const {
    if (transposed)
      canvas.SetPixel(y, x, colour);
    else
      canvas.SetPixel(x, y, colour);
  }
  void Line(double x0, double y0, double x1, double y1, uint32_t colour) const {
    const int steps = static_cast<int>(std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)))) + 1;
    for (int i = 0; i <= steps; ++i) {
      const double t = static_cast<double>(i) / steps;
      Dot(static_cast<int>(std::lround(x0 + (x1 - x0) * t)), static_cast<int>(std::lround(y0 + (y1 - y0) * t)), colour);
    }
  }
  void Square(int x, int y, uint32_t colour) const {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) Dot(x + dx, y + dy, colour);
  }
};

}  // namespace

Canvas RailPicture(int p) {
  Canvas canvas(kSize, kSize, kFace);
  const int order = p / 6, across = (p % 6) / 3, height = p % 3;
  const PictureInk ink{canvas, order == 1};
  // The section: an arch standing on its base line, from its minimum across to its maximum.
  constexpr int kLeft = 5, kRight = 26, kBase = 23, kTop = 9;
  // The first rail holds the point of the section the anchor names, the second its far end.
  const int firstX = across == 0 ? kLeft : (kLeft + kRight) / 2;
  const int railY = height == 0 ? kBase : height == 1 ? (kBase + kTop) / 2 : kTop;
  ink.Line(firstX, railY, kRight, railY, kGuide);
  const double pi = 3.14159265358979;
  constexpr int kSteps = 40;
  for (int k = 0; k < kSteps; ++k) {
    const double t0 = static_cast<double>(k) / kSteps, t1 = static_cast<double>(k + 1) / kSteps;
    ink.Line(kLeft + (kRight - kLeft) * t0, kBase - (kBase - kTop) * std::sin(pi * t0), kLeft + (kRight - kLeft) * t1,
             kBase - (kBase - kTop) * std::sin(pi * t1), kInk);
  }
  ink.Square(kRight, railY, kSecondRail);
  ink.Square(firstX, railY, kFirstRail);
  return canvas;
}

void RegisterRailPictures() {
  for (int p = 0; p < kRailPictureCount; ++p)
    if (FindDialogImage(kFirstRailPictureId + p) == nullptr)
      RegisterDialogImage(kFirstRailPictureId + p, RailPicture(p));
}
