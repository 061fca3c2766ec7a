// The DXF writers: object numbers as layers, faces, polyface meshes, caps and their orientation,
// Boolean objects, jewels and blocks, curves as 3-D polylines, what ezdxf reads of every file, the
// round trip through the reader, and writes that fail.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/layer_table.h"
#include "dxf_test_support.h"
#include "exchange/dxf_reader.h"
#include "exchange/dxf_writer.h"
#include "exchange_test_support.h"
#include "model_export_fixture.h"
#include "model/placed_test_support.h"
#include "model/surface_object.h"
#include "model/tline_object.h"

namespace {

// Checks written DXF text by building small scenes, writing them and parsing the result back into
// entities. The builders make meshes, surfaces and blocks with known coordinates; the fixture
// keeps them in the list at head, writes that list to a file and returns its entities. Helpers
// then reduce the entities to normals, planes, layers or short texts that can be compared. The
// tests share the gem library and the layer table, so a test that runs several scenes clears the
// list between them. The last test compares the number formatter with printf on its own.
CFacetObject* NewTriangle(float z = 0, int32_t state = kStateShown) {
  return NewMesh({{0, 0, z}, {1, 0, z}, {0, 1, z}}, {3}, {0, 1, 2}, state);
}

// A surface over rows x cols net points p(r, c), rows along u.
template <class Point>
CSurfaceObject* NewSurface(int rows, int cols, int uClosed, int vClosed, Point p) {
  CSurfaceObject* s = new CSurfaceObject();
  s->SetPoints(rows * cols);
  s->rows = rows;
  s->cols = cols;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) s->NetPoint(r, c) = p(r, c);
  s->uClosed = uClosed;
  s->vClosed = vClosed;
  // Level 2 gives two steps per span of the net. The lattice sizes and face counts expected
  // further down rest on this value, so changing it changes them all.
  s->uLevel = s->vLevel = 2;
  s->materialName = kMaterialGold;
  return s;
}

// Open both ways; its rows lie in planes x = r and its columns in planes y = c, curved in each.
CSurfaceObject* NewBowl() {
  // The height rises from 0 at the first corner to 0.3 * (9 + 16) = 7.5 at the last. The curvature
  // keeps surface triangles out of the axis planes, while the caps lie in x = 0, x = 3, y = 0 and
  // y = 4; the tests tell the two apart by that.
  return NewSurface(4, 5, 0, 0, [](int r, int c) { return Vec3(float(r), float(c), 0.3f * (r * r + c * c)); });
}

// Closed around (u), open along z (v).
CSurfaceObject* NewTube() {
  // Eight rows 45 degrees apart on a circle of radius 2. The first row is not repeated at the end,
  // as uClosed closes the ring. The columns put the open ends at z = 0 and z = 3.
  return NewSurface(8, 4, 1, 0, [](int r, int c) {
    return Vec3(float(2 * std::cos(r * M_PI / 4)), float(2 * std::sin(r * M_PI / 4)), float(c));
  });
}

// Closed both ways.
CSurfaceObject* NewTorus() {
  // The ring has radius 3 and its tube radius 1, with steps of 45 and 60 degrees. Neither
  // direction repeats its first point, as both closed flags are set.
  return NewSurface(8, 6, 1, 1, [](int r, int c) {
    const double a = r * M_PI / 4, b = c * M_PI / 3;
    return Vec3(float((3 + std::cos(b)) * std::cos(a)), float((3 + std::cos(b)) * std::sin(a)), float(std::sin(b)));
  });
}

// Makes a block from one contour of 4 by 3. The counts have to agree: one contour, one size, one
// level, and as many points as that size says. BuildGeometry comes last, once contour, thickness
// and placement are set; the tests then find the side surfaces and outline curves in the block.
CBlockObject* NewSquareBlock(float thickness) {
  const std::vector<Vec3> contour = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}};
  CBlockObject* block = new CBlockObject();
  block->contourCount = 1;
  block->contourSizes = new int32_t[1]{4};
  block->contourLevels = new int32_t[1]{0};
  block->contourPoints = new Vec3[4];
  std::copy(contour.begin(), contour.end(), block->contourPoints);
  block->thickness = thickness;
  block->materialName = kMaterialGold;
  block->placement = kIdentityMatrix;
  BuildGeometry(*block);
  return block;
}

// Corner k has its x, y and z in groups 10 + k, 20 + k and 30 + k, so corner 2 comes from 12, 22
// and 32. A VERTEX has only k = 0. A group that is not there reads as 0, so a missing coordinate
// does not show up by itself.
Vec3 Corner(const DxfEntity& e, int k) {
  return Vec3(float(e.Number(10 + k)), float(e.Number(20 + k)), float(e.Number(30 + k)));
}

// The bound is inclusive, so a tolerance of 0 asks for equal coordinates. The default of 0.0005 is
// half of the last digit when three decimals are written.
bool Near(Vec3 a, Vec3 b, float within = 0.0005f) {
  return std::fabs(a.x - b.x) <= within && std::fabs(a.y - b.y) <= within && std::fabs(a.z - b.z) <= within;
}

// Not brought to unit length: the size is twice the triangle's area, so adding normals weighs
// large triangles more. The corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1), and swapping the last
// two turns the sign.
Vec3 Normal(Vec3 a, Vec3 b, Vec3 c) { return CrossVec3(SubtractVec3(b, a), SubtractVec3(c, a)); }

