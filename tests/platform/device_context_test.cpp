#include "platform/device_context.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "line_reference.h"

namespace {

constexpr uint32_t kBack = 0x00102030;
constexpr uint32_t kInk = 0x000000FF;

using PixelSet = std::set<std::pair<int, int>>;

PixelSet Painted(const Canvas& canvas, uint32_t background = kBack) {
  PixelSet painted;
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x)
      if (canvas.Pixel(x, y) != background) painted.insert({x, y});
  return painted;
}

// The classic incremental line, written on its own, over the whole line: every pixel but the last,
// the minor coordinate stepping when the error term reaches zero (halves round up).
PixelSet ReferenceLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1, const PixelRect& clip) {
  PixelSet pixels;
  int64_t dx = std::llabs(x1 - x0), dy = std::llabs(y1 - y0);
  int64_t sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
  int64_t x = x0, y = y0;
  auto plot = [&](int64_t px, int64_t py) {
    if (px >= clip.left && px < clip.right && py >= clip.top && py < clip.bottom)
      pixels.insert({static_cast<int>(px), static_cast<int>(py)});
  };
  if (dx >= dy) {
    int64_t d = 2 * dy - dx;
    for (int64_t i = 0; i < dx; ++i) {
      plot(x, y);
      if (d >= 0) {
        y += sy;
        d -= 2 * dx;
      }
      d += 2 * dy;
      x += sx;
    }
  } else {
    int64_t d = 2 * dx - dy;
    for (int64_t i = 0; i < dy; ++i) {
      plot(x, y);
      if (d >= 0) {
        x += sx;
        d -= 2 * dy;
      }
      d += 2 * dx;
      y += sy;
    }
  }
  return pixels;
}

struct LineCase {
  const char* name;
  int x0, y0, x1, y1;
  PixelSet expected;
};

TEST(DeviceContextLines, TableOfLinesLeavesOutTheEndPixel) {
  const std::vector<LineCase> cases = {
      {"horizontal", 1, 1, 5, 1, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
      {"horizontal backwards", 5, 1, 1, 1, {{5, 1}, {4, 1}, {3, 1}, {2, 1}}},
      {"vertical", 2, 0, 2, 3, {{2, 0}, {2, 1}, {2, 2}}},
      {"single pixel", 5, 5, 6, 5, {{5, 5}}},
      {"zero length", 5, 5, 5, 5, {}},
      {"shallow", 0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},
      {"steep", 0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}}},
      {"diagonal", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
      {"up and left", 3, 3, 0, 0, {{3, 3}, {2, 2}, {1, 1}}},
      {"end on the canvas from far left", -1000000000, 4, 6, 4,
       {{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}}},
  };
  for (const LineCase& c : cases) {
    Canvas canvas(10, 8, kBack);
    DeviceContext dc(&canvas);
    dc.SelectPen({kInk, 1});
    dc.MoveTo(c.x0, c.y0);
    dc.LineTo(c.x1, c.y1);
    EXPECT_EQ(Painted(canvas), c.expected) << c.name;
    EXPECT_EQ(dc.CurrentX(), c.x1) << c.name;
    EXPECT_EQ(dc.CurrentY(), c.y1) << c.name;
  }
}

TEST(DeviceContextLines, PolylinePaintsEveryJointOnce) {
  Canvas canvas(10, 10, kBack);
  DeviceContext dc(&canvas);
  dc.SelectPen({kInk, 1});
  dc.MoveTo(1, 1);
  dc.LineTo(5, 1);
  dc.LineTo(5, 5);
  dc.LineTo(1, 5);
  dc.LineTo(1, 1);
  EXPECT_EQ(canvas.CountPixels(kInk), 16u);  // a 5 x 5 square's border
}

// Clipped lines paint exactly the visible pixels of the whole line, for lines that start, end or pass
// outside the canvas and the clip rectangle.
TEST(DeviceContextLines, ClippedLinesMatchTheWholeLine) {
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> coordinate(-400, 700);
  for (int n = 0; n < 3000; ++n) {
    int x0 = coordinate(random), y0 = coordinate(random), x1 = coordinate(random), y1 = coordinate(random);
    Canvas canvas(320, 240, kBack);
    DeviceContext dc(&canvas);
    PixelRect clip{0, 0, 320, 240};
    if (n % 3 == 1) {
      clip = PixelRect{17, 9, 250, 201};
      dc.SetClipRect(clip);
    }
    dc.SelectPen({kInk, 1});
    dc.MoveTo(x0, y0);
    dc.LineTo(x1, y1);
    Canvas expected(320, 240, kBack);
    for (const auto& [x, y] : ReferenceLine(x0, y0, x1, y1, clip)) expected.SetPixel(x, y, kInk);
    ASSERT_EQ(std::memcmp(canvas.Data(), expected.Data(), 320 * 240 * sizeof(uint32_t)), 0)
        << "(" << x0 << "," << y0 << ")-(" << x1 << "," << y1 << ") clip " << n % 3;
  }
}

