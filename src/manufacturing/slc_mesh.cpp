// SLC slices to a closed mesh through the triangle sinks.
#include "manufacturing/slc_mesh.h"

#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "exchange/facet_writer.h"
#include "kernel/triangulate.h"
#include "manufacturing/slc_file.h"
#include "platform/program_state.h"
#include "app/progress.h"

float g_capUpperLevel = 0.0f;
float g_capLowerLevel = 0.0f;

namespace {

void ResetSlcMeshState() { g_capUpperLevel = g_capLowerLevel = 0.0f; }

[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kRender, ResetSlcMeshState);

void WriteFacet(Vec3 a, Vec3 b, Vec3 c) {
  g_currentFacetWriter->WriteFacet(a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z);
}

// The vertices of a boundary as the mesh takes them: a vertex that is no finite number (a damaged
// file) is left out, and so is one within the STL writers' 0.0001 of the vertex kept before it, whose
// wall facets those writers would drop; the closing repeat of the first vertex goes the same way. The
// walls then close the ring from the last vertex to the first, and the caps take the same vertices, so
// every edge of a wall is an edge of a cap.
void KeptRingVertices(const SlcBoundary& b, std::vector<SlcVertex>& out) {
  out.clear();
  auto near = [](const SlcVertex& p, const SlcVertex& q) { return EqualVec3(Vec3(p.x, p.y, 0), Vec3(q.x, q.y, 0)); };
  for (const SlcVertex& v : b.vertices) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) continue;
    if (!out.empty() && near(v, out.back())) continue;
    out.push_back(v);
  }
  while (out.size() > 1 && near(out.back(), out.front())) out.pop_back();
}

// The triangles of one layer's cap, by point index, before they are written.
class CapTriangles {
 public:
  // Collects a triangle of the triangulator; corners that are the same point get the same index.
  void Add(Vec3 a, Vec3 b, Vec3 c) { triangles_.push_back({Index(a), Index(b), Index(c)}); }

  // A triangle whose corners lie on one line (the triangulator's ear at nearly collinear boundary
  // points) is a facet the STL writers drop, and its longest edge, which its neighbour shares, would be
  // left without a partner: such a triangle and the neighbour across that edge are turned into the two
  // triangles of the other diagonal of their quadrilateral, which both have area.
  void RemoveSlivers() {
    edges_.clear();
    for (size_t t = 0; t < triangles_.size(); ++t)
      for (int k = 0; k < 3; ++k) AddEdge(triangles_[t][k], triangles_[t][(k + 1) % 3], static_cast<int32_t>(t));
    // A sliver whose neighbour is a sliver too (a run of nearly collinear points) cannot turn until
    // the neighbour has: every turn queues the triangles around the two it made. Each turn makes a
    // sliver's longest edge into a shorter one; the bound only matters for input that is not a valid
    // region.
    std::vector<int32_t> queue;
    std::vector<bool> queued(triangles_.size(), false);
    auto push = [&](int32_t t) {
      if (t < 0 || queued[static_cast<size_t>(t)] || !Sliver(triangles_[static_cast<size_t>(t)])) return;
      queued[static_cast<size_t>(t)] = true;
      queue.push_back(t);
    };
    for (size_t t = triangles_.size(); t-- > 0;) push(static_cast<int32_t>(t));
    int64_t turnsLeft = 8 * static_cast<int64_t>(triangles_.size()) + 64;
    while (!queue.empty() && turnsLeft > 0) {
      const int32_t t = queue.back();
      queue.pop_back();
      queued[static_cast<size_t>(t)] = false;
      if (!Sliver(triangles_[static_cast<size_t>(t)])) continue;
      const int32_t n = Turn(t);
      if (n < 0) continue;
      --turnsLeft;
      for (int32_t changed : {t, n}) {
        const Triangle c = triangles_[static_cast<size_t>(changed)];
        push(changed);
        for (int k = 0; k < 3; ++k) push(EdgeOwner(c[(k + 1) % 3], c[k]));
      }
    }
  }

  void Write() const {
    for (const auto& t : triangles_) WriteCapTriangle(points_[t[0]], points_[t[1]], points_[t[2]]);
  }

 private:
  using Triangle = std::array<int32_t, 3>;
  static constexpr int32_t kSharedEdge = -2;  // an edge that two triangles take in the same direction

