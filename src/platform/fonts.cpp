/*
 * Turns a font description, or the bytes of a font file, into an open face scaled to a pixel
 * height, and reads outlines, grey images and text widths from it. By description, FindFont picks
 * a file through fontconfig and Font::Open opens it; OpenBytes skips that lookup. Both end in
 * SetUp, which must succeed before a glyph can be loaded, because it chooses the character map and
 * sets the size. Outlines then pass from FreeType's tagged points through ConvertContour into line
 * and spline records. The glyph calls of one Font share its face's single glyph slot, so each load
 * replaces the previous result.
 */
#include "platform/fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

namespace {

// One FreeType library for the process; opening and closing faces goes through its lock.
std::mutex g_freetypeLock;
FT_Library g_freetype = nullptr;

// The caller must hold g_freetypeLock. A failed start leaves the handle null, so the next call
// tries again.
FT_Library FreeTypeLibrary() {
  if (!g_freetype && FT_Init_FreeType(&g_freetype) != 0) g_freetype = nullptr;
  return g_freetype;
}

// The flag makes the start of fontconfig run once, even with several threads in FindFont; a failed
// start is remembered and not repeated.
std::once_flag g_fontconfigOnce;
bool g_fontconfigReady = false;

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The casts matter: std::tolower is undefined for negative values, which a plain char can hold
    // for bytes above 127.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// 1.5 pixels arrive as 96 and leave as 98304, which is 1.5 * 65536. The product is formed in 64
// bits and clamped, so a huge coordinate sticks at the limit instead of wrapping round.
int32_t ToFixed(FT_Pos pos26_6) {
  int64_t v = static_cast<int64_t>(pos26_6) * 1024;  // 26.6 to 16.16
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

OutlinePoint ToPoint(const FT_Vector& v) { return OutlinePoint{ToFixed(v.x), ToFixed(v.y)}; }

OutlinePoint Midpoint(const OutlinePoint& a, const OutlinePoint& b) {
  // Summed in 64 bits because two large 16.16 values can overflow 32; the division rounds toward
  // zero.
  return OutlinePoint{static_cast<int32_t>((int64_t(a.x) + b.x) / 2),
                      static_cast<int32_t>((int64_t(a.y) + b.y) / 2)};
}

struct ContourPoint {
  OutlinePoint p;
  char kind;  // 'n' on the curve, 'q' quadratic control, 'c' cubic control
};

// Adjacent line points gather in one record, while a change of type, or a type other than a line,
// opens a new one.
void AppendRecord(OutlineContour& contour, int type, const OutlinePoint& p) {
  if (contour.records.empty() || contour.records.back().type != type || type != kOutlineLine)
    contour.records.push_back(OutlineRecord{type, {}});
  contour.records.back().points.push_back(p);
}

// Quadratic approximation of a cubic piece: two quadratic pieces, split at its middle.
void AppendCubic(OutlineContour& contour, const OutlinePoint& p0, const OutlinePoint& c1,
                 const OutlinePoint& c2, const OutlinePoint& p3) {
  auto lerp = [](const OutlinePoint& a, const OutlinePoint& b) { return Midpoint(a, b); };
  OutlinePoint a = lerp(p0, c1), b = lerp(c1, c2), c = lerp(c2, p3);
  OutlinePoint d = lerp(a, b), e = lerp(b, c), mid = lerp(d, e);
  // Each half (p0, a, d, mid) and (mid, e, c, p3) gets the control point (3 (c1 + c2) - p0 - p3) / 4.
  auto control = [](const OutlinePoint& q0, const OutlinePoint& q1, const OutlinePoint& q2,
                    const OutlinePoint& q3) {
    // In one coordinate, with p0 = 0, c1 = 40, c2 = 80 and p3 = 120, the first half is 0, 20, 40,
    // 60 and its control becomes (3 * 60 - 0 - 60) / 4 = 30, so a straight piece stays straight.
    return OutlinePoint{
        static_cast<int32_t>((3 * (int64_t(q1.x) + q2.x) - q0.x - q3.x) / 4),
        static_cast<int32_t>((3 * (int64_t(q1.y) + q2.y) - q0.y - q3.y) / 4)};
  };
  contour.records.push_back(OutlineRecord{kOutlineQSpline, {control(p0, a, d, mid), mid}});
  contour.records.push_back(OutlineRecord{kOutlineQSpline, {control(mid, e, c, p3), p3}});
}

// One FreeType contour in the native form: the start is the contour's first on-curve point (or, when
// it has none, the midpoint of its last and first points); runs of on-curve points become one line
// record; a run of quadratic control points and the on-curve point after it become one spline record.
OutlineContour ConvertContour(const std::vector<ContourPoint>& points) {
  // Needs at least one point, since a contour without on-curve points reads points[n - 1];
  // GetGlyphOutline passes two or more.
  OutlineContour contour;
  const size_t n = points.size();
  size_t first = n;
  for (size_t i = 0; i < n; ++i) {
    if (points[i].kind == 'n') {
      first = i;
      break;
    }
  }
  std::vector<ContourPoint> walk;
  if (first == n) {
    contour.start = Midpoint(points[n - 1].p, points[0].p);
    walk = points;
  } else {
    contour.start = points[first].p;
    // The walk is rotated to begin just after the start point: with four points and first = 2 it
    // visits 3, 0, 1.
    for (size_t k = 1; k < n; ++k) walk.push_back(points[(first + k) % n]);
  }
  // A curve that closes the contour needs this point as its end; after a straight finish it is
  // dropped again below.
  walk.push_back(ContourPoint{contour.start, 'n'});  // the way back to the start
  OutlinePoint current = contour.start;
  for (size_t i = 0; i < walk.size();) {
    if (walk[i].kind == 'n') {
      // The closing line back to the start is implied.
      if (i + 1 < walk.size()) AppendRecord(contour, kOutlineLine, walk[i].p);
      current = walk[i].p;
      ++i;
    } else if (walk[i].kind == 'q') {
      OutlineRecord record{kOutlineQSpline, {}};
      while (i < walk.size() && walk[i].kind == 'q') record.points.push_back(walk[i++].p);
      if (i < walk.size()) record.points.push_back(walk[i++].p);  // the on-curve end
      current = record.points.back();
      contour.records.push_back(std::move(record));
    } else {
      // Cubic: two controls and the end point.
      if (i + 2 >= walk.size() || walk[i + 1].kind != 'c') {
        // An incomplete pair of cubic controls is skipped one point at a time, which also keeps i
        // + 2 inside the walk.
        ++i;
        continue;
      }
      AppendCubic(contour, current, walk[i].p, walk[i + 1].p, walk[i + 2].p);
      current = walk[i + 2].p;
      i += 3;
    }
  }
  return contour;
}

}  // namespace

// Owns the FreeType face. The destructor body runs before the members go, so the face is closed
// while `bytes` still exists.
struct Font::Face {
  FT_Face face = nullptr;
  std::vector<uint8_t> bytes;  // the file's bytes of a font opened from memory, alive as long as the face
  bool symbol = false;  // a symbol font: its characters sit at U+F000 + the 8-bit code
  FT_UInt GlyphIndex(char32_t c) const {
    FT_UInt index = FT_Get_Char_Index(face, c);
    // For example, 'A' (0x41) is looked up again at 0xF041. An index of 0 means that the font has
    // no such glyph.
    if (index == 0 && symbol && c < 0x100) index = FT_Get_Char_Index(face, 0xF000 + c);
    return index;
  }
  ~Face() {
    // Takes the lock itself, so a Face must not be destroyed by a thread already holding
    // g_freetypeLock.
    std::lock_guard<std::mutex> lock(g_freetypeLock);
    if (face) FT_Done_Face(face);
  }
};

std::optional<FontMatch> FindFont(const FontDescription& description) {
  std::call_once(g_fontconfigOnce, [] { g_fontconfigReady = FcInit() == FcTrue; });
  if (!g_fontconfigReady) return std::nullopt;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return std::nullopt;
  const std::string family = description.faceName.empty() ? "sans-serif" : description.faceName;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT,
                      FcWeightFromOpenType(std::clamp(description.weight > 0 ? description.weight : 400, 1, 1000)));
  FcPatternAddInteger(pattern, FC_SLANT, description.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Both substitutions have to come before the match: they apply the configuration's rules and
  // fill in the properties left unset.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!found) return std::nullopt;
  FontMatch match;
  FcChar8* text = nullptr;
  if (FcPatternGetString(found, FC_FILE, 0, &text) == FcResultMatch && text)
    match.file = reinterpret_cast<const char*>(text);
  int index = 0;
  if (FcPatternGetInteger(found, FC_INDEX, 0, &index) == FcResultMatch) match.faceIndex = index;
  // A font may list several family names. The first is the fallback, and one equal to the
  // requested name replaces it.
  for (int i = 0; FcPatternGetString(found, FC_FAMILY, i, &text) == FcResultMatch && text; ++i) {
    std::string name = reinterpret_cast<const char*>(text);
    if (i == 0) match.family = name;
    if (SameIgnoringCase(name, description.faceName)) {
      match.family = name;
      match.familyMatches = true;
    }
  }
  if (FcPatternGetString(found, FC_STYLE, 0, &text) == FcResultMatch && text)
    match.style = reinterpret_cast<const char*>(text);
  // The strings read above belong to `found`, so they are copied into the match before it is
  // destroyed.
  FcPatternDestroy(found);
  if (match.file.empty()) return std::nullopt;
  return match;
}

std::unique_ptr<Font> Font::Open(const FontDescription& description) {
  std::optional<FontMatch> match = FindFont(description);
  if (!match) return nullptr;
  std::unique_ptr<Font> font(new Font());
  font->face_ = std::make_unique<Face>();
  font->match_ = *match;
  font->description_ = description;
  {
    // `font` is declared outside this block, so an early return releases the lock before ~Face
    // takes it; the mutex is not recursive.
    std::lock_guard<std::mutex> lock(g_freetypeLock);
    FT_Library library = FreeTypeLibrary();
    if (!library || FT_New_Face(library, match->file.c_str(), match->faceIndex, &font->face_->face) != 0) {
      font->face_->face = nullptr;
      return nullptr;
    }
  }
  return Font::SetUp(std::move(font));
}

std::unique_ptr<Font> Font::OpenBytes(std::vector<uint8_t> bytes, const FontDescription& description) {
  if (bytes.empty()) return nullptr;
  std::unique_ptr<Font> font(new Font());
  font->face_ = std::make_unique<Face>();
  // The bytes move to their final owner before the face is opened, because FreeType reads from
  // this buffer and does not copy it.
  font->face_->bytes = std::move(bytes);
  font->description_ = description;
  {
    std::lock_guard<std::mutex> lock(g_freetypeLock);
    FT_Library library = FreeTypeLibrary();
    const std::vector<uint8_t>& b = font->face_->bytes;
    if (!library || FT_New_Memory_Face(library, b.data(), static_cast<FT_Long>(b.size()), 0, &font->face_->face) != 0) {
      font->face_->face = nullptr;
      return nullptr;
    }
  }
  FT_Face face = font->face_->face;
  if (face->family_name) font->match_.family = face->family_name;
  if (face->style_name) font->match_.style = face->style_name;
  font->match_.familyMatches = SameIgnoringCase(font->match_.family, description.faceName);
  return Font::SetUp(std::move(font));
}

// Takes ownership, so returning null also closes the face.
std::unique_ptr<Font> Font::SetUp(std::unique_ptr<Font> font) {
  const FontDescription& description = font->description_;
  FT_Face face = font->face_->face;
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return nullptr;
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 && FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0)
    font->face_->symbol = true;

