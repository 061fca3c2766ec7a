/*
 * Checks the BMP reader and writer from both ends: hand-built files go through the reader,
 * pictures in memory go through the writer, and ImageMagick, where installed, serves as an outside
 * judge of both. The case tables describe files as layouts that BuildBmp turns into bytes, and the
 * parameterised tests compare the resulting Image24, or the refusal status, with what the layout
 * implies. Images are held bottom row first with blue in the lowest byte, so comparisons with
 * top-down data flip the rows. The same tables also supply the fuzz corpus seeds at the end, so
 * changing a case changes a seed file.
 */
#include "view/bmp_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bmp_test_files.h"
#include "platform/process.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;
using bmp_test::BmpLayout;
using bmp_test::BuildBmp;

namespace {

constexpr const char* kImageMagick = "/usr/bin/convert";

// Reads until the stream ends. A file that cannot be opened gives an empty vector rather than an
// error, so a missing file shows up as a failed comparison in the caller.
std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  // Truncation matters where a test writes over an existing file: without it a shorter content
  // would keep the old tail.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Little-endian read that does no bounds check of its own, so callers make sure that four bytes
// exist at the offset first.
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Colour 0x00RRGGBB of the image pixel at (x, row), row 0 the bottom row.
uint32_t PixelAt(const Image24& image, int x, int row) {
  // Rows are rowBytes apart, not 3 * width: at width 3 a row holds 9 bytes of colour but the next
  // one starts 12 bytes on.
  const uint8_t* p = image.pixels + static_cast<size_t>(row) * static_cast<size_t>(image.rowBytes) + 3 * x;
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16);
}

// Frees the image's pixels at the end of a test.
struct OwnedImage {
  // Must not be copied, since both copies would free the same block. Tests whose pixels belong to
  // someone else use a plain Image24 instead.
  Image24 image;
  ~OwnedImage() { FreeImage24(image); }
};

// A distinct colour for every pixel of a small picture.
uint32_t TestColour(int x, int y) {
  // For (1, 2) the bytes are 48, 165 and 1 * 2 * 50 + 9 = 109, giving 0x6DA530. The low byte alone
  // tells columns 0 to 6 apart and the middle byte rows 0 to 3, which covers the sizes used here;
  // the high byte wraps once x * y reaches 5.
  return (static_cast<uint32_t>(x * 37 + 11) & 0xFF) | ((static_cast<uint32_t>(y * 80 + 5) & 0xFF) << 8) |
         ((static_cast<uint32_t>(x * y * 50 + 9) & 0xFF) << 16);
}

// An image of width x height with TestColour, padding bytes set to 0xAB (they carry no meaning).
struct TestImage {
  // Owns the memory that image.pixels points into, so the image is valid only while this object
  // lives, and it must not go to FreeImage24. A copied TestImage would still point at the first
  // one's bytes.
  std::vector<uint8_t> bytes;
  Image24 image;
  TestImage(int width, int height) {
    image.width = width;
    image.height = height;
    image.rowBytes = Image24RowBytes(width);
    bytes.assign(static_cast<size_t>(image.rowBytes) * static_cast<size_t>(height), 0xAB);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        uint8_t* p = bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(image.rowBytes) + 3 * x;
        const uint32_t c = TestColour(x, y);
        p[0] = static_cast<uint8_t>(c);
        p[1] = static_cast<uint8_t>(c >> 8);
        p[2] = static_cast<uint8_t>(c >> 16);
      }
    // Set once the vector has its final size; resizing bytes after this would leave the pointer
    // dangling.
    image.pixels = bytes.data();
  }
};

// ---------------------------------------------------------------------------------------------
// Reading

struct ReadCase {
  // Serves as the test's name and as the seed's file name, so it has to be unique and made of
  // letters, digits and underscores only.
  const char* name;
  BmpLayout layout;
};

// Entry 0 is 0x102030 and entry 1 is 0x132537. The multiplier is odd, so even after wrapping at 24
// bits no two of 256 entries are equal, and a wrong index cannot yield the right colour by chance.
std::vector<uint32_t> Palette(int count) {
  std::vector<uint32_t> p;
  for (int i = 0; i < count; ++i) p.push_back((static_cast<uint32_t>(i) * 0x030507u + 0x102030u) & 0xFFFFFFu);
  return p;
}

// The modulo keeps every value a valid index into a palette of that size, or a 24-bit colour.
// Pattern(15, 16, 7) starts 1, 8, 15, 6, 13, 4; the step shares no factor with 16, so its 15
// values all differ.
std::vector<uint32_t> Pattern(int count, uint32_t modulo, uint32_t step) {
  std::vector<uint32_t> v;
  for (int i = 0; i < count; ++i) v.push_back((static_cast<uint32_t>(i) * step + 1) % modulo);
  return v;
}

