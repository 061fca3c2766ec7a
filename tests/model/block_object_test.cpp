/*
 * Checks block objects, which carry closed contours along a depth axis and finish each end sharp,
 * filleted or chamfered. Most tests build a block directly through NewBlock and then read its
 * linked lists of side surfaces and outline curves; others send it through its byte record, clone
 * it, or create it with the commands that work on the global object list. The expected numbers
 * rest on one rule: the thickness measures the wall alone, and each finished end adds the edge
 * radius to the depth. The fixture supplies the model, the model matrix, the empty object list and
 * the current camera that these steps share.
 */
#include <gtest/gtest.h>

#include "kernel/polyline_frames.h"

#include <cmath>

#include "model/block_makers.h"
#include "model/object_list.h"
#include "model/scene_model.h"
#include "tools/kit/current_view.h"
#include "view/view_camera.h"
#include "model/surface_object.h"
#include "placed_test_support.h"

namespace {

// Each test starts with an identity model matrix and an empty object list, set after
// StartModelTest and before the model is shown. TearDown undoes this in reverse: the model is
// closed before the test environment is finished.
class BlockTest : public ModelInViewTest<> {
 protected:
  void SetUp() override {
    StartModelTest();
    SetModelMatrix(kIdentityMatrix);
    ResetObjectList();
    ShowModel();
  }
  void TearDown() override {
    CloseModel();
    FinishModelTest();
  }
};

// Eight points on the unit circle in steps of 45 degrees, counter-clockwise from (1, 0, 0); point
// 2 is (0, 1, 0). The first point is not repeated at the end, since the surfaces and outlines made
// from it are marked closed instead.
std::vector<Vec3> Octagon() {
  std::vector<Vec3> p;
  for (int i = 0; i < 8; ++i) {
    double a = i * 3.14159265358979 / 4;
    p.emplace_back(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), 0.0f);
  }
  return p;
}

// A block of one contour in the given axes (not added to any list).
CBlockObject* NewBlock(const std::vector<Vec3>& contour, int front, int back, float radius, float thickness,
                       int h = 0, int v = 1, int d = 2) {
  CBlockObject* block = new CBlockObject();
  block->contourCount = 1;
  block->contourSizes = new int32_t[1]{static_cast<int32_t>(contour.size())};
  block->contourLevels = new int32_t[1]{8};
  block->contourPoints = new Vec3[contour.size()];
  std::copy(contour.begin(), contour.end(), block->contourPoints);
  block->frontEnd = front;
  block->backEnd = back;
  block->edgeRadius = radius;
  block->thickness = thickness;
  block->horizontalAxis = h;
  block->verticalAxis = v;
  block->depthAxis = d;
  block->materialName = kMaterialGold;
  // The geometry is derived from the fields above, so this call has to come last; a field changed
  // later is not reflected in the surfaces. The caller owns the result.
  BuildGeometry(*block);
  return block;
}

// Collects the list in its own order, which the tests rely on: the wall comes first, then the edge
// surfaces. The pointers still belong to the block and die with it.
std::vector<CSurfaceObject*> Surfaces(const CBlockObject& block) {
  std::vector<CSurfaceObject*> out;
  for (CSceneObject* s = block.sideSurfaces; s; s = s->next) out.push_back(static_cast<CSurfaceObject*>(s));
  return out;
}

// For one contour the back outline comes first and the front outline second. As with Surfaces, the
// block keeps ownership.
std::vector<CCurveObject*> Outlines(const CBlockObject& block) {
  std::vector<CCurveObject*> out;
  for (CSceneObject* c = block.outlineCurves; c; c = c->next) out.push_back(static_cast<CCurveObject*>(c));
  return out;
}

float Coord(const Vec3& p, int axis) { return axis == 0 ? p.x : (axis == 1 ? p.y : p.z); }

