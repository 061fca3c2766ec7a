// The tessellations the views keep per surface between frames: the normal wire frame's iso-curves,
// the mesh wire frame's lattice (and what its lines painted in the last few views) and the Fast
// Shading frame's lit quad mesh (and a drag's coarser one). Each remembers the padded grid and levels
// it was made from and is made again whenever they differ from what the surface gives now (compared
// bit for bit), so a kept tessellation is always the one a fresh frame would make. All kept
// tessellations together hold at most kMostKeptTessellationBytes; past that a surface's tessellation
// is made for the one draw only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/vector_math.h"
#include "model/scene_object.h"
#include "view/draw_context.h"

// What a tessellation was made from.
struct LatticeSource {
  std::vector<Vec3> grid;
  int32_t nR = -1;
  int32_t nC = -1;
  int32_t uLevel = 0;
  int32_t vLevel = 0;
  int32_t sign = 0;

  bool Matches(const Vec3* g, int32_t r, int32_t c, int32_t u, int32_t v, int32_t s) const;
  void Assign(const Vec3* g, int32_t r, int32_t c, int32_t u, int32_t v, int32_t s);
};

// Room for the lattices of a dense design: 200 nets of 50 x 50 points at level 8 keep about 370 MB.
constexpr size_t kMostKeptTessellationBytes = size_t(512) << 20;
// What the kept tessellations hold now.
size_t KeptTessellationBytes();
// Tests: a lower limit (the start-up state puts kMostKeptTessellationBytes back).
void SetKeptTessellationLimitForTests(size_t bytes);
// The kept pictures of lattice lines (KeptLatticePictures) count against a limit of their own, so
// that the tessellations they spare the views from walking cannot crowd them out.
constexpr size_t kMostKeptPictureBytes = size_t(64) << 20;
size_t KeptPictureBytes();

// The bytes one kept tessellation (or picture) counts against its limit; given back when it goes.
class KeptBytes {
 public:
  enum Pool { kTessellations, kPictures };
  KeptBytes() = default;
  explicit KeptBytes(Pool pool) : pool_(pool) {}
  ~KeptBytes() { Release(); }
  KeptBytes(const KeptBytes&) = delete;
  KeptBytes& operator=(const KeptBytes&) = delete;
  // Counts `bytes` in place of what was counted; false (nothing counted) when that would pass the limit.
  bool Take(size_t bytes);
  void Release();

 private:
  size_t bytes_ = 0;
  Pool pool_ = kTessellations;
};

// The points of a lattice tessellated without derivatives (wire frames).
struct KeptLattice {
  LatticeSource source;
  std::unique_ptr<Vec3[]> points;
  int32_t rows = 0;
  int32_t cols = 0;
  KeptBytes held;
};

// A lit quad mesh: vertices, their unit normals and each quad as two triangles (vertices 0, 1, 3 and
// 1, 2, 3 of the quad), the triangles OpenGL makes of a quad.
struct KeptShadedMesh {
  LatticeSource source;
  std::vector<Vec3> points;
  std::vector<Vec3> normals;
  std::vector<uint32_t> triangles;
  KeptBytes held;
};

// Polylines one after the other: every polyline's points, and how many points each has.
struct PolylineList {
  std::vector<Vec3> points;
  std::vector<int32_t> counts;
  void Clear() {
    points.clear();
    counts.clear();
  }
  void Add(const Vec3* p, int32_t count) {
    points.insert(points.end(), p, p + count);
    counts.push_back(count);
  }
};

// What a normal wire frame's iso-curves were made from: the control net and the numbers that shape
// them (its size, end conditions and the two levels drawn).
struct IsoCurveSource {
  static constexpr int kShapeNumbers = 10;
  std::vector<Vec3> net;
  int32_t shape[kShapeNumbers] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  bool valid = false;

  bool Matches(const Vec3* p, size_t count, const int32_t (&numbers)[kShapeNumbers]) const;
  void Assign(const Vec3* p, size_t count, const int32_t (&numbers)[kShapeNumbers]);
};

struct KeptIsoCurves {
  IsoCurveSource source;
  PolylineList curves;
  KeptBytes held;
};

// A surface shows a normal wire frame at one of this many pairs of levels (fewer samples the smaller
// it is on screen); each pair is kept apart, so views of different zooms do not make each other's
// curves again.
constexpr int kIsoCurveLevelPairs = 4;

