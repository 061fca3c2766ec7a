// Text to curves: hand-made glyph outlines, Liberation Sans through the real font service, and the
// Text command with its dialog and the Block dialog in a top view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "model/block_object.h"
#include "model/curve_object.h"
#include "model/object_list.h"
#include "tools/curves/block_dialog.h"
#include "tools/curves/text_to_curves.h"
#include "tools/kit/view_frame.h"
#include "tools/input/input_view_fixture.h"

namespace {

constexpr int32_t kOne = 65536;

OutlinePoint At(int x, int y) { return OutlinePoint{x * kOne, y * kOne}; }

double SignedArea(const std::vector<Vec3>& p) {
  double a = 0.0;
  for (size_t i = 0; i < p.size(); ++i) {
    const Vec3& u = p[i];
    const Vec3& w = p[(i + 1) % p.size()];
    a += static_cast<double>(u.x) * w.y - static_cast<double>(w.x) * u.y;
  }
  return a * 0.5;
}

class TextToCurvesTest : public InputViewTest {
 protected:
  void UseFont(int height = -40) {
    g_textLogFont.faceName = "Liberation Sans";
    g_textLogFont.height = height;
    g_textFont = Font::Open(g_textLogFont);
    ASSERT_NE(g_textFont, nullptr);
    ASSERT_TRUE(g_textFont->Match().familyMatches);
  }
  std::vector<CCurveObject*> Curves() {
    std::vector<CCurveObject*> all;
    for (CSceneObject* o = g_objectListHead; o; o = o->next)
      if (o->TypeCode() == 2 && o->state >= 0 && o->state <= kStatePicked) all.push_back(static_cast<CCurveObject*>(o));
    return all;
  }
  std::vector<CBlockObject*> Blocks() {
    std::vector<CBlockObject*> all;
    for (CSceneObject* o = g_objectListHead; o; o = o->next)
      if (auto* b = dynamic_cast<CBlockObject*>(o); b && o->state >= 0) all.push_back(b);
    return all;
  }
  static std::vector<Vec3> PointsOf(const CCurveObject* c) { return std::vector<Vec3>(c->points.begin(), c->points.end()); }
};

// A square with its closing point repeated and an empty record, a one-point contour, and a contour of
// one quadratic record.
GlyphOutline HandMadeGlyph() {
  GlyphOutline g;
  OutlineContour square;
  square.start = At(0, 0);
  square.records.push_back({kOutlineLine, {At(0, 20), At(20, 20), At(20, 0)}});
  square.records.push_back({kOutlineQSpline, {}});
  square.records.push_back({kOutlineLine, {At(0, 0)}});
  OutlineContour dot;
  dot.start = At(5, 5);
  OutlineContour bulge;
  bulge.start = At(0, 0);
  bulge.records.push_back({kOutlineQSpline, {At(10, 10), At(20, 0)}});
  g.contours = {square, dot, bulge};
  g.cellIncX = 30;
  return g;
}

TEST_F(TextToCurvesTest, HandMadeOutlineDropsDuplicatesTheClosingPointAndTooShortContours) {
  const std::vector<std::vector<Vec3>> c = GlyphContourPoints(HandMadeGlyph(), 10.0, ViewFrame{});
  ASSERT_EQ(c.size(), 2u);  // the one-point contour is dropped
  // The square reversed: from its last corner back to the start.
  const std::vector<Vec3> want = {Vec3(1.5f, 0, 0), Vec3(1.5f, 1, 0), Vec3(0.5f, 1, 0), Vec3(0.5f, 0, 0)};
  ASSERT_EQ(c[0].size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(c[0][i].x, want[i].x, 1e-6) << i;
    EXPECT_NEAR(c[0][i].y, want[i].y, 1e-6) << i;
  }
  // One record of 2 points at level 4: 9 samples after the start, the first equal to it.
  EXPECT_EQ(c[1].size(), 9u);
  EXPECT_NEAR(c[1].front().x, 1.5f, 1e-5);  // reversed: the record's end comes first
}

// A dropped contour is not passed to the block maker: the block holds the kept contours only.
TEST_F(TextToCurvesTest, BlockTextPassesOnlyTheKeptContours) {
  BlockDialog().thicknessText = "1";
  const GlyphOutline g = HandMadeGlyph();
  MakeGlyphBlock(GlyphContourPoints(g, 0.0, ViewFrame{}), ViewFrame{});
  ASSERT_EQ(Blocks().size(), 1u);
  EXPECT_EQ(Blocks()[0]->contourCount, 2);
  EXPECT_EQ(Blocks()[0]->contourSizes[0], 4);
  EXPECT_EQ(Blocks()[0]->contourSizes[1], 9);
}

TEST_F(TextToCurvesTest, CapitalIIsOneClosedCurveWithOnePointPerCorner) {
  UseFont();
  TextToCurves("I", 0, ViewFrame{});
  ASSERT_EQ(Curves().size(), 1u);
  const CCurveObject* c = Curves()[0];
  EXPECT_EQ(c->pointCount(), 4);
  EXPECT_EQ(c->closed, 1);
  EXPECT_EQ(c->level, 0);
  EXPECT_EQ(c->cvsHidden, 1);
  EXPECT_GT(SignedArea(PointsOf(c)), 0.0);  // anticlockwise
}

TEST_F(TextToCurvesTest, SmallOHasAnAnticlockwiseOutlineAndAClockwiseHoleInsideIt) {
  UseFont();
  TextToCurves("o", 0, ViewFrame{});
  ASSERT_EQ(Curves().size(), 2u);
  std::vector<Vec3> a = PointsOf(Curves()[0]), b = PointsOf(Curves()[1]);
  if (std::fabs(SignedArea(a)) < std::fabs(SignedArea(b))) std::swap(a, b);
  EXPECT_GT(SignedArea(a), 0.0);
  EXPECT_LT(SignedArea(b), 0.0);
  auto box = [](const std::vector<Vec3>& p, float& x0, float& x1) {
    x0 = 1e30f;
    x1 = -1e30f;
    for (const Vec3& q : p) {
      x0 = std::min(x0, q.x);
      x1 = std::max(x1, q.x);
    }
  };
  float ax0, ax1, bx0, bx1;
  box(a, ax0, ax1);
  box(b, bx0, bx1);
  EXPECT_LT(ax0, bx0);
  EXPECT_GT(ax1, bx1);
}

TEST_F(TextToCurvesTest, RepeatedLettersAndASpaceMoveByTheCellIncrement) {
  UseFont();
  GlyphOutline i, space;
  ASSERT_TRUE(g_textFont->GetGlyphOutline(U'I', i));
  ASSERT_TRUE(g_textFont->GetGlyphOutline(U' ', space));
  TextToCurves("II I", 0, ViewFrame{});
  const std::vector<CCurveObject*> c = Curves();
  ASSERT_EQ(c.size(), 3u);  // the blank makes no curve
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(c[1]->points[k].x - c[0]->points[k].x, 0.05 * i.cellIncX, 1e-4) << k;
    EXPECT_NEAR(c[1]->points[k].y, c[0]->points[k].y, 1e-6) << k;
    EXPECT_NEAR(c[2]->points[k].x - c[1]->points[k].x, 0.05 * (i.cellIncX + space.cellIncX), 1e-4) << k;
  }
}

