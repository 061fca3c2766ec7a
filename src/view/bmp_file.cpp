#include "view/bmp_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/file_reading.h"
#include "platform/safe_file.h"

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kCoreHeaderSize = 12;
// The later information headers (52 and 56 bytes with colour masks, 108 with colour space, 124 with
// an intent and a profile) begin with the fields of the 40-byte one; the rest is not needed for the
// depths read here.
bool IsInfoHeaderSize(uint32_t size) {
  return size == kInfoHeaderSize || size == 52 || size == 56 || size == 108 || size == 124;
}
// The widest picture whose row byte count (3 x width rounded up to 4) still fits a 32-bit signed count.
constexpr int64_t kMaxWidth = (std::numeric_limits<int32_t>::max() - 3) / 3;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }

void PutU16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void PutU32(uint8_t* p, uint32_t v) {
  PutU16(p, v);
  PutU16(p + 2, v >> 16);
}

// Where the reader takes its bytes from: a file or a block of memory of known size.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Reads exactly `count` bytes at `offset`; false when they are not all there.
  virtual bool ReadAt(uint64_t offset, void* out, size_t count) = 0;
};

class MemorySource : public ByteSource {
 public:
  MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* out, size_t count) override {
    if (offset > size_ || count > size_ - offset) return false;
    if (count) std::memcpy(out, data_ + offset, count);
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

class FileSource : public ByteSource {
 public:
  explicit FileSource(const std::string& path) {
    // A named pipe given as a picture must not hang the program; only plain files are read.
    struct stat info;
    fd_ = OpenFileDescriptorForReading(path, &info);
    if (fd_ < 0) return;
    if (info.st_size < 0) {
      close(fd_);
      fd_ = -1;
      return;
    }
    size_ = static_cast<uint64_t>(info.st_size);
  }
  ~FileSource() override {
    if (fd_ >= 0) close(fd_);
  }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* out, size_t count) override {
    auto* to = static_cast<uint8_t*>(out);
    while (count > 0) {
      if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) return false;
      ssize_t n = pread(fd_, to, count, static_cast<off_t>(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;  // an error, or the file ends early (it shrank while being read)
      to += n;
      offset += static_cast<uint64_t>(n);
      count -= static_cast<size_t>(n);
    }
    return true;
  }

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
};

BmpReadStatus ReadBmp(ByteSource& source, Image24& image) {
  image = Image24{};
  const uint64_t fileSize = source.Size();

  uint8_t head[kFileHeaderSize + 4];
  if (!source.ReadAt(0, head, sizeof head)) return BmpReadStatus::kNotBmp;
  if (head[0] != 'B' || head[1] != 'M') return BmpReadStatus::kNotBmp;
  const uint64_t pixelOffset = U32(head + 10);
  const uint32_t headerSize = U32(head + 14);
  if (!IsInfoHeaderSize(headerSize) && headerSize != kCoreHeaderSize) return BmpReadStatus::kUnknownHeader;

  // The whole header must be in the file; only the fields of the 40-byte one are read.
  if (fileSize < kFileHeaderSize + headerSize) return BmpReadStatus::kTruncatedHeader;
  uint8_t info[kInfoHeaderSize];
  if (!source.ReadAt(kFileHeaderSize, info, std::min(headerSize, kInfoHeaderSize)))
    return BmpReadStatus::kTruncatedHeader;
  int64_t width, height;
  uint32_t bits, compression = 0;
  if (headerSize == kCoreHeaderSize) {
    width = U16(info + 4);
    height = U16(info + 6);
    bits = U16(info + 10);
  } else {
    width = I32(info + 4);
    height = I32(info + 8);
    bits = U16(info + 14);
    compression = U32(info + 16);
  }

  if (width <= 0 || height <= 0) {
    // The size stays visible to the caller, as the header gave it.
    const int64_t rowBytes = ((3 * width + 3) / 4) * 4;
    image.width = static_cast<int32_t>(width);
    image.height = static_cast<int32_t>(height);
    const bool fits =
        rowBytes >= std::numeric_limits<int32_t>::min() && rowBytes <= std::numeric_limits<int32_t>::max();
    image.rowBytes = fits ? static_cast<int32_t>(rowBytes) : 0;
    return BmpReadStatus::kBadSize;
  }
  if (width > kMaxWidth) return BmpReadStatus::kTooLarge;
  // Run-length and bit-field files would be read as raw rows and give a wrong picture: refuse them.
  if ((bits != 1 && bits != 4 && bits != 8 && bits != 24) || compression != 0)
    return BmpReadStatus::kUnsupportedFormat;

  const int32_t rowBytes = Image24RowBytes(static_cast<int32_t>(width));
  const uint64_t blockSize = static_cast<uint64_t>(rowBytes) * static_cast<uint64_t>(height);
  if (blockSize > static_cast<uint64_t>(std::numeric_limits<ptrdiff_t>::max())) return BmpReadStatus::kTooLarge;

  // The colour table directly follows the information header, always with all its entries.
  const uint32_t colourCount = bits <= 8 ? (1u << bits) : 0;
  const uint32_t entrySize = headerSize == kCoreHeaderSize ? 3 : 4;
  std::vector<uint8_t> table(static_cast<size_t>(colourCount) * entrySize);
  if (!source.ReadAt(kFileHeaderSize + headerSize, table.data(), table.size()))
    return BmpReadStatus::kTruncatedHeader;

  // Every row must be in the file; the last row may lack its padding.
  const uint64_t fileRow = ((static_cast<uint64_t>(bits) * static_cast<uint64_t>(width) + 31) / 32) * 4;
  const uint64_t lastRowBytes = (static_cast<uint64_t>(bits) * static_cast<uint64_t>(width) + 7) / 8;
  const uint64_t needed = fileRow * static_cast<uint64_t>(height - 1) + lastRowBytes;
  if (pixelOffset > fileSize || needed > fileSize - pixelOffset) return BmpReadStatus::kTruncatedPixels;

  auto* pixels = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(blockSize), 1));
  if (!pixels) return BmpReadStatus::kOutOfMemory;

  bool ok = true;
  if (bits == 24) {
    // A 24-bit file row is laid out exactly as an image row.
    ok = source.ReadAt(pixelOffset, pixels, static_cast<size_t>(needed));
  } else {
    std::vector<uint8_t> row(static_cast<size_t>(fileRow));
    for (int64_t y = 0; ok && y < height; ++y) {
      const uint64_t start = pixelOffset + static_cast<uint64_t>(y) * fileRow;
      const size_t count = static_cast<size_t>(y == height - 1 ? lastRowBytes : fileRow);
      ok = source.ReadAt(start, row.data(), count);
      uint8_t* to = pixels + static_cast<size_t>(y) * static_cast<size_t>(rowBytes);
      for (int64_t x = 0; ok && x < width; ++x, to += 3) {
        uint32_t index;
        if (bits == 8) {
          index = row[static_cast<size_t>(x)];
        } else if (bits == 4) {
          const uint8_t byte = row[static_cast<size_t>(x >> 1)];
          index = (x & 1) ? (byte & 0x0F) : (byte >> 4);
        } else {
          index = (row[static_cast<size_t>(x >> 3)] >> (7 - (x & 7))) & 1;
        }
        const uint8_t* entry = table.data() + static_cast<size_t>(index) * entrySize;
        to[0] = entry[0];
        to[1] = entry[1];
        to[2] = entry[2];
      }
    }
  }
  if (!ok) {
    std::free(pixels);
    return BmpReadStatus::kTruncatedPixels;
  }
  image = Image24{static_cast<int32_t>(width), static_cast<int32_t>(height), rowBytes, pixels};
  return BmpReadStatus::kOk;
}

