// The DXF reader: the files ezdxf writes, the entities one by one with their edge cases, damaged and
// hostile values, the layer name that outlives an import, and one Undo for a whole import.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell.h"
#include "app/ui_strings.h"
#include "dxf_test_support.h"
#include "exchange/dxf_reader.h"
#include "exchange_test_support.h"
#include "model/curve_object.h"
#include "model/facet_object.h"
#include "model/model_test_support.h"
#include "tools/kit/tool_services.h"

namespace {

// One group of a DXF text with LF line ends.
std::string G(int code, const std::string& value) { return std::to_string(code) + "\n" + value + "\n"; }
// Numbers go out with the stream's default six digits, so 3e38 becomes "3e+38", NAN "nan" and
// INFINITY "inf". Integer arguments such as G(70, 64) also come here, because int converts to
// double but not to a string, and they print without a decimal point.
std::string G(int code, double value) {
  std::ostringstream text;
  text << value;
  return G(code, text.str());
}

// Corner k fills groups 10+k, 20+k and 30+k, so a list of three corners leaves out 13, 23 and 33
// and tests what the reader does without a fourth corner. An empty layer writes no group 8 at all,
// which is not the same as a layer with an empty name.
std::string Face(const std::string& layer, std::vector<Vec3> corners) {
  std::string text = G(0, "3DFACE");
  if (!layer.empty()) text += G(8, layer);
  for (size_t k = 0; k < corners.size(); ++k)
    text += G(10 + static_cast<int>(k), corners[k].x) + G(20 + static_cast<int>(k), corners[k].y) +
            G(30 + static_cast<int>(k), corners[k].z);
  return text;
}

// A negative flags value leaves group 70 out, as for the points of a plain polyline. Polyface
// points pass 192 so that the reader can tell them from face records, which carry 128.
std::string Vertex(Vec3 p, int flags = -1) {
  std::string text = G(0, "VERTEX") + G(10, p.x) + G(20, p.y) + G(30, p.z);
  return flags >= 0 ? text + G(70, flags) : text;
}

// Corners are numbered from 1 in the order of the polyface's vertices, and a minus sign marks an
// edge as hidden without changing which vertex is meant. A d of 0 leaves group 74 out, which makes
// the record a triangle.
std::string FaceRecord(int a, int b, int c, int d = 0) {
  std::string text = G(0, "VERTEX") + G(70, 128) + G(71, a) + G(72, b) + G(73, c);
  return d != 0 ? text + G(74, d) : text;
}

// The records are written in the order given, so a case can put a face before the vertices it
// names.
std::string Polyface(const std::string& layer, const std::string& records) {
  return G(0, "POLYLINE") + G(8, layer) + G(66, 1) + G(70, 64) + records + G(0, "SEQEND");
}

// The header has no coordinates and no layer. In flags, 1 closes the polyline, 8 makes it 3-D and
// 16 makes it a polygon mesh; they add up, so 9 is a closed 3-D polyline and 17 a closed mesh.
std::string Polyline(int flags, const std::vector<Vec3>& points) {
  std::string text = G(0, "POLYLINE") + G(66, 1) + G(70, flags);
  for (const Vec3& p : points) text += Vertex(p);
  return text + G(0, "SEQEND");
}

// The centre is fixed at (1, 2, 3), with three different values so that a mix-up of axes shows in
// the points. Angles are in degrees.
std::string Arc(double start, double end, double radius = 5) {
  return G(0, "ARC") + G(10, 1) + G(20, 2) + G(30, 3) + G(40, radius) + G(50, start) + G(51, end);
}

// Entities are tested inside an ENTITIES section because the section decides whether something
// that is not read gets counted and reported.
std::string Dxf(const std::string& entities) {
  return G(0, "SECTION") + G(2, "ENTITIES") + entities + G(0, "ENDSEC") + G(0, "EOF");
}

// The corners of a unit square in the order around it. kA is the origin, which is also where a
// 3DFACE corner without coordinates ends up, so cases about missing corners use the other three.
const Vec3 kA{0, 0, 0}, kB{1, 0, 0}, kC{1, 1, 0}, kD{0, 1, 0};

// Gives each test an empty model, a recording shell host and a fresh reader. A test that reads
// several files has to clear the model itself between them, since Describe lists everything in the
// object list.
class DxfReaderTest : public ModelInViewTest<> {
 protected:
  // The reader keeps its layer name from one import to the next, so its state is reset here;
  // otherwise a face without a layer would depend on the test that ran before.
  void SetUp() override {
    StartModelTest();
    ShowModel();
    ResetRecordingShellHost();
    ResetDxfReaderState();
    dir = testing_support::ScratchDirectory();
  }
  // The reader is reset here as well, so that no layer name reaches tests outside this fixture.
  void TearDown() override {
    CloseModel();
    ResetDxfReaderState();
    FinishModelTest();
  }