// The boxes of an object's control points under the last few matrices asked for (the model box and
// one screen box per view, for a few views), while its points stay the same; the copy of the points
// they are checked against counts against the kept-tessellation limit (past it nothing is kept).
class KeptScreenBoxes {
 public:
  // The box of the object's points under m (what ControlPointBoundingBox gives), kept or taken afresh.
  void BoxOf(const CPointListObject& object, const Matrix4& m, Vec3& min, Vec3& max);

 private:
  static constexpr int kMatrices = 6;
  struct Box {
    Matrix4 matrix;
    Vec3 min, max;
    bool valid = false;
  };
  std::vector<Vec3> points_;
  Box boxes_[kMatrices];
  int next_ = 0;
  KeptBytes held_;
};

// What the mesh wire frame's lines painted in the last few views (one picture per matrix and clip
// rectangle), while the control net and the numbers that shape its lattice (IsoCurveSource's: the
// net's size, its end conditions and the two levels) stay the same. A picture is made when the
// lattice was just tessellated for the draw (which costs far more), or else the second time the
// lines are drawn under the same matrix and clip rectangle, so that a view that moves every frame
// does not pay for pictures never painted again.
class KeptLatticePictures {
 public:
  // Forgets every picture (and every matrix seen) unless they were made from this net and these
  // numbers.
  void Check(const Vec3* net, size_t count, const int32_t (&shape)[IsoCurveSource::kShapeNumbers]);
  // Paints the picture of the present matrix and clip rectangle when one is kept (DrawLatticePicture).
  bool Draw() const;
  // The picture to draw the lattice's lines into (DrawLatticeLines) when the lattice was `made` for
  // this draw or the present matrix and clip rectangle were seen before, else null (and they are
  // remembered); Keep when it was made.
  LatticePicture* Slot(bool made);
  void Keep();

 private:
  static constexpr int kPictures = 6;
  struct Kept {
    LatticePicture picture;
    KeptBytes held{KeptBytes::kPictures};
  };
  struct Seen {
    Matrix4 matrix;
    PixelRect clip;
    bool valid = false;
  };
  IsoCurveSource source_;
  KeptBytes sourceHeld_{KeptBytes::kPictures};
  Kept pictures_[kPictures];
  int next_ = 0;
  Seen seen_[kPictures];
  int nextSeen_ = 0;
};

struct SurfaceDrawCache : ObjectDrawCache {
  KeptScreenBoxes boxes;
  KeptIsoCurves iso[kIsoCurveLevelPairs];
  KeptLattice wire;
  KeptLatticePictures wirePictures;
  KeptShadedMesh shaded;
  KeptShadedMesh coarseShaded;  // a drag's frames (view/opengl_shading.h)
};

// The object's surface cache, made on first use (an object's cache of another kind is replaced).
SurfaceDrawCache& SurfaceCacheOf(const CSceneObject& object);

// The lattice of a padded grid at the levels, from the cache when it was made from the same grid and
// levels, else tessellated (with the B-spline basis, no derivatives) and kept; *made (when given)
// tells which. What is returned holds until the next call.
const KeptLattice& WireLattice(KeptLattice& kept, const Vec3* grid, int32_t nR, int32_t nC, int32_t uLevel,
                               int32_t vLevel, bool* made = nullptr);
// The iso-curves `make` fills in for a control net of `count` points and its shaping numbers, from
// the cache when they were made from the same net and numbers, else made and kept. What is returned
// holds until the next call.
template <typename Make>
const PolylineList& IsoCurves(KeptIsoCurves& kept, const Vec3* net, size_t count,
                              const int32_t (&shape)[IsoCurveSource::kShapeNumbers], Make&& make);

// The lit mesh of a padded grid at the levels with the normal sign (normals du x dv for a positive
// sign, dv x du otherwise), likewise.
const KeptShadedMesh& ShadedMesh(KeptShadedMesh& kept, const Vec3* grid, int32_t nR, int32_t nC, int32_t uLevel,
                                 int32_t vLevel, int32_t sign);

// Keeps (or, past the limit, gives for this once) what was just made into kept.curves.
const PolylineList& KeepIsoCurves(KeptIsoCurves& kept, const Vec3* net, size_t count,
                                  const int32_t (&shape)[IsoCurveSource::kShapeNumbers]);

template <typename Make>
const PolylineList& IsoCurves(KeptIsoCurves& kept, const Vec3* net, size_t count,
                              const int32_t (&shape)[IsoCurveSource::kShapeNumbers], Make&& make) {
  if (kept.source.Matches(net, count, shape)) return kept.curves;
  kept.curves.Clear();
  make(kept.curves);
  return KeepIsoCurves(kept, net, count, shape);
}
