// Hand-made BMP files for the reader's tests and the fuzz target's seed corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bmp_test {

struct BmpLayout {
  uint32_t headerSize = 40;  // 40 information header, 12 core header, anything else as it stands
  int32_t width = 1;
  int32_t height = 1;
  uint16_t bits = 24;
  uint32_t compression = 0;
  uint32_t coloursUsed = 0;  // written into the header only; the full table is always written
  // Colour table entries (blue, green, red); padded with black to the full count for 1, 4, 8 bits.
  std::vector<uint32_t> palette = {};  // 0x00RRGGBB
  // Per pixel, bottom row first: a palette index (1, 4, 8 bits) or 0x00RRGGBB (24 bits).
  std::vector<uint32_t> pixels = {};
  // Extra bytes between the colour table and the pixel data (the offset field tells the reader).
  uint32_t gap = 0;
};

// The bytes of the file the layout describes, rows padded to 4 bytes.
std::vector<uint8_t> BuildBmp(const BmpLayout& layout);

}  // namespace bmp_test
