#include "view/draw_context.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kernel/bspline.h"
#include "platform/program_state.h"
#include "view/orva_view.h"

DrawContext g_drawContext;

namespace {

uint16_t g_pickAperture = 2;
// The device context of the drawing target's canvas, owned by the layer.
std::unique_ptr<DeviceContext> g_viewDevice;
std::vector<RecordedPrimitive>* g_primitiveRecorder = nullptr;

// In a batch of labels (BeginStrokeDigitBatch), where nothing but markers and labels of one colour
// draw, the marker square drawn last: the same square again paints nothing new.
struct BatchedMarker {
  bool open = false;  // a batch is open
  bool valid = false;
  DeviceContext* dc = nullptr;
  Pen pen{};
  PixelRect clip{};
  int square[4] = {0, 0, 0, 0};
};
BatchedMarker g_batchedMarker;

// Whether the marker square x0, y0, x1, y1 repeats the one before in the batch (else it becomes it).
bool RepeatsBatchedMarker(DeviceContext* dc, int x0, int y0, int x1, int y1) {
  BatchedMarker& m = g_batchedMarker;
  if (!m.open) return false;
  const Pen& pen = dc->CurrentPen();
  const PixelRect clip = dc->ClipRect();
  const int square[4] = {x0, y0, x1, y1};
  if (m.valid && m.dc == dc && m.pen.colour == pen.colour && m.pen.width == pen.width &&
      m.clip == clip && std::memcmp(m.square, square, sizeof square) == 0)
    return true;
  m.valid = true;
  m.dc = dc;
  m.pen = pen;
  m.clip = clip;
  std::memcpy(m.square, square, sizeof square);
  return false;
}

// Truncates towards zero; values far outside any window are held at a bound, so the conversion
// stays defined.
int Truncate(float v) {
  if (!(v > -1e9f)) return -1000000000;
  if (v > 1e9f) return 1000000000;
  return static_cast<int>(v);
}

int ToPixel(float v) { return Truncate(v + 0.5f); }

// ToPixel without branches (for loops over many points): not-a-number and values at or below -1e9
// give -1e9, values above 1e9 give 1e9.
inline int ClampedToPixel(float v) { return static_cast<int>(std::min(std::max(-1e9f, v + 0.5f), 1e9f)); }

// Each point transformed by m (as TransformPoint does) and rounded to its pixel (ClampedToPixel of x
// and y), into xy; with `bounds`, also the least and the greatest x and y of those pixels there (min
// x, min y, max x, max y). Without perspective the loop leaves out TransformPoint's test per point.
template <bool kBounds>
void ProjectToPixelsAnd(const Vec3* points, size_t count, const Matrix4& m, int* xy, int* bounds) {
  int minX = 1000000000, minY = 1000000000, maxX = -1000000000, maxY = -1000000000;
  if (m[11] == 0.0f) {
    size_t k = 0;
#if defined(__SSE2__)
    // Four points at a time: the same products and sums in the same order, so the same pixels.
    static_assert(sizeof(Vec3) == 3 * sizeof(float));
    const __m128 m0 = _mm_set1_ps(m[0]), m4 = _mm_set1_ps(m[4]), m8 = _mm_set1_ps(m[8]), m12 = _mm_set1_ps(m[12]);
    const __m128 m1 = _mm_set1_ps(m[1]), m5 = _mm_set1_ps(m[5]), m9 = _mm_set1_ps(m[9]), m13 = _mm_set1_ps(m[13]);
    const __m128 half = _mm_set1_ps(0.5f), low = _mm_set1_ps(-1e9f), high = _mm_set1_ps(1e9f);
    // std::max(-1e9f, v) and std::min(v, 1e9f) as ClampedToPixel takes them (not-a-number gives -1e9).
    auto clamped = [&](__m128 v) { return _mm_min_ps(_mm_max_ps(_mm_add_ps(v, half), low), high); };
    // The least and greatest clamped values: truncation keeps their order, so their pixels are the
    // least and greatest pixels.
    __m128 lowX = high, lowY = high, highX = low, highY = low;
    for (; k + 4 <= count; k += 4) {
      const float* f = &points[k].x;
      const __m128 a = _mm_loadu_ps(f);      // x0 y0 z0 x1
      const __m128 b = _mm_loadu_ps(f + 4);  // y1 z1 x2 y2
      const __m128 c = _mm_loadu_ps(f + 8);  // z2 x3 y3 z3
      const __m128 xs = _mm_shuffle_ps(b, c, _MM_SHUFFLE(0, 1, 0, 2));   // x2 y1 x3 z2
      const __m128 ys0 = _mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 0, 0, 1));  // y0 x0 y1 y1
      const __m128 ys1 = _mm_shuffle_ps(b, c, _MM_SHUFFLE(0, 2, 0, 3));  // y2 y1 y3 z2
      const __m128 zs = _mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 1, 0, 2));   // z0 x0 z1 y1
      const __m128 px = _mm_shuffle_ps(a, xs, _MM_SHUFFLE(2, 0, 3, 0));
      const __m128 py = _mm_shuffle_ps(ys0, ys1, _MM_SHUFFLE(2, 0, 2, 0));
      const __m128 pz = _mm_shuffle_ps(zs, c, _MM_SHUFFLE(3, 0, 2, 0));
      const __m128 x = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(m0, px), _mm_mul_ps(m4, py)), _mm_mul_ps(m8, pz)), m12);
      const __m128 y = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(m1, px), _mm_mul_ps(m5, py)), _mm_mul_ps(m9, pz)), m13);
      const __m128 cx = clamped(x), cy = clamped(y);
      if constexpr (kBounds) {
        lowX = _mm_min_ps(lowX, cx);
        highX = _mm_max_ps(highX, cx);
        lowY = _mm_min_ps(lowY, cy);
        highY = _mm_max_ps(highY, cy);
      }
      const __m128i ix = _mm_cvttps_epi32(cx), iy = _mm_cvttps_epi32(cy);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(xy + 2 * k), _mm_unpacklo_epi32(ix, iy));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(xy + 2 * k + 4), _mm_unpackhi_epi32(ix, iy));
    }
    if (kBounds && k > 0) {
      float lanes[4][4];
      _mm_storeu_ps(lanes[0], lowX);
      _mm_storeu_ps(lanes[1], lowY);
      _mm_storeu_ps(lanes[2], highX);
      _mm_storeu_ps(lanes[3], highY);
      for (int lane = 0; lane < 4; ++lane) {
        minX = std::min(minX, static_cast<int>(lanes[0][lane]));
        minY = std::min(minY, static_cast<int>(lanes[1][lane]));
        maxX = std::max(maxX, static_cast<int>(lanes[2][lane]));
        maxY = std::max(maxY, static_cast<int>(lanes[3][lane]));
      }
    }
#endif
    for (; k < count; ++k) {
      const Vec3& p = points[k];
      xy[2 * k] = ClampedToPixel(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]);
      xy[2 * k + 1] = ClampedToPixel(m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]);
    }
  } else {
    for (size_t k = 0; k < count; ++k) {
      const Vec3 q = TransformPoint(points[k], m);
      xy[2 * k] = ClampedToPixel(q.x);
      xy[2 * k + 1] = ClampedToPixel(q.y);
    }
  }
  if constexpr (!kBounds) return;
  // The points the loops above did not take in four at a time (all of them with perspective).
  size_t from = 0;