bool SizeCanBeWritten(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0 || width > kMaxWidth) return false;
  // The file size field is 32 bits wide.
  const uint64_t total = static_cast<uint64_t>(Image24RowBytes(width)) * static_cast<uint64_t>(height) + 54;
  return total <= std::numeric_limits<uint32_t>::max();
}

constexpr uint32_t kWrittenHeaderSize = kFileHeaderSize + kInfoHeaderSize;

// The two headers of a 24-bit file of a size SizeCanBeWritten accepts.
void MakeHeader(uint8_t (&header)[kWrittenHeaderSize], int32_t width, int32_t height, int32_t xPixelsPerMetre,
                int32_t yPixelsPerMetre) {
  std::memset(header, 0, sizeof header);
  header[0] = 'B';
  header[1] = 'M';
  PutU32(header + 2, static_cast<uint32_t>(Image24RowBytes(width)) * static_cast<uint32_t>(height) +
                         kWrittenHeaderSize);
  PutU32(header + 10, kWrittenHeaderSize);
  PutU32(header + 14, kInfoHeaderSize);
  PutU32(header + 18, static_cast<uint32_t>(width));
  PutU32(header + 22, static_cast<uint32_t>(height));
  PutU16(header + 26, 1);   // planes
  PutU16(header + 28, 24);  // bits per pixel
  // compression 0, image size 0
  PutU32(header + 38, static_cast<uint32_t>(xPixelsPerMetre));
  PutU32(header + 42, static_cast<uint32_t>(yPixelsPerMetre));
  // colours used 0, colours important 0
}

