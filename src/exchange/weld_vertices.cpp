#include "exchange/weld_vertices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "exchange/nothrow_array.h"

// Searching every earlier unique point of a cell costs n^2 when one far point (common in scans) puts
// all the others into one cell. The candidates are found instead through buckets of 0.001 per axis:
// a unique point that matches a point lies in the point's bucket or, on an axis where the point lies
// within the matching distance (and a margin) of its bucket's side, in the neighbour on that side, so
// a point looks at those buckets' lists of unique points: one bucket for most points, at most 8. (With
// buckets of twice the matching distance every point would look at 8, each a fetch from a table
// larger than the caches.) The lists hang off a table of slots indexed by a hash of the bucket and the cell; buckets
// that share a slot share a list, so every entry is checked for its bucket, its cell and its distance.
// Unique points are listed in the order they are founded, so each list runs newest first, and the
// newest match over the lists is the one the cell's newest-first search finds.

int64_t g_weldComparisons = 0;

namespace {

constexpr double kBucketsPerUnit = 1000.0;  // buckets of 0.001: ten times the matching distance
// The matching distance in bucket widths, with a margin so that rounding cannot hide a match.
constexpr double kReach = 0.0001 * kBucketsPerUnit + 1e-3;
// From here on two different floats lie at least 0.00012 apart, so only equal coordinates match and
// a coordinate's own bits serve as its bucket.
constexpr float kExactMagnitude = 2048.0f;

// The bucket of one coordinate and which neighbours may hold a match of a point there (bit 0 below,
// bit 1 above).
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
  if (fraction < kReach) bucket.neighbours |= 1;
  if (fraction > 1.0 - kReach) bucket.neighbours |= 2;
  return bucket;
}

uint64_t SlotHash(int32_t cell, int32_t x, int32_t y, int32_t z) {
  uint64_t h = static_cast<uint32_t>(cell);
  h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(x);
  h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(y);
  h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(z);
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 32);
}

// Calls listed(hash) for every bucket of the cell in which a match of p may lie: its own and, on each
// axis, the neighbour on the side it is nearer to (both near the middle).
template <class Listed>
void ForEachCandidateBucket(int32_t cell, Vec3 p, Listed listed) {
  const AxisBucket bx = BucketOf(p.x), by = BucketOf(p.y), bz = BucketOf(p.z);
  for (int dx = -1; dx <= 1; ++dx) {
    if ((dx < 0 && !(bx.neighbours & 1)) || (dx > 0 && !(bx.neighbours & 2))) continue;
    for (int dy = -1; dy <= 1; ++dy) {
      if ((dy < 0 && !(by.neighbours & 1)) || (dy > 0 && !(by.neighbours & 2))) continue;
      for (int dz = -1; dz <= 1; ++dz) {
        if ((dz < 0 && !(bz.neighbours & 1)) || (dz > 0 && !(bz.neighbours & 2))) continue;
        listed(SlotHash(cell, bx.key + dx, by.key + dy, bz.key + dz));
      }
    }
  }
}

struct ListEntry {
  int32_t unique;
  int32_t next;  // -1 ends the list
  uint32_t tag;  // the hash bits above the slot's: entries of other buckets are passed over unread
};

uint32_t HashTag(uint64_t hash) { return static_cast<uint32_t>(hash >> 32); }

// A unique point with its cell, read together when an entry is checked.
struct UniqueRecord {
  Vec3 point;
  int32_t cell;
};

// The lists of unique points under their buckets: slot heads and a growing pool of entries.
class BucketLists {
 public:
  bool Init(int32_t points) {
    int64_t slots = 1024;
    while (slots < points) slots *= 2;
    heads_ = AllocateLargeArray<int32_t>(slots);
    if (!heads_) return false;
    std::fill(heads_.get(), heads_.get() + slots, -1);
    mask_ = static_cast<uint64_t>(slots - 1);
    // Each unique point is listed once: there are never more entries than points.
    return Grow(std::max<int64_t>(1024, points));
  }
  uint32_t Slot(uint64_t hash) const { return static_cast<uint32_t>(hash & mask_); }
  int32_t Head(uint32_t slot) const { return heads_[slot]; }
  const ListEntry& Entry(int32_t e) const { return entries_[static_cast<size_t>(e)]; }
  void PrefetchHead(uint32_t slot) const { __builtin_prefetch(&heads_[slot]); }
  void PrefetchEntry(int32_t e) const {
    if (e >= 0) __builtin_prefetch(&entries_[static_cast<size_t>(e)]);
  }
  bool Push(uint64_t hash, int32_t unique) {
    if (used_ == capacity_ && !Grow(capacity_ * 2)) return false;
    int32_t& head = heads_[hash & mask_];
    entries_[static_cast<size_t>(used_)] = ListEntry{unique, head, HashTag(hash)};
    head = static_cast<int32_t>(used_++);
    return true;
  }

 private:
  bool Grow(int64_t capacity) {
    if (!GrowLargeArray(entries_, used_, capacity)) return false;
    capacity_ = capacity;
    return true;
  }