#if defined(__SSE2__)
  if (m[11] == 0.0f) from = count - count % 4;
#endif
  for (size_t k = from; k < count; ++k) {
    minX = std::min(minX, xy[2 * k]);
    maxX = std::max(maxX, xy[2 * k]);
    minY = std::min(minY, xy[2 * k + 1]);
    maxY = std::max(maxY, xy[2 * k + 1]);
  }
  bounds[0] = minX;
  bounds[1] = minY;
  bounds[2] = maxX;
  bounds[3] = maxY;
}

void ProjectToPixels(const Vec3* points, size_t count, const Matrix4& m, int* xy, int* bounds = nullptr) {
  if (bounds) ProjectToPixelsAnd<true>(points, count, m, xy, bounds);
  else ProjectToPixelsAnd<false>(points, count, m, xy, nullptr);
}

void Codes(float x, float y, int32_t codes[2]) {
  const int32_t* r = g_drawContext.pickRect;
  codes[1] = x < static_cast<float>(r[0]) ? -1 : x > static_cast<float>(r[2]) ? 1 : 0;
  codes[0] = y < static_cast<float>(r[1]) ? -1 : y > static_cast<float>(r[3]) ? 1 : 0;
}

// Does the segment from the previous pick point P to Q (with their region codes) touch the
// pick rectangle?
bool SegmentHitsPickRect(float px, float py, const int32_t pc[2], float qx, float qy, const int32_t qc[2]) {
  if ((pc[1] != 0 && pc[1] == qc[1]) || (pc[0] != 0 && pc[0] == qc[0])) return false;
  bool pInside = pc[0] == 0 && pc[1] == 0;
  bool qInside = qc[0] == 0 && qc[1] == 0;
  if ((pc[1] == 0 && qc[1] == 0) || (pc[0] == 0 && qc[0] == 0) || pInside || qInside) return true;
  const int32_t* r = g_drawContext.pickRect;
  float left = static_cast<float>(r[0]), top = static_cast<float>(r[1]);
  float right = static_cast<float>(r[2]), bottom = static_cast<float>(r[3]);
  float ax, ay, bx, by;
  if (pc[1] != 0 && pc[0] != 0) {
    bool pRight = pc[1] > 0, pBelow = pc[0] > 0;
    ax = pRight ? left : right;
    ay = pBelow ? bottom : top;
    bx = pRight ? right : left;
    by = pBelow ? top : bottom;
  } else if (pc[1] != 0) {
    ax = bx = pc[1] > 0 ? right : left;
    ay = top;
    by = bottom;
  } else {
    ay = by = pc[0] > 0 ? bottom : top;
    ax = left;
    bx = right;
  }
  auto f = [&](float x, float y) { return (x - px) * (qy - py) + (y - py) * (px - qx); };
  float fa = f(ax, ay), fb = f(bx, by);
  return fa == 0 || fb == 0 || (fa < 0) != (fb < 0);
}

void ComposeMatrices() {
  g_drawContext.composedMatrix = MultiplyMatrix4(g_drawContext.modelMatrix, g_drawContext.viewportMatrix);
}

}  // namespace

void ResetDrawContext() {
  delete[] g_drawContext.hitList.items;
  g_viewDevice.reset();
  g_drawContext = DrawContext();
  g_drawContext.hitList.capacity = 256;
  g_drawContext.hitList.items = new CSceneObject*[256]();
  g_pickAperture = 2;
  g_primitiveRecorder = nullptr;
}

COrvaView* GetDrawView() { return g_drawContext.view; }

COrvaView* SetDrawView(COrvaView* view) {
  COrvaView* previous = g_drawContext.view;
  if (view == previous) return previous;
  g_drawContext.view = view;
  g_drawContext.dc = nullptr;
  g_viewDevice.reset();
  if (view) {
    g_viewDevice = std::make_unique<DeviceContext>(view->GetCanvas());
    SetDrawDevice(g_viewDevice.get());
  }
  return previous;
}

DeviceContext* SetDrawDevice(DeviceContext* device) {
  DeviceContext* previous = g_drawContext.dc;
  g_drawContext.dc = device;
  if (device) device->SelectPen(Pen{g_drawContext.pen.colour, 1});
  return previous;
}

void SetViewport(int width, int height, float scale, float ySign) {
  float half = static_cast<float>(height - 1) / 2.0f * scale;
  Matrix4 v = kIdentityMatrix;
  v[0] = half;
  v[10] = half;
  v[5] = ySign * half;
  v[12] = static_cast<float>(width - 1) / 2.0f;
  v[13] = static_cast<float>(height - 1) / 2.0f;
  g_drawContext.viewportMatrix = v;
  ComposeMatrices();
}

void SetModelMatrix(const Matrix4& m) {
  g_drawContext.modelMatrix = m;
  ComposeMatrices();
}

void MultiplyModelMatrix(const Matrix4& m) {
  g_drawContext.modelMatrix = MultiplyMatrix4(m, g_drawContext.modelMatrix);
  ComposeMatrices();
}

Matrix4 GetModelMatrix() { return g_drawContext.modelMatrix; }
Matrix4 GetComposedMatrix() { return g_drawContext.composedMatrix; }
Matrix4 GetInverseComposedMatrix() {
  // Number labels and screen rectangles ask for it once each, many times a redraw, always of the
  // view's one matrix: the inverse is made again only when the composed matrix differs.
  static Matrix4 invertedFrom, inverse;
  static bool made = false;
  const Matrix4& m = g_drawContext.composedMatrix;
  if (!made || std::memcmp(&invertedFrom, &m, sizeof m) != 0) {
    inverse = InvertMatrix4(m, 4);
    invertedFrom = m;
    made = true;
  }
  return inverse;
}

void ScreenToPlanePoint(int axis, float x, float y, Vec3& p) {
  if (axis < 0 || axis > 2) return;
  Matrix4 inv = GetInverseComposedMatrix();
  float* coords[3] = {&p.x, &p.y, &p.z};
  float v = *coords[axis];
  float divisor = inv[8 + axis];
  if (divisor == 0) return;
  float z = -(x * inv[axis] + y * inv[4 + axis] + inv[12 + axis] - v) / divisor;
  p = TransformPoint(Vec3(x, y, z), inv);
  *coords[axis] = v;
}

void DrawScreenRect(int left, int top, int right, int bottom) {
  Matrix4 saved = g_drawContext.modelMatrix;
  MultiplyModelMatrix(GetInverseComposedMatrix());
  BeginPrimitive(2);
  AddVertex(Vec3(static_cast<float>(left), static_cast<float>(top), 0));
  AddVertex(Vec3(static_cast<float>(right), static_cast<float>(top), 0));
  AddVertex(Vec3(static_cast<float>(right), static_cast<float>(bottom), 0));
  AddVertex(Vec3(static_cast<float>(left), static_cast<float>(bottom), 0));
  EndPrimitive();
  SetModelMatrix(saved);
}

