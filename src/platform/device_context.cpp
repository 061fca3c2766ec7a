#include "platform/device_context.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/fonts.h"
#include "platform/utf8.h"

namespace {

using Wide = __int128;

// The minor-axis offset of pixel i of a line that runs `a` pixels along its major axis and `b` along
// its minor one (a >= b >= 0, a > 0): the nearest pixel to the ideal line, halves rounded up,
// floor((2 i b + a) / (2 a)). Exact for any 32-bit end points.
int64_t MinorOffset(int64_t i, int64_t a, int64_t b) {
  return static_cast<int64_t>((Wide(2) * i * b + a) / (Wide(2) * a));
}

uint32_t Blend(uint32_t under, uint32_t colour, unsigned coverage) {
  if (coverage >= 255) return colour;
  uint32_t result = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    unsigned u = (under >> shift) & 0xFF;
    unsigned c = (colour >> shift) & 0xFF;
    unsigned v = (c * coverage + u * (255 - coverage) + 127) / 255;
    result |= v << shift;
  }
  return result;
}

int64_t RowBytes64(int64_t width) { return ((3 * width + 3) / 4) * 4; }

}  // namespace

DeviceContext::DeviceContext(Canvas* canvas) : canvas_(canvas) {}

void DeviceContext::SetClipRect(const PixelRect& clip) {
  clip_ = clip;
  clipSet_ = true;
}

void DeviceContext::ResetClipRect() { clipSet_ = false; }

PixelRect DeviceContext::ClipRect() const {
  Clip c = ActiveClip();
  if (c.Empty()) return PixelRect{};
  return PixelRect{static_cast<int>(c.x0), static_cast<int>(c.y0), static_cast<int>(c.x1 + 1),
                   static_cast<int>(c.y1 + 1)};
}

DeviceContext::Clip DeviceContext::ActiveClip() const {
  if (!canvas_) return Clip{0, 0, -1, -1};
  Clip c{0, 0, int64_t(canvas_->Width()) - 1, int64_t(canvas_->Height()) - 1};
  if (clipSet_) {
    c.x0 = std::max<int64_t>(c.x0, std::min(clip_.left, clip_.right));
    c.y0 = std::max<int64_t>(c.y0, std::min(clip_.top, clip_.bottom));
    c.x1 = std::min<int64_t>(c.x1, int64_t(std::max(clip_.left, clip_.right)) - 1);
    c.y1 = std::min<int64_t>(c.y1, int64_t(std::max(clip_.top, clip_.bottom)) - 1);
  }
  return c;
}

Pen DeviceContext::SelectPen(const Pen& pen) {
  Pen previous = pen_;
  pen_ = pen;
  if (pen_.width < 1) pen_.width = 1;
  return previous;
}

void DeviceContext::MoveTo(int x, int y) {
  curX_ = x;
  curY_ = y;
}

void DeviceContext::LineTo(int x, int y) {
  DrawLine(curX_, curY_, x, y);
  curX_ = x;
  curY_ = y;
}

namespace {

// A one-pixel line from (x, y) to (nx, ny), both inside the canvas, without its end pixel: DrawLine's
// walk from offset 0 with the error term a, on the pixels of a canvas whose rows are `stride` apart.
inline void WalkThinLine(uint32_t* pixels, ptrdiff_t stride, uint32_t colour, int x, int y, int nx, int ny) {
  const int adx = nx > x ? nx - x : x - nx;
  const int ady = ny > y ? ny - y : y - ny;
  uint32_t* p = pixels + static_cast<ptrdiff_t>(y) * stride + x;
  if ((adx | ady) <= 1) {
    // At most one pixel a step, as most steps of a finely sampled wire frame are: a step of one
    // paints its start, a step of none nothing (its store lands on a scratch pixel, which spares a
    // branch the processor cannot foresee).
    uint32_t scratch;
    *((adx | ady) != 0 ? p : &scratch) = colour;
    return;
  }
  const bool xMajor = adx >= ady;
  const int a = xMajor ? adx : ady;
  const int b = xMajor ? ady : adx;
  const ptrdiff_t sx = nx > x ? 1 : -1;
  const ptrdiff_t sy = ny > y ? stride : -stride;
  const ptrdiff_t majorStep = xMajor ? sx : sy;
  const ptrdiff_t minorStep = xMajor ? sy : sx;
  int r = a;
  for (int i = 0; i < a; ++i) {
    *p = colour;
    p += majorStep;
    r += 2 * b;
    if (r >= 2 * a) {
      r -= 2 * a;
      p += minorStep;
    }
  }
}

}  // namespace

