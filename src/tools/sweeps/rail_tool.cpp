/*
 * Collects one to four rails and then the sections by clicks, and builds one surface swept along
 * the rails. Each press may add a curve to one list, rails first and sections behind them; each
 * release asks for the next pick or, once the section mode has what it needs, starts the build. In
 * Multiple mode the presses alternate between a section and the point of the first rail where the
 * next section goes. The build makes the net, marks the rails removed, blends the sections into
 * one row per rail point, fits each row to its anchor and passes rows and rails to the sweep.
 */
#include "tools/sweeps/rail_tool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "app/shell.h"
#include "app/ui_strings.h"
#include "kernel/bspline.h"
#include "kernel/rail_sweep.h"
#include "model/curve_object.h"
#include "model/object_list.h"
#include "model/scene_model.h"
#include "model/surface_nets.h"
#include "model/surface_object.h"
#include "tools/kit/current_view.h"
#include "tools/kit/cv_picks.h"
#include "tools/kit/tool_feedback.h"
#include "tools/kit/tool_services.h"
#include "tools/kit/view_frame.h"
#include "tools/sweeps/default_section.h"
#include "tools/sweeps/rail_dialog.h"
#include "view/current_view.h"
#include "view/draw_context.h"

namespace {

constexpr uint32_t kBluePen = 0xFF0000;  // red in the low byte

enum : int {
  kPromptOneRail = 10099,
  kPromptTopRail = 10100,
  kPromptLeftRail = 10101,
  kRailMismatch = 10102,
  kSectionMismatch = 10103,
  kPromptFirstSection = 10104,
  kPromptSecondSection = 10105,
  kPromptSection = 10106,
  kPromptOnOneRail = 10107,
  kPromptOnTopRail = 10108,
  kPromptOnLeftRail = 10109,
  kPromptSectionAt = 10110,
  kPromptBottomRail = 10111,
  kPromptRightRail = 10112,
  kNotEnoughMemory = 10014,
};

// The format must take a string and then an int. A text longer than the buffer is cut at 255
// characters.
void ShowPrompt(const char* format, int id, int position) {
  char text[256];
  std::snprintf(text, sizeof text, format, GetUIString(id).c_str(), position);
  ShowStatusText(text);
}

// Which world axes of a section become the local x, y and z: z is the axis of the section's area
// vector (the view's depth axis for a straight section), x and y the other two in increasing order,
// exchanged when the rails lie one above the other.
struct SectionAxes {
  int x, y, z;
};

SectionAxes SectionAxesOf(const CCurveObject& section, int railOrder) {
  const Vec3 n = PolygonAreaVector(section.pointCount(), section.points.data());
  const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
  int z;
  // A straight section encloses no area, so its area vector cannot name a plane, and the current
  // view decides instead.
  if (ax < 0.0001f && ay < 0.0001f && az < 0.0001f) {
    z = ViewFrame::OfCurrentView().depth;
  } else {
    z = ay >= ax ? 1 : 0;
    if (az >= std::max(ax, ay)) z = 2;
  }
  // An area vector mainly along y gives z = 1, x = 0 and y = 2; with the rails one above the other
  // x and y become 2 and 0.
  SectionAxes axes{z == 0 ? 1 : 0, z == 2 ? 1 : 2, z};
  if (railOrder == 1) std::swap(axes.x, axes.y);
  return axes;
}

std::vector<Vec3> MappedSection(const CCurveObject& section, const SectionAxes& axes) {
  std::vector<Vec3> mapped(static_cast<size_t>(section.pointCount()));
  for (int j = 0; j < section.pointCount(); ++j) {
    const Vec3& p = section.points[j];
    mapped[static_cast<size_t>(j)] = Vec3(PointAxis(p, axes.x), PointAxis(p, axes.y), PointAxis(p, axes.z));
  }
  return mapped;
}

// Row := (wa a + wb b) / divisor.
void BlendRow(Vec3* row, const std::vector<Vec3>& a, const std::vector<Vec3>& b, float wa, float wb, float divisor) {
  // The loop runs over the points of a, so b and the row must be at least as long. The form check
  // made when a later section is picked provides for that.
  for (size_t j = 0; j < a.size(); ++j)
    row[j] = Vec3((wa * a[j].x + wb * b[j].x) / divisor, (wa * a[j].y + wb * b[j].y) / divisor,
                  (wa * a[j].z + wb * b[j].z) / divisor);
}

void MarkRailPoint(const Vec3& p) {
  if (!g_currentCamera) return;
  PrepareCurrentView();
  const uint32_t pen = SetPenColor(kBluePen);
  DrawFeedbackMarker(p);
  // The former pen goes back before the image is shown, so later drawing is not left in blue.
  SetPenColor(pen);
  g_currentCamera->PresentWindowImage();
}

}  // namespace