  // Each call overwrites the same in.dxf. The result is the reader's own: 1 once the file could be
  // opened, even if it held nothing of use, and 0 if it could not.
  int Read(const std::string& text) {
    const std::string path = dir + "/in.dxf";
    WriteWholeFile(path, text);
    return ReadDxfFile(path);
  }

  // Objects with a negative state are still linked in the list but are skipped, so Describe, At
  // and the Undo test do not see them.
  std::vector<CSceneObject*> Objects() const {
    std::vector<CSceneObject*> out;
    for (CSceneObject* o = g_objectListHead; o; o = o->next)
      if (o->state >= 0) out.push_back(o);
    return out;
  }

  // "mesh 4p 2f" or "curve 5p open level0" for every object, in list order.
  std::string Describe() const {
    std::string text;
    // The order of the list is part of what the tests compare: curves stand in the order they were
    // read, then the meshes, with the layer met last in front.
    for (CSceneObject* o : Objects()) {
      if (!text.empty()) text += ", ";
      if (auto* mesh = dynamic_cast<CFacetObject*>(o)) {
        text += "mesh " + std::to_string(mesh->pointCount()) + "p " + std::to_string(mesh->faceCount) + "f";
      } else if (auto* curve = dynamic_cast<CCurveObject*>(o)) {
        text += "curve " + std::to_string(curve->pointCount()) + "p " + (curve->closed ? "closed" : "open") +
                " level" + std::to_string(curve->level);
      }
    }
    return text;
  }

  // Gives null for an index past the end as well as for an object of another type, so one check
  // covers both.
  template <class T>
  T* At(size_t i) const {
    std::vector<CSceneObject*> all = Objects();
    return i < all.size() ? dynamic_cast<T*>(all[i]) : nullptr;
  }

