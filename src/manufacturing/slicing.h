// Slicing the solid model into SLC files on the span-CSG engine.
//
// The engine is driven with a matrix that maps a model point to (column, row, depth) grid units:
// rows are layers, columns run along one horizontal axis and depth along the other. Each row's
// crossings are traced into closed rings (outer boundaries counter-clockwise, holes clockwise in
// (depth, column) seen from increasing rows) and written as one SLC layer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "kernel/vector_math.h"

class CCsgNode;
struct RowSpan;

// One vertex of a contour: x is the depth, y the column, both in grid units.
struct ContourPoint {
  ContourPoint* next = nullptr;
  float x = 0.0f;
  float y = 0.0f;
};

// The free list of contour points, fed by blocks of 1024 records.
struct PointNodePool {
  static constexpr int kBlockSize = 1024;
  ContourPoint* freeList = nullptr;
  ContourPoint** blocks = nullptr;
  int32_t blockCount = 0;
};
extern PointNodePool g_pointNodePool;

ContourPoint* AllocContourPoint();
// Releases every block of the pool (the points of all contours with them).
void FreeContourPointBlocks();

// One end of an open chain still being traced.
struct ContourChainEnd {
  ContourChainEnd* next = nullptr;     // the next end of the active list
  ContourChainEnd* partner = nullptr;  // the chain's other end
  ContourPoint* point = nullptr;       // the point at this end
  RowSpan* source = nullptr;           // the engine record of the last crossing taken here
  int32_t sameSource = 0;
};

// A closed ring of one layer (the points' next pointers form a cycle).
struct SliceContour {
  SliceContour* next = nullptr;
  ContourPoint* ring = nullptr;
};

// The number of points of a ring (0 for null).
uint32_t RingPointCount(const ContourPoint* ring);

// Traces the current row of the engine over columns 0 to columnCount - 1 into closed rings; the
// most recently closed ring comes first. The scene may be null (no rings). Points lie at (depth,
// column); with cell edges the grid's column k stands for the cell from k to k + 1 sampled in its
// middle: the points lie at column + 0.5 and, where an interval begins or ends, the ring reaches on
// at its depths to the cell's edge, so that the rings cover the cells their samples stand for.
SliceContour* TraceContours(CCsgNode* scene, int32_t columnCount, bool cellEdges = false);
// Takes the repeated points and the out-and-back spurs of zero width out of every ring, and drops
// the rings that are left without an area, so that each ring is a simple polygon. The points taken
// out go back to the pool.
void SimplifyContours(SliceContour*& list);
// Gives every point of every contour back to the pool and frees the list.
void FreeContours(SliceContour*& list);

// The box of the shown and picked solids (surfaces, facet meshes, blocks, jewels, Boolean objects)
// on any layer; true only when min lies strictly below max on all three axes. Without `withJewels`
// the objects that count as jewels are left out.
bool SolidsBoundingBox(Vec3& min, Vec3& max, bool withJewels = true);

// Everything a slicing run needs besides the model.
struct SliceParameters {
  int unit = 0;                 // 0 millimetres ("MM"), 1 inches ("INCH")
  float thickness = 0.1f;       // millimetres
  float resolution = 0.1f;      // XY cell size, millimetres
  float scaleX = 1.0f, scaleY = 1.0f, scaleZ = 1.0f;
  float modelUnitFactor = 1.0f;   // 1 for a model in millimetres, 1/25.4 in inches
  float outputUnitFactor = 1.0f;  // the same for the output unit
  int xyOffset = 0;
  int startAtZero = 0;
  int axis = 0;                 // 0 z, 1 x, 2 y
};

// Slices the visible solids into an SLC file. 0 when every layer was written; -1 for a thickness
// below 0.00001, no solid box (no file made in either case), or a cancel (the file is then whole up
// to the cancelled layer); kSliceCannotWrite when the file cannot be created or a write or its close
// fails (any earlier file at the path stays as it was).
constexpr int kSliceCannotWrite = -2;
// The grid the solids' box and the cell sizes ask for would not fit (see kMaxSliceGridCells), or the
// box is not finite: nothing was written, no file made.
constexpr int kSliceGridTooLarge = -3;
// What a command says when its slicing was refused with kSliceGridTooLarge.
std::string SliceGridTooLargeMessage();
int SliceToSlcFile(const std::string& path, int unit, float thickness, float resolution, float scaleX, float scaleY,
                   float scaleZ, float modelUnitFactor, float outputUnitFactor, int xyOffset, int startAtZero,
                   int axis);
int SliceToSlcFile(const std::string& path, const SliceParameters& p);

// The grid of a slicing run over the box: the matrix from model space to (column, row, depth), the
// counts and the writer's offsets. Exposed so that tests can slice their own span scenes.
// The most cells a slice grid has along any axis, and the farthest from the origin (in cells) its
// box may reach: the grid's coordinates are floats, which tell neighbouring cells apart up to 2^24.
constexpr double kMaxSliceGridCells = 16777216.0;

struct SliceGrid {
  bool fits = false;  // the box is finite and within kMaxSliceGridCells on every axis
  Matrix4 matrix;
  int32_t depthCells = 0;  // nx
  int32_t columns = 0;     // ny
  int32_t rows = 0;        // nz
  float rowOrigin = 0.0f;  // R: the row of model height 0 (a whole number)
  float offsetX = 0.0f, offsetY = 0.0f, offsetZ = 0.0f;
  float outputScaleX = 0.0f, outputScaleY = 0.0f, outputScaleZ = 0.0f;
};
SliceGrid MakeSliceGrid(Vec3 min, Vec3 max, const SliceParameters& p);

// The layer loop over a built scene (null allowed) into an open file: header, rows, termination,
// final header. 0 when all rows were done, -1 after a cancel.
int SliceSceneIntoFile(CCsgNode* scene, std::FILE* file, const SliceGrid& grid, const SliceParameters& p);

// Slices into orvanite.slc in the private temporary folder and turns that into a binary STL file
// with caps. Nothing is reported when slicing fails, but for a grid that would not fit.
void SliceToStlFile(const std::string& stlPath, float thickness, float resolution);