std::vector<ReadCase> ReadCases() {
  std::vector<ReadCase> cases;
  {
    // Width 9: the ninth pixel comes from the most significant bit of each row's second byte. The
    // header declares one used colour; the full table is read all the same.
    BmpLayout s{.width = 9, .height = 2, .bits = 1, .coloursUsed = 1, .palette = {0x102030, 0xA0B0C0}};
    // Bottom row first, nine values to a row. The first row packs to the bytes 0xB2 and 0x80, the
    // second to 0x4D and 0x00, each followed by two padding bytes.
    s.pixels = {1, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 0, 1, 0};
    cases.push_back({"one_bit_width_nine", s});
  }
  // Five pixels of four bits end in the middle of the third byte, so the last pixel of a row is a
  // high half with nothing after it.
  cases.push_back({"four_bit", BmpLayout{.width = 5, .height = 3, .bits = 4, .palette = Palette(16),
                                       .pixels = Pattern(15, 16, 7)}});
  // The 12-byte header goes with table entries of three bytes, so the pixels start at 14 + 12 +
  // 256 * 3 = 794. A reader that assumed four-byte entries would take wrong colours from entry 1
  // on.
  cases.push_back({"eight_bit_core_header", BmpLayout{.headerSize = 12, .width = 5, .height = 3, .bits = 8,
                                                    .palette = Palette(256), .pixels = Pattern(15, 256, 53)}});
  // Fewer colours declared and a gap before the pixels: the pixel data offset puts the reading right.
  cases.push_back({"eight_bit_gap", BmpLayout{.width = 3, .height = 2, .bits = 8, .coloursUsed = 2,
                                            .palette = Palette(256), .pixels = Pattern(6, 256, 91), .gap = 7}});
  cases.push_back({"true_colour_core_header", BmpLayout{.headerSize = 12, .width = 3, .height = 2,
                                                      .pixels = Pattern(6, 0x1000000, 0x345678)}});
  cases.push_back({"true_colour", BmpLayout{.width = 5, .height = 3, .pixels = Pattern(15, 0x1000000, 0x123457)}});
  // The later information headers: their first 40 bytes are read, the table follows the whole header.
  cases.push_back({"header_52_one_bit", BmpLayout{.headerSize = 52, .width = 9, .height = 2, .bits = 1,
                                                .palette = Palette(2), .pixels = Pattern(18, 2, 1)}});
  // Here the table starts at 14 + 56 = 70 and the pixels at 70 + 16 * 4 = 134. Starting the table
  // after 40 header bytes would read the header's zeros as colours.
  cases.push_back({"header_56_four_bit", BmpLayout{.headerSize = 56, .width = 5, .height = 3, .bits = 4,
                                                 .palette = Palette(16), .pixels = Pattern(15, 16, 5)}});
  cases.push_back({"header_108_eight_bit_gap", BmpLayout{.headerSize = 108, .width = 3, .height = 2, .bits = 8,
                                                       .palette = Palette(256), .pixels = Pattern(6, 256, 77),
                                                       .gap = 5}});
  // No colour table at this depth, so only the pixel data offset, 14 + 124 = 138, separates the
  // header from the pixels.
  cases.push_back({"header_124_true_colour", BmpLayout{.headerSize = 124, .width = 5, .height = 3,
                                                     .pixels = Pattern(15, 0x1000000, 0x2468AB)}});
  return cases;
}

class BmpReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(BmpReadTest, ExpandsEveryPixel) {
  const BmpLayout& layout = GetParam().layout;
  const std::vector<uint8_t> file = BuildBmp(layout);
  OwnedImage read;
  // A fatal check, because the pixel comparisons below would otherwise go through a null pointer.
  ASSERT_EQ(ReadBmpData(file.data(), file.size(), read.image), BmpReadStatus::kOk);
  ASSERT_NE(read.image.pixels, nullptr);
  EXPECT_EQ(read.image.width, layout.width);
  EXPECT_EQ(read.image.height, layout.height);
  EXPECT_EQ(read.image.rowBytes, Image24RowBytes(layout.width));
  for (int y = 0; y < layout.height; ++y) {
    for (int x = 0; x < layout.width; ++x) {
      const uint32_t v = layout.pixels[static_cast<size_t>(y * layout.width + x)];
      // With 24 bits the layout holds the colour itself; at lower depths it holds an index, which
      // must lie inside the layout's palette because this lookup is unchecked.
      const uint32_t want = layout.bits == 24 ? v : layout.palette[v];
      ASSERT_EQ(PixelAt(read.image, x, y), want) << "pixel " << x << "," << y;
    }
  }