// Ignores z, so for a point of the octagon or its offset this is the distance from the block's
// axis.
float Length2D(const Vec3& p) { return std::sqrt(p.x * p.x + p.y * p.y); }

TEST_F(BlockTest, WallsEdgesAndOutlinesFollowTheEndTypes) {
  // A wall or a chamfer has 2 rows, a fillet 5. With a back fillet of 0.5 and thickness 2 the wall
  // runs from 0.5 to 2.5, and the sharp front ends there too. With both fillets of 0.25 and
  // thickness 1 the front outline lies at 0.25 + 1 + 0.25 = 1.5, negative because depth along y
  // counts backwards. Without thickness there is no wall, so two chamfers of 0.1 leave two
  // surfaces and a front depth of 0.2.
  struct Case {
    const char* name;
    int front, back;
    float radius, thickness;
    int depthAxis;
    std::vector<int> rows;  // rows of each side surface, in order
    float wallFrom, wallTo;  // signed depth of the wall's rows
    float frontDepth;        // signed depth of the front outline
    // The radius the block keeps after building: it becomes 0 when both ends are sharp, as 0.3
    // does in the first case, or when its size is below 0.001.
    float radiusAfter;
  } cases[] = {
      {"sharp, depth z", 0, 0, 0.3f, 2, 2, {2}, 0, 2, 2, 0},
      {"sharp, front view", 0, 0, 0, 2, 1, {2}, 0, -2, -2, 0},
      {"back fillet", 0, 1, 0.5f, 2, 2, {2, 5}, 0.5f, 2.5f, 2.5f, 0.5f},
      {"front chamfer", 2, 0, 0.5f, 2, 2, {2, 2}, 0, 2, 2.5f, 0.5f},
      {"both fillets, front view", 1, 1, 0.25f, 1, 1, {2, 5, 5}, -0.25f, -1.25f, -1.5f, 0.25f},
      {"radius below 0.001 snaps to 0", 1, 1, 0.0005f, 2, 2, {2}, 0, 2, 2, 0},
      {"negative tiny radius", 2, 0, -0.0009f, 2, 2, {2}, 0, 2, 2, 0},
      {"no thickness", 0, 0, 0, 0, 2, {}, 0, 0, 0, 0},
      {"no thickness, chamfers", 2, 2, 0.1f, 0, 2, {2, 2}, 0, 0, 0.2f, 0.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The profile uses the two axes the depth leaves free: x and y for depth z, x and z for depth
    // y.
    int h = 0, v = c.depthAxis == 2 ? 1 : 2;
    std::vector<Vec3> contour = Octagon();
    if (c.depthAxis == 1) {
      for (Vec3& p : contour) p = Vec3(p.x, 0, p.y);  // the profile in the x-z plane
    }
    ObjectPtr owner(NewBlock(contour, c.front, c.back, c.radius, c.thickness, h, v, c.depthAxis));
    auto* block = static_cast<CBlockObject*>(owner.get());
    EXPECT_FLOAT_EQ(block->edgeRadius, c.radiusAfter);
    std::vector<CSurfaceObject*> surfaces = Surfaces(*block);
    ASSERT_EQ(surfaces.size(), c.rows.size());
    for (size_t i = 0; i < surfaces.size(); ++i) {
      EXPECT_EQ(surfaces[i]->rows, c.rows[i]);
      EXPECT_EQ(surfaces[i]->cols, 8);
      EXPECT_EQ(surfaces[i]->pointCount(), 8 * c.rows[i]);
      EXPECT_EQ(surfaces[i]->vClosed, 1);
      // The five-row fillets are curved across their rows and get level 4; two-row surfaces are
      // straight there and need no subdivision.
      EXPECT_EQ(surfaces[i]->uLevel, c.rows[i] == 2 ? 0 : 4);
      EXPECT_EQ(surfaces[i]->normalSign, -1);
    }
    // Without thickness, surface 0 is either absent or an edge surface, so there are no wall rows
    // to look at.
    if (c.thickness > 0.001f) {
      EXPECT_FLOAT_EQ(Coord(surfaces[0]->NetPoint(0, 3), c.depthAxis), c.wallFrom);
      EXPECT_FLOAT_EQ(Coord(surfaces[0]->NetPoint(1, 3), c.depthAxis), c.wallTo);
    }
    std::vector<CCurveObject*> outlines = Outlines(*block);
    ASSERT_EQ(outlines.size(), 2u);
    EXPECT_EQ(outlines[0]->closed, 1);
    EXPECT_EQ(outlines[0]->pointCount(), 8);
    EXPECT_FLOAT_EQ(Coord(outlines[0]->points[0], c.depthAxis), 0);
    EXPECT_FLOAT_EQ(Coord(outlines[1]->points[0], c.depthAxis), c.frontDepth);
    Vec3 min, max;
    block->GetBoundingBox(min, max, kIdentityMatrix);
    // The box is taken from the side surfaces alone. A block that has only outlines leaves the
    // minimum at its starting value of 1e30.
    EXPECT_EQ(min.x == 1e30f, surfaces.empty());
    ExpectStableRecord(*block);
  }
}

TEST_F(BlockTest, BackFilletRunsFromTheContourToTheOffsetContour) {
  ObjectPtr owner(NewBlock(Octagon(), 0, 1, 0.5f, 2));
  auto* block = static_cast<CBlockObject*>(owner.get());
  std::vector<CSurfaceObject*> s = Surfaces(*block);
  ASSERT_EQ(s.size(), 2u);
  CSurfaceObject* wall = s[0];
  CSurfaceObject* fillet = s[1];
  for (int i = 0; i < 8; ++i) {
    // The wall stands on the contour moved outwards by the radius; the octagon's vertices are smooth
    // ones, whose offset grows by 3 / (c + 2) with c the cosine of the turn.
    float offset = Length2D(wall->NetPoint(0, i));
    // The cosine of the 45 degree turn is 0.7071, so the factor is 3 / 2.7071 = 1.1082 and the
    // wall stands at 1 + 0.5 * 1.1082 = 1.5541.
    EXPECT_NEAR(offset, 1.0f + 0.5f * static_cast<float>(3.0 / (std::cos(3.14159265358979 / 4) + 2)), 1e-4f);
    EXPECT_NEAR(Length2D(fillet->NetPoint(0, i)), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(fillet->NetPoint(0, i).z, 0);
    // The fillet's last row has to coincide with the wall's first row, or a gap would open between
    // the two surfaces.
    EXPECT_FLOAT_EQ(fillet->NetPoint(4, i).x, wall->NetPoint(0, i).x);
    EXPECT_FLOAT_EQ(fillet->NetPoint(4, i).z, 0.5f);
    EXPECT_FLOAT_EQ(fillet->NetPoint(1, i).z, 0.0f);
    // Over a radius of 0.5 the five rows lie at depths 0, 0, 0.125, 0.375 and 0.5: the first two
    // share the end plane and the rest climb to the wall.
    EXPECT_FLOAT_EQ(fillet->NetPoint(2, i).z, 0.125f);
    EXPECT_FLOAT_EQ(fillet->NetPoint(3, i).z, 0.375f);
  }
  // Back outline on the contour (a filleted end), front outline on the offset contour (sharp end).
  std::vector<CCurveObject*> o = Outlines(*block);
  EXPECT_NEAR(Length2D(o[0]->points[2]), 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(o[1]->points[2].y, wall->NetPoint(1, 2).y);
  EXPECT_FLOAT_EQ(o[1]->points[2].z, 2.5f);
}

TEST_F(BlockTest, OffsetMitresCornersAndSmoothsRuns) {
  Matrix4 frame = kIdentityMatrix;  // profile plane x-y
  Vec3 path[4] = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0), Vec3(1, 2, 0)};
  std::unique_ptr<Vec3[]> o = OffsetPolyline(path, 4, 0, 1.0f, frame);
  // The vertex (1,0,0) moves by 1.5 along (0.7071, -0.7071, 0), the vertex (1,1,0) by 1 along x.
  EXPECT_NEAR(o[1].x, 1 + 1.5f * 0.70710678f, 1e-5f);
  // The factor 1.5 is the smooth-vertex rule 3 / (c + 2) again: the path turns by 90 degrees here,
  // so c is 0. At the next vertex it runs straight on, c is 1 and the factor is 1.
  EXPECT_NEAR(o[1].y, -1.5f * 0.70710678f, 1e-5f);
  EXPECT_NEAR(o[2].x, 2.0f, 1e-5f);
  EXPECT_NEAR(o[2].y, 1.0f, 1e-5f);
  // A repeated point is a sharp corner, its rows share one frame.
  Vec3 corner[5] = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0), Vec3(1, 2, 0)};
  o = OffsetPolyline(corner, 5, 0, 1.0f, frame);
  EXPECT_NEAR(o[1].x, 2.0f, 1e-5f);
  // The sharp corner goes to (2, -1), where the offset lines y = -1 and x = 2 cross. That is a
  // move of 1.414 instead of the 1.5 a smooth vertex gets.
  EXPECT_NEAR(o[1].y, -1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(o[2].x, o[1].x);
  // A path without points gives null rather than an empty array.
  EXPECT_EQ(OffsetPolyline(path, 0, 1, 1.0f, frame), nullptr);
  // Equal points collapse onto the point; nothing runs out of range.
  Vec3 same[3] = {Vec3(2, 2, 2), Vec3(2, 2, 2), Vec3(2, 2, 2)};
  o = OffsetPolyline(same, 3, 1, 1.0f, frame);
  // Equal points have no direction to offset along, so the distance of 1 has no effect and the
  // coordinate stays 2.
  EXPECT_FLOAT_EQ(o[2].x, 2);
}

