// Builders of the library stones. Each stone is designed at its finished size in the frame of a placed
// jewel (millimetres, girdle around the origin, table up) and then divided by the Jewel command's scale
// for its cut, which an affine map does without bending a facet.
#include "gem_cuts.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <stdexcept>
#include <utility>

#include "model/gem_library.h"

namespace gemgen {

// The indices are the program's own.
static_assert(kGemRound == ::kGemRound && kGemMarquise == ::kGemMarquise && kGemPear == ::kGemPear &&
              kGemHeart == ::kGemHeart && kGemOctagon == ::kGemOctagon && kGemTaper == ::kGemTaper &&
              kGemOval == ::kGemRoundAlternative && kGemRectangle == ::kGemSeven &&
              kGemSquare == ::kGemSquare && kGemTriangle == ::kGemTriangle);

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

double Radians(double degrees) { return degrees * kPi / 180.0; }

struct P2 {
  double x = 0.0;
  double y = 0.0;
};
P2 operator+(P2 a, P2 b) { return {a.x + b.x, a.y + b.y}; }
P2 operator-(P2 a, P2 b) { return {a.x - b.x, a.y - b.y}; }
P2 operator*(double s, P2 a) { return {s * a.x, s * a.y}; }
double Dot(P2 a, P2 b) { return a.x * b.x + a.y * b.y; }
double Length(P2 a) { return std::sqrt(Dot(a, a)); }
P2 Unit(P2 a) { return (1.0 / Length(a)) * a; }
P2 Direction(double angle) { return {std::cos(angle), std::sin(angle)}; }

struct P3 {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};
P3 Lift(P2 p, double z) { return {p.x, p.y, z}; }
P3 Sub(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
P3 Cross(P3 a, P3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// Distance from `origin` along the unit direction `u` to where the ray leaves a disc that holds origin.
double DiscExit(P2 origin, P2 u, P2 centre, double radius) {
  const P2 c = centre - origin;
  const double b = Dot(u, c);
  return b + std::sqrt(b * b - Dot(c, c) + radius * radius);
}

// Distance along the ray to where it leaves the half plane {p : n . p <= k} (infinite when it never does).
double HalfPlaneExit(P2 origin, P2 u, P2 n, double k) {
  const double along = Dot(n, u);
  return along > 1e-12 ? (k - Dot(n, origin)) / along : kInfinity;
}

// A mesh under construction, in double precision, at the finished size of the stone.
struct Builder {
  std::vector<P3> points;
  std::vector<std::vector<int32_t>> faces;
  std::vector<FacetRole> roles;

  int32_t Add(P3 p) {
    points.push_back(p);
    return static_cast<int32_t>(points.size()) - 1;
  }
  void Face(FacetRole role, std::vector<int32_t> face) {
    faces.push_back(std::move(face));
    roles.push_back(role);
  }
  // The same face seen from below: the pavilion mirrors the crown's winding.
  void FaceFromBelow(FacetRole role, std::vector<int32_t> face) {
    Face(role, std::vector<int32_t>(face.rbegin(), face.rend()));
  }

  // The library stone: every point divided by the jewel's scale for the cut.
  GemMesh ToLibrary(GemScale scale) const {
    GemMesh mesh;
    mesh.points.reserve(points.size());
    for (const P3& p : points) {
      mesh.points.emplace_back(static_cast<float>(p.x / scale.x), static_cast<float>(p.y / scale.y),
                               static_cast<float>(p.z / scale.z));
    }
    mesh.faces = faces;
    mesh.roles = roles;
    return mesh;
  }
};

// ---- Brilliants -------------------------------------------------------------------------------------
//
// A brilliant on any outline that is star-shaped about `centre`, with n mains (n bezels and n pavilion
// mains) and a girdle point between each pair of mains: a table, n stars, n bezel kites and 2n upper
// girdle facets on the crown; 2n lower girdle facets and n pavilion main kites meeting at a point culet.
//
// Every bezel lies in the plane through its girdle point that leans inwards at the crown angle across
// the outline's normal there; its table corner is where that plane meets the table on the line to the
// centre, and its star tips lie on the line it shares with the next bezel, so each kite is flat by
// construction. The pavilion mains are the planes through their girdle point and the culet that hold
// the horizontal tangent of the outline; the lower girdle facets' tips lie on the line two neighbouring
// mains share. Stars and girdle facets are triangles.
struct BrilliantDesign {
  P2 centre;                              // middle of the outline: the table corners lie towards it
  std::function<double(double)> radius;  // distance from centre to the girdle at a polar angle
  double halfX = 1.0;                     // the girdle points are spread as on an ellipse of these
  double halfY = 1.0;                     // half axes, so that long stones get them along their sides
  int mains = 8;
  double firstMain = 0.0;                 // ellipse parameter of main 0 (radians)
  double girdle = 0.0;                    // thickness of the girdle band
  double crownAngle = 34.5;               // degrees between the bezels and the girdle plane
  double tableInset = 0.0;                // horizontal distance from the girdle to the table edge
  std::vector<double> bezelInset;         // the same for each main where it differs (the crown
                                          // height stays; such a bezel leans at its own angle)
  double starFraction = 0.5;              // share of the crown height that the stars reach down
  double pavilionDepth = 0.0;             // from the girdle's lower edge to the culet
  P2 culet;
  double lowerHalfFraction = 0.77;        // share of the pavilion depth that the lower girdles reach
};

P2 OutlinePoint(const BrilliantDesign& d, double parameter) {
  const double angle = std::atan2(d.halfY * std::sin(parameter), d.halfX * std::cos(parameter));
  return d.centre + d.radius(angle) * Direction(angle);
}

P2 OutwardNormal(const BrilliantDesign& d, double parameter) {
  // A chord across the point: at a symmetric corner (the tip of a marquise) it gives the bisector.
  constexpr double kStep = 1e-4;
  const P2 tangent = OutlinePoint(d, parameter + kStep) - OutlinePoint(d, parameter - kStep);
  return Unit(P2{tangent.y, -tangent.x});
}

// The point where n1 . p = k1 and n2 . p = k2.
P2 Meet(P2 n1, double k1, P2 n2, double k2) {
  const double det = n1.x * n2.y - n1.y * n2.x;
  if (std::fabs(det) < 1e-12) throw std::logic_error("parallel facet planes");
  return {(k1 * n2.y - k2 * n1.y) / det, (n1.x * k2 - n2.x * k1) / det};
}

Builder BuildBrilliant(const BrilliantDesign& d) {
  const int n = d.mains;
  const double tanCrown = std::tan(Radians(d.crownAngle));
  const double girdleTop = 0.5 * d.girdle;
  const double girdleBottom = -0.5 * d.girdle;
  const double crownHeight = d.tableInset * tanCrown;
  const double tableZ = girdleTop + crownHeight;
  auto insetOf = [&d](int j) { return d.bezelInset.empty() ? d.tableInset : d.bezelInset[j]; };

  std::vector<P2> girdlePoints(2 * n);  // main 0, between 0 and 1, main 1, ...
  std::vector<P2> normal(n);
  std::vector<double> offset(n);  // the bezel plane meets the girdle top along normal . p = offset
  for (int j = 0; j < n; ++j) {
    const double t = d.firstMain + 2.0 * kPi * j / n;
    girdlePoints[2 * j] = OutlinePoint(d, t);
    girdlePoints[2 * j + 1] = OutlinePoint(d, t + kPi / n);
    normal[j] = OutwardNormal(d, t);
    offset[j] = Dot(normal[j], girdlePoints[2 * j]);
  }

  Builder b;
  std::vector<int32_t> table(n), star(n), top(2 * n), bottom(2 * n), lower(n);
  for (int j = 0; j < n; ++j) {
    const P2 fromCentre = girdlePoints[2 * j] - d.centre;
    const double lambda = 1.0 - insetOf(j) / Dot(normal[j], fromCentre);
    if (lambda <= 0.0) throw std::logic_error("table inset beyond the centre");
    table[j] = b.Add(Lift(d.centre + lambda * fromCentre, tableZ));
  }
  const double starShare = 1.0 - d.starFraction;  // of each bezel's inset, at the stars' height
  const double starZ = girdleTop + starShare * crownHeight;
  for (int j = 0; j < n; ++j) {
    const int k = (j + 1) % n;
    const P2 tip =
        Meet(normal[j], offset[j] - starShare * insetOf(j), normal[k], offset[k] - starShare * insetOf(k));
    star[j] = b.Add(Lift(tip, starZ));
  }
  for (int g = 0; g < 2 * n; ++g) top[g] = b.Add(Lift(girdlePoints[g], girdleTop));
  for (int g = 0; g < 2 * n; ++g) bottom[g] = b.Add(Lift(girdlePoints[g], girdleBottom));

  const P3 culet = Lift(d.culet, girdleBottom - d.pavilionDepth);
  std::vector<P3> mainPlaneNormal(n);
  for (int j = 0; j < n; ++j) {
    const P3 tangent{-normal[j].y, normal[j].x, 0.0};
    mainPlaneNormal[j] = Cross(tangent, Sub(Lift(girdlePoints[2 * j], girdleBottom), culet));
  }
  const double lowerZ = girdleBottom - d.lowerHalfFraction * d.pavilionDepth;
  for (int j = 0; j < n; ++j) {
    const P3 along = Cross(mainPlaneNormal[j], mainPlaneNormal[(j + 1) % n]);
    if (std::fabs(along.z) < 1e-12) throw std::logic_error("pavilion mains meet flat");
    const double s = (lowerZ - culet.z) / along.z;
    lower[j] = b.Add({culet.x + s * along.x, culet.y + s * along.y, lowerZ});
  }
  const int32_t culetIndex = b.Add(culet);

  b.Face(FacetRole::kTable, table);
  for (int j = 0; j < n; ++j) b.Face(FacetRole::kStar, {table[j], star[j], table[(j + 1) % n]});
  for (int j = 0; j < n; ++j) {
    b.Face(FacetRole::kBezel, {table[j], star[(j + n - 1) % n], top[2 * j], star[j]});
  }
  for (int j = 0; j < n; ++j) {
    b.Face(FacetRole::kUpperGirdle, {top[2 * j], top[2 * j + 1], star[j]});
    b.Face(FacetRole::kUpperGirdle, {top[2 * j + 1], top[(2 * j + 2) % (2 * n)], star[j]});
  }
  for (int g = 0; g < 2 * n; ++g) {
    const int h = (g + 1) % (2 * n);
    b.Face(FacetRole::kGirdle, {top[g], bottom[g], bottom[h], top[h]});
  }
  for (int j = 0; j < n; ++j) {
    b.FaceFromBelow(FacetRole::kLowerGirdle, {bottom[2 * j], bottom[2 * j + 1], lower[j]});
    b.FaceFromBelow(FacetRole::kLowerGirdle, {bottom[2 * j + 1], bottom[(2 * j + 2) % (2 * n)], lower[j]});
  }
  for (int j = 0; j < n; ++j) {
    b.FaceFromBelow(FacetRole::kPavilionMain, {culetIndex, lower[(j + n - 1) % n], bottom[2 * j], lower[j]});
  }
  return b;
}

// ---- Step cuts ----------------------------------------------------------------------------------------
//
// Rows of facets parallel to the sides of a convex outline: each row is the band between the outline
// moved inwards by one inset and by the next, so every facet is a trapezoid between two parallel edges.
// The crown ends in the table; the pavilion ends in a point culet (triangles) or in a flat culet.
struct StepDesign {
  std::vector<P2> outline;  // convex, counter-clockwise
  double girdle = 0.0;
  std::vector<std::pair<double, double>> crown;     // (inset, height above the girdle); last: table
  std::vector<std::pair<double, double>> pavilion;  // (inset, depth below the girdle)
  bool pointCulet = true;                            // false: the last pavilion row ends in a flat face
  P2 culet;
  double culetDepth = 0.0;  // below the girdle, for a point culet
};

std::vector<P2> Inset(const std::vector<P2>& outline, double inset) {
  const size_t n = outline.size();
  std::vector<P2> normals(n);
  for (size_t i = 0; i < n; ++i) {
    const P2 edge = outline[(i + 1) % n] - outline[i];
    normals[i] = Unit(P2{edge.y, -edge.x});
  }
  std::vector<P2> result(n);
  for (size_t i = 0; i < n; ++i) {
    const P2 a = normals[(i + n - 1) % n];
    const P2 c = normals[i];
    result[i] = outline[i] - (inset / (1.0 + Dot(a, c))) * (a + c);
  }
  for (size_t i = 0; i < n; ++i) {
    const P2 before = outline[(i + 1) % n] - outline[i];
    const P2 after = result[(i + 1) % n] - result[i];
    if (Dot(before, after) <= 1e-9) throw std::logic_error("step row wider than a side");
  }
  return result;
}

Builder BuildStepCut(const StepDesign& d) {
  const size_t n = d.outline.size();
  const double girdleTop = 0.5 * d.girdle;
  const double girdleBottom = -0.5 * d.girdle;
  Builder b;
  auto ring = [&](const std::vector<P2>& outline, double z) {
    std::vector<int32_t> indices(n);
    for (size_t i = 0; i < n; ++i) indices[i] = b.Add(Lift(outline[i], z));
    return indices;
  };
  auto band = [&](FacetRole role, const std::vector<int32_t>& outer, const std::vector<int32_t>& inner,
                  bool fromBelow) {
    for (size_t i = 0; i < n; ++i) {
      const size_t k = (i + 1) % n;
      std::vector<int32_t> face{outer[i], outer[k], inner[k], inner[i]};
      if (fromBelow) {
        b.FaceFromBelow(role, face);
      } else {
        b.Face(role, face);
      }
    }
  };

  const std::vector<int32_t> top = ring(d.outline, girdleTop);
  const std::vector<int32_t> bottom = ring(d.outline, girdleBottom);
  std::vector<int32_t> outer = top;
  for (const auto& [inset, height] : d.crown) {
    const std::vector<int32_t> inner = ring(Inset(d.outline, inset), girdleTop + height);
    band(FacetRole::kCrownStep, outer, inner, false);
    outer = inner;
  }
  b.Face(FacetRole::kTable, outer);
  for (size_t i = 0; i < n; ++i) {
    const size_t k = (i + 1) % n;
    b.Face(FacetRole::kGirdle, {top[i], bottom[i], bottom[k], top[k]});
  }
  outer = bottom;
  for (const auto& [inset, depth] : d.pavilion) {
    const std::vector<int32_t> inner = ring(Inset(d.outline, inset), girdleBottom - depth);
    band(FacetRole::kPavilionStep, outer, inner, true);
    outer = inner;
  }
  if (d.pointCulet) {
    const int32_t culet = b.Add(Lift(d.culet, girdleBottom - d.culetDepth));
    for (size_t i = 0; i < n; ++i) {
      b.FaceFromBelow(FacetRole::kPavilionStep, {outer[i], outer[(i + 1) % n], culet});
    }
  } else {
    b.FaceFromBelow(FacetRole::kPavilionStep, outer);
  }
  return b;
}

double EllipseRadius(double a, double b, double angle) {
  const double c = std::cos(angle) / a;
  const double s = std::sin(angle) / b;
  return 1.0 / std::sqrt(c * c + s * s);
}

}  // namespace

// ---- The cuts -----------------------------------------------------------------------------------------

GemScale JewelScale(int gemIndex) {
  switch (gemIndex) {
    case kGemMarquise: return {0.746f, 0.36f, 0.746f};
    case kGemPear: return {0.5f, 0.375f, 0.5f};
    case kGemHeart: return {0.538f, 0.564f, 0.538f};
    case kGemOctagon: return {0.5f, 0.5f, 0.5f};
    case kGemOval: return {0.625f, 0.4167f, 0.625f};
    case kGemRectangle: return {0.5f, 0.4167f, 0.5f};
    case kGemSquare: return {0.8f, 0.8f, 0.8f};
    case kGemTriangle: return {0.57471263f, 0.57471263f, 0.57471263f};
    default: return {1.0f, 1.0f, 1.0f};  // round (radius 1), taper (copied as it is)
  }
}

const char* GemCutName(int gemIndex) {
  static const char* const kNames[kGemCount] = {"Round", "Marquise", "Pear",      "Heart",  "Octagon",
                                                "Taper", "Oval",     "Rectangle", "Square", "Triangle"};
  return gemIndex >= 0 && gemIndex < kGemCount ? kNames[gemIndex] : "";
}

const char* GemMaterialName(int gemIndex) {
  return gemIndex == kGemOctagon || gemIndex == kGemTaper || gemIndex == kGemRectangle ? "DiamSqr"
                                                                                        : "Diamond";
}

GemMesh BuildRoundBrilliant() {
  // Girdle radius 1; table 56 % of the diameter from corner to corner; crown 34.5 degrees; pavilion
  // 40.8 degrees; girdle 2.5 % thick; stars half and lower girdles 77 % of their way.
  BrilliantDesign d;
  d.radius = [](double) { return 1.0; };
  d.girdle = 0.05;
  d.crownAngle = 34.5;
  d.tableInset = 1.0 - 0.56;
  d.pavilionDepth = std::tan(Radians(40.8));
  return BuildBrilliant(d).ToLibrary({});
}

GemMesh BuildOval() {
  // An oval brilliant of 1.5 : 1 as the jewel shows it; its girdle is the unit circle in the library.
  const GemScale s = JewelScale(kGemOval);
  const double a = s.x, b = s.y, width = 2.0 * b;
  BrilliantDesign d;
  d.radius = [a, b](double angle) { return EllipseRadius(a, b, angle); };
  d.halfX = a;
  d.halfY = b;
  d.girdle = 0.025 * width;
  d.crownAngle = 34.0;
  d.tableInset = (1.0 - 0.56) * b;
  d.pavilionDepth = 0.43 * width;
  return BuildBrilliant(d).ToLibrary(s);
}

GemMesh BuildMarquise() {
  // A lens of two circular arcs meeting in points on the x axis: 1.49 x 0.72 as placed (2.07 : 1).
  const GemScale s = JewelScale(kGemMarquise);
  const double halfLength = s.x, halfWidth = s.y, width = 2.0 * halfWidth;
  // Arc centres at (0, -+c), radius rho: rho - c = halfWidth, halfLength^2 + c^2 = rho^2.
  const double c = (halfLength * halfLength - halfWidth * halfWidth) / (2.0 * halfWidth);
  const double rho = c + halfWidth;
  BrilliantDesign d;
  d.radius = [c, rho](double angle) {
    const P2 u = Direction(angle);
    return std::min(DiscExit({}, u, {0.0, -c}, rho), DiscExit({}, u, {0.0, c}, rho));
  };
  d.halfX = halfLength;
  d.halfY = halfWidth;
  d.girdle = 0.025 * width;
  d.crownAngle = 34.0;
  d.tableInset = (1.0 - 0.58) * halfWidth;
  d.pavilionDepth = 0.45 * width;
  return BuildBrilliant(d).ToLibrary(s);
}

GemMesh BuildPear() {
  // A round end of the stone's full width towards -x and a point towards +x between two arcs that
  // run on tangentially from the round end: 1.0 x 0.75 as placed.
  const GemScale s = JewelScale(kGemPear);
  const double halfLength = s.x, halfWidth = s.y, width = 2.0 * halfWidth;
  const double roundCentre = -halfLength + halfWidth;
  const double run = halfLength - roundCentre;
  const double rho = (run * run + halfWidth * halfWidth) / width;  // radius of the arcs to the point
  BrilliantDesign d;
  d.radius = [=](double angle) {
    const P2 u = Direction(angle);
    const double roundEnd = DiscExit({}, u, {roundCentre, 0.0}, halfWidth);
    const double pointEnd =
        std::min({DiscExit({}, u, {roundCentre, halfWidth - rho}, rho),
                  DiscExit({}, u, {roundCentre, rho - halfWidth}, rho),
                  HalfPlaneExit({}, u, {-1.0, 0.0}, -roundCentre)});
    return std::max(roundEnd, pointEnd);
  };
  d.halfX = halfLength;
  d.halfY = halfWidth;
  d.girdle = 0.025 * width;
  d.crownAngle = 34.0;
  d.tableInset = (1.0 - 0.56) * halfWidth;
  d.pavilionDepth = 0.44 * width;
  d.culet = {-0.06 * halfLength, 0.0};
  return BuildBrilliant(d).ToLibrary(s);
}

GemMesh BuildHeart() {
  // Two round lobes with a cleft towards +y and arcs that run on tangentially from the lobes' outer
  // sides to the point at -y: 1.076 wide and 1.128 long as placed.
  const GemScale s = JewelScale(kGemHeart);
  const double halfWidth = s.x, halfLength = s.y, width = 2.0 * halfWidth;
  const double lobeRadius = 0.279 * width;
  const double lobeX = halfWidth - lobeRadius;
  const double lobeY = halfLength - lobeRadius;
  // The side arcs touch the lobes at their outermost points, so their centres lie at the lobes' height
  // on the other side: (-+u, lobeY) with radius u + halfWidth, through the point (0, -halfLength).
  const double drop = lobeY + halfLength;
  const double u = (drop * drop - halfWidth * halfWidth) / (2.0 * halfWidth);
  const double sideRadius = u + halfWidth;
  const P2 centre{0.0, 0.2 * halfLength};  // inside both lobes, so the outline is star-shaped about it
  BrilliantDesign d;
  d.centre = centre;
  d.radius = [=](double angle) {
    const P2 dir = Direction(angle);
    const double lobes = std::max(DiscExit(centre, dir, {lobeX, lobeY}, lobeRadius),
                                  DiscExit(centre, dir, {-lobeX, lobeY}, lobeRadius));
    const double sides = std::min({DiscExit(centre, dir, {-u, lobeY}, sideRadius),
                                   DiscExit(centre, dir, {u, lobeY}, sideRadius),
                                   HalfPlaneExit(centre, dir, {0.0, 1.0}, lobeY)});
    return std::max(lobes, sides);
  };
  d.firstMain = kPi / 8.0;  // mains either side of the cleft and of the point
  d.girdle = 0.025 * width;
  d.crownAngle = 34.0;
  d.tableInset = (1.0 - 0.58) * halfWidth;
  d.pavilionDepth = 0.45 * width;
  d.culet = {0.0, 0.05 * halfLength};
  return BuildBrilliant(d).ToLibrary(s);
}

GemMesh BuildTriangle() {
  // A curved trillion: an equilateral triangle of side 1.0 as placed, a corner towards +y, the sides
  // bowed out by 5 % of their length; six mains (three at the corners, three across the sides).
  const GemScale s = JewelScale(kGemTriangle);
  const double side = 1.0;
  const double circumradius = side / std::sqrt(3.0);
  const double sagitta = 0.05 * side;
  const double halfChord = 0.5 * side;
  const double arcRadius = (halfChord * halfChord + sagitta * sagitta) / (2.0 * sagitta);
  std::vector<std::pair<P2, double>> discs;
  for (int k = 0; k < 3; ++k) {
    const P2 outward = Direction(Radians(-90.0 + 120.0 * k));  // the side opposite each corner
    const double apothem = 0.5 * circumradius;
    discs.push_back({(apothem + sagitta - arcRadius) * outward, arcRadius});
  }
  BrilliantDesign d;
  d.radius = [discs](double angle) {
    const P2 u = Direction(angle);
    double r = kInfinity;
    for (const auto& [centre, radius] : discs) r = std::min(r, DiscExit({}, u, centre, radius));
    return r;
  };
  d.mains = 6;
  d.firstMain = Radians(90.0);
  d.girdle = 0.025 * side;
  d.crownAngle = 33.0;
  d.tableInset = 0.14 * side;
  // The corner bezels reach further in and lean flatter, so that the table stays convex.
  d.bezelInset = {0.20 * side, 0.14 * side, 0.20 * side, 0.14 * side, 0.20 * side, 0.14 * side};
  d.pavilionDepth = 0.30 * side;
  return BuildBrilliant(d).ToLibrary(s);
}

GemMesh BuildOctagon() {
  // A step cut on a regular octagon 1.0 across its flats as placed: two crown rows, two pavilion rows
  // and a point culet.
  const GemScale s = JewelScale(kGemOctagon);
  const double width = 1.0;
  StepDesign d;
  const double circumradius = 0.5 * width / std::cos(kPi / 8.0);
  for (int k = 0; k < 8; ++k) d.outline.push_back(circumradius * Direction(kPi / 8.0 + k * kPi / 4.0));
  d.girdle = 0.025 * width;
  d.crown = {{0.07 * width, 0.06 * width}, {0.18 * width, 0.11 * width}};
  d.pavilion = {{0.12 * width, 0.13 * width}, {0.25 * width, 0.28 * width}};
  d.culetDepth = 0.45 * width;
  return BuildStepCut(d).ToLibrary(s);
}

GemMesh BuildRectangle() {
  // An emerald-style step cut 1.0 x 0.833 as placed (1.2 : 1), corners cut at 45 degrees.
  const GemScale s = JewelScale(kGemRectangle);
  const double hx = s.x, hy = s.y, width = 2.0 * hy, cut = 0.18 * width;
  StepDesign d;
  d.outline = {{hx, -hy + cut}, {hx, hy - cut},   {hx - cut, hy},  {-hx + cut, hy},
               {-hx, hy - cut}, {-hx, -hy + cut}, {-hx + cut, -hy}, {hx - cut, -hy}};
  d.girdle = 0.025 * width;
  d.crown = {{0.07 * width, 0.06 * width}, {0.18 * width, 0.11 * width}};
  d.pavilion = {{0.12 * width, 0.14 * width}, {0.24 * width, 0.29 * width}};
  d.culetDepth = 0.46 * width;
  return BuildStepCut(d).ToLibrary(s);
}

GemMesh BuildSquare() {
  // A princess 1.6 mm square as placed: table 72 %, two crown rows, two steep pavilion rows and a point
  // culet, 74 % deep in all.
  const GemScale s = JewelScale(kGemSquare);
  const double h = s.x, width = 2.0 * h;
  StepDesign d;
  d.outline = {{h, -h}, {h, h}, {-h, h}, {-h, -h}};
  d.girdle = 0.025 * width;
  d.crown = {{0.06 * width, 0.05 * width}, {0.14 * width, 0.10 * width}};
  d.pavilion = {{0.15 * width, 0.22 * width}, {0.32 * width, 0.44 * width}};
  d.culetDepth = 0.615 * width;
  return BuildStepCut(d).ToLibrary(s);
}

GemMesh BuildTaper() {
  // A tapered baguette 2.0 long, 1.0 wide at the -x end and 0.66 at the +x end, at its finished size:
  // the Jewel command copies this stone into the design instead of placing a jewel.
  StepDesign d;
  d.outline = {{-1.0, -0.5}, {1.0, -0.33}, {1.0, 0.33}, {-1.0, 0.5}};
  d.girdle = 0.02;
  d.crown = {{0.04, 0.035}, {0.10, 0.07}};
  d.pavilion = {{0.10, 0.12}, {0.20, 0.24}, {0.27, 0.34}};
  d.pointCulet = false;
  return BuildStepCut(d).ToLibrary(JewelScale(kGemTaper));
}

GemMesh BuildGem(int gemIndex) {
  switch (gemIndex) {
    case kGemRound: return BuildRoundBrilliant();
    case kGemMarquise: return BuildMarquise();
    case kGemPear: return BuildPear();
    case kGemHeart: return BuildHeart();
    case kGemOctagon: return BuildOctagon();
    case kGemTaper: return BuildTaper();
    case kGemOval: return BuildOval();
    case kGemRectangle: return BuildRectangle();
    case kGemSquare: return BuildSquare();
    case kGemTriangle: return BuildTriangle();
    default: return {};
  }
}

GemMesh ScaledToJewel(const GemMesh& mesh, int gemIndex) {
  const GemScale s = JewelScale(gemIndex);
  GemMesh result = mesh;
  for (Vec3& p : result.points) p = Vec3(p.x * s.x, p.y * s.y, p.z * s.z);
  return result;
}

// ---- Mesh layout and text forms ----------------------------------------------------------------------

std::vector<int32_t> GemMesh::FaceSizes() const {
  std::vector<int32_t> sizes;
  sizes.reserve(faces.size());
  for (const auto& face : faces) sizes.push_back(static_cast<int32_t>(face.size()));
  return sizes;
}

std::vector<int32_t> GemMesh::FaceIndices() const {
  std::vector<int32_t> indices;
  for (const auto& face : faces) indices.insert(indices.end(), face.begin(), face.end());
  return indices;
}

int32_t GemMesh::FacetCount() const {
  int32_t count = 0;
  for (FacetRole role : roles) count += role == FacetRole::kGirdle ? 0 : 1;
  return count;
}

std::string ToObjText(const GemMesh& mesh) {
  std::string text;
  char line[128];
  for (const Vec3& p : mesh.points) {
    std::snprintf(line, sizeof line, "v %.7g %.7g %.7g\n", p.x, p.y, p.z);
    text += line;
  }
  for (const auto& face : mesh.faces) {
    text += 'f';
    for (int32_t index : face) text += ' ' + std::to_string(index + 1);
    text += '\n';
  }
  return text;
}

std::string ToAsciiStl(const GemMesh& mesh, const std::string& name) {
  // Each convex face as a fan of triangles around its first point.
  std::string text = "solid " + name + "\n";
  char line[160];
  for (const auto& face : mesh.faces) {
    for (size_t i = 1; i + 1 < face.size(); ++i) {
      const Vec3 a = mesh.points[face[0]], b = mesh.points[face[i]], c = mesh.points[face[i + 1]];
      const Vec3 normal = CrossVec3(SubtractVec3(b, a), SubtractVec3(c, a)).Normalized();
      std::snprintf(line, sizeof line, "  facet normal %.7g %.7g %.7g\n    outer loop\n", normal.x, normal.y,
                    normal.z);
      text += line;
      for (const Vec3& p : {a, b, c}) {
        std::snprintf(line, sizeof line, "      vertex %.7g %.7g %.7g\n", p.x, p.y, p.z);
        text += line;
      }
      text += "    endloop\n  endfacet\n";
    }
  }
  text += "endsolid " + name + "\n";
  return text;
}

}  // namespace gemgen