  // The same through a file on disk, and the last row may lack its padding.
  const fs::path dir = testing_support::ScratchDirectory();
  WriteBytes(dir / "whole.bmp", file);
  OwnedImage fromFile;
  ASSERT_EQ(ReadBmpFile((dir / "whole.bmp").string(), fromFile.image), 1);
  ASSERT_EQ(fromFile.image.rowBytes, read.image.rowBytes);
  // Whole rows are compared, padding included, so the reader has to fill the padding the same way
  // on both paths.
  EXPECT_EQ(std::memcmp(fromFile.image.pixels, read.image.pixels,
                        static_cast<size_t>(read.image.rowBytes) * static_cast<size_t>(read.image.height)),
            0);
  // Size of a row in the file, padded to four bytes, against the bytes its pixels really occupy.
  // Width 9 at one bit gives 4 and 2, so two bytes are dropped; width 5 at 24 bits gives 16 and
  // 15, so one is.
  const size_t fileRow = ((layout.bits * static_cast<size_t>(layout.width) + 31) / 32) * 4;
  const size_t lastRowUsed = (layout.bits * static_cast<size_t>(layout.width) + 7) / 8;
  // Cutting the end of the file removes exactly the last row's padding, because the pixel data
  // comes last and BuildBmp appends nothing after it.
  std::vector<uint8_t> unpadded(file.begin(), file.end() - static_cast<std::ptrdiff_t>(fileRow - lastRowUsed));
  OwnedImage short_;
  ASSERT_EQ(ReadBmpData(unpadded.data(), unpadded.size(), short_.image), BmpReadStatus::kOk);
  // The last pixel of the top row sits right before the cut, so it is the one a reader that gave
  // up on a short row would lose.
  EXPECT_EQ(PixelAt(short_.image, layout.width - 1, layout.height - 1),
            PixelAt(read.image, layout.width - 1, layout.height - 1));
}