// Keeps the order of the file, which the tests rely on when they pick a header or vertex by its
// index.
std::vector<DxfEntity> Named(const std::vector<DxfEntity>& all, const std::string& name) {
  std::vector<DxfEntity> out;
  for (const DxfEntity& e : all)
    if (e.name == name) out.push_back(e);
  return out;
}

// Each layer appears once, in text order rather than by number, so "10" would come before "2".
std::string Layers(const std::vector<DxfEntity>& all) {
  std::set<std::string> layers;
  for (const DxfEntity& e : all) layers.insert(e.Value(8));
  std::string text;
  for (const std::string& l : layers) text += (text.empty() ? "" : " ") + l;
  return text;
}

// The planes that the given 3DFACEs lie in ("x=0" and so on), each face in one.
std::set<std::string> FacePlanes(const std::vector<DxfEntity>& faces) {
  std::set<std::string> planes;
  for (const DxfEntity& e : faces) {
    const Vec3 a = Corner(e, 0), b = Corner(e, 1), c = Corner(e, 2);
    char text[64];
    // Only the first three corners count, as the fourth repeats one in a triangle. The planes are
    // tried in the order x, y, z with a tolerance of 0.001, and a triangle that lies in none of
    // them gets "none". Two decimals in the text give all triangles of one cap the same key.
    if (std::fabs(a.x - b.x) < 1e-3 && std::fabs(a.x - c.x) < 1e-3) std::snprintf(text, sizeof text, "x=%.2f", a.x);
    else if (std::fabs(a.y - b.y) < 1e-3 && std::fabs(a.y - c.y) < 1e-3)
      std::snprintf(text, sizeof text, "y=%.2f", a.y);
    else if (std::fabs(a.z - b.z) < 1e-3 && std::fabs(a.z - c.z) < 1e-3)
      std::snprintf(text, sizeof text, "z=%.2f", a.z);
    else std::snprintf(text, sizeof text, "none");
    planes.insert(text);
  }
  return planes;
}

// Adds to the export fixture a known gem library and shortcuts that write the current list and
// parse the file.
class DxfWriterTest : public ModelExportTest {
 public:
  void SetUp() override {
    ModelExportTest::SetUp();
    // One stone, gem 0: the unit triangle.
    FreeGemLibrary(g_gemLibrary);
    // With a count of 1 only gem 0 exists. The tests use gem numbers such as 3 and 7 to get a
    // jewel without a stone.
    g_gemLibrary.count = 1;
    g_gemLibrary.gems = new CSceneObject*[1]{NewTriangle()};
  }
  // The limit is the largest int32, so no state lies above it and hidden and picked objects go as
  // well.
  void Clear() { DeleteObjectsUpToState(&head, 0x7FFFFFFF); }

  // Calls with the default name replace the same file. A result other than 1 is recorded as a
  // failure but does not stop the test, so the file is still read afterwards.
  std::string Write(int (*writer)(CSceneObject*, const std::string&), const std::string& name = "out.dxf") {
    const std::string path = dir + "/" + name;
    EXPECT_EQ(writer(head, path), 1);
    return ReadWholeFile(path);
  }
  // Each of these three writes the list anew, so a change made to an object between two calls
  // shows in the second result.
  std::vector<DxfEntity> Faces3D() { return DxfEntities(Write(WriteDxf3DFace)); }
  std::vector<DxfEntity> Polylines() { return DxfEntities(Write(WriteDxfPolyline)); }
  std::vector<DxfEntity> Curves() { return DxfEntities(Write(WriteDxfCurves)); }
};

TEST_F(DxfWriterTest, ObjectsTakeNumbersAsLayers) {
  // An empty list still gives a complete file, with the framing and nothing between.
  EXPECT_EQ(Write(WriteDxf3DFace), "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n");
  // Hidden objects take no number; a surface whose padded net is below 4 x 4, a T-line, a block in
  // the 3DFace writer and a jewel without a stone write nothing but take theirs.
  Add(NewTriangle(0, kStateHidden));
  CSurfaceObject* thin = NewSurface(2, 4, 0, 0, [](int r, int c) { return Vec3(float(r), float(c), 0); });
  thin->uStartFree = thin->uEndFree = 1;
  Add(thin);
  Add(new CTLineObject());
  Add(NewSquareBlock(1));
  Add(NewJewel(7, 1, 1, 1));
  Add(NewTriangle());
  const std::vector<DxfEntity> faces = Faces3D();
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(faces[0].Value(8), "5");
}

