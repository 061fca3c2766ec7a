// Span-CSG scan-line engine: pools, list sort, node advance and per-pixel interval operations.
#include "render/span_csg.h"
#include "platform/application.h"
#include "platform/program_state.h"

#include <cmath>
#include <cstring>
#include <algorithm>
#include <chrono>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Pools

template <class T>
T* RecordPool<T>::Take() {
  // An empty free list means a new block. Its record 0 is handed out at once and the others are
  // chained for later calls. Otherwise the most recently returned record is reused.
  if (freeList == nullptr) {
    // The table doubles when full, so that a pool of many blocks does not copy it for every block.
    if (blockCount == blockCapacity) {
      // Only the table of block pointers is copied when it grows (16, 32, 64 and so on). The
      // records themselves stay where they are, so pointers already handed out remain valid.
      const int32_t capacity = blockCapacity == 0 ? 16 : blockCapacity * 2;
      T** table = new T*[capacity];
      for (int32_t k = 0; k < blockCount; ++k) table[k] = blocks[k];
      delete[] blocks;
      blocks = table;
      blockCapacity = capacity;
    }
    T* block = new T[kBlockSize];
    blocks[blockCount++] = block;
    // The chain starts at record 1 because record 0 is returned below. The last record ends the
    // chain, since the free list was empty on entry.
    for (int k = 1; k < kBlockSize - 1; ++k) block[k].PoolLink() = &block[k + 1];
    block[kBlockSize - 1].PoolLink() = nullptr;
    freeList = &block[1];
    if (++outstanding > peak) peak = outstanding;
    block[0] = T{};
    return &block[0];
  }
  // The link has to be read before the record is reset, because the reset overwrites the whole
  // record.
  T* record = freeList;
  freeList = record->PoolLink();
  *record = T{};
  if (++outstanding > peak) peak = outstanding;
  return record;
}

// Puts one record at the front of the free list; null is ignored. Nothing the record points to is
// released here, which is why samples and vertex data are returned by the GiveBack helpers below.
// The contents are reset on the next Take, not now.
template <class T>
void RecordPool<T>::GiveBack(T* record) {
  if (record == nullptr) return;
  record->PoolLink() = freeList;
  freeList = record;
  --outstanding;
}

// Returns a whole chain by joining its tail to the free list. The chain must be linked through
// PoolLink() and end in null; it is walked once to find the tail and to count the records for
// outstanding.
template <class T>
void RecordPool<T>::GiveBackList(T* head) {
  if (head == nullptr) return;
  T* tail = head;
  int64_t count = 1;
  while (tail->PoolLink() != nullptr) {
    tail = tail->PoolLink();
    ++count;
  }
  tail->PoolLink() = freeList;
  freeList = head;
  outstanding -= count;
}

// Deletes the blocks whether or not records are still in use, so pointers into them are dead
// afterwards. The outstanding count is left as it was; ResetSpanCsgState clears it separately.
template <class T>
void RecordPool<T>::FreeAll() {
  for (int32_t k = 0; k < blockCount; ++k) delete[] blocks[k];
  delete[] blocks;
  blocks = nullptr;
  blockCount = 0;
  blockCapacity = 0;
  freeList = nullptr;
  peak = 0;
}

// Trims the pool to the blocks its busiest moment needed, so the next scene can start without
// allocating. If records are still out, the blocks cannot be relaid as one free list and the pool
// is emptied instead.
template <class T>
void RecordPool<T>::KeepWhatThePeakUsed() {
  if (outstanding != 0) {
    FreeAll();
    return;
  }
  // Rounded up to whole blocks: with blocks of 100 records, a peak of 250 gives (250 + 99) / 100 =
  // 3. A peak of 0 keeps none.
  const int64_t needed = (peak + kBlockSize - 1) / kBlockSize;
  const int32_t keep = static_cast<int32_t>(std::min<int64_t>(needed, blockCount));
  for (int32_t k = keep; k < blockCount; ++k) delete[] blocks[k];
  blockCount = keep;
  if (keep == 0) {
    delete[] blocks;
    blocks = nullptr;
    blockCapacity = 0;
  }
  // Every record is free: the list is laid again over the kept blocks alone.
  freeList = nullptr;
  // Blocks and records are pushed from last to first, so the finished list hands them out in
  // ascending order, beginning with record 0 of block 0.
  for (int32_t k = keep - 1; k >= 0; --k) {
    T* block = blocks[k];
    for (int r = kBlockSize - 1; r >= 0; --r) {
      block[r].PoolLink() = freeList;
      freeList = &block[r];
    }
  }
  // Measuring starts afresh, so the next trim follows the use made from here on and not an older,
  // larger scene.
  peak = 0;
}

// The member functions are defined in this source file, so other translation units can link
// against them just for the types instantiated here. A new pooled type needs its own line.
template struct RecordPool<DepthCrossing>;
template struct RecordPool<RowSpan>;
template struct RecordPool<EdgeRecord>;
template struct RecordPool<SurfaceSample>;
template struct RecordPool<VertexNode>;
template struct RecordPool<VertexData>;

RecordPool<DepthCrossing> g_depthCrossingPool;
RecordPool<RowSpan> g_rowSpanPool;
RecordPool<EdgeRecord> g_edgeRecordPool;
RecordPool<SurfaceSample> g_surfaceSamplePool;
RecordPool<VertexNode> g_vertexNodePool;
RecordPool<VertexData> g_vertexDataPool;

// The sample belongs to the span and goes back with it; the two edges are not touched. Callers
// must read nextInRow beforehand, since the span's fields may be reused once it is in the pool.
void GiveBackRowSpan(RowSpan* span) {
  if (span == nullptr) return;
  g_surfaceSamplePool.GiveBack(span->sample);
  span->sample = nullptr;
  g_rowSpanPool.GiveBack(span);
}

