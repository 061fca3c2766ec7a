#include "exchange/weld_vertices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

// Searching every earlier unique point of a cell costs n^2 when one far point (common in scans) puts
// all the others into one cell. The candidates are found instead in buckets of 0.0002 per axis inside
// each cell: a point that matches lies in the point's own bucket or in the neighbour on the side the
// point is nearer to, so at most 8 buckets are looked at, and the newest match among them is the one
// the cell's newest-first search finds.

int64_t g_weldComparisons = 0;

namespace {

constexpr double kBucketsPerUnit = 5000.0;  // buckets of 0.0002: twice the matching distance
// From here on two different floats lie at least 0.00012 apart, so only equal coordinates match and
// a coordinate's own bits serve as its bucket.
constexpr float kExactMagnitude = 2048.0f;
// Points this near the middle of a bucket look at both neighbours, so rounding cannot miss one.
constexpr double kMiddleMargin = 1e-3;

bool IsFinitePoint(Vec3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The bucket of one coordinate and which neighbours may hold a match (bit 0 below, bit 1 above).
struct AxisBucket {
  int32_t key = 0;
  int neighbours = 0;
};

AxisBucket BucketOf(float c) {
  AxisBucket bucket;
  if (std::fabs(c) >= kExactMagnitude) {
    int32_t bits;
    std::memcpy(&bits, &c, sizeof bits);
    bucket.key = bits;  // at least 2^29 away from zero: never a small coordinate's key or neighbour
    return bucket;
  }
  const double scaled = static_cast<double>(c) * kBucketsPerUnit;
  const double lower = std::floor(scaled);
  const double fraction = scaled - lower;
  bucket.key = static_cast<int32_t>(lower);
  if (fraction < 0.5 + kMiddleMargin) bucket.neighbours |= 1;
  if (fraction > 0.5 - kMiddleMargin) bucket.neighbours |= 2;
  return bucket;
}

struct BucketKey {
  int32_t cell, x, y, z;
  bool operator==(const BucketKey& o) const { return cell == o.cell && x == o.x && y == o.y && z == o.z; }
};

uint64_t HashKey(const BucketKey& k) {
  uint64_t h = static_cast<uint32_t>(k.cell);
  h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(k.x);
  h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(k.y);
  h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(k.z);
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 32);
}

// Open addressing: each slot holds a bucket's key and its newest unique point (-1: empty slot).
class BucketTable {
 public:
  bool Init(int64_t expected) {
    int64_t capacity = 1024;
    while (capacity < expected * 2) capacity *= 2;
    return Allocate(capacity);
  }
  int32_t Head(const BucketKey& key) const {
    for (uint64_t i = HashKey(key) & mask_;; i = (i + 1) & mask_) {
      if (heads_[i] < 0) return -1;
      if (keys_[i] == key) return heads_[i];
    }
  }
  // Makes `unique` the newest point of the key's bucket; returns the previous newest (or -1), or -2
  // when the table could not grow.
  int32_t Push(const BucketKey& key, int32_t unique) {
    if ((used_ + 1) * 2 > static_cast<int64_t>(mask_ + 1) && !Grow()) return -2;
    uint64_t i = HashKey(key) & mask_;
    for (; heads_[i] >= 0; i = (i + 1) & mask_) {
      if (keys_[i] == key) {
        int32_t previous = heads_[i];
        heads_[i] = unique;
        return previous;
      }
    }
    keys_[i] = key;
    heads_[i] = unique;
    ++used_;
    return -1;
  }

 private:
  bool Allocate(int64_t capacity) {
    keys_.reset(new (std::nothrow) BucketKey[static_cast<size_t>(capacity)]);
    heads_.reset(new (std::nothrow) int32_t[static_cast<size_t>(capacity)]);
    if (!keys_ || !heads_) return false;
    std::fill(heads_.get(), heads_.get() + capacity, -1);
    mask_ = static_cast<uint64_t>(capacity - 1);
    used_ = 0;
    return true;
  }
  bool Grow() {
    std::unique_ptr<BucketKey[]> oldKeys = std::move(keys_);
    std::unique_ptr<int32_t[]> oldHeads = std::move(heads_);
    const uint64_t oldCapacity = mask_ + 1;
    if (!Allocate(static_cast<int64_t>(oldCapacity * 2))) return false;
    for (uint64_t i = 0; i < oldCapacity; ++i) {
      if (oldHeads[i] < 0) continue;
      uint64_t j = HashKey(oldKeys[i]) & mask_;
      while (heads_[j] >= 0) j = (j + 1) & mask_;
      keys_[j] = oldKeys[i];
      heads_[j] = oldHeads[i];
      ++used_;
    }
    return true;
  }

  std::unique_ptr<BucketKey[]> keys_;
  std::unique_ptr<int32_t[]> heads_;
  uint64_t mask_ = 0;
  int64_t used_ = 0;
};

}  // namespace