namespace {

// The lines of a polyline lying wholly inside the canvas, with a one-pixel pen.
inline void WalkThinPolyline(uint32_t* pixels, ptrdiff_t rowStride, uint32_t colour, const int* xy, int count,
                             ptrdiff_t stride) {
  int x = xy[0], y = xy[1];
  for (int k = 1; k < count; ++k) {
    const int nx = xy[k * stride], ny = xy[k * stride + 1];
    WalkThinLine(pixels, rowStride, colour, x, y, nx, ny);
    x = nx;
    y = ny;
  }
}

}  // namespace

void DeviceContext::Polyline(const int* xy, int count, ptrdiff_t stride) {
  if (!xy || count < 1) return;
  const Clip clip = ActiveClip();
  const bool thin = pen_.width <= 1 && !clip.Empty();
  auto inside = [&](int x, int y) { return x >= clip.x0 && x <= clip.x1 && y >= clip.y0 && y <= clip.y1; };
  const int lastX = xy[(count - 1) * stride], lastY = xy[(count - 1) * stride + 1];
  curX_ = lastX;
  curY_ = lastY;
  if (thin) {
    int minX = xy[0], maxX = xy[0], minY = xy[1], maxY = xy[1];
    for (int k = 1; k < count; ++k) {
      minX = std::min(minX, xy[k * stride]);
      maxX = std::max(maxX, xy[k * stride]);
      minY = std::min(minY, xy[k * stride + 1]);
      maxY = std::max(maxY, xy[k * stride + 1]);
    }
    if (inside(minX, minY) && inside(maxX, maxY)) {
      // The whole polyline inside: every line walks without a look at the clip.
      WalkThinPolyline(canvas_->Data(), canvas_->Width(), pen_.colour, xy, count, stride);
      return;
    }
  }
  int x = xy[0], y = xy[1];
  bool in = thin && inside(x, y);
  for (int k = 1; k < count; ++k) {
    const int nx = xy[k * stride], ny = xy[k * stride + 1];
    const bool nextIn = thin && inside(nx, ny);
    if (in && nextIn) WalkThinLine(canvas_->Data(), canvas_->Width(), pen_.colour, x, y, nx, ny);
    else DrawLine(x, y, nx, ny);
    x = nx;
    y = ny;
    in = nextIn;
  }
}

namespace {

// kWidth polylines side by side, polyline b's point k at xy[k * stride + 2 b], each into
// out + b * outStride, x and y per point, with each point that falls in the pixel of the one before
// left out; counts[b] is how many polyline b keeps. A line to the current position paints nothing with
// a one-pixel pen, and a wider pen's square at that pixel is painted by the line that leaves it too,
// so the lines of what is left paint the same pixels; a polyline within one pixel keeps two points, so
// that a wide pen still paints its square. Side by side, the polylines' points at k are read together:
// a block of lattice columns is read row by row, as the rows are, not one cache line a point.
template <int kWidth>
inline void CompactPolylines(const int* xy, int count, ptrdiff_t stride, int* out, ptrdiff_t outStride,
                             int* counts) {
  // A point's x and y as one 64-bit value: one load, one comparison and one store a point.
  static_assert(sizeof(uint64_t) == 2 * sizeof(int));
  auto load = [](const int* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
  };
  uint64_t last[kWidth];
  int kept[kWidth];
  for (int b = 0; b < kWidth; ++b) {
    last[b] = load(xy + 2 * b);
    std::memcpy(out + b * outStride, &last[b], sizeof last[b]);
    kept[b] = 1;
  }
  for (int k = 1; k < count; ++k) {
    const int* points = xy + k * stride;
    for (int b = 0; b < kWidth; ++b) {
      const uint64_t v = load(points + 2 * b);
      std::memcpy(out + b * outStride + 2 * kept[b], &v, sizeof v);
      kept[b] += static_cast<int>(v != last[b]);
      last[b] = v;
    }
  }
  for (int b = 0; b < kWidth; ++b) {
    int* line = out + b * outStride;
    if (kept[b] == 1 && count > 1) {
      line[2] = line[0];
      line[3] = line[1];
      kept[b] = 2;
    }
    counts[b] = kept[b];
  }
}

// One polyline (point k at xy[k * stride]) compacted into out; returns how many points it keeps.
inline int CompactPolyline(const int* xy, int count, ptrdiff_t stride, int* out) {
  int kept;
  CompactPolylines<1>(xy, count, stride, out, 0, &kept);
  return kept;
}

}  // namespace

