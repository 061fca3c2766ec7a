// Reads arbitrary bytes as a BMP file. A picture that is read must hold exactly its rows, write back as
// a 24-bit file and read again to the same pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/image24.h"
#include "view/bmp_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Image24 image;
  if (ReadBmpData(data, size, image) != BmpReadStatus::kOk) {
    if (image.pixels) std::abort();
    return 0;
  }
  if (!image.pixels || image.width <= 0 || image.height <= 0 || image.rowBytes != Image24RowBytes(image.width))
    std::abort();
  // Touch every byte of the block, so that a short allocation shows.
  unsigned sum = 0;
  const size_t block = static_cast<size_t>(image.rowBytes) * static_cast<size_t>(image.height);
  for (size_t i = 0; i < block; ++i) sum += image.pixels[i];
  (void)sum;

  const std::vector<uint8_t> encoded = EncodeBmp(image);
  if (encoded.size() != 54 + block) std::abort();
  Image24 again;
  if (ReadBmpData(encoded.data(), encoded.size(), again) != BmpReadStatus::kOk) std::abort();
  if (again.width != image.width || again.height != image.height) std::abort();
  for (int32_t y = 0; y < image.height; ++y) {
    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(image.rowBytes);
    if (std::memcmp(image.pixels + at, again.pixels + at, 3 * static_cast<size_t>(image.width)) != 0) std::abort();
  }
  FreeImage24(again);
  FreeImage24(image);
  return 0;
}
