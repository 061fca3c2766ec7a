/*
 * Turns a layout into the bytes of a BMP file, in file order: file header, information header,
 * colour table, gap, then the rows from the bottom up. The layout is not checked, so headers and
 * depths that a reader must refuse can be built as well, and values missing from the palette or
 * the pixels become zero.
 */
#include "bmp_test_files.h"

namespace bmp_test {

namespace {
// Takes the low 16 bits, lowest byte first, and ignores the rest; Put32 relies on this when it
// passes its whole value for the low half.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v);
  Put16(out, v >> 16);
}
}  // namespace

std::vector<uint8_t> BuildBmp(const BmpLayout& layout) {
  // Also gives a table to odd depths: 2 bits get 4 entries and 0 bits get 1.
  const uint32_t tableCount = layout.bits <= 8 ? (1u << layout.bits) : 0;
  const uint32_t entrySize = layout.headerSize == 12 ? 3 : 4;
  // For 8 bits, a 40-byte header and a gap of 7 this is 14 + 40 + 1024 + 7 = 1085.
  const uint32_t offset = 14 + layout.headerSize + tableCount * entrySize + layout.gap;
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  Put32(out, 0);  // file size: not read
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, layout.headerSize);
  if (layout.headerSize == 12) {
    Put16(out, static_cast<uint32_t>(layout.width));
    Put16(out, static_cast<uint32_t>(layout.height));
    Put16(out, 1);
    Put16(out, layout.bits);
  } else {
    Put32(out, static_cast<uint32_t>(layout.width));
    Put32(out, static_cast<uint32_t>(layout.height));
    Put16(out, 1);
    Put16(out, layout.bits);
    Put32(out, layout.compression);
    Put32(out, 0);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, layout.coloursUsed);
    Put32(out, 0);
    // Zeros fill up the longer headers, 68 of them for a size of 108.
    for (uint32_t i = 40; i < layout.headerSize; ++i) out.push_back(0);
  }
  for (uint32_t i = 0; i < tableCount; ++i) {
    const uint32_t rgb = i < layout.palette.size() ? layout.palette[i] : 0;
    out.push_back(static_cast<uint8_t>(rgb));
    out.push_back(static_cast<uint8_t>(rgb >> 8));
    out.push_back(static_cast<uint8_t>(rgb >> 16));
    if (entrySize == 4) out.push_back(0);
  }
  // The filler is not zero, so a reader that ignores the offset field picks up visibly wrong
  // pixels.
  out.resize(out.size() + layout.gap, 0xEE);
  // Without a positive size there are no rows, and a negative value would turn into a huge one in
  // the casts below.
  if (layout.width <= 0 || layout.height <= 0) return out;
  const size_t rowSize = ((static_cast<size_t>(layout.bits) * static_cast<size_t>(layout.width) + 31) / 32) * 4;
  for (int32_t y = 0; y < layout.height; ++y) {
    std::vector<uint8_t> row(rowSize, 0);
    for (int32_t x = 0; x < layout.width; ++x) {
      const size_t i = static_cast<size_t>(y) * static_cast<size_t>(layout.width) + static_cast<size_t>(x);
      const uint32_t v = i < layout.pixels.size() ? layout.pixels[i] : 0;
      switch (layout.bits) {
        // The leftmost pixel goes into the highest bit: x = 0 sets bit 7 of byte 0, x = 8 bit 7 of
        // byte 1.
        case 1: row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>((v & 1) << (7 - x % 8)); break;
        // Even columns take the high half of the byte, odd ones the low half.
        case 4: row[static_cast<size_t>(x / 2)] |= static_cast<uint8_t>((v & 15) << (x % 2 ? 0 : 4)); break;
        case 8: row[static_cast<size_t>(x)] = static_cast<uint8_t>(v); break;
        case 24:
          row[3 * static_cast<size_t>(x)] = static_cast<uint8_t>(v);
          row[3 * static_cast<size_t>(x) + 1] = static_cast<uint8_t>(v >> 8);
          row[3 * static_cast<size_t>(x) + 2] = static_cast<uint8_t>(v >> 16);
          break;
        default: break;  // other depths: rows of zeros
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace bmp_test