TEST_F(BlockTest, LoadedMirroredBlocksTurnTheirNormals) {
  ObjectPtr owner(NewBlock(Octagon(), 1, 2, 0.2f, 1.5f));
  auto* block = static_cast<CBlockObject*>(owner.get());
  ObjectPtr plain = LoadFromBytes(SaveToBytes(*block));
  for (CSurfaceObject* s : Surfaces(*static_cast<CBlockObject*>(plain.get()))) EXPECT_EQ(s->normalSign, -1);
  Matrix4 mirror = kIdentityMatrix;
  mirror[0] = -1;
  // Together with the -1 above this maps x to -x - 10. The offset contour reaches about 1.22 from
  // the axis, so the mirrored block lies between about -11.22 and -8.78 in x, wholly below zero.
  mirror[12] = -10;
  block->Transform(mirror, 1);
  EXPECT_FLOAT_EQ(block->contourPoints[0].x, 1.0f);  // contours stay in the block's frame
  ObjectPtr mirrored = LoadFromBytes(SaveToBytes(*block));
  auto* again = static_cast<CBlockObject*>(mirrored.get());
  // The three surfaces are the wall, the back fillet and the front chamfer. Mirroring reverses
  // their orientation, so the sign that was -1 in the plain copy has to be 1 in each of them.
  ASSERT_EQ(Surfaces(*again).size(), 3u);
  for (CSurfaceObject* s : Surfaces(*again)) EXPECT_EQ(s->normalSign, 1);
  Vec3 min, max;
  again->GetBoundingBox(min, max, kIdentityMatrix);
  EXPECT_LT(max.x, 0);  // the box is in the world: mirrored
  ExpectStableRecord(*again);
}