  // The three coordinates' bits: the triangulator hands back the boundary points as they stand.
  struct PointKey {
    uint32_t bits[3];
    bool operator==(const PointKey& o) const { return std::memcmp(bits, o.bits, sizeof bits) == 0; }
  };
  struct PointKeyHash {
    size_t operator()(const PointKey& k) const {
      uint64_t h = 14695981039346656037ull;
      for (uint32_t b : k.bits) h = (h ^ b) * 1099511628211ull;
      return static_cast<size_t>(h);
    }
  };

  int32_t Index(Vec3 p) {
    PointKey key;
    std::memcpy(&key.bits[0], &p.x, 4);
    std::memcpy(&key.bits[1], &p.y, 4);
    std::memcpy(&key.bits[2], &p.z, 4);
    auto [it, added] = pointIndex_.try_emplace(key, static_cast<int32_t>(points_.size()));
    if (added) points_.push_back(p);
    return it->second;
  }

  static uint64_t EdgeKey(int32_t a, int32_t b) { return static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32 | static_cast<uint32_t>(b); }

  void AddEdge(int32_t a, int32_t b, int32_t t) {
    auto [it, added] = edges_.try_emplace(EdgeKey(a, b), t);
    if (!added) it->second = kSharedEdge;
  }
  void RemoveEdge(int32_t a, int32_t b) { edges_.erase(EdgeKey(a, b)); }
  int32_t EdgeOwner(int32_t a, int32_t b) const {
    const auto it = edges_.find(EdgeKey(a, b));
    return it == edges_.end() ? -1 : it->second;
  }

  // Whether an STL writer drops the triangle at either level (the upper facet starts at the first
  // corner, the lower one at the second).
  bool Sliver(const Triangle& t) const {
    const Vec3 &a = points_[t[0]], &b = points_[t[1]], &c = points_[t[2]];
    return !StlWritersKeepFacet(a, b, c) || !StlWritersKeepFacet(b, a, c);
  }

  static double Length2(Vec3 a, Vec3 b) {
    const double x = static_cast<double>(a.x) - b.x, y = static_cast<double>(a.y) - b.y, z = static_cast<double>(a.z) - b.z;
    return x * x + y * y + z * z;
  }
  // (b - a) x (c - a) . n in double.
  static double Orientation(Vec3 a, Vec3 b, Vec3 c, const double n[3]) {
    const double ux = static_cast<double>(b.x) - a.x, uy = static_cast<double>(b.y) - a.y, uz = static_cast<double>(b.z) - a.z;
    const double vx = static_cast<double>(c.x) - a.x, vy = static_cast<double>(c.y) - a.y, vz = static_cast<double>(c.z) - a.z;
    return (uy * vz - uz * vy) * n[0] + (uz * vx - ux * vz) * n[1] + (ux * vy - uy * vx) * n[2];
  }

  // Turns the diagonal of the sliver t's longest edge; the neighbour's index, or -1 when the edge is
  // a boundary edge or the turn would fold the triangles over.
  int32_t Turn(int32_t t) {
    Triangle& s = triangles_[static_cast<size_t>(t)];
    int longest = 0;
    double best = -1;
    for (int k = 0; k < 3; ++k) {
      const double l = Length2(points_[s[k]], points_[s[(k + 1) % 3]]);
      if (l > best) best = l, longest = k;
    }
    const int32_t u = s[longest], v = s[(longest + 1) % 3], w = s[(longest + 2) % 3];
    const int32_t n = EdgeOwner(v, u);
    if (n < 0 || n == t || EdgeOwner(u, v) != t) return -1;
    Triangle& m = triangles_[static_cast<size_t>(n)];
    int32_t d = -1;
    for (int32_t corner : m)
      if (corner != u && corner != v) d = corner;
    if (d < 0 || d == w || EdgeOwner(d, w) != -1 || EdgeOwner(w, d) != -1) return -1;
    // The neighbour (v, u, d) has area; both new triangles must face its way.
    const Vec3 &pu = points_[u], &pv = points_[v], &pw = points_[w], &pd = points_[d];
    const double ax = static_cast<double>(pu.x) - pv.x, ay = static_cast<double>(pu.y) - pv.y, az = static_cast<double>(pu.z) - pv.z;
    const double bx = static_cast<double>(pd.x) - pv.x, by = static_cast<double>(pd.y) - pv.y, bz = static_cast<double>(pd.z) - pv.z;
    const double normal[3] = {ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx};
    if (!(Orientation(pu, pd, pw, normal) > 0) || !(Orientation(pd, pv, pw, normal) > 0)) return -1;
    for (int k = 0; k < 3; ++k) {
      RemoveEdge(s[k], s[(k + 1) % 3]);
      RemoveEdge(m[k], m[(k + 1) % 3]);
    }
    s = {u, d, w};
    m = {d, v, w};
    for (int k = 0; k < 3; ++k) {
      AddEdge(s[k], s[(k + 1) % 3], t);
      AddEdge(m[k], m[(k + 1) % 3], n);
    }
    return n;
  }