void DeviceContext::LatticeLines(const int* xy, int rows, int cols, const int* bounds) {
  if (!xy || rows < 1 || cols < 1) return;
  const Clip clip = ActiveClip();
  const size_t count = static_cast<size_t>(rows) * static_cast<size_t>(cols);
  const ptrdiff_t columnStride = 2 * static_cast<ptrdiff_t>(cols);
  // One row or column at a time, without its repeated pixels (kept from call to call).
  static std::vector<int> line;
  line.resize(2 * static_cast<size_t>(std::max(rows, cols)) + 2);
  int* out = line.data();
  if (pen_.width <= 1 && !clip.Empty()) {
    int minX = xy[0], maxX = xy[0], minY = xy[1], maxY = xy[1];
    if (bounds) {
      minX = bounds[0];
      minY = bounds[1];
      maxX = bounds[2];
      maxY = bounds[3];
    } else {
      for (size_t k = 1; k < count; ++k) {
        minX = std::min(minX, xy[2 * k]);
        maxX = std::max(maxX, xy[2 * k]);
        minY = std::min(minY, xy[2 * k + 1]);
        maxY = std::max(maxY, xy[2 * k + 1]);
      }
    }
    if (minX >= clip.x0 && maxX <= clip.x1 && minY >= clip.y0 && maxY <= clip.y1) {
      uint32_t* pixels = canvas_->Data();
      const ptrdiff_t rowStride = canvas_->Width();
      for (int i = 0; i < rows; ++i) {
        const int n = CompactPolyline(xy + i * columnStride, cols, 2, out);
        WalkThinPolyline(pixels, rowStride, pen_.colour, out, n, 2);
      }
      // The columns a block at a time (their lines kept from call to call).
      constexpr int kBlock = 8;
      static std::vector<int> block;
      const ptrdiff_t lineSize = 2 * static_cast<ptrdiff_t>(rows) + 2;
      block.resize(static_cast<size_t>(kBlock * lineSize));
      int counts[kBlock];
      int j = 0;
      for (; j + kBlock <= cols; j += kBlock) {
        CompactPolylines<kBlock>(xy + 2 * j, rows, columnStride, block.data(), lineSize, counts);
        for (int b = 0; b < kBlock; ++b)
          WalkThinPolyline(pixels, rowStride, pen_.colour, block.data() + b * lineSize, counts[b], 2);
      }
      for (; j < cols; ++j) {
        const int n = CompactPolyline(xy + 2 * j, rows, columnStride, out);
        WalkThinPolyline(pixels, rowStride, pen_.colour, out, n, 2);
      }
      curX_ = xy[2 * (count - 1)];
      curY_ = xy[2 * (count - 1) + 1];
      return;
    }
  }
  for (int i = 0; i < rows; ++i) Polyline(out, CompactPolyline(xy + i * columnStride, cols, 2, out), 2);
  for (int j = 0; j < cols; ++j) Polyline(out, CompactPolyline(xy + 2 * j, rows, columnStride, out), 2);
  curX_ = xy[2 * (count - 1)];
  curY_ = xy[2 * (count - 1) + 1];
}

void DeviceContext::SetPixel(int x, int y, uint32_t colour) {
  Clip c = ActiveClip();
  if (x < c.x0 || x > c.x1 || y < c.y0 || y > c.y1) return;
  canvas_->Row(y)[x] = colour;
}

void DeviceContext::PlotSquare(int64_t cx, int64_t cy, int width, const Clip& clip) {
  int64_t x0 = std::max(cx - (width - 1) / 2, clip.x0);
  int64_t x1 = std::min(cx + width / 2, clip.x1);
  int64_t y0 = std::max(cy - (width - 1) / 2, clip.y0);
  int64_t y1 = std::min(cy + width / 2, clip.y1);
  for (int64_t y = y0; y <= y1; ++y) {
    uint32_t* row = canvas_->Row(static_cast<int>(y));
    for (int64_t x = x0; x <= x1; ++x) row[x] = pen_.colour;
  }
}

