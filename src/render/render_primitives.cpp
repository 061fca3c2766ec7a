// Render matrix stack, projection and the triangle primitive.
#include "render/render_primitives.h"
#include "platform/program_state.h"

#include <algorithm>
#include <cmath>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Matrix stack

namespace {

MatrixStackNode MakeBaseNode() {
  MatrixStackNode node;
  node.previous = nullptr;
  node.matrix = kIdentityMatrix;
  return node;
}

}  // namespace

MatrixStackNode g_renderMatrixBase = MakeBaseNode();
MatrixStackNode* g_renderMatrixTop = &g_renderMatrixBase;
Matrix4 g_renderCameraMatrix;
VertexNode** g_vertexAppendCell = nullptr;

void PushRenderMatrix() {
  MatrixStackNode* node = new MatrixStackNode;
  node->previous = g_renderMatrixTop;
  node->matrix = g_renderMatrixTop->matrix;
  g_renderMatrixTop = node;
}

void MultiplyRenderMatrix(const Matrix4& m) { g_renderMatrixTop->matrix = MultiplyMatrix4(m, g_renderMatrixTop->matrix); }

void PopRenderMatrix() {
  if (g_renderMatrixTop == &g_renderMatrixBase || g_renderMatrixTop == nullptr) return;
  MatrixStackNode* node = g_renderMatrixTop;
  g_renderMatrixTop = node->previous;
  delete node;
}

Matrix4 CurrentRenderMatrix() { return g_renderMatrixTop->matrix; }

void ResetRenderPrimitivesState() {
  while (g_renderMatrixTop != &g_renderMatrixBase && g_renderMatrixTop != nullptr) PopRenderMatrix();
  g_renderMatrixTop = &g_renderMatrixBase;
  g_renderMatrixBase.matrix = kIdentityMatrix;
  g_renderCameraMatrix = Matrix4();
  g_vertexAppendCell = nullptr;
}

namespace {

void RowTimesMatrix(const double in[4], const Matrix4& m, double out[4]) {
  for (int c = 0; c < 4; ++c)
    out[c] = in[0] * m[c] + in[1] * m[4 + c] + in[2] * m[8 + c] + in[3] * m[12 + c];
}

}  // namespace

Vec3 ProjectPoint(float x, float y, float z) {
  const double p[4] = {x, y, z, 1.0};
  double q[4];
  double r[4];
  RowTimesMatrix(p, g_renderMatrixTop->matrix, q);
  RowTimesMatrix(q, g_renderCameraMatrix, r);
  if (r[3] != 1.0 && r[3] != 0.0) {
    r[0] /= r[3];
    r[1] /= r[3];
    r[2] /= r[3];
  }
  return Vec3(static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2]));
}

void AppendTriangle(float x0, float y0, float z0, float x1, float y1, float z1, float x2, float y2, float z2) {
  if (g_vertexAppendCell == nullptr) return;
  const float points[3][3] = {{x0, y0, z0}, {x1, y1, z1}, {x2, y2, z2}};
  for (const auto& p : points) {
    VertexNode* node = g_vertexNodePool.Take();
    node->x = p[0];
    node->y = p[1];
    node->depth = p[2];
    node->next = nullptr;
    *g_vertexAppendCell = node;
    g_vertexAppendCell = &node->next;
  }
}

// ---------------------------------------------------------------------------------------------
// Edges

namespace {

void VertexColour(const RenderMaterial* material, const VertexNode* v, float rgb[3]) {
  const Vec3 normal = v->data != nullptr ? v->data->normal : Vec3(0, 0, 1);
  if (g_flatVertexColour != nullptr) {
    g_flatVertexColour(material, normal, rgb);
    return;
  }
  const float shade = 0.2f + 0.8f * std::fabs(normal.z);
  rgb[0] = rgb[1] = rgb[2] = shade;
}

void StepEdge(EdgeRecord* edge) {
  edge->x += edge->xStep;
  edge->depth += edge->depthStep;
  StepSurfaceSample(edge->sample);
}

// Integer row of a coordinate, kept well inside the 32-bit range.
int32_t RowOf(double value) {
  if (value < -1e9) value = -1e9;
  if (value > 1e9) value = 1e9;
  return static_cast<int32_t>(value);
}

bool Finite(const VertexNode* v) { return std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->depth); }

}  // namespace

