// Slices to a closed mesh: slabs, walls and caps of hand-made SLC files, the levels after empty
// records, the damaged and foreign files, and what admesh and numpy-stl make of the meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <array>
#include <filesystem>
#include <map>
#include <fstream>

#include "exchange/facet_writer.h"
#include "manufacturing/mesh_support.h"
#include "manufacturing/slc_mesh.h"
#include "manufacturing/slicing.h"
#include "platform/program_state.h"
#include "support/peer_programs.h"
#include "manufacturing/slc_support.h"

namespace {

using namespace slc_test;

struct Facet {
  Vec3 p[3];
};

std::vector<Facet> ReadBinaryStl(const std::string& path) {
  std::vector<uint8_t> bytes;
  ReadWholeFile(path, bytes);
  std::vector<Facet> out;
  if (bytes.size() < kStlBinaryHeaderSize) return out;
  uint32_t n = 0;
  std::memcpy(&n, bytes.data() + 80, 4);
  EXPECT_EQ(bytes.size(), kStlBinaryHeaderSize + n * kStlBinaryFacetSize);
  for (uint32_t k = 0; k < n && kStlBinaryHeaderSize + (k + 1) * kStlBinaryFacetSize <= bytes.size(); ++k) {
    Facet f;
    float v[9];
    std::memcpy(v, bytes.data() + kStlBinaryHeaderSize + k * kStlBinaryFacetSize + 12, 36);
    for (int c = 0; c < 3; ++c) f.p[c] = Vec3(v[3 * c], v[3 * c + 1], v[3 * c + 2]);
    out.push_back(f);
  }
  return out;
}

std::vector<Facet> Convert(const std::vector<uint8_t>& slc, int caps, int axis) {
  const std::string in = TempFile("in.slc"), out = TempFile("out.stl");
  std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(slc.data()), static_cast<std::streamsize>(slc.size()));
  EXPECT_TRUE(ConvertSlcToMesh(in, out, 1, caps, axis));
  return ReadBinaryStl(out);
}

// The distinct (lowest, highest) z of the wall facets of each ten.
std::vector<std::pair<float, float>> Slabs(const std::vector<Facet>& facets, int coordinate = 2) {
  std::vector<std::pair<float, float>> out;
  for (const Facet& f : facets) {
    float lo = 1e9f, hi = -1e9f;
    for (const Vec3& p : f.p) {
      const float v = coordinate == 2 ? p.z : p.x;
      lo = std::min(lo, v), hi = std::max(hi, v);
    }
    if (hi - lo < 1e-6f) continue;  // caps
    if (out.empty() || std::fabs(out.back().first - lo) > 1e-5f || std::fabs(out.back().second - hi) > 1e-5f)
      out.push_back({lo, hi});
  }
  return out;
}

void ExpectSlabs(const std::vector<std::pair<float, float>>& got, const std::vector<std::pair<float, float>>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t k = 0; k < got.size(); ++k) {
    EXPECT_NEAR(got[k].first, want[k].first, 1e-5) << k;
    EXPECT_NEAR(got[k].second, want[k].second, 1e-5) << k;
  }
}

std::vector<uint8_t> TwoSquares(const std::vector<float>& thickness = {0.1f}) {
  std::vector<uint8_t> f = SlcHead(thickness);
  PutLayer(f, 1.0f, {{0, 0, 10}});
  PutLayer(f, 1.1f, {{0, 0, 10}});
  PutTermination(f, 1.2f);
  return f;
}

// How often each edge of a mesh is used, corners matched by their bits as the peers match them.
struct EdgeUse {
  size_t open = 0;      // edges a -> b used more or fewer times than b -> a
  size_t thrice = 0;    // edges used three times in all
  bool finite = true;   // every corner a number
};

