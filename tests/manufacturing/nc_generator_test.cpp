// The NC milling program generator: golden programs, the pass sequence and the cutter offsets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "manufacturing/nc_generator.h"
#include "manufacturing/mesh_support.h"
#include "manufacturing/nc_writers.h"
#include "nc_linuxcnc.h"
#include "nc_support.h"
#include "app/progress.h"
#include "slc_support.h"
#include "support/test_paths.h"

using nc_test::Lines;
using nc_test::OneRowBox;
using nc_test::Program;
using Strings = std::vector<std::string>;

namespace {

// The Y words of a G-code program's move lines.
std::vector<double> YWords(const std::string& program) {
  std::vector<double> ys;
  for (const std::string& line : Lines(program)) {
    const size_t at = line.find(" Y");
    if (at != std::string::npos) ys.push_back(std::atof(line.c_str() + at + 2));
  }
  return ys;
}

// Lines of the program that are moves (they begin with a blank).
Strings Moves(const std::string& program) {
  Strings moves;
  for (const std::string& line : Lines(program))
    if (!line.empty() && line[0] == ' ') moves.push_back(line);
  return moves;
}

// A grid of the run's shape filled by hand, milled with a writer to memory.
struct HandZMap {
  HandZMap(int32_t cols, int32_t rows, float step) : file(std::tmpfile()), writer(NewNcWriter(0, file)) {
    ZMap& z = g_zMap;
    z = ZMap();
    z.cols = z.rowStride = cols;
    z.rows = z.rowsSampled = rows;
    z.heights.assign(static_cast<size_t>(cols) * static_cast<size_t>(rows), 0.0f);
    z.xStep = z.yStep = step;
    z.rounding = 0.001f;
    z.writer = writer.get();
    // As the pass sequence leaves it: the first move writes every axis.
    writer->lastX = writer->lastY = writer->lastZ = 9.0f;
  }
  ~HandZMap() {
    g_zMap = ZMap();
    std::fclose(file);
  }
  float& At(int32_t r, int32_t c) { return g_zMap.heights[static_cast<size_t>(r) * g_zMap.cols + c]; }
  std::string Text() { return nc_test::FileText(file); }
  std::FILE* file;
  std::unique_ptr<CNcWriter> writer;
};

}  // namespace

// One run over three cells in each dialect: the plunge, the collapsed straight cut and the retract.
TEST(NcGenerator, GoldenProgramsOfOneRunInEveryDialect) {
  const Strings expected[kNcDialectCount] = {
      {"G90", "G94", "F100", "M03", "G00", " X0 Y0 Z2", "G01", " Z-1", " X2", " Z2", "M05", "M00", "M02"},
      {"REM/ *** Micromaster CNC Program***", "REM/", "REM/TE,** Press Return **", "REM/", "CYCLE/STEP",
       "CYCLE/AUTO", "MOV/RAP,0,0,2,", "MOV/FEED,0,0,-1,", "MOV/FEED,2,0,-1,", "MOV/FEED,2,0,2,",
       "MOV/RAP,0.,0.,20.,"},
      {";;^IN;", "!MC1;", "^PR;", "V15.0;", "Z0,0,162.6;", "^PA;", "F15.0;", "V15.0;", "Z0,0,80;", "F2.0;", "V2.0;",
       "Z0,0,-40;", "Z80,0,-40;", "Z80,0,80;", "H;"},
      {";;^IN;", "!MC1;", "V85.0;", "^PR;", "Z0,0,10500;", "^PA;", "Z0,0,406;", "V15.0;", "F85.0;", "V85.0;",
       "Z0,0,200;", "F2.0;", "V2.0;", "Z0,0,-100;", "Z200,0,-100;", "Z200,0,200;", "H;", ";"},
  };
  for (int dialect = 0; dialect < kNcDialectCount; ++dialect)
    EXPECT_EQ(Lines(Program(OneRowBox(dialect))), expected[dialect]) << kNcDialectNames[dialect];
}

