/*
 * Turns short stroke scripts into small pictures of palette indices, and from these builds button
 * canvases and mouse cursors. A command id picks a script from kPictures, Draw replays its strokes
 * in order on a PictureCanvas, and ButtonPictureTable hands out the resulting cells. ButtonPicture
 * turns the cells into colours, while RegisterToolCursors leaves cells of kPictureBackground
 * transparent. Strokes paint over earlier ones and area fills stop at lines already drawn, so the
 * order inside a script matters. TitleLettering uses the same canvas and letters without a script,
 * as two masks for the lettering and its shadow.
 */
#include "app/button_pictures.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "platform/window.h"

// The scripts name colours by their position here, so moving an entry recolours the pictures that
// use it. Index 0 is black, 7 light grey and 15 white.
const uint32_t kPicturePalette[16] = {
    MakeColour(0, 0, 0),       MakeColour(128, 0, 0),   MakeColour(0, 128, 0),   MakeColour(128, 128, 0),
    MakeColour(0, 0, 128),     MakeColour(128, 0, 128), MakeColour(0, 128, 128), MakeColour(192, 192, 192),
    MakeColour(128, 128, 128), MakeColour(255, 0, 0),   MakeColour(0, 255, 0),   MakeColour(255, 255, 0),
    MakeColour(0, 0, 255),     MakeColour(255, 0, 255), MakeColour(0, 255, 255), MakeColour(255, 255, 255),
};

namespace {

// Letters of three by five dots, each row three bits (the high bit on the left).
struct Glyph {
  char letter;
  uint8_t rows[5];
};
// Each number is one row from the top: 'A' is 2, 5, 7, 5, 5, in bits 010, 101, 111, 101, 101,
// which gives a peak, two legs, the bar and two legs again. A new letter in a script or in the
// title needs an entry here.
constexpr Glyph kGlyphs[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'3', {7, 1, 3, 1, 7}}, {'A', {2, 5, 7, 5, 5}},
    {'B', {6, 5, 6, 5, 6}}, {'D', {6, 5, 5, 5, 6}}, {'E', {7, 4, 6, 4, 7}}, {'F', {7, 4, 6, 4, 4}},
    {'I', {7, 2, 2, 2, 7}}, {'K', {5, 5, 6, 5, 5}}, {'L', {4, 4, 4, 4, 7}}, {'N', {5, 7, 7, 7, 5}},
    {'O', {7, 5, 5, 5, 7}}, {'P', {6, 5, 6, 4, 4}}, {'R', {6, 5, 6, 5, 5}}, {'T', {7, 2, 2, 2, 2}},
    {'U', {5, 5, 5, 5, 7}}, {'V', {5, 5, 5, 5, 2}}, {':', {0, 2, 0, 2, 0}}, {'?', {7, 1, 2, 0, 2}},
};
// Null for a character without a glyph; Letters then leaves a blank of one letter's width. Upper
// and lower case count as different.
const Glyph* FindGlyph(char c) {
  for (const Glyph& g : kGlyphs)
    if (g.letter == c) return &g;
  return nullptr;
}

// The strokes of each picture. Operations, separated by ';', coordinates 0 to 16 from the top left,
// the last number of each the palette index:
//   l x0 y0 x1 y1 c      line                 a x0 y0 x1 y1 c   line with an arrow head at its end
//   r x0 y0 x1 y1 c      rectangle            f x0 y0 x1 y1 c   filled rectangle
//   e cx cy rx ry c      ellipse              d cx cy rx ry c   filled ellipse
//   q x0 y0 x1 y1 x2 y2 c  curve through x0 y0 and x2 y2, drawn towards x1 y1
//   p x y c              dot                  o x y c           fill the area around x y
//   g step c             dots of a grid       k c               wire-frame cube
//   t x y c TEXT         letters
struct PictureStrokes {
  // The command id; RegisterToolCursors registers the cursor under the same number.
  int id;
  const char* strokes;
};
// The lines close an outline and the last stroke fills it with white from (5, 9). The first point,
// (4, 2), is the tip, which RegisterToolCursors repeats as the hot spot. Pictures 3601 and 3602
// spell the same strokes out, since a pointer cannot be joined to a string literal, so a new arrow
// shape has to be entered in all three places.
constexpr const char* kPickArrow = "l 4 2 4 13 0;l 4 2 12 10 0;l 4 13 7 10 0;l 12 10 8 10 0;l 7 11 9 15 0;"
                                   "l 8 10 10 14 0;l 9 15 10 14 0;o 5 9 15";
