#include "exchange/weld_vertices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

// Searching every earlier unique point of a cell costs n^2 when one far point (common in scans) puts
// all the others into one cell. The candidates are found instead through buckets of 0.0002 per axis:
// a point that matches a unique point lies in that point's bucket or in the neighbour on the side the
// unique point is nearer to, so each unique point is listed under those (at most 8) buckets and a
// point looks only at its own. The lists hang off a table of slots indexed by a hash of the bucket
// and the cell; buckets that share a slot share a list, so every entry is checked for its cell and
// its distance. Entries are pushed in the order the unique points are founded, so each list runs
// newest first and its first match is the one the cell's newest-first search finds.

int64_t g_weldComparisons = 0;

namespace {

constexpr double kBucketsPerUnit = 5000.0;  // buckets of 0.0002: twice the matching distance
// From here on two different floats lie at least 0.00012 apart, so only equal coordinates match and
// a coordinate's own bits serve as its bucket.
constexpr float kExactMagnitude = 2048.0f;
// Points this near the middle of a bucket are listed under both neighbours, so rounding cannot hide
// one.
constexpr double kMiddleMargin = 1e-3;

bool IsFinitePoint(Vec3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The bucket of one coordinate and which neighbours a point there may match into (bit 0 below, bit 1
// above).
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

uint64_t SlotHash(int32_t cell, int32_t x, int32_t y, int32_t z) {
  uint64_t h = static_cast<uint32_t>(cell);
  h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(x);
  h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(y);
  h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(z);
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 32);
}

// Calls listed(hash) for every bucket a unique point at p is listed under: its own and, on each axis,
// the neighbour on the side it is nearer to (both near the middle).
template <class Listed>
void ForEachListingBucket(int32_t cell, Vec3 p, Listed listed) {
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
    heads_.reset(new (std::nothrow) int32_t[static_cast<size_t>(slots)]);
    if (!heads_) return false;
    std::fill(heads_.get(), heads_.get() + slots, -1);
    mask_ = static_cast<uint64_t>(slots - 1);
    // A unique point is listed under at most 8 buckets, usually as many; only what is used is touched.
    return Grow(std::max<int64_t>(1024, std::min<int64_t>(INT32_MAX, int64_t{3} * points)));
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
    if (capacity > INT32_MAX) return false;
    ListEntry* grown = new (std::nothrow) ListEntry[static_cast<size_t>(capacity)];
    if (!grown) return false;
    if (used_ > 0) std::memcpy(static_cast<void*>(grown), entries_.get(), static_cast<size_t>(used_) * sizeof(ListEntry));
    entries_.reset(grown);
    capacity_ = capacity;
    return true;
  }

  std::unique_ptr<int32_t[]> heads_;
  uint64_t mask_ = 0;
  std::unique_ptr<ListEntry[]> entries_;
  int64_t used_ = 0;
  int64_t capacity_ = 0;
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
  // Sized for the worst case; only the part that is used is ever touched.
  std::unique_ptr<UniqueRecord[]> unique(new (std::nothrow) UniqueRecord[n]);
  std::unique_ptr<int32_t[]> renumbering(new (std::nothrow) int32_t[n]);
  BucketLists lists;
  if (!unique || !renumbering || !lists.Init(count)) return false;

  // The list each point looks at is known before any is welded, so it is fetched a few points ahead:
  // the lists are spread over more memory than the caches hold.
  const WeldGrid grid = MakeWeldGrid(points, count);
  constexpr size_t kAhead = 24, kRing = 32;
  constexpr uint32_t kNoSlot = UINT32_MAX;  // a point that is not finite looks at no list
  uint32_t slots[kRing], tags[kRing];
  int32_t cells[kRing];
  // Stage 1, kAhead points ahead: the point's list, whose head is fetched.
  auto locate = [&](size_t i) {
    const Vec3 p = points[i];
    const size_t r = i % kRing;
    if (!IsFinitePoint(p)) {
      slots[r] = kNoSlot;
      return;
    }
    cells[r] = WeldCell(grid, p);
    const uint64_t hash = SlotHash(cells[r], BucketOf(p.x).key, BucketOf(p.y).key, BucketOf(p.z).key);
    slots[r] = lists.Slot(hash);
    tags[r] = HashTag(hash);
    lists.PrefetchHead(slots[r]);
  };
  for (size_t i = 0; i < std::min(n, kAhead); ++i) locate(i);
  int32_t uniqueCount = 0;
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) locate(i + kAhead);
    // Stage 2: the first entry of the list.
    const size_t second = i + kAhead * 2 / 3, third = i + kAhead / 3;
    if (second < n && slots[second % kRing] != kNoSlot) lists.PrefetchEntry(lists.Head(slots[second % kRing]));
    // Stage 3: the unique point of the first entry of the point's own bucket; with none, the point
    // will most likely found a unique point, listed under up to eight buckets.
    if (third < n && slots[third % kRing] != kNoSlot) {
      const size_t r = third % kRing;
      const int32_t head = lists.Head(slots[r]);
      if (head >= 0 && lists.Entry(head).tag == tags[r]) {
        __builtin_prefetch(&unique[static_cast<size_t>(lists.Entry(head).unique)]);
      } else {
        ForEachListingBucket(cells[r], points[third], [&](uint64_t hash) { lists.PrefetchHead(lists.Slot(hash)); });
      }
    }
    const Vec3 p = points[i];
    const uint32_t slot = slots[i % kRing];
    // A coordinate that is not finite differs from everything by no finite amount: such a point
    // matches nothing and nothing matches it.
    if (slot == kNoSlot) {
      unique[static_cast<size_t>(uniqueCount)] = UniqueRecord{p, -1};
      renumbering[i] = uniqueCount++;
      continue;
    }
    const int32_t cell = cells[i % kRing];
    int32_t found = -1;
    const uint32_t tag = tags[i % kRing];
    for (int32_t e = lists.Head(slot); e >= 0; e = lists.Entry(e).next) {
      if (lists.Entry(e).tag != tag) continue;
      const UniqueRecord& candidate = unique[static_cast<size_t>(lists.Entry(e).unique)];
      if (candidate.cell != cell) continue;
      ++g_weldComparisons;
      if (EqualVec3(p, candidate.point)) {
        found = lists.Entry(e).unique;
        break;
      }
    }
    if (found < 0) {
      found = uniqueCount++;
      unique[static_cast<size_t>(found)] = UniqueRecord{p, cell};
      bool pushed = true;
      ForEachListingBucket(cell, p, [&](uint64_t hash) { pushed = pushed && lists.Push(hash, found); });
      if (!pushed) return false;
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