void BeginPrimitive(int mode) {
  g_drawContext.primitiveMode = mode;
  g_drawContext.vertexCount = 0;
  if (g_primitiveRecorder) g_primitiveRecorder->push_back({mode, {}, g_drawContext.pen.colour});
}

void AddVertex(Vec3 p) {
  DrawContext& c = g_drawContext;
  if (g_primitiveRecorder && !g_primitiveRecorder->empty()) g_primitiveRecorder->back().vertices.push_back(p);
  Vec3 q = TransformPoint(p, c.composedMatrix);
  if (c.primitiveMode == 0 && !c.pickMode && c.dc && !g_primitiveRecorder) {
    // The marker's square as one polyline (the same pixels as the lines one by one).
    const int x0 = ToPixel(q.x - 2), x1 = ToPixel(q.x + 2), y0 = ToPixel(q.y - 2), y1 = ToPixel(q.y + 2);
    const int square[10] = {x0, y0, x1, y0, x1, y1, x0, y1, x0, y0};
    if (!RepeatsBatchedMarker(c.dc, x0, y0, x1, y1)) c.dc->Polyline(square, 5, 2);
  } else if (c.primitiveMode == 0) {
    DrawMoveTo(q.x - 2, q.y - 2);
    DrawLineTo(q.x + 2, q.y - 2);
    DrawLineTo(q.x + 2, q.y + 2);
    DrawLineTo(q.x - 2, q.y + 2);
    DrawLineTo(q.x - 2, q.y - 2);
  } else if (c.primitiveMode == 1 || c.primitiveMode == 2) {
    if (c.vertexCount == 0) {
      c.firstVertex[0] = q.x;
      c.firstVertex[1] = q.y;
      c.firstVertex[2] = q.z;
      DrawMoveTo(q.x, q.y);
    } else {
      DrawLineTo(q.x, q.y);
    }
  }
  ++c.vertexCount;
}

void EndPrimitive() {
  DrawContext& c = g_drawContext;
  if (c.primitiveMode == 2 && c.vertexCount > 0) DrawLineTo(c.firstVertex[0], c.firstVertex[1]);
}

namespace {

// The picture's pixels painted in a colour.
void PaintBits(const LatticePicture& picture, Canvas& canvas, uint32_t colour) {
  const uint64_t* words = picture.bits.data();
  for (int32_t r = 0; r < picture.height; ++r, words += picture.wordsPerRow) {
    uint32_t* row = canvas.Row(picture.top + r) + picture.left;
    for (int32_t w = 0; w < picture.wordsPerRow; ++w) {
      for (uint64_t bits = words[w]; bits != 0; bits &= bits - 1) row[64 * w + __builtin_ctzll(bits)] = colour;
    }
  }
}

// Draws the lattice lines of pixels xy with the device's one-pixel pen as LatticeLines does, and keeps
// which pixels they painted: the lines go to a blank scratch canvas first (with the same clip
// rectangle), whose painted pixels within the lines' bounds are read into the picture and blanked
// again.
void KeepLatticeLines(const int* xy, int rows, int cols, const int* bounds, LatticePicture& keep) {
  DeviceContext& dc = *g_drawContext.dc;
  Canvas& canvas = *dc.GetCanvas();
  const size_t count = static_cast<size_t>(rows) * static_cast<size_t>(cols);
  const PixelRect clip = dc.ClipRect();
  const int minX = bounds[0], minY = bounds[1], maxX = bounds[2], maxY = bounds[3];
  // Every pixel of a line lies within the box of its ends.
  const int left = std::max(minX, clip.left), right = std::min(maxX + 1, clip.right);
  const int top = std::max(minY, clip.top), bottom = std::min(maxY + 1, clip.bottom);
  keep.matrix = g_drawContext.composedMatrix;
  keep.clip = clip;
  keep.lastX = xy[2 * (count - 1)];
  keep.lastY = xy[2 * (count - 1) + 1];
  keep.left = left;
  keep.top = top;
  keep.width = std::max(right - left, 0);
  keep.height = std::max(bottom - top, 0);
  keep.wordsPerRow = (keep.width + 63) / 64;
  keep.bits.assign(static_cast<size_t>(keep.wordsPerRow) * static_cast<size_t>(keep.height), 0);
  keep.valid = true;
  if (keep.width == 0 || keep.height == 0) {
    dc.MoveTo(keep.lastX, keep.lastY);
    return;
  }
  static Canvas scratch;  // blank between calls; grows to the largest canvas drawn on
  if (scratch.Width() < canvas.Width() || scratch.Height() < canvas.Height()) {
    scratch.Resize(std::max(scratch.Width(), canvas.Width()), std::max(scratch.Height(), canvas.Height()), 0);
  }
  DeviceContext lines(&scratch);
  lines.SetClipRect(clip);
  lines.SelectPen(Pen{1, 1});
  lines.LatticeLines(xy, rows, cols, bounds);
  uint64_t* words = keep.bits.data();
  for (int y = top; y < bottom; ++y, words += keep.wordsPerRow) {
    uint32_t* row = scratch.Row(y);
    for (int x = left; x < right; ++x) {
      const int i = x - left;
      words[i / 64] |= static_cast<uint64_t>(row[x] != 0) << (i % 64);
      row[x] = 0;
    }
  }
  PaintBits(keep, canvas, dc.CurrentPen().colour);
  dc.MoveTo(keep.lastX, keep.lastY);
}

}  // namespace

bool DrawLatticeLines(const Vec3* points, int rows, int cols, LatticePicture* keep) {
  if (!points || rows < 1 || cols < 1) return false;
  const size_t count = static_cast<size_t>(rows) * static_cast<size_t>(cols);
  auto at = [cols](int i, int j) { return static_cast<size_t>(i) * static_cast<size_t>(cols) + static_cast<size_t>(j); };
  if (g_primitiveRecorder) {
    // Recorded as the primitives they stand for.
    for (int i = 0; i < rows; ++i) {
      BeginPrimitive(1);
      for (int j = 0; j < cols; ++j) AddVertex(points[at(i, j)]);
      EndPrimitive();
    }
    for (int j = 0; j < cols; ++j) {
      BeginPrimitive(1);
      for (int i = 0; i < rows; ++i) AddVertex(points[at(i, j)]);
      EndPrimitive();
    }
    return false;
  }
  DrawContext& c = g_drawContext;
  bool kept = false;
  if (!c.pickMode && c.dc) {
    // Straight to the device, each point transformed and rounded to its pixel once.
    static std::vector<int> pixels;  // kept from call to call
    pixels.resize(2 * count);
    int bounds[4];
    ProjectToPixels(points, count, c.composedMatrix, pixels.data(), bounds);
    if (keep && c.dc->CurrentPen().width <= 1 && c.dc->GetCanvas()) {
      KeepLatticeLines(pixels.data(), rows, cols, bounds, *keep);
      kept = true;
    } else {
      c.dc->LatticeLines(pixels.data(), rows, cols, bounds);
    }
  } else if (c.pickMode) {
    static std::vector<Vec3> screen;
    screen.resize(count);
    for (size_t k = 0; k < count; ++k) screen[k] = TransformPoint(points[k], c.composedMatrix);
    for (int i = 0; i < rows; ++i) {
      DrawMoveTo(screen[at(i, 0)].x, screen[at(i, 0)].y);
      for (int j = 1; j < cols; ++j) DrawLineTo(screen[at(i, j)].x, screen[at(i, j)].y);
    }
    for (int j = 0; j < cols; ++j) {
      DrawMoveTo(screen[at(0, j)].x, screen[at(0, j)].y);
      for (int i = 1; i < rows; ++i) DrawLineTo(screen[at(i, j)].x, screen[at(i, j)].y);
    }
  }
  // The layer is left as the last column's primitive leaves it.
  const Vec3 first = TransformPoint(points[at(0, cols - 1)], c.composedMatrix);
  c.primitiveMode = 1;
  c.vertexCount = rows;
  c.firstVertex[0] = first.x;
  c.firstVertex[1] = first.y;
  c.firstVertex[2] = first.z;
  if (kept) {
    keep->rows = rows;
    std::memcpy(keep->firstVertex, c.firstVertex, sizeof keep->firstVertex);
  }
  return kept;
}