// The record of a block with the given fields, contours and points.
std::vector<uint8_t> BlockRecord(int32_t count, int32_t h, int32_t v, int32_t d, const std::vector<int32_t>& sizes,
                                 int points, int32_t front = 0) {
  // The count, the sizes and the number of points are passed separately and not checked against
  // each other, so a test can write a record that contradicts itself.
  Bytes b;
  b.Head(kTypeBlock).Matrix(kIdentityMatrix).I32(count).I32(h).I32(v).I32(d).I32(front).I32(0).F32(1).F32(0);
  // Sizes and levels come in pairs, one pair per contour, and all points follow after the last
  // pair.
  for (int32_t size : sizes) b.I32(size).I32(4);
  for (int i = 0; i < points; ++i) b.F32(static_cast<float>(i % 3)).F32(static_cast<float>(i % 2)).F32(0);
  return b.data;
}

// The loader must hold counts and sizes against the bytes that are there. Two sizes of 0x7FFFFFFF
// show why the sum needs care: in 32 bits they add up to -2, which would pass a plain upper limit.
// A negative size can hide in the same way, as -5 and 4 add up to -1.
TEST_F(BlockTest, RecordsThatDoNotFitAreInvalid) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool valid;
  } cases[] = {
      {"good", BlockRecord(1, 0, 1, 2, {4}, 4), true},
      {"axes in any order", BlockRecord(1, 2, 0, 1, {4}, 4), true},
      {"end type kept as read", BlockRecord(1, 0, 1, 2, {4}, 4, 7), true},
      {"horizontal axis 3", BlockRecord(1, 3, 1, 2, {4}, 4), false},
      {"vertical axis -1", BlockRecord(1, 0, -1, 2, {4}, 4), false},
      {"depth axis huge", BlockRecord(1, 0, 1, 0x40000000, {4}, 4), false},
      {"more contours than bytes", BlockRecord(0x7FFFFFFF, 0, 1, 2, {4}, 4), false},
      {"negative contour count", BlockRecord(-1, 0, 1, 2, {}, 0), false},
      {"contour larger than the bytes", BlockRecord(1, 0, 1, 2, {0x7FFFFFFF}, 4), false},
      {"sizes adding up past the bytes", BlockRecord(2, 0, 1, 2, {0x7FFFFFFF, 0x7FFFFFFF}, 4), false},
      {"negative contour size", BlockRecord(2, 0, 1, 2, {-5, 4}, 4), false},
      {"points cut short", BlockRecord(1, 0, 1, 2, {4}, 3), false},
      {"no contour", BlockRecord(0, 0, 1, 2, {}, 0), true},
  };
  for (const Case& c : cases) {
    ObjectPtr loaded = LoadFromBytes(c.bytes);
    // A record that does not fit still yields an object; only its state tells that it is invalid.
    ASSERT_NE(loaded, nullptr) << c.name;
    EXPECT_EQ(loaded->state != kStateInvalid, c.valid) << c.name;
    auto* block = static_cast<CBlockObject*>(loaded.get());
    Vec3 min, max;
    block->GetBoundingBox(min, max, kIdentityMatrix);
    // Measuring and drawing are also run on the invalid blocks, which have no side surfaces and
    // must get through both calls regardless.
    block->Draw(0);
    if (c.valid) {
      EXPECT_EQ(SaveToBytes(*block), c.bytes) << c.name;
    } else {
      EXPECT_EQ(block->sideSurfaces, nullptr) << c.name;
      // An invalid block is still written inside a subtraction (as its body): its record must be
      // whole, so that reading it back stops right behind it.
      std::vector<uint8_t> written = SaveToBytes(*block);
      // Starts as true so that the expectation below can hold only if LoadFromBytes has set it.
      bool atEnd = true;
      ObjectPtr reread = LoadFromBytes(written, &atEnd);
      EXPECT_FALSE(atEnd) << c.name;
      ObjectPtr copy(block->Clone());
      EXPECT_EQ(SaveToBytes(*copy), written) << c.name;
    }
  }
  // End type 7 is none of the three types the other tests use, yet it has to survive loading
  // unchanged so that saving gives the same bytes.
  ObjectPtr kept = LoadFromBytes(BlockRecord(1, 0, 1, 2, {4}, 4, 7));
  EXPECT_EQ(static_cast<CBlockObject*>(kept.get())->frontEnd, 7);
}