EdgeUse CountEdgeUse(const std::vector<Facet>& facets) {
  EdgeUse use;
  std::map<std::array<uint32_t, 3>, int> ids;
  auto id = [&](const Vec3& p) {
    use.finite = use.finite && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    std::array<uint32_t, 3> key;
    std::memcpy(key.data(), &p, sizeof key);
    return ids.try_emplace(key, static_cast<int>(ids.size())).first->second;
  };
  std::map<std::pair<int, int>, int> directed;
  for (const Facet& f : facets)
    for (int k = 0; k < 3; ++k) ++directed[{id(f.p[k]), id(f.p[(k + 1) % 3])}];
  for (const auto& [edge, count] : directed) {
    const auto back = directed.find({edge.second, edge.first});
    const int reverse = back == directed.end() ? 0 : back->second;
    if (edge.first < edge.second || back == directed.end()) {
      use.open += count != reverse;
      use.thrice += count + reverse == 3;
    }
  }
  return use;
}

// A ring as an SLC boundary: the points, then the first again.
void PutRings(std::vector<uint8_t>& out, float z, const std::vector<std::vector<SlcVertex>>& rings) {
  PutF32(out, z);
  PutU32(out, static_cast<uint32_t>(rings.size()));
  for (const std::vector<SlcVertex>& ring : rings) {
    PutU32(out, static_cast<uint32_t>(ring.size() + 1));
    PutU32(out, 0);
    for (size_t k = 0; k <= ring.size(); ++k) {
      PutF32(out, ring[k % ring.size()].x);
      PutF32(out, ring[k % ring.size()].y);
    }
  }
}

// A regular octagon of radius r about (5, 5), clockwise (a hole), each side carrying `between` points
// placed along it in single precision: nearly, not exactly, on one line.
std::vector<SlcVertex> OctagonHole(float r, int between) {
  std::vector<SlcVertex> ring;
  for (int k = 8; k > 0; --k) {
    const double a0 = M_PI / 4 * k, a1 = M_PI / 4 * (k - 1);
    const float x0 = 5 + r * static_cast<float>(std::cos(a0)), y0 = 5 + r * static_cast<float>(std::sin(a0));
    const float x1 = 5 + r * static_cast<float>(std::cos(a1)), y1 = 5 + r * static_cast<float>(std::sin(a1));
    for (int j = 0; j <= between; ++j) {
      const float t = static_cast<float>(j) / static_cast<float>(between + 1);
      ring.push_back({x0 + (x1 - x0) * t, y0 + (y1 - y0) * t});
    }
  }
  return ring;
}

TEST(SlcToMesh, WallsFollowEachBoundaryInSlabsOneLayerThick) {
  const std::vector<Facet> walls = Convert(TwoSquares(), 0, 0);
  ASSERT_EQ(walls.size(), 16u);
  EXPECT_TRUE(EqualVec3(walls[0].p[0], Vec3(0, 0, 1.0f)));
  EXPECT_TRUE(EqualVec3(walls[0].p[1], Vec3(10, 0, 1.0f)));
  EXPECT_TRUE(EqualVec3(walls[0].p[2], Vec3(0, 0, 1.1f)));
  ExpectSlabs(Slabs(walls), {{1.0f, 1.1f}, {1.1f, 1.2f}});
}

TEST(SlcToMesh, CapsAlternateUpperAndLowerAfterTheWalls) {
  const std::vector<Facet> capped = Convert(TwoSquares(), 1, 0);
  ASSERT_EQ(capped.size(), 24u);  // per layer 8 walls and 2 triangles at both levels; the degenerate one dropped
  for (int k = 8; k < 12; ++k) {
    const float z = capped[static_cast<size_t>(k)].p[0].z;
    EXPECT_FLOAT_EQ(z, k % 2 == 0 ? 1.1f : 1.0f) << k;
    // The upper cap faces up, the lower one down.
    const Vec3 n = CrossVec3(SubtractVec3(capped[static_cast<size_t>(k)].p[1], capped[static_cast<size_t>(k)].p[0]),
                             SubtractVec3(capped[static_cast<size_t>(k)].p[2], capped[static_cast<size_t>(k)].p[0]));
    EXPECT_EQ(n.z > 0, k % 2 == 0) << k;
  }
}