TEST_F(DxfWriterTest, FacetMeshesAsFansOfTriangles) {
  const std::vector<Vec3> p = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0.5f}, {0, 1, 0.5f}};
  Add(NewMesh(p, {4}, {0, 1, 2, 3}));
  const std::vector<DxfEntity> faces = Faces3D();
  ASSERT_EQ(faces.size(), 2u);
  // Each triangle starts at corner 0 and takes the next two corners, f + 1 and f + 2. A 3DFACE has
  // four corners, so the last one is given twice.
  const int fans[2][4] = {{0, 1, 2, 2}, {0, 2, 3, 3}};
  for (int f = 0; f < 2; ++f)
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(Near(Corner(faces[f], k), p[size_t(fans[f][k])], 0)) << f << " " << k;
  // The leading blanks are part of the value, since DxfGroups keeps each line whole.
  EXPECT_EQ(faces[0].Value(10), "   0.000");  // "%8.3f"

  const std::vector<DxfEntity> all = Polylines();
  ASSERT_EQ(all.size(), 8u);  // header, 4 vertices, 2 faces, end
  EXPECT_EQ(all[0].name, "POLYLINE");
  EXPECT_EQ(all[0].Value(66), "1");
  EXPECT_EQ(all[0].Value(70), "64");
  // Group 71 counts the vertices and 72 the triangles after the split into fans, so one face of 4
  // corners gives 4 and 2.
  EXPECT_EQ(all[0].Value(71), "4");
  EXPECT_EQ(all[0].Value(72), "2");
  for (int i = 1; i <= 4; ++i) {
    // 192 is 128 + 64 and marks a vertex position of the mesh; 128 alone marks a face record.
    EXPECT_EQ(all[size_t(i)].Value(70), "192");
    EXPECT_TRUE(Near(Corner(all[size_t(i)], 0), p[size_t(i - 1)], 0));
  }
  EXPECT_EQ(all[5].Value(70), "128");
  // Face records number the vertices from 1, so the fan 0, 1, 2 becomes 1, 2, 3. The three texts
  // are joined, which also shows that the numbers carry no padding.
  EXPECT_EQ(all[5].Value(71) + all[5].Value(72) + all[5].Value(73), "123");
  EXPECT_EQ(all[6].Value(71) + all[6].Value(72) + all[6].Value(73), "134");
  EXPECT_EQ(all[7].name, "SEQEND");
  EXPECT_EQ(Layers(all), "1");
}

TEST_F(DxfWriterTest, SurfacesAsOnePolyfaceOfTheirLattice) {
  for (CSurfaceObject* surface : {NewBowl(), NewTube(), NewTorus()}) {
    Clear();
    Add(surface);
    // W x H vertices and (2W - 2)(H - 1) faces, the same triangles (and caps) as the 3DFace writer's.
    const std::vector<DxfEntity> all = Polylines();
    const int vertices = std::atoi(all[0].Value(71).c_str()), faces = std::atoi(all[0].Value(72).c_str());
    // W runs along the columns and H along the rows. An open direction has one span less than
    // points; a closed one has as many spans as points and repeats its first line at the end. The
    // bowl of 4 x 5 gives W = 9 and H = 7, so 63 vertices and 16 * 6 = 96 faces; the tube of 8 x 4
    // gives 7 and 17, so 119 and 192.
    const int W = 2 * (surface->vClosed ? surface->cols : surface->cols - 1) + 1;
    const int H = 2 * (surface->uClosed ? surface->rows : surface->rows - 1) + 1;
    EXPECT_EQ(vertices, W * H);
    EXPECT_EQ(faces, (2 * W - 2) * (H - 1));
    int records = 0, faceRecords = 0;
    for (const DxfEntity& e : Named(all, "VERTEX")) (e.Value(70) == "128" ? faceRecords : records)++;
    EXPECT_EQ(records, vertices);
    EXPECT_EQ(faceRecords, faces);
    // The polyface holds only the surface, and its caps follow as 3DFACE entities, so both
    // together must equal what the 3DFace writer gives.
    EXPECT_EQ(Faces3D().size(), size_t(faces) + Named(all, "3DFACE").size());
  }
}

TEST_F(DxfWriterTest, ANegativeNormalSignTurnsEveryTriangle) {
  CSurfaceObject* bowl = NewBowl();
  Add(bowl);
  const std::vector<DxfEntity> up = Faces3D();
  // The same surface is written twice with only the sign changed, so triangle i of one file
  // belongs to triangle i of the other.
  bowl->normalSign = -1;
  const std::vector<DxfEntity> down = Faces3D();
  ASSERT_EQ(up.size(), down.size());
  Vec3 upCaps, downCaps;
  size_t i = 0;
  for (; i < up.size(); ++i) {
    const Vec3 nu = Normal(Corner(up[i], 0), Corner(up[i], 1), Corner(up[i], 2));
    const Vec3 nd = Normal(Corner(down[i], 0), Corner(down[i], 1), Corner(down[i], 2));
    if (FacePlanes({up[i]}).count("none")) {
      // A triangle of the surface: the same corners the other way round.
      EXPECT_TRUE(Near(Corner(up[i], 0), Corner(down[i], 0), 0)) << i;
      EXPECT_LT(DotVec3(nu, nd), 0) << i;
    } else {
      // Cap triangles are not matched one by one. Only their summed normals are compared, so a
      // turned cap may list its corners in another order.
      upCaps = AddVec3(upCaps, nu);
      downCaps = AddVec3(downCaps, nd);
    }
  }
  EXPECT_GT(DotVec3(upCaps, upCaps), 0);
  EXPECT_TRUE(Near(upCaps, NegateVec3(downCaps), 1e-3f));
}