TEST_F(BlockTest, DrawsOutlinesAlwaysAndSurfacesUnlessQuick) {
  ObjectPtr owner(NewBlock(Octagon(), 0, 0, 0, 2));
  // Mode 10 is the quick drawing with outlines only; mode 0 adds the surfaces and must therefore
  // give more primitives.
  int quick = CountPrimitives(*owner, 10);
  int normal = CountPrimitives(*owner, 0);
  EXPECT_GT(quick, 0);
  EXPECT_GT(normal, quick);
  auto* block = static_cast<CBlockObject*>(owner.get());
  // Moves the block by 5 in x so that Draw has a placement to apply. The check after drawing shows
  // that the model matrix is put back, as its entry 12 is 0 again.
  block->placement[12] = 5;
  std::vector<RecordedPrimitive> drawn;
  SetPrimitiveRecorder(&drawn);
  SetModelMatrix(kIdentityMatrix);
  block->Draw(10);
  // The recorder points at a local vector, so it is switched off as soon as the drawing is done.
  SetPrimitiveRecorder(nullptr);
  EXPECT_FLOAT_EQ(GetModelMatrix()[12], 0);
  ObjectPtr clone(block->Clone());
  EXPECT_EQ(SaveToBytes(*clone), SaveToBytes(*block));
  EXPECT_EQ(Surfaces(*static_cast<CBlockObject*>(clone.get())).size(), 1u);
}