// As with row spans, the edge owns its sample, which is returned first while the pointer to it can
// still be read.
void GiveBackEdge(EdgeRecord* edge) {
  if (edge == nullptr) return;
  g_surfaceSamplePool.GiveBack(edge->sample);
  edge->sample = nullptr;
  g_edgeRecordPool.GiveBack(edge);
}

void GiveBackVertexNode(VertexNode* node) {
  if (node == nullptr) return;
  g_vertexDataPool.GiveBack(node->data);
  node->data = nullptr;
  g_vertexNodePool.GiveBack(node);
}

// The crossings' span pointers are borrowed, so just the crossings themselves go back.
void GiveBackCrossings(DepthCrossing* list) { g_depthCrossingPool.GiveBackList(list); }

// Sums the records taken and not yet returned over the six pools. A value above zero once the
// scenes are gone means that something was not given back.
int64_t OutstandingSpanRecords() {
  return g_depthCrossingPool.outstanding + g_rowSpanPool.outstanding + g_edgeRecordPool.outstanding +
         g_surfaceSamplePool.outstanding + g_vertexNodePool.outstanding + g_vertexDataPool.outstanding;
}

int32_t SpanPoolBlockCount() {
  return g_depthCrossingPool.blockCount + g_rowSpanPool.blockCount + g_edgeRecordPool.blockCount +
         g_surfaceSamplePool.blockCount + g_vertexNodePool.blockCount + g_vertexDataPool.blockCount;
}

// ---------------------------------------------------------------------------------------------
// Globals

RasterWindow g_rasterWindow = {0, 0, 0, 0};
// Selects what SetupRowSpan prepares besides depth: 0 interpolates flat colours, 2 stops after
// depth, and other values interpolate the attributes the material needs.
int16_t g_spanShadingMode = 0;
// While this is above zero the pools are neither trimmed nor released for idleness, because a live
// scene may hold records in them.
int32_t g_renderSceneCount = 0;
MaterialAttributeQuery g_materialAttributeQuery = nullptr;
FlatVertexColourFunction g_flatVertexColour = nullptr;
SceneResourceRelease g_releaseRenderResources = nullptr;

// Without a query installed, the full set of attributes is requested. The normal bit is added to
// whatever the query answers, in step with InterpolateAttributes, which writes the normal
// unconditionally.
uint32_t MaterialAttributes(const RenderMaterial* material) {
  if (g_materialAttributeQuery == nullptr)
    return kSamplePosition | kSampleNormal | kSampleTexture | kSampleTangents;
  return g_materialAttributeQuery(material) | kSampleNormal;
}

namespace {

// A negative value means there is nothing waiting to be released, and ReleaseIdleSpanPools then
// returns at once.
double g_poolsKeptSince = -1.0;  // when the last scene went, while pools keep blocks for the next

void FreeEveryPool() {
  g_edgeRecordPool.FreeAll();
  g_rowSpanPool.FreeAll();
  g_depthCrossingPool.FreeAll();
  g_vertexNodePool.FreeAll();
  g_surfaceSamplePool.FreeAll();
  g_vertexDataPool.FreeAll();
  g_poolsKeptSince = -1.0;
}

}  // namespace