// FindStrokes takes the first entry with an id, so ids must not repeat, but they need not be
// sorted. Coordinates may leave the picture, as the circle of 4006 does, because Set drops such
// cells. A fill has to follow the lines that bound it: in 9001 both circles come before "o 8 8
// 12", which colours only their overlap.
const PictureStrokes kPictures[] = {
    // View
    {3002, "g 4 8;l 8 3 8 13 9;l 3 8 13 8 9;e 8 8 2 2 9"},
    {3100, "k 8"},
    {3101, "k 0"},
    {3102, "k 0;l 2 10 10 10 8;l 6 6 6 14 8;l 10 6 14 2 8;l 14 6 10 10 8"},
    {3103, "k 0;o 6 10 12;o 8 4 4;o 12 8 6"},
    {3104, "k 0;o 6 10 9;o 8 4 11;o 12 8 1"},
    {3105, "d 8 8 6 6 12;d 6 6 2 2 15;e 8 8 6 6 4"},
    {3201, "r 2 2 14 14 8;t 7 6 0 F"},
    {3202, "r 2 2 14 14 8;t 7 6 0 R"},
    {3203, "r 2 2 14 14 8;t 7 6 0 T"},
    {3204, "r 2 2 14 14 8;t 7 6 0 K"},
    {3205, "r 2 2 14 14 8;t 7 6 0 L"},
    {3206, "r 2 2 14 14 8;t 7 6 0 B"},
    {3200, "r 2 2 14 14 8;t 5 6 0 3D"},
    {3310, "r 1 3 8 13 0;r 8 3 15 13 0;t 3 6 4 F;t 10 6 4 R"},
    {3311, "r 2 1 14 8 0;r 2 8 14 15 0;t 7 3 4 T;t 7 10 4 F"},
    {3300, "r 1 1 15 15 0;l 8 1 8 15 0;l 1 8 15 8 0;t 3 2 4 F;t 10 2 4 R;t 3 9 4 T;t 10 9 9 3"},
    {3301, "r 1 1 15 15 0;l 8 1 8 15 0;l 1 8 15 8 0;t 3 2 4 K;t 10 2 4 L;t 3 9 4 B;t 10 9 9 3"},
    {3400, "r 1 1 15 15 8;a 8 14 8 2 4;l 7 14 7 4 4;l 9 14 9 4 4"},
    {3401, "r 1 1 15 15 8;a 8 2 8 14 4;l 7 2 7 12 4;l 9 2 9 12 4"},
    {3402, "r 1 1 15 15 8;a 14 8 2 8 4;l 14 7 4 7 4;l 14 9 4 9 4"},
    {3403, "r 1 1 15 15 8;a 2 8 14 8 4;l 2 7 12 7 4;l 2 9 12 9 4"},
    {3410, "e 7 7 4 4 0;l 10 10 14 14 0;l 11 10 15 14 0;l 5 7 9 7 9;l 7 5 7 9 9"},
    {3411, "e 7 7 4 4 0;l 10 10 14 14 0;l 11 10 15 14 0;l 5 7 9 7 9"},
    {3412, "r 1 1 10 8 12;e 10 10 3 3 0;l 12 12 15 15 0"},
    {3413, "a 6 6 1 1 4;a 10 6 15 1 4;a 6 10 1 15 4;a 10 10 15 15 4;f 7 7 9 9 0"},
    {3414, "t 3 6 0 1:1;r 1 3 15 13 8"},
    {3420, "e 7 8 3 6 8;a 12 13 12 2 9"},
    {3421, "e 7 8 3 6 8;a 12 3 12 14 9"},
    {3422, "e 8 7 6 3 8;a 13 12 2 12 9"},
    {3423, "e 8 7 6 3 8;a 3 12 14 12 9"},
    {3430, "e 8 9 6 6 0;a 12 2 4 2 9"},
    {3431, "e 8 9 6 6 0;a 4 2 12 2 9"},
    {3440, "e 8 8 5 5 2;f 7 7 9 9 2;a 13 4 13 9 9"},
    // General, and the pick tools' cursors
    {3600, kPickArrow},
    {3601, "l 4 2 4 13 0;l 4 2 12 10 0;l 4 13 7 10 0;l 12 10 8 10 0;l 7 11 9 15 0;l 8 10 10 14 0;"
           "l 9 15 10 14 0;o 5 9 15;f 12 12 15 15 9"},
    {3602, "l 4 2 4 13 0;l 4 2 12 10 0;l 4 13 7 10 0;l 12 10 8 10 0;l 7 11 9 15 0;l 8 10 10 14 0;"
           "l 9 15 10 14 0;o 5 9 15;l 10 16 16 10 13"},
    {57643, "a 14 11 3 11 4;l 14 11 14 5 4;l 14 5 8 5 4"},
    {57644, "a 2 11 13 11 4;l 2 11 2 5 4;l 2 5 8 5 4"},
    // File
    {57600, "l 3 1 10 1 0;l 10 1 13 4 0;l 13 4 13 15 0;l 13 15 3 15 0;l 3 15 3 1 0;l 10 1 10 4 0;"
            "l 10 4 13 4 0;o 6 8 15"},
    {57601, "r 1 5 13 14 0;l 1 5 3 3 0;l 3 3 6 3 0;l 6 3 8 5 0;o 6 9 11;a 10 2 15 2 2"},
    {57603, "f 2 2 14 14 4;f 5 2 11 6 15;f 5 10 11 14 7;f 9 3 10 5 0"},
    {57669, "l 2 2 2 10 0;l 2 2 8 8 0;l 2 10 4 8 0;l 8 8 5 8 0;o 3 7 15;t 11 6 12 ?;p 12 14 12"},
    // Copy
    {4000, "e 5 12 2 2 0;e 11 12 2 2 0;l 6 10 11 2 0;l 10 10 5 2 0;p 8 6 9"},
    {4001, "l 8 1 8 15 9;f 2 5 6 11 12;r 10 5 14 11 12"},
    {4002, "l 1 8 15 8 9;f 5 2 11 6 12;r 5 10 11 14 12"},
    {4003, "f 2 2 6 6 12;r 10 10 14 14 12;d 8 8 1 1 9"},
    {4004, "e 8 8 6 6 8;f 7 1 9 3 12;f 13 7 15 9 12;f 7 13 9 15 12;f 1 7 3 9 12"},
    {4005, "f 1 11 4 14 12;r 6 6 9 9 12;r 11 1 14 4 12;l 4 11 6 9 8;l 9 6 11 4 8"},
    {4006, "e 15 15 12 12 8;f 1 12 4 15 12;r 5 4 8 7 12;r 12 1 15 4 12"},
    // Transform
    {5000, "a 8 8 8 1 4;a 8 8 8 15 4;a 8 8 1 8 4;a 8 8 15 8 4"},
    {5001, "r 1 5 11 15 8;f 1 11 5 15 12;a 5 11 14 2 4"},
    {5002, "l 2 14 7 3 0;l 7 3 7 14 0;l 2 14 7 14 0;o 6 12 12;l 9 3 14 14 0;l 9 3 9 14 0;l 9 14 14 14 0;"
           "l 8 1 8 16 9"},
    {5003, "l 8 2 14 8 0;l 14 8 8 14 0;l 8 14 2 8 0;l 2 8 8 2 0;o 8 8 12;a 13 1 16 4 9"},
    {5010, "a 3 13 3 2 9;a 3 13 14 13 2;a 3 13 10 6 12"},
    // Deform
    {6000, "e 8 16 7 10 12;e 8 16 4 6 12"},
    {6001, "e 8 16 7 9 12;e 8 0 7 9 12"},
    {6002, "l 2 14 14 14 0;l 2 14 6 2 0;l 14 14 10 2 0;l 6 2 10 2 0;o 8 10 12"},
    {6003, "l 5 1 11 1 0;l 11 1 14 8 0;l 14 8 11 15 0;l 11 15 5 15 0;l 5 15 2 8 0;l 2 8 5 1 0;o 8 8 12"},
    {6004, "l 2 14 14 14 0;l 2 14 6 2 0;l 14 14 10 2 0;l 6 2 10 2 0;a 8 13 8 4 9"},
    {6005, "l 5 1 11 1 0;l 11 1 14 8 0;l 14 8 11 15 0;l 11 15 5 15 0;l 5 15 2 8 0;l 2 8 5 1 0;"
           "a 8 8 8 3 9;a 8 8 8 13 9"},
    {6006, "l 2 14 10 14 0;l 10 14 14 2 0;l 14 2 6 2 0;l 6 2 2 14 0;o 8 8 12"},
    {6007, "l 3 1 9 1 0;l 9 1 13 8 0;l 13 8 9 15 0;l 9 15 3 15 0;l 3 15 7 8 0;l 7 8 3 1 0;o 9 8 12"},
    {6008, "l 3 2 13 14 12;l 13 2 3 14 12;l 3 2 13 2 0;l 3 14 13 14 0"},
    {6009, "l 5 2 11 14 12;l 14 2 2 14 12;l 5 2 14 2 0;l 2 14 11 14 0"},
    {6010, "e 8 8 6 6 12;e 8 8 3 3 12;l 8 8 14 8 0;p 8 8 9"},
    {6100, "r 1 1 15 15 8;l 1 8 15 8 8;l 8 1 8 15 8;t 2 6 4 U;t 10 6 4 V"},
    {6101, "f 1 6 4 10 0;l 4 6 14 2 11;l 4 10 14 14 11;l 14 2 14 14 8;l 4 8 14 8 3"},
    // Curve, and the curve tools' cursors
    {7000, "q 2 14 8 -4 14 14 4;p 2 14 9;p 14 14 9;p 8 5 9"},
    {7001, "l 8 1 8 15 9;q 7 14 1 8 7 2 4;q 9 14 15 8 9 2 4"},
    {7002, "l 1 8 15 8 9;q 2 7 8 1 14 7 4;q 2 9 8 15 14 9 4"},
    {7003, "q 1 8 4 1 8 8 4;q 15 8 12 15 8 8 4;p 8 8 9"},
    {7004, "e 8 8 6 6 4;p 8 2 9;p 14 8 9;p 8 14 9;p 2 8 9"},
    {7005, "q 1 14 4 4 9 10 4;l 9 10 15 2 12;p 9 10 9"},
    {7006, "q 8 2 15 8 8 14 4;q 8 2 1 8 8 14 8;l 8 1 8 15 9"},
    {7010, "q 1 12 5 0 9 12 4;a 9 12 15 6 9"},
    {7011, "l 3 13 12 4 3;l 4 14 13 5 3;l 12 4 13 5 0;l 3 13 4 14 0;q 1 16 6 10 10 16 4"},
    {7021, "e 8 8 6 6 4;p 8 8 9;l 8 8 14 8 8"},
    {7100, "e 8 8 6 5 4;f 13 7 15 9 9"},
    {7101, "q 3 12 8 -4 13 12 4;f 2 11 4 13 9;f 12 11 14 13 9"},
    {7104, "q 1 12 4 4 8 8 4;q 8 8 12 12 15 4 2;d 8 8 1 1 9"},
    {7105, "q 1 12 4 4 7 8 4;q 9 8 12 12 15 4 4;l 8 3 8 13 9"},
    // Surface
    {8000, "q 1 13 5 9 9 13 4;q 7 5 11 1 15 5 4;l 1 13 7 5 8;l 9 13 15 5 8"},
    {8001, "e 8 3 5 1 4;e 8 13 5 2 4;l 3 3 3 13 4;l 13 3 13 13 4;l 8 0 8 16 9"},
    {8002, "e 3 8 1 5 4;e 13 8 2 5 4;l 3 3 13 3 4;l 3 13 13 13 4;l 0 8 16 8 9"},
    {8004, "e 3 8 2 4 4;e 8 8 2 6 4;e 13 8 2 3 4;l 3 4 8 2 8;l 8 2 13 5 8;l 3 12 8 14 8;l 8 14 13 11 8"},
    {8005, "q 1 14 2 2 14 2 4;q 4 15 5 5 14 5 4;e 14 3 1 2 0;e 2 14 2 1 0"},
    {8006, "l 2 14 10 2 8;l 6 15 14 3 8;q 2 14 4 11 6 15 4;q 10 2 12 0 14 3 4;q 6 8 8 5 10 9 4"},
    // Boolean, and the other tools' cursors
    {9000, "d 6 8 4 4 12;d 10 8 4 4 12;e 6 8 4 4 0;e 10 8 4 4 0;o 8 3 7"},
    {9001, "e 6 8 4 4 0;e 10 8 4 4 0;o 8 8 12"},
    {9002, "d 6 8 4 4 12;d 10 8 4 4 7;e 10 8 4 4 0"},
    {9003, "d 4 8 3 3 12;d 12 8 3 3 12;l 8 2 8 14 9"},
    {9041, "l 1 15 15 1 13;p 1 15 0;p 15 1 0;l 3 15 15 3 8"},
    {9300, "r 1 6 15 10 0;l 3 6 3 8 0;l 6 6 6 8 0;l 9 6 9 8 0;l 12 6 12 8 0;o 8 9 11"},
};