// Random lines, most with both ends inside (the walk without a clip search), the others reaching out,
// with pens of one to four pixels and with and without a clip rectangle: the same pixels as the exact
// clip search. Each batch of lines gets its own colours and the canvases are compared per batch, so
// that a pixel one line misses is seen before a later line covers it.
TEST(DeviceContextLines, LinesInsideMatchTheExactClipSearch) {
  constexpr int kW = 96, kH = 72, kBatch = 8;
  std::mt19937 random(2024);
  std::uniform_int_distribution<int> insideX(0, kW - 1), insideY(0, kH - 1), outside(-60, 160);
  std::uniform_int_distribution<int> shortStep(-6, 6), kind(0, 9), pen(1, 4);
  Canvas fast(kW, kH, kBack), reference(kW, kH, kBack);
  DeviceContext dc(&fast);
  for (int batch = 0; batch < 25000; ++batch) {
    const bool clipped = batch % 4 == 3;
    const PixelRect clip = clipped ? PixelRect{11, 5, 80, 63} : PixelRect{0, 0, kW, kH};
    if (clipped) dc.SetClipRect(clip);
    else dc.ResetClipRect();
    const int width = batch % 5 == 4 ? pen(random) : 1;
    for (int k = 0; k < kBatch; ++k) {
      int x0 = insideX(random), y0 = insideY(random), x1, y1;
      switch (kind(random)) {
        case 0: x1 = outside(random), y1 = outside(random); break;   // one end out
        case 1: x0 = outside(random), y0 = outside(random), x1 = outside(random), y1 = outside(random); break;
        case 2: case 3: x1 = insideX(random), y1 = insideY(random); break;  // long, inside
        default: x1 = std::clamp(x0 + shortStep(random), 0, kW - 1), y1 = std::clamp(y0 + shortStep(random), 0, kH - 1);
      }
      const uint32_t colour = static_cast<uint32_t>(batch * kBatch + k + 1) & 0xFFFFFF;
      dc.SelectPen({colour, width});
      dc.MoveTo(x0, y0);
      dc.LineTo(x1, y1);
      line_reference::DrawLine(reference, clip.left, clip.top, clip.right - 1, clip.bottom - 1, colour, width, x0,
                               y0, x1, y1);
      ASSERT_EQ(std::memcmp(fast.Data(), reference.Data(), sizeof(uint32_t) * kW * kH), 0)
          << "(" << x0 << "," << y0 << ")-(" << x1 << "," << y1 << ") pen " << width << (clipped ? " clipped" : "");
    }
  }
}

// A polyline is its MoveTo and LineTo calls: random chains of short steps that wander in and out of
// the canvas (and of a clip rectangle), with thin and wide pens, and the same current position after.
TEST(DeviceContextLines, PolylinePaintsWhatItsLinesPaint) {
  constexpr int kW = 80, kH = 60;
  std::mt19937 random(77);
  std::uniform_int_distribution<int> start(-10, 90), step(-7, 7), pen(1, 3);
  for (int chain = 0; chain < 3000; ++chain) {
    Canvas byLines(kW, kH, kBack), byPolyline(kW, kH, kBack);
    DeviceContext lines(&byLines), polyline(&byPolyline);
    if (chain % 3 == 2) {
      lines.SetClipRect({9, 4, 70, 50});
      polyline.SetClipRect({9, 4, 70, 50});
    }
    const Pen p{kInk, chain % 4 == 3 ? pen(random) : 1};
    lines.SelectPen(p);
    polyline.SelectPen(p);
    std::vector<int> xy{start(random), start(random)};
    const int count = 1 + chain % 40;
    for (int k = 1; k < count; ++k) {
      xy.push_back(xy[xy.size() - 2] + step(random));
      xy.push_back(xy[xy.size() - 2] + step(random));
    }
    lines.MoveTo(xy[0], xy[1]);
    for (int k = 1; k < count; ++k) lines.LineTo(xy[2 * k], xy[2 * k + 1]);
    polyline.Polyline(xy.data(), count, 2);
    ASSERT_EQ(std::memcmp(byLines.Data(), byPolyline.Data(), sizeof(uint32_t) * kW * kH), 0) << "chain " << chain;
    EXPECT_EQ(polyline.CurrentX(), lines.CurrentX());
    EXPECT_EQ(polyline.CurrentY(), lines.CurrentY());
  }
}