TEST_F(DxfWriterTest, BooleanObjectsAndJewels) {
  // Every triangle in this test lies level at a height of its own, so the z values in the file
  // tell which parts were written.
  CGroupObject* subtraction = NewGroup(kBooleanSubtraction, {NewTriangle(1), NewTriangle(2)});
  Add(NewTriangle(0));
  Add(subtraction);
  CFacetObject* hiddenPart = NewTriangle(4, kStateHidden);
  CFacetObject* otherLayer = NewTriangle(5);
  otherLayer->layer = 6;
  g_layerTable[6].visible = 0;
  Add(NewGroup(kBooleanUnion, {NewTriangle(3), hiddenPart, otherLayer}));
  std::map<std::string, std::set<float>> heights;
  for (const DxfEntity& e : Faces3D()) heights[e.Value(8)].insert(Corner(e, 0).z);
  // The subtraction with its subtractors hidden gives its body; the union its shown parts, whatever
  // their layers.
  EXPECT_EQ(heights, (std::map<std::string, std::set<float>>{{"1", {0}}, {"2", {1}}, {"3", {3, 5}}}));
  subtraction->subtractorsShown = 1;
  heights.clear();
  // Records that are not vertex positions, such as headers, faces and the end, all enter as -1.
  // The set for layer 2 is therefore -1 plus the heights of the body and the subtractor.
  for (const DxfEntity& e : Polylines())
    heights[e.Value(8)].insert(e.name == "VERTEX" && e.Value(70) == "192" ? Corner(e, 0).z : -1);
  EXPECT_EQ(heights["2"], (std::set<float>{-1, 1, 2}));

  // A jewel is written as its stone under its placement; a cut without a stone takes its number only.
  Clear();
  Add(NewJewel(3, 1, 1, 1));
  // Gem 0 is the unit triangle, and the factors 2 and 3 carry its corners (1,0,0) and (0,1,0) to
  // (2,0,0) and (0,3,0). The jewel before it has used number 1, so this one is on layer 2.
  Add(NewJewel(0, 2, 3, 1));
  const std::vector<DxfEntity> faces = Faces3D();
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(faces[0].Value(8), "2");
  EXPECT_TRUE(Near(Corner(faces[0], 1), {2, 0, 0}, 0));
  EXPECT_TRUE(Near(Corner(faces[0], 2), {0, 3, 0}, 0));
}

TEST_F(DxfWriterTest, BlocksAsSidesAndEndFaces) {
  CBlockObject* block = NewSquareBlock(2);
  // Set after the geometry was built, so the shift reaches the file only if the writer applies the
  // placement.
  block->placement[14] = 10;  // placed 10 up
  Add(block);
  std::vector<DxfEntity> all = Polylines();
  int sides = 0;
  for (const CSceneObject* s = block->sideSurfaces; s; s = s->next) ++sides;
  // Without a side surface the counts below would compare 0 with 0 and prove nothing.
  ASSERT_GT(sides, 0);
  EXPECT_EQ(int(Named(all, "POLYLINE").size()), sides);
  EXPECT_EQ(int(Named(all, "SEQEND").size()), sides);
  // The two end faces: the square at both ends, two triangles each.
  std::vector<DxfEntity> ends = Named(all, "3DFACE");
  const std::set<std::string> planes = FacePlanes(ends);
  ASSERT_EQ(planes.size(), 2u);
  EXPECT_EQ(ends.size(), 4u);
  for (const std::string& plane : planes) EXPECT_EQ(plane.substr(0, 2), "z=");
  // The end faces face away from each other.
  std::map<std::string, Vec3> normals;
  // Keeps one normal for each plane, the one of the last triangle seen there. With two planes in
  // the map, begin and rbegin are the two ends, and a negative product means that their z
  // directions differ.
  for (const DxfEntity& e : ends) normals[*FacePlanes({e}).begin()] = Normal(Corner(e, 0), Corner(e, 1), Corner(e, 2));
  EXPECT_LT(normals.begin()->second.z * normals.rbegin()->second.z, 0);
  for (const DxfEntity& e : Named(all, "VERTEX"))
    if (e.Value(70) == "192") {
      // The block is 2 thick and placed at 10, so nothing may lie below 8, whichever way the
      // thickness runs. The extra 0.001 allows for rounding to three decimals.
      EXPECT_GE(Corner(e, 0).z, 10 - 2.001f);
    }

  // With one outline less, or without side surfaces, there are no end faces.
  CSceneObject* second = block->outlineCurves->next;
  // The second outline is taken out of the list and its own link cleared before Destroy, so the
  // rest of the list stays whole.
  block->outlineCurves->next = second->next;
  second->next = nullptr;
  second->Destroy(1);
  all = Polylines();
  EXPECT_TRUE(Named(all, "3DFACE").empty());
  EXPECT_EQ(int(Named(all, "POLYLINE").size()), sides);
  CSceneObject* surfaces = block->sideSurfaces;
  block->sideSurfaces = nullptr;
  EXPECT_TRUE(Polylines().empty());
  // Nothing else but the local pointer holds these surfaces, so the block has to get them back
  // before the test ends.
  block->sideSurfaces = surfaces;
}

