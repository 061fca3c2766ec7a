// Drawing into a Canvas: one pen, lines with the usual raster rules, rectangles, pixels, copies between
// canvases, 24-bit bottom-up image rows and text.
//
// Every operation is clipped to the context's clip rectangle (the whole canvas unless set) and is exact
// pixel by pixel, so that pictures can be checked in tests. Coordinates are window pixels, y downwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/canvas.h"
#include "platform/image24.h"

class Font;

// A solid pen. Width 1 draws the classic one-pixel line that leaves out its end pixel. A wider pen paints
// a width x width square centred on every pixel of the line, the end pixel included (the caps of a wide
// pen cover both ends).
struct Pen {
  uint32_t colour = 0;  // 0x00BBGGRR
  int width = 1;        // values below 1 count as 1
};

// A rectangle: left and top inclusive, right and bottom exclusive.
struct PixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const PixelRect&) const = default;
};

class DeviceContext {
 public:
  // The canvas must outlive the context. A null canvas gives a context that draws nothing.
  explicit DeviceContext(Canvas* canvas);

  Canvas* GetCanvas() const { return canvas_; }

  // Drawing is limited to this rectangle, cut to the canvas.
  void SetClipRect(const PixelRect& clip);
  void ResetClipRect();
  PixelRect ClipRect() const;

  // Selects a pen and returns the previous one.
  Pen SelectPen(const Pen& pen);
  const Pen& CurrentPen() const { return pen_; }

  // The current position.
  void MoveTo(int x, int y);
  // Draws from the current position to (x, y) with the pen; (x, y) becomes the current position.
  // With a one-pixel pen the pixel at (x, y) is not painted, so polylines paint every joint once and a
  // line to the current position paints nothing. Any 32-bit coordinates are accepted: the part of the
  // line outside the clip rectangle is cut off exactly, so every visible pixel is the one the full line
  // would paint, and the work is bounded by the visible part.
  void LineTo(int x, int y);
  // MoveTo the first of `count` points, then LineTo each next one (point k at xy[k * stride] and
  // xy[k * stride + 1]): the same pixels as those calls, with less work a line (wire frames draw
  // millions of short lines a frame).
  void Polyline(const int* xy, int count, ptrdiff_t stride);
  // The rows of a rows x cols lattice of points (row-major, x and y per point), each as a Polyline,
  // then its columns. `bounds`, when given, holds the points' least and greatest x and y (min x, min
  // y, max x, max y), which are then not looked for.
  void LatticeLines(const int* xy, int rows, int cols, const int* bounds = nullptr);
  int CurrentX() const { return curX_; }
  int CurrentY() const { return curY_; }

  void SetPixel(int x, int y, uint32_t colour);

  // Fills the rectangle (right and bottom exclusive) with a colour. Left > right (or top > bottom) are
  // exchanged first.
  void FillRect(const PixelRect& rect, uint32_t colour);
  // A rectangle with the pen's outline on its border pixels (left .. right - 1, top .. bottom - 1) and,
  // when `brush` is given, its inside filled with that colour first. A wide pen's outline is centred on
  // the border pixels.
  void DrawRectangle(const PixelRect& rect, const uint32_t* brush);

  // Copies `width` x `height` pixels from (srcX, srcY) of `source` to (x, y) here. Both ends are
  // clipped; overlapping copies within one canvas are correct.
  void CopyFrom(int x, int y, int width, int height, const Canvas& source, int srcX, int srcY);

  // Puts a 24-bit bottom-up image (rows padded to 4 bytes, pixels blue, green, red) with its top-left
  // corner at (x, y): all `height` rows, the top row of the picture (the last row in memory) at y.
  void DrawImageRows(int x, int y, int width, int height, const uint8_t* pixels);
  void DrawImageRows(int x, int y, const Image24& image) {
    DrawImageRows(x, y, image.width, image.height, image.pixels);
  }

  // Stretches the source rectangle (sx, sy, sw, sh) of a 24-bit bottom-up image of imageWidth x
  // imageHeight onto the destination rectangle (dx, dy, dw, dh), nearest neighbour. The source
  // rectangle is in the image's own bottom-up coordinates: row sy is the lowest row of the part taken,
  // and it lands on the bottom row of the destination. Every destination pixel takes the source pixel
  // under its centre; source pixels outside the image paint nothing. Non-positive sizes draw nothing.
  void StretchImage(int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, int imageWidth,
                    int imageHeight, const uint8_t* pixels);

  // Draws UTF-8 text with its cell's top-left corner at (x, y) in one colour; pixels between the
  // glyphs are left as they are (transparent background), glyph edges are blended with what is under
  // them. No kerning. Returns the pen advance in pixels.
  int DrawText(int x, int y, std::string_view text, Font& font, uint32_t colour);

 private:
  struct Clip {
    int64_t x0, y0, x1, y1;  // inclusive
    bool Empty() const { return x0 > x1 || y0 > y1; }
  };
  Clip ActiveClip() const;
  void PlotSquare(int64_t cx, int64_t cy, int width, const Clip& clip);
  void DrawLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1);

  Canvas* canvas_ = nullptr;
  PixelRect clip_{};
  bool clipSet_ = false;
  Pen pen_{};
  int curX_ = 0;
  int curY_ = 0;
};