void SetupEdge(EdgeRecord* edge, const VertexNode* p, const VertexNode* q, int32_t y) {
  if (g_spanShadingMode != 2) {
    if (edge->sample == nullptr) edge->sample = g_surfaceSamplePool.Take();
    SetSampleMaterial(edge->sample, edge->material);
  }
  const float dy = q->y - p->y;
  if (std::fabs(dy) < 0.001f) {
    edge->x = p->x;
    edge->depth = p->depth;
    return;
  }
  const float inv = 1.0f / dy;
  // Rounded up in double precision: in single precision a whole row from 8192 on plus 0.9999 rounds
  // to the next row, and the edge would be set up one row late.
  double start = std::floor(static_cast<double>(p->y) + 0.9999);
  if (start < static_cast<double>(y)) start = static_cast<double>(y);
  const float offset = static_cast<float>(start - static_cast<double>(p->y));
  edge->xStep = (q->x - p->x) * inv;
  edge->x = p->x + edge->xStep * offset;
  edge->depthStep = (q->depth - p->depth) * inv;
  edge->depth = p->depth + edge->depthStep * offset;
  SurfaceSample* s = edge->sample;
  if (g_spanShadingMode == 0) {
    float cp[3];
    float cq[3];
    VertexColour(edge->material, p, cp);
    VertexColour(edge->material, q, cq);
    for (int c = 0; c < 3; ++c) {
      s->colourStep[c] = (cq[c] - cp[c]) * inv;
      s->colour[c] = cp[c] + s->colourStep[c] * offset;
    }
  } else if (g_spanShadingMode == 1) {
    static const VertexData kNoData{};
    const VertexData* a = p->data != nullptr ? p->data : &kNoData;
    const VertexData* b = q->data != nullptr ? q->data : &kNoData;
    InterpolateSampleAttributes(s, *a, *b, s->attributes, inv, offset);
  }
}

// ---------------------------------------------------------------------------------------------
// CPolygonPrim

CPolygonPrim::CPolygonPrim() = default;

namespace {

// Gives every triangle vertex and every edge back to its pool and empties both lists. The vertex list
// is linked through the pool's own link, so it goes back in one piece once its vertex data are back.
// The tops in list order, as the triangles were set (some may have gone since), are fetched a few
// triangles ahead: the list runs by first row, not through memory.
void GiveBackTrianglesAndEdges(VertexNode*& triangles, EdgeRecord*& edges, std::vector<VertexNode*>& tops) {
  if (triangles != nullptr) {
    constexpr size_t kAhead = 8;
    VertexNode* last = triangles;
    int64_t count = 0;
    size_t k = 0;
    for (VertexNode* v = triangles; v != nullptr; v = v->next) {
      if (count % 3 == 0) {
        if (k + kAhead < tops.size()) __builtin_prefetch(tops[k + kAhead]);
        ++k;
      }
      if (v->data != nullptr) {
        g_vertexDataPool.GiveBack(v->data);
        v->data = nullptr;
      }
      last = v;
      ++count;
    }
    last->next = g_vertexNodePool.freeList;
    g_vertexNodePool.freeList = triangles;
    g_vertexNodePool.outstanding -= count;
  }
  triangles = nullptr;
  tops.clear();
  tops.shrink_to_fit();
  for (EdgeRecord* e = edges; e != nullptr;) {
    EdgeRecord* following = e->next;
    GiveBackEdge(e);
    e = following;
  }
  edges = nullptr;
}

}  // namespace

CPolygonPrim::~CPolygonPrim() { GiveBackTrianglesAndEdges(triangles, edges, tops_); }

void CPolygonPrim::SetTriangles(VertexNode* list) {
  // Anything held before goes back first.
  GiveBackTrianglesAndEdges(triangles, edges, tops_);
  GiveBackRowSpans();

  // The triangles' tops and first rows in list order; the tops are then put in row order into tops_,
  // which the linking reads a few triangles ahead (the row order jumps through memory).
  std::vector<VertexNode*> listOrder;
  std::vector<int32_t> firstRows;
  listOrder.reserve(256);  // a small primitive grows them no further
  firstRows.reserve(256);
  firstRow = 30000;
  lastRow = -30000;
  int32_t largestFirstRow = -30000;
  bool any = false;
  for (VertexNode* v0 = list; v0 != nullptr;) {
    VertexNode* v1 = v0->next;
    VertexNode* v2 = v1 != nullptr ? v1->next : nullptr;
    if (v2 == nullptr) {  // not a whole triangle
      GiveBackVertexNode(v0);
      GiveBackVertexNode(v1);
      break;
    }
    VertexNode* following = v2->next;
    if (!Finite(v0) || !Finite(v1) || !Finite(v2)) {
      GiveBackVertexNode(v0);
      GiveBackVertexNode(v1);
      GiveBackVertexNode(v2);
      v0 = following;
      continue;
    }
    VertexNode* nodes[3] = {v0, v1, v2};
    for (VertexNode* v : nodes) {
      const float f = std::floor(v->y + 0.001f);
      if (v->y - f < 0.001f) v->y = f;
    }
    int top = 0;
    if (v1->y < nodes[top]->y) top = 1;
    if (v2->y < nodes[top]->y) top = 2;
    VertexNode* t = nodes[top];
    VertexNode* a = nodes[(top + 1) % 3];
    VertexNode* b = nodes[(top + 2) % 3];
    t->next = a;
    a->next = b;
    b->next = nullptr;
    const float bottom = std::max(a->y, b->y);
    const int32_t first = RowOf(std::ceil(static_cast<double>(t->y)));
    const int32_t last = RowOf(std::ceil(static_cast<double>(bottom)));
    listOrder.push_back(t);
    firstRows.push_back(first);
    if (!any || first < firstRow) firstRow = first;
    if (!any || last > lastRow) lastRow = last;
    if (!any || first > largestFirstRow) largestFirstRow = first;
    any = true;
    v0 = following;
  }
  if (!any) {
    firstRow = 30000;
    lastRow = -30000;
    return;
  }
  // Ascending by first row; within one row the later triangle first (the order of pushing each one
  // onto the front of its row's bucket). Buckets are used only when the row range is small against
  // the triangle count, so a primitive far away or huge allocates nothing per row.
  const size_t count = listOrder.size();
  const int64_t range = static_cast<int64_t>(largestFirstRow) - firstRow + 1;
  tops_.resize(count);
  if (range <= static_cast<int64_t>(count) * 2 + 64) {
    std::vector<int32_t> bucketStart(static_cast<size_t>(range) + 1, 0);
    for (int32_t row : firstRows) ++bucketStart[static_cast<size_t>(row - firstRow) + 1];
    for (size_t k = 1; k < bucketStart.size(); ++k) bucketStart[k] += bucketStart[k - 1];
    for (size_t k = count; k-- > 0;)
      tops_[static_cast<size_t>(bucketStart[static_cast<size_t>(firstRows[k] - firstRow)]++)] = listOrder[k];
  } else {
    std::vector<uint32_t> order(count);
    for (size_t k = 0; k < count; ++k) order[k] = static_cast<uint32_t>(count - 1 - k);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) { return firstRows[x] < firstRows[y]; });
    for (size_t k = 0; k < count; ++k) tops_[k] = listOrder[order[k]];
  }
  constexpr size_t kAhead = 8;
  VertexNode** cell = &triangles;
  for (size_t k = 0; k < count; ++k) {
    if (k + kAhead < count) __builtin_prefetch(tops_[k + kAhead]);
    VertexNode* t = tops_[k];
    *cell = t;
    cell = &t->next->next->next;
  }
  *cell = nullptr;
}

