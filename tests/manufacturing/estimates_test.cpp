// Volume and centre of gravity against numpy-stl on closed fixtures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "app/layer_table.h"
#include "manufacturing/estimates.h"
#include "mesh_support.h"
#include "model/group_object.h"
#include "platform/program_state.h"
#include "app/progress.h"
#include "slc_support.h"
#include "support/peer_programs.h"

namespace {

constexpr float kCell = 0.05f;

struct MassProperties {
  double volume = 0, area = 0;
  Vec3 centre;
};

// numpy-stl's volume, surface area and centre of gravity of an STL file.
bool NumpyMass(const std::vector<SceneTriangle>& triangles, MassProperties& out) {
  const std::string path = slc_test::TempFile("fixture.stl");
  mesh_test::WriteStl(path, triangles);
  const std::string report = testing_support::RunCommand(
      "/usr/bin/python3 -W ignore -c 'import sys; from stl import mesh; m = mesh.Mesh.from_file(sys.argv[1]); "
      "v, c, i = m.get_mass_properties(); print(v, m.areas.sum(), c[0], c[1], c[2])' " +
      testing_support::ShellQuote(path) + " 2>/dev/null");
  std::istringstream in(report);
  return static_cast<bool>(in >> out.volume >> out.area >> out.centre.x >> out.centre.y >> out.centre.z);
}

bool HaveNumpyStl() {
  return testing_support::RunCommand("/usr/bin/python3 -W ignore -c 'import stl' 2>/dev/null && echo yes") == "yes\n";
}

void ExpectEstimates(const char* name, double volume, double area, Vec3 centre) {
  SCOPED_TRACE(name);
  // Each boundary column misses or adds at most one cell's footprint over its height.
  EXPECT_NEAR(SolidsVolume(kCell, kEstimateVolume), volume, kCell * area);
  Vec3 c;
  EXPECT_TRUE(SolidsCenterOfGravity(c, kCell));
  EXPECT_NEAR(c.x, centre.x, kCell);
  EXPECT_NEAR(c.y, centre.y, kCell);
  EXPECT_NEAR(c.z, centre.z, kCell);
}

void ExpectPoint(Vec3 a, Vec3 b) {
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
  EXPECT_EQ(a.z, b.z);
}

}  // namespace

TEST(Estimates, ClosedFixturesAgreeWithNumpyStl) {
  if (!HaveNumpyStl()) GTEST_SKIP() << "python3-stl is not installed";
  std::vector<SceneTriangle> cube, cylinder, torus;
  AddBox(cube, Vec3(0, 0, 0), Vec3(10, 10, 10));
  AddCylinder(cylinder, Vec3(3, -2, 1), Vec3(0, 0, 1), 4, 6, 64);
  mesh_test::AddTorus(torus, Vec3(-1, 2, 3), 6, 1.5f, 96, 32);
  for (const auto& [name, triangles] : {std::pair{"cube", &cube}, {"cylinder", &cylinder}, {"torus", &torus}}) {
    ResetProgramState();
    MassProperties m;
    ASSERT_TRUE(NumpyMass(*triangles, m)) << name;
    slc_test::AddSolid(*triangles);
    ExpectEstimates(name, m.volume, m.area, m.centre);
  }
}

TEST(Estimates, ABlockMinusACylinderIsTheBlocksVolumeLessTheHoles) {
  if (!HaveNumpyStl()) GTEST_SKIP() << "python3-stl is not installed";
  std::vector<SceneTriangle> block, hole;
  AddBox(block, Vec3(0, 0, 0), Vec3(12, 8, 4));
  AddCylinder(hole, Vec3(8, 4, 1), Vec3(0, 0, 1), 2.5f, 2, 64);  // inside the block
  MassProperties b, h;
  ASSERT_TRUE(NumpyMass(block, b));
  ASSERT_TRUE(NumpyMass(hole, h));
  auto* group = new CGroupObject;
  group->booleanKind = kBooleanSubtraction;
  group->AppendChild(NewFacetObject(block));
  group->AppendChild(NewFacetObject(hole));
  slc_test::Link(group);
  const double v = b.volume - h.volume;
  const Vec3 centre((b.centre.x * b.volume - h.centre.x * h.volume) / v,
                    (b.centre.y * b.volume - h.centre.y * h.volume) / v,
                    (b.centre.z * b.volume - h.centre.z * h.volume) / v);
  ExpectEstimates("block minus cylinder", v, b.area + h.area, centre);
}

// admesh's volume of the triangles (a peer that shares nothing with the span engine).
double AdmeshVolume(const std::vector<SceneTriangle>& triangles) {
  const std::string path = slc_test::TempFile("admesh.stl");
  mesh_test::WriteStl(path, triangles);
  return testing_support::Statistic(
      testing_support::RunCommand("admesh " + testing_support::ShellQuote(path) + " 2>&1"), "Volume");
}