bool LatticePictureKeyNow(Matrix4& matrix, PixelRect& clip) {
  const DrawContext& c = g_drawContext;
  if (g_primitiveRecorder || c.pickMode || !c.dc || !c.dc->GetCanvas() || c.dc->CurrentPen().width > 1) return false;
  matrix = c.composedMatrix;
  clip = c.dc->ClipRect();
  return true;
}

bool DrawLatticePicture(const LatticePicture& picture) {
  DrawContext& c = g_drawContext;
  if (!picture.valid || g_primitiveRecorder || c.pickMode || !c.dc || !c.dc->GetCanvas() ||
      c.dc->CurrentPen().width > 1 || std::memcmp(&picture.matrix, &c.composedMatrix, sizeof(Matrix4)) != 0) {
    return false;
  }
  const PixelRect clip = c.dc->ClipRect();
  if (clip != picture.clip) return false;
  PaintBits(picture, *c.dc->GetCanvas(), c.dc->CurrentPen().colour);
  c.dc->MoveTo(picture.lastX, picture.lastY);
  c.primitiveMode = 1;
  c.vertexCount = picture.rows;
  std::memcpy(c.firstVertex, picture.firstVertex, sizeof c.firstVertex);
  return true;
}

void DrawPolylinePoints(const Vec3* points, int count) {
  if (!points || count < 1) return;
  DrawContext& c = g_drawContext;
  if (g_primitiveRecorder || c.pickMode || !c.dc) {
    BeginPrimitive(1);
    for (int k = 0; k < count; ++k) AddVertex(points[k]);
    EndPrimitive();
    return;
  }
  static std::vector<int> pixels;  // kept from call to call
  pixels.resize(2 * static_cast<size_t>(count));
  int* xy = pixels.data();
  ProjectToPixels(points, static_cast<size_t>(count), c.composedMatrix, xy);
  // The points in the pixel of the one before left out, in place.
  size_t kept = 1;
  int lastX = xy[0], lastY = xy[1];
  for (size_t k = 1; k < static_cast<size_t>(count); ++k) {
    const int x = xy[2 * k], y = xy[2 * k + 1];
    xy[2 * kept] = x;
    xy[2 * kept + 1] = y;
    kept += static_cast<size_t>((x != lastX) | (y != lastY));
    lastX = x;
    lastY = y;
  }
  const Vec3 first = TransformPoint(points[0], c.composedMatrix);
  c.dc->Polyline(pixels.data(), static_cast<int>(kept), 2);
  c.primitiveMode = 1;
  c.vertexCount = count;
  c.firstVertex[0] = first.x;
  c.firstVertex[1] = first.y;
  c.firstVertex[2] = first.z;
}

void DrawPolylines(const Vec3* points, const int32_t* counts, size_t polylines) {
  size_t at = 0;
  for (size_t i = 0; i < polylines; ++i) {
    DrawPolylinePoints(points + at, counts[i]);
    at += static_cast<size_t>(counts[i]);
  }
}

void DrawMoveTo(float x, float y) {
  DrawContext& c = g_drawContext;
  if (!c.pickMode) {
    if (c.dc) c.dc->MoveTo(ToPixel(x), ToPixel(y));
    return;
  }
  if (c.candidateHit) return;
  c.prevPoint[0] = x;
  c.prevPoint[1] = y;
  Codes(x, y, c.prevOutcode);
  if (c.prevOutcode[0] == 0 && c.prevOutcode[1] == 0 && (c.lassoCount < 3 || PointInLasso(x, y))) RecordPickHit();
}

void DrawLineTo(float x, float y) {
  DrawContext& c = g_drawContext;
  if (!c.pickMode) {
    if (c.dc) c.dc->LineTo(ToPixel(x), ToPixel(y));
    return;
  }
  if (c.candidateHit) return;
  int32_t codes[2];
  Codes(x, y, codes);
  if (SegmentHitsPickRect(c.prevPoint[0], c.prevPoint[1], c.prevOutcode, x, y, codes) &&
      (c.lassoCount < 3 || PointInLasso(x, y) || SegmentCrossesLasso(c.prevPoint[0], c.prevPoint[1], x, y))) {
    RecordPickHit();
  }
  c.prevPoint[0] = x;
  c.prevPoint[1] = y;
  c.prevOutcode[0] = codes[0];
  c.prevOutcode[1] = codes[1];
}

namespace {

struct Glyph {
  char ch;
  int advance;
  // Up to two polylines of up to six points; a count of 0 ends.
  struct Line {
    bool closed;
    int count;
    int xy[12];
  } lines[2];
};

const Glyph kGlyphs[] = {
    {'.', 7, {{true, 4, {3, 0, 5, 0, 5, -2, 3, -2}}, {false, 0, {}}}},
    {'0', 9, {{true, 4, {1, 0, 7, 0, 7, -10, 1, -10}}, {false, 0, {}}}},
    {'1', 9, {{false, 2, {7, 0, 7, -11}}, {false, 0, {}}}},
    {'2', 9, {{false, 6, {7, 0, 1, 0, 1, -5, 7, -5, 7, -10, 0, -10}}, {false, 0, {}}}},
    {'3', 9, {{false, 4, {1, 0, 7, 0, 7, -10, 0, -10}}, {false, 2, {1, -5, 7, -5}}}},
    {'4', 9, {{false, 2, {7, 0, 7, -11}}, {false, 3, {1, -10, 1, -5, 7, -5}}}},
    {'5', 9, {{false, 6, {1, 0, 7, 0, 7, -5, 1, -5, 1, -10, 8, -10}}, {false, 0, {}}}},
    {'6', 9, {{false, 6, {7, -10, 1, -10, 1, 0, 7, 0, 7, -5, 1, -5}}, {false, 0, {}}}},
    {'7', 9, {{false, 3, {7, 0, 7, -10, 0, -10}}, {false, 0, {}}}},
    {'8', 9, {{true, 4, {1, 0, 7, 0, 7, -10, 1, -10}}, {false, 2, {1, -5, 7, -5}}}},
    {'9', 9, {{false, 6, {1, 0, 7, 0, 7, -10, 1, -10, 1, -5, 7, -5}}, {false, 0, {}}}},
};

}  // namespace

