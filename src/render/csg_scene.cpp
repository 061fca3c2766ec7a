// Plain CSG scenes of triangle meshes: generators, span-CSG tree, scan and file dump.
#include "render/csg_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "model/facet_object.h"
#include "render/render_primitives.h"

namespace {

// Generators append triangles to plain vectors, which become leaves in a flat node list where
// operator nodes refer to their children by index. MakeRingScene assembles such a scene, tilts it
// and fits the view last, because the fit measures the points as they then stand. For scanning,
// BuildSceneTree turns the indices into linked span-CSG nodes with vertices already in raster
// space, and ScanTree walks them row by row. ScanScene wraps both, setting the global shading mode
// and window first and releasing the tree afterwards. WriteSceneFiles instead dumps the leaves in
// model units together with the view matrix and the tree.
constexpr float kPi = 3.14159265358979f;

// The quad is split along a-c and both halves keep the turn a, b, c, d, so corners given
// counterclockwise as seen from outside yield outward normals.
void AddQuad(std::vector<SceneTriangle>& out, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
  out.push_back({{a, b, c}});
  out.push_back({{a, c, d}});
}

Vec3 Combine(Vec3 base, Vec3 u, float su, Vec3 v, float sv, Vec3 w, float sw) {
  return Vec3(base.x + u.x * su + v.x * sv + w.x * sw, base.y + u.y * su + v.y * sv + w.y * sw,
              base.z + u.z * su + v.z * sv + w.z * sw);
}

// Two unit vectors u, v with u x v = axis.
void Frame(Vec3 axis, Vec3& u, Vec3& v) {
  // An axis close to x would make the cross product with x nearly vanish, so y takes over from 0.9
  // on. For axis (0, 0, 1) the result is u = (0, -1, 0) and v = (1, 0, 0), whose cross product is
  // the axis again.
  const Vec3 helper = std::fabs(axis.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
  u = CrossVec3(helper, axis).Normalized();
  v = CrossVec3(axis, u).Normalized();
}

}  // namespace

// The returned index is the node's lasting handle: nodes are only appended, and an index survives
// the reallocation of the vector, which a pointer would not.
int CsgScene::AddLeaf(std::vector<SceneTriangle> triangles) {
  Node node;
  node.op = kCsgLeaf;
  node.triangles = std::move(triangles);
  nodes.push_back(std::move(node));
  return static_cast<int>(nodes.size()) - 1;
}

// Child indices are not checked here, and BuildNode and WriteTree follow them without a bounds
// test. Order matters for a difference, where the first child is the one being cut.
int CsgScene::AddNode(uint8_t op, std::vector<int> children) {
  Node node;
  node.op = op;
  node.children = std::move(children);
  nodes.push_back(std::move(node));
  return static_cast<int>(nodes.size()) - 1;
}

// Sums over the whole node list, so leaves that the root does not reach count as well. The ring
// scene gives 768 + 12 * 96 + 12 * 48 = 2496.
int64_t CsgScene::TriangleCount() const {
  int64_t count = 0;
  for (const Node& n : nodes) count += static_cast<int64_t>(n.triangles.size());
  return count;
}

// Needs lo below hi in each coordinate; swapping a single one mirrors the box and turns its
// normals inwards.
void AddBox(std::vector<SceneTriangle>& out, Vec3 lo, Vec3 hi) {
  // Corners 0 to 3 go round the lower face counterclockwise as seen from above, and 4 to 7 lie
  // directly over them.
  const Vec3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                     {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
  AddQuad(out, p[0], p[3], p[2], p[1]);  // -z
  AddQuad(out, p[4], p[5], p[6], p[7]);  // +z
  AddQuad(out, p[0], p[1], p[5], p[4]);  // -y
  AddQuad(out, p[2], p[3], p[7], p[6]);  // +y
  AddQuad(out, p[0], p[4], p[7], p[3]);  // -x
  AddQuad(out, p[1], p[2], p[6], p[5]);  // +x
}

void AddSphere(std::vector<SceneTriangle>& out, Vec3 centre, float radius, int segments, int rings) {
  auto point = [&](int i, int j) {
    const float theta = kPi * static_cast<float>(i) / static_cast<float>(rings);
    // The modulo brings the last column back to angle 0 exactly, so the seam reuses identical
    // coordinates instead of ones that differ by rounding.
    const float phi = 2.0f * kPi * static_cast<float>(j % segments) / static_cast<float>(segments);
    // The poles are returned directly because the sine of a rounded pi is not quite zero, which
    // would give each segment a slightly different pole.
    if (i == 0) return Vec3(centre.x, centre.y, centre.z + radius);
    if (i == rings) return Vec3(centre.x, centre.y, centre.z - radius);
    return Vec3(centre.x + radius * std::sin(theta) * std::cos(phi),
                centre.y + radius * std::sin(theta) * std::sin(phi), centre.z + radius * std::cos(theta));
  };
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < segments; ++j) {
      const Vec3 p00 = point(i, j), p10 = point(i + 1, j), p11 = point(i + 1, j + 1), p01 = point(i, j + 1);
      // At the poles two corners of the cell coincide, so the triangle without area is left out.
      // That leaves 2 * segments * (rings - 1) triangles, for example 16 for 4 segments and 3
      // rings.
      if (i != rings - 1) out.push_back({{p00, p10, p11}});
      if (i != 0) out.push_back({{p00, p11, p01}});
    }
}

// The axis must have unit length, since length is multiplied by it unscaled. Each segment adds two
// wall triangles and one per end cap, so 24 segments make 96.
void AddCylinder(std::vector<SceneTriangle>& out, Vec3 base, Vec3 axis, float radius, float length, int segments) {
  Vec3 u, v;
  Frame(axis, u, v);
  const Vec3 top = Combine(base, axis, length, u, 0, v, 0);
  for (int j = 0; j < segments; ++j) {
    const float a0 = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(segments);
    const float a1 = 2.0f * kPi * static_cast<float>((j + 1) % segments) / static_cast<float>(segments);
    const Vec3 b0 = Combine(base, u, radius * std::cos(a0), v, radius * std::sin(a0), axis, 0);
    const Vec3 b1 = Combine(base, u, radius * std::cos(a1), v, radius * std::sin(a1), axis, 0);
    const Vec3 t0 = Combine(b0, axis, length, u, 0, v, 0);
    const Vec3 t1 = Combine(b1, axis, length, u, 0, v, 0);
    AddQuad(out, b0, b1, t1, t0);
    out.push_back({{top, t0, t1}});
    // The bottom fan runs b1 to b0, against the top fan, so that its normals point away from the
    // solid along the negative axis.
    out.push_back({{base, b1, b0}});
  }
}

void AddRingBand(std::vector<SceneTriangle>& out, float innerRadius, float outerRadius, float z0, float z1,
                 int segments) {
  for (int j = 0; j < segments; ++j) {
    const float a0 = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(segments);
    // Wrapping the index closes the ring on the exact starting points. Four quads per segment make
    // 8 triangles, or 768 for 96 segments.
    const float a1 = 2.0f * kPi * static_cast<float>((j + 1) % segments) / static_cast<float>(segments);
    const float c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
    const Vec3 o0b(outerRadius * c0, outerRadius * s0, z0), o1b(outerRadius * c1, outerRadius * s1, z0);
    const Vec3 o0t(outerRadius * c0, outerRadius * s0, z1), o1t(outerRadius * c1, outerRadius * s1, z1);
    const Vec3 i0b(innerRadius * c0, innerRadius * s0, z0), i1b(innerRadius * c1, innerRadius * s1, z0);
    const Vec3 i0t(innerRadius * c0, innerRadius * s0, z1), i1t(innerRadius * c1, innerRadius * s1, z1);
    AddQuad(out, o0b, o1b, o1t, o0t);  // outer wall
    AddQuad(out, i0b, i0t, i1t, i1b);  // inner wall, facing the axis
    AddQuad(out, o0t, o1t, i1t, i0t);  // top
    AddQuad(out, o0b, i0b, i1b, o1b);  // bottom
  }
}

// Both cones share the rim points g0 and g1, so the mesh closes without a separate face between
// them; 24 segments give 48 triangles.
void AddRoundStone(std::vector<SceneTriangle>& out, Vec3 centre, Vec3 axis, float radius, int segments) {
  Vec3 u, v;
  Frame(axis, u, v);
  const Vec3 crown = Combine(centre, axis, 0.45f * radius, u, 0, v, 0);
  const Vec3 culet = Combine(centre, axis, -0.85f * radius, u, 0, v, 0);
  for (int j = 0; j < segments; ++j) {
    const float a0 = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(segments);
    const float a1 = 2.0f * kPi * static_cast<float>((j + 1) % segments) / static_cast<float>(segments);
    const Vec3 g0 = Combine(centre, u, radius * std::cos(a0), v, radius * std::sin(a0), axis, 0);
    const Vec3 g1 = Combine(centre, u, radius * std::cos(a1), v, radius * std::sin(a1), axis, 0);
    out.push_back({{crown, g0, g1}});
    out.push_back({{culet, g1, g0}});
  }
}

Matrix4 FitViewMatrix(Vec3 lo, Vec3 hi, int width, int height) {
  const float margin = 2.0f;
  // The 1e-6 floor keeps a flat or empty extent from dividing by zero or a negative number. Width
  // and height must exceed twice the margin for the scale to be positive.
  const float sx = (static_cast<float>(width) - 2 * margin) / std::max(hi.x - lo.x, 1e-6f);
  const float sy = (static_cast<float>(height) - 2 * margin) / std::max(hi.y - lo.y, 1e-6f);
  // The smaller scale fits both directions. A box 20 wide and 20 high in a 104 x 104 raster gets
  // 100 / 20 = 5, leaving 2 pixels free on each side before the offset below.
  const float s = std::min(sx, sy);
  const float cx = 0.5f * (lo.x + hi.x), cy = 0.5f * (lo.y + hi.y);
  Matrix4 m;
  m[0] = s;
  // Negative because rows grow downwards; this is also why the row translation adds cy * s. A
  // point at y = cy lands on row height / 2 + 0.271.
  m[5] = -s;
  m[10] = s;
  // Centres land a little off the pixel grid so that symmetric scenes do not put edges on centres.
  m[12] = 0.5f * static_cast<float>(width) - cx * s + 0.137f;
  m[13] = 0.5f * static_cast<float>(height) + cy * s + 0.271f;
  m[14] = 0.0f;
  m[15] = 1.0f;
  return m;
}

Matrix4 RotationAboutX(float degrees) {
  const float a = degrees * kPi / 180.0f;
  Matrix4 m = kIdentityMatrix;
  // Laid out for row vectors: y becomes y * cos - z * sin and z becomes y * sin + z * cos, so 90
  // degrees takes (0, 1, 0) to (0, 0, 1).
  m[5] = std::cos(a);
  m[6] = std::sin(a);
  m[9] = -std::sin(a);
  m[10] = std::cos(a);
  return m;
}

// Changes the points in place, so repeated calls accumulate. The view is not touched and has to be
// fitted again afterwards.
void TransformScene(CsgScene& scene, const Matrix4& m) {
  for (CsgScene::Node& n : scene.nodes)
    for (SceneTriangle& t : n.triangles)
      for (Vec3& p : t.p) p = TransformPoint(p, m);
}

void FitSceneView(CsgScene& scene, int width, int height) {
  // The bounds start inverted so that the first point replaces both. Depth is gathered too, but
  // FitViewMatrix fits only x and y.
  Vec3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
  for (const CsgScene::Node& n : scene.nodes)
    for (const SceneTriangle& t : n.triangles)
      for (const Vec3& p : t.p) {
        lo = Vec3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = Vec3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
      }
  scene.width = width;
  scene.height = height;
  scene.view = FitViewMatrix(lo, hi, width, height);
}

CsgScene MakeRingScene(int width, int height) {
  CsgScene s;
  std::vector<SceneTriangle> band;
  AddRingBand(band, 8.5f, 10.0f, -1.5f, 1.5f, 96);
  const int bandLeaf = s.AddLeaf(band);
  std::vector<int> holes, stones;
  for (int k = 0; k < 12; ++k) {
    const float a = 2.0f * kPi * static_cast<float>(k) / 12.0f;
    const Vec3 radial(std::cos(a), std::sin(a), 0);
    std::vector<SceneTriangle> hole, stone;
    // The cutter runs from radius 7.5 to 11.5, past both band walls at 8.5 and 10, so the hole
    // goes right through and no cutter face coincides with a wall.
    AddCylinder(hole, Vec3(7.5f * radial.x, 7.5f * radial.y, 0), radial, 0.8f, 4.0f, 24);
    AddRoundStone(stone, Vec3(10.25f * radial.x, 10.25f * radial.y, 0), radial, 1.05f, 24);
    // Hole and stone are added alternately, which gives the documented leaf numbering; the
    // operators follow as nodes 25 to 28, the root being 28.
    holes.push_back(s.AddLeaf(hole));
    stones.push_back(s.AddLeaf(stone));
  }
  const int cuts = s.AddNode(kCsgUnion, holes);
  const int body = s.AddNode(kCsgDifference, {bandLeaf, cuts});
  std::vector<int> top = {s.AddNode(kCsgUnion, {body})};
  top.insert(top.end(), stones.begin(), stones.end());
  s.root = s.AddNode(kCsgUnion, top);
  TransformScene(s, RotationAboutX(55.0f));
  FitSceneView(s, width, height);
  return s;
}

namespace {

// Makes new objects on each visit, so an index listed under two parents is built twice; one object
// could not sit in two sibling chains through its single next link. The indices must not form a
// cycle, or the recursion would not end.
CCsgNode* BuildNode(const CsgScene& scene, int index) {
  const CsgScene::Node& node = scene.nodes[static_cast<size_t>(index)];
  if (node.op == kCsgLeaf) {
    CPolygonPrim* prim = new CPolygonPrim;
    VertexNode* list = nullptr;
    // AppendTriangle takes no list argument and works through this global cell, so it has to point
    // at the local list before the first call. It is cleared again below because the local goes
    // out of scope.
    g_vertexAppendCell = &list;
    for (const SceneTriangle& t : node.triangles) {
      const Vec3 a = TransformPoint(t.p[0], scene.view);
      const Vec3 b = TransformPoint(t.p[1], scene.view);
      const Vec3 c = TransformPoint(t.p[2], scene.view);
      AppendTriangle(a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z);
    }
    *g_vertexAppendCell = nullptr;
    g_vertexAppendCell = nullptr;
    prim->SetTriangles(list);
    return prim;
  }
  CCsgNode* head = nullptr;
  // The cell is the place where the next link belongs, first head and then each child's next, so
  // siblings keep the order of the index list.
  CCsgNode** cell = &head;
  for (int child : node.children) {
    CCsgNode* built = BuildNode(scene, child);
    *cell = built;
    cell = &built->next;
  }
  *cell = nullptr;
  return new CCsgNode(node.op, head);
}

void PutU32(std::ofstream& out, uint32_t value) {
  // Shifting fixes the order at lowest byte first whatever the machine uses: 768 is written as 00
  // 03 00 00.
  const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                  static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
  out.write(reinterpret_cast<const char*>(bytes), 4);
}

void PutFloat(std::ofstream& out, float value) {
  uint32_t bits;
  // Copying the bytes reads the bit pattern without breaking the aliasing rules; 1.0f becomes
  // 0x3F800000.
  std::memcpy(&bits, &value, 4);
  PutU32(out, bits);
}

// A binary STL has an 80-byte header, a 4-byte count and 50 bytes per triangle, so a box of 12
// triangles takes 684 bytes.
bool WriteStl(const std::vector<SceneTriangle>& triangles, const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  char header[80] = {};
  std::snprintf(header, sizeof header, "Orvanite span-CSG scene leaf");
  out.write(header, 80);
  PutU32(out, static_cast<uint32_t>(triangles.size()));
  for (const SceneTriangle& t : triangles) {
    // The normal is derived from the winding, so the stored normal and the corner order agree.
    const Vec3 n = CrossVec3(SubtractVec3(t.p[1], t.p[0]), SubtractVec3(t.p[2], t.p[0])).Normalized();
    PutFloat(out, n.x);
    PutFloat(out, n.y);
    PutFloat(out, n.z);
    for (const Vec3& p : t.p) {
      PutFloat(out, p.x);
      PutFloat(out, p.y);
      PutFloat(out, p.z);
    }
    const char attribute[2] = {0, 0};
    out.write(attribute, 2);
  }
  return static_cast<bool>(out);
}

const char* OpName(uint8_t op) {
  switch (op) {
    case kCsgIntersection:
      return "intersection";
    case kCsgDifference:
      return "difference";
    default:
      return "union";
  }
}

// Writes a node before its children, two spaces deeper per level. leafNumbers is indexed by node,
// not by leaf, and must cover the whole node list.
void WriteTree(const CsgScene& scene, int index, int indent, std::ofstream& out, std::vector<int>& leafNumbers) {
  const CsgScene::Node& node = scene.nodes[static_cast<size_t>(index)];
  out << std::string(static_cast<size_t>(indent) * 2, ' ');
  if (node.op == kCsgLeaf) {
    out << "leaf leaf_" << leafNumbers[static_cast<size_t>(index)] << ".stl\n";
    return;
  }
  out << OpName(node.op) << "\n";
  for (int child : node.children) WriteTree(scene, child, indent + 1, out, leafNumbers);
}

}  // namespace

CCsgNode* BuildSceneTree(const CsgScene& scene) {
  // Counted before the root test, so a scene without a root also needs its release; ScanScene
  // calls it even for a null tree.
  ++g_renderSceneCount;
  if (scene.root < 0) return nullptr;
  return BuildNode(scene, scene.root);
}

int64_t ScanTree(CCsgNode* root, int width, int height, const PixelVisitor& visit) {
  int64_t crossings = 0;
  for (int y = 0; y < height; ++y) {
    // Rows are taken in rising order, and the advance comes before any pixel of the row is asked
    // for.
    if (root != nullptr && y >= root->firstRow) CCsgNode::AdvanceScanline(root, y);
    if (root == nullptr) continue;
    for (int x = std::max(0, root->xMin); x < width; ++x) {
      DepthCrossing* list = CCsgNode::PixelSpans(root, x);
      for (const DepthCrossing* c = list; c != nullptr; c = c->next) ++crossings;
      // The list is valid only during the call, as it is given back right after. An empty function
      // is skipped because calling it would throw.
      if (visit) visit(x, y, list);
      GiveBackCrossings(list);
    }
  }
  return crossings;
}

int64_t ScanScene(const CsgScene& scene, const PixelVisitor& visit) {
  // Mode and window are globals that must be set before the tree is built, and they keep these
  // values after the return. For 640 x 480 the window is {479, 0, 639, 0}.
  g_spanShadingMode = 2;
  g_rasterWindow = {scene.height - 1, 0, scene.width - 1, 0};
  CCsgNode* root = BuildSceneTree(scene);
  const int64_t crossings = ScanTree(root, scene.width, scene.height, visit);
  ReleaseRenderScene(root);
  return crossings;
}

CFacetObject* NewFacetObject(const std::vector<SceneTriangle>& triangles) {
  auto* facet = new CFacetObject;
  const size_t n = triangles.size() * 3;
  std::vector<Vec3> points(n);
  int32_t* sizes = new int32_t[triangles.size()];
  int32_t* indices = new int32_t[n];
  for (size_t t = 0; t < triangles.size(); ++t) {
    sizes[t] = 3;
    for (size_t k = 0; k < 3; ++k) {
      points[t * 3 + k] = triangles[t].p[k];
      // No corners are shared, so the index is simply the running position: corner 1 of triangle 2
      // is point 7.
      indices[t * 3 + k] = static_cast<int32_t>(t * 3 + k);
    }
  }
  facet->SetPoints(static_cast<int64_t>(n), points.data());
  facet->SetFaces(static_cast<int>(triangles.size()), sizes, indices);
  return facet;
}

bool WriteSceneFiles(const CsgScene& scene, const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return false;
  // Operators keep -1 and leaves are numbered in node order, so leaf, union, leaf gives 0, -1, 1.
  // WriteTree uses the same numbers to name the files.
  std::vector<int> leafNumbers(scene.nodes.size(), -1);
  int leaves = 0;
  for (size_t k = 0; k < scene.nodes.size(); ++k) {
    if (scene.nodes[k].op != kCsgLeaf) continue;
    leafNumbers[k] = leaves;
    if (!WriteStl(scene.nodes[k].triangles, folder + "/leaf_" + std::to_string(leaves) + ".stl")) return false;
    ++leaves;
  }
  std::ofstream out(folder + "/tree.txt", std::ios::trunc);
  if (!out) return false;
  out << "# span-CSG scene: leaves are binary STL files in model units.\n"
         "# raster: width height. view: 16 numbers row by row; a model point (x, y, z, 1) as a row vector\n"
         "# times this matrix gives (column, row, depth), rows growing downwards, larger depth nearer.\n"
         "# A pixel is covered where a face's projection contains the pixel centre (integer coordinates).\n";
  out << "raster " << scene.width << " " << scene.height << "\n";
  out << "view";
  char number[32];
  for (int k = 0; k < 16; ++k) {
    // Nine significant digits are enough to restore a float exactly when the text is read back.
    std::snprintf(number, sizeof number, " %.9g", static_cast<double>(scene.view[k]));
    out << number;
  }
  out << "\ntree\n";
  if (scene.root >= 0) WriteTree(scene, scene.root, 0, out, leafNumbers);
  return static_cast<bool>(out);
}