TEST(SlcToMesh, AxisOnePutsTheFileXInTheModelsZ) {
  std::vector<uint8_t> f = SlcHead({0.1f});
  PutLayer(f, 1.0f, {{0, 0, 10}});
  PutTermination(f, 1.1f);
  const std::vector<Facet> walls = Convert(f, 0, 1);
  ASSERT_EQ(walls.size(), 8u);
  ExpectSlabs(Slabs(walls, 0), {{-1.1f, -1.0f}});
  EXPECT_FLOAT_EQ(walls[0].p[1].z, 10.0f);
}

TEST(SlcToMesh, LevelsAdvanceOverEmptyRecordsAndTheLastEntryGivesTheThickness) {
  std::vector<uint8_t> f = SlcHead({0.1f});
  PutLayer(f, 1.0f, {{0, 0, 10}});
  PutLayer(f, 1.1f, {});
  PutLayer(f, 1.5f, {{0, 0, 10}});
  PutTermination(f, 1.6f);
  ExpectSlabs(Slabs(Convert(f, 0, 0)), {{1.0f, 1.1f}, {1.2f, 1.6f}});
  ExpectSlabs(Slabs(Convert(TwoSquares({0.5f, 0.25f}), 0, 0)), {{1.0f, 1.25f}, {1.25f, 1.35f}});
}

TEST(SlcToMesh, ForeignAndDamagedFilesGiveWhatTheyHoldAndNoMore) {
  // No Ctrl-Z, an empty sampling table: an empty mesh.
  std::vector<uint8_t> noEnd = {'-', 'S', 'L', 'C'};
  noEnd.insert(noEnd.end(), 400, 'x');
  EXPECT_TRUE(Convert(noEnd, 1, 0).empty());
  std::vector<uint8_t> noTable = SlcHead({});
  PutLayer(noTable, 1.0f, {{0, 0, 10}});
  EXPECT_TRUE(Convert(noTable, 1, 0).empty());
  // A boundary count beyond the bytes left ends the layers; no termination record is needed.
  std::vector<uint8_t> cut = SlcHead({0.1f});
  PutLayer(cut, 1.0f, {{0, 0, 10}});
  PutF32(cut, 1.1f);
  PutU32(cut, 0x7fffffff);
  EXPECT_EQ(Convert(cut, 0, 0).size(), 8u);
  std::vector<uint8_t> vertices = SlcHead({0.1f});
  PutLayer(vertices, 1.0f, {{0, 0, 10}});
  PutF32(vertices, 1.1f);
  PutU32(vertices, 1);
  PutU32(vertices, 0xfffffff0u);
  PutU32(vertices, 0);
  EXPECT_EQ(Convert(vertices, 0, 0).size(), 8u);
}

TEST(SlcToMesh, NoSliceFileOrNoOutputFolderWritesNothing) {
  const std::string out = TempFile("never.stl");
  EXPECT_FALSE(ConvertSlcToMesh(TempFile("missing.slc"), out, 1, 1, 0));
  EXPECT_FALSE(std::filesystem::exists(out));
  const std::string in = TempFile("in.slc");
  const std::vector<uint8_t> slc = TwoSquares();
  std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(slc.data()), static_cast<std::streamsize>(slc.size()));
  EXPECT_FALSE(ConvertSlcToMesh(in, TempFile("no/such/folder.stl"), 1, 1, 0));
}