void DrawCurvePolyline(int level, const Vec3* polygon, int count) {
  std::unique_ptr<Vec3[]> points;
  int32_t n = 0;
  ComputeCurvePoints(polygon, count, points, n, level);
  if (!points || n < 1) return;
  DrawPolylinePoints(points.get(), n);
}

namespace {

// The glyph of a character; null for one without.
const Glyph* GlyphOf(char ch) {
  if (ch == '.') return &kGlyphs[0];
  if (ch >= '0' && ch <= '9') return &kGlyphs[1 + (ch - '0')];
  return nullptr;
}

// The label matrices (DrawStrokeDigits): the layer's matrices they were made from, the model and
// composed matrices that draw a label's window-pixel strokes, and a count of the times they were made.
struct LabelMatrices {
  Matrix4 from[3];
  Matrix4 model;
  Matrix4 composed;
  bool made = false;
  unsigned generation = 0;
};
LabelMatrices g_labelMatrices;

// Makes the label matrices for the layer's matrices now, unless they are made for them already.
const LabelMatrices& CurrentLabelMatrices() {
  DrawContext& c = g_drawContext;
  LabelMatrices& m = g_labelMatrices;
  if (!m.made || std::memcmp(&m.from[0], &c.modelMatrix, sizeof(Matrix4)) != 0 ||
      std::memcmp(&m.from[1], &c.viewportMatrix, sizeof(Matrix4)) != 0 ||
      std::memcmp(&m.from[2], &c.composedMatrix, sizeof(Matrix4)) != 0) {
    m.from[0] = c.modelMatrix;
    m.from[1] = c.viewportMatrix;
    m.from[2] = c.composedMatrix;
    const Matrix4 saved = c.modelMatrix;
    MultiplyModelMatrix(GetInverseComposedMatrix());
    m.model = c.modelMatrix;
    m.composed = c.composedMatrix;
    SetModelMatrix(saved);
    m.made = true;
    ++m.generation;
  }
  return m;
}

// Pixels of one colour as runs of bits: those along a row in a row-major mask, those along a column
// in a column-major one, so that a line along a row or a column costs a word or two, not a pixel each.
struct PixelMask {
  int width = 0, height = 0;
  size_t rowWords = 0, columnWords = 0;
  std::vector<uint64_t> rows;     // bit x % 64 of rows[y * rowWords + x / 64]: pixel (x, y)
  std::vector<uint64_t> columns;  // bit y % 64 of columns[x * columnWords + y / 64]: pixel (x, y)
  int minX = 0, minY = 0, maxX = -1, maxY = -1;  // the set pixels lie inside

