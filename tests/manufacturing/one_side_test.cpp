// Height grids to closed meshes, and the samplers that fill them from the solids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "manufacturing/grid_mesh.h"
#include "manufacturing/height_sampling.h"
#include "mesh_support.h"
#include "app/progress.h"
#include "slc_support.h"
#include "platform/program_state.h"
#include "support/peer_programs.h"
#include "support/test_paths.h"

using mesh_test::CollectingWriter;
using testing_support::RunCommand;
using testing_support::ShellQuote;
using testing_support::Statistic;

namespace {

// A grid of columns x rows corners, every top and bottom set to the given values.
std::vector<float> Grid(int columns, int rows, float top, float bottom) {
  std::vector<float> g(2 * static_cast<size_t>(columns * rows), bottom);
  std::fill(g.begin(), g.begin() + columns * rows, top);
  return g;
}

using Key = std::tuple<float, float, float>;
Key KeyOf(Vec3 p) { return {p.x, p.y, p.z}; }

// Every directed edge appears once and its reverse once: the mesh is closed and consistently oriented.
bool ClosedAndOriented(const std::vector<SceneTriangle>& facets) {
  std::map<std::pair<Key, Key>, int> edges;
  for (const SceneTriangle& t : facets)
    for (int k = 0; k < 3; ++k) ++edges[{KeyOf(t.p[k]), KeyOf(t.p[(k + 1) % 3])}];
  for (const auto& [edge, count] : edges) {
    if (count != 1) return false;
    auto reverse = edges.find({edge.second, edge.first});
    if (reverse == edges.end() || reverse->second != 1) return false;
  }
  return true;
}

std::vector<SceneTriangle> ReadBinaryStl(const std::string& path) {
  std::vector<uint8_t> bytes;
  ReadWholeFile(path, bytes);
  std::vector<SceneTriangle> out;
  if (bytes.size() < 84) return out;
  uint32_t n = 0;
  std::memcpy(&n, &bytes[80], 4);
  for (uint32_t k = 0; k < n && 84 + 50 * (k + 1) <= bytes.size(); ++k) {
    SceneTriangle t;
    std::memcpy(&t.p[0], &bytes[84 + 50 * k + 12], 36);
    out.push_back(t);
  }
  return out;
}

void ExpectAdmeshClosed(const std::string& path) {
  if (RunCommand("command -v admesh").empty()) GTEST_SKIP() << "admesh is not installed";
  const std::string report = RunCommand("admesh " + ShellQuote(path) + " 2>&1");
  EXPECT_GT(Statistic(report, "Number of facets"), 0) << report;
  EXPECT_EQ(Statistic(report, "Number of parts"), 1) << report;
  EXPECT_EQ(Statistic(report, "Total disconnected facets"), 0) << report;
  EXPECT_EQ(Statistic(report, "Backwards edges"), 0) << report;
  EXPECT_EQ(Statistic(report, "Facets reversed"), 0) << report;
  EXPECT_EQ(Statistic(report, "Edges fixed"), 0) << report;
  EXPECT_GT(Statistic(report, "Volume"), 0) << report;
}

// A band about the Y axis (inner and outer radius, from y0 to y1).
std::vector<SceneTriangle> RingAboutY(float inner, float outer, float y0, float y1) {
  std::vector<SceneTriangle> band;
  AddRingBand(band, inner, outer, y0, y1, 96);
  for (SceneTriangle& t : band)
    for (Vec3& p : t.p) p = Vec3(p.x, p.z, -p.y);  // a quarter turn about x takes the z axis to y
  return band;
}

}  // namespace

TEST(GridMesh, InnerCornersGiveAClosedBox) {
  std::vector<float> g = Grid(4, 4, -1e8f, 1e8f);
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 2; ++i) g[j * 4 + i] = 5, g[16 + j * 4 + i] = 1;
  CollectingWriter w;
  EmitGridMesh(w, 4, 4, g.data(), kIdentityMatrix);
  EXPECT_EQ(w.facets.size(), 12u);
  EXPECT_TRUE(ClosedAndOriented(w.facets));
  Vec3 lo(1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f);
  for (const SceneTriangle& t : w.facets)
    for (const Vec3& p : t.p)
      lo = Vec3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)),
      hi = Vec3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
  EXPECT_EQ(std::make_tuple(lo.x, lo.y, lo.z), std::make_tuple(1.0f, 1.0f, 1.0f));
  EXPECT_EQ(std::make_tuple(hi.x, hi.y, hi.z), std::make_tuple(2.0f, 2.0f, 5.0f));
}

