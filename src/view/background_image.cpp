/*
 * Places one program-wide picture behind the scene and serves two users: the draw into the current
 * view and a sampler that gives the renderer a colour per pixel. Both rest on a linear mapping per
 * axis, picture pixel = origin + step x view pixel, worked out from the current camera, the fit
 * mode and, when locked, the model centre and scale. Drawing derives it afresh on each call, while
 * sampling reads the copy PrepareBackgroundSampling stored, so that must run again after the view,
 * picture or placement changes. Of the setters, only SetBackgroundImage redraws the views.
 */
#include "view/background_image.h"

#include <cmath>
#include <cstdlib>

#include "app/settings.h"
#include "app/shell.h"
#include "platform/program_state.h"
#include "view/bmp_file.h"
#include "view/current_view.h"
#include "view/draw_context.h"
#include "view/opengl_shading.h"
#include "view/view_camera.h"

CBackgroundImage g_backgroundImage;
Vec3 g_backgroundCentre;
float g_backgroundScale = 25.0f;
uint8_t g_renderBackgroundColour[3] = {228, 228, 228};
float g_backgroundSampling[4] = {0, 0, 1, 1};

CBackgroundImage::CBackgroundImage() = default;

// The object owns its pixel block. Copying is deleted because a copy would free the block twice
// and its widthRef would point into the other object.
CBackgroundImage::~CBackgroundImage() { FreeImage24(image); }

namespace {

bool PictureReady() {
  return g_backgroundImage.drawEnabled && g_backgroundImage.fileName && g_backgroundImage.image.pixels &&
         g_backgroundImage.image.width > 0 && g_backgroundImage.image.height > 0;
}

// A pixel position for the integer conversions: a placement far outside the view (a huge scale, a
// centre far away) stays a value an int holds; the caller clips it to the view and the picture.
int ToPixel(double value) {
  constexpr double kLimit = 1 << 30;
  // The comparisons are negated so that a NaN lands here too instead of reaching the cast, which
  // is undefined for it.
  if (!(value > -kLimit)) return static_cast<int>(-kLimit);
  if (!(value < kLimit)) return static_cast<int>(kLimit);
  return static_cast<int>(value);
}

// One direction of the picture's placement: the destination span [dst0, dst1) in view pixels and
// the source span [src0, src1) in picture pixels (counted from the picture's left or top).
struct Span {
  int dst0, dst1, src0, src1;
};

// Needs step > 0. A picture 100 wide at actual size in a view 300 wide has origin -100: dst0 =
// 100, src1 = 200 is cut to 100, and dst1 = 200, so it sits centred. With the sizes swapped,
// origin is 100 and source columns 100 to 200 fill the view.
Span PlaceSpan(double origin, double step, int viewSize, int pictureSize) {
  Span span{};
  if (origin <= 0) {
    span.dst0 = ToPixel(std::floor(0.5 - origin / step));
    span.src0 = 0;
  } else {
    span.dst0 = 0;
    span.src0 = ToPixel(std::floor(origin + 0.5));
  }
  span.src1 = ToPixel(std::floor(viewSize * step + origin + 0.5));
  if (span.src1 >= pictureSize) {
    span.src1 = pictureSize;
    span.dst1 = ToPixel(std::floor((pictureSize - origin) / step + 0.5));
  } else {
    span.dst1 = viewSize;
  }
  return span;
}

// A picture beyond the view's far edge gives dst1 <= dst0; one that ends before the near edge
// gives src0 >= pictureSize.
bool SpanEmpty(const Span& s, int pictureSize) {
  return s.dst1 <= s.dst0 || s.src1 <= s.src0 || s.src0 < 0 || s.src0 >= pictureSize;
}

// The constant exists only for the registration its initialiser performs at program start.
[[maybe_unused]] const bool kResetRegistered = RegisterStateReset(StateLayer::kView, ResetBackgroundImage);

}  // namespace

void SetBackgroundImage(const char* path, int fitMode) {
  CBackgroundImage& b = g_backgroundImage;
  // With a null path only the name goes, which is enough for PictureReady to hide the picture;
  // pixels and fit mode stay.
  b.fileName.reset();
  if (path) {
    b.fileName = std::string(path);
    b.fitMode = fitMode;
    BeginWaitCursor();
    // The reader overwrites the image without freeing it, so the old pixels must go first.
    FreeImage24(b.image);
    // An unreadable file keeps its name and shows nothing; the user sees the empty background.
    ReadBmpFile(*b.fileName, b.image);
    RedrawAllViews();
    EndWaitCursor();
  } else {
    RedrawAllViews();
  }
}

