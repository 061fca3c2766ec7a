// LinuxCNC's standalone interpreter reads every G-code program we write, and its moves are ours.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "manufacturing/nc_generator.h"
#include "nc_support.h"
#include "slc_support.h"
#include "support/peer_programs.h"

using Point = std::array<double, 3>;

namespace {

// The positions our move lines reach, from the origin, without the moves that go nowhere.
std::vector<Point> OurMoves(const std::string& program) {
  std::vector<Point> moves;
  Point at{0, 0, 0};
  for (const std::string& line : nc_test::Lines(program)) {
    if (line.empty() || line[0] != ' ') continue;
    Point next = at;
    for (size_t k = 0; k < line.size(); ++k)
      if (line[k] >= 'X' && line[k] <= 'Z') next[static_cast<size_t>(line[k] - 'X')] = std::atof(line.c_str() + k + 1);
    if (next != at) moves.push_back(next);
    at = next;
  }
  return moves;
}

// The positions of rs274's STRAIGHT_TRAVERSE and STRAIGHT_FEED lines, likewise.
std::vector<Point> InterpreterMoves(const std::string& canon) {
  std::vector<Point> moves;
  Point at{0, 0, 0};
  std::istringstream in(canon);
  for (std::string line; std::getline(in, line);) {
    size_t open = line.find("STRAIGHT_TRAVERSE(");
    if (open == std::string::npos) open = line.find("STRAIGHT_FEED(");
    if (open == std::string::npos) continue;
    Point next;
    if (std::sscanf(line.c_str() + line.find('(', open) + 1, "%lf, %lf, %lf", &next[0], &next[1], &next[2]) != 3)
      continue;
    if (next != at) moves.push_back(next);
    at = next;
  }
  return moves;
}

}  // namespace

TEST(NcLinuxCnc, TheInterpreterRunsEveryProgramAndMovesAsWeDo) {
  if (testing_support::RunCommand("command -v rs274").empty()) GTEST_SKIP() << "linuxcnc-uspace is not installed";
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
    // G94 clears the feed rate, and the interpreter will not feed at zero.
    std::string fed = program;
    fed.replace(fed.find("G94\r\n"), 5, "G94\r\nF100\r\n");
    const std::string path = slc_test::TempFile("prog.nc"), out = slc_test::TempFile("canon.txt");
    std::ofstream(path, std::ios::binary) << fed;
    const std::string status = testing_support::RunCommand(
        "rs274 -g " + testing_support::ShellQuote(path) + " " + testing_support::ShellQuote(out) +
        " >/dev/null 2>&1; echo $?");
    ASSERT_EQ(status, "0\n");
    std::ifstream in(out);
    const std::string canon((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<Point> ours = OurMoves(program), theirs = InterpreterMoves(canon);
    ASSERT_GT(ours.size(), 10u);
    ASSERT_EQ(ours.size(), theirs.size());
    for (size_t k = 0; k < ours.size(); ++k)
      for (size_t a = 0; a < 3; ++a) ASSERT_NEAR(ours[k][a], theirs[k][a], 0.00005 + 1e-9) << "move " << k;
  }
}
