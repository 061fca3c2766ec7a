// The model's STL export: which objects it writes, how surfaces, meshes, Boolean objects and jewels
// become facets, the rounding, the two twins, and what admesh and numpy-stl make of the designs.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/layer_table.h"
#include "exchange/stl_export.h"
#include "kernel/bspline.h"
#include "model/block_object.h"
#include "exchange_test_support.h"
#include "model_export_fixture.h"
#include "model/placed_test_support.h"
#include "model/surface_object.h"
#include "model/tline_object.h"
#include "support/peer_programs.h"

namespace {

CFacetObject* NewTriangle(Vec3 a, Vec3 b, Vec3 c, int32_t state = kStateShown) {
  return NewMesh({a, b, c}, {3}, {0, 1, 2}, state);
}

// A surface over rows x cols control points given row by row (rows along u).
CSurfaceObject* NewSurface(int rows, int cols, const std::vector<Vec3>& net, int uClosed, int vClosed) {
  CSurfaceObject* s = new CSurfaceObject();
  s->SetPoints(rows * cols, nullptr, nullptr);
  for (int i = 0; i < rows * cols; ++i) s->points[i] = net[static_cast<size_t>(i)];
  s->rows = rows;
  s->cols = cols;
  s->uClosed = uClosed;
  s->vClosed = vClosed;
  s->materialName = kMaterialGold;
  return s;
}

// A straight tube along z of height 3 about the z axis: two rows of eight points (top first, so that
// the outside is outside), closed around.
CSurfaceObject* NewTube() {
  std::vector<Vec3> net;
  for (float z : {3.0f, 0.0f})
    for (int k = 0; k < 8; ++k) net.emplace_back(std::cos(k * M_PI / 4) * 2, std::sin(k * M_PI / 4) * 2, z);
  return NewSurface(2, 8, net, 0, 1);
}

// A sphere-like surface about the origin: rows from the north pole to the south pole, each closed.
CSurfaceObject* NewSphere() {
  std::vector<Vec3> net;
  const int rows = 7;
  for (int r = 0; r < rows; ++r) {
    const double polar = M_PI * r / (rows - 1);
    for (int k = 0; k < 8; ++k) {
      net.emplace_back(static_cast<float>(std::sin(polar) * std::cos(k * M_PI / 4) * 3),
                       static_cast<float>(std::sin(polar) * std::sin(k * M_PI / 4) * 3),
                       static_cast<float>(std::cos(polar) * 3));
    }
  }
  return NewSurface(rows, 8, net, 0, 1);
}

class StlExportTest : public ModelExportTest {
 protected:
  std::string Binary() {
    const std::string path = dir + "/model.stl";
    EXPECT_TRUE(WriteStlBinary(head, path));
    return ReadWholeFile(path);
  }
  std::string Ascii() {
    const std::string path = dir + "/model-ascii.stl";
    EXPECT_TRUE(WriteStlAscii(head, path));
    return ReadWholeFile(path);
  }
  std::vector<StlFacet> Facets() { return BinaryFacets(Binary()); }
};

double SignedVolume(const std::vector<StlFacet>& facets) {
  double v = 0;
  for (const StlFacet& f : facets) {
    const Vec3 &a = f.corners[0], &b = f.corners[1], &c = f.corners[2];
    v += (double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) - double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
          double(a.z) * (double(b.x) * c.y - double(b.y) * c.x)) / 6;
  }
  return v;
}

TEST_F(StlExportTest, EmptyDesignsGiveHeaderAndTrailerOnly) {
  // The stacks' bottom nodes start as matrices built without values, before any export.
  EXPECT_EQ(g_stlAsciiMatrixBottom.previous, nullptr);
  EXPECT_EQ(g_stlBinaryMatrixBottom.matrix[15], 1.0f);
  Add(NewCurve({{0, 0, 0}, {1, 1, 1}}));
  Add(new CBlockObject());
  Add(new CTLineObject());
  Add(NewGroup(kBooleanUnion, {NewCurve({{0, 0, 0}, {2, 0, 0}}), new CTLineObject()}));
  Add(NewTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, kStateHidden));
  Add(NewTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, kStateHiddenPicked));
  CFacetObject* onHiddenLayer = NewTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  onHiddenLayer->layer = 4;
  g_layerTable[4].visible = 0;
  Add(onHiddenLayer);
  EXPECT_EQ(Ascii(), "solid Orvanite\r\nendsolid\r\n");
  const std::string binary = Binary();
  EXPECT_EQ(binary, std::string("Orvanite") + '\0' + std::string(71, ' ') + std::string(4, '\0'));
}

