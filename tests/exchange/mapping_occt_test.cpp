// The mappings against an independent evaluation: the target surface is written as IGES and Open
// CASCADE measures how far the mapped points lie from it. UV-mapped points of height 0 lie on the
// surface; points Project Map lets just touch it lie on the level-8 lattice, within its chord error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell.h"
#include "exchange/iges_writer.h"
#include "model/curve_object.h"
#include "model/object_list.h"
#include "model/scene_model.h"
#include "model/surface_object.h"
#include "model/type_registry.h"
#include "platform/program_state.h"
#include "support/peer_programs.h"
#include "support/test_paths.h"
#include "tools/kit/current_view.h"
#include "tools/mapping/project_map.h"
#include "tools/mapping/uv_map.h"
#include "view/view_camera.h"

#ifdef ORVANITE_OCCT_IGES_PEER

namespace {

class MappingOcctTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    RegisterObjectFactories();
    ResetRecordingShellHost();
    camera.model = &model;
    camera.worldToView = kIdentityMatrix;  // a top view
    SetCurrentCamera(&camera);
  }
  void TearDown() override {
    SetCurrentCamera(nullptr);
    model.NewModel();
    ResetProgramState();
    SetShellHost(nullptr);
  }
  // A wavy 6 x 6 net over [0, 5] x [0, 5], written alone as IGES; then a picked curve of 49 points
  // at height 0 over the middle of it.
  CSceneObject* Target() {
    auto s = std::make_unique<CSurfaceObject>();
    s->rows = s->cols = 6;
    s->SetPoints(36);
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) {
        const float x = static_cast<float>(j), y = static_cast<float>(i);
        s->points[i * 6 + j] = Vec3(x, y, std::sin(0.5f * x) * std::cos(0.4f * y));
      }
    CSceneObject* target = AddNewObject(std::move(s));
    target->state = kStateShown;
    folder = testing_support::ScratchDirectory();
    path = folder + "/mapping-target.igs";
    EXPECT_TRUE(WriteIgesFile(g_objectListHead, path));
    auto c = std::make_unique<CCurveObject>();
    c->SetPoints(49);
    for (int k = 0; k < 49; ++k)
      c->points[k] = Vec3(1.0f + 0.5f * static_cast<float>(k % 7), 1.0f + 0.5f * static_cast<float>(k / 7), 0.0f);
    source = static_cast<CCurveObject*>(AddNewObject(std::move(c)));
    return target;
  }
  // Open CASCADE's distance of every source point to the surface it read.
  std::vector<double> Distances() {
    const std::string points = folder + "/mapping-points.txt";
    std::FILE* f = std::fopen(points.c_str(), "w");
    for (const Vec3& p : source->points) std::fprintf(f, "%.9g %.9g %.9g\n", p.x, p.y, p.z);
    std::fclose(f);
    said = testing_support::RunCommand(std::string(ORVANITE_OCCT_IGES_PEER) + " distance " +
                                       testing_support::ShellQuote(path) + " " + testing_support::ShellQuote(points));
    std::istringstream out(said);
    std::vector<double> d;
    std::string word;
    double v;
    while (out >> word >> v) d.push_back(v);
    return d;
  }

  CSceneModel model;
  CViewCamera camera;
  CCurveObject* source = nullptr;
  std::string folder;  // the test's scratch folder (asked once: asking again empties it)
  std::string path;
  std::string said;  // what the peer printed
};

}  // namespace

TEST_F(MappingOcctTest, UvMappedPointsOfHeightZeroLieOnTheSurface) {
  CSceneObject* target = Target();
  // An extent wider than the source keeps the points off the surface's border, where the peer's
  // projection finds no foot.
  g_uvDirection = 0;
  g_uvUniform = 1;
  const float extent[4] = {0.5f, 4.5f, 0.5f, 4.5f};
  std::copy(extent, extent + 4, g_uvExtent);
  UvMapPicked(target);
  const std::vector<double> d = Distances();
  ASSERT_EQ(d.size(), 49u) << said;
  for (size_t k = 0; k < d.size(); ++k) {
    EXPECT_GE(d[k], 0.0) << k;
    EXPECT_LT(d[k], 1e-4) << k;
  }
}

TEST_F(MappingOcctTest, JustTouchingPointsLieOnTheLatticeWithinItsChordError) {
  CSceneObject* target = Target();
  ProjectMapApply(target, 0, 1, Vec3(0, 0, 1), 0);
  const std::vector<double> d = Distances();
  ASSERT_EQ(d.size(), 49u) << said;
  // Curvature below 0.3 over lattice cells of 1/8: a chord error of about 0.3 (1/8)^2 / 8.
  for (size_t k = 0; k < d.size(); ++k) {
    EXPECT_GE(d[k], 0.0) << k;
    EXPECT_LT(d[k], 2e-3) << k;
  }
  EXPECT_GT(std::fabs(source->points[10].z), 0.01f);  // they did move onto the waves
}

#endif