WeldGrid MakeWeldGrid(const Vec3* points, int32_t count) {
  float lo[3], hi[3];
  for (int a = 0; a < 3; ++a) {
    lo[a] = std::numeric_limits<float>::infinity();
    hi[a] = -std::numeric_limits<float>::infinity();
  }
  for (int32_t i = 0; i < count; ++i) {
    const float c[3] = {points[i].x, points[i].y, points[i].z};
    for (int a = 0; a < 3; ++a) {
      if (c[a] < lo[a]) lo[a] = c[a];
      if (c[a] > hi[a]) hi[a] = c[a];
    }
  }
  WeldGrid grid;
  for (int a = 0; a < 3; ++a) {
    const float step = (hi[a] - lo[a]) * 0.03125f;
    float b = lo[a] + step;
    for (int k = 0; k < kWeldCellsPerAxis - 1; ++k) {
      grid.boundaries[a][k] = b;
      b += step;
    }
  }
  return grid;
}

int32_t WeldCell(const WeldGrid& grid, Vec3 p) {
  // The boundaries never decrease (or are all not numbers), so the first one above the coordinate
  // is found by bisection; a coordinate that is not a number lies below none of them.
  const float c[3] = {p.x, p.y, p.z};
  int32_t cell = 0;
  for (int a = 0; a < 3; ++a) {
    const float* b = grid.boundaries[a];
    const int32_t k = static_cast<int32_t>(std::upper_bound(b, b + kWeldCellsPerAxis - 1, c[a]) - b);
    cell = cell * kWeldCellsPerAxis + k;
  }
  return cell;
}

bool WeldVertices(const Vec3* points, int32_t count, WeldedPoints& result) {
  result = WeldedPoints();
  g_weldComparisons = 0;
  if (count <= 0 || !points) return true;
  const size_t n = static_cast<size_t>(count);
  std::unique_ptr<Vec3[]> unique(new (std::nothrow) Vec3[n]);
  std::unique_ptr<int32_t[]> renumbering(new (std::nothrow) int32_t[n]);
  std::unique_ptr<int32_t[]> older(new (std::nothrow) int32_t[n]);  // next older unique of the bucket
  BucketTable table;
  if (!unique || !renumbering || !older || !table.Init(count / 2)) return false;

  const WeldGrid grid = MakeWeldGrid(points, count);
  int32_t uniqueCount = 0;
  for (int32_t i = 0; i < count; ++i) {
    const Vec3 p = points[i];
    // A coordinate that is not finite differs from everything by no finite amount: such a point
    // matches nothing and nothing matches it.
    if (!IsFinitePoint(p)) {
      unique[static_cast<size_t>(uniqueCount)] = p;
      renumbering[static_cast<size_t>(i)] = uniqueCount++;
      continue;
    }
    const int32_t cell = WeldCell(grid, p);
    const AxisBucket bx = BucketOf(p.x), by = BucketOf(p.y), bz = BucketOf(p.z);
    int32_t best = -1;
    for (int dx = -1; dx <= 1; ++dx) {
      if ((dx < 0 && !(bx.neighbours & 1)) || (dx > 0 && !(bx.neighbours & 2))) continue;
      for (int dy = -1; dy <= 1; ++dy) {
        if ((dy < 0 && !(by.neighbours & 1)) || (dy > 0 && !(by.neighbours & 2))) continue;
        for (int dz = -1; dz <= 1; ++dz) {
          if ((dz < 0 && !(bz.neighbours & 1)) || (dz > 0 && !(bz.neighbours & 2))) continue;
          const BucketKey key{cell, bx.key + dx, by.key + dy, bz.key + dz};
          // Newest first: the first match of a bucket is its newest; later ones cannot beat `best`.
          for (int32_t u = table.Head(key); u > best; u = older[static_cast<size_t>(u)]) {
            ++g_weldComparisons;
            if (EqualVec3(p, unique[static_cast<size_t>(u)])) {
              best = u;
              break;
            }
          }
        }
      }
    }
    if (best < 0) {
      best = uniqueCount++;
      unique[static_cast<size_t>(best)] = p;
      const int32_t previous = table.Push(BucketKey{cell, bx.key, by.key, bz.key}, best);
      if (previous == -2) return false;
      older[static_cast<size_t>(best)] = previous;
    }
    renumbering[static_cast<size_t>(i)] = best;
  }

  // The result holds exactly the unique points (a mesh takes the array over).
  std::unique_ptr<Vec3[]> kept(new (std::nothrow) Vec3[static_cast<size_t>(uniqueCount)]);
  if (!kept) return false;
  std::memcpy(static_cast<void*>(kept.get()), unique.get(), static_cast<size_t>(uniqueCount) * sizeof(Vec3));
  result.points = std::move(kept);
  result.count = uniqueCount;
  result.renumbering = std::move(renumbering);
  return true;
}