INSTANTIATE_TEST_SUITE_P(Files, BmpReadTest, ::testing::ValuesIn(ReadCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Patches a 32-bit field of a built file.
std::vector<uint8_t> With32(std::vector<uint8_t> bytes, size_t at, uint32_t value) {
  // Lowest byte first, as BMP stores its numbers. The vector comes in by value, so the shared base
  // file stays unchanged and calls can be nested to patch several fields.
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
  return bytes;
}
// For the 12-byte header, whose width and height are 16-bit fields at offsets 18 and 20 instead of
// 32-bit ones at 18 and 22.
std::vector<uint8_t> With16(std::vector<uint8_t> bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
  return bytes;
}
// The drop must not exceed the size, or the unsigned subtraction wraps to a huge length.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t drop) {
  bytes.resize(bytes.size() - drop);
  return bytes;
}

struct RefusalCase {
  const char* name;
  std::vector<uint8_t> bytes;
  BmpReadStatus expected;
};

std::vector<RefusalCase> RefusalCases() {
  // 54 header bytes and four rows of 12 bytes, 102 in all. These rows have no padding, so any cut
  // at the end loses pixel bytes.
  const std::vector<uint8_t> rgb4x4 = BuildBmp({.width = 4, .height = 4});
  // Its palette and pixels are left out and become zeros: 54 header bytes, a table of 1024 and two
  // rows of 4 bytes.
  const std::vector<uint8_t> eightBit = BuildBmp({.width = 2, .height = 2, .bits = 8});
  // Each row has 6 colour bytes and 2 of padding. The cut of 3 below therefore removes one real
  // pixel byte, where a cut of 2 would still be a readable file.
  const std::vector<uint8_t> header124 = BuildBmp({.headerSize = 124, .width = 2, .height = 2});
  std::vector<uint8_t> wrongMagic = rgb4x4;
  wrongMagic[1] = 'A';
  // The statuses depend on which check fails first. A 124-byte header cut after 100 bytes is
  // truncated although the 40 bytes that get read are present. A width of 0x7FFFFFFF makes the
  // 24-bit row size overflow, hence kTooLarge. The one-bit width 0x2AAAAAA0 gives rows of
  // 0x7FFFFFE0 bytes, which still fit 32 bits, so that file fails only because its pixels are not
  // there. Likewise 100000 x 100000 would take 30 GB of pixels, but each row fits.
  return {
      {"empty", {}, BmpReadStatus::kNotBmp},
      {"shorter_than_file_header", std::vector<uint8_t>(rgb4x4.begin(), rgb4x4.begin() + 10), BmpReadStatus::kNotBmp},
      {"wrong_magic", wrongMagic, BmpReadStatus::kNotBmp},
      {"header_64", BuildBmp({.headerSize = 64}), BmpReadStatus::kUnknownHeader},
      {"header_16", BuildBmp({.headerSize = 16}), BmpReadStatus::kUnknownHeader},
      {"header_124_cut", std::vector<uint8_t>(header124.begin(), header124.begin() + 14 + 100),
       BmpReadStatus::kTruncatedHeader},
      {"header_108_sixteen_bit", BuildBmp({.headerSize = 108, .width = 2, .height = 2, .bits = 16}),
       BmpReadStatus::kUnsupportedFormat},
      {"header_124_bit_fields", BuildBmp({.headerSize = 124, .width = 2, .height = 2, .bits = 32, .compression = 3}),
       BmpReadStatus::kUnsupportedFormat},
      {"header_124_pixels_cut", Cut(header124, 3), BmpReadStatus::kTruncatedPixels},
      {"header_cut", std::vector<uint8_t>(rgb4x4.begin(), rgb4x4.begin() + 30), BmpReadStatus::kTruncatedHeader},
      {"colour_table_cut", std::vector<uint8_t>(eightBit.begin(), eightBit.begin() + 54 + 100),
       BmpReadStatus::kTruncatedHeader},
      {"sixteen_bit", BuildBmp({.width = 2, .height = 2, .bits = 16}), BmpReadStatus::kUnsupportedFormat},
      {"thirty_two_bit", BuildBmp({.width = 2, .height = 2, .bits = 32}), BmpReadStatus::kUnsupportedFormat},
      {"two_bit", BuildBmp({.width = 2, .height = 2, .bits = 2}), BmpReadStatus::kUnsupportedFormat},
      {"zero_bit", BuildBmp({.width = 2, .height = 2, .bits = 0}), BmpReadStatus::kUnsupportedFormat},
      {"run_length_8", BuildBmp({.width = 2, .height = 2, .bits = 8, .compression = 1}),
       BmpReadStatus::kUnsupportedFormat},
      {"bit_fields", BuildBmp({.width = 2, .height = 2, .compression = 3}), BmpReadStatus::kUnsupportedFormat},
      {"pixels_cut", Cut(rgb4x4, 5), BmpReadStatus::kTruncatedPixels},
      {"pixels_cut_paletted", Cut(eightBit, 5), BmpReadStatus::kTruncatedPixels},
      {"pixel_offset_past_end", With32(rgb4x4, 10, 0xFFFFFFF0u), BmpReadStatus::kTruncatedPixels},
      // Sizes whose bytes would overflow or need gigabytes: refused before anything is allocated.
      {"row_bytes_overflow", With32(rgb4x4, 18, 0x7FFFFFFFu), BmpReadStatus::kTooLarge},
      {"huge_picture_small_file", With32(With32(rgb4x4, 18, 100000), 22, 100000), BmpReadStatus::kTruncatedPixels},
      {"huge_one_bit_picture", With32(With32(BuildBmp({.bits = 1}), 18, 0x2AAAAAA0), 22, 0x7FFFFFFF),
       BmpReadStatus::kTruncatedPixels},
      {"huge_core_header", With16(With16(BuildBmp({.headerSize = 12, .bits = 1}), 18, 65535), 20, 65535),
       BmpReadStatus::kTruncatedPixels},
  };
}

// GoogleTest finds these overloads through the argument's type, so they must stay in the same
// namespace as the case structs. They make a failure show the case name instead of a dump of the
// object.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class BmpRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(BmpRefusalTest, RefusesAndLeavesTheRecordEmpty) {
  const RefusalCase& c = GetParam();
  // A record holding another block: the reader empties it but never frees that block.
  uint8_t held[4] = {};
  // All four fields start out non-zero, so the zeros checked below can only come from the call.
  // The block is on the stack, where freeing it would be an error.
  Image24 image{7, 8, 24, held};
  // In the empty case the size is 0 and the data pointer may be null, so the reader has to look at
  // the size before it touches the bytes.
  EXPECT_EQ(ReadBmpData(c.bytes.data(), c.bytes.size(), image), c.expected);
  EXPECT_EQ(image.pixels, nullptr);
  EXPECT_EQ(image.width, 0);
  EXPECT_EQ(image.height, 0);
  EXPECT_EQ(image.rowBytes, 0);
}