  std::vector<Vec3> points_;
  std::vector<Triangle> triangles_;
  std::unordered_map<PointKey, int32_t, PointKeyHash> pointIndex_;
  std::unordered_map<uint64_t, int32_t> edges_;
};

}  // namespace

void WriteCapTriangle(Vec3 q1, Vec3 q2, Vec3 q3) {
  const float up = g_capUpperLevel, low = g_capLowerLevel;
  WriteFacet(Vec3(q1.x, q1.y, up), Vec3(q2.x, q2.y, up), Vec3(q3.x, q3.y, up));
  WriteFacet(Vec3(q2.x, q2.y, low), Vec3(q1.x, q1.y, low), Vec3(q3.x, q3.y, low));
}

Vec3 SlcPointToModel(float x, float y, float h, int axis) {
  if (axis == 1) return Vec3(-h, y, x);
  if (axis == 2) return Vec3(x, -h, y);
  return Vec3(x, y, h);
}

int32_t ConvertSlcBytesToMesh(const uint8_t* data, size_t size, int caps, int axis) {
  SlcReader reader(data, size);
  std::string header;
  std::vector<SlcSamplingEntry> table;
  if (!reader.ReadHeader(header) || !reader.ReadSamplingTable(table) || table.empty()) return 0;
  const float t = table.back().thickness;
  std::vector<SlcLayer> layers;
  for (SlcLayer layer; reader.ReadLayer(layer);) layers.push_back(std::move(layer));
  CProgress progress(static_cast<int>(layers.size()), 10127, 1);
  float upper = 0.0f;
  std::vector<std::vector<Vec3>> cap;
  std::vector<int32_t> counts;
  std::vector<const Vec3*> pointers;
  std::vector<SlcVertex> ring;
  int32_t done = 0;
  for (size_t k = 0; k < layers.size(); ++k) {
    const SlcLayer& layer = layers[k];
    const float lower = k == 0 ? layer.z : upper;
    upper = layer.z + t;
    cap.clear();
    for (const SlcBoundary& b : layer.boundaries) {
      KeptRingVertices(b, ring);
      if (ring.empty()) continue;
      if (caps != 0) cap.emplace_back();
      for (size_t v = 0; v < ring.size(); ++v) {
        const SlcVertex& from = ring[v];
        const SlcVertex& to = ring[(v + 1) % ring.size()];
        const Vec3 p = SlcPointToModel(from.x, from.y, lower, axis);
        if (caps != 0) cap.back().push_back(p);
        if (ring.size() < 2) break;
        const Vec3 pUp = SlcPointToModel(from.x, from.y, upper, axis);
        const Vec3 q = SlcPointToModel(to.x, to.y, lower, axis);
        const Vec3 qUp = SlcPointToModel(to.x, to.y, upper, axis);
        WriteFacet(p, q, pUp);
        WriteFacet(q, qUp, pUp);
      }
    }
    if (caps != 0 && !cap.empty()) {
      g_capUpperLevel = upper;
      g_capLowerLevel = lower;
      counts.clear();
      pointers.clear();
      for (const std::vector<Vec3>& r : cap) {
        counts.push_back(static_cast<int32_t>(r.size()));
        pointers.push_back(r.data());
      }
      CapTriangles triangles;
      TriangulatePolygons(static_cast<int32_t>(cap.size()), counts.data(), pointers.data(),
                          [&triangles](float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3,
                                       float z3) {
                            triangles.Add(Vec3(x1, y1, z1), Vec3(x2, y2, z2), Vec3(x3, y3, z3));
                          });
      triangles.RemoveSlivers();
      triangles.Write();
    }
    ++done;
    if (progress.Step()) break;
  }
  return done;
}

bool ConvertSlcToMesh(const std::string& slcPath, const std::string& outputPath, int formatIndex, int caps, int axis) {
  g_currentFacetWriter = FacetWriterForFormat(formatIndex);
  if (g_currentFacetWriter == nullptr) g_currentFacetWriter = FacetWriterForFormat(1);
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(slcPath, bytes)) return false;
  if (!OpenFacetFile(outputPath)) return false;
  g_currentFacetWriter->WriteHeader();
  ConvertSlcBytesToMesh(bytes.data(), bytes.size(), caps, axis);
  g_currentFacetWriter->WriteTrailer();
  return CloseFacetFile();
}