  // The cell is the font's Windows ascent plus descent; the em is smaller by the internal leading.
  const double unitsPerEm = face->units_per_EM;
  double cellAscent = face->ascender;
  double cellDescent = -static_cast<double>(face->descender);
  // Version 0xFFFF marks a missing OS/2 table; then, or when both Windows values are zero, the
  // face's general ascender and descender stand.
  if (const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
      os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    cellAscent = os2->usWinAscent;
    cellDescent = os2->usWinDescent;
  }
  if (cellAscent + cellDescent <= 0) {
    cellAscent = unitsPerEm * 0.8;
    cellDescent = unitsPerEm * 0.2;
  }
  const int height = description.height == 0 ? 16 : description.height;
  // With 2048 units per em, ascent 1854 and descent 434, height 16 gives 16 * 2048 / 2288 = 14.32
  // pixels, stored as 917 / 64. Ascent and descent then round to 13 and 3, a cell of 16. Height
  // -16 gives an em of exactly 16.
  double em = height < 0 ? -static_cast<double>(height)
                         : height * unitsPerEm / (cellAscent + cellDescent);
  em = std::clamp(em, 1.0 / 64, 16384.0);
  const FT_F26Dot6 em26_6 = std::max<FT_F26Dot6>(1, std::lround(em * 64));
  // At 72 dpi one point is one pixel, so the size can be passed in pixels.
  if (FT_Set_Char_Size(face, 0, em26_6, 72, 72) != 0) return nullptr;
  // Taken from the rounded 26.6 size, so the metrics match the scale FreeType really uses.
  font->emPixels_ = em26_6 / 64.0;
  font->ascent_ = static_cast<int>(std::lround(cellAscent * font->emPixels_ / unitsPerEm));
  font->descent_ = static_cast<int>(std::lround(cellDescent * font->emPixels_ / unitsPerEm));
  return font;
}