INSTANTIATE_TEST_SUITE_P(Files, BmpRefusalTest, ::testing::ValuesIn(RefusalCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BmpRead, NoPositiveSizeKeepsTheHeadersSize) {
  struct Case {
    // The rowBytes expected in the record: 3 pixels take 9 bytes, rounded up to 12, even though
    // the height is refused. A width of zero or less, or one whose row size overflows, gives 0.
    int32_t width, height, rowBytes;
  } cases[] = {{3, -2, 12}, {0, 5, 0}, {-1, 1, 0}, {0x7FFFFFFF, 0, 0}};
  for (const Case& c : cases) {
    // A top-down file stores a negative height; the reader refuses it but shows its size.
    const std::vector<uint8_t> file = With32(With32(BuildBmp({.width = 1, .height = 1}), 18,
                                                    static_cast<uint32_t>(c.width)),
                                             22, static_cast<uint32_t>(c.height));
    Image24 image;
    EXPECT_EQ(ReadBmpData(file.data(), file.size(), image), BmpReadStatus::kBadSize);
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    // Printing the width tells the four cases apart when one fails.
    EXPECT_EQ(image.rowBytes, c.rowBytes) << c.width;
  }
}

TEST(BmpRead, FilesThatAreNoPictures) {
  const fs::path dir = testing_support::ScratchDirectory();
  Image24 image;
  EXPECT_EQ(ReadBmpFile("", image), -1);
  EXPECT_EQ(ReadBmpFileStatus((dir / "missing.bmp").string(), image), BmpReadStatus::kCannotOpen);
  // A directory exists and on some systems can even be opened for reading, so the existence of the
  // path alone must not count.
  EXPECT_EQ(ReadBmpFileStatus(dir.string(), image), BmpReadStatus::kCannotOpen);
  // A named pipe must neither hang the reader nor be read.
  ASSERT_EQ(mkfifo((dir / "pipe.bmp").c_str(), 0600), 0);
  // Nothing ever writes to this pipe, so an ordinary blocking open for reading would wait here for
  // good.
  EXPECT_EQ(ReadBmpFileStatus((dir / "pipe.bmp").string(), image), BmpReadStatus::kCannotOpen);
  EXPECT_EQ(image.pixels, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Writing

TEST(BmpWrite, RowsPaddingAndHeaderForWidthsOneToFive) {
  const fs::path dir = testing_support::ScratchDirectory();
  // These widths cover each possible amount of padding: 1, 2, 3, 0 and 1 bytes.
  for (int width = 1; width <= 5; ++width) {
    for (int height = 1; height <= 3; ++height) {
      SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
      TestImage source(width, height);
      // The two resolutions differ so that swapping them would show at offsets 38 and 42.
      const std::vector<uint8_t> encoded = EncodeBmp(source.image, 2835, 1417);
      const fs::path path = dir / "out.bmp";
      ASSERT_TRUE(WriteBmpFile(path.string(), source.image, 2835, 1417));
      const std::vector<uint8_t> file = ReadBytes(path);
      // The file writer and the in-memory encoder must agree byte for byte, so the header checks
      // below hold for both.
      EXPECT_EQ(file, encoded);
      // The temporary name beside the target must be gone once the write has succeeded.
      EXPECT_FALSE(fs::exists(dir / "out.bmp.part"));

      const size_t rowBytes = static_cast<size_t>(Image24RowBytes(width));
      // Fatal, because the fixed offsets below and U32At rely on the file having this length.
      ASSERT_EQ(file.size(), 54 + rowBytes * static_cast<size_t>(height));
      EXPECT_EQ(file[0], 'B');
      EXPECT_EQ(file[1], 'M');
      EXPECT_EQ(U32At(file, 2), file.size());
      EXPECT_EQ(U32At(file, 6), 0u);
      EXPECT_EQ(U32At(file, 10), 54u);
      EXPECT_EQ(U32At(file, 14), 40u);
      EXPECT_EQ(U32At(file, 18), static_cast<uint32_t>(width));
      EXPECT_EQ(U32At(file, 22), static_cast<uint32_t>(height));
      // Two 16-bit fields read as one number: the planes at offset 26 form the low half, the bit
      // count at 28 the high half.
      EXPECT_EQ(U32At(file, 26), 24u << 16 | 1u);  // planes 1, 24 bits
      EXPECT_EQ(U32At(file, 30), 0u);              // no compression
      EXPECT_EQ(U32At(file, 38), 2835u);
      EXPECT_EQ(U32At(file, 42), 1417u);
      EXPECT_EQ(U32At(file, 46), 0u);
      // Padding holds its own count: width 1 gives one pad byte holding 1, width 4 none.
      const size_t pad = rowBytes - 3 * static_cast<size_t>(width);
      for (int y = 0; y < height; ++y) {
        const size_t at = 54 + rowBytes * static_cast<size_t>(y) + 3 * static_cast<size_t>(width);
        // Only the first padding byte carries the count: width 2 ends its rows with 2, 0 and width
        // 3 with 3, 0, 0. The source rows are padded with 0xAB, so copying them whole would fail
        // here.
        for (size_t k = 0; k < pad; ++k) EXPECT_EQ(file[at + k], k == 0 ? pad : 0u);
      }

      OwnedImage back;
      ASSERT_EQ(ReadBmpFile(path.string(), back.image), 1);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) ASSERT_EQ(PixelAt(back.image, x, y), TestColour(x, y));
    }
  }
}

TEST(BmpWrite, HeaderAndRowsInTheOrderGiven) {
  const fs::path dir = testing_support::ScratchDirectory();
  TestImage source(3, 2);
  // The rows handed over bottom row first, as the image keeps them, give the same file as EncodeBmp.
  const uint8_t* rows[2] = {source.image.pixels, source.image.pixels + source.image.rowBytes};
  // The caller gets an open file positioned after the header and has to close it. The header
  // already states two rows, so exactly two must follow.
  std::FILE* file = WriteBmpHeader((dir / "rows.bmp").string(), 3, 2, 0, 0);
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(WriteBmpRows(file, rows, 3, 0));  // nothing for no rows
  // The position is still right behind the 54 header bytes, which shows that the call with no rows
  // added nothing.
  EXPECT_EQ(std::ftell(file), 54);
  EXPECT_TRUE(WriteBmpRows(file, rows, 3, 2));
  // A refused call must not write anything either, or the comparison with EncodeBmp below would
  // find extra bytes.
  EXPECT_FALSE(WriteBmpRows(file, nullptr, 3, 2));
  // Closing flushes the buffered rows; reading the file back before this could find it incomplete.
  std::fclose(file);
  // The header was given resolutions of 0 and EncodeBmp gets none, so equality also ties its
  // defaults to 0.
  EXPECT_EQ(ReadBytes(dir / "rows.bmp"), EncodeBmp(source.image));
}

TEST(BmpWrite, RefusesWhatCannotMakeAReadableFile) {
  const fs::path dir = testing_support::ScratchDirectory();
  const std::string path = (dir / "x.bmp").string();
  EXPECT_EQ(WriteBmpHeader("", 2, 2, 0, 0), nullptr);
  // The folder "no" does not exist, and the writer is expected to fail rather than create it.
  EXPECT_EQ(WriteBmpHeader((dir / "no" / "x.bmp").string(), 2, 2, 0, 0), nullptr);
  // The last two are sizes with positive sides that still cannot be written: a row of 0x7FFFFFFF
  // pixels overflows, and 40000 x 40000 needs 120000 * 40000 = 4.8 billion bytes, more than 32
  // bits can state.
  struct {
    int32_t width, height;
  } sizes[] = {{0, 1}, {1, 0}, {-3, 2}, {2, -3}, {0x7FFFFFFF, 1}, {40000, 40000}};
  for (const auto& s : sizes) {
    // A negative height would make a top-down file of bottom-up rows; a size past 4 GB cannot be
    // stated in the file's size field.
    EXPECT_EQ(WriteBmpHeader(path, s.width, s.height, 0, 0), nullptr) << s.width << "x" << s.height;
  }
  // The size has to be checked before the file is opened, otherwise a refusal would leave an empty
  // file behind.
  EXPECT_FALSE(fs::exists(path));

  TestImage source(2, 2);
  // Copies the record only; the pixels still belong to source, so this image must not be freed.
  Image24 narrowRows = source.image;
  narrowRows.rowBytes = 4;  // cannot hold 2 pixels
  EXPECT_TRUE(EncodeBmp(narrowRows).empty());
  Image24 empty;
  EXPECT_FALSE(WriteBmpFile(path, empty));
  // A failed write leaves an existing file as it was.
  WriteBytes(path, {1, 2, 3});
  EXPECT_FALSE(WriteBmpFile(path, narrowRows));
  EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t>{1, 2, 3}));
}