TEST_F(DxfWriterTest, CurvesAsThreeDimensionalPolylines) {
  CCurveObject* closed = NewCurve({{0, 0, 0}, {4, 0, 0}, {4, 3, 1}, {0, 3, 1}});
  closed->closed = 1;
  closed->level = 2;
  CCurveObject* open = NewCurve({{0, 0, 0}, {1.5f, 0, 0}, {2, 1, 0}});
  open->level = 0;
  Add(closed);
  Add(NewTriangle());
  Add(open);
  Add(NewGroup(kBooleanUnion, {NewCurve({{0, 0, 0}, {1, 0, 0}})}));
  Add(NewSquareBlock(1));
  const std::vector<DxfEntity> all = Curves();
  const std::vector<DxfEntity> headers = Named(all, "POLYLINE");
  ASSERT_EQ(headers.size(), 2u);
  // The flag is 8 for a three-dimensional polyline, plus 1 when it is closed.
  EXPECT_EQ(headers[0].Value(70), "9");
  EXPECT_EQ(headers[1].Value(70), "8");
  EXPECT_EQ(headers[0].Value(10), "0.0");
  // The triangle takes number 2 and writes no curve, so the open curve is on 3. Neither the curve
  // inside the union nor the block adds a layer.
  EXPECT_EQ(Layers(all), "1 3");
  std::map<std::string, std::vector<Vec3>> points;
  for (const DxfEntity& e : Named(all, "VERTEX")) {
    EXPECT_EQ(e.Value(70), "32");
    points[e.Value(8)].push_back(Corner(e, 0));
  }
  // The closed curve: 4 spans of 2 points, and its first point again.
  ASSERT_EQ(points["1"].size(), 9u);
  EXPECT_TRUE(Near(points["1"].front(), points["1"].back(), 0));
  // The open curve of level 0 whose ends are not free: its control points, "%g".
  ASSERT_EQ(points["3"].size(), 3u);
  EXPECT_TRUE(Near(points["3"][1], {1.5f, 0, 0}, 0));
  // The closed curve fills vertices 0 to 8 and the open one starts at 9, so index 10 is its second
  // point. The text is "1.5" and not "1.500", unlike the fixed three decimals of the face writers.
  EXPECT_EQ(Named(all, "VERTEX")[10].Value(10), "1.5");
}

// ezdxf's reading of an entity list in the lines dxf_peer.py prints.
std::string AsEzdxfPrints(const std::vector<DxfEntity>& all) {
  std::ostringstream out;
  auto point = [&](Vec3 p) {
    char text[96];
    std::snprintf(text, sizeof text, " %.3f %.3f %.3f", double(p.x), double(p.y), double(p.z));
    return std::string(text);
  };
  for (size_t i = 0; i < all.size(); ++i) {
    const DxfEntity& e = all[i];
    if (e.name == "3DFACE") {
      out << "3DFACE " << e.Value(8) << "\n";
      for (int k = 0; k < 4; ++k) out << "V" << point(Corner(e, k)) << "\n";
    } else if (e.name == "POLYLINE" && e.Value(70) == "64") {
      out << "POLYFACE " << e.Value(8) << " " << e.Value(71) << " " << e.Value(72) << "\n";
      std::vector<Vec3> vertices;
      // The loop steps past the header and stops at the entity that ends the vertices; the outer
      // loop then skips that one. It has no check for the end of the list, so each polyline needs
      // its SEQEND.
      for (++i; all[i].name == "VERTEX"; ++i) {
        if (all[i].Value(70) == "192") {
          vertices.push_back(Corner(all[i], 0));
          continue;
        }
        out << "F";
        // The numbers in the record count from 1, hence the subtraction. A face prints coordinates
        // instead of numbers, so its vertices must have come before it.
        for (int code : {71, 72, 73}) out << point(vertices[size_t(std::atoi(all[i].Value(code).c_str()) - 1)]);
        out << "\n";
      }
    } else if (e.name == "POLYLINE") {
      // A closed curve keeps its repeated first point as a V line of its own, since every VERTEX
      // is printed.
      out << "POLYLINE " << e.Value(8) << " 3d " << (e.Value(70) == "9" ? "closed" : "open") << "\n";
      for (++i; all[i].name == "VERTEX"; ++i) out << "V" << point(Corner(all[i], 0)) << "\n";
    }
  }
  return out.str();
}