  std::string dir;
};

// The corner numbers of all faces lie in one array, so the start of a face is the sum of the sizes
// before it. Only the first three corners of a face are used, which gives the full area as long as
// the faces are triangles; the reader splits quads in two.
double MeshArea(const CFacetObject& mesh) {
  double area = 0;
  int64_t at = 0;
  for (int32_t f = 0; f < mesh.faceCount; ++f) {
    const int32_t* c = mesh.faceIndices + at;
    const Vec3 n = CrossVec3(SubtractVec3(mesh.points[c[1]], mesh.points[c[0]]),
                             SubtractVec3(mesh.points[c[2]], mesh.points[c[0]]));
    area += 0.5 * std::sqrt(double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z);
    at += mesh.faceSizes[f];
  }
  return area;
}

// Compares axis by axis, not by distance. A NaN on either side makes the comparison false, so a
// broken point cannot pass as near.
bool Near(Vec3 a, Vec3 b, float within = 1e-4f) {
  return std::fabs(a.x - b.x) < within && std::fabs(a.y - b.y) < within && std::fabs(a.z - b.z) < within;
}

TEST_F(DxfReaderTest, ReadsTheFilesEzdxfWrites) {
  // The peer writes the sample drawings into dir and prints a file name and its expected area for
  // each polyface file. The other files are not in that output and are named further down.
  std::istringstream areas(RunDxfPeer({"make", dir}));
  std::string name;
  double area = 0;
  int polyfaces = 0;
  while (areas >> name >> area) {
    SCOPED_TRACE(name);
    ++polyfaces;
    ASSERT_EQ(Read(std::string(ReadWholeFile(dir + "/" + name))), 1);
    // Quads with shared and negative corner numbers: three quads of two triangles and a triangle.
    EXPECT_EQ(Describe(), "mesh 9p 7f");
    EXPECT_NEAR(MeshArea(*At<CFacetObject>(0)), area, 1e-5);
    model.NewModel();
    ResetObjectList();
  }
  // Without this count the loop above would pass even if the peer printed nothing.
  EXPECT_EQ(polyfaces, 4);

  for (const char* file : {"faces_r12_crlf.dxf", "faces_r2000_lf.dxf"}) {
    SCOPED_TRACE(file);
    ASSERT_EQ(ReadDxfFile(dir + "/" + file), 1);
    // Layer B was met last and comes first; layer A holds a quad and a triangle on shared corners.
    EXPECT_EQ(Describe(), "mesh 3p 1f, mesh 5p 3f");
    CFacetObject* b = At<CFacetObject>(0);
    ASSERT_NE(b, nullptr);
    // The height of 5 shows that the first mesh really is layer B and not just a mesh of the same
    // size.
    EXPECT_FLOAT_EQ(b->points[0].z, 5.0f);
    for (CSceneObject* o : Objects()) {
      CFacetObject* mesh = static_cast<CFacetObject*>(o);
      EXPECT_EQ(mesh->state, kStatePicked);
      EXPECT_EQ(mesh->flatShaded, 0);
      EXPECT_EQ(mesh->mappingType, kMappingPlanar);
      EXPECT_STREQ(mesh->materialName, kMaterialGold);
    }
    model.NewModel();
    ResetObjectList();
  }

  for (const char* file : {"curves_r12_crlf.dxf", "curves_r2000_lf.dxf"}) {
    SCOPED_TRACE(file);
    ASSERT_EQ(ReadDxfFile(dir + "/" + file), 1);
    // LINE, CIRCLE, the two arcs and the two polylines; the layer-table entry "LINE" starts nothing.
    EXPECT_EQ(Describe(),
              "curve 2p open level8, curve 8p closed level8, curve 5p open level0, "
              "curve 73p open level0, curve 3p closed level0, curve 3p closed level0");
    std::vector<CSceneObject*> all = Objects();
    ASSERT_EQ(all.size(), 6u);
    auto curve = [&](size_t i) { return static_cast<CCurveObject*>(all[i]); };
    EXPECT_TRUE(Near(curve(0)->points[0], {1, 2, 3}) && Near(curve(0)->points[1], {4, 5, 6}));
    for (const Vec3& p : curve(1)->points) {
      // The curve's points lie outside the circle itself: a radius of 10 gives 10 * 3 / (2 + cos
      // 45) = 30 / 2.70711 = 11.08194.
      EXPECT_NEAR(std::hypot(p.x - 1.0, p.y - 1.0), 11.08194, 1e-4);
      EXPECT_FLOAT_EQ(p.z, 2.0f);
    }
    // From 350 to 10 degrees the arc sweeps 20 degrees across zero. Steps of 5 degrees give 20 / 5
    // + 1 = 5 points, so point 0 lies at 350 and point 4 at 10.
    EXPECT_TRUE(
        Near(curve(2)->points[0], {5 * std::cos(350 * float(M_PI) / 180), 5 * std::sin(350 * float(M_PI) / 180), 1}));
    EXPECT_TRUE(
        Near(curve(2)->points[4], {5 * std::cos(10 * float(M_PI) / 180), 5 * std::sin(10 * float(M_PI) / 180), 1}));
    // A full turn has 360 / 5 + 1 = 73 points. The last one falls on the first, yet the curve
    // counts as open, unlike a polyline whose ends meet.
    EXPECT_TRUE(Near(curve(3)->points[0], curve(3)->points[72]));
    for (CSceneObject* o : all) EXPECT_EQ(static_cast<CCurveObject*>(o)->cvsHidden, 1);
    model.NewModel();
    ResetObjectList();
  }
}

// ezdxf closes a polyline by its flag, without repeating the first vertex (the 16-point band profile,
// 2-D and 3-D), or by its flag and the repeat: both read closed, with the points ezdxf reads; a
// polyline without the flag stays open.
TEST_F(DxfReaderTest, PolylinesEzdxfClosesReadClosed) {
  RunDxfPeer({"make", dir});
  for (const char* file : {"closed_r12_crlf.dxf", "closed_r2000_lf.dxf"}) {
    SCOPED_TRACE(file);
    ASSERT_EQ(ReadDxfFile(dir + "/" + file), 1);
    EXPECT_EQ(Describe(),
              "curve 16p closed level0, curve 16p closed level0, curve 4p closed level0, curve 3p open level0");
    // ezdxf's own reading: each POLYLINE line, then its vertices as it holds them.
    std::istringstream peer(RunDxfPeer({"read", dir + "/" + file}));
    std::vector<CSceneObject*> all = Objects();
    // entity counts the POLYLINE lines seen so far, so the current curve is entity - 1; vertex
    // starts again at each of them. It is taken modulo the point count: on a closed curve of 4
    // points, a fifth V line has vertex 4 and is compared with point 0.
    size_t entity = 0, vertex = 0;
    std::string line;
    while (std::getline(peer, line)) {
      if (line.rfind("POLYLINE", 0) == 0) {
        ASSERT_LT(entity, all.size());
        EXPECT_EQ(static_cast<CCurveObject*>(all[entity++])->closed, line.find(" closed") != std::string::npos ? 1 : 0)
            << line;
        vertex = 0;
        continue;
      }
      Vec3 p;
      ASSERT_EQ(std::sscanf(line.c_str(), "V %f %f %f", &p.x, &p.y, &p.z), 3) << line;
      CCurveObject* curve = static_cast<CCurveObject*>(all[entity - 1]);
      // The repeated first vertex is the curve's first point again.
      const Vec3 ours = curve->points[static_cast<int64_t>(vertex++ % curve->pointCount())];
      EXPECT_TRUE(Near(ours, p, 2e-3f)) << line;
    }
    // Catches objects the reader made beyond the polylines that ezdxf lists, which the loop would
    // never look at.
    EXPECT_EQ(entity, all.size());
    model.NewModel();
    ResetObjectList();
  }
}

// ezdxf's texts "CIRCLE" and "3DFACE" and a layer "ARC" make nothing: only the line between them is read.
TEST_F(DxfReaderTest, TextsAndNamesThatReadLikeEntitiesMakeNothing) {
  RunDxfPeer({"make", dir});
  for (const char* file : {"text_r12.dxf", "text_r2018.dxf"}) {
    SCOPED_TRACE(file);
    ASSERT_EQ(ReadDxfFile(dir + "/" + file), 1);
    EXPECT_EQ(Describe(), "curve 2p open level8");
    CCurveObject* line = At<CCurveObject>(0);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(Near(line->points[0], {1, 2, 3}) && Near(line->points[1], {4, 5, 6}));
    model.NewModel();
    ResetObjectList();
  }
}

// One row of a table test: the label shown on failure, the entities that go inside Dxf, and the
// text Describe must return, empty when no object is made.
struct ReadCase {
  const char* what;
  std::string entities;
  const char* objects;
};

TEST_F(DxfReaderTest, MakesTheObjectsOfEachEntity) {
  // Longer than the 255 characters the reader keeps of a value. The groups after it must still
  // pair up as code and value, or the face would lose its corners.
  const std::string big = std::string(300, 'x');
  // Arc counts are the sweep / 5 + 1. Arc(0, 400) leaves 400 - 360 = 40 degrees, so 9 points;
  // equal angles mean a full turn, so 73; 1e20 modulo 360 is 280, and from 280 to 10 is 90
  // degrees, so 19. Coordinates that a case leaves out count as 0, so a LINE with only group 11
  // starts at the origin. A face record with a bad corner is dropped whole, while its vertices
  // stay: "mesh 3p 0f".
  const ReadCase cases[] = {
      {"a fourth corner equal to the third", Face("L", {kA, kB, kC, kC}), "mesh 3p 1f"},
      {"four distinct corners", Face("L", {kA, kB, kC, kD}), "mesh 4p 2f"},
      {"no fourth corner: a second triangle to the origin", Face("L", {kB, kC, kD}), "mesh 4p 2f"},
      {"no fourth corner and the third at the origin", Face("L", {kB, kC, {0, 0, 0.00005f}}), "mesh 3p 1f"},
      {"two faces on a shared edge", Face("L", {kA, kB, kC, kC}) + Face("L", {kA, kC, kD, kD}), "mesh 4p 2f"},
      {"the same faces on two layers", Face("L", {kA, kB, kC, kC}) + Face("M", {kA, kC, kD, kD}),
       "mesh 3p 1f, mesh 3p 1f"},
      {"two polyface meshes on one layer share one object",
       Polyface("P", Vertex(kA, 192) + Vertex(kB, 192) + Vertex(kC, 192) + FaceRecord(1, 2, 3)) +
           Polyface("P",
                    Vertex({5, 0, 0}, 192) + Vertex({6, 0, 0}, 192) + Vertex({6, 1, 0}, 192) + FaceRecord(-1, 2, -3)),
       "mesh 6p 2f"},
      {"a quad face record",
       Polyface("P", Vertex(kA, 192) + Vertex(kB, 192) + Vertex(kC, 192) + Vertex(kD, 192) + FaceRecord(1, 2, 3, -4)),
       "mesh 4p 2f"},
      {"a fourth corner repeating the third",
       Polyface("P", Vertex(kA, 192) + Vertex(kB, 192) + Vertex(kC, 192) + FaceRecord(1, 2, 3, -3)), "mesh 3p 1f"},
      {"the fourth corner is not carried to the next record",
       Polyface("P", Vertex(kA, 192) + Vertex(kB, 192) + Vertex(kC, 192) + Vertex(kD, 192) + FaceRecord(1, 2, 3, 4) +
                         G(0, "VERTEX") + G(70, 128) + G(71, 4) + G(72, 3)),
       "mesh 4p 3f"},
      {"corner 0 and corners not read yet drop their faces",
       Polyface("P", Vertex(kA, 192) + FaceRecord(1, 2, 3) + Vertex(kB, 192) + Vertex(kC, 192) + FaceRecord(0, 2, 3) +
                         FaceRecord(1, 2, 4) + FaceRecord(1, 2, 3, 9)),
       "mesh 3p 0f"},
      {"a layer of faces without vertices gives nothing", Polyface("P", FaceRecord(1, 2, 3)), ""},
      {"a polyline keeps repeated points once", Polyline(8, {kA, {0, 0, 0.00001f}, kB, kB, {1, 0.000005f, 0}, kC}),
       "curve 3p open level0"},
      {"a polyline of one vertex", Polyline(8, {kB}), "curve 1p open level0"},
      {"a polyline without vertices", G(0, "POLYLINE") + G(70, 8) + G(0, "SEQEND"), ""},
      {"a last point on the first closes, flag or not", Polyline(0, {kA, kB, kC, {0, 0, 0.000009f}}),
       "curve 3p closed level0"},
      {"flag 1 without a repeated point closes", Polyline(1, {kA, kB, kC}), "curve 3p closed level0"},
      {"flag 1 on a 3-D polyline of two points closes", Polyline(9, {kA, kB}), "curve 2p closed level0"},
      {"flag 1 on a single vertex stays open", Polyline(9, {kB}), "curve 1p open level0"},
      {"flag 1 and a repeated point close once", Polyline(9, {kA, kB, kC, kA}), "curve 3p closed level0"},
      {"flag 1 of a polygon mesh leaves it open", Polyline(17, {kA, kB, kC, kD}), "curve 4p open level0"},
      {"a way there and back closes to two points", Polyline(1, {kA, kB, {0, 0, 0.000009f}}), "curve 2p closed level0"},
      {"a polygon mesh becomes a polyline", Polyline(16, {kA, kB, kC, kD}), "curve 4p open level0"},
      {"ARC across 0 degrees", Arc(350, 10), "curve 5p open level0"},
      {"ARC with equal angles", Arc(30, 30), "curve 73p open level0"},
      {"ARC beyond a full turn sweeps what is left", Arc(0, 400), "curve 9p open level0"},
      {"ARC with negative angles", Arc(-10, 10), "curve 5p open level0"},
      {"ARC with a start of 1e20", Arc(1e20, 10), "curve 19p open level0"},
      {"ARC angles that are no numbers", Arc(0, NAN), ""},
      {"ARC of an endless radius", Arc(0, 90, INFINITY), ""},
      {"LINE and 3DLINE", G(0, "LINE") + G(11, 2) + G(0, "3DLINE") + G(10, 1),
       "curve 2p open level8, curve 2p open level8"},
      {"a value line of 300 characters is passed over",
       G(0, "3DFACE") + G(999, big) + G(10, 1) + G(11, 2) + G(12, 3) + G(22, 1) + G(13, 3) + G(23, 1), "mesh 3p 1f"},
      {"a value that is no number in a face counts 0",
       G(0, "3DFACE") + G(10, "abc") + G(11, 2) + G(12, 3) + G(22, 1) + G(13, 3) + G(23, 1), "mesh 3p 1f"},
      {"a code line that is no number is passed over", G(0, "LINE") + "x\nLINE\n" + G(10, 1), "curve 2p open level8"},
      {"an entity name in a group other than 0 starts nothing",
       G(2, "CIRCLE") + G(40, 1) + G(1, "LINE") + G(10, 1) + G(8, "3DFACE") + G(5, "POLYLINE") + G(70, 64), ""},
      {"a text CIRCLE inside a TEXT entity", G(0, "TEXT") + G(1, "CIRCLE") + G(40, 1) + G(0, "ARC") + G(40, 1),
       "curve 73p open level0"},
      {"other entities are passed over", G(0, "TEXT") + G(1, "ARC?") + G(0, "INSERT") + G(2, "B"), ""},
  };
  // The reader's state is reset along with the model because several cases have faces without a
  // layer, which would otherwise join the layer named by an earlier case.
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Read(Dxf(c.entities)), 1);
    EXPECT_EQ(Describe(), c.objects);
    model.NewModel();
    ResetObjectList();
    ResetDxfReaderState();
  }
}