// Walks the global list, so deleted objects are counted too when their state is asked for; the
// comparison adds 1 for each match.
int CountState(int state) {
  int n = 0;
  for (CSceneObject* o = g_objectListHead; o; o = o->next) n += o->state == state;
  return n;
}

TEST_F(BlockTest, BlockCommandTurnsPickedCurvesIntoOneBlock) {
  CCurveObject* a = NewCurve(Octagon(), kStatePicked);
  a->level = 5;
  // Two points do not enclose an area, so this curve gives no contour, but being picked it is
  // deleted with the others.
  CCurveObject* shortCurve = NewCurve({Vec3(0, 0, 0), Vec3(1, 0, 0)}, kStatePicked);
  CCurveObject* notPicked = NewCurve(Octagon(), kStateShown);
  std::vector<Vec3> small = Octagon();
  for (Vec3& p : small) p = Vec3(p.x * 0.5f, p.y * 0.5f, 0);
  // Five points instead of eight let the checks tell the second contour from the first.
  small.resize(5);
  CCurveObject* b = NewCurve(small, kStatePicked);
  // A negative state counts how many steps ago an object was deleted. This one goes from -1 to -2
  // with the new step, and the undo brings it back to -1 without reviving it.
  CCurveObject* olderDeletion = NewCurve(Octagon(), -1);
  for (CSceneObject* o : std::vector<CSceneObject*>{a, shortCurve, notPicked, b, olderDeletion}) AddObject(o, 0);
  BeginUndoStep();

  CBlockObject* block = CreateBlockFromCurves(1, 0, 0.1f, 3, 0, 1, 2);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(a->state, -1);
  EXPECT_EQ(shortCurve->state, -1);
  EXPECT_EQ(b->state, -1);
  EXPECT_EQ(notPicked->state, 0);
  EXPECT_EQ(olderDeletion->state, -2);
  EXPECT_EQ(block->state, kStatePicked);
  EXPECT_EQ(block->contourCount, 2);
  EXPECT_EQ(block->contourSizes[0], 8);
  EXPECT_EQ(block->contourSizes[1], 5);
  EXPECT_EQ(block->contourLevels[0], 5);
  // The contours lie one behind the other in a single array, so the second one starts at index 8,
  // right after the eight points of the first.
  EXPECT_EQ(block->contourPoints[8].x, small[0].x);
  EXPECT_EQ(Surfaces(*block).size(), 4u);  // wall and front fillet per contour
  EXPECT_EQ(Outlines(*block).size(), 4u);
  // Five curves were added before, so the block is the sixth object, at the end of the list.
  EXPECT_EQ(g_objectListHead->next->next->next->next->next, block);

  // One undo step takes it all back.
  EXPECT_EQ(UndoLastStep(), 1);
  EXPECT_EQ(a->state, kStatePicked);
  EXPECT_EQ(shortCurve->state, kStatePicked);
  EXPECT_EQ(olderDeletion->state, -1);
  // The undone block goes below -1, so it does not share a state with olderDeletion, which is the
  // latest deletion again.
  EXPECT_LT(block->state, -1);
}