  LargeArray<int32_t> heads_;
  uint64_t mask_ = 0;
  LargeArray<ListEntry> entries_;
  int64_t used_ = 0;
  int64_t capacity_ = 0;
};

// A hash of a point's exact coordinates.
uint64_t PointHash(const Vec3& p) {
  uint32_t bits[3];
  std::memcpy(bits, &p, sizeof bits);
  const uint64_t h = (bits[0] * 0x9E3779B97F4A7C15ull) ^ (bits[1] * 0xC2B2AE3D27D4EB4Full) ^ (bits[2] * 0x165667B19E3779F9ull);
  return (h ^ (h >> 31)) >> 16;
}

// Recently founded unique points by their exact coordinates. A point with the very coordinates of a
// founding point takes that unique number at once: a later unique point of the same cell that matched
// it would have matched the founding point too, and would not have been founded. In a mesh file most
// corners repeat a founding point a few triangles later, so most points end here.
class FounderCache {
 public:
  bool Init(int32_t points) {
    size_ = 16;
    while (size_ < kMaxSize && size_ < static_cast<size_t>(points)) size_ *= 2;
    slots_.reset(new (std::nothrow) Slot[size_]);
    if (!slots_) return false;
    for (size_t i = 0; i < size_; ++i) slots_[i].unique = -1;
    return true;
  }
  // Each with the point's PointHash, which the weld computes once per point.
  int32_t Find(const Vec3& p, uint64_t hash) const {
    const Slot& slot = slots_[IndexOf(hash)];
    return slot.unique >= 0 && std::memcmp(&slot.point, &p, sizeof p) == 0 ? slot.unique : -1;
  }
  void Put(const Vec3& p, uint64_t hash, int32_t unique) { slots_[IndexOf(hash)] = Slot{p, unique}; }
  void Prefetch(uint64_t hash) const { __builtin_prefetch(&slots_[IndexOf(hash)]); }

 private:
  struct Slot {
    Vec3 point;
    int32_t unique;
  };
  static constexpr size_t kMaxSize = size_t{1} << 14;
  size_t IndexOf(uint64_t hash) const { return static_cast<size_t>(hash) & (size_ - 1); }
  std::unique_ptr<Slot[]> slots_;
  size_t size_ = 0;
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
    grid.low[a] = lo[a];
    grid.step[a] = step;
    grid.inverseStep[a] = 1.0 / static_cast<double>(step);
    float b = lo[a] + step;
    for (int k = 0; k < kWeldCellsPerAxis - 1; ++k) {
      grid.boundaries[a][k] = b;
      b += step;
    }
  }
  return grid;
}

int32_t WeldCell(const WeldGrid& grid, Vec3 p) {
  // The boundaries never decrease (or are all not numbers), so "coordinate below the boundary" is
  // false up to the cell and true from it on: a guess from the cell size is walked to the first
  // boundary above, and without a usable size the boundaries are bisected. A coordinate that is not a
  // number lies below none of them.
  constexpr int32_t kLast = kWeldCellsPerAxis - 1;
  const float c[3] = {p.x, p.y, p.z};
  int32_t cell = 0;
  for (int a = 0; a < 3; ++a) {
    const float* b = grid.boundaries[a];
    int32_t k;
    // Only a first guess: the walk below ends on the same boundary from any finite guess.
    const double guess = (static_cast<double>(c[a]) - grid.low[a]) * grid.inverseStep[a];
    if (grid.step[a] > 0 && std::isfinite(guess)) {
      k = guess <= 0 ? 0 : guess >= kLast ? kLast : static_cast<int32_t>(guess);
      while (k > 0 && c[a] < b[k - 1]) --k;
      while (k < kLast && !(c[a] < b[k])) ++k;
    } else {
      k = static_cast<int32_t>(std::upper_bound(b, b + kLast, c[a]) - b);
    }
    cell = cell * kWeldCellsPerAxis + k;
  }
  return cell;
}

