// The program's one in-memory 24-bit picture, kept row by row exactly as a BMP file stores it.
#pragma once

#include <cstdint>

// Row 0 is the bottom row of the picture; rows follow upward. Each pixel is three bytes in the order
// blue, green, red; each row is `rowBytes` long (3 x width rounded up to a multiple of 4), and the
// padding bytes at its end carry no meaning. The holder owns `pixels` (C allocator: malloc / free) and
// sets it back to null when it frees it.
struct Image24 {
  int32_t width = 0;
  int32_t height = 0;
  int32_t rowBytes = 0;
  uint8_t* pixels = nullptr;
};

// Bytes per row of a 24-bit image of the given width: ((3 x width + 3) / 4) x 4.
constexpr int32_t Image24RowBytes(int32_t width) { return ((3 * width + 3) / 4) * 4; }

class Canvas;

// A new 24-bit picture of the canvas (pixels allocated with malloc; the caller frees them with
// FreeImage24). False, with an empty image, when the canvas is empty or memory runs out.
bool CanvasToImage24(const Canvas& canvas, Image24& image);
// Frees the pixels and empties the record.
void FreeImage24(Image24& image);