// A grid of palette indices stored row by row from the top. The drawing methods go through Set,
// which ignores cells outside, so shapes may overhang the edges.
class PictureCanvas {
 public:
  explicit PictureCanvas(int width, int height, uint8_t fill)
      : width_(width), height_(height), cells_(static_cast<size_t>(width * height), fill) {}
  void Set(int x, int y, uint8_t c) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) cells_[static_cast<size_t>(y * width_ + x)] = c;
  }
  // Does no range check, unlike Set: the caller makes sure that the cell lies inside.
  uint8_t Get(int x, int y) const { return cells_[static_cast<size_t>(y * width_ + x)]; }
  // Bresenham's line in whole numbers, with both ends drawn; equal ends give a single dot. dy is
  // kept negative, so err balances the two axes. From (0, 0) to (3, 1) it sets (0, 0), (1, 0), (2,
  // 1) and (3, 1).
  void Line(int x0, int y0, int x1, int y1, uint8_t c) {
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
      Set(x0, y0, c);
      if (x0 == x1 && y0 == y1) break;
      // Both tests use the value from before either step, so one pass can move along both axes and
      // give a diagonal step.
      int e2 = 2 * err;
      if (e2 >= dy) { err += dy; x0 += sx; }
      if (e2 <= dx) { err += dx; y0 += sy; }
    }
  }
  // Tests each cell of the bounding box by its normalised squared distance v, which is 0 at the
  // centre and 1 on the rim. A zero radius adds nothing to v, so the shape shrinks to a line or a
  // dot instead of dividing by zero.
  void Ellipse(int cx, int cy, int rx, int ry, uint8_t c, bool filled) {
    for (int y = -ry; y <= ry; ++y) {
      for (int x = -rx; x <= rx; ++x) {
        double v = (rx ? double(x * x) / (rx * rx) : 0) + (ry ? double(y * y) / (ry * ry) : 0);
        // Inner edge of the outline as a share of the radius, about two cells in from the rim.
        // Radius 6 gives 0.714 and a limit for v of about 0.459, so on the middle row x = 5 and 6
        // are drawn and x = 4 (0.444) is not. Radius 2 leaves just the centre open, and a smaller
        // radius of 1 gives 0, so the shape comes out filled.
        double rIn = 1.0 - 2.0 / std::max(1, std::min(rx, ry) + 1);
        // The small allowance keeps rim cells whose v rounding has pushed just above 1.
        if (v <= 1.0 + 1e-9 && (filled || v >= rIn * rIn * 0.9 || rx == 0 || ry == 0)) Set(cx + x, cy + y, c);
      }
    }
  }
  // A quadratic Bézier curve drawn as 24 short lines; (x1, y1) pulls the curve but is generally
  // not on it. Picture 7000 runs from (2, 14) to (14, 14) with the pull at (8, -4): halfway, y is
  // 3.5 - 2 + 3.5 = 5, so the curve passes (8, 5), where that picture sets a dot.
  void Curve(int x0, int y0, int x1, int y1, int x2, int y2, uint8_t c) {
    int px = x0, py = y0;
    for (int i = 1; i <= 24; ++i) {
      double t = i / 24.0, u = 1 - t;
      int x = static_cast<int>(std::lround(u * u * x0 + 2 * u * t * x1 + t * t * x2));
      int y = static_cast<int>(std::lround(u * u * y0 + 2 * u * t * y1 + t * t * y2));
      Line(px, py, x, y, c);
      px = x;
      py = y;
    }
  }
  void Flood(int x, int y, uint8_t c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t old = Get(x, y);
    // Without this return the loop would not end, since recoloured cells would still match the old
    // colour and be queued again.
    if (old == c) return;
    std::vector<std::pair<int, int>> todo{{x, y}};
    while (!todo.empty()) {
      // Copied out before pop_back removes the entry. A cell can be queued by several neighbours;
      // the test below drops it once it is recoloured, along with cells outside the grid.
      auto [px, py] = todo.back();
      todo.pop_back();
      if (px < 0 || py < 0 || px >= width_ || py >= height_ || Get(px, py) != old) continue;
      Set(px, py, c);
      // Only the four side neighbours are followed, so a diagonal line whose cells touch just at
      // the corners still holds the fill back.
      todo.push_back({px + 1, py});
      todo.push_back({px - 1, py});
      todo.push_back({px, py + 1});
      todo.push_back({px, py - 1});
    }
  }
  // Draws each dot of a glyph as a square of scale by scale cells, with (x, y) the top left of the
  // first letter. The mask 4 >> col reads the three bits from left to right.
  void Letters(int x, int y, uint8_t c, const std::string& text, int scale = 1) {
    for (char ch : text) {
      if (const Glyph* g = FindGlyph(ch)) {
        for (int row = 0; row < 5; ++row)
          for (int col = 0; col < 3; ++col)
            if (g->rows[row] & (4 >> col))
              for (int sy = 0; sy < scale; ++sy)
                for (int sx = 0; sx < scale; ++sx) Set(x + col * scale + sx, y + row * scale + sy, c);
      }
      // Three columns and one of space; it is added for unknown characters too, so the letters
      // after them keep their places.
      x += 4 * scale;
    }
  }
  const std::vector<uint8_t>& Cells() const { return cells_; }

 private:
  int width_, height_;
  std::vector<uint8_t> cells_;
};

