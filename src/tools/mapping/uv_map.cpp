/*
 * Bends objects onto a surface or curve by turning each item's world position into patch
 * parameters u and v and a distance off the target. StartUvMapping stores the settings in globals,
 * then either waits for one picked target or maps onto all usable shown ones. The target becomes
 * patch coefficients (a curve is first widened into a ribbon), a MappingRun collects the items
 * with their ranges, and MapRecords moves them. The axis slots must be set before collecting,
 * because the ranges are measured along them, and may be reassigned before the records are mapped.
 */
#include "tools/mapping/uv_map.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "app/shell.h"
#include "app/ui_strings.h"
#include "kernel/bspline.h"
#include "kernel/polyline_frames.h"
#include "kernel/resample.h"
#include "kernel/surface.h"
#include "model/curve_object.h"
#include "model/group_object.h"
#include "model/object_list.h"
#include "model/scene_model.h"
#include "model/scene_object.h"
#include "model/surface_object.h"
#include "platform/program_state.h"
#include "tools/kit/current_view.h"
#include "tools/kit/pick_callback_tool.h"
#include "tools/kit/view_frame.h"
#include "tools/mapping/mapping_records.h"

// Below zero, the run chooses the lengthwise screen axis itself and uses the range its items span;
// 0 (horizontal) or 1 (vertical) fixes the axis and takes the range from g_uvExtent.
int32_t g_uvDirection = -1;
// Matters to curve targets only: nonzero spaces the ribbon's rows evenly by arc length, 0 puts one
// row at each control point.
int32_t g_uvUniform = 1;
// Left, right, bottom, top in screen terms; read only while g_uvDirection is 0 or more.
float g_uvExtent[4] = {0, 10, 0, 10};

namespace {

// The states that UV-Map All parks objects in while it maps one target after the other.
constexpr int32_t kParkedShown = 9999;
constexpr int32_t kParkedCopy = 1000;

// Repeats the initial values above, so the two have to be changed together.
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kTools, [] {
  g_uvDirection = -1;
  g_uvUniform = 1;
  g_uvExtent[0] = 0;
  g_uvExtent[1] = 10;
  g_uvExtent[2] = 0;
  g_uvExtent[3] = 10;
});

// Uniform cubic B-spline weights: row k holds the factors of t to the power k for four consecutive
// control points. At t = 0 they are 1/6, 2/3, 1/6 and 0.
const Matrix4 kCubicBasis = [] {
  Matrix4 m;
  const float v[16] = {1.0f / 6, 2.0f / 3, 1.0f / 6, 0, -0.5f, 0, 0.5f, 0, 0.5f, -1, 0.5f, 0, -1.0f / 6, 0.5f, -0.5f, 1.0f / 6};
  for (int k = 0; k < 16; ++k) m[k] = v[k];
  return m;
}();
// Same layout for straight spans, P1 + t (P2 - P1): the outer two of the four points carry no
// weight.
const Matrix4 kLinearBasis = [] {
  Matrix4 m;
  const float v[16] = {0, 1, 0, 0, 0, -1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int k = 0; k < 16; ++k) m[k] = v[k];
  return m;
}();

// The target as patches: its coefficients, the numbers of patches along u and v, its closed flags.
struct PatchTarget {
  PatchCoefficients coefficients;
  int32_t nu = 0, nv = 0;
  int32_t uClosed = 0, vClosed = 0;
  // A default PatchTarget fails this test, which is how the builders below report a target without
  // patches.
  bool Usable() const { return !coefficients.empty() && nu > 0 && nv > 0; }
};