// ---------------------------------------------------------------------------------------------
// ImageMagick reads what we write, and we read what it writes.

bool HaveImageMagick() { return fs::exists(kImageMagick); }

// The picture as ImageMagick decodes it: top-down rows of red, green, blue.
std::vector<uint8_t> ImageMagickPixels(const fs::path& path) {
  std::string out;
  // The output name "rgb:-" sends headerless pixels to standard output, which is collected in out.
  // A failed run returns an empty vector, which then fails the size check in ExpectSamePicture.
  if (RunProgram(kImageMagick, {path.string(), "-depth", "8", "rgb:-"}, &out) != 0) return {};
  return std::vector<uint8_t>(out.begin(), out.end());
}

// The fatal checks leave only this function, so a calling test goes on with its next picture after
// a mismatch.
void ExpectSamePicture(const Image24& image, const std::vector<uint8_t>& rgb) {
  ASSERT_EQ(rgb.size(), static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3);
  for (int top = 0; top < image.height; ++top) {
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* p = rgb.data() + (static_cast<size_t>(top) * static_cast<size_t>(image.width) + x) * 3;
      // ImageMagick gives red first, so its third byte becomes the lowest one, matching the
      // 0x00RRGGBB that PixelAt returns.
      const uint32_t theirs = static_cast<uint32_t>(p[2]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[0]) << 16);
      // Row 0 of the image is the bottom one: with height 3, ImageMagick's row 0 is compared with
      // image row 2.
      ASSERT_EQ(PixelAt(image, x, image.height - 1 - top), theirs) << "pixel " << x << "," << top;
    }
  }
}