// Draws the shaft and two barbs of three steps from its end. Only the signs of the direction
// count, so a slanted shaft of any slope gets the head of a true diagonal, and a shaft without
// length leaves a dot.
void Arrow(PictureCanvas& p, int x0, int y0, int x1, int y1, uint8_t c) {
  p.Line(x0, y0, x1, y1, c);
  int bx = (x0 > x1) - (x0 < x1), by = (y0 > y1) - (y0 < y1);  // the way back along the shaft
  auto clamp = [](int v) { return v < -1 ? -1 : (v > 1 ? 1 : v); };
  // Turns the way back by 45 degrees to either side. For the shaft (8, 8) to (8, 1) the way back
  // is (0, 1), so the barbs end at (5, 4) and (11, 4). For (10, 6) to (15, 1) it is (-1, 1); the
  // sums -2 and 2 are cut to -1 and 1, and the barbs end at (12, 1) and (15, 4).
  int h1x = clamp(bx - by), h1y = clamp(by + bx);
  int h2x = clamp(bx + by), h2y = clamp(by - bx);
  p.Line(x1, y1, x1 + 3 * h1x, y1 + 3 * h1y, c);
  p.Line(x1, y1, x1 + 3 * h2x, y1 + 3 * h2y, c);
}

// Splits the script at ';' and reads one operation letter and its numbers from each part. Numbers
// that are missing count as 0, and an unknown letter or an empty part draws nothing.
void Draw(PictureCanvas& p, const char* strokes) {
  std::stringstream all(strokes);
  std::string op;
  while (std::getline(all, op, ';')) {
    std::stringstream s(op);
    char kind = 0;
    s >> kind;
    // Seven is the longest list, that of 'q'; an operation with more numbers needs a larger array.
    int v[7] = {};
    auto read = [&](int n) {
      for (int i = 0; i < n; ++i) s >> v[i];
    };
    switch (kind) {
      case 'l': read(5); p.Line(v[0], v[1], v[2], v[3], static_cast<uint8_t>(v[4])); break;
      case 'a': read(5); Arrow(p, v[0], v[1], v[2], v[3], static_cast<uint8_t>(v[4])); break;
      case 'r':
        read(5);
        p.Line(v[0], v[1], v[2], v[1], static_cast<uint8_t>(v[4]));
        p.Line(v[2], v[1], v[2], v[3], static_cast<uint8_t>(v[4]));
        p.Line(v[2], v[3], v[0], v[3], static_cast<uint8_t>(v[4]));
        p.Line(v[0], v[3], v[0], v[1], static_cast<uint8_t>(v[4]));
        break;
      case 'f':
        read(5);
        // Both edges are included, and y0 must not exceed y1, or no row is drawn.
        for (int y = v[1]; y <= v[3]; ++y) p.Line(v[0], y, v[2], y, static_cast<uint8_t>(v[4]));
        break;
      case 'e': read(5); p.Ellipse(v[0], v[1], v[2], v[3], static_cast<uint8_t>(v[4]), false); break;
      case 'd': read(5); p.Ellipse(v[0], v[1], v[2], v[3], static_cast<uint8_t>(v[4]), true); break;
      case 'q': read(7); p.Curve(v[0], v[1], v[2], v[3], v[4], v[5], static_cast<uint8_t>(v[6])); break;
      case 'p': read(3); p.Set(v[0], v[1], static_cast<uint8_t>(v[2])); break;
      case 'o': read(3); p.Flood(v[0], v[1], static_cast<uint8_t>(v[2])); break;
      case 'g':
        read(2);
        // The dots start half a step in, so "g 4 8" puts them at 2, 6, 10 and so on. The step must
        // be at least 1, because the loops advance by it.
        for (int y = v[0] / 2; y < kButtonPictureSize; y += v[0])
          for (int x = v[0] / 2; x < kButtonPictureSize; x += v[0]) p.Set(x, y, static_cast<uint8_t>(v[1]));
        break;
      case 'k': {
        read(1);
        uint8_t c = static_cast<uint8_t>(v[0]);
        // The front face is the square (2, 6) to (10, 14), and the back is shifted by (4, -4). The
        // three hidden edges are left out, which leaves front, top and right side as closed areas
        // that 3103 and 3104 fill from (6, 10), (8, 4) and (12, 8).
        p.Line(2, 6, 10, 6, c); p.Line(10, 6, 10, 14, c); p.Line(10, 14, 2, 14, c); p.Line(2, 14, 2, 6, c);
        p.Line(6, 2, 14, 2, c); p.Line(14, 2, 14, 10, c); p.Line(2, 6, 6, 2, c); p.Line(10, 6, 14, 2, c);
        p.Line(10, 14, 14, 10, c);
        break;
      }
      case 't': {
        read(3);
        std::string text;
        // Reads up to the next blank, so a text can hold neither spaces nor ';', which ends the
        // operation.
        s >> text;
        p.Letters(v[0], v[1], static_cast<uint8_t>(v[2]), text);
        break;
      }
      default: break;
    }
  }
}