PatchTarget SurfaceTarget(const CSurfaceObject& s) {
  PatchTarget t;
  // The product is taken in 64 bits because 50000 x 50000 overflows 32, and a net claiming more
  // points than are stored is turned away before they are read.
  if (s.rows < 1 || s.cols < 1 || static_cast<int64_t>(s.rows) * s.cols > s.pointCount()) return t;
  std::unique_ptr<Vec3[]> grid;
  int32_t nR = 0, nC = 0;
  BuildSurfaceGrid(s.points.data(), s.rows, s.cols, s.uStartFree, s.uEndFree, s.uClosed, s.vStartFree,
                   s.vEndFree, s.vClosed, grid, nR, nC);
  if (nR < 4 || nC < 4) return t;
  ComputePatchCoefficients(s.uLevel > 0 ? kCubicBasis : kLinearBasis, s.vLevel > 0 ? kCubicBasis : kLinearBasis,
                           t.coefficients, grid.get(), nR, nC);
  // A patch takes four consecutive points, so 4 grid rows make one patch and 7 make four.
  t.nu = nR - 3;
  t.nv = nC - 3;
  t.uClosed = s.uClosed;
  t.vClosed = s.vClosed;
  return t;
}

// The ribbon of a curve: two columns, P on the curve and P plus the unit first axis of the curve's
// frame there, flipped so that the ribbon runs along +sY of the Y slot.
PatchTarget CurveTarget(const CCurveObject& c, int axisY, int signY) {
  PatchTarget t;
  std::vector<Vec3> path;
  if (g_uvUniform != 0) {
    int32_t count = 0;
    std::unique_ptr<Vec3[]> polygon;
    BuildCurveControlPolygon(c.pointCount(), c.points.data(), c.startFree, c.endFree, c.closed, count, polygon);
    if (count < 4) return t;
    if (c.closed) {
      // A closed curve's range starts halfway between its last and its first control point, as
      // the plain mapping's half-patch offset puts it. Halving every span gives the same curve
      // with a control point there: R(-1), R(0), ..., R(2n - 1), R(0), R(1) wrapped round. The
      // wrapped polygon moved back by one point, R(-2) first and the last wrap dropped, is the
      // same closed curve started there.
      std::unique_ptr<Vec3[]> refined;
      int32_t refinedCount = 0;
      SubdivideCurve(polygon.get(), count, refined, refinedCount, 2);
      if (refinedCount < 5) return t;
      auto started = std::make_unique<Vec3[]>(static_cast<size_t>(refinedCount));
      // For n = 4, refinedCount is 11 and this is refined[7], which holds R(6), the same point as
      // R(-2). The ten points copied after it keep the count at 11.
      started[0] = refined[static_cast<size_t>(refinedCount - 4)];
      std::copy(refined.get(), refined.get() + refinedCount - 1, started.get() + 1);
      polygon = std::move(started);
      count = refinedCount;
    }
    std::unique_ptr<Vec3[]> points;
    int32_t m = 0;
    ComputeCurvePoints(polygon.get(), count, points, m, c.level);
    if (m < 1) return t;
    path.resize(static_cast<size_t>(2 * m - 1));
    ResampleByArcLength(points.get(), path.data(), m, 2 * m - 1);
    // A closed path ends on its first point again; the closed flag passed on below already joins
    // the ends, so keeping it would double a row.
    if (c.closed) path.pop_back();
  } else {
    path.assign(c.points.begin(), c.points.end());
  }
  const int32_t rows = static_cast<int32_t>(path.size());
  if (rows < 1) return t;
  std::vector<Vec3> net(static_cast<size_t>(rows) * 2);
  // The second column is seeded with the local unit X, which PolylineFrames carries into the frame
  // at each path point.
  for (int32_t r = 0; r < rows; ++r) net[static_cast<size_t>(r) * 2 + 1] = Vec3(1, 0, 0);
  PolylineFrames(2, rows, c.closed, net.data(), path.data());
  const Vec3 first = SubtractVec3(net[1], net[0]);
  // The first row decides for all, so the ribbon cannot change sides along the way. Mirroring
  // through p takes p = 3, q = 4 to 2.
  if (PointAxis(first, axisY) * static_cast<float>(signY) < 0.0f) {
    for (int32_t r = 0; r < rows; ++r) {
      const Vec3 p = net[static_cast<size_t>(r) * 2];
      Vec3& q = net[static_cast<size_t>(r) * 2 + 1];
      q = SubtractVec3(Vec3TimesScalar(p, 2.0f), q);
    }
  }
  std::unique_ptr<Vec3[]> grid;
  int32_t nR = 0, nC = 0;
  BuildSurfaceGrid(net.data(), rows, 2, c.startFree, c.endFree, c.closed, 0, 0, 0, grid, nR, nC);
  if (nR < 4 || nC < 4) return t;
  ComputePatchCoefficients(c.level >= 1 ? kCubicBasis : kLinearBasis, kCubicBasis, t.coefficients, grid.get(),
                           nR, nC);
  t.nu = nR - 3;
  t.nv = nC - 3;
  t.uClosed = c.closed;
  return t;
}