// A point that is no finite number leaves its entity out; the entities before and after it stay.
TEST_F(DxfReaderTest, AnEntityWithAPointThatIsNotFiniteIsLeftOut) {
  const std::string before = G(0, "LINE") + G(11, 1);  // a curve of 2 points
  const std::string after = Face("K", {kA, kB, kC, kC});  // a mesh of 3 points
  // Four good vertices, so the broken one a case appends is number 5. Records naming 5 must
  // vanish, while the quad 1, 2, 3, 4 still gives two triangles, which also shows that the
  // numbering does not shift.
  const std::string vertices = Vertex(kA, 192) + Vertex(kB, 192) + Vertex(kC, 192) + Vertex(kD, 192);
  // The values fail at different points: 1e999 overflows even a double, -1e39 fits a double but
  // not a float, and a centre of 3e38 with a radius of 1e38 is finite until the points are worked
  // out. In the 3DFACE cases the good face shares layer K and the edge from kC to kA with the face
  // after it, so the two make one mesh of 4 points and 2 triangles.
  const ReadCase cases[] = {
      {"a LINE start of nan", G(0, "LINE") + G(10, "nan") + G(11, 1), "curve 2p open level8, mesh 3p 1f"},
      {"a LINE end of 1e999", G(0, "LINE") + G(21, "1e999"), "curve 2p open level8, mesh 3p 1f"},
      {"a 3DLINE beyond the float range", G(0, "3DLINE") + G(31, "-1e39"), "curve 2p open level8, mesh 3p 1f"},
      {"a CIRCLE centre of inf", G(0, "CIRCLE") + G(10, "inf") + G(40, 1), "curve 2p open level8, mesh 3p 1f"},
      {"a CIRCLE radius of nan", G(0, "CIRCLE") + G(40, "nan"), "curve 2p open level8, mesh 3p 1f"},
      {"a CIRCLE whose points lie beyond the float range", G(0, "CIRCLE") + G(10, 3e38) + G(40, 1e38),
       "curve 2p open level8, mesh 3p 1f"},
      {"an ARC centre of nan", G(0, "ARC") + G(20, "nan") + G(40, 1) + G(51, 90), "curve 2p open level8, mesh 3p 1f"},
      {"an ARC whose points lie beyond the float range", Arc(0, 90, 1e300), "curve 2p open level8, mesh 3p 1f"},
      {"a POLYLINE vertex of inf", G(0, "POLYLINE") + G(70, 8) + Vertex(kA) + G(0, "VERTEX") + G(20, "inf") +
                                       Vertex(kC) + G(0, "SEQEND"),
       "curve 2p open level8, mesh 3p 1f"},
      {"a POLYLINE vertex that keeps a header's nan", G(0, "POLYLINE") + G(70, 8) + G(30, "nan") + G(0, "VERTEX") +
                                                          G(10, 1) + G(20, 1) + Vertex(kC) + G(0, "SEQEND"),
       "curve 2p open level8, mesh 3p 1f"},
      {"a POLYLINE header's nan that every vertex replaces",
       G(0, "POLYLINE") + G(70, 8) + G(10, "nan") + Vertex(kB) + Vertex(kC) + G(0, "SEQEND"),
       "curve 2p open level8, curve 2p open level0, mesh 3p 1f"},
      {"a 3DFACE corner of inf", Face("K", {kC, kD, kA, kA}) + G(0, "3DFACE") + G(10, 1) + G(21, "inf") + G(12, 2),
       "curve 2p open level8, mesh 4p 2f"},
      {"a 3DFACE fourth corner of nan", Face("K", {kC, kD, kA, kA}) + G(0, "3DFACE") + G(11, 1) + G(12, 2) +
                                            G(13, "nan"),
       "curve 2p open level8, mesh 4p 2f"},
      {"a polyface vertex of nan drops the faces naming it",
       Polyface("P", vertices + G(0, "VERTEX") + G(10, "nan") + G(70, 192) + FaceRecord(1, 2, 5) +
                         FaceRecord(1, -2, 3, 4) + FaceRecord(5, 1, 2)),
       "curve 2p open level8, mesh 3p 1f, mesh 4p 2f"},
      {"a layer of polyface vertices that are all nan gives nothing",
       Polyface("P", G(0, "VERTEX") + G(10, "nan") + G(70, 192) + G(0, "VERTEX") + G(20, 1) + FaceRecord(1, 2, 1)),
       "curve 2p open level8, mesh 3p 1f"},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Read(Dxf(before + c.entities + after)), 1);
    EXPECT_EQ(Describe(), c.objects);
    // Curves and meshes both keep their points in CPointListObject, so one cast serves for either.
    for (CSceneObject* o : Objects())
      for (const Vec3& p : static_cast<CPointListObject*>(o)->points)
        EXPECT_TRUE(IsFiniteVec3(p)) << p.x << " " << p.y << " " << p.z;
    model.NewModel();
    ResetObjectList();
    ResetDxfReaderState();
  }
}