// The line is walked along its major axis (the one in which it runs farther); pixel i of the full line
// sits at major m0 + sm i and minor n0 + sn MinorOffset(i). Clipping finds the range of i whose pixels
// are visible - from the major axis directly, from the minor axis by a search over the monotone offset -
// and only that range is walked, with the incremental error term started at its first pixel. A line
// whose two ends lie inside needs no search: it is walked whole from offset 0 with the error term a,
// which is what the search gives for i = 0 (wire frames draw millions of such short lines a frame).
void DeviceContext::DrawLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  const Clip clip = ActiveClip();
  if (clip.Empty()) return;
  const int width = std::max(pen_.width, 1);
  const bool wide = width > 1;
  // Centres whose square reaches into the clip rectangle.
  const int64_t lo = (width - 1) / 2;
  const int64_t hi = width / 2;
  const Clip centres{clip.x0 - hi, clip.y0 - hi, clip.x1 + lo, clip.y1 + lo};

  const int64_t adx = x1 > x0 ? x1 - x0 : x0 - x1;
  const int64_t ady = y1 > y0 ? y1 - y0 : y0 - y1;
  if (adx == 0 && ady == 0) {
    if (wide) PlotSquare(x0, y0, width, clip);
    return;
  }
  const bool xMajor = adx >= ady;
  const int64_t a = xMajor ? adx : ady;
  const int64_t b = xMajor ? ady : adx;
  const int64_t m0 = xMajor ? x0 : y0;
  const int64_t n0 = xMajor ? y0 : x0;
  const int64_t sm = (xMajor ? x1 > x0 : y1 > y0) ? 1 : -1;
  const int64_t sn = (xMajor ? y1 > y0 : x1 > x0) ? 1 : -1;
  const int64_t twoA = 2 * a;
  const int64_t twoB = 2 * b;

  // A one-pixel pen leaves out the end pixel (i = a).
  int64_t first = 0;
  int64_t last = wide ? a : a - 1;
  int64_t q = 0;  // the minor offset of pixel `first`
  int64_t r = a;  // its error term, (2 first b + a) mod 2a
  auto inside = [&](int64_t x, int64_t y) {
    return x >= centres.x0 && x <= centres.x1 && y >= centres.y0 && y <= centres.y1;
  };
  if (!inside(x0, y0) || !inside(x1, y1)) {
    const int64_t cm0 = xMajor ? centres.x0 : centres.y0;
    const int64_t cm1 = xMajor ? centres.x1 : centres.y1;
    const int64_t cn0 = xMajor ? centres.y0 : centres.x0;
    const int64_t cn1 = xMajor ? centres.y1 : centres.x1;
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
    // First i with offset >= kLow.
    {
      int64_t l = first, h = last;
      while (l < h) {
        int64_t mid = l + (h - l) / 2;
        if (MinorOffset(mid, a, b) >= kLow) h = mid; else l = mid + 1;
      }
      first = l;
    }
    // Last i with offset <= kHigh.
    {
      int64_t l = first, h = last;
      while (l < h) {
        int64_t mid = l + (h - l + 1) / 2;
        if (MinorOffset(mid, a, b) <= kHigh) l = mid; else h = mid - 1;
      }
      last = l;
    }
    if (first > last) return;
    q = MinorOffset(first, a, b);
    r = static_cast<int64_t>((Wide(2) * first * b + a) % twoA);
  }

  const uint32_t colour = pen_.colour;
  if (!wide) {
    // One pixel a step: a pointer moved along the major axis, and across on each minor step.
    const ptrdiff_t stride = canvas_->Width();
    const ptrdiff_t majorStep = xMajor ? sm : sm * stride;
    const ptrdiff_t minorStep = xMajor ? sn * stride : sn;
    const int64_t m = m0 + sm * first;
    const int64_t n = n0 + sn * q;
    uint32_t* p = canvas_->Row(static_cast<int>(xMajor ? n : m)) + (xMajor ? m : n);
    for (int64_t i = first; i <= last; ++i) {
      *p = colour;
      p += majorStep;
      r += twoB;
      if (r >= twoA) {
        r -= twoA;
        p += minorStep;
      }
    }
    return;
  }
  for (int64_t i = first; i <= last; ++i) {
    const int64_t m = m0 + sm * i;
    const int64_t n = n0 + sn * q;
    PlotSquare(xMajor ? m : n, xMajor ? n : m, width, clip);
    r += twoB;
    if (r >= twoA) {
      r -= twoA;
      ++q;
    }
  }
}