void SetBackgroundPlacement(float x, float y, float z, float scale) {
  g_backgroundCentre = Vec3(x, y, z);
  g_backgroundScale = scale;
}

// Also true for a file that could not be read, since the name is kept.
bool HasBackgroundImage() { return g_backgroundImage.fileName.has_value(); }

void SetBackgroundDrawing(int on) { g_backgroundImage.drawEnabled = on; }

bool ComputeBackgroundPlacement(float& x0, float& y0, float& sx, float& sy) {
  x0 = y0 = 0.0f;
  sx = sy = 1.0f;
  if (!g_currentCamera) return false;
  const float vw = static_cast<float>(g_currentCamera->viewport[2]);
  const float vh = static_cast<float>(g_currentCamera->viewport[3]);
  const float w = static_cast<float>(*g_backgroundImage.widthRef);
  const float h = static_cast<float>(*g_backgroundImage.heightRef);
  if (vw <= 0 || vh <= 0) return false;
  if (g_backgroundImage.fitMode == kBackgroundLocked) {
    const Matrix4 m = GetComposedMatrix();
    const int a1 = ViewAxes(1);
    // k is the height in view pixels of twice the scale, measured along the vertical axis. At 4
    // pixels per unit and scale 25, k = 200, so a picture 200 high gets step 1.
    const float k = std::fabs(2.0f * m[a1 * 4 + 1] * g_backgroundScale);
    // A view one pixel high (or a scale of 0) maps the scale onto no pixels: nothing to place.
    if (!(k > 0.0f) || !std::isfinite(k)) return false;
    sx = sy = h / k;
    const Vec3 c = TransformPoint(g_backgroundCentre, m);
    // Solved so that the projected centre c falls on the picture's middle: x0 + sx x c.x = w / 2.
    x0 = w * 0.5f - sx * c.x;
    y0 = h * 0.5f - sy * c.y;
    return std::isfinite(x0) && std::isfinite(y0);
  }
  sx = w / vw;
  sy = h / vh;
  switch (g_backgroundImage.fitMode) {
    case kBackgroundActualSize:
      sx = sy = 1.0f;
      break;
    case kBackgroundFitWidth:
      sy = sx;
      break;
    case kBackgroundFitHeight:
      sx = sy;
      break;
    case kBackgroundAutoFit:
      // The smaller step magnifies more, so the picture covers the view and is cropped. For 400 x
      // 100 in a view of 200 x 100 the steps 2 and 1 become 1, and x0 = 100 drops 100 columns on
      // each side.
      sx = sy = std::fmin(sx, sy);
      break;
    default:
      break;
  }
  x0 = (w - vw * sx) * 0.5f;
  y0 = (h - vh * sy) * 0.5f;
  return true;
}

void DrawBackgroundImage() {
  if (!PictureReady() || !g_currentCamera) return;
  float x0, y0, sx, sy;
  if (!ComputeBackgroundPlacement(x0, y0, sx, sy) || !(sx > 0.0f) || !(sy > 0.0f)) return;
  const Image24& image = g_backgroundImage.image;
  const Span across = PlaceSpan(x0, sx, g_currentCamera->viewport[2], image.width);
  const Span down = PlaceSpan(y0, sy, g_currentCamera->viewport[3], image.height);
  // A picture wholly off the view leaves nothing to draw.
  if (SpanEmpty(across, image.width) || SpanEmpty(down, image.height)) return;
  const int sourceHeight = down.src1 - down.src0;
  // The span counts rows from the top but the pixels are stored bottom-up: rows 10 to 40 of a
  // picture 100 high start at stored row 100 - 30 - 10 = 60.
  DrawImageRect(across.dst0, down.dst0, across.dst1 - across.dst0, down.dst1 - down.dst0, across.src0,
                image.height - sourceHeight - down.src0, across.src1 - across.src0, sourceHeight, image.width,
                image.height, image.pixels);
}

