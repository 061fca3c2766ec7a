// The design the mapping scenario of the running program opens (tests/tools/mapping/data/projmap.ozd):
// a band sloping up to the right and three small curves above it, as this build writes it. Set
// ORVANITE_WRITE_GOLDEN to write the file anew. The test also drops the curves onto the band as the
// scenario does (Top, just touch), so the file holds what the scenario expects.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mapping_fixture.h"
#include "model/document_file.h"
#include "model/record_stream.h"
#include "support/test_paths.h"
#include "tools/mapping/project_map.h"

namespace {

class ScenarioDesignTest : public MappingViewTest {};

}  // namespace

TEST_F(ScenarioDesignTest, TheBandAndThreeCurvesAboveIt) {
  ResetObjectList();
  CSurfaceObject* band = AddSurface(4, 4, [](int i, int j) {
    const float x = -10.0f + 20.0f * static_cast<float>(j) / 3.0f;
    return Vec3(x, -3.0f + 2.0f * static_cast<float>(i), 0.3f * x);
  });
  std::vector<CCurveObject*> curves;
  for (float cx : {-5.0f, 0.0f, 5.0f}) {
    CCurveObject* c = AddCurve({Vec3(cx - 1, 0, 7), Vec3(cx - 0.5f, 0, 9), Vec3(cx, 0, 7), Vec3(cx + 0.5f, 0, 9),
                                Vec3(cx + 1, 0, 7)});
    c->layer = 1;
    curves.push_back(c);
  }
  MemoryRecordStream out;
  {
    CurrentStreamGuard guard(&out);
    WriteObjectList(g_objectListHead);
  }
  const std::vector<uint8_t> bytes = out.Bytes();
  testing_support::ExpectGoldenFile("tools/mapping/data/projmap.ozd", std::string(bytes.begin(), bytes.end()));

  // What the scenario then sees: the curves picked and dropped onto the band from the front view.
  for (CCurveObject* c : curves) c->state = kStatePicked;
  Turn(1);
  ProjectMapApply(band, 0, 1, Vec3(0, 1, 0), 0);
  for (CCurveObject* c : curves)
    for (const Vec3& p : c->points) EXPECT_NEAR(p.z, 0.3f * p.x, 1e-3);
}