const PictureStrokes* FindStrokes(int id) {
  for (const PictureStrokes& p : kPictures)
    if (p.id == id) return &p;
  return nullptr;
}

}  // namespace

// Draws the picture anew on each call and returns its indices row by row, or an empty vector when
// the id has no strokes. Callers rely on that empty result to tell a missing picture.
std::vector<uint8_t> ButtonPictureTable(int commandId) {
  const PictureStrokes* strokes = FindStrokes(commandId);
  if (strokes == nullptr) return {};
  PictureCanvas p(kButtonPictureSize, kButtonPictureSize, kPictureBackground);
  Draw(p, strokes->strokes);
  return p.Cells();
}

Canvas ButtonPicture(int commandId) {
  std::vector<uint8_t> table = ButtonPictureTable(commandId);
  if (table.empty()) return Canvas();
  Canvas c(kButtonPictureSize, kButtonPictureSize);
  for (int y = 0; y < kButtonPictureSize; ++y)
    for (int x = 0; x < kButtonPictureSize; ++x)
      c.Row(y)[x] = kPicturePalette[table[static_cast<size_t>(y * kButtonPictureSize + x)] & 15];
  return c;
}

// Each of these ids has strokes in kPictures. The list is built on the first call and lives until
// the program ends, so the reference stays valid.
const std::vector<int>& ToolCursorIds() {
  static const std::vector<int> ids = {3412, 3600, 3601, 3602, 4000, 4005, 5000, 5001, 5002, 5003, 6000, 6001,
                                       6002, 6003, 6004, 6005, 6006, 6007, 6008, 6009, 6010, 7000, 7001, 7002,
                                       7003, 7004, 7005, 7006, 7010, 7011, 7104, 7105, 8004, 8005, 8006, 9041,
                                       9300};
  return ids;
}

