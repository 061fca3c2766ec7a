/*
 * Manages a row-by-row grid of depths and reads it by pixel. ResizeDepthBuffer sets the size that
 * both readers index with. They treat outside coordinates differently: DepthAt wraps them round,
 * while SampleDepthBuffer shifts its whole window inwards and then clamps what still sticks out.
 */
#include "view/depth_buffer.h"

#include <algorithm>

#include "view/draw_context.h"
#include "view/orva_view.h"

void ResizeDepthBuffer(DepthBuffer*& slot, int width, int height) {
  if (!slot) slot = new DepthBuffer();
  if (width <= 0 || height <= 0) return;
  slot->width = width;
  slot->height = height;
  const int64_t needed = static_cast<int64_t>(width) * height;
  // A size that fits the capacity keeps the block and its old values, now read with the new row
  // length. After 800 x 600 (480000 floats), 1000 x 400 reuses the block and 1000 x 500
  // reallocates.
  if (!slot->data || slot->capacity < needed) {
    delete[] slot->data;
    slot->data = new float[static_cast<size_t>(needed)];
    slot->capacity = static_cast<int32_t>(needed);
    // A buffer no frame has filled yet shows no surface anywhere.
    std::fill(slot->data, slot->data + needed, kNoSurfaceDepth);
  }
}

void FreeDepthBuffer(DepthBuffer* buffer) {
  if (!buffer) return;
  delete[] buffer->data;
  delete buffer;
}

namespace {

bool HasPixels(const DepthBuffer* buffer) {
  return buffer && buffer->data && buffer->width > 0 && buffer->height > 0;
}

DepthBuffer* DrawViewBuffer() {
  COrvaView* view = GetDrawView();
  return view ? view->depthBuffer : nullptr;
}

// Non-negative remainder.
int Wrap(int v, int n) {
  const int r = v % n;
  return r < 0 ? r + n : r;
}

}  // namespace

float* DepthAt(int x, int y) {
  static float none;
  DepthBuffer* buffer = DrawViewBuffer();
  if (!HasPixels(buffer)) {
    // The cell is shared by all calls and set again each time, so a value written through the
    // pointer does not last.
    none = kNoSurfaceDepth;
    return &none;
  }
  return buffer->data + static_cast<size_t>(Wrap(y, buffer->height)) * static_cast<size_t>(buffer->width) +
         static_cast<size_t>(Wrap(x, buffer->width));
}

void SampleDepthBuffer(const DepthBuffer* buffer, float* out, int r, int step, int x, int y) {
  if (!out || r < 0) return;
  const bool pixels = HasPixels(buffer);
  const int width = pixels ? buffer->width : 0;
  const int height = pixels ? buffer->height : 0;
  const int reach = r * step;
  int cx = x, cy = y;
  // With width 100, r 2 and step 5, reach is 10: x = 95 moves to 89 and the last column is 99.
  // When the window is too wide, the later right-hand test wins.
  if (x < reach) cx = reach;
  if (x > width - reach - 1) cx = width - reach - 1;
  if (y < reach) cy = reach;
  if (y > height - reach - 1) cy = height - reach - 1;
  for (int i = -r; i <= r; ++i) {
    for (int j = -r; j <= r; ++j) {
      int px = cx + j * step;
      int py = cy + i * step;
      float depth = kNoSurfaceDepth;
      if (pixels) {
        // A window larger than the buffer still lies partly outside it.
        px = std::clamp(px, 0, width - 1);
        py = std::clamp(py, 0, height - 1);
        depth = buffer->data[static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)];
      }
      *out++ = static_cast<float>(px);
      *out++ = static_cast<float>(py);
      *out++ = depth;
    }
  }
}

void SampleDepthWindow(float* out, int r, int step, int x, int y) {
  SampleDepthBuffer(DrawViewBuffer(), out, r, step, x, y);
}