// The signed range: a sign of -1 turns (low, high) into (-high, -low).
void SignRange(float& low, float& high, int sign) {
  // With sign -1, (2, 5) becomes (-5, -2): low stays the smaller end, and a coordinate times the
  // sign falls inside the range.
  if (sign >= 0) return;
  const float l = low;
  low = -high;
  high = -l;
}

// Each record onto the target: u and v from the slots X and Y, d from Z; frames take the target's
// local frame after their own rotation.
void MapRecords(MappingRun& run, const PatchTarget& t, int sX, int sY, int sZ, float xLow, float ku, float ou,
                float yLow, float kv, float ov, int vFirst) {
  for (MappingRecord& r : run.records) {
    const Vec3 p = r.Get();
    // With xLow 0, ku 0.5 and ou 0, a coordinate of 4 gives u = 2. With sX -1 the range 0..10
    // arrives as -10..0, and the same point gives (-4 + 10) * 0.5 = 3, counted from the other end.
    const double u = (static_cast<double>(sX) * PointAxis(p, g_mapAxisX) - xLow) * ku + ou;
    const double v = (static_cast<double>(sY) * PointAxis(p, g_mapAxisY) - yLow) * kv + ov;
    const double d = static_cast<double>(sZ) * PointAxis(p, g_mapAxisZ);
    if (r.frame) {
      const Matrix4 local = EvalPatchFrame(t.coefficients, t.nu, t.nv, u, v, vFirst, t.uClosed, t.vClosed);
      // Each local row goes to the matrix row of the world axis that plays its slot: with slots
      // (1, 0, 2), local row 0 lands in row 1 of f.
      Matrix4 f = kIdentityMatrix;
      const int slots[3] = {g_mapAxisX, g_mapAxisY, g_mapAxisZ};
      const int signs[3] = {sX, sY, sZ};
      for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 3; ++k) f[slots[row] * 4 + k] = local[row * 4 + k] * static_cast<float>(signs[row]);
      *r.frame = MultiplyMatrix4(r.matrix, f);
    }
    // Has to follow the frame assignment, which overwrites the whole matrix, including the origin
    // row that this may write.
    r.Set(EvalPatchOffsetPoint(t.coefficients, t.nu, t.nv, u, v, d, t.uClosed, t.vClosed));
  }
  run.ApplyRigidMoves();
}

// Callers must pass a curve or a surface, since whatever is not a curve is cast to a surface.
bool TargetUsable(CSceneObject* target) {
  if (target->TypeCode() == kTypeCurve) {
    const ViewFrame view = ViewFrame::OfCurrentView();
    return CurveTarget(*static_cast<CCurveObject*>(target), view.depth, view.depthSign).Usable();
  }
  return SurfaceTarget(*static_cast<CSurfaceObject*>(target)).Usable();
}

}  // namespace