TEST(GridMesh, BordersDiagonalsLimitsAndThinGrids) {
  {  // Every corner valid: top and bottom only, no wall at the border.
    std::vector<float> g = Grid(3, 3, 2, 0);
    CollectingWriter w;
    EmitGridMesh(w, 3, 3, g.data(), kIdentityMatrix);
    EXPECT_EQ(w.facets.size(), 16u);
  }
  {  // Corners 1 and 4 of a cell, and -10000 exactly counting as none.
    std::vector<float> g = Grid(2, 2, -10000.0f, 0);
    g[0] = g[3] = 1;
    CollectingWriter w;
    EmitGridMesh(w, 2, 2, g.data(), kIdentityMatrix);
    EXPECT_TRUE(w.facets.empty());
    g[1] = -9999.99f;  // now three corners: a triangle on top, below and a wall
    EmitGridMesh(w, 2, 2, g.data(), kIdentityMatrix);
    EXPECT_EQ(w.facets.size(), 4u);
  }
  {  // One row or one column: an empty mesh.
    std::vector<float> g = Grid(5, 1, 3, 0);
    CollectingWriter w;
    EmitGridMesh(w, 5, 1, g.data(), kIdentityMatrix);
    EmitGridMesh(w, 1, 5, g.data(), kIdentityMatrix);
    EXPECT_TRUE(w.facets.empty());
  }
  {  // Rotary: a radius of exactly 0.01 is none.
    std::vector<float> g = Grid(4, 2, 0.01f, 0.001f);
    CollectingWriter w;
    EmitRotaryGridMesh(w, 4, 2, g.data(), kIdentityMatrix, static_cast<float>(M_PI / 2));
    EXPECT_TRUE(w.facets.empty());
  }
}

TEST(GridMesh, RotaryColumnsWrapRoundTheAxis) {
  // Rows 1 and 2 hold material, rows 0 and 3 none, so the ring ends in walls.
  std::vector<float> g = Grid(4, 4, 5, 1);
  for (int i = 0; i < 4; ++i) g[i] = g[12 + i] = 0;
  CollectingWriter w;
  EmitRotaryGridMesh(w, 4, 4, g.data(), kIdentityMatrix, static_cast<float>(M_PI / 2));
  // Four cells a row, the last joining column 3 to column 0: 16 in the middle row, 8 walls at each end.
  ASSERT_EQ(w.facets.size(), 32u);
  EXPECT_TRUE(ClosedAndOriented(w.facets));
  const Vec3 expected[4] = {Vec3(0, 0, 5), Vec3(5, 0, 0), Vec3(0, 0, -5), Vec3(-5, 0, 0)};
  for (const Vec3& e : expected) {
    bool found = false;
    for (const SceneTriangle& t : w.facets)
      for (const Vec3& p : t.p)
        found = found || (std::fabs(p.x - e.x) < 1e-5f && p.y == 1 && std::fabs(p.z - e.z) < 1e-5f);
    EXPECT_TRUE(found) << e.x << " " << e.z;
  }
}

TEST(GridMesh, AFileThatCannotBeCreatedIsReported) {
  std::vector<float> g = Grid(3, 3, 2, 0);
  EXPECT_FALSE(WriteGridMesh("/nonexistent-folder/x.stl", 3, 3, g.data(), kIdentityMatrix, 1));
  const std::string path = slc_test::TempFile("grid.stl");
  EXPECT_TRUE(WriteGridMesh(path, 3, 3, g.data(), kIdentityMatrix, 1));
  EXPECT_EQ(ReadBinaryStl(path).size(), 16u);
}

// A plate of 0.0005 above a block is thinner than the z-map notices: the cells keep the block's top.
TEST(HeightSampling, TheZMapSkipsPairsThinnerThanAThousandth) {
  slc_test::AddBoxSolid(Vec3(0, 0, 0), Vec3(10, 10, 2));
  slc_test::AddBoxSolid(Vec3(-2, -2, 3), Vec3(12, 12, 3.0005f));
  std::vector<float> grid(20 * 20, -50.0f);
  Matrix4 m = kIdentityMatrix;
  m[0] = m[5] = 2.0f;
  m[12] = m[13] = 0.0f;
  EXPECT_EQ(BuildZMap(grid.data(), m, 20, 20), 20);
  EXPECT_FLOAT_EQ(grid[10 * 20 + 10], 2.0f);
  EXPECT_EQ(OutstandingSpanRecords(), 0);
}

TEST(HeightSampling, TheThreeAxisMeshFillsTheUndercutAndIsClosed) {
  // A mushroom: a wide cap over a narrow stem, so the cap overhangs.
  slc_test::AddBoxSolid(Vec3(0.4f, 0.4f, 0), Vec3(0.6f, 0.6f, 0.5f));
  slc_test::AddBoxSolid(Vec3(0, 0, 0.5f), Vec3(1, 1, 0.7f));
  for (auto [dx, dy] : {std::pair{0.05f, 0.05f}, std::pair{0.005f, 0.01f}}) {
    SCOPED_TRACE(dx);
    const std::string path = slc_test::TempFile("three-axis.stl");
    ASSERT_EQ(OneSideStl3Axis(path, dx, dy, 1), OneSideResult::kWritten);
    const std::vector<SceneTriangle> mesh = ReadBinaryStl(path);
    float lowUnderCap = 1e9f;
    for (const SceneTriangle& t : mesh)
      for (const Vec3& p : t.p)
        if (p.x > 0.1f && p.x < 0.3f && p.y > 0.1f && p.y < 0.3f) lowUnderCap = std::min(lowUnderCap, p.z);
    EXPECT_NEAR(lowUnderCap, 0.5f, dy);  // the bottom under the cap is its underside: filled to the cap
    EXPECT_TRUE(ClosedAndOriented(mesh));
    ExpectAdmeshClosed(path);
  }
}

