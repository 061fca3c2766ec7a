/*
 * Compresses the picture wholly in memory through the TurboJPEG API and opens the replacement file
 * once there are bytes to write, so a failed encode leaves the disk untouched.
 */
#include "platform/jpeg_writer.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cstdio>

#include "platform/safe_file.h"

std::vector<uint8_t> EncodeJpeg(const Image24& image, int quality) {
  std::vector<uint8_t> out;
  // JPEG holds at most 65535 pixels in each direction.
  if (!image.pixels || image.width <= 0 || image.height <= 0 || image.width > 65535 || image.height > 65535)
    return out;
  // A stride shorter than the pixels of a row would make rows overlap: width 5 needs at least 15
  // bytes, and Image24RowBytes gives 16.
  if (image.rowBytes < 3 * image.width) return out;
  tjhandle handle = tjInitCompress();
  if (!handle) return out;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const int flags = TJFLAG_BOTTOMUP;  // the rows come bottom-up, as BMP files keep them
  if (tjCompress2(handle, image.pixels, image.width, image.rowBytes, image.height, TJPF_BGR, &buffer, &size,
                  TJSAMP_420, std::clamp(quality, 1, 100), flags) == 0 &&
      buffer) {
    out.assign(buffer, buffer + size);
  }
  // TurboJPEG allocated this buffer, so its own tjFree releases it, after the copy into `out`.
  tjFree(buffer);
  tjDestroy(handle);
  return out;
}

bool WriteJpegFile(const std::string& path, const Image24& image, int quality) {
  if (path.empty()) return false;
  std::vector<uint8_t> data = EncodeJpeg(image, quality);
  if (data.empty()) return false;
  ReplacementFile replacement(path);
  if (!replacement.IsOpen()) return false;
  std::FILE* file = std::fopen(replacement.TemporaryPath().c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
  return FinishTemporaryFile(file, written, replacement);
}