// Every dialect with every cutter in positive, Negative and to-and-fro mode, stored under
// manufacturing/nc/ (ORVANITE_WRITE_GOLDEN=1 stores them anew). A block off the middle of a box of
// 7 x 5 cells, wide enough for the cutter in the mould: one roughing level and the allowance pass on
// rows 0, 2 and 4, then the fine pass; an offset radius that reaches into the torus of the flat end
// and past the round tip of the cone.
TEST(NcGenerator, GoldenProgramsOfEveryDialectCutterAndMode) {
  slc_test::AddBoxSolid(Vec3(0.9f, 0.9f, -2), Vec3(1.6f, 1.1f, -0.5f));
  slc_test::AddBoxSolid(Vec3(2.4f, 0.9f, -2), Vec3(2.6f, 1.1f, -1));
  const char* const dialects[kNcDialectCount] = {"gm", "micromaster", "mdx15", "mdx500"};
  const struct {
    const char* name;
    int32_t kind;
  } cutters[] = {{"ball", kCutterBallPoint}, {"flat", kCutterFlatEnd}, {"conical", kCutterConical}};
  const struct {
    const char* name;
    bool negative, toAndFro;
  } modes[] = {{"positive", false, false}, {"negative", true, false}, {"to_and_fro", false, true}};
  for (int dialect = 0; dialect < kNcDialectCount; ++dialect)
    for (const auto& cutter : cutters)
      for (const auto& mode : modes) {
        const std::string name = std::string(dialects[dialect]) + "_" + cutter.name + "_" + mode.name;
        SCOPED_TRACE(name);
        NcParameters p;
        p.x1 = 0, p.y1 = 0, p.z1 = -1.5f, p.x2 = 3, p.y2 = 2, p.z2 = 0;
        p.xStep = p.yStep = 0.5f;
        p.rough = p.fine = true;
        p.roughRowInterval = 2;
        p.roughZStep = 0.75f;  // ceil((1.5 - 0.25) / 0.75) - 1 = 1 level
        p.allowance = 0.25f;
        p.cutter = cutter.kind;
        p.cutterRadius = 0.5f;
        p.offsetRadius = 0.25f;
        p.tipRadius = 0.6f;
        p.tipAngle = 90;
        p.negative = mode.negative;
        p.toAndFro = mode.toAndFro;
        p.dialect = dialect;
        const std::string program = Program(p);
        testing_support::ExpectGoldenFile("manufacturing/nc/" + name + ".nc", program);
        if (dialect == 0 && nc_test::HaveLinuxCnc()) nc_test::ExpectLinuxCncMovesAsWeDo(program, 5);
      }
}

// The machine's position is unknown when a program starts: its first move names every axis, also when
// the first cut lies one step past the box corner in X or in Y.
TEST(NcGenerator, TheFirstMoveWritesEveryAxis) {
  // A block above the box top over the cell at the origin: nothing is cut there.
  slc_test::AddBoxSolid(Vec3(-0.5f, -0.5f, -2), Vec3(0.5f, 0.5f, 1));
  const struct {
    float x2;
    const char* first;
  } cases[] = {{2, " X1 Y0 Z2"}, {0, " X0 Y1 Z2"}};  // three columns, or the one column of the origin
  for (const auto& c : cases) {
    NcParameters p = OneRowBox(0);
    p.x2 = c.x2;
    p.y2 = 1;
    const Strings moves = Moves(Program(p));
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves[0], c.first);
  }
}

TEST(NcGenerator, BoxCornersInAnyOrderGiveTheSameProgram) {
  NcParameters p = OneRowBox(0);
  p.y2 = 1;
  p.toAndFro = true;
  const std::string program = Program(p);
  std::swap(p.x1, p.x2);
  std::swap(p.z1, p.z2);
  EXPECT_EQ(Program(p), program);
  std::swap(p.y1, p.y2);
  EXPECT_EQ(Program(p), program);
}

