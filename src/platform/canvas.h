// A view's client area in memory: 32-bit pixels, rows top-down, colour values 0x00BBGGRR
// (red in the low byte), as every colour value of the program is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class Canvas {
 public:
  Canvas() = default;
  Canvas(int width, int height, uint32_t fill = 0) { Resize(width, height, fill); }

  // Changes the size; the contents become `fill`. Negative sizes count as 0.
  void Resize(int width, int height, uint32_t fill = 0);
  void Fill(uint32_t colour);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  // Unchecked access; callers clip first.
  uint32_t* Row(int y) { return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_); }
  const uint32_t* Row(int y) const {
    return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
  }
  // Checked access: reads outside give 0, writes outside are dropped.
  uint32_t Pixel(int x, int y) const { return Contains(x, y) ? Row(y)[x] : 0; }
  void SetPixel(int x, int y, uint32_t colour) {
    if (Contains(x, y)) Row(y)[x] = colour;
  }

  uint32_t* Data() { return pixels_.data(); }
  const uint32_t* Data() const { return pixels_.data(); }

  // Number of pixels that hold exactly `colour` (tests and checks).
  size_t CountPixels(uint32_t colour) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint32_t> pixels_;
};

// Colour value helpers (red in the low byte).
constexpr uint32_t MakeColour(uint32_t r, uint32_t g, uint32_t b) {
  return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}
constexpr uint32_t ColourRed(uint32_t c) { return c & 0xFF; }
constexpr uint32_t ColourGreen(uint32_t c) { return (c >> 8) & 0xFF; }
constexpr uint32_t ColourBlue(uint32_t c) { return (c >> 16) & 0xFF; }