TEST_F(DxfReaderTest, PlacesPointsWhereTheEntitiesSay) {
  // The face stands first in the file but comes out last. The circle has no group 20, so its
  // centre is (2, 0, -1).
  ASSERT_EQ(Read(Dxf(Face("L", {kB, kC, kD}) + G(0, "CIRCLE") + G(10, 2) + G(30, -1) + G(40, 10) + Arc(350, 10))), 1);
  CCurveObject* circle = At<CCurveObject>(0);
  CCurveObject* arc = At<CCurveObject>(1);
  CFacetObject* face = At<CFacetObject>(2);  // meshes come after the curves read on the way
  ASSERT_TRUE(circle && arc && face);
  // The circle's eight points at 45 degree steps from +x, at 3 / (2 + cos 45) times the radius.
  for (int k = 0; k < 8; ++k) {
    const double angle = k * static_cast<double>(static_cast<float>(M_PI / 4));
    EXPECT_TRUE(Near(circle->points[k], {static_cast<float>(2 + 11.08194 * std::cos(angle)),
                                         static_cast<float>(11.08194 * std::sin(angle)), -1}))
        << k;
  }
  // The arc's points lie on the circle at 5 degree steps.
  for (int i = 0; i < 5; ++i) {
    const double angle = (350 + 5 * i) * M_PI / 180;
    EXPECT_TRUE(Near(arc->points[i], {static_cast<float>(1 + 5 * std::cos(angle)),
                                      static_cast<float>(2 + 5 * std::sin(angle)), 3}))
        << i;
  }
  // Without a fourth corner the second triangle reaches the origin.
  bool origin = false;
  // Searches all points, so the test does not depend on where the mesh stores the origin.
  for (const Vec3& p : face->points) origin = origin || Near(p, kA);
  EXPECT_TRUE(origin);
  // The first triangle takes indices 0 to 2, so index 3 is the first corner of the second one:
  // both triangles fan out from the same corner.
  EXPECT_EQ(face->faceIndices[3], face->faceIndices[0]);
}

