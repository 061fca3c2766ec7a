// Span-CSG scan-line engine.
//
// A tree of CSG nodes whose leaves are triangle primitives in raster space is evaluated row by row
// into depth crossings per pixel: pairs (entry, exit), nearest pair first, entry depth >= exit depth.
// Boolean objects are never turned into geometry; renderer, slicing, estimates and NC sampling all
// read these crossings.
//
// Calling protocol:
//   1. set g_spanShadingMode, g_rasterWindow and the render matrices, build the tree;
//   2. for each row y from the window's first row upwards, in order: when the root exists and y is not
//      below its firstRow, AdvanceScanline(root, y); then for every x from xMin to xMax ascending,
//      skipping x below root->xMin, PixelSpans(root, x), use the list, give its records back;
//   3. ReleaseRenderScene(root) once.
#pragma once

#include <cstdint>

#include "kernel/vector_math.h"

struct RenderMaterial;  // shading material; defined by the renderer's material code
struct RowSpan;
struct EdgeRecord;
struct SurfaceSample;
struct VertexData;

// ---------------------------------------------------------------------------------------------
// Records

struct DepthCrossing {
  DepthCrossing* next = nullptr;
  RowSpan* span = nullptr;  // the span that produced it
  int16_t direction = 0;    // +1 / -1: screen-space orientation of the crossed surface
  float depth = 0.0f;       // larger is nearer to the viewer

  DepthCrossing*& PoolLink() { return next; }
};

struct SurfaceSample {
  SurfaceSample* next = nullptr;
  float colour[3] = {0, 0, 0};
  float colourStep[3] = {0, 0, 0};
  float u = 0, v = 0, uStep = 0, vStep = 0;
  Vec3 position, positionStep;
  Vec3 normal;
  Vec3 tangentU, tangentV;
  Vec3 normalStep, tangentUStep, tangentVStep;
  RenderMaterial* material = nullptr;
  // What the material asks for (MaterialAttributes), kept with the material so that a step per pixel
  // does not ask again.
  uint32_t attributes = 0;

  SurfaceSample*& PoolLink() { return next; }
};

struct EdgeRecord {
  EdgeRecord* next = nullptr;
  float x = 0, xStep = 0;          // per row
  float depth = 0, depthStep = 0;  // per row
  SurfaceSample* sample = nullptr;  // owned
  RenderMaterial* material = nullptr;

  EdgeRecord*& PoolLink() { return next; }
};

struct RowSpan {
  RowSpan* nextInRow = nullptr;
  RowSpan* nextActive = nullptr;
  EdgeRecord* edgeA = nullptr;
  EdgeRecord* edgeB = nullptr;
  int16_t direction = 0;
  int32_t firstX = 0;
  int32_t endX = 0;
  float depth = 0;
  float depthStep = 0;
  SurfaceSample* sample = nullptr;  // owned

  RowSpan*& PoolLink() { return nextInRow; }
};

struct VertexData {
  VertexData* next = nullptr;
  Vec3 position;
  Vec3 normal;
  Vec3 tangentU, tangentV;
  float u = 0, v = 0;

  VertexData*& PoolLink() { return next; }
};

struct VertexNode {
  VertexNode* next = nullptr;
  float x = 0, y = 0, depth = 0;  // raster position
  VertexData* data = nullptr;     // owned

  VertexNode*& PoolLink() { return next; }
};

// ---------------------------------------------------------------------------------------------
// Record pools: free lists over blocks of 1024 records. When the last scene is released each pool
// keeps as many blocks as that scene used at most, for the next scene (a view redrawn scene after
// scene builds in them without fresh memory); they go back to the system once no scene has been
// alive for kSpanPoolsIdleSeconds (ReleaseIdleSpanPools, which the idle loop runs).

template <class T>
struct RecordPool {
  static constexpr int kBlockSize = 1024;

  T* freeList = nullptr;
  T** blocks = nullptr;
  int32_t blockCount = 0;
  int32_t blockCapacity = 0;  // entries the block table has room for (it grows by doubling)
  int64_t outstanding = 0;  // records taken and not yet given back
  int64_t peak = 0;         // the most records taken at once since the pool was last cut back

