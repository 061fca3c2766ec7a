// The IGES reader: sections and records, numbers, the end detection against the writer's forms, and
// files that are damaged, cut short or make claims they cannot hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui_strings.h"
#include "exchange/iges_writer.h"
#include "iges_test_support.h"
#include "support/test_paths.h"

namespace iges_test {
namespace {

class IgesReaderTest : public IgesModelTest {};

void ExpectNet(const CSurfaceObject& s, int rows, int cols, const std::vector<Vec3>& net, int uClosed, int vClosed) {
  ASSERT_EQ(s.rows, rows);
  ASSERT_EQ(s.cols, cols);
  EXPECT_EQ(s.uClosed, uClosed);
  EXPECT_EQ(s.vClosed, vClosed);
  for (int i = 0; i < rows * cols; ++i) {
    EXPECT_TRUE(EqualVec3(s.points[i], net[i])) << "point " << i << ": " << s.points[i].x << " " << s.points[i].y
                                                << " " << s.points[i].z;
  }
  EXPECT_EQ(s.uLevel, 8);
  EXPECT_EQ(s.vLevel, 8);
  EXPECT_EQ(s.state, kStatePicked);
  EXPECT_EQ(s.uStartFree + s.uEndFree + s.vStartFree + s.vEndFree, 0);
}

TEST_F(IgesReaderTest, NetsWrittenByTheWriterReadBackWithTheirRowsColumnsPointsAndClosedFlags) {
  struct Case {
    int rows, cols, uClosed, vClosed;
  };
  const Case cases[] = {{3, 3, 0, 0}, {4, 7, 0, 0}, {5, 4, 1, 0}, {4, 6, 0, 1}, {5, 5, 1, 1}, {3, 8, 1, 1}, {12, 3, 0, 1}};
  const std::string path = testing_support::ScratchDirectory() + "/net.igs";
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " x " << c.cols << " closed " << c.uClosed << c.vClosed);
    CloseModel();
    ShowModel();
    const std::vector<Vec3> net = PlainNet(c.rows, c.cols, 3.0f);
    Add(NewSurface(c.rows, c.cols, net, c.uClosed, c.vClosed));
    ASSERT_TRUE(WriteIgesFile(g_objectListHead, path));
    CloseModel();
    ShowModel();
    ASSERT_EQ(ReadIgesFile(path), 1);
    ASSERT_EQ(Surfaces().size(), 1u);
    ExpectNet(*Surfaces()[0], c.rows, c.cols, net, c.uClosed, c.vClosed);
  }
}

// The writer's clamped form of a free end converts back exactly: the same net, the end free again.
TEST_F(IgesReaderTest, AFreeEndComesBackFreeWithItsOwnRows) {
  const std::vector<Vec3> net = PlainNet(5, 4);
  CSurfaceObject* s = Add(NewSurface(5, 4, net));
  s->uStartFree = 1;
  s->vEndFree = 1;
  const std::string path = testing_support::ScratchDirectory() + "/free.igs";
  ASSERT_TRUE(WriteIgesFile(g_objectListHead, path));
  CloseModel();
  ShowModel();
  ReadIgesFile(path);
  ASSERT_EQ(Surfaces().size(), 1u);
  const CSurfaceObject& read = *Surfaces()[0];
  ASSERT_EQ(read.rows, 5);
  ASSERT_EQ(read.cols, 4);
  EXPECT_EQ(read.uStartFree, 1);
  EXPECT_EQ(read.uEndFree, 0);
  EXPECT_EQ(read.vStartFree, 0);
  EXPECT_EQ(read.vEndFree, 1);
  EXPECT_EQ(read.uClosed + read.vClosed, 0);
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(EqualVec3(read.points[i], net[i])) << i;
}

// Rows of a net of `cols` columns whose every point of row r is `rowPoint(r)` moved along the columns.
std::vector<Vec3> NetOfRows(const std::vector<Vec3>& rowPoints, int cols) {
  std::vector<Vec3> net;
  for (const Vec3& p : rowPoints)
    for (int c = 0; c < cols; ++c) net.emplace_back(p.x + c, p.y + 0.3f * c * c, p.z);
  return net;
}