TEST_F(DxfReaderTest, TheLayerNameOutlivesAnImport) {
  ASSERT_EQ(Read(Dxf(Face("Q", {kA, kB, kC, kC}))), 1);
  EXPECT_EQ(CurrentDxfLayerName(), "Q");
  // Only the model is cleared here. With ResetDxfReaderState as well, the name Q would be gone and
  // the next import would give two meshes instead of one.
  model.NewModel();
  ResetObjectList();
  // A face without a layer goes to the layer named last, by the earlier import.
  ASSERT_EQ(Read(Dxf(Face("", {kA, kB, kC, kC}) + Face("Q", {kA, kC, kD, kD}))), 1);
  // Both faces landed on Q and share the edge from kA to kC, so 3 + 3 corners become 4 points.
  EXPECT_EQ(Describe(), "mesh 4p 2f");
  // A layer name is kept to its first 255 characters.
  ASSERT_EQ(Read(Dxf(Face(std::string(300, 'n'), {kA, kB, kC, kC}))), 1);
  EXPECT_EQ(CurrentDxfLayerName(), std::string(kDxfMaxValueLength, 'n'));
}

TEST_F(DxfReaderTest, CrLfAndLfReadAlike) {
  std::string text = Dxf(Face("L", {kA, kB, kC, kD}) + Polyline(8, {kA, kB, kC}) + Arc(0, 90));
  ASSERT_EQ(Read(text), 1);
  const std::string lf = Describe();
  model.NewModel();
  ResetObjectList();
  std::string crlf;
  // Every LF becomes CR LF, including those after group codes, so both kinds of line have to be
  // read with the extra character.
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  ASSERT_EQ(Read(crlf), 1);
  EXPECT_EQ(Describe(), lf);
  // Pins the result itself, since two readings that are wrong in the same way would still be
  // equal. The arc has 90 / 5 + 1 = 19 points.
  EXPECT_EQ(lf, "curve 3p open level0, curve 19p open level0, mesh 4p 2f");
}

