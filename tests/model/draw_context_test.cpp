// The draw and pick layer as the object draws use it.
#include "view/draw_context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "model/tline_object.h"

namespace {

class DrawContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDrawContext();
    g_drawContext.viewportMatrix = kIdentityMatrix;
    SetModelMatrix(kIdentityMatrix);  // model coordinates are window pixels
  }
  void TearDown() override {
    SetDrawDevice(nullptr);
    ResetDrawContext();
  }

  // Picks one closed or open polyline against the rectangle; true when it is hit.
  bool Hits(std::vector<Vec3> points, int mode) {
    BeginPick();
    SetPickCandidate(&line);
    BeginPrimitive(mode);
    for (const Vec3& p : points) AddVertex(p);
    EndPrimitive();
    return EndPick() == 1;
  }

  CTLineObject line;
};

TEST_F(DrawContextTest, RectanglePicks) {
  SetPickRect(10, 10, 20, 20);
  struct Case {
    const char* name;
    std::vector<Vec3> points;
    int mode;
    bool hit;
  } cases[] = {
      {"point on the border", {Vec3(20, 15, 0)}, 0, true},
      {"marker touching", {Vec3(22, 15, 0)}, 0, true},
      {"far marker", {Vec3(30, 15, 0)}, 0, false},
      {"segment across", {Vec3(0, 15, 0), Vec3(30, 15, 0)}, 1, true},
      {"segment on one side", {Vec3(0, 0, 0), Vec3(30, 5, 0)}, 1, false},
      {"diagonal past a corner", {Vec3(0, 25, 0), Vec3(25, 50, 0)}, 1, false},
      {"diagonal through a corner", {Vec3(0, 30, 0), Vec3(30, 0, 0)}, 1, true},
      {"closing segment alone crosses", {Vec3(0, 15, 0), Vec3(0, 40, 0), Vec3(40, 40, 0), Vec3(40, 15, 0)}, 2, true},
      {"the same polyline left open", {Vec3(0, 15, 0), Vec3(0, 40, 0), Vec3(40, 40, 0), Vec3(40, 15, 0)}, 1, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Hits(c.points, c.mode), c.hit) << c.name;

  // Two primitives that both hit record the object once.
  BeginPick();
  SetPickCandidate(&line);
  for (int k = 0; k < 2; ++k) {
    BeginPrimitive(1);
    AddVertex(Vec3(0, 15, 0));
    AddVertex(Vec3(30, 15, 0));
    EndPrimitive();
  }
  EXPECT_EQ(EndPick(), 1);
  EXPECT_EQ(GetPickHit(0), &line);
  EXPECT_EQ(GetPickHit(1), nullptr);
  EXPECT_EQ(GetPickHit(-1), nullptr);
}

TEST_F(DrawContextTest, LassoPicks) {
  // A thin lasso becomes a point pick at its centre.
  const float thin[] = {10, 0, 0, 12, 0, 0, 12, 50, 0, 10, 50, 0};
  SetLassoPick(4, thin);
  EXPECT_EQ(g_drawContext.lassoCount, 0);
  EXPECT_EQ(g_drawContext.pickRect[0], 9);
  EXPECT_EQ(g_drawContext.pickRect[3], 27);
  EndPick();

  // A triangle lasso.
  const float triangle[] = {0, 0, 0, 40, 0, 0, 0, 40, 0};
  auto pick = [&](std::vector<Vec3> points) {
    SetLassoPick(3, triangle);
    SetPickCandidate(&line);
    BeginPrimitive(1);
    for (const Vec3& p : points) AddVertex(p);
    EndPrimitive();
    return EndPick() == 1;
  };
  EXPECT_TRUE(pick({Vec3(50, 5, 0), Vec3(5, 5, 0)}));        // ends inside
  EXPECT_TRUE(pick({Vec3(50, 10, 0), Vec3(-10, 10, 0)}));    // crosses without ending inside
  EXPECT_EQ(g_drawContext.pickRect[2], 40);
  EXPECT_FALSE(pick({Vec3(35, 35, 0), Vec3(38, 30, 0)}));    // in the box, outside the triangle
  EXPECT_FALSE(pick({Vec3(45, -5, 0), Vec3(40, 0, 0)}));     // touches a vertex only
  EXPECT_TRUE(PointInLasso(1, 1));
  EXPECT_FALSE(PointInLasso(30, 30));
}

TEST_F(DrawContextTest, DrawModeStrokesAndDigits) {
  Canvas canvas(20, 10, 0);
  DeviceContext dc(&canvas);
  SetDrawDevice(&dc);
  EXPECT_EQ(SetPenColor(0xFF), 0u);
  BeginPrimitive(2);
  AddVertex(Vec3(1.4f, 2.6f, 0));  // pixel (1, 3)
  AddVertex(Vec3(5, 3, 0));
  AddVertex(Vec3(5, 6, 0));
  EndPrimitive();
  EXPECT_EQ(canvas.Pixel(1, 3), 0xFFu);
  EXPECT_EQ(canvas.Pixel(4, 3), 0xFFu);
  EXPECT_EQ(canvas.Pixel(5, 5), 0xFFu);
  EXPECT_EQ(canvas.Pixel(3, 4), 0xFFu);  // the closing line back to the first vertex
  EXPECT_EQ(canvas.Pixel(8, 3), 0u);
  SetDrawDevice(nullptr);

  // "12" and "1-2" draw the same strokes; the 2 stands 9 pixels right of the 1.
  std::vector<RecordedPrimitive> a, b;
  SetPrimitiveRecorder(&a);
  DrawStrokeDigits(Vec3(100, 100, 0), "12");
  SetPrimitiveRecorder(&b);
  DrawStrokeDigits(Vec3(100, 100, 0), "1-2");
  SetPrimitiveRecorder(nullptr);
  ASSERT_EQ(a.size(), 2u);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i].vertices.size(), b[i].vertices.size());
    for (size_t k = 0; k < a[i].vertices.size(); ++k) EXPECT_EQ(a[i].vertices[k].x, b[i].vertices[k].x);
  }
  EXPECT_EQ(a[0].vertices[0].x, 107);
  EXPECT_EQ(a[1].vertices[0].x, 116);
  EXPECT_EQ(a[1].vertices[0].y, 100);
  // The model matrix is back afterwards.
  EXPECT_EQ(GetModelMatrix()[0], 1);
}

