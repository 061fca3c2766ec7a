// The IGES writer byte by byte: records, Directory numbering, curves and surfaces of every form, the
// objects it passes over, and a write that cannot finish.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "exchange/iges_writer.h"
#include "iges_test_support.h"
#include "model/group_object.h"
#include "model/jewel_object.h"
#include "support/test_paths.h"

namespace iges_test {
namespace {

// Adds to the shared fixture one step that writes the whole object list and hands back the file's
// text, so each test builds its design with Add and then compares text.
class IgesWriterTest : public IgesModelTest {
 protected:
  // Each call writes the same out.igs, so a second call in one test replaces the first file. A
  // failed write is recorded but does not stop the test, and the text is still read and returned.
  std::string Written() {
    const std::string path = testing_support::ScratchDirectory() + "/out.igs";
    EXPECT_TRUE(WriteIgesFile(g_objectListHead, path));
    return ReadWholeFile(path);
  }
};

// These three records open every written file whatever the design holds, so a changing date or
// file name here would break the exact comparisons. The number before each H counts the characters
// after it (6HDesign, 13H911129.130000), so text and count must change together.
const std::string kStartAndGlobal =
    "Orvanite IGES conversion                                                S      1\r\n"
    "1H,,1H;,6HDesign,8HFilename,8HOrvanite,4HIGES,16,38,7,38,14,6HDesign,   G      1\r\n"
    "1.0,2,2HMM,1,,13H911129.130000,0.001,1000.0,6HTAVREN,6HTAVREN,5,0;      G      2\r\n";

// Two points give degree 1: one head line, 4 knots, 2 weights, 2 points and one range line make
// 10. That 10 has to agree in three places: the second Directory line, the last P sequence number
// and the Terminate line.
TEST_F(IgesWriterTest, AnOpenCurveOfTwoPointsIsTheWholeFileByteByByte) {
  Add(NewCurve({{0, 0, 0}, {1, 2, 3}}));
  const std::string expected =
      kStartAndGlobal +
      "     126       1       0       1       0       0       0       0       0D      1\r\n"
      "     126       0       0      10       0                               1D      2\r\n"
      "126,1,1,0,0,0,0,                                                       1P      1\r\n"
      "   0.0,                                                                1P      2\r\n"
      "   0.0,                                                                1P      3\r\n"
      "   1.0,                                                                1P      4\r\n"
      "   1.0,                                                                1P      5\r\n"
      "       1.000000,                                                       1P      6\r\n"
      "       1.000000,                                                       1P      7\r\n"
      "       0.000000,       0.000000,       0.000000,                       1P      8\r\n"
      "       1.000000,       2.000000,       3.000000,                       1P      9\r\n"
      "   0.0,   1.0,   0.0,   0.0,   1.0;                                    1P     10\r\n"
      "S      1G      2D      2P     10                                        T      1\r\n";
  EXPECT_EQ(Written(), expected);
  // This measures the expected literal, not the output, so a miscounted blank in the text above
  // shows up as a wrong column count.
  for (const std::string& line : Lines(expected)) EXPECT_EQ(line.size(), 80u) << line;
}

// Formats knots as the writer does, one per line and six wide before the comma, so -2 becomes "
// -2.0,". Leading blanks matter because ParameterGroups strips only the trailing ones.
std::vector<std::string> Knots(std::vector<double> values) {
  std::vector<std::string> groups;
  char text[32];
  for (double v : values) {
    std::snprintf(text, sizeof text, "%6.1f,", v);
    groups.push_back(text);
  }
  return groups;
}

// An open curve goes out as the clamped form of the curve we draw: the cubic of its padded polygon
// (its first and last written points are the curve's ends), the polyline of its points below level 2,
// and the straight segment of two anchored points.
TEST_F(IgesWriterTest, CurvesTakeTheirDegreeKnotsRangeAndLineCount) {
  // The fields must agree with each other: lines is 2 (head and range) plus the knots plus twice
  // the number of written points, since each point has a weight line and a coordinate line.
  struct Case {
    int points;
    int closed;
    int level;
    int startFree, endFree;
    std::string head;
    std::vector<double> knots;
    std::string range;
    int lines;
  };
  const Case cases[] = {
      {2, 0, 8, 0, 0, "126,1,1,0,0,0,0,", {0, 0, 1, 1}, "   0.0,   1.0,   0.0,   0.0,   1.0;", 10},
      {3, 0, 8, 0, 0, "126,4,3,0,0,0,0,", {0, 0, 0, 0, 1, 2, 2, 2, 2}, "   0.0,   2.0,   0.0,   0.0,   1.0;", 21},
      {5, 0, 8, 0, 0, "126,6,3,0,0,0,0,", {0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4}, "   0.0,   4.0,   0.0,   0.0,   1.0;", 27},
      {5, 0, 8, 1, 1, "126,4,3,0,0,0,0,", {0, 0, 0, 0, 1, 2, 2, 2, 2}, "   0.0,   2.0,   0.0,   0.0,   1.0;", 21},
      {4, 0, 8, 0, 1, "126,4,3,0,0,0,0,", {0, 0, 0, 0, 1, 2, 2, 2, 2}, "   0.0,   2.0,   0.0,   0.0,   1.0;", 21},
      {3, 0, 0, 0, 0, "126,2,1,0,0,0,0,", {0, 0, 1, 2, 2}, "   0.0,   2.0,   0.0,   0.0,   1.0;", 13},
      {3, 0, 8, 1, 1, "126,2,2,0,0,0,0,", {0, 0, 0, 1, 1, 1}, "   0.0,   1.0,   0.0,   0.0,   1.0;", 14},
      {4, 1, 8, 0, 0, "126,6,3,0,1,0,1,", {-2, -2, -1, 0, 1, 2, 3, 4, 5, 6, 6}, "   0.0,   4.0,   0.0,   0.0,   1.0;", 27},
      {4, 1, 0, 0, 0, "126,4,1,0,1,0,0,", {0, 0, 1, 2, 3, 4, 4}, "   0.0,   4.0,   0.0,   0.0,   1.0;", 19},
  };
  auto text = [](const Vec3& p) {
    char line[80];
    std::snprintf(line, sizeof line, "%15.6f,%15.6f,%15.6f,", p.x, p.y, p.z);
    return std::string(line);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.head << " level " << c.level << " free " << c.startFree << c.endFree);
    // The list must hold only this case's curve, because Written saves everything in it and the
    // groups of earlier cases would come first.
    CloseModel();
    ShowModel();
    std::vector<Vec3> points;
    // Subtracting from 0.0f keeps z at plain zero for i = 0; -1.5f * 0 is negative zero and would
    // print as -0.000000.
    for (int i = 0; i < c.points; ++i) points.emplace_back(float(i), float(i * i), 0.0f - 1.5f * i);
    CCurveObject* curve = Add(NewCurve(points, c.closed));
    curve->level = c.level;
    curve->startFree = c.startFree;
    curve->endFree = c.endFree;
    const std::string file = Written();
    const std::vector<std::string> groups = ParameterGroups(file);
    // Stops the test before the indexing below could run past a shorter list; the remaining cases
    // are then not tried.
    ASSERT_EQ(static_cast<int>(groups.size()), c.lines);
    EXPECT_EQ(groups[0], c.head);
    const std::vector<std::string> knots = Knots(c.knots);
    EXPECT_EQ(std::vector<std::string>(groups.begin() + 1, groups.begin() + 1 + knots.size()), knots);
    EXPECT_EQ(groups.back(), c.range);
    // Solves the line count for the written points: with 21 lines and 9 knots, (21 - 2 - 9) / 2 =
    // 5.
    const size_t written = (c.lines - 2 - knots.size()) / 2;
    for (size_t i = 0; i < written; ++i) EXPECT_EQ(groups[1 + knots.size() + i], "       1.000000,");
    const size_t first = 1 + knots.size() + written;
    if (c.closed) {
      // The points, with the first three once more (the first one for a polyline).
      for (size_t i = 0; i < written; ++i) EXPECT_EQ(groups[first + i], text(points[i % c.points]));
    } else if (c.startFree + c.endFree == 0) {
      // Only the two ends are compared here, since the points between them are converted ones for
      // a cubic.
      EXPECT_EQ(groups[first], text(points.front()));
      EXPECT_EQ(groups[first + written - 1], text(points.back()));
    } else if (c.points == 5) {
      // Free ends: the cubic starts at (P0 + 4 P1 + P2) / 6.
      const Vec3 start((points[0].x + 4 * points[1].x + points[2].x) / 6, (points[0].y + 4 * points[1].y + points[2].y) / 6,
                       (points[0].z + 4 * points[1].z + points[2].z) / 6);
      // For these points the start is (1, 8/6, -1.5), printed as 1.000000, 1.333333 and -1.500000.
      // The other cases with free ends have only their head, knots, weights, range and line count
      // checked.
      EXPECT_EQ(groups[first], text(start));
    }
    // The count is right-aligned in seven columns, hence six blanks before one digit and five
    // before two. A case of 100 lines or more would need another branch.
    EXPECT_NE(file.find(std::string("D      2P") + (c.lines < 10 ? "      " : "     ") + std::to_string(c.lines)),
              std::string::npos);
  }
}

TEST_F(IgesWriterTest, TheThreeByThreeSurfaceIsPaddedToFiveByFiveInSeventyLines) {
  Add(NewSurface(3, 3, PlainNet(3, 3)));
  const std::string file = Written();
  const std::vector<std::string> groups = ParameterGroups(file);
  // 70 is the head, 9 + 9 knots, 25 weights, 25 points and the range line.
  ASSERT_EQ(groups.size(), 70u);
  EXPECT_EQ(groups[0], "128,4,4,3,3,0,0,0,0,0,");
  const std::vector<std::string> knots = Knots({0, 0, 0, 0, 1, 2, 2, 2, 2});
  EXPECT_EQ(std::vector<std::string>(groups.begin() + 1, groups.begin() + 10), knots);
  EXPECT_EQ(std::vector<std::string>(groups.begin() + 10, groups.begin() + 19), knots);
  EXPECT_EQ(groups[19], "       1.000000,");
  EXPECT_EQ(groups.back(), "   0.0,   2.0,   0.0,   2.0;");
  EXPECT_NE(file.find("     128       0       0      70       0                               1D      2\r\n"),
            std::string::npos);
  // The corner of the padded, converted net is the net's own corner, written first.
  const Vec3 corner = PlainNet(3, 3)[0];
  char expected[80];
  std::snprintf(expected, sizeof expected, "%15.6f,%15.6f,%15.6f,", corner.x, corner.y, corner.z);
  // Index 44 follows the head, 18 knots and 25 weights.
  EXPECT_EQ(groups[44], expected);
  // Read back, it is the net it was written from.
  CloseModel();
  ShowModel();
  // The model was emptied first, so the surface found next is the one just read, and the reader
  // must undo the padding from 5 by 5 to 3 by 3.
  ASSERT_EQ(ReadIgesText(file), 1);
  CSurfaceObject* s = Surfaces().at(0);
  ASSERT_EQ(s->rows, 3);
  ASSERT_EQ(s->cols, 3);
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(EqualVec3(s->points[i], PlainNet(3, 3)[i])) << i;
}

TEST_F(IgesWriterTest, ObjectsWithoutAnEntityTakeNoDirectoryNumber) {
  Add(NewCurve({{1, 1, 1}}));             // one point
  Add(NewSurface(1, 4, PlainNet(1, 4)));  // one row
  CSurfaceObject* free = Add(NewSurface(2, 5, PlainNet(2, 5)));
  free->uStartFree = free->uEndFree = 1;  // padded to 2 rows: too few to convert
  Add(new CJewelObject());
  CCurveObject* hidden = Add(NewCurve({{0, 0, 0}, {1, 0, 0}}));
  hidden->state = kStateHidden;
  Add(NewCurve({{0, 0, 0}, {1, 0, 0}}));  // the first entity: Directory 1, 10 lines
  // The group itself gets no entity; its visible children are numbered in order as if they stood
  // in the list.
  CGroupObject* group = Add(new CGroupObject());
  group->AppendChild(NewCurve({{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}));  // a cubic of 5 points: 21 lines
  CCurveObject* hiddenChild = NewCurve({{0, 0, 0}, {1, 0, 0}});
  hiddenChild->state = kStateHidden;
  group->AppendChild(hiddenChild);
  group->AppendChild(NewSurface(2, 2, PlainNet(2, 2)));  // padded to 4 x 4: 4 * 9 + 4 + 10 = 50 lines
  const std::vector<std::string> lines = Lines(Written());
  // Three opening records, two Directory lines for each of three entities, 10 + 21 + 50 parameter
  // lines and the Terminate line.
  ASSERT_EQ(lines.size(), 3u + 6u + 81u + 1u);
  // The second field is the entity's first P line, which advances by the lines before it: 1, then
  // 1 + 10 = 11, then 11 + 21 = 32.
  EXPECT_EQ(lines[3], "     126       1       0       1       0       0       0       0       0D      1");
  EXPECT_EQ(lines[5], "     126      11       0       1       0       0       0       0       0D      3");
  EXPECT_EQ(lines[7], "     128      32       0       1       0       0       0       0       0D      5");
  EXPECT_EQ(lines[8].substr(24, 8), "      50");
  // Parameter lines start at index 9, after 3 + 6 lines. Each ends with its entity's odd Directory
  // number and a sequence number that runs on across entities.
  EXPECT_EQ(lines[9].substr(64), "       1P      1");
  EXPECT_EQ(lines[19].substr(64), "       3P     11");
  EXPECT_EQ(lines[40].substr(64), "       5P     32");
  EXPECT_EQ(lines.back(), "S      1G      2D      6P     81                                        T      1");
}

TEST_F(IgesWriterTest, ADesignWithoutCurvesOrSurfacesHasNoEntities) {
  Add(new CJewelObject());
  EXPECT_EQ(Written(), kStartAndGlobal +
                           "S      1G      2D      0P      0                                        T      1\r\n");
}

TEST_F(IgesWriterTest, HugeCoordinatesWidenTheLine) {
  // Each 1e14 coordinate prints 15 digits before the point, 22 characters in all, so three of them
  // with commas overflow the 64 data columns.
  Add(NewCurve({{1e14f, -1e14f, 1e14f}, {0, 0, 0}}));
  const std::vector<std::string> lines = Lines(Written());
  const std::string& point = lines[12];
  EXPECT_GT(point.size(), 80u);
  EXPECT_EQ(point.substr(point.size() - 16), "       1P      8");
}

TEST_F(IgesWriterTest, AFileThatCannotBeCreatedOrWrittenIsReported) {
  Add(NewCurve({{0, 0, 0}, {1, 0, 0}}));
  const std::string scratch = testing_support::ScratchDirectory();
  EXPECT_FALSE(WriteIgesFile(g_objectListHead, scratch + "/no/such/folder/a.igs"));
  // A stream that refuses every write stands for a full disk.
  std::FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  // The file is only 16 short records, so buffered output may not fail until it is flushed. The
  // result is checked before fclose, so the failure has to be reported by then.
  EXPECT_FALSE(WriteIgesStream(g_objectListHead, full));
  std::fclose(full);
}

TEST_F(IgesWriterTest, AFailedWriteKeepsTheEarlierFile) {
  // Twenty cubics of 21 parameter lines each come to far more than the 2048 bytes allowed below.
  for (int k = 0; k < 20; ++k) Add(NewCurve({{0, 0, 0}, {1, static_cast<float>(k), 0}, {2, 0, 0}}));
  const std::string dir = testing_support::ScratchDirectory();
  const std::string path = dir + "/kept.igs";
  WriteWholeFile(path, "earlier");
  EXPECT_FALSE(WithFileSizeLimit(2048, [&] { return WriteIgesFile(g_objectListHead, path); }));
  EXPECT_EQ(ReadWholeFile(path), "earlier");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  // No partly written file may remain beside the earlier one.
  EXPECT_EQ(names, std::vector<std::string>{"kept.igs"});
  // Unlimited, the same design takes the earlier file's place.
  EXPECT_TRUE(WriteIgesFile(g_objectListHead, path));
  // Also shows that the limit really was too small for this design.
  EXPECT_GT(ReadWholeFile(path).size(), 2048u);
}

}  // namespace
}  // namespace iges_test