  // Empty, for a canvas of that size.
  void Reset(int w, int h) {
    if (w != width || h != height) {
      width = w;
      height = h;
      rowWords = (static_cast<size_t>(w) + 63) / 64;
      columnWords = (static_cast<size_t>(h) + 63) / 64;
      rows.assign(rowWords * static_cast<size_t>(h), 0);
      columns.assign(columnWords * static_cast<size_t>(w), 0);
    } else {
      Paint(nullptr, 0, true);
    }
    minX = minY = 0;
    maxX = maxY = -1;
  }
  static void SetBits(uint64_t* words, int first, int last) {
    int w = first >> 6;
    const int lastWord = last >> 6;
    uint64_t mask = ~uint64_t(0) << (first & 63);
    for (; w < lastWord; ++w) {
      words[w] |= mask;
      mask = ~uint64_t(0);
    }
    words[w] |= mask & (~uint64_t(0) >> (63 - (last & 63)));
  }
  // The pixels of a line from (x, y) to (nx, ny) along a row or a column, inside the mask: from its
  // start up to, not including, its end (as the device paints with a one-pixel pen).
  void AddLine(int x, int y, int nx, int ny) {
    if (y == ny && x != nx) {
      SetBits(rows.data() + static_cast<size_t>(y) * rowWords, nx > x ? x : nx + 1, nx > x ? nx - 1 : x);
    } else if (x == nx && y != ny) {
      SetBits(columns.data() + static_cast<size_t>(x) * columnWords, ny > y ? y : ny + 1, ny > y ? ny - 1 : y);
    }
  }
  void Extend(int x0, int y0, int x1, int y1) {
    if (maxX < minX) {
      minX = x0;
      minY = y0;
      maxX = x1;
      maxY = y1;
      return;
    }
    minX = std::min(minX, x0);
    minY = std::min(minY, y0);
    maxX = std::max(maxX, x1);
    maxY = std::max(maxY, y1);
  }
  // Paints the set pixels in the colour on the canvas (none: only clears), and with `clear` empties
  // the mask.
  void Paint(Canvas* canvas, uint32_t colour, bool clear) {
    if (maxX < minX || maxY < minY) return;
    const int w0 = minX >> 6, w1 = maxX >> 6;
    for (int y = minY; y <= maxY; ++y) {
      uint64_t* words = rows.data() + static_cast<size_t>(y) * rowWords;
      uint32_t* row = canvas ? canvas->Row(y) : nullptr;
      for (int w = w0; w <= w1; ++w) {
        if (row) {
          for (uint64_t bits = words[w]; bits; bits &= bits - 1) row[(w << 6) + __builtin_ctzll(bits)] = colour;
        }
        if (clear) words[w] = 0;
      }
    }
    const int v0 = minY >> 6, v1 = maxY >> 6;
    for (int x = minX; x <= maxX; ++x) {
      uint64_t* words = columns.data() + static_cast<size_t>(x) * columnWords;
      for (int w = v0; w <= v1; ++w) {
        if (canvas) {
          for (uint64_t bits = words[w]; bits; bits &= bits - 1)
            canvas->Row((w << 6) + __builtin_ctzll(bits))[x] = colour;
        }
        if (clear) words[w] = 0;
      }
    }
    if (clear) {
      minX = minY = 0;
      maxX = maxY = -1;
    }
  }
};

// A label of a batch: its model point and text.
struct BatchLabel {
  static constexpr size_t kLongest = 27;
  Vec3 p;
  char text[kLongest + 1];
  bool operator==(const BatchLabel& o) const {
    return std::memcmp(&p, &o.p, sizeof p) == 0 && std::strcmp(text, o.text) == 0;
  }
};

// The labels of a batch (BeginStrokeDigitBatch) that go straight to the device, gathered and drawn
// at its end through masks: they are strokes of one colour over one another, so the pixels are those
// of the strokes drawn one by one, and a label that repeats the first characters of the one before
// at the same place draws only the rest. A drag redraws the same labels but for those of the points
// it moves: the labels that stayed as they were in the batch before stay in a kept mask, and only
// the others are gathered again.
struct StrokeBatch {
  int depth = 0;  // open Begin calls
  // The labels gathered, for the device, colour, clip and label matrices they are drawn with.
  std::vector<BatchLabel> labels;
  DeviceContext* dc = nullptr;
  uint32_t colour = 0;
  PixelRect clip{};
  unsigned generation = 0;
  Matrix4 viewComposed, labelComposed;  // the layer's composed matrix and the label matrix
  // The batch before: its labels and what it was drawn with, which of them change from batch to
  // batch (drawn afresh each time), and the kept mask of all others.
  std::vector<BatchLabel> kept;
  std::vector<char> changing;
  DeviceContext* keptDc = nullptr;
  uint32_t keptColour = 0;
  PixelRect keptClip{};
  unsigned keptGeneration = 0;
  int keptWidth = -1, keptHeight = -1;
  PixelMask keptMask;
  PixelMask mask;  // the labels drawn afresh
};
StrokeBatch g_strokeBatch;

// Start-up state: no batch open, nothing kept, the label matrices to be made.
void ResetStrokeBatch() {
  g_strokeBatch = StrokeBatch();
  g_batchedMarker = BatchedMarker();
  g_labelMatrices = LabelMatrices();
}
[[maybe_unused]] const bool kStrokeBatchResetRegistered = RegisterStateReset(StateLayer::kView, ResetStrokeBatch);

// The window-pixel place of a label's first character (x, y, depth z) under the composed matrix.
void LabelPlace(Vec3 p, const Matrix4& composed, float& x, float& y, float& z) {
  const Vec3 q = TransformPoint(p, composed);
  x = std::floor(q.x + 0.5f);
  y = std::floor(q.y + 0.5f);
  z = q.z;
}

// The strokes of a label at (x, y, z) through m without perspective, from character `from` of the
// text on, into the mask: false, with nothing added, when a stroke falls outside the clip or does
// not run along rows and columns (as the glyphs do in a view that is not turned on the screen). Each
// point becomes the pixel ProjectToPixels gives it.
bool GatherLabel(const char* text, size_t from, float x, float y, float z, const Matrix4& m, const PixelRect& clip,
                 PixelMask& mask) {
  const float zx = m[8] * z, zy = m[9] * z;
  int xy[BatchLabel::kLongest * 2 * 14];
  int counts[BatchLabel::kLongest * 2];
  int strokes = 0, used = 0;
  int minX = 0, minY = 0, maxX = -1, maxY = -1;
  for (size_t i = 0; text[i]; ++i) {
    const Glyph* glyph = GlyphOf(text[i]);
    if (!glyph) continue;
    if (i >= from) {
      for (const Glyph::Line& line : glyph->lines) {
        if (line.count == 0) continue;
        int* s = xy + used;
        for (int k = 0; k < line.count; ++k) {
          const float px = x + static_cast<float>(line.xy[2 * k]), py = y + static_cast<float>(line.xy[2 * k + 1]);
          s[2 * k] = ClampedToPixel(m[0] * px + m[4] * py + zx + m[12]);
          s[2 * k + 1] = ClampedToPixel(m[1] * px + m[5] * py + zy + m[13]);
        }
        int n = line.count;
        if (line.closed) {
          s[2 * n] = s[0];
          s[2 * n + 1] = s[1];
          ++n;
        }
        for (int k = 0; k < n; ++k) {
          if (k > 0 && s[2 * k] != s[2 * k - 2] && s[2 * k + 1] != s[2 * k - 1]) return false;
          if (maxX < minX) {
            minX = maxX = s[0];
            minY = maxY = s[1];
          }
          minX = std::min(minX, s[2 * k]);
          maxX = std::max(maxX, s[2 * k]);
          minY = std::min(minY, s[2 * k + 1]);
          maxY = std::max(maxY, s[2 * k + 1]);
        }
        counts[strokes++] = n;
        used += 2 * n;
      }
    }
    x += static_cast<float>(glyph->advance);
  }
  if (strokes == 0) return true;
  if (minX < clip.left || maxX >= clip.right || minY < clip.top || maxY >= clip.bottom) return false;
  const int* s = xy;
  for (int k = 0; k < strokes; ++k) {
    for (int j = 1; j < counts[k]; ++j) mask.AddLine(s[2 * j - 2], s[2 * j - 1], s[2 * j], s[2 * j + 1]);
    s += 2 * counts[k];
  }
  mask.Extend(minX, minY, maxX, maxY);
  return true;
}

// The strokes of a label as DrawStrokeDigits draws them one by one on the device, from character
// `from` on.
void DrawLabelStrokes(const char* text, size_t from, float x, float y, float z, const Matrix4& m, DeviceContext* dc) {
  for (size_t i = 0; text[i]; ++i) {
    const Glyph* glyph = GlyphOf(text[i]);
    if (!glyph) continue;
    if (i >= from) {
      for (const Glyph::Line& line : glyph->lines) {
        if (line.count == 0) continue;
        Vec3 points[6];
        for (int k = 0; k < line.count; ++k)
          points[k] = Vec3(x + static_cast<float>(line.xy[2 * k]), y + static_cast<float>(line.xy[2 * k + 1]), z);
        int xy[14];
        ProjectToPixels(points, static_cast<size_t>(line.count), m, xy);
        int n = line.count;
        if (line.closed) {
          xy[2 * n] = xy[0];
          xy[2 * n + 1] = xy[1];
          ++n;
        }
        dc->Polyline(xy, n, 2);
      }
    }
    x += static_cast<float>(glyph->advance);
  }
}

// How many first characters of a label at (x, y, z) the label before at (px, py, pz) has drawn there.
size_t RepeatedCharacters(const char* text, const char* before, float x, float y, float z, float px, float py,
                          float pz) {
  if (std::memcmp(&x, &px, sizeof x) != 0 || std::memcmp(&y, &py, sizeof y) != 0 ||
      std::memcmp(&z, &pz, sizeof z) != 0)
    return 0;
  size_t n = 0;
  while (text[n] && text[n] == before[n]) ++n;
  return n;
}

// Draws the labels gathered (into the kept mask those that stay, when the batch before allows) and
// leaves the layer and the device as the last label drawn one by one would.
void FlushStrokeBatch() {
  StrokeBatch& b = g_strokeBatch;
  if (b.labels.empty()) return;
  const Matrix4& m = b.labelComposed;
  Canvas* canvas = b.dc->GetCanvas();
  const size_t count = b.labels.size();
  // The labels that differ from those of the batch before; with no such batch, all of them.
  bool keep = b.keptDc == b.dc && b.keptColour == b.colour && b.keptClip == b.clip &&
              b.keptGeneration == b.generation && b.keptWidth == canvas->Width() &&
              b.keptHeight == canvas->Height() && b.kept.size() == count;
  bool rebuild = !keep;
  if (keep) {
    for (size_t i = 0; i < count; ++i) {
      if (b.changing[i] || b.kept[i] == b.labels[i]) continue;
      rebuild = true;
      break;
    }
  }
  if (rebuild) {
    // The kept mask made again from the labels that stayed; those that changed are drawn afresh
    // from now on (a first batch keeps all: the next tells which change).
    std::vector<char> changing(count, 0);
    if (keep) {
      for (size_t i = 0; i < count; ++i) changing[i] = !(b.kept[i] == b.labels[i]);
    }
    b.keptMask.Reset(canvas->Width(), canvas->Height());
    float px = 0, py = 0, pz = 0;
    const char* before = nullptr;
    for (size_t i = 0; i < count; ++i) {
      if (changing[i]) {
        before = nullptr;
        continue;
      }
      float x, y, z;
      LabelPlace(b.labels[i].p, b.viewComposed, x, y, z);
      const size_t from = before ? RepeatedCharacters(b.labels[i].text, before, x, y, z, px, py, pz) : 0;
      if (GatherLabel(b.labels[i].text, from, x, y, z, m, b.clip, b.keptMask)) {
        before = b.labels[i].text;
        px = x;
        py = y;
        pz = z;
      } else {
        changing[i] = 1;
        before = nullptr;
      }
    }
    b.changing.swap(changing);
    b.kept.swap(b.labels);
    b.keptDc = b.dc;
    b.keptColour = b.colour;
    b.keptClip = b.clip;
    b.keptGeneration = b.generation;
    b.keptWidth = canvas->Width();
    b.keptHeight = canvas->Height();
  } else {
    for (size_t i = 0; i < count; ++i) {
      if (b.changing[i]) b.kept[i] = b.labels[i];
    }
  }
  b.keptMask.Paint(canvas, b.colour, false);
  // The changing labels afresh.
  {
    float px = 0, py = 0, pz = 0;
    const char* before = nullptr;
    for (size_t i = 0; i < count; ++i) {
      if (!b.changing[i]) {
        before = nullptr;
        continue;
      }
      float x, y, z;
      LabelPlace(b.kept[i].p, b.viewComposed, x, y, z);
      const size_t from = before ? RepeatedCharacters(b.kept[i].text, before, x, y, z, px, py, pz) : 0;
      if (b.mask.width != canvas->Width() || b.mask.height != canvas->Height())
        b.mask.Reset(canvas->Width(), canvas->Height());
      if (!GatherLabel(b.kept[i].text, from, x, y, z, m, b.clip, b.mask))
        DrawLabelStrokes(b.kept[i].text, from, x, y, z, m, b.dc);
      before = b.kept[i].text;
      px = x;
      py = y;
      pz = z;
    }
    b.mask.Paint(canvas, b.colour, true);
  }
  // The state the last line of the last label leaves: the layer's primitive and the device's
  // position at its end.
  const BatchLabel& last = b.kept[count - 1];
  float x, y, z;
  LabelPlace(last.p, b.viewComposed, x, y, z);
  const Glyph::Line* lastLine = nullptr;
  float lastX = x;
  for (const char* s = last.text; *s; ++s) {
    const Glyph* glyph = GlyphOf(*s);
    if (!glyph) continue;
    for (const Glyph::Line& line : glyph->lines) {
      if (line.count == 0) continue;
      lastLine = &line;
      lastX = x;
    }
    x += static_cast<float>(glyph->advance);
  }
  if (lastLine) {
    Vec3 points[6];
    for (int k = 0; k < lastLine->count; ++k)
      points[k] = Vec3(lastX + static_cast<float>(lastLine->xy[2 * k]), y + static_cast<float>(lastLine->xy[2 * k + 1]), z);
    int xy[2];
    ProjectToPixels(points + (lastLine->closed ? 0 : lastLine->count - 1), 1, m, xy);
    b.dc->MoveTo(xy[0], xy[1]);
    DrawContext& c = g_drawContext;
    const Vec3 first = TransformPoint(points[0], m);
    c.primitiveMode = lastLine->closed ? 2 : 1;
    c.vertexCount = lastLine->count;
    c.firstVertex[0] = first.x;
    c.firstVertex[1] = first.y;
    c.firstVertex[2] = first.z;
  }
  b.labels.clear();
  b.dc = nullptr;
}

// Whether the label may wait in the batch: a batch is open, the device draws with a one-pixel pen on
// a canvas, the view has no perspective and the text is not too long. The labels waiting for another
// device, colour, clip or label matrices are drawn first.
bool JoinStrokeBatch(DeviceContext* dc, const char* text, const LabelMatrices& matrices) {
  const unsigned generation = matrices.generation;
  StrokeBatch& b = g_strokeBatch;
  if (b.depth == 0) return false;
  Canvas* canvas = dc->GetCanvas();
  const Pen& pen = dc->CurrentPen();
  if (!canvas || pen.width > 1 || canvas->Width() < 1 || canvas->Height() < 1 || matrices.composed[11] != 0.0f ||
      std::strlen(text) > BatchLabel::kLongest) {
    FlushStrokeBatch();
    return false;
  }
  const PixelRect clip = dc->ClipRect();
  if (!b.labels.empty() && (b.dc != dc || b.colour != pen.colour || b.generation != generation ||
                            b.clip != clip))
    FlushStrokeBatch();
  if (b.labels.empty()) {
    b.viewComposed = matrices.from[2];
    b.labelComposed = matrices.composed;
  }
  b.dc = dc;
  b.colour = pen.colour;
  b.clip = clip;
  b.generation = generation;
  return true;
}

}  // namespace

