// Render primitives: the render matrix stack, point projection to raster space, the triangle-list
// callback and the triangle primitive that scan-converts its triangles row by row into row spans.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/vector_math.h"
#include "render/span_csg.h"

// ---------------------------------------------------------------------------------------------
// Render matrix stack

extern MatrixStackNode g_renderMatrixBase;  // permanent bottom node (identity)
extern MatrixStackNode* g_renderMatrixTop;
extern Matrix4 g_renderCameraMatrix;  // top matrix's result space to raster space, set per render

void PushRenderMatrix();
// top := m x top (m is applied first).
void MultiplyRenderMatrix(const Matrix4& m);
void PopRenderMatrix();
Matrix4 CurrentRenderMatrix();

// The point through top x camera as a homogeneous row vector in double precision; divided by w when
// w is neither 1 nor 0. Result: (raster x, raster y, depth).
Vec3 ProjectPoint(float x, float y, float z);

// Puts the matrix stack and the triangle append cell back to their start-up state.
void ResetRenderPrimitivesState();

// ---------------------------------------------------------------------------------------------
// Triangle lists

// Tail link of the triangle list that AppendTriangle extends.
extern VertexNode** g_vertexAppendCell;

// Appends three vertex nodes (points in the given order) at g_vertexAppendCell and advances it.
void AppendTriangle(float x0, float y0, float z0, float x1, float y1, float z1, float x2, float y2, float z2);

// ---------------------------------------------------------------------------------------------
// Triangle primitive

class CPolygonPrim : public CCsgNode {
 public:
  CPolygonPrim();
  ~CPolygonPrim() override;

  // Takes ownership of a triangle list (three nodes per triangle) and prepares the primitive.
  // Triangles with a vertex that is not finite are refused (given back), as are trailing nodes that
  // do not make a whole triangle.
  void SetTriangles(VertexNode* list);

  // Produces this row's spans in rowSpans.
  void FeedRow(int32_t y) override;

  VertexNode* triangles = nullptr;  // ascending by first row, each starting at its top vertex
  EdgeRecord* edges = nullptr;      // two per active triangle, in triangle order

 private:
  std::vector<VertexNode*> tops_;  // the triangles' tops in list order as set (fetched ahead on release)
};

// Sets an edge up from vertex p to vertex q for row y.
void SetupEdge(EdgeRecord* edge, const VertexNode* p, const VertexNode* q, int32_t y);