TEST_F(StlExportTest, CornersAreRoundedToTheGridBeforeTheyAreTested) {
  struct Case {
    float given, written;
  };
  const float nearHalf = 0.00005f;  // just below 0.00005
  const std::vector<Case> cases = {{1.23456f, 1.2346f}, {-1.23456f, -1.2346f}, {2.00004f, 2.0f},
                                   {-0.00006f, -0.0001f}, {nearHalf, 0.0f}};
  for (const Case& c : cases) Add(NewTriangle({c.given, 0, 0}, {5, 0, 0}, {0, 5, 0}));
  // Within 0.00005 of each other: both corners round to one grid point and the facet goes.
  Add(NewTriangle({1.00004f, 0, 0}, {0.99996f, 0.00004f, 0}, {0, 5, 0}));
  const std::vector<StlFacet> facets = Facets();
  ASSERT_EQ(facets.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(facets[i].corners[0].x, cases[i].written) << cases[i].given;
}

TEST_F(StlExportTest, MeshFacesAreFannedAndGroupsGiveTheirShownParts) {
  const std::vector<Vec3> p = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-1, 0.5f, 0}, {0, 0, 5}};
  // A quad, a face of two corners, a pentagon.
  Add(NewMesh(p, {4, 2, 5}, {0, 1, 2, 3, 0, 5, 0, 1, 2, 3, 4}));
  std::vector<StlFacet> facets = Facets();
  const std::vector<std::vector<int>> fans = {{0, 1, 2}, {0, 2, 3}, {0, 1, 2}, {0, 2, 3}, {0, 3, 4}};
  ASSERT_EQ(facets.size(), fans.size());
  for (size_t i = 0; i < fans.size(); ++i)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(facets[i].corners[k].x, p[static_cast<size_t>(fans[i][k])].x) << i;

  DeleteObjectsUpToState(&head, 0x7FFFFFFF);
  auto body = [] { return NewTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}); };
  auto cutter = [](float z, int32_t state) { return NewTriangle({0, 0, z}, {1, 0, z}, {0, 1, z}, state); };
  CGroupObject* hidden = NewGroup(kBooleanSubtraction, {body(), cutter(1, kStateShown)});
  Add(hidden);
  EXPECT_EQ(Facets().size(), 1u);  // the subtractors are hidden: the body alone
  hidden->subtractorsShown = 1;
  CFacetObject* onHiddenLayer = cutter(2, kStatePicked);
  onHiddenLayer->layer = 7;
  g_layerTable[7].visible = 0;
  hidden->AppendChild(onHiddenLayer);
  hidden->AppendChild(cutter(3, kStateHidden));
  hidden->AppendChild(NewGroup(kBooleanUnion, {cutter(4, kStateShown), NewCurve({{0, 0, 0}, {1, 0, 0}})}));
  facets = Facets();
  ASSERT_EQ(facets.size(), 4u);
  const float zs[] = {0, 1, 2, 4};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(facets[i].corners[0].z, zs[i]);
}