TEST_F(TextToCurvesTest, TextCommandWithBlockTextMakesOneBlockPerCharacterOrNothingOnCancel) {
  UseFont();
  std::string shownFace;
  app->dialogs.Expect(kTextDialogId)
      .Call([&](Dialog& d) { shownFace = d.ControlFont(kTextEditId).faceName; })
      .SetText(kTextEditId, "AB")
      .Ok();
  app->dialogs.Expect(kBlockDialogId).SetText(kBlockThicknessEditId, "1").Cancel();
  Command(9040);
  EXPECT_EQ(shownFace, "Liberation Sans");  // the edit shows the chosen font
  EXPECT_TRUE(Blocks().empty());
  EXPECT_TRUE(Curves().empty());
  app->dialogs.Expect(kTextDialogId).Ok();  // the text stays
  app->dialogs.Expect(kBlockDialogId).SetText(kBlockThicknessEditId, "1").Ok();
  Command(9040);
  const std::vector<CBlockObject*> blocks = Blocks();
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0]->contourCount, 2);  // "A" with its hole
  EXPECT_EQ(blocks[1]->contourCount, 3);  // "B" with two
  // Without block text: curves.
  app->dialogs.Expect(kTextDialogId).SetText(kTextEditId, "I").Check(kTextBlockCheckId, 0).Ok();
  Command(9040);
  EXPECT_EQ(Curves().size(), 1u);
}

}  // namespace
