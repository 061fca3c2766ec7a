// The draw and pick layer: one immediate-mode state through which every wire-frame picture and
// every pick test goes. An object's draw operation starts a primitive, adds model-space vertices
// and ends it; in draw mode the vertices become lines on the drawing device, in pick mode the same
// screen segments are tested against the pick rectangle and the object being drawn is recorded.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/vector_math.h"
#include "platform/device_context.h"

class CSceneObject;
class COrvaView;

struct HitList {
  CSceneObject** items = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
};

// 40-byte header of a 24-bit bottom-up image.
struct DibHeader {
  uint32_t size = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint16_t planes = 0;
  uint16_t bitCount = 0;
  uint32_t compression = 0;
  uint32_t sizeImage = 0;
  int32_t xPelsPerMeter = 0;
  int32_t yPelsPerMeter = 0;
  uint32_t clrUsed = 0;
  uint32_t clrImportant = 0;
};

struct DrawPen {
  uint32_t colour = 0;
};

// The draw layer's dragging flag: a drag of a tool or of TAB navigation runs (Fast Shading may draw
// it coarser, the exact picture follows its end), or the frame of one wheel step is drawn.
constexpr int32_t kDragRunning = 1;
constexpr int32_t kWheelStep = 2;

struct DrawContext {
  int32_t vertexCount = 0;
  int32_t primitiveMode = 0;  // 0 markers, 1 open polyline, 2 closed polyline, other: only counted
  float prevPoint[2] = {0, 0};
  int32_t prevOutcode[2] = {0, 0};  // y code, x code
  int32_t pickRect[4] = {0, 0, 0, 0};  // left, top, right, bottom, inclusive
  const float* lassoPoints = nullptr;
  int32_t lassoCount = 0;
  int32_t hitTotal = 0;
  HitList hitList;
  COrvaView* view = nullptr;
  DeviceContext* dc = nullptr;  // the drawing target's device context
  uint16_t pickMode = 0;
  uint16_t candidateHit = 0;
  CSceneObject* dragList = nullptr;
  int32_t dragging = 0;  // kDragRunning or kWheelStep while the views draw their quick pictures
  float firstVertex[3] = {0, 0, 0};
  Matrix4 viewportMatrix;
  Matrix4 modelMatrix;
  Matrix4 composedMatrix;
  Matrix4 dragMatrix = kIdentityMatrix;
  DibHeader dibHeader;
  DrawPen pen;
  int32_t glImageMode = 0;
};

extern DrawContext g_drawContext;

// Start-up values: matrices zero with element 15 = 1 (the drag matrix the identity), a hit list of
// 256 slots, everything else zero. Tests call it to start from a clean layer.
void ResetDrawContext();

// The drawing target: the view whose canvas draw mode draws on; null when none.
COrvaView* GetDrawView();
// Makes the view the drawing target with a new device context on its canvas (none for null), the
// layer's pen selected, and returns the previous target. The current target is returned unchanged and
// keeps its device context.
COrvaView* SetDrawView(COrvaView* view);

// The device context that draw mode draws on (null: draw mode draws nothing); the layer's pen is
// selected into it. Returns the previous one. The drawing target stays as it is (off-screen drawing
// swaps the device for a while; tests draw without a view).
DeviceContext* SetDrawDevice(DeviceContext* device);

void SetViewport(int width, int height, float scale, float ySign);
void SetModelMatrix(const Matrix4& m);
void MultiplyModelMatrix(const Matrix4& m);
Matrix4 GetModelMatrix();
Matrix4 GetComposedMatrix();
Matrix4 GetInverseComposedMatrix();

// Keeps p[axis] and gives the point under pixel (x, y) whose coordinate `axis` has that value. The axis must
// not lie in the screen plane (callers pass the depth axis).
void ScreenToPlanePoint(int axis, float x, float y, Vec3& p);

void BeginPrimitive(int mode);
void AddVertex(Vec3 p);
void EndPrimitive();
// The pixels a lattice's lines painted on the drawing device, kept to paint them again: which
// pixels of a rectangle (a bit each, rows of wordsPerRow words) under which composed matrix, clip
// rectangle and one-pixel pen, and the state the lines left the layer and the device in. Painting
// it again paints what the lines would, in the pen's colour then.
struct LatticePicture {
  bool valid = false;
  Matrix4 matrix;
  PixelRect clip;
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t wordsPerRow = 0;
  std::vector<uint64_t> bits;
  int32_t rows = 0;
  float firstVertex[3] = {0, 0, 0};
  int32_t lastX = 0;
  int32_t lastY = 0;