// Returns the engine to its start-up state. The counts are cleared by hand because FreeAll leaves
// them alone. No scene or pooled record may be used after this call.
void ResetSpanCsgState() {
  FreeEveryPool();
  g_depthCrossingPool.outstanding = 0;
  g_rowSpanPool.outstanding = 0;
  g_edgeRecordPool.outstanding = 0;
  g_surfaceSamplePool.outstanding = 0;
  g_vertexNodePool.outstanding = 0;
  g_vertexDataPool.outstanding = 0;
  g_rasterWindow = {0, 0, 0, 0};
  g_spanShadingMode = 0;
  g_renderSceneCount = 0;
  g_materialAttributeQuery = nullptr;
  g_flatVertexColour = nullptr;
  g_releaseRenderResources = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The adaptive list sort, in iterative form.
//
// By definition the first two records form a run in key order; each following record is appended
// when its key is not before the run's last key, prepended when it is not after the run's first key,
// and otherwise set aside; the set-aside records are sorted the same way and merged into the run, the
// run's record first on equal keys.
//
// Run k + 1 is made of exactly the records that runs 1 to k refused, in list order, so the runs can be
// built in one pass: each record goes to the first run that takes it. A run refuses a record only
// when the key lies strictly between the run's first and last keys, and every record of a later run
// was refused by the earlier ones, so the runs' key ranges are nested and the refusing runs form a
// prefix: a binary search finds the first run that takes the record. (A run of one record takes any
// record, and only the last run can be that short.) The result is run 1 merged with the merge of the
// later runs; merging neighbouring runs in any grouping, the earlier run first on equal keys, gives
// that same order, so they are merged pairwise. O(n log n), no recursion.

namespace {

// Merges two null-terminated runs by relinking, without allocating. A record of b goes first only
// when it is strictly before a's, so on equal keys the record of a wins.
template <class T, class Link, class Before>
T* MergeRuns(T* a, T* b, Link link, Before before) {
  T* head = nullptr;
  T** cell = &head;
  while (a != nullptr && b != nullptr) {
    if (before(b, a)) {
      *cell = b;
      cell = &link(b);
      b = link(b);
    } else {
      *cell = a;
      cell = &link(a);
      a = link(a);
    }
  }
  *cell = (a != nullptr) ? a : b;
  return head;
}

// While runs are being built, the tail's link may still lead to a record of another run. It
// becomes a proper end only when the tails are cut before merging.
template <class T>
struct SortRun {
  T* head;
  T* tail;
};

// Example with keys 1, 9, 5, 3, 7, 4: run 1 is 1, 9; it refuses 5, 3 and 7, which form run 2 as 3,
// 5, 7; both refuse 4, which starts run 3. Merging gives 1, 3, 5, 7, 9 and then 1, 3, 4, 5, 7, 9.
// Input order is not guaranteed on equal keys: 3, 5, 3 puts the later 3 in front of the first.
template <class T, class Link, class Before>
T* AdaptiveListSort(T* list, Link link, Before before) {
  if (list == nullptr || link(list) == nullptr) return list;
  if (link(link(list)) == nullptr) {  // two records, the usual crossing list of one surface pair
    T* second = link(list);
    if (!before(second, list)) return list;
    link(second) = list;
    link(list) = nullptr;
    return second;
  }
  static std::vector<SortRun<T>> runs;  // reused: the engine runs on one thread and never nests sorts
  runs.clear();
  for (T* r = list; r != nullptr;) {
    // Saved first, because prepending r to a run overwrites its link.
    T* following = link(r);
    // First run that does not refuse r (refusing: first key < r < last key).
    size_t low = 0, high = runs.size();
    while (low < high) {
      const size_t mid = low + (high - low) / 2;
      const SortRun<T>& run = runs[mid];
      const bool refuses = run.head != run.tail && before(run.head, r) && before(r, run.tail);
      if (refuses)
        low = mid + 1;
      else
        high = mid;
    }
    if (low == runs.size()) {
      runs.push_back({r, r});
    } else {
      SortRun<T>& run = runs[low];
      // The run found does not refuse r, so r belongs at one of its ends. If it is before the
      // tail, it cannot be after the head, and prepending keeps the run in order.
      if (!before(r, run.tail)) {
        link(run.tail) = r;
        run.tail = r;
      } else {
        link(r) = run.head;
        run.head = r;
      }
    }
    r = following;
  }
  // Cuts the leftover links into the old list. MergeRuns stops at null, so without this it would
  // run on into records of other runs.
  for (SortRun<T>& run : runs) link(run.tail) = nullptr;
  size_t count = runs.size();
  while (count > 1) {
    size_t out = 0;
    // Results are written back into the front of the same vector. This is sound because out never
    // passes k, so no run is overwritten before it is read. Tails are no longer maintained from
    // here on.
    for (size_t k = 0; k + 1 < count; k += 2) runs[out++].head = MergeRuns(runs[k].head, runs[k + 1].head, link, before);
    // An odd run out moves to the next round unmerged and stays last, which keeps earlier runs
    // ahead of later ones on equal keys.
    if (count % 2 == 1) runs[out++].head = runs[count - 1].head;
    count = out;
  }
  return runs[0].head;
}

// LeafCrossings depends on this order: it takes newly reached spans as a prefix of the list and
// stops at the first one further right.
RowSpan* SortSpansByFirstX(RowSpan* list) {
  return AdaptiveListSort(
      list, [](RowSpan* s) -> RowSpan*& { return s->nextInRow; },
      [](RowSpan* a, RowSpan* b) { return a->firstX < b->firstX; });
}

// A larger depth value is nearer the viewer, so the order is by descending depth. The interval
// operations below compare depths in the same sense.
DepthCrossing* SortCrossingsNearestFirst(DepthCrossing* list) {
  return AdaptiveListSort(
      list, [](DepthCrossing* c) -> DepthCrossing*& { return c->next; },
      [](DepthCrossing* a, DepthCrossing* b) { return a->depth > b->depth; });
}

// With this order the children due at a row form a prefix of the pending list, and the head has
// the smallest first row.
CCsgNode* SortNodesByFirstRow(CCsgNode* list) {
  return AdaptiveListSort(
      list, [](CCsgNode* n) -> CCsgNode*& { return n->next; },
      [](CCsgNode* a, CCsgNode* b) { return a->firstRow < b->firstRow; });
}

// Lets the pixel walk of a union stop at the first child that begins to the right of the pixel.
CCsgNode* SortNodesByXMin(CCsgNode* list) {
  return AdaptiveListSort(
      list, [](CCsgNode* n) -> CCsgNode*& { return n->next; },
      [](CCsgNode* a, CCsgNode* b) { return a->xMin < b->xMin; });
}

void DeleteNodeList(CCsgNode* list) {
  while (list != nullptr) {
    CCsgNode* following = list->next;
    delete list;
    list = following;
  }
}

// A float pixel position as an int, kept within a margin around the raster window so that huge
// coordinates cannot overflow.
int32_t ClampedPixel(double value) {
  // The bounds lie outside the window, so a clamped position still tests as outside. With a window
  // of 0 to 639, 1e12 becomes 641; a span with both ends there gets firstX equal to endX and is
  // refused. The negated comparison also turns NaN into the low bound.
  const double low = static_cast<double>(g_rasterWindow.xMin) - 2.0;
  const double high = static_cast<double>(g_rasterWindow.xMax) + 2.0;
  if (!(value >= low)) value = low;
  if (value > high) value = high;
  return static_cast<int32_t>(std::floor(value));
}

}  // namespace

SortProbe* SortProbesAscending(SortProbe* list) {
  return AdaptiveListSort(
      list, [](SortProbe* p) -> SortProbe*& { return p->next; },
      [](SortProbe* a, SortProbe* b) { return a->key < b->key; });
}

// ---------------------------------------------------------------------------------------------
// Samples and row spans

namespace {

Vec3 StepBetween(Vec3 left, Vec3 right, float inv) {
  return Vec3((right.x - left.x) * inv, (right.y - left.y) * inv, (right.z - left.z) * inv);
}

Vec3 Advanced(Vec3 value, Vec3 step, float t) {
  return Vec3(value.x + step.x * t, value.y + step.y * t, value.z + step.z * t);
}

// Vertex data and surface samples carry the same attribute fields.
template <class Attributes>
void InterpolateAttributes(SurfaceSample* s, const Attributes& a, const Attributes& b, uint32_t needs, float inv,
                           float offset) {
  // The steps are per pixel, with inv as the reciprocal of the distance from a to b and offset the
  // distance from a to the starting point. Attributes outside needs keep whatever the sample held,
  // so they must not be read.
  if (needs & kSamplePosition) {
    s->positionStep = StepBetween(a.position, b.position, inv);
    s->position = Advanced(a.position, s->positionStep, offset);
  }
  s->normalStep = StepBetween(a.normal, b.normal, inv);
  s->normal = Advanced(a.normal, s->normalStep, offset);
  if (needs & kSampleTexture) {
    // For u running from 0 to 10 over 5 pixels, inv is 0.2 and the step 2; an offset of 0.5 starts
    // u at 1.
    s->uStep = (b.u - a.u) * inv;
    s->vStep = (b.v - a.v) * inv;
    s->u = a.u + s->uStep * offset;
    s->v = a.v + s->vStep * offset;
  }
  if (needs & kSampleTangents) {
    s->tangentUStep = StepBetween(a.tangentU, b.tangentU, inv);
    s->tangentU = Advanced(a.tangentU, s->tangentUStep, offset);
    s->tangentVStep = StepBetween(a.tangentV, b.tangentV, inv);
    s->tangentV = Advanced(a.tangentV, s->tangentVStep, offset);
  }
}

}  // namespace

void InterpolateSampleAttributes(SurfaceSample* s, const VertexData& a, const VertexData& b, uint32_t needs,
                                 float inv, float offset) {
  InterpolateAttributes(s, a, b, needs, inv, offset);
}

void InterpolateSampleAttributes(SurfaceSample* s, const SurfaceSample& a, const SurfaceSample& b, uint32_t needs,
                                 float inv, float offset) {
  InterpolateAttributes(s, a, b, needs, inv, offset);
}

// Fits a span to the current row from its two edges: pixel range, direction, and the values at the
// first pixel with their steps. Returns false when the span covers no pixel of the window. The
// direction is 1 when edge A is on the left and -1 otherwise; CollapseByWinding adds these up.
bool SetupRowSpan(RowSpan* span) {
  EdgeRecord* left;
  EdgeRecord* right;
  if (span->edgeA->x < span->edgeB->x) {
    left = span->edgeA;
    right = span->edgeB;
    span->direction = 1;
  } else {
    left = span->edgeB;
    right = span->edgeA;
    span->direction = -1;
  }
  // Rounded up in double precision (in single precision a whole column from 8192 on would round to
  // the next one).
  span->firstX = ClampedPixel(static_cast<double>(left->x) + 0.9999);
  // endX is exclusive. Edges at 2.3 and 5.0 give firstX 3 and endX 5, so pixels 3 and 4 are
  // covered. A neighbouring span that starts at 5.0 takes pixel 5, with neither overlap nor gap.
  span->endX = ClampedPixel(static_cast<double>(right->x) + 0.9999);
  if (span->firstX == span->endX || span->endX <= g_rasterWindow.xMin || span->firstX > g_rasterWindow.xMax)
    return false;
  if (span->firstX < g_rasterWindow.xMin) span->firstX = g_rasterWindow.xMin;
  const float dx = right->x - left->x;
  if (!(dx >= 1e-5f)) return false;  // also refuses NaN
  // Measured after firstX was clipped to the window, so that the starting depth and attributes are
  // those at the window's edge for a span that begins left of it.
  const float offset = static_cast<float>(span->firstX) - left->x;
  span->depthStep = (right->depth - left->depth) / dx;
  span->depth = left->depth + span->depthStep * offset;
  if (g_spanShadingMode == 2) return true;
  if (left->sample == nullptr || right->sample == nullptr) return true;
  // A sample already attached to the span is reused; a new one is taken just when there is none.
  if (span->sample == nullptr) span->sample = g_surfaceSamplePool.Take();
  SurfaceSample* s = span->sample;
  const SurfaceSample* a = left->sample;
  const SurfaceSample* b = right->sample;
  const float inv = 1.0f / dx;
  if (g_spanShadingMode == 0) {
    for (int c = 0; c < 3; ++c) {
      s->colourStep[c] = (b->colour[c] - a->colour[c]) * inv;
      s->colour[c] = a->colour[c] + s->colourStep[c] * offset;
    }
    return true;
  }
  // The material comes from the left edge alone. It is not blended across the span as the other
  // attributes are.
  SetSampleMaterial(s, left->material);
  InterpolateSampleAttributes(s, *a, *b, s->attributes, inv, offset);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Nodes

CCsgNode::CCsgNode() = default;

// Takes ownership of the children, which the destructor deletes. Except for a difference, they are
// sorted by first row, as the pending list requires.
CCsgNode::CCsgNode(uint8_t nodeOp, CCsgNode* children) : op(nodeOp) {
  if (op == kCsgDifference && children != nullptr) {
    // Minuend first, then one subtrahend; further children are folded into a union of subtrees.
    CCsgNode* subtrahends = children->next;
    // A, B, C, D becomes A minus the union of B, C and D, so the row and pixel code has to handle
    // just one subtrahend.
    if (subtrahends != nullptr && subtrahends->next != nullptr)
      subtrahends = new CCsgNode(kCsgUnion, subtrahends);
    children->next = subtrahends;
  } else {
    children = SortNodesByFirstRow(children);
  }
  pending = children;
  active = nullptr;
  if (children == nullptr) return;  // nothing: firstRow 30000, lastRow -30000
  // A union begins with its earliest child and a difference keeps the rows of its minuend. lastRow
  // is exclusive: a child is retired once y reaches it.
  firstRow = children->firstRow;
  lastRow = children->lastRow;
  if (op == kCsgUnionOfLeaves || op == kCsgUnion) {
    for (CCsgNode* c = children; c != nullptr; c = c->next)
      if (c->lastRow > lastRow) lastRow = c->lastRow;
  } else if (op == kCsgIntersection) {
    // An intersection lives only in the rows its children share: children of rows 10 to 50 and 30
    // to 80 give 30 to 50.
    for (CCsgNode* c = children; c != nullptr; c = c->next) {
      if (c->lastRow < lastRow) lastRow = c->lastRow;
      firstRow = c->firstRow;  // the last one is the largest
    }
  }
}

// Both lists are owned. For a difference in progress, pending holds the minuend and active the
// subtrahend; for the other operations, a child is in one list or the other.
CCsgNode::~CCsgNode() {
  DeleteNodeList(pending);
  DeleteNodeList(active);
  pending = active = nullptr;
  GiveBackRowSpans();
}

// rowSpans is the owning list. activeSpans and pendingSpans point into the same spans, so they are
// just cleared; releasing them too would return spans twice.
void CCsgNode::GiveBackRowSpans() {
  RowSpan* span = rowSpans;
  while (span != nullptr) {
    RowSpan* following = span->nextInRow;
    GiveBackRowSpan(span);
    span = following;
  }
  rowSpans = activeSpans = pendingSpans = nullptr;
}

// A difference starts both operands whatever their first rows. The others stop at the first child
// not yet due, relying on the sorted list. StartPendingChildren makes the same call when it
// activates a child, so the call has to bear being repeated for a row.
void CCsgNode::StartRow(int32_t y) {
  if (op == kCsgLeaf) return;
  if (op == kCsgDifference) {
    for (CCsgNode* c = pending; c != nullptr; c = c->next) c->StartRow(y);
    return;
  }
  for (CCsgNode* c = pending; c != nullptr && c->firstRow <= y; c = c->next) c->StartRow(y);
}

// Leaves the node without spans, and AdvanceLeaf then records an empty x range for the row.
void CCsgNode::FeedRow(int32_t /*y*/) { GiveBackRowSpans(); }

void CCsgNode::AdvanceScanline(CCsgNode* node, int32_t y) {
  if (node == nullptr) return;
  switch (node->op) {
    case kCsgLeaf:
      node->AdvanceLeaf(y);
      break;
    case kCsgUnionOfLeaves:
    case kCsgUnion:
      node->AdvanceUnion(y);
      break;
    case kCsgIntersection:
      node->AdvanceIntersection(y);
      break;
    case kCsgDifference:
      node->AdvanceDifference(y);
      break;
    default:
      break;
  }
}

// Fetches the row's spans, sets each up and returns to the pool those that cover no pixel. The
// rest are sorted and wait in pendingSpans for LeafCrossings.
void CCsgNode::AdvanceLeaf(int32_t y) {
  FeedRow(y);
  xMax = -9999;
  RowSpan* kept = nullptr;
  RowSpan** cell = &kept;
  for (RowSpan* span = rowSpans; span != nullptr;) {
    // Read before the span may go back to the pool, after which its link cannot be relied on.
    RowSpan* following = span->nextInRow;
    if (span->edgeA != nullptr && span->edgeB != nullptr && SetupRowSpan(span)) {
      if (span->endX > xMax) xMax = span->endX;
      *cell = span;
      cell = &span->nextInRow;
    } else {
      GiveBackRowSpan(span);
    }
    span = following;
  }
  *cell = nullptr;
  kept = SortSpansByFirstX(kept);
  rowSpans = pendingSpans = kept;
  activeSpans = nullptr;
  // An empty row leaves xMin above xMax, so the range tests of a parent pass the leaf by.
  xMin = kept != nullptr ? kept->firstX : 9999;
}

// Inserts by first row so that the pending list stays sorted. The caller must have unlinked the
// child already, because its next pointer is overwritten.
void CCsgNode::MoveBackToPending(CCsgNode* child) {
  CCsgNode** cell = &pending;
  while (*cell != nullptr && (*cell)->firstRow < child->firstRow) cell = &(*cell)->next;
  child->next = *cell;
  *cell = child;
}

// Moves the due children to the end of the active list. Each is started and advanced at once,
// since the children already active have been advanced for this row and the new ones must match
// them.
void CCsgNode::StartPendingChildren(int32_t y) {
  CCsgNode** tail = &active;
  while (*tail != nullptr) tail = &(*tail)->next;
  while (pending != nullptr && pending->firstRow <= y) {
    CCsgNode* child = pending;
    pending = child->next;
    child->next = nullptr;
    child->StartRow(y);
    AdvanceScanline(child, y);
    *tail = child;
    tail = &child->next;
  }
}

// Gathers the x range from the active children. With none active, the node takes on the first row
// of its next pending child, and its parent can then shelve it until that row. For a union of rows
// 0 to 10 and 50 to 60, firstRow becomes 50 at row 10.
bool CCsgNode::TakeRowRangeOfActive() {
  xMax = -9999;
  if (active == nullptr) {
    if (pending != nullptr) firstRow = pending->firstRow;
    return false;
  }
  active = SortNodesByXMin(active);
  xMin = active->xMin;
  for (CCsgNode* c = active; c != nullptr; c = c->next)
    if (c->xMax > xMax) xMax = c->xMax;
  return true;
}

void CCsgNode::AdvanceUnion(int32_t y) {
  // 1. Retire finished children, advance the others.
  for (CCsgNode** cell = &active; *cell != nullptr;) {
    CCsgNode* child = *cell;
    if (y >= child->lastRow) {
      *cell = child->next;
      delete child;
      continue;
    }
    AdvanceScanline(child, y);
    // Advancing raised the child's first row, so it has nothing to show until then. It waits in
    // pending and StartPendingChildren brings it back. The cell is not moved on, because it
    // already points at the next child.
    if (child->firstRow > y) {
      *cell = child->next;
      MoveBackToPending(child);
      continue;
    }
    cell = &child->next;
  }
  // 2. Start the children whose first row has come.
  StartPendingChildren(y);
  // 3. / 4. The x range of the row. With nothing active the visiting list is cleared whether or not
  // more children follow, so that it never points at retired children.
  byX = nullptr;
  if (!TakeRowRangeOfActive()) return;
  // A second chain is needed because PixelSpans drops children from byX as the row passes them,
  // while the active list must keep them for the following rows.
  for (CCsgNode* c = active; c != nullptr; c = c->next) c->nextByX = c->next;
  byX = active;
}

void CCsgNode::AdvanceIntersection(int32_t y) {
  for (CCsgNode** cell = &active; *cell != nullptr;) {
    CCsgNode* child = *cell;
    if (y >= child->lastRow) {
      // Once one child has ended, the intersection is empty for good, so all the children can go.
      // The loop must stop here because cell may point into a deleted node.
      DeleteNodeList(active);
      DeleteNodeList(pending);
      active = pending = nullptr;
      break;
    }
    AdvanceScanline(child, y);
    if (child->firstRow > y) {
      *cell = child->next;
      MoveBackToPending(child);
      continue;
    }
    cell = &child->next;
  }
  StartPendingChildren(y);
  TakeRowRangeOfActive();
  byX = nullptr;
}

void CCsgNode::AdvanceDifference(int32_t y) {
  // On the first row the subtrahend moves from behind the minuend into active. From then on each
  // list holds one operand, which is the layout PixelSpans expects.
  if (active == nullptr && pending != nullptr) {
    active = pending->next;
    pending->next = nullptr;
    pending->StartRow(y);
    if (active != nullptr) active->StartRow(y);
  }
  CCsgNode* minuend = pending;
  CCsgNode* subtrahend = active;
  AdvanceScanline(minuend, y);
  AdvanceScanline(subtrahend, y);
  if (minuend == nullptr) {
    xMin = 9999;
    xMax = -9999;
    return;
  }
  xMin = minuend->xMin;
  xMax = minuend->xMax;
  // The range covers the subtrahend too, although it adds no solid. Spans gain depth by one step
  // per visited pixel: if the subtrahend began at 2 and the minuend at 10, a walk starting at 10
  // would step the subtrahend once instead of eight times.
  if (subtrahend != nullptr) {
    if (subtrahend->xMin < xMin) xMin = subtrahend->xMin;
    if (subtrahend->xMax > xMax) xMax = subtrahend->xMax;
  }
}

// ---------------------------------------------------------------------------------------------
// Per-pixel crossings

DepthCrossing* LeafCrossings(CCsgNode* leaf, int32_t x) {
  // 1. Spans reached at this pixel go to the front of the active list, in pending order.
  if (leaf->pendingSpans != nullptr && leaf->pendingSpans->firstX <= x) {
    // The reached spans are a prefix of the sorted pending list. They are chained through
    // nextActive, leaving nextInRow intact because that chain still owns them.
    RowSpan* first = leaf->pendingSpans;
    RowSpan* last = first;
    while (last->nextInRow != nullptr && last->nextInRow->firstX <= x) {
      last->nextActive = last->nextInRow;
      last = last->nextInRow;
    }
    leaf->pendingSpans = last->nextInRow;
    last->nextActive = leaf->activeSpans;
    leaf->activeSpans = first;
  }
  // 2. One crossing per span still covering x.
  DepthCrossing* head = nullptr;
  DepthCrossing** cell = &head;
  for (RowSpan** link = &leaf->activeSpans; *link != nullptr;) {
    RowSpan* span = *link;
    // Past its exclusive end, the span leaves just the active chain. It stays in the row list
    // until GiveBackRowSpans returns it.
    if (x >= span->endX) {
      *link = span->nextActive;
      continue;
    }
    // SetupRowSpan already gave the values at firstX, so stepping starts one pixel later: depth 4
    // with step 0.5 and firstX 3 gives 4 at x = 3 and 4.5 at x = 4. Each pixel of the span must
    // therefore be asked for once, from left to right.
    if (span->firstX < x) {
      span->depth += span->depthStep;
      StepSurfaceSample(span->sample);
    }
    // The crossing copies direction and depth but borrows the span, so it must not outlive the
    // spans of the row.
    DepthCrossing* crossing = g_depthCrossingPool.Take();
    crossing->span = span;
    crossing->direction = span->direction;
    crossing->depth = span->depth;
    *cell = crossing;
    cell = &crossing->next;
    link = &span->nextActive;
  }
  *cell = nullptr;
  return SortCrossingsNearestFirst(head);
}

// Reduces sorted crossings to entry and exit pairs. An entry is closed where the running sum of
// directions returns to zero: for 1, 1, -1, -1 the first and fourth survive and the inner two go
// back to the pool. The pair operations below require such lists of even length.
DepthCrossing* CollapseByWinding(DepthCrossing* list) {
  DepthCrossing* head = nullptr;
  DepthCrossing** cell = &head;
  while (list != nullptr) {
    DepthCrossing* entry = list;
    list = list->next;
    int sum = entry->direction;
    DepthCrossing* exit = nullptr;
    while (list != nullptr) {
      DepthCrossing* c = list;
      list = list->next;
      sum += c->direction;
      if (sum == 0) {
        exit = c;
        break;
      }
      g_depthCrossingPool.GiveBack(c);
    }
    // The sum never came back to zero, so there is no exit to pair with. The lone entry is dropped
    // to keep the list made of whole pairs.
    if (exit == nullptr) {
      g_depthCrossingPool.GiveBack(entry);
      break;
    }
    *cell = entry;
    entry->next = exit;
    cell = &exit->next;
  }
  *cell = nullptr;
  return head;
}

namespace {

// Builds a list by writing through a pointer to the last link. Appended records keep their old
// next until the following append or Finish, so a list is not usable before Finish. The object
// must not be copied, as cell may point at its own head.
struct CrossingOutput {
  DepthCrossing* head = nullptr;
  DepthCrossing** cell = &head;
  void Append(DepthCrossing* c) {
    *cell = c;
    cell = &c->next;
  }
  void AppendList(DepthCrossing* list) {
    *cell = list;
    while (*cell != nullptr) cell = &(*cell)->next;
  }
  DepthCrossing* Finish() {
    *cell = nullptr;
    return head;
  }
};

// The list must not be empty. The popped record still carries its old next pointer.
DepthCrossing* Pop(DepthCrossing*& list) {
  DepthCrossing* c = list;
  list = c->next;
  return c;
}

// Merges two crossing lists by depth, nearest first, the accumulated record first on equal depth.
DepthCrossing* MergeByDepth(DepthCrossing* acc, DepthCrossing* add) {
  // Works on raw crossings, which need not be paired yet; the caller collapses the merged list
  // afterwards.
  CrossingOutput out;
  while (acc != nullptr && add != nullptr) {
    if (add->depth > acc->depth)
      out.Append(Pop(add));
    else
      out.Append(Pop(acc));
  }
  out.AppendList(acc != nullptr ? acc : add);
  return out.Finish();
}

// Joins two lists of entry and exit pairs. The nearer entry opens an interval, which is extended
// while the other list overlaps it: (9, 4) and (6, 2) give (9, 2). Touching intervals are joined
// too, so (9, 5) and (5, 2) also give (9, 2).
DepthCrossing* UnionPairs(DepthCrossing* q, DepthCrossing* p) {
  CrossingOutput out;
  for (;;) {
    if (q == nullptr) {
      out.AppendList(p);
      break;
    }
    if (p == nullptr) {
      out.AppendList(q);
      break;
    }
    DepthCrossing** own = (p->depth > q->depth) ? &p : &q;
    DepthCrossing** other = (own == &p) ? &q : &p;
    out.Append(Pop(*own));
    DepthCrossing* currentExit = Pop(*own);
    for (;;) {
      DepthCrossing* r = *other;
      if (r == nullptr) {
        out.Append(currentExit);
        break;
      }
      DepthCrossing* rExit = r->next;
      if (rExit->depth >= currentExit->depth) {  // R ends no farther: swallowed
        *other = rExit->next;
        g_depthCrossingPool.GiveBack(r);
        g_depthCrossingPool.GiveBack(rExit);
        continue;
      }
      if (r->depth < currentExit->depth) {  // R begins beyond the current exit
        out.Append(currentExit);
        break;
      }
      *other = rExit->next;
      g_depthCrossingPool.GiveBack(currentExit);
      g_depthCrossingPool.GiveBack(r);
      currentExit = rExit;
      // The open interval now ends with the other list's exit, so the next pair to test comes from
      // the list whose exit was just dropped.
      DepthCrossing** swap = own;
      own = other;
      other = swap;
    }
  }
  return out.Finish();
}

// Keeps what two paired lists share. The nearer entry is discarded because the overlap starts at
// the later one: (9, 4) and (6, 2) give (6, 4). Touching intervals share nothing, unlike in a
// union. Unused records go back to the pool.
DepthCrossing* IntersectPairs(DepthCrossing* q, DepthCrossing* p) {
  CrossingOutput out;
  for (;;) {
    if (q == nullptr) {
      GiveBackCrossings(p);
      break;
    }
    if (p == nullptr) {
      GiveBackCrossings(q);
      break;
    }
    DepthCrossing** own = (p->depth > q->depth) ? &p : &q;
    DepthCrossing** other = (own == &p) ? &q : &p;
    g_depthCrossingPool.GiveBack(Pop(*own));
    DepthCrossing* currentExit = Pop(*own);
    for (;;) {
      DepthCrossing* r = *other;
      if (r == nullptr) {
        g_depthCrossingPool.GiveBack(currentExit);
        break;
      }
      DepthCrossing* rExit = r->next;
      if (rExit->depth >= currentExit->depth) {  // R inside the current pair
        *other = rExit->next;
        out.Append(r);
        out.Append(rExit);
        continue;
      }
      if (r->depth <= currentExit->depth) {  // R begins at or beyond the current exit
        g_depthCrossingPool.GiveBack(currentExit);
        break;
      }
      *other = rExit->next;
      out.Append(r);
      out.Append(currentExit);
      currentExit = rExit;
      DepthCrossing** swap = own;
      own = other;
      other = swap;
    }
  }
  return out.Finish();
}

// Subtracts b from a with three states: 1 is outside both, 2 inside A only, 3 inside B only.
// Crossings of B that bound the remaining solid stay in the result: (9, 2) minus (6, 4) gives (9,
// 6) and (4, 2).
DepthCrossing* DifferencePairs(DepthCrossing* a, DepthCrossing* b) {
  CrossingOutput out;
  int state = 1;
  for (;;) {
    if (state == 1) {
      if (a == nullptr || b == nullptr) {
        out.AppendList(a);
        GiveBackCrossings(b);
        break;
      }
      if (a->depth > b->depth) {
        out.Append(Pop(a));
        state = 2;
      } else {
        // On equal depth B is entered first, so a front face of A that coincides with one of B is
        // removed: (6, 2) minus (6, 4) leaves (4, 2).
        g_depthCrossingPool.GiveBack(Pop(b));
        state = 3;
      }
    } else if (state == 2) {  // inside A only; a points at the A exit
      // State 1 then appends the rest of A, beginning with the exit that is still open.
      if (b == nullptr) {
        state = 1;
        continue;
      }
      DepthCrossing* bExit = b->next;
      if (bExit->depth > a->depth) {  // a hole inside A
        DepthCrossing* bEntry = Pop(b);
        Pop(b);
        out.Append(bEntry);
        out.Append(bExit);
      } else if (a->depth >= b->depth) {
        out.Append(Pop(a));
        state = 1;
      } else {
        // B starts inside A and reaches to its exit or beyond, so B's entry closes the solid and
        // A's own exit is dropped: (9, 4) minus (6, 2) leaves (9, 6).
        out.Append(Pop(b));
        g_depthCrossingPool.GiveBack(Pop(a));
        state = 3;
      }
    } else {  // inside B only; b points at the B exit
      if (a == nullptr) {
        state = 1;
        continue;
      }
      DepthCrossing* aExit = a->next;
      if (b->depth < aExit->depth) {  // A hidden inside B
        DepthCrossing* aEntry = Pop(a);
        Pop(a);
        g_depthCrossingPool.GiveBack(aEntry);
        g_depthCrossingPool.GiveBack(aExit);
      } else if (b->depth >= a->depth) {
        g_depthCrossingPool.GiveBack(Pop(b));
        state = 1;
      } else {
        // B ends inside A, so its exit becomes the entry of what remains, replacing A's hidden
        // entry: (6, 2) minus (9, 4) leaves (4, 2).
        out.Append(Pop(b));
        g_depthCrossingPool.GiveBack(Pop(a));
        state = 2;
      }
    }
  }
  return out.Finish();
}

}  // namespace

// Returns the solid intervals at pixel x as entry and exit pairs, nearest first, or null for none.
// The caller owns the records and must give them back. Within a row, x has to rise one pixel at a
// time, because the leaves step their spans on each call.
DepthCrossing* CCsgNode::PixelSpans(CCsgNode* node, int32_t x) {
  if (node == nullptr) return nullptr;
  switch (node->op) {
    case kCsgLeaf:
      return CollapseByWinding(LeafCrossings(node, x));
    case kCsgUnionOfLeaves: {
      if (node->active == nullptr) return nullptr;
      DepthCrossing* acc = nullptr;
      // Raw crossings are merged before winding is counted, so an entry in one leaf can be closed
      // by an exit in another. Collapsing each leaf alone would drop such halves.
      for (CCsgNode* c = node->active; c != nullptr; c = c->next) acc = MergeByDepth(acc, LeafCrossings(c, x));
      return CollapseByWinding(acc);
    }
    case kCsgUnion: {
      DepthCrossing* acc = nullptr;
      for (CCsgNode** link = &node->byX; *link != nullptr;) {
        CCsgNode* child = *link;
        // The children are in order of xMin, so those that follow start even further right.
        if (child->xMin > x) break;
        if (child->xMax <= x) {
          *link = child->nextByX;
          continue;
        }
        acc = UnionPairs(acc, PixelSpans(child, x));
        link = &child->nextByX;
      }
      return acc;
    }
    case kCsgIntersection: {
      // A child still pending does not reach this row, and an intersection needs them all.
      if (node->pending != nullptr || node->active == nullptr) return nullptr;
      DepthCrossing* acc = PixelSpans(node->active, x);
      for (CCsgNode* c = node->active->next; c != nullptr; c = c->next) {
        if (c->xMin > x) {
          GiveBackCrossings(acc);
          return nullptr;
        }
        if (c->xMax <= x) {
          // The result is empty from here on, but the loop goes on so that the remaining children
          // are still stepped for this pixel. IntersectPairs returns their crossings when acc is
          // null.
          GiveBackCrossings(acc);
          acc = nullptr;
          continue;
        }
        acc = IntersectPairs(acc, PixelSpans(c, x));
      }
      return acc;
    }
    case kCsgDifference: {
      DepthCrossing* a = PixelSpans(node->pending, x);
      // Evaluated even when the minuend gave nothing, because the subtrahend's spans must be
      // stepped at this pixel as well.
      DepthCrossing* b = PixelSpans(node->active, x);
      return DifferencePairs(a, b);
    }
    default:
      return nullptr;
  }
}

// A steady clock does not jump when the system time is changed. Its starting point is arbitrary,
// so just differences between readings mean anything.
double SpanPoolClockSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void ReleaseRenderScene(CCsgNode* root) {
  // The tree goes first so that its records are back in the pools before they are trimmed; a pool
  // with records still out would be freed entirely.
  delete root;
  --g_renderSceneCount;
  if (g_renderSceneCount > 0) return;
  g_renderSceneCount = 0;
  g_edgeRecordPool.KeepWhatThePeakUsed();
  g_rowSpanPool.KeepWhatThePeakUsed();
  g_depthCrossingPool.KeepWhatThePeakUsed();
  // Called before the vertex and sample pools are trimmed, so that any of their records it gives
  // back are counted as returned.
  if (g_releaseRenderResources != nullptr) g_releaseRenderResources();
  g_vertexNodePool.KeepWhatThePeakUsed();
  g_surfaceSamplePool.KeepWhatThePeakUsed();
  g_vertexDataPool.KeepWhatThePeakUsed();
  g_poolsKeptSince = SpanPoolBlockCount() > 0 ? SpanPoolClockSeconds() : -1.0;
}

// Frees the kept blocks once they have been unused for the idle time. A negative now means that
// the clock is read here. Does nothing while a scene is alive or when no blocks are kept.
void ReleaseIdleSpanPools(double now) {
  if (g_renderSceneCount > 0 || g_poolsKeptSince < 0.0) return;
  if (now < 0.0) now = SpanPoolClockSeconds();
  if (now - g_poolsKeptSince >= kSpanPoolsIdleSeconds) FreeEveryPool();
}

namespace {
// The constants exist for their initialisers, which register the reset and the idle task during
// static initialisation.
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kRender, ResetSpanCsgState);
[[maybe_unused]] const bool kIdleTaskRegistered = RegisterIdleTask([] { ReleaseIdleSpanPools(); });
}  // namespace