TEST_F(StlExportTest, AJewelIsItsStoneInThePlacement) {
  WriteGemLibrary({NewOctahedron()}, dir);
  CJewelObject* jewel = NewJewel(kGemRound, 2, 2, 2);
  Matrix4 move = kIdentityMatrix;
  move[12] = 10;
  jewel->Transform(move, 1);
  Add(jewel);
  Add(NewJewel(5, 1, 1, 1));  // no stone in the library: nothing
  const std::vector<StlFacet> facets = Facets();
  ASSERT_EQ(facets.size(), 8u);
  EXPECT_NEAR(SignedVolume(facets), 8.0, 1e-3);
  for (const StlFacet& f : facets)
    for (const Vec3& c : f.corners) EXPECT_NEAR(c.x, 10, 2.0001);
  EXPECT_EQ(g_stlBinaryMatrixBottom.previous, nullptr);
}

TEST_F(StlExportTest, ASurfaceOpenBothWaysGetsFourCapsAndTinyFacetsKeepTheirCrossProduct) {
  // A bowl over a 4 x 4 net: every boundary curve is a convex arc, so each cap of n corners gives
  // n - 2 triangles.
  std::vector<Vec3> net;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) net.emplace_back(float(i), float(j), 0.3f * float((i - 1.5f) * (i - 1.5f) + (j - 1.5f) * (j - 1.5f)));
  CSurfaceObject* bowl = NewSurface(4, 4, net, 0, 0);
  bowl->uLevel = bowl->vLevel = 4;
  Add(bowl);
  const size_t side = 13;  // (4 + 2 - 3) * 4 + 1 points a row and a column
  EXPECT_EQ(Facets().size(), 2 * (side - 1) * (side - 1) + 4 * (side - 2));

  // Legs of 0.001: |N|^2 = 1e-12 lies between 1e-16 and 1e-10, so the normal is N itself.
  DeleteObjectsUpToState(&head, 0x7FFFFFFF);
  Add(NewTriangle({0, 0, 0}, {0.001f, 0, 0}, {0, 0.001f, 0}));
  const std::vector<StlFacet> tiny = Facets();
  ASSERT_EQ(tiny.size(), 1u);
  EXPECT_FLOAT_EQ(tiny[0].normal.z, 0.001f * 0.001f);
}

// A long thin facet (a sliver between two almost parallel edges, as caps and fillets give): its
// written normal is the unit normal of its written corners in their order, as a reader such as
// admesh works it out (in double precision), not one that rounding in the cross product turned aside.
TEST_F(StlExportTest, ASliversNormalAgreesWithItsCornersOrder) {
  Add(NewTriangle({-1.4561f, 7.8736f, -6.4245f}, {-2.3161f, 8.6662f, -5.4605f}, {-3.8831f, 10.1104f, -3.704f}));
  const std::string path = dir + "/sliver.stl";
  ASSERT_TRUE(WriteStlBinary(head, path));
  const std::vector<StlFacet> facets = BinaryFacets(ReadWholeFile(path));
  ASSERT_EQ(facets.size(), 1u);
  const StlFacet& f = facets[0];
  const double e1[3] = {double(f.corners[1].x - f.corners[0].x), double(f.corners[1].y - f.corners[0].y),
                        double(f.corners[1].z - f.corners[0].z)};
  const double e2[3] = {double(f.corners[2].x - f.corners[0].x), double(f.corners[2].y - f.corners[0].y),
                        double(f.corners[2].z - f.corners[0].z)};
  const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  ASSERT_GT(length * length, 1e-10);  // a normal of unit length, not the tiny cross product
  EXPECT_NEAR(f.normal.x, n[0] / length, 1e-5);
  EXPECT_NEAR(f.normal.y, n[1] / length, 1e-5);
  EXPECT_NEAR(f.normal.z, n[2] / length, 1e-5);
}

TEST_F(StlExportTest, AsciiAndBinaryHoldTheSameFacetsInTheSameOrder) {
  Add(NewTube());
  Add(NewTriangle({0.5f, 0, 0}, {1, 0.25f, 0}, {0, 1, 1e-3f}));
  const std::vector<StlFacet> facets = Facets();
  std::string expected = "solid Orvanite\r\n";
  for (const StlFacet& f : facets) {
    char text[kStlAsciiFacetCapacity];
    expected.append(text, FormatStlAsciiFacet(text, f.normal, f.corners, "\r\n"));
  }
  expected += "endsolid\r\n";
  const std::string ascii = Ascii();
  EXPECT_EQ(ascii, expected);
  EXPECT_EQ(ascii.find("    facet normal"), 16u);
  for (size_t at = ascii.find('\n'); at != std::string::npos; at = ascii.find('\n', at + 1)) ASSERT_EQ(ascii[at - 1], '\r');
}