  size_t Bytes() const { return sizeof(LatticePicture) + sizeof(uint64_t) * bits.capacity(); }
  void Forget() {
    valid = false;
    bits = std::vector<uint64_t>();
  }
};

// Draws every row of a rows x cols lattice of model points (row-major) as an open polyline, then
// every column: the lines and pick tests of one primitive 1 per row and per column, with each point
// transformed once instead of once per line through it. When drawing on the device with a one-pixel
// pen (nothing recording), what the lines paint is also kept in *keep when given, and true returned
// (otherwise *keep stays as it was).
bool DrawLatticeLines(const Vec3* points, int rows, int cols, LatticePicture* keep = nullptr);
// The matrix and clip rectangle a lattice picture would be made under now; false when none would be
// (picking, recording, no device or a wide pen).
bool LatticePictureKeyNow(Matrix4& matrix, PixelRect& clip);
// Paints a kept picture again when it was made under the present matrix, clip rectangle and pen (a
// one-pixel pen, drawing on the device, nothing recording), leaving the layer as the lines did, and
// returns true; otherwise does nothing and returns false.
bool DrawLatticePicture(const LatticePicture& picture);
// Draws count >= 1 model points as one open polyline: what a primitive 1 of those vertices draws or
// pick-tests, with each point transformed and rounded to its pixel once, and a point that falls in the
// pixel of the one before left out (a line to the current position paints nothing).
void DrawPolylinePoints(const Vec3* points, int count);
// Every polyline of a list, each as DrawPolylinePoints draws it.
void DrawPolylines(const Vec3* points, const int32_t* counts, size_t polylines);
void DrawMoveTo(float x, float y);
void DrawLineTo(float x, float y);
// A closed rectangle given in window pixels (rubber bands).
void DrawScreenRect(int left, int top, int right, int bottom);
// Evaluates a padded control polygon at a subdivision level and draws it as one open polyline.
void DrawCurvePolyline(int level, const Vec3* polygon, int count);
// Draws a label of digits and points above and to the right of a model point.
void DrawStrokeDigits(Vec3 p, const char* text);
// Between these (nested pairs count as one), the labels that DrawStrokeDigits draws on the device
// are painted together at the end: the same pixels, with the strokes that labels repeat over one
// another painted once; a marker square that repeats the one before paints nothing. Nothing but
// markers and labels of one colour may draw on the device in between.
void BeginStrokeDigitBatch();
void EndStrokeDigitBatch();
// Replaces the pen by a solid pen of that colour; returns the previous colour.
uint32_t SetPenColor(uint32_t colour);

// The header of a 24-bit bottom-up image of that size (filled on first use).
const DibHeader& GetDibInfo(int width, int height);
// Puts all rows of a 24-bit bottom-up image on the device context with its top-left corner at (x, y).
void DrawDibRows(int x, int y, int width, int height, const uint8_t* pixels);
// Stretches part (sx, sy, sw, sh; bottom-up) of a 24-bit image onto (dx, dy, dw, dh) of the device
// context.
void StretchDib(int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, int imageWidth, int imageHeight,
                const uint8_t* pixels);

// Pick mode.
void SetPickRect(int left, int top, int right, int bottom);
void PickAtPoint(int x, int y);
void SetPickAperture(uint16_t aperture);
void BeginPick();
// Lasso pick with a polygon of x, y, z per point (z ignored), kept alive by the caller until EndPick.
void SetLassoPick(int count, const float* points);
bool PointInLasso(float x, float y);
bool SegmentCrossesLasso(float x1, float y1, float x2, float y2);
void SetPickCandidate(CSceneObject* object);
void RecordPickHit();
int EndPick();
CSceneObject* GetPickHit(int i);

// Tests: every primitive drawn (or pick-tested) while a recorder is installed.
struct RecordedPrimitive {
  int mode = 0;
  std::vector<Vec3> vertices;  // model coordinates as given to AddVertex
  uint32_t penColour = 0;
};
// Installs a list that receives every primitive (null: none). Returns the previous one.
std::vector<RecordedPrimitive>* SetPrimitiveRecorder(std::vector<RecordedPrimitive>* recorder);