// admesh finds a one-layer capped mesh closed; numpy-stl's volume of a sliced solid is the sum of
// its layer areas times the thickness.
TEST(SlcToMesh, PeersFindTheCappedMeshClosedWithTheSlicesVolume) {
  int peers = 0;
  if (testing_support::ProgramExists("admesh")) {
    std::vector<uint8_t> f = SlcHead({0.5f});
    PutLayer(f, 0.0f, {{0, 0, 10}, {3, 3, 4, true}});
    PutTermination(f, 0.5f);
    const std::string in = TempFile("one.slc"), out = TempFile("one.stl");
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
    ASSERT_TRUE(ConvertSlcToMesh(in, out, 1, 1, 0));
    const std::string report = testing_support::RunCommand("admesh --exact " + testing_support::ShellQuote(out) + " 2>&1");
    EXPECT_EQ(testing_support::Statistic(report, "Edges fixed"), 0) << report;
    EXPECT_EQ(testing_support::Statistic(report, "Backwards edges"), 0) << report;
    EXPECT_EQ(testing_support::Statistic(report, "Total disconnected facets"), 0) << report;
    EXPECT_NEAR(testing_support::Statistic(report, "Volume"), (100 - 16) * 0.5, 1e-3) << report;
    ++peers;
  }
  const std::string python = testing_support::PythonWithModule("stl");
  if (!python.empty()) {
    std::vector<SceneTriangle> ball;
    AddSphere(ball, Vec3(0, 0, 0), 3, 32, 16);
    AddSolid(ball);
    const std::string slc = TempFile("ball.slc"), stl = TempFile("ball.stl");
    ASSERT_EQ(SliceToSlcFile(slc, 0, 0.1f, 0.05f, 1, 1, 1, 1, 1, 0, 0, 0), 0);
    ASSERT_TRUE(ConvertSlcToMesh(slc, stl, 1, 1, 0));
    double sum = 0;
    for (const SlcLayer& l : ReadSlc(slc).layers)
      for (const SlcBoundary& b : l.boundaries) sum += SignedArea(b) * 0.1;
    const std::string script = "import sys\nfrom stl import mesh\nprint('%.9g' % mesh.Mesh.from_file(sys.argv[1]).get_mass_properties()[0])\n";
    const std::string output = testing_support::RunCommand(python + " -c " + testing_support::ShellQuote(script) + " " +
                                                           testing_support::ShellQuote(stl) + " 2>/dev/null");
    double volume = 0;
    ASSERT_EQ(std::sscanf(output.c_str(), "%lf", &volume), 1) << output;
    EXPECT_NEAR(volume, sum, 1e-4 * sum);
    ++peers;
  }
  if (peers == 0) GTEST_SKIP() << "neither admesh nor numpy-stl is installed";
}

// A square with an octagonal hole whose sides carry nearly collinear points: the triangulator's
// zero-area ears there used to be dropped by the STL writers, leaving their long edges open against
// the caps (158 facets and 46 open edges instead of 176 and none); admesh finds the slab closed.
TEST(SlcToMesh, CapsAroundNearlyStraightHoleSidesStayClosed) {
  std::vector<uint8_t> f = SlcHead({0.5f});
  PutRings(f, 0.0f, {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, OctagonHole(3, 4)});
  PutTermination(f, 0.5f);
  const std::vector<Facet> facets = Convert(f, 1, 0);
  EXPECT_EQ(facets.size(), 176u);  // 44 edges of walls, 2 x 44 cap triangles
  const EdgeUse use = CountEdgeUse(facets);
  EXPECT_EQ(use.open, 0u);
  EXPECT_EQ(use.thrice, 0u);
  if (!testing_support::ProgramExists("admesh")) return;
  const std::string out = TempFile("out.stl");
  const std::string report = testing_support::RunCommand("admesh --exact " + testing_support::ShellQuote(out) + " 2>&1");
  EXPECT_EQ(testing_support::Statistic(report, "Total disconnected facets"), 0) << report;
  EXPECT_NEAR(testing_support::Statistic(report, "Volume"), (100 - 2 * std::sqrt(2.0) * 9) * 0.5, 1e-3) << report;
}