Font::~Font() = default;

bool Font::GetGlyphOutline(char32_t character, GlyphOutline& outline) {
  outline = GlyphOutline{};
  FT_Face face = face_->face;
  FT_UInt index = face_->GlyphIndex(character);
  if (index == 0) return false;
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
  FT_GlyphSlot slot = face->glyph;
  outline.advance = static_cast<int32_t>(std::clamp<FT_Fixed>(slot->linearHoriAdvance, INT32_MIN, INT32_MAX));
  outline.cellIncX = static_cast<int>(std::lround(slot->linearHoriAdvance / 65536.0));
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return true;
  const FT_Outline& o = slot->outline;
  int begin = 0;
  for (int c = 0; c < o.n_contours; ++c) {
    const int end = o.contours[c];
    // `end` is the contour's last point, inclusive. An index out of order or range stops the
    // conversion and keeps the contours already done.
    if (end < begin || end >= o.n_points) break;
    std::vector<ContourPoint> points;
    for (int i = begin; i <= end; ++i) {
      const int tag = FT_CURVE_TAG(o.tags[i]);
      char kind = tag == FT_CURVE_TAG_ON ? 'n' : tag == FT_CURVE_TAG_CUBIC ? 'c' : 'q';
      points.push_back(ContourPoint{ToPoint(o.points[i]), kind});
    }
    begin = end + 1;
    if (points.size() < 2) continue;  // a lone point encloses nothing
    outline.contours.push_back(ConvertContour(points));
  }
  return true;
}

