#include "platform/jpeg_writer.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/process.h"
#include "support/test_paths.h"

namespace {

// A 32 x 32 picture of four flat 16 x 16 blocks (so chroma subsampling cannot smear them), rows
// bottom-up as BMP files keep them.
struct BlockImage {
  static constexpr int kSize = 32;
  std::vector<uint8_t> bytes;
  Image24 image;
  // Red, green, blue of the block at picture (top-down) row y, column x.
  static void Colour(int x, int y, int rgb[3]) {
    bool right = x >= 16, bottom = y >= 16;
    rgb[0] = right ? 240 : 20;
    rgb[1] = bottom ? 200 : 60;
    rgb[2] = (right != bottom) ? 180 : 30;
  }
  BlockImage() {
    image.width = image.height = kSize;
    image.rowBytes = Image24RowBytes(kSize);
    bytes.assign(static_cast<size_t>(image.rowBytes) * kSize, 0);
    for (int r = 0; r < kSize; ++r) {
      for (int x = 0; x < kSize; ++x) {
        int rgb[3];
        Colour(x, kSize - 1 - r, rgb);  // memory row r is picture row kSize - 1 - r
        uint8_t* p = bytes.data() + r * image.rowBytes + 3 * x;
        p[0] = static_cast<uint8_t>(rgb[2]);
        p[1] = static_cast<uint8_t>(rgb[1]);
        p[2] = static_cast<uint8_t>(rgb[0]);
      }
    }
    image.pixels = bytes.data();
  }
};

// Checks top-down RGB bytes against the blocks, a few levels of JPEG loss allowed.
void ExpectBlocks(const std::vector<uint8_t>& rgb, const char* who) {
  ASSERT_EQ(rgb.size(), static_cast<size_t>(BlockImage::kSize * BlockImage::kSize * 3)) << who;
  for (int y = 0; y < BlockImage::kSize; ++y) {
    for (int x = 0; x < BlockImage::kSize; ++x) {
      // Chroma upsampling blends across the block edges; judge the blocks' insides.
      if (x % 16 < 2 || x % 16 > 13 || y % 16 < 2 || y % 16 > 13) continue;
      int want[3];
      BlockImage::Colour(x, y, want);
      const uint8_t* p = rgb.data() + (y * BlockImage::kSize + x) * 3;
      for (int c = 0; c < 3; ++c) ASSERT_NEAR(p[c], want[c], 8) << who << " at " << x << "," << y << " channel " << c;
    }
  }
}

TEST(JpegWriter, EncodesAndDecodesWithinTolerance) {
  BlockImage source;
  std::vector<uint8_t> jpeg = EncodeJpeg(source.image, 95);
  ASSERT_GT(jpeg.size(), 100u);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);

  tjhandle handle = tjInitDecompress();
  ASSERT_NE(handle, nullptr);
  int width = 0, height = 0, subsampling = 0, colourspace = 0;
  ASSERT_EQ(tjDecompressHeader3(handle, jpeg.data(), jpeg.size(), &width, &height, &subsampling, &colourspace), 0);
  EXPECT_EQ(width, 32);
  EXPECT_EQ(height, 32);
  std::vector<uint8_t> rgb(static_cast<size_t>(width * height * 3));
  ASSERT_EQ(tjDecompress2(handle, jpeg.data(), jpeg.size(), rgb.data(), width, 0, height, TJPF_RGB, 0), 0);
  tjDestroy(handle);
  ExpectBlocks(rgb, "libjpeg-turbo");
}

TEST(JpegWriter, ImageMagickReadsTheFile) {
  BlockImage source;
  std::string path = testing_support::ScratchDirectory() + "/picture.jpg";
  ASSERT_TRUE(WriteJpegFile(path, source.image, 95));
  std::string identify;
  if (RunProgram("identify", {"-format", "%m %w %h", path}, &identify) < 0) GTEST_SKIP() << "no ImageMagick";
  EXPECT_EQ(identify, "JPEG 32 32");
  std::string raw;
  ASSERT_EQ(RunProgram("convert", {path, "-depth", "8", "rgb:-"}, &raw), 0);
  ExpectBlocks(std::vector<uint8_t>(raw.begin(), raw.end()), "ImageMagick");
}

TEST(JpegWriter, FailuresKeepTheOldFile) {
  const std::string scratch = testing_support::ScratchDirectory();
  std::string path = scratch + "/keep.jpg";
  { std::ofstream(path, std::ios::binary) << "old"; }
  Image24 empty;
  EXPECT_TRUE(EncodeJpeg(empty).empty());
  EXPECT_FALSE(WriteJpegFile(path, empty));
  BlockImage source;
  EXPECT_FALSE(WriteJpegFile(scratch + "/no/such/folder/x.jpg", source.image));
  EXPECT_FALSE(WriteJpegFile("", source.image));
  std::ifstream in(path, std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "old");
  // A row length shorter than the pixels is refused rather than read past.
  Image24 bad = source.image;
  bad.rowBytes = 10;
  EXPECT_TRUE(EncodeJpeg(bad).empty());
}

}  // namespace