// Cuts the polygon into triangles that fan out from the first point and averages their centres,
// weighted by signed area in the plane of axes i1 and i2. The signs let the parts outside a
// concave outline cancel. For the square (0,0), (2,0), (2,2), (0,2) both weights are 4, the sum is
// (24, 24) and the area 8, so 24 / 8 / 3 gives the centre (1, 1).
Vec3 PolygonCentroid(const Vec3* points, int n, int i1, int i2) {
  if (n <= 0 || !points) return Vec3();
  float area = 0.0f;
  Vec3 sum;
  const Vec3 p0 = points[0];
  for (int k = 2; k < n; ++k) {
    const Vec3 e1 = SubtractVec3(points[k - 1], p0), e2 = SubtractVec3(points[k], p0);
    // This is twice the triangle's area, and e1 + e2 is three times its centre measured from p0.
    // The factor of two cancels in the division by area; the three is taken out at the end.
    const float w = PointAxis(e1, i1) * PointAxis(e2, i2) - PointAxis(e1, i2) * PointAxis(e2, i1);
    area += w;
    sum = Vec3(sum.x + w * (e1.x + e2.x), sum.y + w * (e1.y + e2.y), sum.z + w * (e1.z + e2.z));
  }
  // Points on a line, or loops that cancel each other, would mean dividing by almost nothing, so
  // the plain mean of the points is used.
  if (n <= 2 || std::fabs(area) <= 0.001f) {
    Vec3 mean;
    for (int k = 0; k < n; ++k) mean = Vec3(mean.x + points[k].x, mean.y + points[k].y, mean.z + points[k].z);
    const float count = static_cast<float>(n);
    return Vec3(mean.x / count, mean.y / count, mean.z / count);
  }
  const float third = 0.33333334f;
  return Vec3(p0.x + sum.x / area * third, p0.y + sum.y / area * third, p0.z + sum.z / area * third);
}

CRailTool::CRailTool(const ToolKey& key, int rails, int variant, int railOrder, int xAnchor, int yAnchor,
                     int sectionMode)
    : CInteractiveTool(key, kToolBase),
      rails(rails),
      variant(variant),
      railOrder(railOrder),
      xAnchor(xAnchor),
      yAnchor(yAnchor),
      sectionMode(sectionMode) {
  // The rails, the sections and the surface all belong to the design the rail was begun in.
  TieToolToCurrentDesign(*this);
  ShowNextRailPrompt();
}

void CRailTool::OnLButtonDown(uint32_t, int x, int y) {
  // Once the surface is built the rails are already marked removed, so further clicks must not add
  // to the list.
  if (built_ || EndToolOutsideItsDesign(*this)) return;
  if (waitingForRailPoint)
    PickRailPoint(x, y);
  else
    PickCurve(x, y);
}

// Takes the rail point for the next section. Only points from railPosition on are searched, so the
// sections advance along the rail. With railPosition 1, a click on point 4 gives offset 3: the
// split stored is 3 and railPosition becomes 4. A click that hits no point leaves the tool
// waiting.
void CRailTool::PickRailPoint(int x, int y) {
  const CCurveObject& first = *curves[0];
  const int count = first.pointCount();
  if (railPosition >= count) return;
  const int offset = FindCurvePointAt(first.points.data() + railPosition, count - railPosition, x, y);
  if (offset < 0) return;
  splits.push_back(offset);
  railPosition += offset;
  MarkRailPoint(first.points[railPosition]);
  waitingForRailPoint = false;
}