TEST_F(BlockTest, BlockCommandWithoutContoursOnlyDeletes) {
  CCurveObject* shortCurve = NewCurve({Vec3(0, 0, 0), Vec3(1, 0, 0)}, kStatePicked);
  AddObject(shortCurve, 0);
  BeginUndoStep();
  EXPECT_EQ(CreateBlockFromCurves(0, 0, 0, 1, 0, 1, 2), nullptr);
  EXPECT_EQ(shortCurve->state, -1);
  EXPECT_EQ(CountState(kStatePicked), 0);
  // The list still holds the short curve and nothing else: no empty block was appended, and the
  // deletion alone can be undone.
  EXPECT_EQ(g_objectListHead->next, nullptr);
  EXPECT_EQ(UndoLastStep(), 1);
  EXPECT_EQ(shortCurve->state, kStatePicked);
}

TEST_F(BlockTest, TextBlocksAreCentredOnTheirFrame) {
  Vec3 first[4] = {Vec3(2, 0, 0), Vec3(4, 0, 0), Vec3(4, 1, 0), Vec3(2, 1, 0)};
  Vec3 second[3] = {Vec3(5, 0, 0), Vec3(6, 0, 0), Vec3(6, 1, 0)};
  const Vec3* points[2] = {first, second};
  int32_t sizes[2] = {4, 3};
  int32_t levels[2] = {0, 0};
  CBlockObject* block = CreateTextBlock(2, sizes, levels, points, 0, 0, 0, 0.5f, 0, 1, 2);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(g_objectListHead, block);
  EXPECT_EQ(block->state, kStatePicked);
  // The centre is taken over both contours together, so they keep their distance from each other:
  // 2 - 4 = -2 for the first point, and 6 - 4 = 2 for point 6, the last one of the second contour.
  EXPECT_FLOAT_EQ(block->contourPoints[0].x, -2.0f);  // centre 4 between 2 and 6
  EXPECT_FLOAT_EQ(block->contourPoints[6].x, 2.0f);
  // The placement carries the 4 that was taken off the points, so the box in the world still runs
  // from 2 to 6.
  EXPECT_FLOAT_EQ(block->placement[12], 4.0f);
  EXPECT_FLOAT_EQ(block->axisFrame[12], 4.0f);
  Vec3 min, max;
  block->GetBoundingBox(min, max, kIdentityMatrix);
  EXPECT_FLOAT_EQ(min.x, 2.0f);
  EXPECT_FLOAT_EQ(max.x, 6.0f);
  EXPECT_FLOAT_EQ(max.z, 0.5f);
  ExpectStableRecord(*block);

  // Without a current camera nothing is added (and nothing leaks).
  SetCurrentCamera(nullptr);
  EXPECT_EQ(CreateTextBlock(2, sizes, levels, points, 0, 0, 0, 0.5f, 0, 1, 2), nullptr);
  // The fixture's camera is made current again before TearDown closes the model.
  SetCurrentCamera(&camera);
}

}  // namespace