TEST_F(DxfWriterTest, EzdxfReadsWhatWeWrite) {
  // Two faces share the edge between points 2 and 3: the first takes four indices and the second
  // the last three. This covers a mesh with faces of different sizes.
  Add(NewMesh({{0, 0, 0}, {2, 0, 0}, {2, 1, 0.5f}, {0, 1, 0.5f}, {1, 2, 1}}, {4, 3}, {0, 1, 2, 3, 3, 2, 4}));
  Add(NewBowl());
  CCurveObject* closed = NewCurve({{0, 0, 0}, {4, 0, 0}, {4, 3, 1}});
  closed->closed = 1;
  Add(closed);
  Add(NewCurve({{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}));
  Add(NewSquareBlock(2));
  Add(NewJewel(0, 2, 2, 2));
  for (auto writer : {WriteDxf3DFace, WriteDxfPolyline, WriteDxfCurves}) {
    const std::string path = dir + "/peer.dxf";
    ASSERT_EQ(writer(head, path), 1);
    const std::vector<DxfEntity> ours = DxfEntities(ReadWholeFile(path));
    EXPECT_NE(AuditWithEzdxf(path).find("No errors found."), std::string::npos) << AuditWithEzdxf(path);
    std::string theirs = RunDxfPeer({"read", path});
    // The peer's text may lack its last line end, while AsEzdxfPrints ends every line with one.
    if (!theirs.empty() && theirs.back() != '\n') theirs += '\n';
    const std::string expected = AsEzdxfPrints(ours);
    // RunDxfPeer gives an empty text on failure, and an empty expectation would match it. The
    // minimum length rules that out.
    EXPECT_GT(expected.size(), 200u);
    EXPECT_EQ(theirs, expected);
  }
}

// A short account of a file: its entities in order, runs of equal entries as "entry xN".
std::string Account(const std::vector<DxfEntity>& all) {
  std::vector<std::string> items;
  for (const DxfEntity& e : all) {
    const std::string layer = e.Value(8);
    std::ostringstream item;
    if (e.name == "3DFACE") {
      item << "face@" << layer;
    } else if (e.name == "POLYLINE") {
      item << "polyline@" << layer << " " << e.Value(70);
      if (e.Value(70) == "64") item << " " << e.Value(71) << "/" << e.Value(72);
    } else if (e.name == "VERTEX" && e.Value(70) == "128") {
      item << "face " << e.Value(71) << " " << e.Value(72) << " " << e.Value(73);
    } else if (e.name == "VERTEX") {
      // The numbers go through atof and default stream output, so the padding and trailing zeros
      // of the file vanish and "   0.500" becomes 0.5.
      item << "vertex " << e.Number(10) << " " << e.Number(20) << " " << e.Number(30);
    } else {
      item << e.name << "@" << layer;
    }
    items.push_back(item.str());
  }
  std::string text;
  // Only neighbours that are equal are folded, and i jumps over the whole run. A hundred and
  // twenty equal faces become "face@2 x120", while equal entries with another between them stay
  // apart.
  for (size_t i = 0; i < items.size();) {
    size_t n = 1;
    while (i + n < items.size() && items[i + n] == items[i]) ++n;
    text += (text.empty() ? "" : ", ") + items[i] + (n > 1 ? " x" + std::to_string(n) : "");
    i += n;
  }
  return text;
}

// The planes of the 3DFACEs that lie in one ("x=0.00" ...), each with the side its faces face.
std::string CapFacing(const std::vector<DxfEntity>& all) {
  std::map<std::string, Vec3> sums;
  for (const DxfEntity& e : Named(all, "3DFACE")) {
    // All triangles of a plane add up to one vector, so the sign tells which way the cap faces as
    // a whole.
    Vec3& sum = sums[*FacePlanes({e}).begin()];
    sum = AddVec3(sum, Normal(Corner(e, 0), Corner(e, 1), Corner(e, 2)));
  }
  std::string text;
  for (const auto& [plane, n] : sums) {
    // The sign is taken along the axis that the plane stands on, so "x=3.00-" faces towards
    // smaller x. Triangles in no axis plane are gathered under "none" and judged by z. The map
    // sorts its keys, which puts "none" before the planes in the expected texts.
    const float along = plane[0] == 'x' ? n.x : plane[0] == 'y' ? n.y : plane[0] == 'z' ? n.z : n.z;
    text += (text.empty() ? "" : " ") + plane + (along > 0 ? "+" : along < 0 ? "-" : "0");
  }
  return text;
}

// "layer:z" of every 3DFACE's first corner.
std::string FaceHeights(const std::vector<DxfEntity>& all) {
  std::ostringstream text;
  for (const DxfEntity& e : Named(all, "3DFACE"))
    text << (text.tellp() > 0 ? " " : "") << e.Value(8) << ":z" << e.Number(30);
  return text.str();
}

TEST_F(DxfWriterTest, TheWritersEdgeCases) {
  using Writer = int (*)(CSceneObject*, const std::string&);
  using Describe = std::string (*)(const std::vector<DxfEntity>&);
  // Returns the surface it changed, so that a case can build, flip and add in one expression.
  auto flipped = [](CSurfaceObject* s) {
    s->normalSign = -1;
    return s;
  };
  // Each case builds a scene, names the writer to run and picks a function that turns the entities
  // into the expected text. A new case needs only a new row.
  const struct {
    const char* what;
    std::function<void(DxfWriterTest&)> build;
    Writer writer;
    Describe describe;
    const char* expected;
  } cases[] = {
      // A 4 x 5 net at level 2 is a lattice of 7 x 9: 96 triangles, and caps of 5, 5, 7 and 7.
      {"a picked curve first and a shown surface second: layer 2",
       [](DxfWriterTest& t) {
         // The picked curve counts as shown and takes number 1, although this writer puts nothing
         // in the file for it.
         t.Add(NewCurve({{0, 0, 0}, {1, 1, 0}}, kStatePicked));
         t.Add(NewBowl());
       },
       WriteDxf3DFace, Account, "face@2 x120"},
      {"the curve on a hidden layer: layer 1",
       [](DxfWriterTest& t) {
         t.Add(NewCurve({{0, 0, 0}, {1, 1, 0}}, kStatePicked))->layer = 3;
         // An object on a layer that is not visible takes no number, so the bowl moves up from 2
         // to 1.
         g_layerTable[3].visible = 0;
         t.Add(NewBowl());
       },
       WriteDxf3DFace, Account, "face@1 x120"},
      {"a facet mesh with a face of 4 corners",
       [](DxfWriterTest& t) { t.Add(NewMesh({{0, 0, 0}, {2, 0, 0}, {2, 1, 0.5f}, {0, 1, 0.5f}}, {4}, {0, 1, 2, 3})); },
       WriteDxfPolyline, Account,
       "polyline@1 64 4/2, vertex 0 0 0, vertex 2 0 0, vertex 2 1 0.5, vertex 0 1 0.5, face 1 2 3, face 1 3 4, "
       "SEQEND@1"},
      {"a face of two corners adds no triangle to the face count",
       [](DxfWriterTest& t) { t.Add(NewMesh({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}}, {2, 3}, {0, 1, 0, 1, 2})); },
       WriteDxfPolyline, Account, "polyline@1 64 3/1, vertex 0 0 0, vertex 2 0 0, vertex 2 1 0, face 1 2 3, SEQEND@1"},
      {"closed in the first direction, open in the second: 2 caps", [](DxfWriterTest& t) { t.Add(NewTube()); },
       WriteDxfPolyline, CapFacing, "z=0.00- z=3.00+"},
      {"open both ways: 4 caps", [](DxfWriterTest& t) { t.Add(NewBowl()); }, WriteDxfPolyline, CapFacing,
       "x=0.00+ x=3.00- y=0.00+ y=4.00-"},
      {"closed both ways: no cap", [](DxfWriterTest& t) { t.Add(NewTorus()); }, WriteDxfPolyline, CapFacing, ""},
      {"a positive normal sign", [](DxfWriterTest& t) { t.Add(NewBowl()); }, WriteDxf3DFace, CapFacing,
       "none+ x=0.00+ x=3.00- y=0.00+ y=4.00-"},
      {"a negative normal sign turns every triangle and cap",
       [&](DxfWriterTest& t) { t.Add(flipped(NewBowl())); }, WriteDxf3DFace, CapFacing,
       "none- x=0.00- x=3.00+ y=0.00- y=4.00+"},
      {"a subtraction with its subtractors hidden: its body",
       [](DxfWriterTest& t) { t.Add(NewGroup(kBooleanSubtraction, {NewTriangle(1), NewTriangle(2)})); },
       WriteDxf3DFace, FaceHeights, "1:z1"},
      {"a union: its shown and picked parts, on its number",
       [](DxfWriterTest& t) {
         // Picked and on a hidden layer, yet z = 5 is expected in the file: inside a union the
         // part's own layer does not matter.
         CFacetObject* otherLayer = NewTriangle(5, kStatePicked);
         otherLayer->layer = 6;
         g_layerTable[6].visible = 0;
         t.Add(NewTriangle(0));
         t.Add(NewGroup(kBooleanUnion, {NewTriangle(3), NewTriangle(4, kStateHidden), otherLayer}));
       },
       WriteDxf3DFace, FaceHeights, "1:z0 2:z3 2:z5"},
      {"a jewel without a stone takes its number",
       [](DxfWriterTest& t) {
         t.Add(NewJewel(3, 1, 1, 1));
         t.Add(NewTriangle(7));
       },
       WriteDxf3DFace, FaceHeights, "2:z7"},
      {"a closed curve: flag 9, ending where it began",
       [](DxfWriterTest& t) {
         CCurveObject* closed = NewCurve({{0, 0, 0}, {4, 0, 0}, {4, 3, 1}, {0, 3, 1}});
         closed->closed = 1;
         // Level 0 adds no points between the control points, so the file has the four of them and
         // then the first again.
         closed->level = 0;
         t.Add(closed);
       },
       WriteDxfCurves, Account,
       "polyline@1 9, vertex 0 0 0, vertex 4 0 0, vertex 4 3 1, vertex 0 3 1, vertex 0 0 0, SEQEND@1"},
      {"a curve of one point has no polyline but takes its number",
       [](DxfWriterTest& t) {
         t.Add(NewCurve({{5, 5, 5}}));
         CCurveObject* line = NewCurve({{0, 0, 0}, {1, 0, 0}});
         // Also level 0, so that the expected text holds just the two given points.
         line->level = 0;
         t.Add(line);
       },
       WriteDxfCurves, Account, "polyline@2 8, vertex 0 0 0, vertex 1 0 0, SEQEND@2"},
      {"an open curve of level 0 with fixed ends: its control points",
       [](DxfWriterTest& t) {
         CCurveObject* open = NewCurve({{0, 0, 0}, {1.5f, 0, 0}, {2, 1, 0}});
         open->level = 0;
         t.Add(open);
       },
       WriteDxfCurves, Account, "polyline@1 8, vertex 0 0 0, vertex 1.5 0 0, vertex 2 1 0, SEQEND@1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Clear();
    // Cases hide layers 3 and 6, so the table is restored first; otherwise a hidden layer would
    // carry over into the next case. It must come before build, which makes those changes.
    ResetLayerTable();
    c.build(*this);
    EXPECT_EQ(c.describe(DxfEntities(Write(c.writer))), c.expected);
  }
}

TEST_F(DxfWriterTest, ReadingWhatWeWriteGivesTheTriangles) {
  CSceneModel model;  // shown in a current view, so that the reader adds what it reads
  CViewCamera camera;
  camera.model = &model;
  SetCurrentCamera(&camera);
  // The first x is written as 0.000, so it comes back 0.00049 off, just within the tolerance of
  // 0.0005 used at the end.
  const std::vector<Vec3> p = {{0.00049f, 0, 0}, {2, 0, 0}, {2, 1, 0.5f}, {0, 1, 0.5f}};
  Add(NewMesh(p, {4}, {0, 1, 2, 3}));
  Add(NewTorus());
  const std::string path = dir + "/round.dxf";
  ASSERT_EQ(WriteDxf3DFace(head, path), 1);
  const std::vector<DxfEntity> faces = DxfEntities(ReadWholeFile(path));
  ResetDxfReaderState();
  ASSERT_EQ(ReadDxfFile(path), 1);
  std::vector<CFacetObject*> meshes;
  // An object of another type would enter as a null pointer, but it is still counted.
  for (CSceneObject* o = g_objectListHead; o; o = o->next) meshes.push_back(dynamic_cast<CFacetObject*>(o));
  ASSERT_EQ(meshes.size(), 2u);
  // The object met last (the torus, layer 2) comes first; its triangles are the faces written.
  std::vector<DxfEntity> torus;
  for (const DxfEntity& e : faces)
    if (e.Value(8) == "2") torus.push_back(e);
  // The torus is closed both ways and has no caps, so every face on layer 2 is a triangle of its
  // lattice.
  ASSERT_EQ(meshes[0]->faceCount, int(torus.size()));
  // The tolerance is 0 because both sides come from the same decimals in the file, not from the
  // surface itself.
  for (size_t f = 0; f < torus.size(); ++f)
    for (int k = 0; k < 3; ++k)
      ASSERT_TRUE(Near(meshes[0]->points[meshes[0]->faceIndices[3 * f + size_t(k)]], Corner(torus[f], k), 0)) << f;
  // The mesh's fans, within the 0.0005 of three decimals.
  ASSERT_EQ(meshes[1]->faceCount, 2);
  const int fans[6] = {0, 1, 2, 0, 2, 3};
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(Near(meshes[1]->points[meshes[1]->faceIndices[i]], p[size_t(fans[i])])) << i;
  model.NewModel();
  // The camera and the model are locals of this test, so the global must let go of them before
  // they are destroyed.
  SetCurrentCamera(nullptr);
  ResetObjectList();
  ResetDxfReaderState();
}

TEST_F(DxfWriterTest, AFailedWriteKeepsTheEarlierFile) {
  Add(NewBowl());
  const std::string path = dir + "/kept.dxf";
  WriteWholeFile(path, "earlier");
  for (auto writer : {WriteDxf3DFace, WriteDxfPolyline}) {
    // The bowl gives 120 faces with 12 coordinates of at least 8 characters each, over 11,000
    // bytes for the 3DFace writer, so the limit of 4096 is hit in the middle of writing.
    EXPECT_EQ(WithFileSizeLimit(4096, [&] { return writer(head, path); }), 0);
    EXPECT_EQ(ReadWholeFile(path), "earlier");
  }
  EXPECT_EQ(WriteDxfCurves(head, dir + "/no/such/folder/out.dxf"), 0);
  int leftovers = 0;
  // Counts every entry except the kept file, so a partly written or temporary file left in the
  // directory fails the test.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) leftovers += entry.path().filename() != "kept.dxf";
  EXPECT_EQ(leftovers, 0);
}

}  // namespace