// Returns false only when the target has no patches; a run without items still returns true. Slot
// X drives u (the net's rows), slot Y drives v (its columns).
bool UvMapOntoSurface(CSceneObject* target) {
  auto* surface = static_cast<CSurfaceObject*>(target);
  const PatchTarget t = SurfaceTarget(*surface);
  if (!t.Usable()) return false;
  const ViewFrame view = ViewFrame::OfCurrentView();
  g_mapAxisX = view.horizontal;
  g_mapAxisY = view.vertical;
  g_mapAxisZ = view.depth;
  int sX = view.horizontalSign, sY = view.verticalSign, sZ = view.depthSign;
  MappingRun run;
  run.mode = MappingRun::kUv;
  run.keys = 2;
  run.Collect(target, g_pickedThroughGroup);
  if (run.records.empty()) return true;
  float xLow = run.lowX, xHigh = run.highX, yLow = run.lowY, yHigh = run.highY;
  if (g_uvDirection >= 0) {
    xLow = g_uvExtent[0];
    xHigh = g_uvExtent[1];
    // Extents are in screen terms but records in world coordinates, so on an axis that runs
    // backwards 0..10 becomes -10..0.
    SignRange(xLow, xHigh, sX);
    yLow = g_uvExtent[2];
    yHigh = g_uvExtent[3];
    SignRange(yLow, yHigh, sY);
  }
  const int direction = g_uvDirection >= 0 ? g_uvDirection : (yHigh - yLow > xHigh - xLow ? 1 : 0);
  const int longV = surface->rows < surface->cols ? 1 : 0;
  if (longV) {
    // Turning two signs together keeps the handedness, so the items are not mirrored.
    sX = -sX;
    sZ = -sZ;
  }
  // Lays the lengthwise axis along the side of the net with more points. Exchanging the axes alone
  // would mirror the items; negating one sign makes it a quarter turn.
  if (direction != longV) {
    std::swap(g_mapAxisX, g_mapAxisY);
    std::swap(xLow, yLow);
    std::swap(xHigh, yHigh);
    const int oldX = sX;
    sX = sY;
    sY = -oldX;
  }
  // Must follow the swaps, which change the signs: MapRecords subtracts these lows from signed
  // coordinates.
  SignRange(xLow, xHigh, sX);
  SignRange(yLow, yHigh, sY);
  // Items with no width all take the same u instead of dividing by zero.
  const float ku = std::fabs(xHigh - xLow) <= 0.0001f ? 0.0f : static_cast<float>(t.nu) / (xHigh - xLow);
  const float kv = std::fabs(yHigh - yLow) <= 0.0001f ? 0.0f : static_cast<float>(t.nv) / (yHigh - yLow);
  // Starts a closed direction half a patch early: with 8 patches, u runs from -0.5 to 7.5.
  const float ou = surface->uClosed ? -0.5f : 0.0f;
  const float ov = surface->vClosed ? -0.5f : 0.0f;
  MapRecords(run, t, sX, sY, sZ, xLow, ku, ou, yLow, kv, ov, surface->rows >= surface->cols ? 1 : 0);
  return true;
}

bool UvMapOntoCurve(CSceneObject* target) {
  auto* curve = static_cast<CCurveObject*>(target);
  const ViewFrame view = ViewFrame::OfCurrentView();
  const PatchTarget t = CurveTarget(*curve, view.depth, view.depthSign);
  if (!t.Usable()) return false;
  MappingRun run;
  run.mode = MappingRun::kUv;
  int sX = 1, sZ = 1;
  const int sY = view.depthSign;
  float low = 0, high = 0;
  if (g_uvDirection >= 0) {
    g_mapAxisY = view.depth;
    if (g_uvDirection == 0) {
      g_mapAxisX = view.horizontal;
      sX = view.horizontalSign;
      g_mapAxisZ = view.vertical;
      sZ = view.verticalSign;
      // No SignRange here: the extents are already in the signed form that sX times a coordinate
      // yields.
      low = g_uvExtent[0];
      high = g_uvExtent[1];
    } else {
      g_mapAxisX = view.vertical;
      sX = view.verticalSign;
      g_mapAxisZ = view.horizontal;
      sZ = -view.horizontalSign;
      low = g_uvExtent[2];
      high = g_uvExtent[3];
    }
    run.keys = 1;
    run.Collect(target, g_pickedThroughGroup);
    if (run.records.empty()) return true;
  } else {
    g_mapAxisX = view.horizontal;
    g_mapAxisY = view.vertical;
    g_mapAxisZ = view.depth;
    run.keys = 2;
    run.Collect(target, g_pickedThroughGroup);
    if (run.records.empty()) return true;
    // Equal spans go to the vertical branch, unlike the surface mapping, where they count as
    // horizontal.
    if (run.highX - run.lowX > run.highY - run.lowY) {
      low = run.lowX;
      high = run.highX;
      sX = view.horizontalSign;
      g_mapAxisZ = view.vertical;
      sZ = view.verticalSign;
    } else {
      low = run.lowY;
      high = run.highY;
      g_mapAxisZ = view.horizontal;
      sZ = -view.horizontalSign;
      g_mapAxisX = view.vertical;
      sX = view.verticalSign;
    }
    SignRange(low, high, sX);
    // Slot Y had to stay vertical until Collect had measured that range; only now can it take the
    // depth, which runs across the ribbon.
    g_mapAxisY = view.depth;
  }
  // Completes both choices of axis to a turn of the screen axes without mirroring: (horizontal,
  // depth, -vertical) or (vertical, depth, horizontal).
  sZ = -sZ;
  const float k = std::fabs(high - low) <= 0.0001f ? 0.0f : static_cast<float>(t.nu) / (high - low);
  // A uniform closed ribbon already starts at the halfway point, so a shift here would move it
  // twice.
  const float ou = curve->closed && g_uvUniform == 0 ? -0.5f : 0.0f;
  // The ribbon's columns lie one unit apart, so depth becomes v with factor 1 and no offset.
  MapRecords(run, t, sX, sY, sZ, low, k, ou, 0.0f, 1.0f, 0.0f, 1);
  return true;
}