  // A record reset to its start values.
  T* Take();
  // Pushes one record (its owned records are the caller's business).
  void GiveBack(T* record);
  // Splices a whole list, linked through PoolLink, onto the free list.
  void GiveBackList(T* head);
  // Frees every block and the table; the pool is empty afterwards.
  void FreeAll();
  // With every record given back: keeps the blocks the peak needed, every record of them free, and
  // frees the rest; with records still out, FreeAll.
  void KeepWhatThePeakUsed();
};

extern RecordPool<DepthCrossing> g_depthCrossingPool;
extern RecordPool<RowSpan> g_rowSpanPool;
extern RecordPool<EdgeRecord> g_edgeRecordPool;
extern RecordPool<SurfaceSample> g_surfaceSamplePool;
extern RecordPool<VertexNode> g_vertexNodePool;
extern RecordPool<VertexData> g_vertexDataPool;

// Give back a record together with the sample or vertex data it owns.
void GiveBackRowSpan(RowSpan* span);
void GiveBackEdge(EdgeRecord* edge);
void GiveBackVertexNode(VertexNode* node);
// Give back a list of crossings (linked through next).
void GiveBackCrossings(DepthCrossing* list);

// Total records of all six pools not given back (0 when nothing leaks).
int64_t OutstandingSpanRecords();
// Total blocks held by all six pools.
int32_t SpanPoolBlockCount();

constexpr double kSpanPoolsIdleSeconds = 3.0;
// Frees the blocks kept for the next scene once no scene has been alive for kSpanPoolsIdleSeconds
// up to `now` (the steady clock's seconds; negative: now).
void ReleaseIdleSpanPools(double now = -1.0);
// The steady clock's seconds, as ReleaseIdleSpanPools counts them.
double SpanPoolClockSeconds();

// ---------------------------------------------------------------------------------------------
// Globals

struct RasterWindow {
  int32_t yMax;
  int32_t yMin;
  int32_t xMax;
  int32_t xMin;
};
extern RasterWindow g_rasterWindow;

// 0 flat colour, 1 smooth (full surface attributes), 2 geometry only (depth alone).
extern int16_t g_spanShadingMode;

// Number of scene trees alive.
extern int32_t g_renderSceneCount;

// Which surface attributes a material needs interpolated (smooth mode). The renderer's material code
// installs the real query; without it every attribute is carried.
enum SampleAttribute : uint32_t {
  kSamplePosition = 1u,
  kSampleNormal = 2u,
  kSampleTexture = 4u,
  kSampleTangents = 8u,
};
using MaterialAttributeQuery = uint32_t (*)(const RenderMaterial* material);
extern MaterialAttributeQuery g_materialAttributeQuery;
uint32_t MaterialAttributes(const RenderMaterial* material);

// Sets the attributes `needs` asks for (the normal always) of `s` between `a` and `b`: the step of
// each is (b - a) * inv, its value a + step * offset. Used for edges (per row) and spans (per pixel).
void InterpolateSampleAttributes(SurfaceSample* s, const VertexData& a, const VertexData& b, uint32_t needs,
                                 float inv, float offset);
void InterpolateSampleAttributes(SurfaceSample* s, const SurfaceSample& a, const SurfaceSample& b, uint32_t needs,
                                 float inv, float offset);

// Flat-colour mode: the colour of a vertex with the given view-space normal under the material.
// The renderer installs the real lighting; without it a plain grey by the normal's z is used.
using FlatVertexColourFunction = void (*)(const RenderMaterial* material, Vec3 normal, float rgb[3]);
extern FlatVertexColourFunction g_flatVertexColour;

// Called by ReleaseRenderScene when the last scene goes, between the crossing pool and the vertex
// pools: the renderer frees its texture cache and render materials there.
using SceneResourceRelease = void (*)();
extern SceneResourceRelease g_releaseRenderResources;

// Puts the engine's process-wide state back to its start-up values (frees the pools).
void ResetSpanCsgState();

// ---------------------------------------------------------------------------------------------
// Tree nodes

enum CCsgOp : uint8_t {
  kCsgLeaf = 0,
  kCsgUnionOfLeaves = 1,
  kCsgUnion = 2,
  kCsgIntersection = 3,
  kCsgDifference = 4,
};