void CPolygonPrim::FeedRow(int32_t y) {
  GiveBackRowSpans();
  if (triangles == nullptr || y < firstRow || y > lastRow) return;
  const float fy = static_cast<float>(y);
  RowSpan* spans = nullptr;
  RowSpan** spanCell = &spans;
  auto addSpan = [&](EdgeRecord* a, EdgeRecord* b) {
    RowSpan* span = g_rowSpanPool.Take();
    span->edgeA = a;
    span->edgeB = b;
    *spanCell = span;
    spanCell = &span->nextInRow;
  };
  VertexNode** triCell = &triangles;
  EdgeRecord** edgeCell = &edges;
  // Active triangles, with their edge pairs.
  while (*edgeCell != nullptr && *triCell != nullptr) {
    EdgeRecord* a = *edgeCell;
    EdgeRecord* b = a->next;
    VertexNode* t = *triCell;
    VertexNode* v1 = t->next;
    VertexNode* v2 = v1->next;
    if (v1->y <= fy) {
      if (v2->y <= fy) {
        *triCell = v2->next;
        *edgeCell = b->next;
        GiveBackEdge(a);
        GiveBackEdge(b);
        GiveBackVertexNode(t);
        GiveBackVertexNode(v1);
        GiveBackVertexNode(v2);
        continue;
      }
      StepEdge(b);
      SetupEdge(a, v1, v2, y);
      v1->y = v2->y;
    } else {
      StepEdge(a);
      if (v2->y <= fy) {
        SetupEdge(b, v2, v1, y);
        v2->y = v1->y;
      } else {
        StepEdge(b);
      }
    }
    addSpan(a, b);
    triCell = &v2->next;
    edgeCell = &b->next;
  }
  // Triangles whose top row has come.
  while (*triCell != nullptr && (*triCell)->y <= fy) {
    VertexNode* t = *triCell;
    VertexNode* v1 = t->next;
    VertexNode* v2 = v1->next;
    if (v1->y <= fy && v2->y <= fy) {
      *triCell = v2->next;
      GiveBackVertexNode(t);
      GiveBackVertexNode(v1);
      GiveBackVertexNode(v2);
      continue;
    }
    EdgeRecord* a = g_edgeRecordPool.Take();
    EdgeRecord* b = g_edgeRecordPool.Take();
    a->material = material;
    b->material = material;
    if (fy < v1->y && fy < v2->y) {
      SetupEdge(a, t, v1, y);
      SetupEdge(b, t, v2, y);
    } else if (fy < v1->y) {
      SetupEdge(a, t, v1, y);
      SetupEdge(b, v2, v1, y);
      v2->y = v1->y;
    } else {
      SetupEdge(a, v1, v2, y);
      SetupEdge(b, t, v2, y);
      v1->y = v2->y;
    }
    a->next = b;
    b->next = nullptr;
    *edgeCell = a;
    edgeCell = &b->next;
    addSpan(a, b);
    triCell = &v2->next;
  }
  *spanCell = nullptr;
  rowSpans = spans;
}

namespace {
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kRender, ResetRenderPrimitivesState);
}  // namespace