TEST_F(StlExportTest, TubeAndSphereAreClosedSolidsForAdmeshAndNumpyStl) {
  Add(NewTube());
  const std::string tubePath = dir + "/tube.stl";
  ASSERT_TRUE(WriteStlBinary(head, tubePath));
  const std::vector<StlFacet> tube = BinaryFacets(ReadWholeFile(tubePath));
  DeleteObjectsUpToState(&head, 0x7FFFFFFF);
  Add(NewSphere());
  const std::string spherePath = dir + "/sphere.stl";
  ASSERT_TRUE(WriteStlAscii(head, spherePath));
  const std::vector<StlFacet> sphere = Facets();

  // Volumes within the bounds of the tessellation: between the polygons through the nearest and the
  // farthest written corners.
  auto radii = [](const std::vector<StlFacet>& facets, bool fromAxis) {
    double lo = 1e30, hi = 0;
    for (const StlFacet& f : facets)
      for (const Vec3& c : f.corners) {
        const double r = std::sqrt(double(c.x) * c.x + double(c.y) * c.y + (fromAxis ? 0.0 : double(c.z) * c.z));
        if (fromAxis && (c.z == 0 || c.z == 3) && r < 1e-3) continue;  // cap corners on the axis
        lo = std::min(lo, r), hi = std::max(hi, r);
      }
    return std::make_pair(lo, hi);
  };
  const auto [tubeLo, tubeHi] = radii(tube, true);
  const double tubeVolume = SignedVolume(tube);
  EXPECT_GT(tubeVolume, 0.99 * M_PI * tubeLo * tubeLo * 3);
  EXPECT_LT(tubeVolume, M_PI * tubeHi * tubeHi * 3);
  const auto [sphereLo, sphereHi] = radii(sphere, false);
  const double sphereVolume = SignedVolume(sphere);
  EXPECT_GT(sphereVolume, 0.97 * 4 / 3 * M_PI * std::pow(sphereLo, 3));
  EXPECT_LT(sphereVolume, 4 / 3.0 * M_PI * std::pow(sphereHi, 3));

  int peers = 0;
  if (testing_support::ProgramExists("admesh")) {
    for (const std::string& path : {tubePath, spherePath}) {
      const std::string report =
          testing_support::RunCommand("admesh --exact " + testing_support::ShellQuote(path) + " 2>&1");
      EXPECT_EQ(testing_support::Statistic(report, "Number of facets"),
                static_cast<double>((path == tubePath ? tube : sphere).size())) << report;
      EXPECT_EQ(testing_support::Statistic(report, "Total disconnected facets"), 0) << report;
      EXPECT_EQ(testing_support::Statistic(report, "Backwards edges"), 0) << report;
    }
    ++peers;
  }
  const std::string python = testing_support::PythonWithModule("stl");
  if (!python.empty()) {
    const std::string script =
        "import sys\nfrom stl import mesh\nfor p in sys.argv[1:]:\n    print('%.9g' % mesh.Mesh.from_file(p).get_mass_properties()[0])\n";
    const std::string output = testing_support::RunCommand(python + " -c " + testing_support::ShellQuote(script) + " " +
                                                           testing_support::ShellQuote(tubePath) + " " +
                                                           testing_support::ShellQuote(spherePath) + " 2>/dev/null");
    double tubeByPeer = 0, sphereByPeer = 0;
    ASSERT_EQ(std::sscanf(output.c_str(), "%lf %lf", &tubeByPeer, &sphereByPeer), 2) << output;
    EXPECT_NEAR(tubeByPeer, tubeVolume, 1e-4 * tubeVolume);
    EXPECT_NEAR(sphereByPeer, sphereVolume, 1e-4 * sphereVolume);
    ++peers;
  }
  if (peers == 0) GTEST_SKIP() << "neither admesh nor numpy-stl is installed";
}