// Positive mode over an empty box mills it all down to z1; roughing has its levels, then the allowance.
TEST(NcGenerator, RoughingLevelsThenTheAllowanceThenTheFinePass) {
  NcParameters p = OneRowBox(0);
  p.z1 = -3.5f;
  p.rough = true;
  p.roughZStep = 1.0f;
  p.allowance = 0.5f;
  // n = ceil((3.5 - 0.5) / 1) - 1 = 2 levels: -3.5 + 2, -3.5 + 1, then -3.5 + 0.5, then the bottom.
  Strings plunges;
  for (const std::string& line : Moves(Program(p)))
    if (line.rfind(" Z", 0) == 0 && line != " Z2") plunges.push_back(line);
  EXPECT_EQ(plunges, (Strings{" Z-1.5", " Z-2.5", " Z-3", " Z-3.5"}));
  p.allowance = 3.0f;  // n = ceil(0.5) - 1 = 0: the allowance pass alone
  p.fine = false;
  plunges.clear();
  for (const std::string& line : Moves(Program(p)))
    if (line.rfind(" Z", 0) == 0 && line != " Z2") plunges.push_back(line);
  EXPECT_EQ(plunges, (Strings{" Z-0.5"}));
}

TEST(NcGenerator, RowIntervalToAndFroAndNothingToCut) {
  NcParameters p = OneRowBox(0);
  p.y2 = 4;  // five rows
  p.rough = true;
  p.fine = false;
  p.roughRowInterval = 2;
  p.allowance = 0.5f;
  p.z1 = -1;
  EXPECT_EQ(YWords(Program(p)), (std::vector<double>{0, 2, 4}));
  // With to and fro the second visited row runs from the last column to the first.
  p.toAndFro = true;
  const Strings moves = Moves(Program(p));
  ASSERT_GE(moves.size(), 6u);
  EXPECT_EQ(moves[0], " X0 Y0 Z2");
  EXPECT_EQ(moves[4], " Y2");  // the rapid to the second row's start, still at X2 and the safe height
  EXPECT_EQ(moves[6], " X0");
  // Negative mode over an empty box: nothing is in material, only the begin and end lines remain.
  p.negative = true;
  EXPECT_EQ(Lines(Program(p)), (Strings{"G90", "G94", "F100", "M03", "M05", "M00", "M02"}));
}

// A negative offset radius makes the whole of an empty mould material at that depth; a part standing
// above the box top keeps the cutter up there and, by the cutter's radius, beside it.
TEST(NcGenerator, ANegativeOffsetInAnEmptyMouldAndAPartAboveTheBoxTop) {
  NcParameters p = OneRowBox(0);
  p.negative = true;
  p.offsetRadius = -0.5f;
  EXPECT_EQ(Moves(Program(p)), (Strings{" X-2 Y0 Z2", " Z-0.5", " X0", " Z2"}));
  slc_test::AddBoxSolid(Vec3(1.5f, -0.5f, -2), Vec3(2.5f, 0.5f, 1));
  p = OneRowBox(0);
  p.x2 = 4;
  p.cutterRadius = 1;
  EXPECT_EQ(Moves(Program(p)), (Strings{" X0 Y0 Z2", " Z-1", " Z2", " X4", " Z-1", " Z2"}));
}

