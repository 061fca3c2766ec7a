// The shell's image conversion, desktop open and hidden start.
#include <gtest/gtest.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/shell.h"
#include "platform/image24.h"
#include "support/test_paths.h"
#include "view/bmp_file.h"

namespace fs = std::filesystem;
using testing_support::WaitForFile;

namespace {

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// A 16 x 16 BMP of four flat 8 x 8 blocks (so JPEG's chroma subsampling keeps their insides).
// Red, green, blue of picture (top-down) pixel x, y:
void BlockColour(int x, int y, int rgb[3]) {
  const bool right = x >= 8, bottom = y >= 8;
  rgb[0] = right ? 230 : 30;
  rgb[1] = bottom ? 210 : 50;
  rgb[2] = right != bottom ? 190 : 20;
}

void WriteBlockBmp(const fs::path& path) {
  std::vector<uint8_t> bytes(static_cast<size_t>(Image24RowBytes(16)) * 16);
  Image24 image{16, 16, Image24RowBytes(16), bytes.data()};
  for (int row = 0; row < 16; ++row)
    for (int x = 0; x < 16; ++x) {
      int rgb[3];
      BlockColour(x, 15 - row, rgb);
      uint8_t* p = bytes.data() + row * image.rowBytes + 3 * x;
      p[0] = static_cast<uint8_t>(rgb[2]);
      p[1] = static_cast<uint8_t>(rgb[1]);
      p[2] = static_cast<uint8_t>(rgb[0]);
    }
  ASSERT_TRUE(WriteBmpFile(path.string(), image));
}

// Decodes a JPEG file with libjpeg-turbo and checks the blocks' insides within a small tolerance.
void ExpectJpegOfBlocks(const fs::path& path) {
  const std::string data = ReadText(path);
  ASSERT_GE(data.size(), 2u);
  ASSERT_EQ(static_cast<uint8_t>(data[0]), 0xFF);  // JPEG start-of-image marker
  ASSERT_EQ(static_cast<uint8_t>(data[1]), 0xD8);
  tjhandle handle = tjInitDecompress();
  ASSERT_NE(handle, nullptr);
  int width = 0, height = 0, subsampling = 0, colourspace = 0;
  auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  ASSERT_EQ(tjDecompressHeader3(handle, bytes, data.size(), &width, &height, &subsampling, &colourspace), 0);
  ASSERT_EQ(width, 16);
  ASSERT_EQ(height, 16);
  std::vector<uint8_t> rgb(16 * 16 * 3);
  ASSERT_EQ(tjDecompress2(handle, bytes, data.size(), rgb.data(), 16, 0, 16, TJPF_RGB, 0), 0);
  tjDestroy(handle);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      if (x % 8 < 2 || x % 8 > 5 || y % 8 < 2 || y % 8 > 5) continue;
      int want[3];
      BlockColour(x, y, want);
      for (int c = 0; c < 3; ++c) ASSERT_NEAR(rgb[static_cast<size_t>((y * 16 + x) * 3 + c)], want[c], 10);
    }
}

TEST(ConvertImageFile, WritesTheFormatTheTargetsExtensionNames) {
  const fs::path dir = testing_support::ScratchDirectory();
  WriteBlockBmp(dir / "source.bmp");
  const std::string source = (dir / "source.bmp").string();
  for (const char* name : {"a.jpg", "b.JPG", "c.jpeg", "d.JpEg"}) {
    ASSERT_TRUE(ConvertImageFile(source, (dir / name).string())) << name;
    ExpectJpegOfBlocks(dir / name);
  }
  // To BMP: the same picture, byte for byte.
  for (const char* name : {"e.bmp", "f.BMP"}) {
    ASSERT_TRUE(ConvertImageFile(source, (dir / name).string())) << name;
    EXPECT_EQ(ReadText(dir / name), ReadText(dir / "source.bmp")) << name;
  }
  // A paletted source becomes a 24-bit file.
  const std::string paletted =
      (fs::path(testing_support::TestSourceDirectory()) / ".." / "fuzz" / "corpus" / "bmp_file" / "four_bit.bmp")
          .string();
  ASSERT_TRUE(ConvertImageFile(paletted, (dir / "g.bmp").string()));
  Image24 a, b;
  ASSERT_EQ(ReadBmpFile(paletted, a), 1);
  ASSERT_EQ(ReadBmpFile((dir / "g.bmp").string(), b), 1);
  const std::string written = ReadText(dir / "g.bmp");
  EXPECT_EQ(static_cast<uint8_t>(written[28]), 24);
  ASSERT_EQ(a.rowBytes, b.rowBytes);
  ASSERT_EQ(a.height, b.height);
  for (int y = 0; y < a.height; ++y) {  // the colour bytes of every row (padding carries no meaning)
    const uint8_t* ra = a.pixels + y * a.rowBytes;
    const uint8_t* rb = b.pixels + y * b.rowBytes;
    EXPECT_EQ(std::vector<uint8_t>(ra, ra + 3 * a.width), std::vector<uint8_t>(rb, rb + 3 * b.width)) << y;
  }
  FreeImage24(a);
  FreeImage24(b);
}