void RegisterToolCursors() {
  constexpr int kSize = 32;
  for (int id : ToolCursorIds()) {
    std::vector<uint8_t> table = ButtonPictureTable(id);
    CursorImage image;
    image.width = kSize;
    image.height = kSize;
    image.pixels.assign(kSize * kSize, 0);
    image.mask.assign(kSize * kSize, 0);
    // Sets colour and mask together: a pixel whose mask stays 0 belongs to the transparent part.
    // Points outside the cursor are dropped.
    auto put = [&](int x, int y, uint32_t colour) {
      if (x < 0 || y < 0 || x >= kSize || y >= kSize) return;
      image.pixels[static_cast<size_t>(y * kSize + x)] = colour;
      image.mask[static_cast<size_t>(y * kSize + x)] = 1;
    };
    const bool arrow = id >= 3600 && id <= 3602;
    // The pick tools point with their arrow; the others aim with a cross-hair at the top left and show
    // the tool's picture beside it.
    int atX = arrow ? 0 : 9, atY = arrow ? 0 : 9;
    // The hot spot is the arrow's tip as drawn by kPickArrow, or the middle of the cross-hair; it
    // has to move with them.
    image.hotX = arrow ? 4 : 5;
    image.hotY = arrow ? 2 : 5;
    if (!arrow) {
      for (int i = 0; i <= 10; ++i) {
        // The middle stays open, so the pixel aimed at remains visible.
        if (i == 5) continue;
        put(i, 5, kPicturePalette[0]);
        put(5, i, kPicturePalette[0]);
      }
    }
    for (int y = 0; y < kButtonPictureSize; ++y)
      for (int x = 0; x < kButtonPictureSize; ++x) {
        // An id without strokes counts as all background and would still get its cross-hair.
        uint8_t c = table.empty() ? kPictureBackground : table[static_cast<size_t>(y * kButtonPictureSize + x)];
        // Background cells are skipped to stay transparent, and so is any stroke drawn in that
        // same index.
        if (c != kPictureBackground) put(atX + x, atY + y, kPicturePalette[c & 15]);
      }
    RegisterCursorImage(id, std::move(image));
  }
}