void BeginStrokeDigitBatch() {
  if (g_strokeBatch.depth++ == 0) g_batchedMarker = BatchedMarker{true};
}

void EndStrokeDigitBatch() {
  if (g_strokeBatch.depth == 0) return;
  if (--g_strokeBatch.depth > 0) return;
  FlushStrokeBatch();
  g_batchedMarker = BatchedMarker();
}

void DrawStrokeDigits(Vec3 p, const char* text) {
  if (!text) return;
  DrawContext& c = g_drawContext;
  // The strokes are given in window pixels: drawn through the inverse of the view's matrix. A redraw
  // labels many points through the same matrices, so the label's matrices are made once for them.
  const Matrix4 composed = c.composedMatrix;
  const LabelMatrices& label = CurrentLabelMatrices();
  // Straight to the device as polylines when nothing records or picks (the same pixels).
  const bool direct = !g_primitiveRecorder && !c.pickMode && c.dc;
  if (direct && JoinStrokeBatch(c.dc, text, label)) {
    BatchLabel& waiting = g_strokeBatch.labels.emplace_back();
    waiting.p = p;
    std::strcpy(waiting.text, text);
    return;
  }
  Vec3 q = TransformPoint(p, composed);
  float x = std::floor(q.x + 0.5f);
  float y = std::floor(q.y + 0.5f);
  const Matrix4 savedModel = c.modelMatrix, savedComposed = c.composedMatrix;
  c.modelMatrix = label.model;
  c.composedMatrix = label.composed;
  for (const char* s = text; *s; ++s) {
    const Glyph* glyph = GlyphOf(*s);
    if (!glyph) continue;
    for (const Glyph::Line& line : glyph->lines) {
      if (line.count == 0) continue;
      if (direct) {
        Vec3 points[6];
        for (int k = 0; k < line.count; ++k)
          points[k] = Vec3(x + static_cast<float>(line.xy[2 * k]), y + static_cast<float>(line.xy[2 * k + 1]), q.z);
        int xy[14];
        ProjectToPixels(points, static_cast<size_t>(line.count), c.composedMatrix, xy);
        int n = line.count;
        if (line.closed) {
          xy[2 * n] = xy[0];
          xy[2 * n + 1] = xy[1];
          ++n;
        }
        c.dc->Polyline(xy, n, 2);
        const Vec3 first = TransformPoint(points[0], c.composedMatrix);
        c.primitiveMode = line.closed ? 2 : 1;
        c.vertexCount = line.count;
        c.firstVertex[0] = first.x;
        c.firstVertex[1] = first.y;
        c.firstVertex[2] = first.z;
        continue;
      }
      BeginPrimitive(line.closed ? 2 : 1);
      for (int k = 0; k < line.count; ++k) {
        AddVertex(Vec3(x + static_cast<float>(line.xy[2 * k]), y + static_cast<float>(line.xy[2 * k + 1]), q.z));
      }
      EndPrimitive();
    }
    x += static_cast<float>(glyph->advance);
  }
  c.modelMatrix = savedModel;
  c.composedMatrix = savedComposed;
}