void UvMapPicked(CSceneObject* target) {
  if (!target) return;
  WaitCursorScope wait;
  SetReferenceFrameFromView();
  if (target->TypeCode() == kTypeCurve) {
    UvMapOntoCurve(target);
  } else {
    UvMapOntoSurface(target);
  }
  RedrawAllViews();
}

void UvMapAll() {
  WaitCursorScope wait;
  SetReferenceFrameFromView();
  std::vector<CSceneObject*> sources = PickedObjects(0);
  std::vector<CSceneObject*> targets;
  ForEachObject(kStateShown, 0, [&](CSceneObject* object) {
    const int type = object->TypeCode();
    // A target with no patch maps nothing: it is passed over.
    if ((type == kTypeCurve || type == kTypeSurface) && TargetUsable(object)) targets.push_back(object);
  });
  // Leaves before any undo entry or state change when there is nothing to map.
  if (sources.empty() || targets.empty()) return;
  AgeDeletedObjects();
  for (CSceneObject* source : sources) {
    // Recorded before the state changes. At -1 the originals are no longer collected by a run, yet
    // still serve as the models for the copies.
    RecordUndo(source, kUndoSavedCopy);
    source->state = -1;
  }
  // While the targets take their copies in turn, the shown objects are parked, and so are each
  // target's copies once mapped: a mapping works on its own copies only. At the end the parked
  // objects are shown and picked again.
  std::vector<CSceneObject*> unpicked;
  ForEachObject(kStateShown, 0, [&](CSceneObject* object) { unpicked.push_back(object); });
  for (CSceneObject* object : unpicked) object->state = kParkedShown;
  for (CSceneObject* target : targets) {
    // Each target gets a fresh set, so two sources and three targets end as six copies.
    for (CSceneObject* source : sources) AddObjectCopy(source);
    if (target->TypeCode() == kTypeCurve) {
      UvMapOntoCurve(target);
    } else {
      UvMapOntoSurface(target);
    }
    for (CSceneObject* object : PickedObjects()) object->state = kParkedCopy;
  }
  // The two parking values tell the objects apart here; other states, such as the sources' -1, are
  // left alone.
  ForEachObject(-1, 0, [](CSceneObject* object) {
    if (object->state == kParkedShown) object->state = kStateShown;
    else if (object->state == kParkedCopy) object->state = kStatePicked;
  });
  RedrawAllViews();
}

void StartUvMapping(int direction, int uniform, int targetChoice, float left, float right, float bottom,
                    float top) {
  // Stored before the pick starts, because UvMapPicked receives only the target and reads the rest
  // from these globals.
  g_uvDirection = direction;
  g_uvUniform = uniform;
  g_uvExtent[0] = left;
  g_uvExtent[1] = right;
  g_uvExtent[2] = bottom;
  g_uvExtent[3] = top;
  if (targetChoice == 0) {
    ShowStatusText(GetUIString(10075));
    StartPickCallback(UvMapPicked, kTypeCurve, kTypeSurface);
    return;
  }
  UvMapAll();
}