bool WeldVertices(const Vec3* points, int32_t count, WeldedPoints& result) {
  result = WeldedPoints();
  g_weldComparisons = 0;
  if (count <= 0 || !points) return true;
  const size_t n = static_cast<size_t>(count);
  // Sized for the worst case; only the part that is used is ever touched.
  LargeArray<UniqueRecord> unique = AllocateLargeArray<UniqueRecord>(count);
  std::unique_ptr<int32_t[]> renumbering(new (std::nothrow) int32_t[n]);
  BucketLists lists;
  FounderCache founders;
  if (!unique || !renumbering || !lists.Init(count) || !founders.Init(count)) return false;

  // The lists each point looks at are known before any is welded, so they are fetched a few points
  // ahead: they are spread over more memory than the caches hold.
  const WeldGrid grid = MakeWeldGrid(points, count);
  constexpr size_t kAhead = 24, kRing = 32, kCacheAhead = 31, kWindow = 64;
  enum Kind : uint8_t { kNotFinite, kRepeat, kLocated };
  struct Located {
    Kind kind;
    int32_t cell;
    int lists;
    uint32_t slot[8], tag[8];  // at most one neighbour per axis: a bucket is wider than two reaches
  };
  Located ring[kRing];
  // Recent points by their exact coordinates: a point repeated a few points later (whose founding
  // point is then most likely in the cache) needs no list fetched.
  struct RecentPoint {
    Vec3 point;
    int64_t index = -1;
  };
  RecentPoint window[kWindow];
  // The points' PointHash, from kCacheAhead points ahead (where the cache is fetched) to the point.
  constexpr size_t kHashRing = 64;
  static_assert(kHashRing > kCacheAhead && kCacheAhead > kAhead);
  uint64_t hashes[kHashRing];
  auto hashOf = [&](size_t i) { return hashes[i % kHashRing]; };
  auto locate = [&](size_t i, bool mayRepeat) {
    const Vec3 p = points[i];
    Located& at = ring[i % kRing];
    if (!IsFiniteVec3(p)) {
      at.kind = kNotFinite;
      return;
    }
    const uint64_t hash = hashOf(i);
    RecentPoint& recent = window[hash % kWindow];
    const bool repeat = mayRepeat && recent.index >= 0 && i - static_cast<size_t>(recent.index) < kRing &&
                        std::memcmp(&recent.point, &p, sizeof p) == 0;
    recent = RecentPoint{p, static_cast<int64_t>(i)};
    if (repeat || (mayRepeat && founders.Find(p, hash) >= 0)) {
      at.kind = kRepeat;
      return;
    }
    at.kind = kLocated;
    at.cell = WeldCell(grid, p);
    at.lists = 0;
    ForEachCandidateBucket(at.cell, p, [&](uint64_t hash) {
      at.slot[at.lists] = lists.Slot(hash);
      at.tag[at.lists] = HashTag(hash);
      lists.PrefetchHead(at.slot[at.lists]);
      ++at.lists;
    });
  };
  for (size_t i = 0; i < std::min(n, kCacheAhead); ++i) hashes[i % kHashRing] = PointHash(points[i]);
  for (size_t i = 0; i < std::min(n, kAhead); ++i) locate(i, true);
  int32_t uniqueCount = 0;
  for (size_t i = 0; i < n; ++i) {
    if (i + kCacheAhead < n) {
      const uint64_t hash = PointHash(points[i + kCacheAhead]);
      hashes[(i + kCacheAhead) % kHashRing] = hash;
      founders.Prefetch(hash);
    }
    if (i + kAhead < n) locate(i + kAhead, true);
    if (i + kAhead / 2 < n) {
      const Located& soon = ring[(i + kAhead / 2) % kRing];
      if (soon.kind == kLocated)
        for (int k = 0; k < soon.lists; ++k) lists.PrefetchEntry(lists.Head(soon.slot[k]));
    }
    const Vec3 p = points[i];
    Located& at = ring[i % kRing];
    // A coordinate that is not finite differs from everything by no finite amount: such a point
    // matches nothing and nothing matches it.
    if (at.kind == kNotFinite) {
      unique[static_cast<size_t>(uniqueCount)] = UniqueRecord{p, -1};
      renumbering[i] = uniqueCount++;
      continue;
    }
    const uint64_t hash = hashOf(i);
    const int32_t founder = founders.Find(p, hash);
    if (founder >= 0) {
      renumbering[i] = founder;
      continue;
    }
    if (at.kind == kRepeat) locate(i, false);  // its founding point has left the cache since
    // The newest match over the lists: each runs newest first, so its first match is its best.
    int32_t found = -1;
    for (int k = 0; k < at.lists; ++k) {
      for (int32_t e = lists.Head(at.slot[k]); e >= 0; e = lists.Entry(e).next) {
        const ListEntry& entry = lists.Entry(e);
        if (entry.unique <= found) break;
        if (entry.tag != at.tag[k]) continue;
        const UniqueRecord& candidate = unique[static_cast<size_t>(entry.unique)];
        if (candidate.cell != at.cell) continue;
        ++g_weldComparisons;
        if (EqualVec3(p, candidate.point)) {
          found = entry.unique;
          break;
        }
      }
    }
    if (found < 0) {
      found = uniqueCount++;
      unique[static_cast<size_t>(found)] = UniqueRecord{p, at.cell};
      founders.Put(p, hash, found);
      if (!lists.Push(SlotHash(at.cell, BucketOf(p.x).key, BucketOf(p.y).key, BucketOf(p.z).key), found)) return false;
    }
    renumbering[i] = found;
  }

  // The result holds exactly the unique points (a mesh takes the array over).
  std::unique_ptr<Vec3[]> kept(new (std::nothrow) Vec3[static_cast<size_t>(uniqueCount)]);
  if (!kept) return false;
  for (int32_t u = 0; u < uniqueCount; ++u) kept[static_cast<size_t>(u)] = unique[static_cast<size_t>(u)].point;
  result.points = std::move(kept);
  result.count = uniqueCount;
  result.renumbering = std::move(renumbering);
  return true;
}
