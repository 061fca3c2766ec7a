// Fonts: family lookup through fontconfig, glyph outlines and glyph images through FreeType.
//
// Glyph outlines come in the native TrueType form that text-to-curves reads: per contour a start point,
// then line records and quadratic-spline records, in 16.16 fixed-point device units of the font at its
// pixel height, y upwards from the baseline, x from the glyph origin.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/utf8.h"
#include <string_view>
#include <vector>

// What a caller asks for, in the terms of the Windows logical-font structure that the rest of the
// program stores and passes around.
struct FontDescription {
  std::string faceName;  // family name, e.g. "Arial"; empty asks for the desktop's default sans font
  // Pixel height as the logical-font structure means it:
  //   negative: the character height, -height pixels from the top of the highest accent to the bottom
  //             of the lowest descender as designed - the font's em size;
  //   positive: the cell height, ascent + descent of the font's Windows metrics (the em plus the
  //             internal leading);
  //   0:        a default cell height of 16 pixels.
  int height = 0;
  int weight = 400;  // 100 thin .. 400 normal .. 700 bold .. 900 black
  bool italic = false;
};

// The font file that fontconfig picked for a description.
struct FontMatch {
  std::string file;
  int faceIndex = 0;
  std::string family;         // the family actually found (fontconfig always finds some font)
  std::string style;          // "Regular", "Bold", ...
  bool familyMatches = false; // the found family is the one asked for (ignoring case)
};

// Looks the description up; nothing only when fontconfig has no scalable font at all.
std::optional<FontMatch> FindFont(const FontDescription& description);

// A point of an outline in 16.16 fixed-point device units (1.0 = 65536).
struct OutlinePoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const OutlinePoint&) const = default;
};
// The whole and fractional parts of a 16.16 value, as the native form stores them
// (value + fraction / 65536 is the coordinate).
constexpr int32_t FixedValue(int32_t fixed) { return fixed >> 16; }
constexpr uint32_t FixedFraction(int32_t fixed) { return static_cast<uint32_t>(fixed) & 0xFFFF; }
constexpr double FixedToDouble(int32_t fixed) { return fixed / 65536.0; }

// Record types, numbered as the native outline form numbers them.
constexpr int kOutlineLine = 1;     // straight lines through each point in turn
constexpr int kOutlineQSpline = 2;  // quadratic B-spline: every point but the last is off the curve,
                                    // the on-curve point between two off-curve points is their midpoint,
                                    // the last point is on the curve
struct OutlineRecord {
  int type = kOutlineLine;
  std::vector<OutlinePoint> points;  // each record starts where the previous one (or the start) ended
};
// A closed contour: it runs from `start` through the records and back to `start` (the closing line is
// implied; a closing spline ends on `start` itself).
struct OutlineContour {
  OutlinePoint start;
  std::vector<OutlineRecord> records;
};
struct GlyphOutline {
  std::vector<OutlineContour> contours;  // empty for a blank such as the space
  int cellIncX = 0;                      // the advance, rounded to whole device units
  int32_t advance = 0;                   // the advance in 16.16 device units
};

// The grey coverage image of one glyph, valid until the font's next call.
struct GlyphBitmap {
  int left = 0;   // from the pen position to the image's left column
  int top = 0;    // from the baseline up to the image's top row
  int width = 0;
  int rows = 0;
  int pitch = 0;
  const uint8_t* coverage = nullptr;  // 0 = nothing, 255 = fully covered
  int advance = 0;                    // pen advance in pixels
};

class Font {
 public:
  // Finds and opens the font at its height; null when no font can be opened.
  static std::unique_ptr<Font> Open(const FontDescription& description);
  // Opens the font file held in the bytes (its first face) at the description's height, weight and
  // italic taken as they are; the face name only names it (Match().family is the file's own). Null for
  // bytes that are no scalable font.
  static std::unique_ptr<Font> OpenBytes(std::vector<uint8_t> bytes, const FontDescription& description);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const FontMatch& Match() const { return match_; }
  const FontDescription& Description() const { return description_; }
  double EmPixels() const { return emPixels_; }  // the character height the outlines are scaled to
  int Ascent() const { return ascent_; }         // cell ascent in pixels
  int Descent() const { return descent_; }       // cell descent in pixels
  int CellHeight() const { return ascent_ + descent_; }

  // The unhinted outline of a character. False when the font has no glyph for it (the caller skips
  // the character); a blank gives true with no contours.
  bool GetGlyphOutline(char32_t character, GlyphOutline& outline);
  // The glyph's image for drawing; false when the font has no glyph for it.
  bool RenderGlyph(char32_t character, GlyphBitmap& bitmap);
  // Width in pixels of UTF-8 text as DrawText advances over it.
  int TextWidth(std::string_view text);

 private:
  struct Face;
  Font() = default;
  // The cell and em of a font whose face is open; null when the face cannot serve.
  static std::unique_ptr<Font> SetUp(std::unique_ptr<Font> font);
  std::unique_ptr<Face> face_;
  FontMatch match_;
  FontDescription description_;
  double emPixels_ = 0;
  int ascent_ = 0;
  int descent_ = 0;
};

// A font kept open for the rest of the run, one per description (face name, height, weight, italic):
// for text drawn on every paint. Null when no font can be opened. Not for use from several threads.
Font* GetCachedFont(const FontDescription& description);
// Closes every kept font (tests; the pointers handed out become invalid).
void ClearFontCache();

