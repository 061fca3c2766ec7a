#include "platform/fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/device_context.h"

namespace {

struct RawPoint {
  int32_t x, y;
  bool on;
  bool operator==(const RawPoint&) const = default;
};

// The points of each contour as FreeType itself gives them (26.6 scaled to 16.16), starting at the
// contour's first on-curve point.
std::vector<std::vector<RawPoint>> FreeTypeContours(const std::string& file, int faceIndex, double em,
                                                   char32_t c) {
  std::vector<std::vector<RawPoint>> contours;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0) return contours;
  if (FT_New_Face(library, file.c_str(), faceIndex, &face) == 0) {
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72);
    if (FT_Load_Char(face, c, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0) {
      const FT_Outline& o = face->glyph->outline;
      int begin = 0;
      for (int k = 0; k < o.n_contours; ++k) {
        std::vector<RawPoint> points;
        for (int i = begin; i <= o.contours[k]; ++i)
          points.push_back({static_cast<int32_t>(o.points[i].x * 1024), static_cast<int32_t>(o.points[i].y * 1024),
                            FT_CURVE_TAG(o.tags[i]) == FT_CURVE_TAG_ON});
        begin = o.contours[k] + 1;
        size_t first = 0;
        while (first < points.size() && !points[first].on) ++first;
        std::vector<RawPoint> rotated;
        for (size_t i = 0; i < points.size(); ++i) rotated.push_back(points[(first + i) % points.size()]);
        contours.push_back(rotated);
      }
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return contours;
}

// The native form read back into a point sequence with on/off flags. Spline records must hold only
// off-curve points before their on-curve last point; the closing point of a contour is left out.
std::vector<RawPoint> NativeSequence(const OutlineContour& contour) {
  std::vector<RawPoint> points{{contour.start.x, contour.start.y, true}};
  for (const OutlineRecord& record : contour.records) {
    for (size_t i = 0; i < record.points.size(); ++i) {
      bool on = record.type == kOutlineLine || i + 1 == record.points.size();
      points.push_back({record.points[i].x, record.points[i].y, on});
    }
  }
  if (points.size() > 1 && points.back().x == contour.start.x && points.back().y == contour.start.y &&
      points.back().on)
    points.pop_back();
  return points;
}

std::unique_ptr<Font> LiberationSans(int height) {
  FontDescription d;
  d.faceName = "Liberation Sans";
  d.height = height;
  return Font::Open(d);
}

TEST(Fonts, LookupReportsTheFamilyFound) {
  FontDescription d;
  d.faceName = "liberation sans";
  auto match = FindFont(d);
  ASSERT_TRUE(match.has_value());
  EXPECT_EQ(match->family, "Liberation Sans");
  EXPECT_TRUE(match->familyMatches);

  d.faceName = "No Such Family Orvanite";
  match = FindFont(d);
  ASSERT_TRUE(match.has_value());  // fontconfig always offers something
  EXPECT_FALSE(match->familyMatches);
  EXPECT_FALSE(match->family.empty());

  // Arial is stood in for by its metric-compatible twin when it is not installed.
  d.faceName = "Arial";
  match = FindFont(d);
  ASSERT_TRUE(match.has_value());
  if (!match->familyMatches) {
    EXPECT_EQ(match->family, "Liberation Sans");
  }

  d.faceName = "Liberation Sans";
  d.weight = 700;
  match = FindFont(d);
  ASSERT_TRUE(match.has_value());
  EXPECT_EQ(match->style, "Bold");
}

TEST(Fonts, HeightMeansCharacterOrCellHeight) {
  auto character = LiberationSans(-100);
  ASSERT_NE(character, nullptr);
  EXPECT_DOUBLE_EQ(character->EmPixels(), 100.0);
  EXPECT_GT(character->CellHeight(), 100);  // the cell adds the internal leading

  auto cell = LiberationSans(100);
  ASSERT_NE(cell, nullptr);
  EXPECT_NEAR(cell->CellHeight(), 100, 1);
  EXPECT_LT(cell->EmPixels(), 100.0);
}

TEST(Fonts, OutlineOfCapitalAIsTwoContoursAsFreeTypeGivesThem) {
  auto font = LiberationSans(-100);
  ASSERT_NE(font, nullptr);
  GlyphOutline outline;
  ASSERT_TRUE(font->GetGlyphOutline(U'A', outline));
  ASSERT_EQ(outline.contours.size(), 2u);
  auto raw = FreeTypeContours(font->Match().file, font->Match().faceIndex, 100.0, U'A');
  ASSERT_EQ(raw.size(), 2u);
  for (size_t k = 0; k < 2; ++k) EXPECT_EQ(NativeSequence(outline.contours[k]), raw[k]) << "contour " << k;
  // The outer contour is eight corners joined by straight lines, one line record; the hole has two
  // small curves (one off-curve point each) at its apex.
  ASSERT_EQ(outline.contours[0].records.size(), 1u);
  EXPECT_EQ(outline.contours[0].records[0].type, kOutlineLine);
  EXPECT_EQ(outline.contours[0].records[0].points.size(), 7u);
  int splines = 0;
  for (const OutlineRecord& record : outline.contours[1].records) {
    if (record.type == kOutlineQSpline) {
      ++splines;
      EXPECT_EQ(record.points.size(), 2u);
    }
  }
  EXPECT_EQ(splines, 2);
  // Advance: 1366 of 2048 font units at 100 pixels.
  EXPECT_EQ(outline.cellIncX, 67);
  EXPECT_NEAR(FixedToDouble(outline.advance), 1366 * 100.0 / 2048, 0.01);
}

TEST(Fonts, CurvedGlyphsGroupOffCurvePointsIntoSplineRecords) {
  auto font = LiberationSans(-64);
  ASSERT_NE(font, nullptr);
  for (char32_t c : {U'o', U'S', U'8', U'@'}) {
    GlyphOutline outline;
    ASSERT_TRUE(font->GetGlyphOutline(c, outline));
    auto raw = FreeTypeContours(font->Match().file, font->Match().faceIndex, 64.0, c);
    ASSERT_EQ(outline.contours.size(), raw.size());
    bool sawGroupedSpline = false;
    for (size_t k = 0; k < raw.size(); ++k) {
      EXPECT_EQ(NativeSequence(outline.contours[k]), raw[k]) << "glyph " << static_cast<int>(c);
      const auto& records = outline.contours[k].records;
      for (size_t r = 0; r < records.size(); ++r) {
        if (records[r].type == kOutlineQSpline && records[r].points.size() > 2) sawGroupedSpline = true;
        // Two spline records never meet where the first would end off the curve, and line runs are
        // one record.
        if (r > 0) {
          EXPECT_FALSE(records[r].type == kOutlineLine && records[r - 1].type == kOutlineLine);
        }
      }
    }
    if (c == U'o') {
      EXPECT_TRUE(sawGroupedSpline);
    }
  }
}

// Fonts with cubic outlines (PostScript flavoured OpenType) come out as quadratic pieces through
// every on-curve point of the original.
TEST(Fonts, CubicOutlinesBecomeQuadraticPieces) {
  FontDescription d;
  d.faceName = "C059";  // a PostScript-outline font, present where the URW fonts are installed
  d.height = -64;
  auto font = Font::Open(d);
  if (!font || !font->Match().familyMatches) GTEST_SKIP() << "no PostScript-outline font installed";
  GlyphOutline outline;
  ASSERT_TRUE(font->GetGlyphOutline(U'o', outline));
  auto raw = FreeTypeContours(font->Match().file, font->Match().faceIndex, 64.0, U'o');
  ASSERT_EQ(outline.contours.size(), raw.size());
  for (size_t k = 0; k < raw.size(); ++k) {
    std::vector<RawPoint> native = NativeSequence(outline.contours[k]);
    std::vector<RawPoint> onCurve;
    for (const RawPoint& p : native)
      if (p.on) onCurve.push_back(p);
    std::vector<RawPoint> expected;
    for (const RawPoint& p : raw[k])
      if (p.on) expected.push_back(p);
    // Each cubic piece becomes two quadratic ones, which adds its midpoint as an on-curve point.
    for (const RawPoint& p : expected) EXPECT_NE(std::find(onCurve.begin(), onCurve.end(), p), onCurve.end());
    for (const OutlineRecord& record : outline.contours[k].records)
      EXPECT_TRUE(record.type == kOutlineLine || (record.type == kOutlineQSpline && record.points.size() == 2));
  }
}

// A font opened from the bytes of its file is the font Open finds by name: the same family, cell,
// em and outlines; bytes that are no font (none, junk, a cut file) give null.
TEST(Fonts, OpenedFromBytesIsTheFontOfTheFile) {
  auto byName = LiberationSans(-100);
  ASSERT_NE(byName, nullptr);
  ASSERT_TRUE(byName->Match().familyMatches);
  std::vector<uint8_t> bytes;
  {
    std::FILE* file = std::fopen(byName->Match().file.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    uint8_t buffer[65536];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(file);
  }
  FontDescription d;
  d.faceName = "Liberation Sans";
  d.height = -100;
  auto byBytes = Font::OpenBytes(bytes, d);
  ASSERT_NE(byBytes, nullptr);
  EXPECT_EQ(byBytes->Match().family, "Liberation Sans");
  EXPECT_TRUE(byBytes->Match().familyMatches);
  EXPECT_TRUE(byBytes->Match().file.empty());
  EXPECT_EQ(byBytes->EmPixels(), byName->EmPixels());
  EXPECT_EQ(byBytes->Ascent(), byName->Ascent());
  EXPECT_EQ(byBytes->Descent(), byName->Descent());
  for (char32_t c : {U'A', U'g', U'8', U' '}) {
    GlyphOutline a, b;
    ASSERT_TRUE(byName->GetGlyphOutline(c, a));
    ASSERT_TRUE(byBytes->GetGlyphOutline(c, b));
    EXPECT_EQ(b.cellIncX, a.cellIncX);
    EXPECT_EQ(b.advance, a.advance);
    ASSERT_EQ(b.contours.size(), a.contours.size());
    for (size_t k = 0; k < a.contours.size(); ++k) EXPECT_EQ(NativeSequence(b.contours[k]), NativeSequence(a.contours[k]));
  }
  const std::vector<uint8_t> junk(4096, 0x5A);
  const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 12);
  for (const std::vector<uint8_t>& bad : {std::vector<uint8_t>{}, junk, cut}) EXPECT_EQ(Font::OpenBytes(bad, d), nullptr) << bad.size();
}

TEST(Fonts, BlanksAdvanceAndMissingGlyphsFail) {
  auto font = LiberationSans(-50);
  ASSERT_NE(font, nullptr);
  GlyphOutline space;
  ASSERT_TRUE(font->GetGlyphOutline(U' ', space));
  EXPECT_TRUE(space.contours.empty());
  EXPECT_GT(space.cellIncX, 0);
  GlyphOutline missing;
  EXPECT_FALSE(font->GetGlyphOutline(0xE123, missing));  // private use: no glyph
}

TEST(Fonts, TextDrawsInOneColourOverATransparentBackground) {
  auto font = LiberationSans(-20);
  ASSERT_NE(font, nullptr);
  const uint32_t back = 0x00FFFFFF, red = MakeColour(255, 0, 0);
  Canvas canvas(80, 40, back);
  DeviceContext dc(&canvas);
  int advance = dc.DrawText(3, 4, "Hi!", *font, red);
  EXPECT_EQ(advance, font->TextWidth("Hi!"));
  EXPECT_GT(canvas.CountPixels(red), 20u);  // the stems are solid
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      uint32_t p = canvas.Pixel(x, y);
      if (p == back) continue;
      // Only inside the text's cell, and only blends of red over white.
      EXPECT_GE(x, 3);
      EXPECT_LT(x, 3 + advance);
      EXPECT_GE(y, 4);
      EXPECT_LT(y, 4 + font->CellHeight());
      EXPECT_EQ(ColourRed(p), 255u);
      EXPECT_EQ(ColourGreen(p), ColourBlue(p));
    }
  }
  // Text far outside the canvas is clipped, not drawn wrapped.
  Canvas small(10, 10, back);
  DeviceContext smallDc(&small);
  smallDc.DrawText(-2000000000, 2, "Hi", *font, red);
  smallDc.DrawText(8, 2000000000, "Hi", *font, red);
  EXPECT_EQ(small.CountPixels(back), 100u);
}

TEST(Fonts, CachedFontsAreOpenedOnce) {
  FontDescription d;
  d.faceName = "Courier New";
  d.height = 15;
  Font* first = GetCachedFont(d);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetCachedFont(d), first);
  EXPECT_NEAR(first->CellHeight(), 15, 1);
  d.height = 16;
  EXPECT_NE(GetCachedFont(d), first);
  ClearFontCache();
}

TEST(Fonts, Utf8Decoding) {
  EXPECT_EQ(DecodeUtf8("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x92\x8E"), (std::u32string{U'A', 0xE9, 0x20AC, 0x1F48E}));
  EXPECT_EQ(DecodeUtf8("\xC3"), std::u32string{0xFFFD});                  // cut short
  EXPECT_EQ(DecodeUtf8("\xC0\xAF"), (std::u32string{0xFFFD, 0xFFFD}));    // overlong
  EXPECT_EQ(DecodeUtf8("\xED\xA0\x80"), (std::u32string{0xFFFD, 0xFFFD, 0xFFFD}));  // surrogate
}

}  // namespace