struct HugeLine {
  const char* name;
  int x0, y0, x1, y1;
  std::vector<std::pair<int, int>> expected;  // every painted pixel
};

std::vector<std::pair<int, int>> Diagonal(int count) {
  std::vector<std::pair<int, int>> d;
  for (int i = 0; i < count; ++i) d.push_back({i, i});
  return d;
}

std::vector<std::pair<int, int>> Row(int y, int width) {
  std::vector<std::pair<int, int>> r;
  for (int x = 0; x < width; ++x) r.push_back({x, y});
  return r;
}

// End points anywhere in the 32-bit range: the visible part is exact and drawn at once.
TEST(DeviceContextLines, HugeEndPointsAreClippedExactly) {
  const std::vector<HugeLine> cases = {
      {"diagonal through the canvas", -1000000000, -1000000000, 1000000000, 1000000000, Diagonal(240)},
      {"the whole 32-bit range", INT_MIN + 1, INT_MIN + 1, INT_MAX, INT_MAX, Diagonal(240)},
      {"row across", INT_MIN, 7, INT_MAX, 7, Row(7, 320)},
      // y = 120 + (x + 1e9) / 2e9 is exactly 120.5 at x = 0: halves round up, so row 121 from x = 0.
      {"shallow crossing a half", -1000000000, 120, 1000000000, 121, Row(121, 320)},
      {"anti-diagonal touching a corner", 1000000000, -1000000000, -1000000000, 1000000000, {{0, 0}}},
      {"wholly outside", INT_MIN, -5, INT_MAX, -5, {}},
  };
  for (const HugeLine& c : cases) {
    Canvas canvas(320, 240, kBack);
    DeviceContext dc(&canvas);
    dc.SelectPen({kInk, 1});
    dc.MoveTo(c.x0, c.y0);
    dc.LineTo(c.x1, c.y1);
    PixelSet expected(c.expected.begin(), c.expected.end());
    EXPECT_EQ(Painted(canvas), expected) << c.name;
  }
}

TEST(DeviceContextLines, WidePenPaintsSquaresIncludingTheEnd) {
  Canvas canvas(12, 12, kBack);
  DeviceContext dc(&canvas);
  dc.SelectPen({kInk, 3});
  dc.MoveTo(2, 5);
  dc.LineTo(6, 5);
  PixelSet expected;
  for (int y = 4; y <= 6; ++y)
    for (int x = 1; x <= 7; ++x) expected.insert({x, y});
  EXPECT_EQ(Painted(canvas), expected);

  // At the canvas edge the squares are cut, and a huge wide line still only paints its visible part.
  Canvas edge(8, 8, kBack);
  DeviceContext edgeDc(&edge);
  edgeDc.SelectPen({kInk, 3});
  edgeDc.MoveTo(INT_MIN, 0);
  edgeDc.LineTo(INT_MAX, 0);
  EXPECT_EQ(edge.CountPixels(kInk), 16u);  // rows 0 and 1
}

TEST(DeviceContextRects, FillAndOutline) {
  Canvas canvas(10, 10, kBack);
  DeviceContext dc(&canvas);
  dc.FillRect({4, 3, 1, 1}, kInk);  // corners in any order
  PixelSet expected{{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}};
  EXPECT_EQ(Painted(canvas), expected);

  canvas.Fill(kBack);
  const uint32_t brush = 0x00FF0000;
  dc.SelectPen({kInk, 1});
  dc.DrawRectangle({2, 2, 7, 6}, &brush);
  EXPECT_EQ(canvas.CountPixels(kInk), 14u);  // 5 x 4 border
  EXPECT_EQ(canvas.CountPixels(brush), 6u);  // 3 x 2 inside
  EXPECT_EQ(canvas.Pixel(2, 2), kInk);
  EXPECT_EQ(canvas.Pixel(6, 5), kInk);
  EXPECT_EQ(canvas.Pixel(7, 6), kBack);
  EXPECT_EQ(canvas.Pixel(3, 3), brush);

  canvas.Fill(kBack);
  dc.DrawRectangle({2, 2, 7, 6}, nullptr);
  EXPECT_EQ(canvas.CountPixels(kInk), 14u);
  EXPECT_EQ(canvas.Pixel(3, 3), kBack);

  // A 3-pixel frame is centred on the border pixels.
  canvas.Fill(kBack);
  dc.SelectPen({kInk, 3});
  dc.DrawRectangle({2, 2, 8, 8}, &brush);
  EXPECT_EQ(canvas.Pixel(1, 1), kInk);
  EXPECT_EQ(canvas.Pixel(8, 8), kInk);
  EXPECT_EQ(canvas.Pixel(9, 9), kBack);
  EXPECT_EQ(canvas.CountPixels(brush), 4u);  // 6 x 6 less the frame's inner ring
}