Canvas TitleLettering() {
  constexpr int kWidth = 245, kHeight = 45;
  PictureCanvas shadow(kWidth, kHeight, 0);
  PictureCanvas letters(kWidth, kHeight, 0);
  // Eight letters of seven-pixel dots: 8 x 28 - 7 = 217 pixels wide, 35 high, centred.
  const int x = (kWidth - 217) / 2, y = (kHeight - 35) / 2;
  // With x = 14 and y = 5 the shifted copy ends 234 pixels across and 43 down, still inside 245 by
  // 45. A longer word or larger dots need new sizes here.
  shadow.Letters(x + 3, y + 3, 1, "ORVANITE", 7);
  letters.Letters(x, y, 1, "ORVANITE", 7);
  Canvas out(kWidth, kHeight, MakeColour(0, 100, 255));
  for (int row = 0; row < kHeight; ++row) {
    for (int col = 0; col < kWidth; ++col) {
      // The letters are tested first, so they cover the shadow where the two overlap; cells in
      // neither mask keep the canvas's fill colour.
      if (letters.Get(col, row)) {
        // Gold lettering, lighter towards the top.
        uint32_t g = static_cast<uint32_t>(150 + 100 * (kHeight - row) / kHeight);
        // The green share falls from 238 on the letters' top row, 5 (150 + 4000 / 45), to 163 on
        // their bottom row, 39 (150 + 600 / 45). Multiplying before dividing keeps the
        // whole-number steps fine.
        out.Row(row)[col] = MakeColour(255, g, 40);
      } else if (shadow.Get(col, row)) {
        out.Row(row)[col] = MakeColour(0, 0, 100);
      }
    }
  }
  return out;
}
