// The depth buffer of a view: one float per window pixel with the screen depth of the visible
// surface, in the units the draw and pick layer gives a projected vertex (depth grows towards the
// viewer). The shaded views fill it; point input reads it to put points on shaded surfaces. It grows
// with the window and never shrinks; its values are whatever the last shaded frame wrote.
#pragma once

#include <cstdint>

struct DepthBuffer {
  float* data = nullptr;  // width x height, row 0 at the top; owned
  int32_t width = 0;
  int32_t height = 0;
  int32_t capacity = 0;  // floats allocated in data
};

// The depth a pixel answers where no surface has been drawn, and for a buffer with no pixels. Far
// enough behind every view that point input, which takes a depth below -10000 model units for the
// empty background, sees it as such at any zoom (at zoom 1000 in a 4000-pixel view it is still
// -1.25e7 units), and small enough that the products and squares later code forms with it stay
// finite floats.
constexpr float kNoSurfaceDepth = -1.0e12f;

// Creates the record in the slot when it is null; with a positive size takes the size and
// reallocates (uninitialised) only when the capacity is too small.
void ResizeDepthBuffer(DepthBuffer*& slot, int width, int height);
// Frees the data and the record; null is ignored.
void FreeDepthBuffer(DepthBuffer* buffer);

// The depth of pixel (x, y) of the drawing view's buffer, x and y taken modulo the buffer's size.
// Without a drawing view or without pixels: a cell holding kNoSurfaceDepth.
float* DepthAt(int x, int y);

// Writes (2r + 1)^2 samples (pixel x, pixel y, depth), top row first, of a window centred on (x, y)
// moved inside the buffer so that the window fits. A window wider or higher than the buffer keeps that
// shift and has its samples held at the buffer's edges; an empty buffer answers kNoSurfaceDepth.
void SampleDepthBuffer(const DepthBuffer* buffer, float* out, int r, int step, int x, int y);
// The same on the drawing view's buffer.
void SampleDepthWindow(float* out, int r, int step, int x, int y);