TEST(DeviceContextRects, SetPixelAndClipRect) {
  Canvas canvas(6, 6, kBack);
  DeviceContext dc(&canvas);
  dc.SetClipRect({1, 1, 4, 4});
  dc.SetPixel(0, 0, kInk);
  dc.SetPixel(3, 3, kInk);
  dc.SetPixel(4, 4, kInk);
  dc.FillRect({INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 0x00777777);
  EXPECT_EQ(canvas.Pixel(0, 0), kBack);
  EXPECT_EQ(canvas.Pixel(4, 4), kBack);
  EXPECT_EQ(canvas.CountPixels(0x00777777), 9u);
  // Rectangles wholly beside the clip rectangle paint nothing (and write nowhere).
  dc.FillRect({-10, 0, -5, 3}, kInk);
  dc.FillRect({5, 1, 9, 3}, kInk);
  dc.FillRect({1, 5, 3, 9}, kInk);
  EXPECT_EQ(canvas.CountPixels(kInk), 0u);
  EXPECT_EQ(canvas.CountPixels(0x00777777), 9u);
  dc.ResetClipRect();
  dc.SetPixel(5, 5, kInk);
  dc.SetPixel(6, 5, kInk);
  EXPECT_EQ(canvas.Pixel(5, 5), kInk);
}

TEST(DeviceContextCopies, CopyBetweenCanvasesClipsBothEnds) {
  Canvas source(4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) source.SetPixel(x, y, MakeColour(x, y, 9));
  Canvas target(5, 5, kBack);
  DeviceContext dc(&target);
  dc.CopyFrom(-1, 3, 10, 10, source, 0, 0);  // cut on the left, at the bottom and by the source
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 5; ++x) {
      int sx = x + 1, sy = y - 3;
      uint32_t want = (sx < 4 && sy >= 0 && sy < 3) ? MakeColour(sx, sy, 9) : kBack;
      EXPECT_EQ(target.Pixel(x, y), want) << x << "," << y;
    }
  }
}

TEST(DeviceContextCopies, OverlappingCopyWithinOneCanvas) {
  Canvas canvas(6, 1);
  for (int x = 0; x < 6; ++x) canvas.SetPixel(x, 0, static_cast<uint32_t>(x + 1));
  DeviceContext dc(&canvas);
  dc.CopyFrom(1, 0, 5, 1, canvas, 0, 0);
  const uint32_t expected[] = {1, 1, 2, 3, 4, 5};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(canvas.Pixel(x, 0), expected[x]);
}

// A bottom-up 24-bit image whose pixels all differ; the padding bytes are garbage.
struct TestImage {
  std::vector<uint8_t> bytes;
  Image24 image;
  TestImage(int width, int height) {
    image.width = width;
    image.height = height;
    image.rowBytes = Image24RowBytes(width);
    bytes.assign(static_cast<size_t>(image.rowBytes) * height, 0xAB);
    for (int r = 0; r < height; ++r)
      for (int x = 0; x < width; ++x) {
        uint8_t* p = bytes.data() + r * image.rowBytes + 3 * x;
        p[0] = static_cast<uint8_t>(10 + x);   // blue
        p[1] = static_cast<uint8_t>(100 + r);  // green
        p[2] = static_cast<uint8_t>(200);      // red
      }
    image.pixels = bytes.data();
  }
  // The colour of the pixel in memory row r (0 = bottom), column x.
  static uint32_t Colour(int x, int r) { return MakeColour(200, 100 + r, 10 + x); }
};

TEST(DeviceContextImages, RowsOfWidthsOneToFiveLandExactly) {
  EXPECT_EQ(Image24RowBytes(1), 4);
  EXPECT_EQ(Image24RowBytes(4), 12);
  EXPECT_EQ(Image24RowBytes(5), 16);
  for (int width = 1; width <= 5; ++width) {
    for (int height = 1; height <= 3; ++height) {
      TestImage test(width, height);
      Canvas canvas(10, 8, kBack);
      DeviceContext dc(&canvas);
      dc.DrawImageRows(2, 3, test.image);
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 10; ++x) {
          int ix = x - 2, row = height - 1 - (y - 3);
          bool inside = ix >= 0 && ix < width && y >= 3 && y < 3 + height;
          EXPECT_EQ(canvas.Pixel(x, y), inside ? TestImage::Colour(ix, row) : kBack)
              << "width " << width << " height " << height << " at " << x << "," << y;
        }
      }
      // Cut at the top-left corner.
      Canvas cut(3, 3, kBack);
      DeviceContext cutDc(&cut);
      cutDc.DrawImageRows(-1, -1, test.image);
      if (width > 1 && height > 1) {
        EXPECT_EQ(cut.Pixel(0, 0), TestImage::Colour(1, height - 2));
      }
    }
  }
}