namespace {

TEST(DxfFixedThree, GivesWhatPrintfGives) {
  // The chosen values sit near halves of the third decimal, where rounding is decided, or are
  // signed zeros, very large, very small or not finite. Minus zero must keep its sign: printf
  // gives "  -0.000".
  std::vector<double> values = {0, -0.0, 0.0005, -0.0005, 0.0015, 0.0025, 1.2345, -1.2345, 999.9995, 1e9, -1e9 + 0.5,
                                123456789.0125, 3.4e38, -3.4e38, 1e-30, -1e-30, NAN, INFINITY, -INFINITY};
  uint64_t state = 88172645463325252ull;
  for (int i = 0; i < 200000; ++i) {
    // A xorshift generator with a fixed start, so each run tests the same values and a failure can
    // be repeated. The start must not be 0, since the state would then stay 0.
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    float f;
    const uint32_t bits = static_cast<uint32_t>(state);
    // Copying raw bits reaches floats of every size, including subnormal ones, infinities and NaN.
    std::memcpy(&f, &bits, sizeof f);
    values.push_back(f);
    // The remainder minus 10000000 gives whole thousandths from -10000 to 10000, and adding 0.0005
    // moves each close to a rounding boundary. The cast to a signed type comes before the
    // subtraction, so that negative values can arise.
    values.push_back(static_cast<float>(static_cast<int64_t>(state % 20000001) - 10000000) / 1000.0f + 0.0005f);
  }
  for (double v : values) {
    // The longest text, a float near 3.4e38 with its sign, has 39 digits before the point and
    // takes 44 characters, so 64 leaves room.
    char ours[64], theirs[64];
    FormatFixed3(v, ours);
    std::snprintf(theirs, sizeof theirs, "%8.3f", v);
    ASSERT_STREQ(ours, theirs) << v;
  }
}

}  // namespace