// Writes a 7 x 3 picture of distinct colours as raw top-down red, green, blue, ImageMagick's input.
std::vector<uint8_t> WriteRawPicture(const fs::path& path) {
  std::vector<uint8_t> raw;
  for (int top = 0; top < 3; ++top)
    for (int x = 0; x < 7; ++x) {
      // Here y counts from the top, so this picture is a TestImage of the same size turned upside
      // down. The rows have no padding: 7 * 3 * 3 = 63 bytes.
      const uint32_t c = TestColour(x, top);
      raw.push_back(static_cast<uint8_t>(c >> 16));
      raw.push_back(static_cast<uint8_t>(c >> 8));
      raw.push_back(static_cast<uint8_t>(c));
    }
  WriteBytes(path, raw);
  return raw;
}

// Has ImageMagick convert the raw picture in.rgb of the folder with the options into the file at
// `path`, in the format (e.g. "BMP3:").
::testing::AssertionResult ConvertRawPicture(const fs::path& dir, const std::vector<std::string>& options,
                                             const std::string& format, const fs::path& path) {
  // Raw input has no header, so the size and depth must come before the input's name for
  // ImageMagick to know how to read it.
  std::vector<std::string> args = {"-size", "7x3", "-depth", "8", "rgb:" + (dir / "in.rgb").string()};
  // Placed between input and output, the options act on the picture already loaded and on how it
  // is saved.
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(format + path.string());
  if (RunProgram(kImageMagick, args) != 0) return ::testing::AssertionFailure() << "convert failed: " << path;
  return ::testing::AssertionSuccess();
}

TEST(BmpImageMagick, ReadsTheFilesWeWrite) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
  const fs::path dir = testing_support::ScratchDirectory();
  // Rows of these widths need 1, 2 and 3 bytes of padding.
  for (int width : {1, 2, 7}) {
    TestImage source(width, 3);
    const fs::path path = dir / ("ours" + std::to_string(width) + ".bmp");
    ASSERT_TRUE(WriteBmpFile(path.string(), source.image));
    ExpectSamePicture(source.image, ImageMagickPixels(path));
  }
}

TEST(BmpImageMagick, WeReadTheFilesItWrites) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
  const fs::path dir = testing_support::ScratchDirectory();
  const std::vector<uint8_t> raw = WriteRawPicture(dir / "in.rgb");
  struct Case {
    const char* name;
    // The last entry is the format prefix of the output; the entries before it are the conversion
    // options. The list must never be empty, as the loop splits it at the last entry.
    std::vector<std::string> options;
    BmpReadStatus expected;
  } cases[] = {
      {"rgb24.bmp", {"BMP3:"}, BmpReadStatus::kOk},
      {"core24.bmp", {"BMP2:"}, BmpReadStatus::kOk},
      {"palette8.bmp", {"-type", "palette", "-compress", "none", "BMP3:"}, BmpReadStatus::kOk},
      {"core8.bmp", {"-type", "palette", "BMP2:"}, BmpReadStatus::kOk},
      {"colours4.bmp", {"-colors", "8", "BMP3:"}, BmpReadStatus::kOk},
      {"mono1.bmp", {"-monochrome", "BMP3:"}, BmpReadStatus::kOk},
      {"rle8.bmp", {"-type", "palette", "BMP3:"}, BmpReadStatus::kUnsupportedFormat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(ConvertRawPicture(dir, std::vector<std::string>(c.options.begin(), c.options.end() - 1),
                                  c.options.back(), dir / c.name));
    OwnedImage read;
    ASSERT_EQ(ReadBmpFileStatus((dir / c.name).string(), read.image), c.expected);
    // A refused file has no pixels to compare, so this case ends with the status.
    if (c.expected != BmpReadStatus::kOk) continue;
    // Reducing the colours changes the picture, so the reference is ImageMagick's own decoding of
    // the same file rather than the raw input.
    ExpectSamePicture(read.image, ImageMagickPixels(dir / c.name));
    // Only the true-colour files keep the input's exact colours. They are recognised by the "24"
    // in their names, so no reduced case may have it in its name.
    if (std::string(c.name).find("24") != std::string::npos) ExpectSamePicture(read.image, raw);
  }
}