// Cut into Slices' STL copy of a cube with an octagonal hole: every layer's hole carries the tracer's
// points along its slanted sides. admesh finds the mesh closed, and no edge is used three times.
TEST(SlcToMesh, PeersFindTheSlicedCubeWithAnOctagonalHoleClosed) {
  std::vector<SceneTriangle> cube;
  mesh_test::AddCubeWithOctagonalHole(cube, 10);
  AddSolid(cube);
  const std::string slc = TempFile("hole.slc"), stl = TempFile("hole.stl");
  ASSERT_EQ(SliceToSlcFile(slc, 0, 0.5f, 0.05f, 1, 1, 1, 1, 1, 0, 0, 0), 0);
  for (int format : {0, 1}) {
    SCOPED_TRACE(format);
    ASSERT_TRUE(ConvertSlcToMesh(slc, stl, format, 1, 0));
    if (format == 1) {
      const EdgeUse use = CountEdgeUse(ReadBinaryStl(stl));
      EXPECT_EQ(use.open, 0u);
      EXPECT_EQ(use.thrice, 0u);
    }
    if (!testing_support::ProgramExists("admesh")) continue;
    const std::string report = testing_support::RunCommand("admesh --exact " + testing_support::ShellQuote(stl) + " 2>&1");
    EXPECT_EQ(testing_support::Statistic(report, "Total disconnected facets"), 0) << report;
    EXPECT_EQ(testing_support::Statistic(report, "Edges fixed"), 0) << report;
    EXPECT_EQ(testing_support::Statistic(report, "Backwards edges"), 0) << report;
  }
}

// Slices of round and holed solids at a coarse and a fine resolution: every mesh is closed, with no
// edge used three times (the tracer's points along slanted and curved sides are nearly collinear).
TEST(SlcToMesh, SlicesOfRoundAndHoledSolidsGiveClosedMeshes) {
  struct Case {
    const char* name;
    void (*add)(std::vector<SceneTriangle>&);
  } cases[] = {
      {"torus", [](std::vector<SceneTriangle>& t) { mesh_test::AddTorus(t, Vec3(0, 0, 2.1f), 6, 2, 48, 24); }},
      {"ball", [](std::vector<SceneTriangle>& t) { AddSphere(t, Vec3(0, 0, 0), 3, 32, 16); }},
      {"band", [](std::vector<SceneTriangle>& t) { AddRingBand(t, 8.5f, 10, 0, 2, 96); }},
      {"holed block", [](std::vector<SceneTriangle>& t) { mesh_test::AddCubeWithOctagonalHole(t, 2); }},
  };
  for (const Case& c : cases)
    for (float resolution : {0.1f, 0.03f}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(resolution));
      ResetProgramState();
      std::vector<SceneTriangle> t;
      c.add(t);
      AddSolid(t);
      const std::string slc = TempFile("solid.slc"), stl = TempFile("solid.stl");
      ASSERT_EQ(SliceToSlcFile(slc, 0, 0.25f, resolution, 1, 1, 1, 1, 1, 0, 0, 0), 0);
      ASSERT_TRUE(ConvertSlcToMesh(slc, stl, 1, 1, 0));
      const EdgeUse use = CountEdgeUse(ReadBinaryStl(stl));
      EXPECT_EQ(use.open, 0u);
      EXPECT_EQ(use.thrice, 0u);
    }
}

// A vertex that is no finite number (one damaged count away in a real file) is left out of its ring:
// the walls and the caps take the others, the mesh stays closed and every corner is a number.
TEST(SlcToMesh, AVertexThatIsNoNumberIsLeftOutOfItsRing) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<uint8_t> clean = SlcHead({0.5f});
  PutRings(clean, 0.0f, {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, OctagonHole(3, 0)});
  PutTermination(clean, 0.5f);
  const std::vector<Facet> want = Convert(clean, 1, 0);
  for (SlcVertex bad : {SlcVertex{inf, 0}, SlcVertex{-inf, 5}, SlcVertex{5, nan}, SlcVertex{nan, nan}}) {
    SCOPED_TRACE(bad.x);
    std::vector<uint8_t> f = SlcHead({0.5f});
    PutRings(f, 0.0f, {{{0, 0}, {10, 0}, bad, {10, 10}, {0, 10}}, OctagonHole(3, 0)});
    PutTermination(f, 0.5f);
    const std::vector<Facet> got = Convert(f, 1, 0);
    EXPECT_EQ(got.size(), want.size());
    const EdgeUse use = CountEdgeUse(got);
    EXPECT_TRUE(use.finite);
    EXPECT_EQ(use.open, 0u);
  }
}

}  // namespace