TEST(DeviceContextImages, CanvasToImageAndBack) {
  Canvas canvas(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) canvas.SetPixel(x, y, MakeColour(x * 40, y * 70, 255 - x));
  Image24 image;
  ASSERT_TRUE(CanvasToImage24(canvas, image));
  EXPECT_EQ(image.width, 5);
  EXPECT_EQ(image.height, 3);
  EXPECT_EQ(image.rowBytes, 16);
  // Memory row 0 is the canvas's bottom row, pixels blue, green, red.
  EXPECT_EQ(image.pixels[0], 255);
  EXPECT_EQ(image.pixels[1], 140);
  EXPECT_EQ(image.pixels[2], 0);
  Canvas back(5, 3, kBack);
  DeviceContext dc(&back);
  dc.DrawImageRows(0, 0, image);
  EXPECT_EQ(std::memcmp(back.Data(), canvas.Data(), 15 * sizeof(uint32_t)), 0);
  FreeImage24(image);
  EXPECT_EQ(image.pixels, nullptr);
  EXPECT_FALSE(CanvasToImage24(Canvas(), image));
}

TEST(DeviceContextImages, TwoByTwoStretchedToFourByFourGivesBlocks) {
  TestImage test(2, 2);
  Canvas canvas(6, 6, kBack);
  DeviceContext dc(&canvas);
  dc.StretchImage(1, 1, 4, 4, 0, 0, 2, 2, 2, 2, test.image.pixels);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      bool inside = x >= 1 && x < 5 && y >= 1 && y < 5;
      // The top destination rows show the top image row (memory row 1).
      uint32_t want = inside ? TestImage::Colour((x - 1) / 2, 1 - (y - 1) / 2) : kBack;
      EXPECT_EQ(canvas.Pixel(x, y), want) << x << "," << y;
    }
  }
}

TEST(DeviceContextImages, StretchTakesThePartNamedBottomUp) {
  TestImage test(4, 4);
  Canvas canvas(2, 2, kBack);
  DeviceContext dc(&canvas);
  // Columns 1-2 of memory rows 1-2; row 2 is the upper one and lands on top.
  dc.StretchImage(0, 0, 2, 2, 1, 1, 2, 2, 4, 4, test.image.pixels);
  EXPECT_EQ(canvas.Pixel(0, 0), TestImage::Colour(1, 2));
  EXPECT_EQ(canvas.Pixel(1, 0), TestImage::Colour(2, 2));
  EXPECT_EQ(canvas.Pixel(0, 1), TestImage::Colour(1, 1));
  EXPECT_EQ(canvas.Pixel(1, 1), TestImage::Colour(2, 1));

  // Shrinking takes the pixel under each centre; a source part reaching outside paints nothing there.
  Canvas small(1, 1, kBack);
  DeviceContext smallDc(&small);
  smallDc.StretchImage(0, 0, 1, 1, 0, 0, 4, 4, 4, 4, test.image.pixels);
  EXPECT_EQ(small.Pixel(0, 0), TestImage::Colour(2, 1));
  Canvas outside(2, 1, kBack);
  DeviceContext outsideDc(&outside);
  outsideDc.StretchImage(0, 0, 2, 1, 3, 0, 2, 1, 4, 4, test.image.pixels);
  EXPECT_EQ(outside.Pixel(0, 0), TestImage::Colour(3, 0));
  EXPECT_EQ(outside.Pixel(1, 0), kBack);
}

TEST(DeviceContextImages, HugeStretchOnlyWalksTheVisiblePart) {
  TestImage test(2, 2);
  Canvas canvas(4, 4, kBack);
  DeviceContext dc(&canvas);
  dc.StretchImage(-1000000000, -1000000000, 2000000000, 2000000000, 0, 0, 2, 2, 2, 2, test.image.pixels);
  // The canvas sits just below and right of the middle: the bottom-right quarter of the picture.
  EXPECT_EQ(canvas.CountPixels(TestImage::Colour(1, 0)), 16u);
}

}  // namespace