void DeviceContext::FillRect(const PixelRect& rect, uint32_t colour) {
  Clip clip = ActiveClip();
  int64_t x0 = std::max<int64_t>(std::min(rect.left, rect.right), clip.x0);
  int64_t x1 = std::min<int64_t>(int64_t(std::max(rect.left, rect.right)) - 1, clip.x1);
  int64_t y0 = std::max<int64_t>(std::min(rect.top, rect.bottom), clip.y0);
  int64_t y1 = std::min<int64_t>(int64_t(std::max(rect.top, rect.bottom)) - 1, clip.y1);
  if (x0 > x1 || y0 > y1) return;
  for (int64_t y = y0; y <= y1; ++y) {
    uint32_t* row = canvas_->Row(static_cast<int>(y));
    std::fill(row + x0, row + x1 + 1, colour);
  }
}

void DeviceContext::DrawRectangle(const PixelRect& rect, const uint32_t* brush) {
  const int64_t l = std::min(rect.left, rect.right);
  const int64_t r = std::max(rect.left, rect.right);
  const int64_t t = std::min(rect.top, rect.bottom);
  const int64_t b = std::max(rect.top, rect.bottom);
  if (r <= l || b <= t) return;
  if (brush && r - l > 2 && b - t > 2) {
    FillRect(PixelRect{static_cast<int>(l + 1), static_cast<int>(t + 1), static_cast<int>(r - 1),
                       static_cast<int>(b - 1)},
             *brush);
  }
  // The border pixels, each painted once (with a wide pen, a square centred on each).
  const Clip clip = ActiveClip();
  if (clip.Empty()) return;
  const int width = std::max(pen_.width, 1);
  const int64_t lo = (width - 1) / 2;
  const int64_t hi = width / 2;
  auto span = [&](int64_t x0, int64_t x1, int64_t y0, int64_t y1) {
    // Centres x0..x1 by y0..y1, each growing into its square.
    int64_t ax = std::max(x0 - lo, clip.x0), bx = std::min(x1 + hi, clip.x1);
    int64_t ay = std::max(y0 - lo, clip.y0), by = std::min(y1 + hi, clip.y1);
    for (int64_t y = ay; y <= by; ++y) {
      uint32_t* row = canvas_->Row(static_cast<int>(y));
      for (int64_t x = ax; x <= bx; ++x) row[x] = pen_.colour;
    }
  };
  span(l, r - 1, t, t);
  span(l, r - 1, b - 1, b - 1);
  span(l, l, t, b - 1);
  span(r - 1, r - 1, t, b - 1);
}

void DeviceContext::CopyFrom(int x, int y, int width, int height, const Canvas& source, int srcX,
                             int srcY) {
  if (width <= 0 || height <= 0) return;
  Clip clip = ActiveClip();
  if (clip.Empty()) return;
  // Destination span, cut by the clip rectangle and by the source's extent.
  int64_t dx0 = std::max<int64_t>({int64_t(x), clip.x0, int64_t(x) - srcX});
  int64_t dx1 = std::min<int64_t>({int64_t(x) + width - 1, clip.x1, int64_t(x) - srcX + source.Width() - 1});
  int64_t dy0 = std::max<int64_t>({int64_t(y), clip.y0, int64_t(y) - srcY});
  int64_t dy1 = std::min<int64_t>({int64_t(y) + height - 1, clip.y1, int64_t(y) - srcY + source.Height() - 1});
  if (dx0 > dx1 || dy0 > dy1) return;
  const size_t count = static_cast<size_t>(dx1 - dx0 + 1);
  const int64_t sx0 = dx0 - x + srcX;
  const bool sameCanvas = &source == canvas_;
  std::vector<uint32_t> copy;
  if (sameCanvas) {
    // Take the source block first so that overlapping copies read the original pixels.
    copy.resize(count * static_cast<size_t>(dy1 - dy0 + 1));
    for (int64_t yy = dy0; yy <= dy1; ++yy) {
      const uint32_t* from = source.Row(static_cast<int>(yy - y + srcY)) + sx0;
      std::memcpy(copy.data() + count * static_cast<size_t>(yy - dy0), from, count * sizeof(uint32_t));
    }
  }
  for (int64_t yy = dy0; yy <= dy1; ++yy) {
    const uint32_t* from = sameCanvas ? copy.data() + count * static_cast<size_t>(yy - dy0)
                                      : source.Row(static_cast<int>(yy - y + srcY)) + sx0;
    std::memcpy(canvas_->Row(static_cast<int>(yy)) + dx0, from, count * sizeof(uint32_t));
  }
}