// A lattice draws and picks what one open polyline per row and per column draws and picks: wavy
// lattices of 2 to 24 columns at scales from all in one pixel and a fraction of a pixel a step to far beyond the canvas
// (and with a point at infinity and one not a number), on a canvas with and without a clip
// rectangle, with a one-pixel and a wide pen.
TEST_F(DrawContextTest, ALatticeIsItsRowAndColumnPolylines) {
  constexpr int kW = 64, kH = 48;
  const float scales[] = {0.3f, 1.0f, 2.7f, 9.0f, 1e5f, 3e9f, 0.01f};
  int polylineHits = 0, latticeHits = 0;
  for (int variant = 0; variant < 28; ++variant) {
    const float scale = scales[variant % 7];
    const int penWidth = variant < 14 ? 1 : 3;
    const int rows = 3 + variant % 5, cols = 2 + (5 * variant) % 23;
    std::vector<Vec3> points;
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j)
        points.emplace_back(30.0f + scale * (j + 0.37f * std::sin(1.3f * i + j)),
                            20.0f + scale * (i + 0.41f * std::cos(0.7f * j - i)), 0.0f);
    if (variant == 7) points[1].x = std::numeric_limits<float>::infinity();
    if (variant == 9) points[2].y = std::numeric_limits<float>::quiet_NaN();
    Canvas byPolylines(kW, kH, 0), byLattice(kW, kH, 0);
    DeviceContext a(&byPolylines), b(&byLattice);
    if (variant % 2) {
      a.SetClipRect({5, 3, 50, 40});
      b.SetClipRect({5, 3, 50, 40});
    }
    SetDrawDevice(&a);
    SetPenColor(0x00FF00);
    a.SelectPen(Pen{0x00FF00, penWidth});
    for (int i = 0; i < rows; ++i) {
      BeginPrimitive(1);
      for (int j = 0; j < cols; ++j) AddVertex(points[static_cast<size_t>(i * cols + j)]);
      EndPrimitive();
    }
    for (int j = 0; j < cols; ++j) {
      BeginPrimitive(1);
      for (int i = 0; i < rows; ++i) AddVertex(points[static_cast<size_t>(i * cols + j)]);
      EndPrimitive();
    }
    SetDrawDevice(&b);
    b.SelectPen(Pen{0x00FF00, penWidth});
    DrawLatticeLines(points.data(), rows, cols);
    SetDrawDevice(nullptr);
    ASSERT_EQ(std::memcmp(byPolylines.Data(), byLattice.Data(), sizeof(uint32_t) * kW * kH), 0)
        << "variant " << variant;
    // The pick of a small rectangle at several places.
    for (int x = 0; x < kW; x += 7) {
      SetPickRect(x, 20, x + 2, 22);
      BeginPick();
      SetPickCandidate(&line);
      for (int i = 0; i < rows; ++i) {
        BeginPrimitive(1);
        for (int j = 0; j < cols; ++j) AddVertex(points[static_cast<size_t>(i * cols + j)]);
        EndPrimitive();
      }
      for (int j = 0; j < cols; ++j) {
        BeginPrimitive(1);
        for (int i = 0; i < rows; ++i) AddVertex(points[static_cast<size_t>(i * cols + j)]);
        EndPrimitive();
      }
      const int expected = EndPick();
      BeginPick();
      SetPickCandidate(&line);
      DrawLatticeLines(points.data(), rows, cols);
      const int got = EndPick();
      EXPECT_EQ(got, expected) << "variant " << variant << " x " << x;
      polylineHits += expected;
      latticeHits += got;
    }
  }
  EXPECT_GT(polylineHits, 5);  // the picks do hit lattices
  EXPECT_EQ(latticeHits, polylineHits);
}