// ImageMagick's own BMP format writes the later information headers (108 bytes for a one-bit
// picture, 124 for the rest); each file must read to the same pixels as its twin with the 40-byte
// header.
TEST(BmpImageMagick, ReadsItsDefaultHeadersLikeTheFortyByteOne) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
  const fs::path dir = testing_support::ScratchDirectory();
  const std::vector<uint8_t> raw = WriteRawPicture(dir / "in.rgb");
  struct Case {
    const char* name;
    std::vector<std::string> options;
    // Bit count expected in both files of a pair, which shows that the options produced the depth
    // the case is meant to cover.
    uint16_t bits;
  } cases[] = {
      {"mono1", {"-monochrome"}, 1},
      {"colours4", {"-colors", "8"}, 4},
      {"palette8", {"-type", "palette", "-compress", "none"}, 8},
      {"rgb24", {"-type", "truecolor"}, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Index 0 is the file with the default header, index 1 its twin with the 40-byte header.
    OwnedImage read[2];
    std::vector<uint8_t> files[2];
    const char* formats[2] = {"BMP:", "BMP3:"};
    for (int f = 0; f < 2; ++f) {
      const fs::path path = dir / (std::string(c.name) + (f ? "_v3.bmp" : ".bmp"));
      ASSERT_TRUE(ConvertRawPicture(dir, c.options, formats[f], path));
      files[f] = ReadBytes(path);
      // Guards the direct reads at offsets 28 and 29 here and at 14 further down.
      ASSERT_GE(files[f].size(), 54u);
      EXPECT_EQ(files[f][28] | (files[f][29] << 8), c.bits);
      ASSERT_EQ(ReadBmpFileStatus(path.string(), read[f].image), BmpReadStatus::kOk);
    }
    const uint32_t headerSize = U32At(files[0], 14);
    // Were ImageMagick to write a 40-byte header by default, the two files would be alike and the
    // comparison would prove nothing about the longer headers.
    EXPECT_TRUE(headerSize == 108 || headerSize == 124) << headerSize;
    EXPECT_EQ(U32At(files[1], 14), 40u);
    ASSERT_EQ(read[0].image.width, 7);
    ASSERT_EQ(read[0].image.height, 3);
    // Both images are walked with the same coordinates below, so their shape has to agree first.
    ASSERT_EQ(read[1].image.rowBytes, read[0].image.rowBytes);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 7; ++x) ASSERT_EQ(PixelAt(read[0].image, x, y), PixelAt(read[1].image, x, y));
    ExpectSamePicture(read[0].image, ImageMagickPixels(dir / (std::string(c.name) + ".bmp")));
    if (c.bits == 24) ExpectSamePicture(read[0].image, raw);
  }
}

}  // namespace

namespace {

// Writes the hand-made part of the BMP fuzz target's seed corpus (the files are small and stable, so
// rewriting them changes nothing); the ImageMagick-made seeds beside them are kept in the repository.
TEST(BmpSeedCorpus, WritesTheHandMadeSeeds) {
  // Unlike the other tests, this one writes into the source tree, at a path relative to the test
  // sources, so moving either folder means changing it.
  const fs::path folder = fs::path(testing_support::TestSourceDirectory()) / ".." / "fuzz" / "corpus" / "bmp_file";
  fs::create_directories(folder);
  for (const ReadCase& c : ReadCases()) WriteBytes(folder / (std::string(c.name) + ".bmp"), BuildBmp(c.layout));
  // A few refusals as seeds, so that fuzzing also starts from inputs on the error paths. The names
  // must match those in RefusalCases exactly, since a name without a match writes nothing.
  for (const char* name : {"pixels_cut_paletted", "run_length_8", "header_64", "header_124_pixels_cut"}) {
    for (const RefusalCase& c : RefusalCases())
      if (std::string(c.name) == name) WriteBytes(folder / (std::string(c.name) + ".bmp"), c.bytes);
  }
  // Width 5 gives rows with one padding byte, so this seed carries the writer's own padding, which
  // the BuildBmp files do not have.
  TestImage written(5, 2);
  WriteBytes(folder / "written_5x2.bmp", EncodeBmp(written.image));
  EXPECT_TRUE(fs::exists(folder / "written_5x2.bmp"));
}

}  // namespace