// The padding behind a row's colour bytes holds the pad count itself as a little-endian number;
// readers ignore it.
size_t RowPadding(int32_t width, uint8_t (&pad)[3]) {
  const size_t count = (4 - (3 * static_cast<size_t>(width)) % 4) % 4;
  pad[0] = static_cast<uint8_t>(count);
  pad[1] = pad[2] = 0;
  return count;
}

bool ImageCanBeWritten(const Image24& image) {
  return image.pixels && SizeCanBeWritten(image.width, image.height) && image.rowBytes >= 3 * image.width;
}

}  // namespace

BmpReadStatus ReadBmpData(const uint8_t* data, size_t size, Image24& image) {
  MemorySource source(data, data ? size : 0);
  return ReadBmp(source, image);
}

BmpReadStatus ReadBmpFileStatus(const std::string& path, Image24& image) {
  image = Image24{};
  if (path.empty()) return BmpReadStatus::kCannotOpen;
  FileSource source(path);
  if (!source.IsOpen()) return BmpReadStatus::kCannotOpen;
  return ReadBmp(source, image);
}

int ReadBmpFile(const std::string& path, Image24& image) {
  return ReadBmpFileStatus(path, image) == BmpReadStatus::kOk ? 1 : -1;
}

std::FILE* WriteBmpHeader(const std::string& path, int32_t width, int32_t height, int32_t xPixelsPerMetre,
                          int32_t yPixelsPerMetre) {
  if (path.empty() || !SizeCanBeWritten(width, height)) return nullptr;
  uint8_t header[kWrittenHeaderSize];
  MakeHeader(header, width, height, xPixelsPerMetre, yPixelsPerMetre);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return nullptr;
  if (std::fwrite(header, 1, sizeof header, file) != sizeof header) {
    std::fclose(file);
    std::remove(path.c_str());
    return nullptr;
  }
  return file;
}

bool WriteBmpRows(std::FILE* file, const uint8_t* const* rows, int32_t width, int32_t height) {
  if (height <= 0) return true;
  if (!file || !rows || width <= 0 || width > kMaxWidth) return false;
  const size_t colourBytes = 3 * static_cast<size_t>(width);
  uint8_t pad[3];
  const size_t padCount = RowPadding(width, pad);
  for (int32_t y = 0; y < height; ++y) {
    if (!rows[y]) return false;
    if (std::fwrite(rows[y], 1, colourBytes, file) != colourBytes) return false;
    if (padCount && std::fwrite(pad, 1, padCount, file) != padCount) return false;
  }
  return true;
}

std::vector<uint8_t> EncodeBmp(const Image24& image, int32_t xPixelsPerMetre, int32_t yPixelsPerMetre) {
  std::vector<uint8_t> out;
  if (!ImageCanBeWritten(image)) return out;
  uint8_t header[kWrittenHeaderSize];
  MakeHeader(header, image.width, image.height, xPixelsPerMetre, yPixelsPerMetre);
  const size_t rowBytes = static_cast<size_t>(Image24RowBytes(image.width));
  out.reserve(sizeof header + rowBytes * static_cast<size_t>(image.height));
  out.assign(header, header + sizeof header);
  const size_t colourBytes = 3 * static_cast<size_t>(image.width);
  uint8_t pad[3];
  const size_t padCount = RowPadding(image.width, pad);
  for (int32_t y = 0; y < image.height; ++y) {
    const uint8_t* row = image.pixels + static_cast<size_t>(y) * static_cast<size_t>(image.rowBytes);
    out.insert(out.end(), row, row + colourBytes);
    out.insert(out.end(), pad, pad + padCount);
  }
  return out;
}

bool WriteBmpFile(const std::string& path, const Image24& image, int32_t xPixelsPerMetre,
                  int32_t yPixelsPerMetre) {
  if (path.empty() || !ImageCanBeWritten(image)) return false;
  std::vector<const uint8_t*> rows(static_cast<size_t>(image.height));
  for (int32_t y = 0; y < image.height; ++y)
    rows[static_cast<size_t>(y)] = image.pixels + static_cast<size_t>(y) * static_cast<size_t>(image.rowBytes);
  ReplacementFile replacement(path);
  if (!replacement.IsOpen()) return false;
  std::FILE* file =
      WriteBmpHeader(replacement.TemporaryPath(), image.width, image.height, xPixelsPerMetre, yPixelsPerMetre);
  if (!file) return false;
  const bool written = WriteBmpRows(file, rows.data(), image.width, image.height);
  return FinishTemporaryFile(file, written, replacement);
}