TEST(ConvertImageFile, LeavesTheTargetAloneWhenItCannot) {
  const fs::path dir = testing_support::ScratchDirectory();
  WriteBlockBmp(dir / "source.bmp");
  WriteText(dir / "broken.bmp", "BM not really a picture");
  WriteText(dir / "kept.jpg", "old picture");
  struct Case {
    fs::path source;
    const char* target;
  } cases[] = {
      {dir / "missing.bmp", "kept.jpg"},  // no source
      {dir / "broken.bmp", "kept.jpg"},   // a source that is no picture
      {dir / "broken.bmp", "new.bmp"},
      {dir / "source.bmp", "new.png"},    // a format we do not write
      {dir / "source.bmp", "new"},        // no extension
      {dir / "source.bmp", "jpg"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(ConvertImageFile(c.source.string(), (dir / c.target).string())) << c.target;
  }
  EXPECT_EQ(ReadText(dir / "kept.jpg"), "old picture");
  for (const char* name : {"new.bmp", "new.png", "new", "jpg"}) EXPECT_FALSE(fs::exists(dir / name)) << name;
  // A folder whose name looks like an extension does not name the format.
  fs::create_directories(dir / "pictures.jpg");
  EXPECT_FALSE(ConvertImageFile((dir / "source.bmp").string(), (dir / "pictures.jpg" / "plain").string()));
}

// Puts a stand-in for the desktop's opener in front of $PATH for the test's life: it notes its
// arguments, one per line, in the file $ORVANITE_TEST_OUT.
class DesktopOpener : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_support::ScratchDirectory();
    const fs::path opener = dir_ / "xdg-open";
    WriteText(opener,
              "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$ORVANITE_TEST_OUT.part\"\n"
              "mv \"$ORVANITE_TEST_OUT.part\" \"$ORVANITE_TEST_OUT\"\n");
    fs::permissions(opener, fs::perms::owner_all);
    oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir_.string() + ":" + oldPath_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    unsetenv("ORVANITE_TEST_OUT");
  }
  // The arguments the opener got for the target, or nothing when it was not started.
  std::string Open(const std::string& target) {
    const fs::path out = dir_ / ("out" + std::to_string(count_++));
    setenv("ORVANITE_TEST_OUT", out.c_str(), 1);
    if (!ShellOpen(target)) return "(not started)";
    if (!WaitForFile(out)) return "(no answer)";
    return ReadText(out);
  }
  fs::path dir_;
  std::string oldPath_;
  int count_ = 0;
};

TEST_F(DesktopOpener, ShellOpenHandsOverOneArgumentAsItStands) {
  // Nothing of the target is interpreted: no shell, no script file stands between.
  EXPECT_EQ(Open("https://example.com/ring?a=1&b=$(touch x)"), "https://example.com/ring?a=1&b=$(touch x)\n");
  EXPECT_EQ(Open("/tmp/design \"one\"; rm -rf x.ozd"), "/tmp/design \"one\"; rm -rf x.ozd\n");
  // An existing file whose name looks like a web address is opened as the file.
  const fs::path cwd = fs::current_path();
  fs::current_path(dir_);
  WriteText(dir_ / "view:1.bmp", "x");
  const std::string answer = Open("view:1.bmp");
  fs::current_path(cwd);
  EXPECT_EQ(answer, (dir_ / "view:1.bmp").string() + "\n");
  EXPECT_FALSE(ShellOpen(""));
}

TEST_F(DesktopOpener, ShellOpenFailsWhenNoOpenerStarts) {
  setenv("PATH", "/nonexistent-orvanite", 1);
  EXPECT_FALSE(ShellOpen("https://example.com/"));
}

TEST(RunHidden, StartsTheProgramWithItsArgumentsAsTheyStand) {
  const fs::path dir = testing_support::ScratchDirectory();
  WriteText(dir / "from", "content");
  const fs::path target = dir / "to $(touch hacked); *";
  ASSERT_TRUE(RunHidden({"cp", (dir / "from").string(), target.string()}));
  ASSERT_TRUE(WaitForFile(target));
  EXPECT_EQ(ReadText(target), "content");
  EXPECT_FALSE(fs::exists(dir / "hacked"));

  EXPECT_FALSE(RunHidden({}));
  EXPECT_FALSE(RunHidden({""}));
  EXPECT_FALSE(RunHidden({"no-such-program-orvanite", "x"}));
}

}  // namespace
