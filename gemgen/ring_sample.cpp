#include "ring_sample.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "gem_cuts.h"
#include "gem_objects.h"
#include "model/block_object.h"
#include "model/curve_object.h"
#include "model/group_object.h"
#include "model/jewel_object.h"
#include "model/material_names.h"
#include "model/surface_object.h"

namespace gemgen {

namespace {

constexpr int kBandRows = 16;  // control rows around the finger
constexpr float kStoneScale = 0.75f;  // the library's round stone is 2 mm across: 1.5 mm stones

// The band's cross-section as control points (radius, y): a rectangle whose closed spline rounds
// its corners.
std::vector<std::pair<float, float>> BandProfile() {
  const float ri = kRingInnerRadius, ro = kRingOuterRadius, h = kRingHalfWidth;
  const float rm = (ri + ro) / 2;
  return {{ri, -h}, {ri, 0}, {ri, h}, {rm, h}, {ro, h}, {ro, 0}, {ro, -h}, {rm, -h}};
}

void SetShown(CSceneObject& object, int layer, const char* material) {
  object.state = kStateShown;
  object.layer = layer;
  object.materialName = material;
}

Vec3* NewPoints(const std::vector<Vec3>& points) {
  Vec3* array = new Vec3[points.size()];
  for (size_t i = 0; i < points.size(); ++i) array[i] = points[i];
  return array;
}

CSurfaceObject* MakeBand() {
  const auto profile = BandProfile();
  const int cols = static_cast<int>(profile.size());
  std::vector<Vec3> net;
  for (int row = 0; row < kBandRows; ++row) {
    const double angle = 2 * std::numbers::pi * row / kBandRows;
    const float c = static_cast<float>(std::cos(angle)), s = static_cast<float>(std::sin(angle));
    for (const auto& [r, y] : profile) net.emplace_back(r * c, y, r * s);
  }
  auto* band = new CSurfaceObject();
  band->SetPoints(static_cast<int64_t>(net.size()), net.data());
  band->rows = kBandRows;
  band->cols = cols;
  band->uClosed = 1;  // around the finger
  band->vClosed = 1;  // around the cross-section
  band->cvsHidden = 1;
  SetShown(*band, kRingBandLayer, kMaterialGold);
  return band;
}

// A round stone at the angle (radians, in the X/Z plane from +X towards +Z) with its table facing
// away from the finger.
CJewelObject* MakeStone(double angle, float radius, float scale, int layer) {
  const float c = static_cast<float>(std::cos(angle)), s = static_cast<float>(std::sin(angle));
  auto* jewel = new CJewelObject();
  jewel->gemIndex = kGemRound;
  Matrix4& m = jewel->placement;
  m = kIdentityMatrix;
  // Rows: the stone's x along the band, its y across it, its z outwards; then its place.
  m[0] = -s * scale, m[1] = 0, m[2] = c * scale;
  m[4] = 0, m[5] = -scale, m[6] = 0;
  m[8] = c * scale, m[9] = 0, m[10] = s * scale;
  m[12] = c * radius, m[13] = 0, m[14] = s * radius;
  SetShown(*jewel, layer, kMaterialDiamond);
  return jewel;
}

CCurveObject* MakeProfileCurve() {
  // The cross-section again, laid in the X/Z plane to the right of the ring.
  std::vector<Vec3> points;
  for (const auto& [r, y] : BandProfile()) points.emplace_back(13.0f + (r - kRingInnerRadius) * 2, 0, 8.0f + y);
  auto* curve = new CCurveObject();
  curve->SetPoints(static_cast<int64_t>(points.size()), points.data());
  curve->closed = 1;
  curve->cvsHidden = 1;
  SetShown(*curve, kRingProfileLayer, kMaterialGold);
  return curve;
}

// A block of one square contour in the X/Z plane, extruded along Y.
CBlockObject* MakeSquareBlock(float x0, float z0, float x1, float z1, float thickness, int layer) {
  auto* block = new CBlockObject();
  const std::vector<Vec3> contour = {{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}};
  block->contourPoints = NewPoints(contour);
  block->contourSizes = new int32_t[1]{static_cast<int32_t>(contour.size())};
  block->contourLevels = new int32_t[1]{0};
  block->contourCount = 1;
  block->horizontalAxis = 0;
  block->verticalAxis = 2;
  block->depthAxis = 1;
  block->thickness = thickness;
  block->placement = kIdentityMatrix;
  BuildGeometry(*block);
  SetShown(*block, layer, kMaterialGold);
  return block;
}

CGroupObject* MakeSeatSubtraction() {
  auto* group = new CGroupObject();
  group->booleanKind = kBooleanSubtraction;
  group->placement = kIdentityMatrix;
  CBlockObject* body = MakeSquareBlock(-17, -12, -11, -6, 3, kRingSubtractionLayer);
  CJewelObject* seat = MakeStone(std::numbers::pi / 2, -6.3f, 1.25f, kRingSubtractionLayer);
  seat->placement[12] = -14;
  group->AppendChild(body);
  group->AppendChild(seat);
  SetShown(*group, kRingSubtractionLayer, kMaterialGold);
  return group;
}

}  // namespace

CSceneObject* MakeRingSampleList() {
  std::vector<CSceneObject*> objects;
  objects.push_back(MakeBand());
  // The stones sit side by side along the top of the band, 1.7 mm apart on the outer surface.
  const double spacing = 1.7 / kRingOuterRadius;
  for (int i = 0; i < kRingStoneCount; ++i) {
    const double angle = std::numbers::pi / 2 + (i - (kRingStoneCount - 1) / 2.0) * spacing;
    objects.push_back(MakeStone(angle, kRingOuterRadius - 0.1f, kStoneScale, kRingJewelLayer));
  }
  objects.push_back(MakeProfileCurve());
  objects.push_back(MakeSquareBlock(-17, 6, -12, 11, 2, kRingBlockLayer));
  objects.push_back(MakeSeatSubtraction());
  for (size_t i = 0; i + 1 < objects.size(); ++i) objects[i]->next = objects[i + 1];
  objects.back()->next = nullptr;
  return objects.front();
}

bool WriteRingSampleFile(const std::string& path) {
  CSceneObject* list = MakeRingSampleList();
  const bool ok = WriteObjectListFile(list, path);
  DestroyObjectList(list);
  return ok;
}

}  // namespace gemgen
