// The line drawing of DeviceContext as it was before lines with both ends inside got their own walk:
// every line clipped by a search over the exact minor offset, in 128-bit arithmetic. The tests draw
// the same lines with both and compare the canvases pixel for pixel.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/canvas.h"

namespace line_reference {

using Wide = __int128;

inline int64_t MinorOffset(int64_t i, int64_t a, int64_t b) {
  return static_cast<int64_t>((Wide(2) * i * b + a) / (Wide(2) * a));
}

// Draws from (x0, y0) to (x1, y1) with a square pen of `width` pixels into the inclusive clip
// rectangle cx0..cx1, cy0..cy1 (already cut to the canvas); a one-pixel pen leaves out the end.
inline void DrawLine(Canvas& canvas, int64_t cx0, int64_t cy0, int64_t cx1, int64_t cy1, uint32_t colour,
                     int width, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  if (cx0 > cx1 || cy0 > cy1) return;
  width = std::max(width, 1);
  const bool wide = width > 1;
  const int64_t lo = (width - 1) / 2, hi = width / 2;
  auto plot = [&](int64_t x, int64_t y) {
    if (!wide) {
      canvas.Row(static_cast<int>(y))[x] = colour;
      return;
    }
    for (int64_t yy = std::max(y - lo, cy0); yy <= std::min(y + hi, cy1); ++yy)
      for (int64_t xx = std::max(x - lo, cx0); xx <= std::min(x + hi, cx1); ++xx)
        canvas.Row(static_cast<int>(yy))[xx] = colour;
  };
  const int64_t ex0 = cx0 - hi, ey0 = cy0 - hi, ex1 = cx1 + lo, ey1 = cy1 + lo;
  const int64_t adx = x1 > x0 ? x1 - x0 : x0 - x1;
  const int64_t ady = y1 > y0 ? y1 - y0 : y0 - y1;
  if (adx == 0 && ady == 0) {
    if (wide) plot(x0, y0);
    return;
  }
  const bool xMajor = adx >= ady;
  const int64_t a = xMajor ? adx : ady, b = xMajor ? ady : adx;
  const int64_t m0 = xMajor ? x0 : y0, n0 = xMajor ? y0 : x0;
  const int64_t sm = (xMajor ? x1 > x0 : y1 > y0) ? 1 : -1;
  const int64_t sn = (xMajor ? y1 > y0 : x1 > x0) ? 1 : -1;
  const int64_t cm0 = xMajor ? ex0 : ey0, cm1 = xMajor ? ex1 : ey1;
  const int64_t cn0 = xMajor ? ey0 : ex0, cn1 = xMajor ? ey1 : ex1;
  int64_t first = 0, last = wide ? a : a - 1;
  if (sm > 0) {
    first = std::max(first, cm0 - m0);
    last = std::min(last, cm1 - m0);
  } else {
    first = std::max(first, m0 - cm1);
    last = std::min(last, m0 - cm0);
  }
  if (first > last) return;
  const int64_t kLow = sn > 0 ? cn0 - n0 : n0 - cn1;
  const int64_t kHigh = sn > 0 ? cn1 - n0 : n0 - cn0;
  if (MinorOffset(last, a, b) < kLow || MinorOffset(first, a, b) > kHigh) return;
  {
    int64_t l = first, h = last;
    while (l < h) {
      int64_t mid = l + (h - l) / 2;
      if (MinorOffset(mid, a, b) >= kLow) h = mid; else l = mid + 1;
    }
    first = l;
  }
  {
    int64_t l = first, h = last;
    while (l < h) {
      int64_t mid = l + (h - l + 1) / 2;
      if (MinorOffset(mid, a, b) <= kHigh) l = mid; else h = mid - 1;
    }
    last = l;
  }
  if (first > last) return;
  int64_t q = MinorOffset(first, a, b);
  int64_t r = static_cast<int64_t>((Wide(2) * first * b + a) % (2 * a));
  for (int64_t i = first; i <= last; ++i) {
    const int64_t m = m0 + sm * i, n = n0 + sn * q;
    plot(xMajor ? m : n, xMajor ? n : m);
    r += 2 * b;
    if (r >= 2 * a) {
      r -= 2 * a;
      ++q;
    }
  }
}

}  // namespace line_reference
