// The NC path display: the program's points, the object's draw and box, and the fuzz seeds.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "manufacturing/nc_path.h"
#include "nc_support.h"
#include "support/test_paths.h"
#include "view/draw_context.h"

namespace {

std::vector<Vec3> Parse(const std::string& text, float factor = 1.0f) {
  return ParseNcPath(text.data(), text.size(), factor);
}

void ExpectPoints(const std::vector<Vec3>& got, const std::vector<Vec3>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (size_t k = 0; k < got.size(); ++k) {
    EXPECT_FLOAT_EQ(got[k].x, expected[k].x) << k;
    EXPECT_FLOAT_EQ(got[k].y, expected[k].y) << k;
    EXPECT_FLOAT_EQ(got[k].z, expected[k].z) << k;
  }
}

}  // namespace

TEST(NcPath, ProgrammedPointsCommentsAndScale) {
  ExpectPoints(Parse("G00\r\n X0 Y0 Z2\r\nG01\r\n Z-1\r\n"), {Vec3(0, 0, 2), Vec3(0, 0, -1)});
  ExpectPoints(Parse("(X5 Y5 a note)\nX1 (and Y9 here)\n"), {Vec3(1, 0, 0)});
  ExpectPoints(Parse("X25 Y-5", 0.1f), {Vec3(2.5f, -0.5f, 0)});
  ExpectPoints(Parse("X 1.5e1 Y+.5"), {Vec3(15, 0.5f, 0)});
  // A letter without a number, or with a number past the float range, keeps the coordinate.
  ExpectPoints(Parse("X3\nXY2\nZ1e99\n"), {Vec3(3, 0, 0), Vec3(3, 2, 0), Vec3(3, 2, 0)});
  // Micromaster and Roland lines hold no X or Y words; a Roland line's Z sets z alone.
  ExpectPoints(Parse("MOV/RAP,1,2,3,\nZ40,0,-1;\n"), {Vec3(0, 0, 40)});
  EXPECT_TRUE(Parse("").empty());
}

TEST(NcPath, TheObjectDrawsTheFileUnlessQuickWireFrame) {
  const std::string path = testing_support::ScratchDirectory() + "/path.nc";
  std::ofstream(path, std::ios::binary) << "G00\r\n X10 Y0 Z20\r\nG01\r\n Z-10\r\n X30\r\n";
  CNcPathObject object;
  object.path = path;
  object.scale = 10.0f;
  Vec3 lo, hi;
  object.GetBoundingBox(lo, hi, kIdentityMatrix);
  ExpectPoints({lo, hi}, {Vec3(0, 0, 0), Vec3(0, 0, 0)});  // never drawn: the point (0, 0, 0)
  std::vector<RecordedPrimitive> drawn;
  std::vector<RecordedPrimitive>* before = SetPrimitiveRecorder(&drawn);
  object.Draw(10);
  EXPECT_TRUE(drawn.empty());
  object.Draw(0);
  SetPrimitiveRecorder(before);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].mode, 1);
  ExpectPoints(drawn[0].vertices, {Vec3(1, 0, 2), Vec3(1, 0, -1), Vec3(3, 0, -1)});
  object.GetBoundingBox(lo, hi, kIdentityMatrix);
  ExpectPoints({lo, hi}, {Vec3(1, 0, -1), Vec3(3, 0, 2)});
  // A file that cannot be opened draws nothing and keeps the box.
  object.path = path + ".gone";
  drawn.clear();
  SetPrimitiveRecorder(&drawn);
  object.Draw(0);
  SetPrimitiveRecorder(before);
  EXPECT_TRUE(drawn.empty());
  object.GetBoundingBox(lo, hi, kIdentityMatrix);
  EXPECT_FLOAT_EQ(hi.x, 3);
}

// The seeds of the path reader's fuzz target: our four dialects' programs.
TEST(NcPath, WritesTheFuzzSeeds) {
  for (int dialect = 0; dialect < 4; ++dialect) {
    NcParameters p = nc_test::OneRowBox(dialect);
    p.y2 = 1;
    p.toAndFro = true;
    const std::string program = nc_test::Program(p);
    ASSERT_FALSE(program.empty());
    testing_support::WriteSeedFile("nc_path", "dialect" + std::to_string(dialect) + ".nc",
                                   std::vector<uint8_t>(program.begin(), program.end()));
  }
  const std::string notes = "(a comment X1)\nX1 (X2)\nXY2\nZ1e99\nX-.5e-3 Y+7\n";
  testing_support::WriteSeedFile("nc_path", "notes.nc", std::vector<uint8_t>(notes.begin(), notes.end()));
}