void CRailTool::PickCurve(int x, int y) {
  auto* curve = static_cast<CCurveObject*>(PickObjectAt(x, y, kTypeCurve, -1));
  if (!curve) return;
  // Dual blends over the rail's points less one and Mirror over half of them less one: a first
  // rail too short for that counts as a click on nothing.
  if (picked == 0 && ((sectionMode == kSectionDual && curve->pointCount() < 2) ||
                      (sectionMode == kSectionMirror && curve->pointCount() < 3)))
    return;
  HighlightPickedObject(curve, kPickInRed, g_currentCamera->renderMode);
  g_currentCamera->PresentWindowImage();
  // Further rails must be new and match the first rail; a repeated one is passed over without a
  // message. The first section is not checked, as it sets the form for the later ones, and the
  // same curve may serve as a section twice.
  if (picked > 0 && picked < rails) {
    if (std::find(curves.begin(), curves.end(), curve) != curves.end()) return;
    if (!curve->SameFormAs(*curves[0])) {
      ShowMessage(GetUIString(kRailMismatch));
      return;
    }
  } else if (picked > rails && !curve->SameFormAs(*curves[static_cast<size_t>(rails)])) {
    ShowMessage(GetUIString(kSectionMismatch));
    return;
  }
  if (picked == 0) {
    // Multiple takes a section at every point of the first rail at most.
    const size_t railPoints = static_cast<size_t>(curve->pointCount());
    curves.reserve(static_cast<size_t>(rails) + railPoints);
    splits.reserve(railPoints);
  }
  curves.push_back(curve);
  ++picked;
  // A position of 0 or more means that sections are being placed along the rail. The next press
  // must then name a rail point, and the search for it starts one point further on, so that two
  // sections cannot claim the same row.
  if (railPosition >= 0) {
    waitingForRailPoint = true;
    ++railPosition;
  }
  // A single rail takes its sweep directions from the view, so the matrix is kept from this click
  // and turning the view later does not alter them.
  if (rails == 1 && picked == 1) viewMatrix = CopyViewMatrix();
}

void CRailTool::ShowNextRailPrompt() const {
  int id = 0;
  switch (picked) {
    case 0:
      id = rails == 1 ? kPromptOneRail : railOrder == 1 ? kPromptTopRail : kPromptLeftRail;
      break;
    case 1:
      id = railOrder == 0 ? kPromptRightRail : kPromptBottomRail;
      break;
    case 2:
      // The third rail lies on the side the section extends to from its anchor: a section anchored
      // at its maximum height reaches down, so the bottom rail is asked for.
      if (railOrder == 0)
        id = yAnchor == 2 ? kPromptBottomRail : kPromptTopRail;
      else
        id = yAnchor == 2 ? kPromptLeftRail : kPromptRightRail;
      break;
    default:
      // The factory holds four rails to the minimum anchor, so the third was the top or right one
      // and the opposite side remains.
      id = railOrder == 0 ? kPromptBottomRail : kPromptLeftRail;
      break;
  }
  ShowStatusById(id);
}

void CRailTool::OnLButtonUp(uint32_t, int, int) {
  if (built_) return;
  if (picked < rails) {
    ShowNextRailPrompt();
    return;
  }
  const int sections = SectionCount();
  // The built-in circle joins the list as if it had been picked, and since none of the waits below
  // concerns this mode, the build follows on the same release.
  if (sectionMode == kSectionCircular && sections == 0) {
    curves.push_back(DefaultSection());
    ++picked;
  }
  if ((sectionMode == kSectionDual || sectionMode == kSectionMirror) && sections < 2) {
    ShowStatusById(sections == 0 ? kPromptFirstSection : kPromptSecondSection);
    return;
  }
  if (sectionMode == kSectionSingle && sections < 1) {
    ShowStatusById(kPromptSection);
    return;
  }
  // The build waits until a section has been placed at the rail's last point, which moves
  // railPosition up to the point count.
  if (sectionMode == kSectionMultiple && railPosition < curves[0]->pointCount()) {
    // The first release after the rails brings the position to 0, where the first section belongs.
    railPosition = std::max(railPosition, 0);
    if (!waitingForRailPoint)
      ShowPrompt("%s  %d...", kPromptSectionAt, railPosition);
    else
      ShowPrompt("%s %d+...",
                 rails == 1       ? kPromptOnOneRail
                 : railOrder == 0 ? kPromptOnLeftRail
                                  : kPromptOnTopRail,
                 railPosition);
    return;
  }
  Build();
}