void DeviceContext::DrawImageRows(int x, int y, int width, int height, const uint8_t* pixels) {
  if (!pixels || width <= 0 || height <= 0) return;
  Clip clip = ActiveClip();
  const int64_t rowBytes = RowBytes64(width);
  int64_t dx0 = std::max<int64_t>(x, clip.x0);
  int64_t dx1 = std::min<int64_t>(int64_t(x) + width - 1, clip.x1);
  int64_t dy0 = std::max<int64_t>(y, clip.y0);
  int64_t dy1 = std::min<int64_t>(int64_t(y) + height - 1, clip.y1);
  if (dx0 > dx1 || dy0 > dy1) return;
  for (int64_t yy = dy0; yy <= dy1; ++yy) {
    // The top row of the picture is the last row in memory.
    const int64_t memoryRow = int64_t(height) - 1 - (yy - y);
    const uint8_t* from = pixels + memoryRow * rowBytes + 3 * (dx0 - x);
    uint32_t* to = canvas_->Row(static_cast<int>(yy));
    for (int64_t xx = dx0; xx <= dx1; ++xx, from += 3) to[xx] = MakeColour(from[2], from[1], from[0]);
  }
}

void DeviceContext::StretchImage(int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh,
                                 int imageWidth, int imageHeight, const uint8_t* pixels) {
  if (!pixels || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || imageWidth <= 0 || imageHeight <= 0) return;
  Clip clip = ActiveClip();
  const int64_t rowBytes = RowBytes64(imageWidth);
  const int64_t i0 = std::max<int64_t>(0, clip.x0 - dx);
  const int64_t i1 = std::min<int64_t>(int64_t(dw) - 1, clip.x1 - dx);
  const int64_t j0 = std::max<int64_t>(0, clip.y0 - dy);
  const int64_t j1 = std::min<int64_t>(int64_t(dh) - 1, clip.y1 - dy);
  if (i0 > i1 || j0 > j1) return;
  // Source column under the centre of each visible destination column (-1: outside the image).
  std::vector<int64_t> columns(static_cast<size_t>(i1 - i0 + 1));
  for (int64_t i = i0; i <= i1; ++i) {
    int64_t c = sx + static_cast<int64_t>((Wide(2 * i + 1) * sw) / (Wide(2) * dw));
    columns[static_cast<size_t>(i - i0)] = (c >= 0 && c < imageWidth) ? c : -1;
  }
  for (int64_t j = j0; j <= j1; ++j) {
    // Destination rows run top-down, the source part's rows bottom-up.
    int64_t t = static_cast<int64_t>((Wide(2 * j + 1) * sh) / (Wide(2) * dh));
    int64_t sourceRow = int64_t(sy) + sh - 1 - t;
    if (sourceRow < 0 || sourceRow >= imageHeight) continue;
    const uint8_t* row = pixels + sourceRow * rowBytes;
    uint32_t* to = canvas_->Row(static_cast<int>(dy + j));
    for (int64_t i = i0; i <= i1; ++i) {
      int64_t c = columns[static_cast<size_t>(i - i0)];
      if (c < 0) continue;
      const uint8_t* p = row + 3 * c;
      to[dx + i] = MakeColour(p[2], p[1], p[0]);
    }
  }
}

int DeviceContext::DrawText(int x, int y, std::string_view text, Font& font, uint32_t colour) {
  const Clip clip = ActiveClip();
  int64_t penX = x;
  const int64_t baseline = int64_t(y) + font.Ascent();
  for (char32_t c : DecodeUtf8(text)) {
    GlyphBitmap glyph;
    if (!font.RenderGlyph(c, glyph)) continue;
    const int64_t left = penX + glyph.left;
    const int64_t top = baseline - glyph.top;
    for (int row = 0; row < glyph.rows; ++row) {
      const int64_t yy = top + row;
      if (yy < clip.y0 || yy > clip.y1) continue;
      const uint8_t* coverage = glyph.coverage + static_cast<ptrdiff_t>(row) * glyph.pitch;
      uint32_t* to = canvas_->Row(static_cast<int>(yy));
      for (int col = 0; col < glyph.width; ++col) {
        const int64_t xx = left + col;
        if (xx < clip.x0 || xx > clip.x1 || coverage[col] == 0) continue;
        to[xx] = Blend(to[xx], colour, coverage[col]);
      }
    }
    penX += glyph.advance;
  }
  return static_cast<int>(penX - x);
}
