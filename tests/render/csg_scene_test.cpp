// Scene dumps: the leaf STL files are read by an independent mesh checker (admesh), the solids are
// closed and outward-oriented, and tree.txt nests the leaves as built.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "render/csg_scene.h"
#include "support/peer_programs.h"
#include "support/test_paths.h"

namespace {

using testing_support::RunCommand;
using testing_support::Statistic;

// Five meshes of different shapes become the leaves of one CSG tree, which is written to a scratch
// folder and checked from the files alone. The tree text and the file sizes are compared first, as
// they need no outside program; admesh then reads each leaf, and the test is skipped at that point
// if it is not installed. Leaf numbers follow the order of the AddLeaf calls, so counts[k] belongs
// to leaf_k.stl.
TEST(CsgSceneFiles, LeavesAreClosedOutwardMeshesThatAdmeshReads) {
  CsgScene scene;
  scene.width = 64;
  scene.height = 48;
  scene.view = FitViewMatrix(Vec3(-12, -12, -12), Vec3(12, 12, 12), 64, 48);
  std::vector<SceneTriangle> box, sphere, cylinder, band, stone;
  AddBox(box, Vec3(-1, -2, -3), Vec3(4, 5, 6));
  AddSphere(sphere, Vec3(1, 2, 3), 5, 24, 12);
  AddCylinder(cylinder, Vec3(0, 0, -5), Vec3(0.6f, 0, 0.8f), 2, 10, 16);
  AddRingBand(band, 8, 10, -1, 1, 48);
  AddRoundStone(stone, Vec3(0, 10, 0), Vec3(0, 1, 0), 1.5f, 16);
  const int leaves[] = {scene.AddLeaf(box), scene.AddLeaf(sphere), scene.AddLeaf(cylinder), scene.AddLeaf(band),
                        scene.AddLeaf(stone)};
  // Child order matters for a difference: the sphere is taken from the box, and tree.txt must list
  // them in that order.
  const int cut = scene.AddNode(kCsgDifference, {leaves[0], leaves[1]});
  const int both = scene.AddNode(kCsgIntersection, {cut, leaves[2]});
  scene.root = scene.AddNode(kCsgUnion, {both, leaves[3], leaves[4]});
  const std::string folder = testing_support::ScratchDirectory() + "/scene";
  ASSERT_TRUE(WriteSceneFiles(scene, folder));

  std::ifstream treeFile(folder + "/tree.txt");
  std::stringstream tree;
  tree << treeFile.rdbuf();
  EXPECT_NE(tree.str().find("raster 64 48\n"), std::string::npos);
  EXPECT_NE(tree.str().find("tree\nunion\n  intersection\n    difference\n      leaf leaf_0.stl\n      leaf leaf_1.stl\n"
                            "    leaf leaf_2.stl\n  leaf leaf_3.stl\n  leaf leaf_4.stl\n"),
            std::string::npos)
      << tree.str();

  const size_t counts[] = {box.size(), sphere.size(), cylinder.size(), band.size(), stone.size()};
  for (int k = 0; k < 5; ++k) {
    const std::string path = folder + "/leaf_" + std::to_string(k) + ".stl";
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // A binary STL has an 80-byte header, a 4-byte count and 50 bytes per triangle, so 12
    // triangles make 684 bytes. Opening at the end makes tellg the file size.
    EXPECT_EQ(static_cast<size_t>(in.tellg()), 84 + 50 * counts[k]);
  }
  if (RunCommand("command -v admesh").empty()) GTEST_SKIP() << "admesh is not installed";
  for (int k = 0; k < 5; ++k) {
    const std::string report = RunCommand("admesh '" + folder + "/leaf_" + std::to_string(k) + ".stl' 2>&1");
    SCOPED_TRACE(report);
    EXPECT_EQ(Statistic(report, "Number of facets"), static_cast<double>(counts[k]));
    EXPECT_EQ(Statistic(report, "Total disconnected facets"), 0);
    // A count above zero would mean that admesh had to turn facets to make the orientation agree.
    EXPECT_EQ(Statistic(report, "Facets reversed"), 0);
    EXPECT_EQ(Statistic(report, "Backwards edges"), 0);
    EXPECT_GT(Statistic(report, "Volume"), 0);
  }
}

}  // namespace