void CRailTool::Build() {
  if (!g_currentCamera || SectionCount() < 1) return;
  // Set before any work, so that no later press or release can start a second build.
  built_ = true;
  const CCurveObject& firstRail = *curves[0];
  const CCurveObject& firstSection = *curves[static_cast<size_t>(rails)];
  // The net is made before anything changes: one too large to hold leaves the rails as they were.
  auto made = std::make_unique<CSurfaceObject>();
  if (!SetupNetFromCurves(firstRail, firstSection, *made)) {
    ShowMessage(GetUIString(kNotEnoughMemory));
    EndOverrideTool();
    return;
  }
  // Only the rails at the head of the list are removed, each with its undo copy taken before the
  // state changes. The curves behind them are not touched here.
  for (int k = 0; k < rails; ++k) {
    RecordUndo(curves[static_cast<size_t>(k)], kUndoSavedCopy);
    curves[static_cast<size_t>(k)]->state = kStateRemoved;
  }
  // The surface joins the design with its net still to be swept; the pointer returned is the one
  // the sweep fills in.
  CSurfaceObject* surface = AddNewObject(std::move(made));
  if (!surface) return;
  SweepNet(*surface);
  RedrawAllViews();
  EndOverrideTool();
}

void CRailTool::SweepNet(CSurfaceObject& surface) const {
  const CCurveObject& firstRail = *curves[0];
  const CCurveObject& firstSection = *curves[static_cast<size_t>(rails)];
  const int rows = surface.rows, cols = surface.cols;
  Vec3* net = surface.points.data();
  // The net is stored row after row. The product is formed in 64 bits so that it cannot overflow
  // an int.
  auto row = [&](int r) { return net + static_cast<int64_t>(r) * cols; };

  // The sections in local terms, then one row per rail point.
  const SectionAxes axes = SectionAxesOf(firstSection, railOrder);
  std::vector<std::vector<Vec3>> sections;
  for (size_t k = static_cast<size_t>(rails); k < curves.size(); ++k)
    sections.push_back(MappedSection(*curves[k], axes));
  const std::vector<Vec3>& a = sections.front();
  switch (sectionMode) {
    case kSectionDual: {
      const std::vector<Vec3>& b = sections[1];
      // The weights run from all a to all b. With 5 rows, row 1 takes (3a + 1b) / 4. The pick has
      // refused a first rail of one point, which would make the divisor 0.
      for (int r = 0; r < rows; ++r)
        BlendRow(row(r), a, b, static_cast<float>(rows - 1 - r), static_cast<float>(r), static_cast<float>(rows - 1));
      break;
    }
    case kSectionMirror: {
      const std::vector<Vec3>& b = sections[1];
      // The middle row belongs to the first half when the count is odd. With 5 rows half is 3:
      // rows 0 to 2 go from a to b, then row 0 is copied to row 4 and row 1 to row 3. With 6 rows,
      // rows 2 and 3 both hold b.
      const int half = (rows + 1) / 2;
      for (int r = 0; r < half; ++r)
        BlendRow(row(r), a, b, static_cast<float>(half - 1 - r), static_cast<float>(r), static_cast<float>(half - 1));
      for (int i = 0; i < rows / 2; ++i) std::copy(row(i), row(i) + cols, row(rows - 1 - i));
      break;
    }
    case kSectionMultiple: {
      // Each split is the offset stored by the rail click, one less than the rows between two
      // sections. Splits 3 and 2 on a rail of 8 points place sections at rows 0, 4 and 7: rows 0
      // to 3 blend in quarters, rows 4 to 6 in thirds.
      int start = 0;
      for (size_t k = 0; k < splits.size() && k + 1 < sections.size(); ++k) {
        const int span = splits[k] + 1;
        for (int i = 0; i < span && start + i < rows; ++i)
          BlendRow(row(start + i), sections[k], sections[k + 1], static_cast<float>(span - i), static_cast<float>(i),
                   static_cast<float>(span));
        start += span;
      }
      // The loop stops short of the last section's own row, which is filled here without blending.
      if (start < rows) std::copy(sections.back().begin(), sections.back().end(), row(start));
      break;
    }
    default:
      for (int r = 0; r < rows; ++r) std::copy(a.begin(), a.end(), row(r));
      break;
  }

  // Every row to the section's extent: x from its anchor across, y from its anchor in height.
  for (int r = 0; r < rows; ++r) {
    Vec3* points = row(r);
    int32_t polygonCount = 0, curveCount = 0;
    std::unique_ptr<Vec3[]> polygon, curve;
    // The extent is measured on the evaluated curve, since the control points can reach beyond it
    // and the rails would then miss the visible edge.
    BuildCurveControlPolygon(cols, points, surface.vStartFree, surface.vEndFree, surface.vClosed, polygonCount,
                             polygon);
    if (polygon) ComputeCurvePoints(polygon.get(), polygonCount, curve, curveCount, surface.vLevel);
    // A row that evaluates to nothing (too few points for its level) is measured by its own points.
    const Vec3* measured = curveCount > 0 ? curve.get() : points;
    const int measuredCount = curveCount > 0 ? curveCount : cols;
    float minX = 1e8f, maxX = -1e8f, minY = 1e8f, maxY = -1e8f;
    for (int k = 0; k < measuredCount; ++k) {
      minX = std::min(minX, measured[k].x);
      maxX = std::max(maxX, measured[k].x);
      minY = std::min(minY, measured[k].y);
      maxY = std::max(maxY, measured[k].y);
    }
    // For x from 2 to 6 the minimum anchor gives x0 = 2, w = 4 and a row from 0 to 1. The centre
    // anchor gives x0 = 4, w = 2 and a row from -1 to 1, because w is measured from the anchor to
    // the maximum.
    float x0 = xAnchor == 1 ? (minX + maxX) * 0.5f : minX;
    float y0 = yAnchor == 1 ? (minY + maxY) * 0.5f : minY;
    const float w = maxX - x0, h = maxY - y0;
    if (yAnchor == 2) y0 += h;
    // A row without width is multiplied by its tiny width instead of divided by it, so it
    // collapses onto the anchor and no huge values arise.
    const float sx = w > 1e-5f ? 1.0f / w : w;
    float sy = sx;
    // Height follows the width's scale by default. The loop variants and the semi-scale mode keep
    // the section's own height, and three or four rails bring it to 1 because a further rail sets
    // it.
    if ((rails == 1 && (variant == 2 || variant == 3)) || (rails == 2 && variant == 0))
      sy = 1.0f;
    else if (rails >= 3)
      sy = h >= 1e-5f ? 1.0f / h : sx;
    // Measured from the maximum, the heights are zero or below; the sign turns them into 0 to 1,
    // counted from the anchor towards the third rail.
    if (rails >= 3 && yAnchor == 2) sy = -sy;
    for (int k = 0; k < cols; ++k) points[k] = Vec3((points[k].x - x0) * sx, (points[k].y - y0) * sy, 0.0f);
  }

  // The rails the sweep stands the rows between.
  std::vector<Vec3> oneA, oneB, oneC;
  const Vec3 *railA = nullptr, *railB = nullptr, *railC = nullptr, *railD = nullptr;
  int sweepVariant = variant;
  if (rails >= 2) {
    railA = curves[0]->points.data();
    railB = curves[1]->points.data();
    // With the rails one above the other the first two change places, to go with the exchanged x
    // and y of the section axes.
    if (railOrder == 1) std::swap(railA, railB);
    if (rails >= 3) railC = curves[2]->points.data();
    if (rails == 4) railD = curves[3]->points.data();
  } else {
    // With a single rail, three guide curves are derived from it and the remembered view, one
    // point of each per row.
    const ViewFrame frame = ViewFrame::Of(viewMatrix);
    const int depth = frame.depth;
    oneA.resize(static_cast<size_t>(rows));
    oneB.resize(static_cast<size_t>(rows));
    oneC.resize(static_cast<size_t>(rows));
    if (variant == 0 || variant == 1) {
      const int along = frame.Axis(variant == 0 ? 0 : 1), other = frame.Axis(variant == 0 ? 1 : 0);
      const float sign = viewMatrix[4 * depth + 2] < 0.0f ? -1.0f : 1.0f;
      // With along = x, other = y, depth = z and sign 1, the rail point (3, 5, 2) gives A = (3, 0,
      // 0), B = (3, 5, 0) and C = (0, 0, 5).
      for (int i = 0; i < rows; ++i) {
        const Vec3 p = firstRail.points[i];
        Vec3& pa = oneA[static_cast<size_t>(i)];
        PointAxis(pa, along) = PointAxis(p, along);
        Vec3& pb = oneB[static_cast<size_t>(i)] = p;
        PointAxis(pb, depth) = 0.0f;
        PointAxis(oneC[static_cast<size_t>(i)], depth) = PointAxis(p, other) * sign;
      }
    } else {
      const int i1 = (depth + 1) % 3, i2 = (depth + 2) % 3;
      // The centre stays at the world origin for variant 2; variant 3 moves it to the rail's
      // centroid, flattened to depth 0 like the rail itself.
      Vec3 centre;
      if (variant == 3) {
        centre = PolygonCentroid(firstRail.points.data(), rows, i1, i2);
        PointAxis(centre, depth) = 0.0f;
      }
      for (int i = 0; i < rows; ++i) {
        oneA[static_cast<size_t>(i)] = centre;
        Vec3& pb = oneB[static_cast<size_t>(i)] = firstRail.points[i];
        PointAxis(pb, depth) = 0.0f;
        // C lies one unit from B along the depth axis, on the negative side when that axis is y.
        Vec3& pc = oneC[static_cast<size_t>(i)] = pb;
        PointAxis(pc, depth) = depth == 1 ? -1.0f : 1.0f;
      }
    }
    railA = oneA.data();
    railB = oneB.data();
    railC = oneC.data();
    // The guide curves already express the variant, so the sweep is run with 0.
    sweepVariant = 0;
  }
  SweepSectionAlongRail(net, rows, cols, surface.uClosed, railA, railB, railC, railD, 1.0f, sweepVariant,
                        rails == 3 && yAnchor != 1 ? 1 : 0);
  // The rule comes last, as it needs the final positions of the net.
  ApplyNormalSignRule(surface);
}

CRailTool* RailToolFactory(int railMode, int railOrder, int xAnchor, int yAnchor, int sectionMode) {
  // Rail modes 0 .. 3 are the one-rail variants Vertical, Horizontal and the two loops.
  constexpr int kOneRailVariant[4] = {1, 0, 2, 3};
  // These defaults serve Scale and any mode not named below. Three and four rails keep variant 1.
  int rails = 2, variant = 1;
  if (railMode >= kRailVertical && railMode <= kRailLoopCentre) {
    rails = 1;
    variant = kOneRailVariant[railMode];
  } else if (railMode == kRailSemiScale) {
    variant = 0;
  } else if (railMode == kRailThree) {
    rails = 3;
  } else if (railMode == kRailFour) {
    rails = 4;
    // Four rails fix the height at both ends, so the row must run from 0 at its minimum to 1,
    // whatever anchor was passed in.
    yAnchor = 0;
  }
  CRailTool* tool = MakeTool<CRailTool>(rails, variant, railOrder, xAnchor, yAnchor, sectionMode);
  InstallBaseTool(tool);
  return tool;
}