void PrepareBackgroundSampling(float ax, float ay, float bx, float by) {
  float x0, y0, sx, sy;
  ComputeBackgroundPlacement(x0, y0, sx, sy);
  // The offset must be added while sx is still per view pixel; the next line rescales it to
  // renderer pixels.
  x0 += sx * ax;
  sx *= bx;
  y0 += sy * ay;
  sy *= by;
  // Turns rows from the top into stored rows. With height 100, y0 = 10 and sy = 2, row 5 maps to
  // 20 from the top, and 89 - 2 x 5 = 79 from the bottom.
  y0 = static_cast<float>(*g_backgroundImage.heightRef - 1) - y0;
  sy = -sy;
  g_backgroundSampling[0] = x0;
  g_backgroundSampling[1] = y0;
  g_backgroundSampling[2] = sx;
  g_backgroundSampling[3] = sy;
}

void SampleBackgroundColour(float x, float y, uint8_t out[3]) {
  // Filled first, so that each early return below leaves the plain colour.
  out[0] = g_renderBackgroundColour[0];
  out[1] = g_renderBackgroundColour[1];
  out[2] = g_renderBackgroundColour[2];
  if (!PictureReady()) return;
  const Image24& image = g_backgroundImage.image;
  const float ix = g_backgroundSampling[2] * x + g_backgroundSampling[0];
  const float iy = g_backgroundSampling[3] * y + g_backgroundSampling[1];
  // Strictly inside, so that both neighbours of the blend exist.
  if (!(ix >= 0.0f && ix < static_cast<float>(image.width - 1) && iy >= 0.0f &&
        iy < static_cast<float>(image.height - 1)))
    return;
  const int cx = static_cast<int>(ix);
  const int cy = static_cast<int>(iy);
  const float fx = ix - static_cast<float>(cx);
  const float fy = iy - static_cast<float>(cy);
  const uint8_t* row0 = image.pixels + static_cast<size_t>(cy) * image.rowBytes + static_cast<size_t>(cx) * 3;
  const uint8_t* row1 = row0 + image.rowBytes;
  for (int c = 0; c < 3; ++c) {
    const float bottom = row0[c] + (row0[c + 3] - row0[c]) * fx;
    const float top = row1[c] + (row1[c + 3] - row1[c]) * fx;
    // The cast drops the fraction: a blend of 12.5 is stored as 12.
    out[c] = static_cast<uint8_t>(bottom + (top - bottom) * fy);
  }
}

void GetRenderBackgroundColour(uint8_t out[3]) {
  for (int c = 0; c < 3; ++c) out[c] = g_renderBackgroundColour[c];
}

void SetRenderBackgroundColour(uint32_t bgr) {
  g_renderBackgroundColour[0] = static_cast<uint8_t>(bgr & 0xFF);
  g_renderBackgroundColour[1] = static_cast<uint8_t>((bgr >> 8) & 0xFF);
  g_renderBackgroundColour[2] = static_cast<uint8_t>((bgr >> 16) & 0xFF);
}

// Stored in reverse, blue first, to match the picture's byte order; each value keeps only its low
// 8 bits.
void SetRenderBackgroundColour(int red, int green, int blue) {
  g_renderBackgroundColour[0] = static_cast<uint8_t>(blue);
  g_renderBackgroundColour[1] = static_cast<uint8_t>(green);
  g_renderBackgroundColour[2] = static_cast<uint8_t>(red);
}

void ResetRenderBackgroundColour() {
  const uint32_t back = g_settings.ColorBack;  // red in the low byte
  // ColorBack has red lowest, so it is unpacked here; the packed overload would swap red and blue.
  SetRenderBackgroundColour(static_cast<int>(back & 0xFF), static_cast<int>((back >> 8) & 0xFF),
                            static_cast<int>((back >> 16) & 0xFF));
}

// Unlike a null path in SetBackgroundImage, this also frees the pixels.
void ResetBackgroundImage() {
  g_backgroundImage.fileName.reset();
  FreeImage24(g_backgroundImage.image);
  g_backgroundImage.fitMode = kBackgroundActualSize;
  g_backgroundImage.drawEnabled = 1;
  g_backgroundCentre = Vec3();
  g_backgroundScale = 25.0f;
  g_renderBackgroundColour[0] = g_renderBackgroundColour[1] = g_renderBackgroundColour[2] = 228;
  g_backgroundSampling[0] = g_backgroundSampling[1] = 0.0f;
  g_backgroundSampling[2] = g_backgroundSampling[3] = 1.0f;
}