TEST_F(IgesReaderTest, TheEndTestsFollowTheRowCount) {
  const Vec3 a(0, 0, 0), b(1, 2, 0), c(3, 1, 1), d(4, -1, 2), e(2, -3, 1), f(-1, -2, 0.5f);
  struct Case {
    const char* name;
    std::vector<Vec3> rows;
    std::vector<Vec3> expected;
    int closed;
  };
  const Case cases[] = {
      {"periodic 9 rows", {a, b, c, d, e, f, a, b, c}, {b, c, d, e, f, a}, 1},
      {"5 rows, ends equal, tangents apart", {a, b, c, d, a}, {a, b, c, d}, 1},
      // (2a + c) / 3 as the second row, but 3 rows are never tested for clamped ends.
      {"3 rows", {a, Vec3(1, 1.0f / 3, 1.0f / 3), c}, {a, Vec3(1, 1.0f / 3, 1.0f / 3), c}, 0},
      {"4 rows, clamped start", {a, Vec3(1, 1.0f / 3, 1.0f / 3), c, d}, {a, c, d}, 0},
      {"3 rows, ends equal", {a, b, a}, {a, b}, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CloseModel();
    ShowModel();
    const int rows = static_cast<int>(k.rows.size());
    ASSERT_EQ(ReadIgesText(IgesAround(SurfaceGroups(rows, 3, NetOfRows(k.rows, 3)))), 1);
    ExpectNet(*Surfaces().at(0), static_cast<int>(k.expected.size()), 3, NetOfRows(k.expected, 3), k.closed, 0);
  }
}

TEST_F(IgesReaderTest, RealsTakeDAndEExponentsAndLinesEndInCrLfOrLf) {
  for (const char* eol : {"\r\n", "\n"}) {
    CloseModel();
    ShowModel();
    std::vector<std::string> groups = SurfaceGroups(2, 2, PlainNet(2, 2));
    groups[groups.size() - 2] = "1.5D2,2.5E-1,-4.0d-1,";
    ASSERT_EQ(ReadIgesText(IgesAround(groups, eol)), 1);
    const Vec3 p = Surfaces().at(0)->points[3];
    EXPECT_FLOAT_EQ(p.x, 150.0f);
    EXPECT_FLOAT_EQ(p.y, 0.25f);
    EXPECT_FLOAT_EQ(p.z, -0.4f);
  }
  EXPECT_DOUBLE_EQ(IntPower(10, 3), 1000.0);
  EXPECT_DOUBLE_EQ(IntPower(2, -3), 0.125);
  EXPECT_DOUBLE_EQ(IntPower(7, 0), 1.0);
}

TEST_F(IgesReaderTest, OnlyEntity128IsReadAndTheViewsAreRedrawn) {
  TwoViewModel views;
  for (CountingView& view : views.views) view.model = &views;
  SetCurrentCamera(&views.views[0]);
  const std::string path = testing_support::ScratchDirectory() + "/curves.igs";
  WriteWholeFile(path, IgesAround({"126,1,1,0,0,0,0,", "0.0,0.0,1.0,1.0,", "1.0,1.0,", "0.0,0.0,0.0,1.0,1.0,1.0,",
                              "0.0,1.0,0.0,0.0,1.0;", "110,0.0,0.0,0.0,1.0,1.0,1.0;"}));
  EXPECT_EQ(ReadIgesFile(path), 1);
  EXPECT_EQ(g_objectListHead, nullptr);
  EXPECT_EQ(views.views[0].repaints, 1);
  EXPECT_EQ(views.views[1].repaints, 1);
  SetCurrentCamera(&camera);
  EXPECT_EQ(ReadIgesFile(path + ".missing"), 0);
}

// A valid entity before and after the one being tested shows what the reader kept and where it went on.
std::string Between(const std::vector<std::string>& bad) {
  std::vector<std::string> groups = SurfaceGroups(2, 2, PlainNet(2, 2));
  groups.insert(groups.end(), bad.begin(), bad.end());
  const std::vector<std::string> after = SurfaceGroups(2, 3, PlainNet(2, 3));
  groups.insert(groups.end(), after.begin(), after.end());
  return IgesAround(groups);
}

TEST_F(IgesReaderTest, CountsTheFileCannotHoldDropTheEntityAndReadingGoesOnAtItsEnd) {
  const std::vector<std::vector<std::string>> bad = {
      {"128,2000000000,2000000000,3,3,0,0,1,0,0,", "0.0,0.0,1.0,1.0;"},
      {"128,2000000000,1,3,3,0,0,1,0,0,", "0.0,0.0,1.0,1.0;"},
      {"128,-3,1,3,3,0,0,1,0,0,", "0.0,0.0,1.0,1.0;"},
      {"128,1,1,0,3,0,0,1,0,0,", "0.0,0.0,1.0,1.0;"},
      {"128,1,1,3,-9,0,0,1,0,0,", "0.0,0.0,1.0,1.0;"},
      {"128,1,x,3,3,0,0,1,0,0,", "0.0,0.0,1.0,1.0;"},
      {"128,1,1,1,1,0,0,1,0,0,0,0,1,1,0,0,1,1,1,1,1,1,", "0,0,0,1,0,0,zero,1,0,1,1,0,", "0.0,1.0,0.0,1.0;"},
  };
  for (const std::vector<std::string>& entity : bad) {
    SCOPED_TRACE(entity[0]);
    CloseModel();
    ShowModel();
    EXPECT_EQ(ReadIgesText(Between(entity)), 2);
    ASSERT_EQ(Surfaces().size(), 2u);
    EXPECT_EQ(Surfaces()[0]->cols, 2);
    EXPECT_EQ(Surfaces()[1]->cols, 3);
  }
}

TEST_F(IgesReaderTest, ASurfaceWithAControlPointThatIsNotFiniteIsLeftOut) {
  // The groups of a net of 2 x 4: the header, 14 knots, 8 weights, 8 points and the ranges.
  const std::vector<std::string> plain = SurfaceGroups(2, 4, PlainNet(2, 4));
  const size_t knot = 1, weight = 15, point = 23;
  const struct {
    size_t group;
    const char* value;
    int added;
  } cases[] = {
      {point, "nan,0.0,0.0,", 2},
      {point + 1, "0.0,inf,0.0,", 2},
      {point + 7, "0.0,0.0,-1e999,", 2},
      {point + 2, "1.0,4e38,1.0,", 2},  // beyond the float range
      {point + 3, "1.0D999,0.0,0.0,", 2},
      {point + 4, "0.0D999,0.0,0.0,", 2},  // zero times an endless power of ten
      // Knots and weights are read past, so that one that is no finite number changes nothing.
      {knot, "nan,", 3},
      {weight, "inf,", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    CloseModel();
    ShowModel();
    std::vector<std::string> bad = plain;
    bad[c.group] = c.value;
    EXPECT_EQ(ReadIgesText(Between(bad)), c.added);
    EXPECT_EQ(Surfaces().size(), static_cast<size_t>(c.added));
    if (Surfaces().empty()) continue;
    EXPECT_EQ(Surfaces().front()->cols, 2);
    EXPECT_EQ(Surfaces().back()->cols, 3);
    for (const CSurfaceObject* s : Surfaces())
      for (const Vec3& p : s->points) EXPECT_TRUE(IsFiniteVec3(p)) << p.x << " " << p.y << " " << p.z;
  }
}

TEST_F(IgesReaderTest, ANetLeftWithOneRowMakesNoSurface) {
  // Two equal rows close the direction and leave one.
  const std::vector<Vec3> net = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {0, 0, 0}, {1, 0, 0}, {2, 1, 0}};
  EXPECT_EQ(ReadIgesText(IgesAround(SurfaceGroups(2, 3, net))), 0);
  EXPECT_EQ(g_objectListHead, nullptr);
}

TEST_F(IgesReaderTest, AnEntityCutShortByTheEndOfTheFileIsDroppedAndTheOnesBeforeStay) {
  const std::string whole = Between({});
  const std::string text = whole.substr(0, whole.find("0.0,1.0,0.0,1.0;", whole.find("128,1,2")) - 30);
  EXPECT_EQ(ReadIgesText(text.substr(0, text.rfind("\r\n") - 70)), 1);
  ASSERT_EQ(Surfaces().size(), 1u);
  EXPECT_EQ(Surfaces()[0]->cols, 2);
}

TEST_F(IgesReaderTest, ShortLinesHaveNoSectionLetterAndTheRestOfALongLineIsPassedOver) {
  std::string text = Between({});
  // A short line inside an entity still gives its values.
  const size_t weight = text.find("1.0,   ");
  text.replace(weight, text.find('\n', weight) - weight - 1, "1.0,");
  EXPECT_EQ(ReadIgesText(text), 2);
  CloseModel();
  ShowModel();
  // A long line's tail is no record of its own.
  std::string longLine = Between({});
  const size_t first = longLine.find("0.0,1.0,0.0,1.0;");
  const size_t end = longLine.find('\r', first);
  longLine.insert(end, std::string(200, ' ') + "128,1,1,3,3,0,0,1,0,0,");
  EXPECT_EQ(ReadIgesText(longLine), 2);
  EXPECT_EQ(Surfaces().size(), 2u);
}

// An entity we cannot bring close enough to our form is left out, and the message names it; the
// surfaces around it come in.
TEST_F(IgesReaderTest, ASurfaceWithNoUniformCubicFormIsRefusedByName) {
  auto entity = [](int degree, const char* weight) {
    const int n = degree + 1;
    std::vector<std::string> groups = {"128," + std::to_string(n - 1) + ",1," + std::to_string(degree) +
                                       ",1,0,0,0,0,0,"};
    for (int i = 0; i < 2 * n; ++i) groups.push_back(i < n ? "0.0," : "1.0,");
    for (const char* k : {"0.0,", "0.0,", "1.0,", "1.0,"}) groups.push_back(k);
    for (int i = 0; i < 2 * n; ++i) groups.push_back(i == 1 ? weight : "1.0,");
    for (int v = 0; v < 2; ++v)
      for (int u = 0; u < n; ++u) groups.push_back(std::to_string(u) + ".0," + std::to_string(v) + ".0," +
                                                   (u % 2 ? "5.0," : "0.0,"));
    groups.push_back("0.0,1.0,0.0,1.0;");
    return groups;
  };
  struct Case {
    const char* what;
    std::vector<std::string> groups;
  };
  const Case cases[] = {
      {"degree 11", entity(11, "1.0,")},
      {"a weight of 0", entity(3, "0.0,")},
      {"a negative weight", entity(2, "-2.0,")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CloseModel();
    ShowModel();
    RecordingShellHost& host = ResetRecordingShellHost();
    EXPECT_EQ(ReadIgesText(Between(c.groups)), 2);
    ASSERT_EQ(Surfaces().size(), 2u);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "The IGES surface of Directory line 1 (entity 128) has no "
                                "uniform cubic form within 0.01 mm and is left out.");
  }
  // Many such surfaces are counted into one message, with the first of their Directory lines.
  CloseModel();
  ShowModel();
  RecordingShellHost& many = ResetRecordingShellHost();
  // Seven entities whose Parameter Data lines point to Directory lines 1, 3, 5 and on.
  std::string seven = IgesAround({});
  seven.erase(seven.rfind("\r\n", seven.size() - 3) + 2);  // the Terminate line goes
  int sequence = 0;
  for (int k = 0; k < 7; ++k)
    for (const std::string& group : entity(11, "1.0,")) {
      char line[300];
      std::snprintf(line, sizeof line, "%-64s%8dP%7d\r\n", group.c_str(), 2 * k + 1, ++sequence);
      seven += line;
    }
  EXPECT_EQ(ReadIgesText(seven), 0);
  ASSERT_EQ(many.messages.size(), 1u);
  EXPECT_EQ(many.messages[0], GetUIString(10017) + "\n7 IGES surfaces (entity 128, Directory lines 1, 3, 5, 7, 9, ...) "
                                                  "have no uniform cubic form within 0.01 mm and are left out.");
  // Degree 5 on one span comes in, within 0.01 mm.
  CloseModel();
  ShowModel();
  RecordingShellHost& host = ResetRecordingShellHost();
  EXPECT_EQ(ReadIgesText(IgesAround(entity(5, "1.0,"))), 1);
  EXPECT_TRUE(host.messages.empty());
}

// A file that gives no surface says so, and adds nothing.
TEST_F(IgesReaderTest, AFileThatGivesNoSurfaceSaysSo) {
  std::string random(3000, '\0');
  for (size_t i = 0; i < random.size(); ++i) random[i] = static_cast<char>((i * 7919u + 13u) * 2654435761u >> 13);
  const std::string path = testing_support::ScratchDirectory() + "/random.igs";
  for (const std::string& bytes : {random, std::string()}) {
    RecordingShellHost& host = ResetRecordingShellHost();
    WriteWholeFile(path, bytes);
    EXPECT_EQ(ReadIgesFile(path), 1);
    EXPECT_EQ(g_objectListHead, nullptr);
    EXPECT_EQ(host.messages, std::vector<std::string>{GetUIString(10016)});
  }
  // A file of entities this reader does not take holds no object for it, and says which.
  RecordingShellHost& host = ResetRecordingShellHost();
  WriteWholeFile(path, IgesAround({"110,0.0,0.0,0.0,1.0,1.0,1.0;"}));
  EXPECT_EQ(ReadIgesFile(path), 1);
  EXPECT_EQ(g_objectListHead, nullptr);
  EXPECT_EQ(host.messages, std::vector<std::string>{GetUIString(10017) + "\n1 type 110 (line) entity was not read."});
}

// A Global section with delimiters of its own ("/" and "!"), strings that hold them and the usual
// ones, one of them across the end of its first line, in metres.
std::vector<std::string> OwnDelimiters() {
  const std::string name = "a name, with / and ! and ; in it, that runs past column 72..";
  const std::string text = "1H//1H!/14Ha,b;c/d!e,f.ig/" + std::to_string(name.size()) + "H" + name +
                           "/3Hcad/3Hcad/32/308/15/308/15/4Hpart/1.0/6/1HM/1/!";
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size(); at += 72) lines.push_back(text.substr(at, 72));
  return lines;
}