TEST(NcGenerator, FiveCellsOnASlopeGiveOnePlungeOneMoveAndTheRetract) {
  {
    HandZMap z(5, 1, 1.0f);
    for (int c = 0; c < 5; ++c) z.At(0, c) = -1.0f - 0.5f * static_cast<float>(c);
    MachineZMapLevel(1, 0.0f, 0.0f, false);
    EXPECT_EQ(Moves(z.Text()), (Strings{" X0 Y0 Z2", " Z-1", " X4 Z-3", " Z2"}));
  }
  {  // Backward: the second row of a to-and-fro pass, after a first row without any cut.
    HandZMap z(5, 2, 1.0f);
    for (int c = 0; c < 5; ++c) z.At(1, c) = -1.0f - 0.5f * static_cast<float>(c);
    MachineZMapLevel(1, 0.0f, 0.0f, true);
    EXPECT_EQ(Moves(z.Text()), (Strings{" X4 Y1 Z2", " Z-3", " X0 Z-1", " Z2"}));
  }
  // A bend is written where it is.
  HandZMap z(5, 1, 1.0f);
  const float heights[5] = {-1, -1, -1, -2, -3};
  for (int c = 0; c < 5; ++c) z.At(0, c) = heights[c];
  MachineZMapLevel(1, 0.0f, 0.0f, false);
  EXPECT_EQ(Moves(z.Text()), (Strings{" X0 Y0 Z2", " Z-1", " X2", " X4 Z-3", " Z2"}));
}

TEST(NcGenerator, RoundingMakesEveryCoordinateAMultipleOfIt) {
  NcParameters p = OneRowBox(0);
  p.x1 = 0.1234f, p.x2 = 0.7f, p.xStep = 0.0777f, p.y2 = 0.3f, p.yStep = 0.0777f, p.z1 = -0.4321f;
  p.rounding = 0.01f;
  const std::string program = Program(p);
  for (const std::string& line : Moves(program))
    for (size_t at = 0; (at = line.find_first_of("XYZ", at)) != std::string::npos; ++at) {
      const double v = std::atof(line.c_str() + at + 1);
      EXPECT_NEAR(v / 0.01, std::round(v / 0.01), 1e-6) << line;
    }
}

TEST(NcGenerator, NegativeModeMirrorsXAndGrowsTheCavityByOneCell) {
  HandZMap z(5, 5, 1.0f);
  z.At(2, 2) = 1.5f;
  z.At(0, 0) = -2.0f;
  InvertZMapNegative();
  EXPECT_FLOAT_EQ(z.At(0, 0), 0.0f);  // below the box bottom: nothing to cut
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) EXPECT_FLOAT_EQ(z.At(r, c), -1.5f) << r << "," << c;
  EXPECT_FLOAT_EQ(z.At(4, 2), 0.0f);  // border cells keep theirs
  // A block on the design: its X is written mirrored about the box.
  slc_test::AddBoxSolid(Vec3(2, 0, -1), Vec3(3, 1, 0));
  NcParameters p = OneRowBox(0);
  p.x1 = 0, p.x2 = 10, p.y1 = -2, p.y2 = 3, p.z1 = -2, p.z2 = 0;
  p.negative = true;
  const std::string program = Program(p);
  double lo = 1e9, hi = -1e9;
  for (const std::string& line : Moves(program))
    if (const size_t at = line.find('X'); at != std::string::npos) {
      lo = std::min(lo, std::atof(line.c_str() + at + 1));
      hi = std::max(hi, std::atof(line.c_str() + at + 1));
    }
  // The block's cell at x 3 is written at X -3, grown by one cell to each side.
  EXPECT_EQ(lo, -4);
  EXPECT_EQ(hi, -2);
}

