#include "platform/canvas.h"

#include <algorithm>

void Canvas::Resize(int width, int height, uint32_t fill) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), fill);
}

void Canvas::Fill(uint32_t colour) { std::fill(pixels_.begin(), pixels_.end(), colour); }

size_t Canvas::CountPixels(uint32_t colour) const {
  return static_cast<size_t>(std::count(pixels_.begin(), pixels_.end(), colour));
}