// Coordinates are scaled from the unit the Global section names (its 14th parameter, and for flag
// 3 the unit's name in the 15th) to millimetres; its own delimiters and Hollerith strings holding
// them are read past; a file in millimetres, or one without a unit, comes in as it stands.
TEST_F(IgesReaderTest, CoordinatesComeInMillimetresFromTheFilesUnit) {
  const struct {
    const char* what;
    std::vector<std::string> global;  // the Global section's lines (72 columns each at most)
    float scale;
  } cases[] = {
      {"millimetres", {",,4Hpart,8Hpart.igs,3Hcad,3Hcad,32,308,15,308,15,4Hpart,", "1.0,2,2HMM,1,;"}, 1},
      {"metres", {",,4Hpart,8Hpart.igs,3Hcad,3Hcad,32,308,15,308,15,4Hpart,", "1.0,6,1HM,1,;"}, 1000},
      {"inches", {",,4Hpart,8Hpart.igs,3Hcad,3Hcad,32,308,15,308,15,4Hpart,", "1.0,1,4HINCH,1,;"}, 25.4f},
      {"centimetres", {",,4Hpart,8Hpart.igs,3Hcad,3Hcad,32,308,15,308,15,4Hpart,", "1.0,10,2HCM;"}, 10},
      {"flag 3 and the name of feet", {",,4Hpart,8Hpart.igs,3Hcad,3Hcad,32,308,15,308,15,4Hpart,", "1.0,3,2HFT;"},
       304.8f},
      {"its own delimiters, strings holding them, a string across two lines", OwnDelimiters(), 1000},
      {"no unit flag", {",,4Hpart,8Hpart.igs,3Hcad,3Hcad,32,308,15,308,15,4Hpart,", "1.0,,,1,;"}, 1},
      {"a flag that names no unit", {",,4Hpart,8Hpart.igs,3Hcad,3Hcad,32,308,15,308,15,4Hpart,", "1.0,99,1,;"}, 1},
      {"a Global section of two parameters", {"1H,,1H;;"}, 1},
  };
  const std::vector<Vec3> net = PlainNet(4, 4, 1.5f);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CloseModel();
    ShowModel();
    ResetRecordingShellHost();
    std::string text = IgesAround(SurfaceGroups(4, 4, net));
    std::string global;
    for (size_t k = 0; k < c.global.size(); ++k) global += Record(c.global[k], 'G', int(k) + 1) + "\r\n";
    const std::string plain = Record("1H,,1H;;", 'G', 1) + "\r\n";
    text.replace(text.find(plain), plain.size(), global);
    ASSERT_EQ(ReadIgesText(text), 1);
    ASSERT_EQ(Surfaces().size(), 1u);
    const CSurfaceObject& s = *Surfaces()[0];
    ASSERT_EQ(s.pointCount(), 16);
    // The file holds the points to 6 decimals.
    for (int k = 0; k < 16; ++k) {
      EXPECT_NEAR(s.points[k].x, net[k].x * c.scale, 1e-6 * c.scale) << k;
      EXPECT_NEAR(s.points[k].y, net[k].y * c.scale, 1e-6 * c.scale) << k;
      EXPECT_NEAR(s.points[k].z, net[k].z * c.scale, 1e-6 * c.scale) << k;
    }
  }
}

TEST_F(IgesReaderTest, WithoutACurrentViewNothingIsAdded) {
  SetCurrentCamera(nullptr);
  EXPECT_EQ(ReadIgesText(IgesAround(SurfaceGroups(2, 2, PlainNet(2, 2)))), 0);
  EXPECT_EQ(g_objectListHead, nullptr);
}

}  // namespace
}  // namespace iges_test