// A batch of markers and labels paints what they paint drawn one by one, and leaves the layer and
// the device as they leave them: dense labels (most in the pixel of the one before), labels past the
// edge, too long to wait and with characters without glyphs, under a matrix whose label matrix is
// not exactly the identity, with and without a clip; over several batches in which a drag moves a
// few labels, then others, as the views draw them again and again.
TEST_F(DrawContextTest, ABatchOfLabelsPaintsTheLabelsOneByOne) {
  constexpr int kW = 160, kH = 120;
  Matrix4 model = kIdentityMatrix;
  model[0] = model[5] = 3.7f;
  model[12] = 11.3f;
  model[13] = 7.9f;
  SetModelMatrix(model);
  std::vector<Vec3> points;
  std::vector<std::string> texts;
  for (int i = 0; i < 300; ++i) {
    points.emplace_back(-4.0f + 0.13f * static_cast<float>(i % 40), 1.0f + 0.07f * static_cast<float>(i), 0.0f);
    texts.push_back(i % 17 == 5 ? std::to_string(i) + ".." + std::to_string(i + 2) : std::to_string(i));
  }
  texts[7] = "1-2";
  texts[299] = std::string(40, '8');
  // Each batch moves some labels: none, the same few twice, then others, then one of them back.
  const std::vector<std::vector<int>> moves = {{}, {3, 150, 298}, {3, 150, 298}, {3, 150, 298}, {40, 41}, {}, {41}};
  for (int clipped = 0; clipped < 2; ++clipped) {
    for (size_t frame = 0; frame < moves.size(); ++frame) {
      for (int i : moves[frame]) points[static_cast<size_t>(i)].x += 0.61f * static_cast<float>(frame);
      Canvas one(kW, kH), batch(kW, kH);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) one.Row(y)[x] = batch.Row(y)[x] = static_cast<uint32_t>(x * 31 + y * 7);
      DeviceContext a(&one), b(&batch);
      if (clipped) {
        a.SetClipRect({9, 4, 150, 100});
        b.SetClipRect({9, 4, 150, 100});
      }
      // The markers of the points, then their labels.
      auto draw = [&] {
        BeginPrimitive(0);
        for (const Vec3& p : points) AddVertex(p);
        EndPrimitive();
        for (size_t i = 0; i < points.size(); ++i) DrawStrokeDigits(points[i], texts[i].c_str());
      };
      SetDrawDevice(&a);
      SetPenColor(0xFF0000);
      draw();
      const DrawContext byOne = g_drawContext;
      SetDrawDevice(&b);
      SetPenColor(0xFF0000);
      BeginStrokeDigitBatch();
      draw();
      EndStrokeDigitBatch();
      SetDrawDevice(nullptr);
      ASSERT_EQ(std::memcmp(one.Data(), batch.Data(), sizeof(uint32_t) * kW * kH), 0)
          << "clipped " << clipped << " frame " << frame;
      EXPECT_EQ(b.CurrentX(), a.CurrentX());
      EXPECT_EQ(b.CurrentY(), a.CurrentY());
      EXPECT_EQ(g_drawContext.primitiveMode, byOne.primitiveMode);
      EXPECT_EQ(g_drawContext.vertexCount, byOne.vertexCount);
      EXPECT_EQ(std::memcmp(g_drawContext.firstVertex, byOne.firstVertex, sizeof byOne.firstVertex), 0);
      EXPECT_EQ(std::memcmp(&g_drawContext.modelMatrix, &model, sizeof model), 0);
    }
  }
}

TEST_F(DrawContextTest, ViewportAndScreenToPlane) {
  SetViewport(101, 51, 2.0f, -1.0f);
  Matrix4 v = g_drawContext.viewportMatrix;
  EXPECT_EQ(v[0], 50);
  EXPECT_EQ(v[5], -50);
  EXPECT_EQ(v[12], 50);
  EXPECT_EQ(v[13], 25);
  SetModelMatrix(kIdentityMatrix);
  Vec3 p(0, 0, 3);
  ScreenToPlanePoint(2, 100, 0, p);
  EXPECT_FLOAT_EQ(p.x, 1);
  EXPECT_FLOAT_EQ(p.y, 0.5f);
  EXPECT_EQ(p.z, 3);
}

TEST_F(DrawContextTest, HitListGrows) {
  SetPickRect(0, 0, 10, 10);
  BeginPick();
  std::vector<CTLineObject> lines(300);
  for (CTLineObject& l : lines) {
    SetPickCandidate(&l);
    BeginPrimitive(0);
    AddVertex(Vec3(5, 5, 0));
    EndPrimitive();
  }
  EXPECT_EQ(EndPick(), 300);
  EXPECT_GE(g_drawContext.hitList.capacity, 512);
  EXPECT_EQ(GetPickHit(299), &lines[299]);
}

}  // namespace