bool Font::RenderGlyph(char32_t character, GlyphBitmap& bitmap) {
  bitmap = GlyphBitmap{};
  FT_Face face = face_->face;
  FT_UInt index = face_->GlyphIndex(character);
  if (index == 0) return false;
  if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0) return false;
  FT_GlyphSlot slot = face->glyph;
  // Adding 32 rounds 26.6 to the nearest pixel: 600 becomes 9 and 608 becomes 10.
  bitmap.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  // From here on a failure still returns true: the advance is valid and `coverage` stays null, so
  // callers must check it before reading pixels.
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return true;
  const FT_Bitmap& b = slot->bitmap;
  if (b.pixel_mode != FT_PIXEL_MODE_GRAY || b.pitch < 0) return true;
  bitmap.left = slot->bitmap_left;
  bitmap.top = slot->bitmap_top;
  bitmap.width = static_cast<int>(b.width);
  bitmap.rows = static_cast<int>(b.rows);
  bitmap.pitch = b.pitch;
  // Borrowed from the glyph slot, not copied; TextWidth and GetGlyphOutline on the same font
  // overwrite it too.
  bitmap.coverage = b.buffer;
  return true;
}

// Uses the load flags and per-glyph rounding of RenderGlyph, so the sum equals the advances of the
// drawn glyphs. Characters without a glyph add nothing.
int Font::TextWidth(std::string_view text) {
  int width = 0;
  for (char32_t c : DecodeUtf8(text)) {
    FT_UInt index = face_->GlyphIndex(c);
    if (index == 0 || FT_Load_Glyph(face_->face, index, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0)
      continue;
    width += static_cast<int>((face_->face->glyph->advance.x + 32) >> 6);
  }
  return width;
}

namespace {
using FontKey = std::tuple<std::string, int, int, bool>;
std::map<FontKey, std::unique_ptr<Font>>& FontCache() {
  // Allocated and not deleted, so no face is closed by static destructors at exit.
  static auto* cache = new std::map<FontKey, std::unique_ptr<Font>>();
  return *cache;
}
}  // namespace

Font* GetCachedFont(const FontDescription& description) {
  FontKey key{description.faceName, description.height, description.weight, description.italic};
  auto& cache = FontCache();
  auto it = cache.find(key);
  // A failed open is stored as null too, so the same description is not searched for again until
  // ClearFontCache. Keys compare exactly: "Arial" and "arial" get separate entries.
  if (it == cache.end()) it = cache.emplace(key, Font::Open(description)).first;
  return it->second.get();
}

void ClearFontCache() { FontCache().clear(); }