TEST(HeightSampling, TheRotaryMeshOfACentredRingHasItsRadiiAndIsClosed) {
  slc_test::AddSolid(RingAboutY(8, 9.5f, -1, 1));
  EXPECT_EQ(RotaryBinCount(10), 36);
  EXPECT_EQ(RotaryBinCount(7), 52);
  const float r = 0.1f;
  const std::string path = slc_test::TempFile("rotary.stl");
  ASSERT_EQ(OneSideStlRotary(path, r, 10, 1), OneSideResult::kWritten);
  const std::vector<SceneTriangle> mesh = ReadBinaryStl(path);
  ASSERT_FALSE(mesh.empty());  // radii measured from the axis, not from the box bottom
  float outer = 0, inner = 1e9f;
  for (const SceneTriangle& t : mesh)
    for (const Vec3& p : t.p) {
      const float radius = std::hypot(p.x, p.z);
      outer = std::max(outer, radius);
      inner = std::min(inner, radius);
    }
  EXPECT_NEAR(outer, 9.5f, 0.1f * r);
  EXPECT_NEAR(inner, 8.0f, 0.1f * r + 0.15f);  // the chords of a 10-degree bin lie inside the inner circle
  EXPECT_TRUE(ClosedAndOriented(mesh));
  ExpectAdmeshClosed(path);
}

TEST(HeightSampling, GridsPastTheBoundCancelsAndUnwritableFiles) {
  slc_test::AddSolid(RingAboutY(8, 9.5f, -10, 10));
  const std::string path = slc_test::TempFile("huge.stl");
  EXPECT_EQ(OneSideStlRotary(path, 0.01f, 0.001f, 1), OneSideResult::kNoMemory);
  EXPECT_EQ(OneSideStl3Axis(path, 1e-6f, 1e-6f, 1), OneSideResult::kNoMemory);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(OneSideStl3Axis("/nonexistent-folder/x.stl", 0.5f, 0.5f, 1), OneSideResult::kWriteFailed);
  // A cancel still writes the rows done.
  ASSERT_EQ(OneSideStl3Axis(path, 0.5f, 0.5f, 1), OneSideResult::kWritten);
  const size_t whole = ReadBinaryStl(path).size();
  SetProgressCancelAtStep(20);
  ASSERT_EQ(OneSideStl3Axis(path, 0.5f, 0.5f, 1), OneSideResult::kWritten);
  const size_t part = ReadBinaryStl(path).size();
  EXPECT_GT(part, 0u);
  EXPECT_LT(part, whole);
  EXPECT_EQ(OneSideStl3Axis(path, 0.5f, 0.5f, 0), OneSideResult::kWritten);  // ASCII
  ResetProgramState();
  EXPECT_EQ(OneSideStl3Axis(path, 0.5f, 0.5f, 1), OneSideResult::kNothing);
}

// Seeds of the grid-to-mesh fuzz target: counts, a matrix, the rotary step, then the heights.
TEST(GridMesh, WritesTheFuzzSeeds) {
  auto seed = [](const std::string& name, uint8_t columns, uint8_t rows, Matrix4 m, float step,
                 const std::vector<float>& grid) {
    std::vector<uint8_t> bytes{static_cast<uint8_t>(columns - 1), static_cast<uint8_t>(rows - 1)};
    auto put = [&](const float* f, size_t n) {
      const auto* b = reinterpret_cast<const uint8_t*>(f);
      bytes.insert(bytes.end(), b, b + n * sizeof(float));
    };
    put(&m[0], 16);
    put(&step, 1);
    put(grid.data(), grid.size());
    testing_support::WriteSeedFile("grid_mesh", name, bytes);
  };
  std::vector<float> box = Grid(4, 4, -1e8f, 1e8f);
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 2; ++i) box[j * 4 + i] = 5, box[16 + j * 4 + i] = 1;
  seed("box.grid", 4, 4, kIdentityMatrix, 1.5707964f, box);
  Matrix4 odd = kIdentityMatrix;
  odd[0] = NAN, odd[5] = INFINITY, odd[10] = 1e30f, odd[14] = -INFINITY;
  seed("odd_matrix.grid", 4, 4, odd, NAN, box);
  std::vector<float> wild = Grid(3, 5, INFINITY, -1e30f);
  wild[2] = NAN;
  seed("wild_heights.grid", 3, 5, kIdentityMatrix, 1e30f, wild);
}