TEST_F(DxfReaderTest, AFileThatCannotBeOpenedChangesNothing) {
  RecordingShellHost& host = ResetRecordingShellHost();
  EXPECT_EQ(ReadDxfFile(dir + "/missing.dxf"), 0);
  EXPECT_EQ(g_objectListHead, nullptr);
  // A file that cannot be opened is reported by the return value of 0 alone, without a message
  // from the reader.
  EXPECT_TRUE(host.messages.empty());
  // A file that gives nothing says so.
  std::string random(3000, '\0');
  // A fixed formula gives the same bytes on each run, so a failure can be repeated.
  for (size_t i = 0; i < random.size(); ++i) random[i] = static_cast<char>((i * 7919u + 13u) * 2654435761u >> 13);
  // The last text has a TEXT entity but no section around it, so it gets the same message as
  // garbage. Inside an ENTITIES section a TEXT gives message 10017 and a count instead.
  for (const std::string& text : {std::string(), std::string("garbage\n\n\r\n"), random, G(0, "TEXT") + G(1, "LINE")}) {
    host.messages.clear();
    EXPECT_EQ(Read(text), 1);
    EXPECT_EQ(g_objectListHead, nullptr);
    EXPECT_EQ(host.messages, std::vector<std::string>{GetUIString(10016)});
  }
  host.messages.clear();
  // The end of the file inside an entity ends it with what it has read.
  EXPECT_EQ(Read("0\n3DFACE\n11\n2\n10\n1"), 1);
  // The last value line has no line end and is not taken, so corner 0 stays at the origin. With
  // corner 1 at x = 2 and the others at the origin, two different points remain; had the final 1
  // counted, there would be three.
  EXPECT_EQ(Describe(), "mesh 2p 1f");
  EXPECT_TRUE(host.messages.empty());
}