// A block of the given contours (each a closed polygon in x and y, level 8) extruded along z.
CBlockObject* NewBlock(const std::vector<std::vector<Vec3>>& contours, int front, int back, float radius,
                       float thickness) {
  CBlockObject* block = new CBlockObject();
  block->contourCount = static_cast<int32_t>(contours.size());
  block->contourSizes = new int32_t[contours.size()];
  block->contourLevels = new int32_t[contours.size()];
  size_t total = 0;
  for (const auto& c : contours) total += c.size();
  block->contourPoints = new Vec3[total];
  Vec3* at = block->contourPoints;
  for (size_t k = 0; k < contours.size(); ++k) {
    block->contourSizes[k] = static_cast<int32_t>(contours[k].size());
    block->contourLevels[k] = 8;
    at = std::copy(contours[k].begin(), contours[k].end(), at);
  }
  block->frontEnd = front;
  block->backEnd = back;
  block->edgeRadius = radius;
  block->thickness = thickness;
  block->materialName = kMaterialGold;
  BuildGeometry(*block);
  return block;
}

std::vector<Vec3> Octagon(float radius, bool clockwise = false) {
  std::vector<Vec3> p;
  for (int i = 0; i < 8; ++i) {
    const double a = (clockwise ? -i : i) * M_PI / 4;
    p.emplace_back(static_cast<float>(radius * std::cos(a)), static_cast<float>(radius * std::sin(a)), 0.0f);
  }
  return p;
}

// A plate of twelve points off the origin, its corners at coordinates whose rounding to 0.0001 a
// separate evaluation may move.
std::vector<Vec3> Plate() {
  std::vector<Vec3> p;
  for (int i = 0; i < 12; ++i) {
    const double a = i * M_PI / 6 + 0.1;
    p.emplace_back(static_cast<float>(15.7 + 4.1 * std::cos(a)), static_cast<float>(-1.7 + 2.3 * std::sin(a)), 0.0f);
  }
  return p;
}

// The area inside a contour as the block's outline draws it (the closed cubic at level 8).
double OutlineArea(const std::vector<Vec3>& contour) {
  std::unique_ptr<Vec3[]> polygon, points;
  int32_t n = 0, count = 0;
  BuildCurveControlPolygon(static_cast<int32_t>(contour.size()), contour.data(), 0, 0, 1, n, polygon);
  ComputeCurvePoints(polygon.get(), n, points, count, 8);
  double area = 0;
  for (int32_t i = 0; i + 1 < count; ++i) area += 0.5 * (double(points[i].x) * points[i + 1].y - double(points[i + 1].x) * points[i].y);
  return std::fabs(area);
}

