// Plain CSG scenes made of triangle meshes: generators for simple solids, conversion into a span-CSG
// tree (geometry only), a full-window scan, and a dump as plain files (one binary STL per leaf and a
// tree.txt) that another CSG renderer can draw for comparison.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kernel/vector_math.h"
#include "render/span_csg.h"

class CFacetObject;

struct SceneTriangle {
  Vec3 p[3];
};

struct CsgScene {
  struct Node {
    uint8_t op = kCsgLeaf;  // CCsgOp
    std::vector<int> children;
    std::vector<SceneTriangle> triangles;  // leaves, model units
  };
  std::vector<Node> nodes;
  int root = -1;
  Matrix4 view;  // model units to raster (x column, y row, z depth)
  int width = 0;
  int height = 0;

  int AddLeaf(std::vector<SceneTriangle> triangles);
  int AddNode(uint8_t op, std::vector<int> children);
  int64_t TriangleCount() const;
};

// Closed, consistently oriented meshes (outward normals by the right-hand rule).
void AddBox(std::vector<SceneTriangle>& out, Vec3 lo, Vec3 hi);
void AddSphere(std::vector<SceneTriangle>& out, Vec3 centre, float radius, int segments, int rings);
// A cylinder from base along the unit axis.
void AddCylinder(std::vector<SceneTriangle>& out, Vec3 base, Vec3 axis, float radius, float length, int segments);
// A band of rectangular cross-section about the z axis: inner and outer radius, z from z0 to z1.
void AddRingBand(std::vector<SceneTriangle>& out, float innerRadius, float outerRadius, float z0, float z1,
                 int segments);
// A round stone: a crown cone over a pavilion cone around the axis through centre along the unit axis.
void AddRoundStone(std::vector<SceneTriangle>& out, Vec3 centre, Vec3 axis, float radius, int segments);

// A view matrix that maps the box [lo, hi] into a width x height raster, keeping proportions,
// looking along -z (model z becomes depth), rows growing downwards.
Matrix4 FitViewMatrix(Vec3 lo, Vec3 hi, int width, int height);

// A rotation of the given degrees about the x axis (y towards z).
Matrix4 RotationAboutX(float degrees);
// Every point of the scene through m.
void TransformScene(CsgScene& scene, const Matrix4& m);
// The scene's raster size and a view that fits all its points into it (FitViewMatrix).
void FitSceneView(CsgScene& scene, int width, int height);

// The ring of the benchmarks: a band of 8.5 to 10 around z, 3 high, cut by 12 radial cylinders, a
// round stone seated in each hole; tilted by 55 degrees about x and fitted into the raster.
// Tree: union(union(difference(band, union(12 holes))), 12 stones). Node 0 is the band, then per
// hole k the hole (1 + 2k) and its stone (2 + 2k).
CsgScene MakeRingScene(int width, int height);

// The span-CSG tree of the scene in geometry-only mode: every vertex through the scene's view matrix.
// Counts one live scene; release it with ReleaseRenderScene.
CCsgNode* BuildSceneTree(const CsgScene& scene);

// Runs the calling protocol over the whole raster window (0..width-1, 0..height-1): every pixel's
// crossing list is handed to visit (may be null) and given back afterwards. Returns the number of
// crossings seen. Sets shading mode 2 and the raster window; builds and releases the tree.
using PixelVisitor = std::function<void(int x, int y, const DepthCrossing* pairs)>;
int64_t ScanScene(const CsgScene& scene, const PixelVisitor& visit);

// Scans an existing tree (built for the raster window 0..width-1, 0..height-1) by the calling
// protocol, handing every pixel's crossing list to visit (when set) and giving it back. Returns the
// number of crossings seen. The tree stays alive.
int64_t ScanTree(CCsgNode* root, int width, int height, const PixelVisitor& visit = PixelVisitor());

// A facet object of the triangles: three points of its own per triangle, one 3-point face each. The
// caller owns it.
CFacetObject* NewFacetObject(const std::vector<SceneTriangle>& triangles);

// Writes leaf_<n>.stl (binary, model units) for every leaf and tree.txt into folder (created).
// Returns false when a file cannot be written.
bool WriteSceneFiles(const CsgScene& scene, const std::string& folder);