// What the reader does not take is said once after the import, counted by entity name, with the
// entities left out for points that are no numbers; a drawing that holds nothing the reader takes
// says so, not that its format is invalid. Only the drawing's entities and its block definitions
// count: tables, classes and objects are no drawing.
TEST_F(DxfReaderTest, WhatIsNotReadIsSaidOnceByName) {
  RecordingShellHost& host = ResetRecordingShellHost();
  const std::string noObject = GetUIString(10017);
  const std::string lw = G(0, "LWPOLYLINE") + G(90, 2) + G(10, 0) + G(20, 0) + G(10, 1) + G(20, 1);
  // The LINE in the block definition becomes an object and the ELLIPSE is counted, but BLOCK and
  // ENDBLK themselves are not reported.
  const std::string blocks = G(0, "SECTION") + G(2, "BLOCKS") + G(0, "BLOCK") + G(2, "B") + G(0, "ELLIPSE") +
                             G(0, "LINE") + G(11, 1) + G(0, "ENDBLK") + G(0, "ENDSEC");
  // The LAYER entry must not turn up in the message, although it has the same form as an entity.
  const std::string tables = G(0, "SECTION") + G(2, "TABLES") + G(0, "TABLE") + G(2, "LAYER") + G(0, "LAYER") +
                             G(2, "0") + G(0, "ENDTAB") + G(0, "ENDSEC");
  // text is a whole file here, not just entities, because one case puts other sections in front.
  // An empty told means that no message may appear. Kinds are listed as first met: in the mixed
  // case the block's ELLIPSE comes first, and with the one among the entities it makes 2. The
  // INSERT is counted but not expanded, so the block's LINE appears once.
  const struct {
    const char* what;
    std::string text;
    const char* objects;
    std::vector<std::string> told;
  } cases[] = {
      {"everything read", Dxf(Face("L", {kA, kB, kC, kD}) + Arc(0, 90)), "curve 19p open level0, mesh 4p 2f", {}},
      {"five LWPOLYLINEs alone", Dxf(lw + lw + lw + lw + lw), "", {noObject + "\n5 LWPOLYLINE entities were not read."}},
      {"one TEXT alone", Dxf(G(0, "TEXT") + G(1, "LINE")), "", {noObject + "\n1 TEXT entity was not read."}},
      {"an empty drawing", Dxf(""), "", {noObject}},
      {"kinds in the order met, beside what was read",
       tables + blocks +
           Dxf(lw + G(0, "ELLIPSE") + G(0, "LINE") + G(11, 1) + lw + G(0, "HATCH") + G(0, "MTEXT") + G(0, "INSERT") +
               G(2, "B")),
       "curve 2p open level8, curve 2p open level8",
       {"2 ELLIPSE, 2 LWPOLYLINE, 1 HATCH, 1 MTEXT and 1 INSERT entities were not read."}},
      {"entities of points that are no numbers",
       Dxf(G(0, "LINE") + G(10, "nan") + G(0, "CIRCLE") + G(40, "inf") + Face("K", {kC, kD, kA, kA}) +
           G(0, "3DFACE") + G(10, "nan")),
       "mesh 3p 1f", {"1 LINE, 1 CIRCLE and 1 3DFACE entities were not read."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The recorded messages add up over the cases, so they are cleared before each read.
    host.messages.clear();
    ASSERT_EQ(Read(c.text), 1);
    EXPECT_EQ(Describe(), c.objects);
    EXPECT_EQ(host.messages, c.told);
    model.NewModel();
    ResetObjectList();
    ResetDxfReaderState();
  }
}

// Drawings ezdxf writes with entities the reader does not take: five LWPOLYLINEs alone hold no
// object; beside a LINE, and a block definition with a CIRCLE and a POINT, each kind is counted as
// often as ezdxf itself finds it in the drawing.
TEST_F(DxfReaderTest, TheEntitiesOfEzdxfFilesNotReadAreCounted) {
  RunDxfPeer({"make", dir});
  RecordingShellHost& host = ResetRecordingShellHost();
  ASSERT_EQ(ReadDxfFile(dir + "/lwpolylines_r2000.dxf"), 1);
  EXPECT_EQ(Describe(), "");
  EXPECT_EQ(host.messages, std::vector<std::string>{GetUIString(10017) + "\n5 LWPOLYLINE entities were not read."});
  host.messages.clear();
  ASSERT_EQ(ReadDxfFile(dir + "/mixed_r2000.dxf"), 1);
  // The circle comes from the block definition, which is read before the drawing's own entities,
  // so it stands in front of the line.
  EXPECT_EQ(Describe(), "curve 8p closed level8, curve 2p open level8");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], "1 POINT, 2 LWPOLYLINE, 1 ELLIPSE, 1 MTEXT and 1 INSERT entities were not read.");
  std::map<std::string, int> theirs;
  std::istringstream peer(RunDxfPeer({"read", dir + "/mixed_r2000.dxf"}));
  std::string kind, rest;
  // Takes the first word of each peer line and drops the rest. V lines are vertices and a LINE
  // becomes an object, so neither belongs in the message.
  while (peer >> kind && std::getline(peer, rest))
    if (kind != "V" && kind != "LINE") ++theirs[kind];
  // Checks only that what ezdxf finds is in the message; that the message holds nothing more is
  // settled by the exact text above.
  for (const auto& [name, count] : theirs)
    EXPECT_NE(host.messages[0].find(std::to_string(count) + " " + name), std::string::npos) << name;
}

TEST_F(DxfReaderTest, OneUndoTakesBackTheWholeImport) {
  ReturnToPickTool();  // as the Import command opens its undo step
  // Two layers give two meshes, and with the polyline and the arc that makes four objects, so an
  // undo step for each object or each layer would leave some behind.
  ASSERT_EQ(Read(Dxf(Face("L", {kA, kB, kC, kD}) + Face("M", {kA, kB, kC, kC}) + Polyline(8, {kA, kB}) + Arc(0, 10))),
            1);
  ASSERT_EQ(Objects().size(), 4u);
  model.Undo();
  EXPECT_TRUE(Objects().empty());
}

}  // namespace