class CCsgNode {
 public:
  // A composite node over a list of nodes linked through next (the list is consumed). A difference
  // takes exactly two children, the minuend first.
  CCsgNode(uint8_t op, CCsgNode* children);
  virtual ~CCsgNode();
  CCsgNode(const CCsgNode&) = delete;
  CCsgNode& operator=(const CCsgNode&) = delete;

  virtual void StartRow(int32_t y);
  virtual void FeedRow(int32_t y);

  // Brings a subtree to row y.
  static void AdvanceScanline(CCsgNode* node, int32_t y);
  // The crossing list of the subtree at pixel x of the current row; the caller owns it.
  static DepthCrossing* PixelSpans(CCsgNode* node, int32_t x);

  CCsgNode* next = nullptr;
  CCsgNode* nextByX = nullptr;
  RowSpan* rowSpans = nullptr;
  RowSpan* activeSpans = nullptr;
  RowSpan* pendingSpans = nullptr;
  uint8_t op = kCsgLeaf;
  CCsgNode* pending = nullptr;
  CCsgNode* active = nullptr;
  CCsgNode* byX = nullptr;
  RenderMaterial* material = nullptr;
  int32_t xMin = 9999;
  int32_t xMax = -9999;
  int32_t firstRow = 30000;
  int32_t lastRow = -30000;

 protected:
  // Leaves.
  CCsgNode();
  void GiveBackRowSpans();

 private:
  void AdvanceLeaf(int32_t y);
  void AdvanceUnion(int32_t y);
  void AdvanceIntersection(int32_t y);
  void AdvanceDifference(int32_t y);
  void MoveBackToPending(CCsgNode* child);
  // Moves the pending children whose first row has come (in first-row order) to the end of the
  // active list, each started and advanced to row y.
  void StartPendingChildren(int32_t y);
  // Sorts the active children by xMin and takes the row's x range from them. With none active, xMax
  // is -9999 and firstRow becomes that of the next pending child, if any; returns whether any is active.
  bool TakeRowRangeOfActive();
};

// Deletes a tree (null allowed) and counts one scene less; the last scene frees the pools.
void ReleaseRenderScene(CCsgNode* root);

// Gives a sample its material and the attributes the material asks for.
inline void SetSampleMaterial(SurfaceSample* sample, RenderMaterial* material) {
  sample->material = material;
  sample->attributes = MaterialAttributes(material);
}

// Steps a sample by one pixel or row in the current shading mode: the smooth mode's attributes that
// the sample's material asks for, or the flat colours. Every pixel of every span steps one.
inline void StepSmoothSurfaceSample(SurfaceSample* sample) {
  const uint32_t needs = sample->attributes;
  if (needs & kSamplePosition) AddToVec3(sample->position, sample->positionStep);
  AddToVec3(sample->normal, sample->normalStep);
  if (needs & kSampleTexture) {
    sample->u += sample->uStep;
    sample->v += sample->vStep;
  }
  if (needs & kSampleTangents) {
    AddToVec3(sample->tangentU, sample->tangentUStep);
    AddToVec3(sample->tangentV, sample->tangentVStep);
  }
}
inline void StepSurfaceSample(SurfaceSample* sample) {
  if (sample == nullptr) return;
  if (g_spanShadingMode == 0) {
    for (int c = 0; c < 3; ++c) sample->colour[c] += sample->colourStep[c];
  } else if (g_spanShadingMode == 1) {
    StepSmoothSurfaceSample(sample);
  }
}

// Sets a row span up between its two edges for the current row; false when it covers no pixel.
bool SetupRowSpan(RowSpan* span);

// The crossings of a leaf at pixel x, nearest first (not collapsed).
DepthCrossing* LeafCrossings(CCsgNode* leaf, int32_t x);

// Collapses a crossing list (nearest first) into (entry, exit) pairs by winding count.
DepthCrossing* CollapseByWinding(DepthCrossing* list);

// The adaptive list sort used by the engine, for tests: sorts integers linked through next.
struct SortProbe {
  SortProbe* next;
  int key;
  int id;
};
SortProbe* SortProbesAscending(SortProbe* list);