TEST(NcGenerator, CutterOffsets) {
  {  // A ball of radius 1 over one raised cell: the tip stays R + d from the part, R below the centre.
    HandZMap z(7, 1, 0.5f);
    z.At(0, 3) = 1.0f;
    OffsetZMapForTool(kCutterBallPoint, 1.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(z.At(0, 3), 1.0f);
    EXPECT_NEAR(z.At(0, 2), 1.0f + std::sqrt(0.75f) - 1.0f, 1e-6);
    EXPECT_NEAR(z.At(0, 0), 0.0f, 1e-6);  // beyond the radius only the ground
  }
  {  // Conical at 180 degrees cuts like a flat cutter of the radius R + d.
    HandZMap flat(7, 1, 0.5f);
    flat.At(0, 3) = 1.0f;
    OffsetZMapForTool(kCutterFlatEnd, 1.0f, 0.0f, 0.0f, 0.0f);
    const std::vector<float> flatHeights = g_zMap.heights;
    HandZMap cone(7, 1, 0.5f);
    cone.At(0, 3) = 1.0f;
    OffsetZMapForTool(kCutterConical, 1.0f, 0.0f, 0.0f, 180.0f);
    for (int c = 0; c < 7; ++c) EXPECT_NEAR(cone.At(0, c), flatHeights[static_cast<size_t>(c)], 1e-5) << c;
  }
  {  // A tip angle of 0: the cone beyond its round tip reaches nothing, and no height becomes NaN.
    HandZMap z(9, 1, 0.25f);
    z.At(0, 4) = 1.0f;
    OffsetZMapForTool(kCutterConical, 1.0f, 0.0f, 0.5f, 0.0f);
    for (float v : g_zMap.heights) EXPECT_TRUE(std::isfinite(v));
    EXPECT_FLOAT_EQ(z.At(0, 4), 1.0f);
    EXPECT_FLOAT_EQ(z.At(0, 0), 0.0f);  // 1 away: beyond the tip radius 0.5
  }
}

// The distance from p to the block with the octagonal hole of mesh_test::AddCubeWithOctagonalHole.
double DistanceToHoledBlock(const nc_test::Point& p, double height) {
  auto segment = [&](double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double t = std::clamp(((p[0] - ax) * dx + (p[1] - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(p[0] - ax - t * dx, p[1] - ay - t * dy);
  };
  double edge = std::min({segment(0, 0, 10, 0), segment(10, 0, 10, 10), segment(10, 10, 0, 10), segment(0, 10, 0, 0)});
  const double r = std::hypot(p[0] - 5, p[1] - 5), a = std::atan2(p[1] - 5, p[0] - 5);
  for (int k = 0; k < 8; ++k)
    edge = std::min(edge, segment(5 + 3 * std::cos(M_PI / 4 * k), 5 + 3 * std::sin(M_PI / 4 * k),
                                  5 + 3 * std::cos(M_PI / 4 * (k + 1)), 5 + 3 * std::sin(M_PI / 4 * (k + 1))));
  // Inside the octagon: beyond its apothem in the direction of the point.
  const double sector = std::fmod(a + 2 * M_PI, M_PI / 4) - M_PI / 8;
  const bool inHole = r * std::cos(sector) < 3 * std::cos(M_PI / 8);
  const bool inSquare = p[0] > 0 && p[0] < 10 && p[1] > 0 && p[1] < 10;
  const double planar = inSquare && !inHole ? 0.0 : edge;
  const double up = std::max({0.0, p[2] - height, -p[2]});
  return std::hypot(planar, up);
}

// A ball cutter over the block with an octagonal hole: the cutter's offset takes the heights under the
// whole ball, so its centre keeps the radius from the part everywhere, also beside the tops of the
// walls between the grid's points (it cut 0.20 mm into them at step 0.2, 0.11 at 0.1, 0.07 at 0.05);
// and a box whose extent is no multiple of the step keeps the path inside (it left by half a step).
TEST(NcGenerator, TheBallKeepsItsRadiusFromWallTopsAndThePathStaysInTheBox) {
  const float height = 3, radius = 0.5f;
  std::vector<SceneTriangle> part;
  mesh_test::AddCubeWithOctagonalHole(part, height);
  slc_test::AddSolid(part);
  for (float step : {0.2f, 0.1f, 0.05f}) {
    SCOPED_TRACE(step);
    NcParameters p;
    p.x1 = -1.05f, p.y1 = -1.05f, p.z1 = -0.5f, p.x2 = 11.12f, p.y2 = 11.12f, p.z2 = height + 0.5f;
    p.xStep = p.yStep = step;
    p.rough = false;
    p.cutter = kCutterBallPoint;
    p.cutterRadius = radius;
    const std::vector<nc_test::Point> moves = nc_test::OurMoves(Program(p));
    ASSERT_GT(moves.size(), 100u);
    double closest = 1e9, between = 1e9;
    nc_test::Point low{1e9, 1e9, 1e9}, high{-1e9, -1e9, -1e9};
    // The written Z is the tip's, measured from the box top; the ball's centre is R above it.
    auto clearance = [&](nc_test::Point m) {
      m[2] += p.z2 + radius;
      return DistanceToHoledBlock(m, height);
    };
    for (size_t k = 0; k < moves.size(); ++k) {
      for (size_t a = 0; a < 3; ++a) low[a] = std::min(low[a], moves[k][a]), high[a] = std::max(high[a], moves[k][a]);
      closest = std::min(closest, clearance(moves[k]));
      for (int t = 1; k > 0 && t < 10; ++t) {
        nc_test::Point q;
        for (size_t a = 0; a < 3; ++a) q[a] = moves[k - 1][a] + (moves[k][a] - moves[k - 1][a]) * t / 10.0;
        between = std::min(between, clearance(q));
      }
    }
    // Every point written keeps the radius (up to the rounding of the written numbers); along the
    // straight moves between them, the generator's merging of nearly straight runs lets a dropped
    // point lie up to 0.001 / step off the line.
    EXPECT_GE(closest, radius - 0.01 - 0.001);
    EXPECT_GE(between, radius - 0.01 - 0.001 / step);
    EXPECT_LE(closest, radius + 0.001);  // and it does reach the part
    EXPECT_GE(low[0], p.x1 - 0.0005);
    EXPECT_LE(high[0], p.x2 + 0.0005);
    EXPECT_GE(low[1], p.y1 - 0.0005);
    EXPECT_LE(high[1], p.y2 + 0.0005);
  }
}

// A cancelled sampling mills only the rows done so far, never the untouched box bottom beyond them.
TEST(NcGenerator, ACancelledSamplingMachinesOnlyTheRowsSampled) {
  slc_test::AddBoxSolid(Vec3(-5, -5, -1), Vec3(5, 5, 0));
  NcParameters p = OneRowBox(0);
  p.x1 = -5, p.x2 = 5, p.y1 = -5, p.y2 = 5, p.z1 = -3, p.z2 = 0;
  p.xStep = p.yStep = 1;
  SetProgressCancelAtStep(3);
  const std::string program = Program(p);
  const std::vector<double> ys = YWords(program);
  ASSERT_FALSE(ys.empty());
  EXPECT_LE(*std::max_element(ys.begin(), ys.end()), -3.0);
  EXPECT_NE(program.find("M02"), std::string::npos);
}

TEST(NcGenerator, RefusesStepsAndScalesOfZeroAndGridsPastTheBound) {
  const std::string program = Program(OneRowBox(0));
  NcResult result = NcResult::kWritten;
  for (auto spoil : {+[](NcParameters& p) { p.xStep = 0; }, +[](NcParameters& p) { p.yStep = 0; },
                     +[](NcParameters& p) { p.roughZStep = 0; }, +[](NcParameters& p) { p.rounding = 0; },
                     +[](NcParameters& p) { p.roughRowInterval = 0; }, +[](NcParameters& p) { p.objectScale = 0; }}) {
    NcParameters p = OneRowBox(0);
    spoil(p);
    EXPECT_EQ(Program(p, &result), "");
    EXPECT_EQ(result, NcResult::kBadParameters);
  }
  NcParameters p = OneRowBox(0);
  p.xStep = p.yStep = 1e-6f;
  p.y2 = 20;
  EXPECT_EQ(Program(p, &result), "");
  EXPECT_EQ(result, NcResult::kNoMemory);
  int32_t cols = 0, rows = 0;
  EXPECT_TRUE(NcGridCounts(OneRowBox(0), cols, rows));
  EXPECT_EQ(cols, 3);
  EXPECT_EQ(rows, 1);
}