// A block goes out as the closed shell of its walls, edges and end faces, under its placement, alone
// or inside a Boolean object, and admesh finds it closed and rightly oriented.
TEST_F(StlExportTest, ABlockIsTheClosedShellOfItsWallsAndEndFaces) {
  const double ring = (OutlineArea(Octagon(4)) - OutlineArea(Octagon(1.5f))) * 2;
  const struct {
    const char* what;
    std::vector<std::vector<Vec3>> contours;
    int front, back;
    float radius;
    double volume;  // 0: not known exactly
    float thickness = 2.0f;
  } cases[] = {
      {"sharp ends", {Octagon(3)}, kBlockEndSharp, kBlockEndSharp, 0, OutlineArea(Octagon(3)) * 2},
      {"a hole", {Octagon(4), Octagon(1.5f, true)}, kBlockEndSharp, kBlockEndSharp, 0, ring},
      {"fillets", {Octagon(3)}, kBlockEndFillet, kBlockEndFillet, 0.4f, 0},
      {"a chamfer at the front", {Octagon(3)}, kBlockEndChamfer, kBlockEndSharp, 0.4f, 0},
      // The end faces and the walls meet on the very same vertices, wherever the rounding to 0.0001
      // falls (the end faces' outlines were evaluated apart from the walls' rows).
      {"a fillet at the front, a chamfer at the back", {Plate()}, kBlockEndFillet, kBlockEndChamfer, 0.5f, 0},
      {"a chamfer at the front, a fillet at the back", {Plate()}, kBlockEndChamfer, kBlockEndFillet, 0.5f, 0},
      {"a fillet at the front", {Plate()}, kBlockEndFillet, kBlockEndSharp, 0.5f, 0},
      {"a fillet at the back", {Plate()}, kBlockEndSharp, kBlockEndFillet, 0.5f, 0},
      {"a chamfer at the back", {Plate()}, kBlockEndSharp, kBlockEndChamfer, 0.5f, 0},
      {"chamfers", {Plate(), Octagon(1.5f, true)}, kBlockEndChamfer, kBlockEndChamfer, 0.3f, 0},
      {"fillets round a hole", {Plate(), Octagon(1.5f, true)}, kBlockEndFillet, kBlockEndFillet, 0.3f, 0},
      {"sharp plate", {Plate()}, kBlockEndSharp, kBlockEndSharp, 0, OutlineArea(Plate()) * 2},
      {"no wall, a fillet at the front", {Plate()}, kBlockEndFillet, kBlockEndSharp, 0.5f, 0, 0.0f},
      {"no wall, a fillet and a chamfer", {Plate()}, kBlockEndFillet, kBlockEndChamfer, 0.5f, 0, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DeleteObjectsUpToState(&head, 0x7FFFFFFF);
    CBlockObject* block = NewBlock(c.contours, c.front, c.back, c.radius, c.thickness);
    block->placement[12] = 10;  // moved 10 along x
    Add(NewGroup(kBooleanUnion, {block}));
    const std::string path = dir + "/block.stl";
    ASSERT_TRUE(WriteStlBinary(head, path));
    const std::vector<StlFacet> facets = BinaryFacets(ReadWholeFile(path));
    ASSERT_GT(facets.size(), 50u);
    for (const StlFacet& f : facets)
      for (const Vec3& p : f.corners) EXPECT_GT(p.x, 5.5f);
    const double volume = SignedVolume(facets);
    EXPECT_GT(volume, 0);
    if (c.volume > 0) {
      EXPECT_NEAR(volume, c.volume, 1e-3 * c.volume);
    }
    if (!testing_support::ProgramExists("admesh")) continue;
    const std::string report = testing_support::RunCommand("admesh --exact " + testing_support::ShellQuote(path) + " 2>&1");
    EXPECT_EQ(testing_support::Statistic(report, "Number of facets"), static_cast<double>(facets.size())) << report;
    EXPECT_EQ(testing_support::Statistic(report, "Total disconnected facets"), 0) << report;
    EXPECT_EQ(testing_support::Statistic(report, "Backwards edges"), 0) << report;
    EXPECT_EQ(testing_support::Statistic(report, "Facets reversed"), 0) << report;
    EXPECT_EQ(testing_support::Statistic(report, "Normals fixed"), 0) << report;
    EXPECT_NEAR(testing_support::Statistic(report, "Volume"), volume, 1e-3 * volume) << report;
  }
}

TEST_F(StlExportTest, AnExportThatCannotBeWrittenWholeFailsAndKeepsTheOldFile) {
  Add(NewSphere());
  EXPECT_FALSE(WriteStlBinary(head, dir + "/missing/x.stl"));
  EXPECT_FALSE(WriteStlAscii(head, dir + "/missing/x.stl"));
  const std::string path = dir + "/old.stl";
  WriteWholeFile(path, "the earlier export");
  for (bool binary : {true, false}) {
    EXPECT_FALSE(WithFileSizeLimit(3000, [&] { return binary ? WriteStlBinary(head, path) : WriteStlAscii(head, path); }));
    EXPECT_EQ(ReadWholeFile(path), "the earlier export");
  }
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(entry.path().filename().string(), "old.stl") << "a temporary file is left";
}

}  // namespace
