/*
 * Sizes, fills and counts a canvas's pixels, and copies a canvas into a separately allocated
 * 24-bit picture that the caller hands back to FreeImage24.
 */
#include "platform/canvas.h"

#include <algorithm>
#include <cstdlib>

#include "platform/image24.h"

void Canvas::Resize(int width, int height, uint32_t fill) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), fill);
}

void Canvas::Fill(uint32_t colour) { std::fill(pixels_.begin(), pixels_.end(), colour); }

size_t Canvas::CountPixels(uint32_t colour) const {
  return static_cast<size_t>(std::count(pixels_.begin(), pixels_.end(), colour));
}

bool CanvasToImage24(const Canvas& canvas, Image24& image) {
  // Cleared first, so a failed call leaves an empty picture; pixels it held before are not freed
  // here.
  image = Image24{};
  // The width bound keeps three bytes a pixel, plus up to three of padding, within int32_t.
  if (canvas.Width() <= 0 || canvas.Height() <= 0 || canvas.Width() > (INT32_MAX - 3) / 3) return false;
  const int32_t rowBytes = Image24RowBytes(canvas.Width());
  const size_t size = static_cast<size_t>(rowBytes) * static_cast<size_t>(canvas.Height());
  // Zeroed, so bytes past a row's last pixel stay 0.
  auto* pixels = static_cast<uint8_t*>(std::calloc(size, 1));
  if (!pixels) return false;
  for (int y = 0; y < canvas.Height(); ++y) {
    // The bottom canvas row is the first row of the picture.
    const uint32_t* from = canvas.Row(canvas.Height() - 1 - y);
    uint8_t* to = pixels + static_cast<size_t>(y) * static_cast<size_t>(rowBytes);
    for (int x = 0; x < canvas.Width(); ++x, to += 3) {
      // Blue goes first: 0x00112233 is stored as 11, 22, 33.
      to[0] = static_cast<uint8_t>(ColourBlue(from[x]));
      to[1] = static_cast<uint8_t>(ColourGreen(from[x]));
      to[2] = static_cast<uint8_t>(ColourRed(from[x]));
    }
  }
  image = Image24{canvas.Width(), canvas.Height(), rowBytes, pixels};
  return true;
}

void FreeImage24(Image24& image) {
  std::free(image.pixels);
  // Drops the freed pointer, so a second call does not free it again.
  image = Image24{};
}