uint32_t SetPenColor(uint32_t colour) {
  uint32_t previous = g_drawContext.pen.colour;
  g_drawContext.pen.colour = colour;
  if (g_drawContext.dc) g_drawContext.dc->SelectPen(Pen{colour, 1});
  return previous;
}

const DibHeader& GetDibInfo(int width, int height) {
  DibHeader& h = g_drawContext.dibHeader;
  if (h.size == 0) {
    h = DibHeader();
    h.size = 40;
    h.planes = 1;
    h.bitCount = 24;
  }
  h.width = width;
  h.height = height;
  return h;
}

void DrawDibRows(int x, int y, int width, int height, const uint8_t* pixels) {
  if (g_drawContext.dc && pixels) g_drawContext.dc->DrawImageRows(x, y, width, height, pixels);
}

void StretchDib(int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, int imageWidth, int imageHeight,
                const uint8_t* pixels) {
  if (g_drawContext.dc && pixels)
    g_drawContext.dc->StretchImage(dx, dy, dw, dh, sx, sy, sw, sh, imageWidth, imageHeight, pixels);
}

void SetPickRect(int left, int top, int right, int bottom) {
  int32_t* r = g_drawContext.pickRect;
  r[0] = left;
  r[1] = top;
  r[2] = right;
  r[3] = bottom;
}

void PickAtPoint(int x, int y) {
  int a = g_pickAperture;
  SetPickRect(x - a, y - a, x + a, y + a);
}

void SetPickAperture(uint16_t aperture) { g_pickAperture = aperture; }

void BeginPick() {
  DrawContext& c = g_drawContext;
  if (!c.hitList.items) {
    c.hitList.capacity = 256;
    c.hitList.items = new CSceneObject*[256]();
  }
  c.hitList.count = 0;
  c.hitList.items[0] = nullptr;
  c.hitTotal = 0;
  c.pickMode = 1;
  c.lassoPoints = nullptr;
  c.lassoCount = 0;
}

void SetLassoPick(int count, const float* points) {
  DrawContext& c = g_drawContext;
  bool lasso = count >= 3 && points;
  if (lasso) {
    float minX = points[0], maxX = points[0], minY = points[1], maxY = points[1];
    for (int i = 1; i < count; ++i) {
      minX = std::min(minX, points[3 * i]);
      maxX = std::max(maxX, points[3 * i]);
      minY = std::min(minY, points[3 * i + 1]);
      maxY = std::max(maxY, points[3 * i + 1]);
    }
    float cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    if (maxX - cx > 1.0f && maxY - cy > 1.0f) {
      SetPickRect(Truncate(minX), Truncate(minY), Truncate(maxX), Truncate(maxY));
    } else {
      PickAtPoint(Truncate(cx), Truncate(cy));
      lasso = false;
    }
  }
  BeginPick();
  if (lasso) {
    c.lassoPoints = points;
    c.lassoCount = count;
  }
}

bool PointInLasso(float x, float y) {
  const DrawContext& c = g_drawContext;
  int n = c.lassoCount;
  const float* p = c.lassoPoints;
  if (n < 3 || !p) return false;
  bool inside = false;
  for (int i = 0, prev = n - 1; i < n; prev = i++) {
    float px = p[3 * prev], py = p[3 * prev + 1];
    float qx = p[3 * i], qy = p[3 * i + 1];
    if ((py <= y) == (qy <= y)) continue;
    if ((px > x && qx > x) || ((y - qy) * px + (py - y) * qx) / (py - qy) > x) inside = !inside;
  }
  return inside;
}

bool SegmentCrossesLasso(float x1, float y1, float x2, float y2) {
  const DrawContext& c = g_drawContext;
  int n = c.lassoCount;
  const float* p = c.lassoPoints;
  if (n < 3 || !p) return false;
  auto side = [](float ax, float ay, float bx, float by, float x, float y) {
    return (bx - ax) * (y - ay) - (by - ay) * (x - ax);
  };
  for (int i = 0, prev = n - 1; i < n; prev = i++) {
    float ax = p[3 * prev], ay = p[3 * prev + 1];
    float bx = p[3 * i], by = p[3 * i + 1];
    float s1 = side(x1, y1, x2, y2, ax, ay) * side(x1, y1, x2, y2, bx, by);
    float s2 = side(ax, ay, bx, by, x1, y1) * side(ax, ay, bx, by, x2, y2);
    if (s1 < 0 && s2 < 0) return true;
  }
  return false;
}

void SetPickCandidate(CSceneObject* object) {
  DrawContext& c = g_drawContext;
  if (!c.hitList.items) BeginPick();
  c.hitList.items[c.hitList.count] = object;
  c.candidateHit = 0;
}

void RecordPickHit() {
  DrawContext& c = g_drawContext;
  ++c.hitTotal;
  ++c.hitList.count;
  c.candidateHit = 1;
  if (c.hitList.count >= c.hitList.capacity) {
    int capacity = c.hitList.capacity + 256;
    CSceneObject** grown = new CSceneObject*[static_cast<size_t>(capacity)]();
    std::memcpy(grown, c.hitList.items, sizeof(CSceneObject*) * static_cast<size_t>(c.hitList.count));
    delete[] c.hitList.items;
    c.hitList.items = grown;
    c.hitList.capacity = capacity;
  }
}

int EndPick() {
  g_drawContext.pickMode = 0;
  g_drawContext.candidateHit = 0;
  return g_drawContext.hitTotal;
}

CSceneObject* GetPickHit(int i) {
  const HitList& list = g_drawContext.hitList;
  if (i < 0 || i >= list.count || !list.items) return nullptr;
  return list.items[i];
}

std::vector<RecordedPrimitive>* SetPrimitiveRecorder(std::vector<RecordedPrimitive>* recorder) {
  std::vector<RecordedPrimitive>* previous = g_primitiveRecorder;
  g_primitiveRecorder = recorder;
  return previous;
}

namespace {
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kView, ResetDrawContext);
}  // namespace