// The rays stand in the middle of their cells: a flat face on the box's edge (every solid has them
// on some axis) neither loses its row nor gains one, so a cube and a band come out within 0.1 % of
// admesh and of their exact volumes (one row lost was -0.4 % on the cube, -0.57 % on a band), and
// the centre lies in the middle of the cube.
TEST(Estimates, FacesOnTheBoxEdgeKeepTheirRows) {
  std::vector<SceneTriangle> cube, band, shifted;
  AddBox(cube, Vec3(0, 0, 0), Vec3(12, 12, 12));
  AddRingBand(band, 8.5f, 10.0f, 0.0f, 3.0f, 96);
  std::vector<SceneTriangle> thin;  // +0.11 % with the rays at the cells' starts
  AddRingBand(thin, 8.0f, 9.0f, 0.0f, 3.0f, 64);
  const double thinExact = 0.5 * 64 * (81.0 - 64.0) * std::sin(2 * M_PI / 64) * 3.0;
  std::vector<SceneTriangle> standing = band;  // its axis along y, an end face on the box's start
  for (SceneTriangle& t : standing)
    for (Vec3& p : t.p) p = Vec3(p.x, p.z + 0.35f, p.y);
  AddBox(shifted, Vec3(-3.3f, 1.7f, -0.4f), Vec3(2.7f, 4.7f, 1.6f));
  const double bandExact = 0.5 * 96 * (100.0 - 72.25) * std::sin(2 * M_PI / 96) * 3.0;
  const bool admesh = testing_support::ProgramExists("admesh");
  struct Case {
    const char* name;
    const std::vector<SceneTriangle>* triangles;
    double exact;
    Vec3 centre;
  } cases[] = {{"cube", &cube, 1728.0, Vec3(6, 6, 6)},
               {"band", &band, bandExact, Vec3(0, 0, 1.5f)},
               {"standing band", &standing, bandExact, Vec3(0, 1.85f, 0)},
               {"thin band", &thin, thinExact, Vec3(0, 0, 1.5f)},
               {"block off the origin", &shifted, 36.0, Vec3(-0.3f, 3.2f, 0.6f)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetProgramState();
    slc_test::AddSolid(*c.triangles);
    const double v = SolidsVolume(kCell, kEstimateVolume);
    EXPECT_NEAR(v, c.exact, 1e-3 * c.exact);
    if (admesh) {
      EXPECT_NEAR(v, AdmeshVolume(*c.triangles), 1e-3 * c.exact);
    }
    Vec3 centre;
    EXPECT_TRUE(SolidsCenterOfGravity(centre, kCell));
    EXPECT_NEAR(centre.x, c.centre.x, 0.1 * kCell);
    EXPECT_NEAR(centre.y, c.centre.y, 0.1 * kCell);
    EXPECT_NEAR(centre.z, c.centre.z, 0.1 * kCell);
  }
}

// A plate of 80 x 80 x 0.62 mm sums past 2^24 depth units at this cell: every length must still count.
TEST(Estimates, APlateSumsEveryLengthPastSinglePrecision) {
  slc_test::AddBoxSolid(Vec3(0, 0, 0), Vec3(80, 80, 0.62f));
  const float v = SolidsVolume(kCell, kEstimateWeight);
  EXPECT_NEAR(v, 3968.0, 3968.0 * 2e-4);
}

TEST(Estimates, NoSolidsHiddenLayersAndCancel) {
  Vec3 c(7, 7, 7);
  EXPECT_EQ(SolidsVolume(kCell, kEstimateVolume), -1.0f);
  EXPECT_TRUE(SolidsCenterOfGravity(c, kCell));
  ExpectPoint(c, Vec3(0, 0, 0));
  // Hidden layers: the box is still found, but nothing is sampled.
  CFacetObject* box = slc_test::AddBoxSolid(Vec3(0, 0, 0), Vec3(2, 2, 2));
  box->layer = 5;
  g_layerTable[5].visible = 0;
  EXPECT_EQ(SolidsVolume(kCell, kEstimateVolume), 0.0f);
  c = Vec3(7, 7, 7);
  EXPECT_TRUE(SolidsCenterOfGravity(c, kCell));
  ExpectPoint(c, Vec3(0, 0, 0));
  EXPECT_TRUE(std::isfinite(c.x));
  g_layerTable[5].visible = 1;
  // A confirmed cancel: -1 for the volume; the centre is not reported and keeps what it held.
  SetProgressCancelAtStep(5);
  EXPECT_EQ(SolidsVolume(kCell, kEstimateVolume), -1.0f);
  SetProgressCancelAtStep(5);
  c = Vec3(7, 7, 7);
  EXPECT_FALSE(SolidsCenterOfGravity(c, kCell));
  ExpectPoint(c, Vec3(7, 7, 7));
  // A box without rows.
  EXPECT_EQ(EstimateVolume(0, 0, 0, 5, 0, 5, kCell, kCell, kCell, kEstimateVolume), 0.0f);
  Vec3 untouched(1, 2, 3);
  EXPECT_EQ(CenterOfGravity(0, 0, 0, 5, 0, 5, kCell, kCell, kCell, untouched), 0.0f);
  ExpectPoint(untouched, Vec3(1, 2, 3));
}
