// LinuxCNC's standalone interpreter reads every G-code program we write, as written, and its moves and
// feed rate are ours.
#include <gtest/gtest.h>

#include <vector>

#include "manufacturing/nc_generator.h"
#include "nc_linuxcnc.h"
#include "slc_support.h"

TEST(NcLinuxCnc, TheInterpreterRunsEveryProgramAndMovesAsWeDo) {
  if (!nc_test::HaveLinuxCnc()) GTEST_SKIP() << "linuxcnc-uspace is not installed";
  slc_test::AddBoxSolid(Vec3(-2, -1.5f, -1), Vec3(1.5f, 2, 0.5f));
  std::vector<SceneTriangle> ball;
  AddSphere(ball, Vec3(3, 2, 0), 1.2f, 24, 12);
  slc_test::AddSolid(ball);
  struct Case {
    const char* name;
    void (*set)(NcParameters&);
  } cases[] = {
      {"positive ball", [](NcParameters&) {}},
      {"negative flat to and fro", [](NcParameters& p) { p.negative = true, p.cutter = kCutterFlatEnd, p.toAndFro = true; }},
      {"conical", [](NcParameters& p) { p.cutter = kCutterConical, p.tipRadius = 0.2f, p.tipAngle = 40; }},
      {"fine rounding", [](NcParameters& p) { p.rounding = 0.00001f, p.xStep = 0.0333f; }},
      {"feed 250", [](NcParameters& p) { p.feedRate = 250; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NcParameters p;
    p.x1 = -3, p.y1 = -2, p.z1 = -2, p.x2 = 5, p.y2 = 4, p.z2 = 1;
    p.xStep = 0.1f, p.yStep = 0.25f, p.roughRowInterval = 4;
    p.cutterRadius = 0.5f;
    c.set(p);
    const std::string program = nc_test::Program(p);
    ASSERT_FALSE(program.empty());
    // As written: the feed word after G94 lets the interpreter feed (it stopped at the first G01).
    std::string canon;
    nc_test::ExpectLinuxCncMovesAsWeDo(program, 11, &canon);
    const std::string feed = p.feedRate == 250 ? "SET_FEED_RATE(250.0000)" : "SET_FEED_RATE(100.0000)";
    EXPECT_NE(canon.find(feed), std::string::npos) << canon.substr(0, 2000);
  }
}
