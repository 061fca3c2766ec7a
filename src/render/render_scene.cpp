// The scene builder and the object converters.
#include "render/render_scene.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/layer_table.h"
#include "kernel/bspline.h"
#include "kernel/surface.h"
#include "kernel/triangulate.h"
#include "model/block_object.h"
#include "model/curve_object.h"
#include "model/facet_object.h"
#include "model/gem_library.h"
#include "model/group_object.h"
#include "model/jewel_object.h"
#include "model/object_list.h"
#include "model/surface_object.h"
#include "platform/program_state.h"
#include "render/grid_prim.h"
#include "render/render_material.h"
#include "render/render_primitives.h"
#include "view/current_view.h"

// Above zero while the parts taken away in a subtraction are being converted. ConvertBooleanObject
// diverts a super subtractor to the scene-wide list only at zero, so one nested inside a part
// being taken away stays with that part.
int32_t g_booleanDepth = 0;
// These two tail cells first point at locals of BuildRenderScene, so they are valid only while it
// runs and are null afterwards. Converting a group that holds a jewel or a super subtractor may
// write through them, so they must be set before such a conversion.
CCsgNode** g_sceneJewelTail = nullptr;
CCsgNode** g_sceneSuperSubtractorTail = nullptr;

namespace {

// Row vector times the upper 3x3 part. The translation in m[12] to m[14] is left out, because a
// direction must not shift with the origin. The length is not restored, so callers normalize where
// they need a unit vector.
Vec3 LinearPart(const Matrix4& m, Vec3 d) {
  return Vec3(d.x * m[0] + d.y * m[4] + d.z * m[8], d.x * m[1] + d.y * m[5] + d.z * m[9],
              d.x * m[2] + d.y * m[6] + d.z * m[10]);
}

// The tail is taken by reference, so the caller's own cell moves on to the new end of the list.
void Append(CCsgNode**& tail, CCsgNode* node) {
  // Cuts the node from whatever followed it: this adds one node, and the rest of a list passed
  // here would be lost.
  node->next = nullptr;
  *tail = node;
  tail = &node->next;
}

void DeleteList(CCsgNode* list) {
  while (list != nullptr) {
    // Read before the delete, since the link lies inside the node being freed.
    CCsgNode* following = list->next;
    delete list;
    list = following;
  }
}

// Covers the nodes of this one list and does not descend into their children.
void SetMaterial(CCsgNode* node, RenderMaterial* material) {
  for (CCsgNode* c = node; c != nullptr; c = c->next) c->material = material;
}

RenderMaterial* ObjectMaterial(const char* name, int32_t mappingType, const Matrix4& mappingMatrix) {
  RenderMaterial* material = MakeObjectMaterial(name);
  material->mappingType = mappingType;
  material->mappingMatrix = mappingMatrix;
  return material;
}

// Triangulates contours (given in the order the caller wants them) into triangles appended at the
// vertex append cell.
void TriangulateInto(const std::vector<std::vector<Vec3>>& contours) {
  // The result reaches the caller only through g_vertexAppendCell. AppendTriangle drops triangles
  // while that cell is null, so the caller sets it first. The pointers refer to the contours' own
  // storage, which has to stay unchanged during the call.
  std::vector<int32_t> counts;
  std::vector<const Vec3*> pointers;
  for (const std::vector<Vec3>& c : contours) {
    counts.push_back(static_cast<int32_t>(c.size()));
    pointers.push_back(c.data());
  }
  if (counts.empty()) return;
  TriangulatePolygons(static_cast<int32_t>(counts.size()), counts.data(), pointers.data(),
                      [](float x0, float y0, float z0, float x1, float y1, float z1, float x2, float y2, float z2) {
                        AppendTriangle(x0, y0, z0, x1, y1, z1, x2, y2, z2);
                      });
}

// Gives a vertex node its attributes: the node's coordinates are a model point, which becomes the
// position and is projected to raster space.
VertexData* ProjectVertex(VertexNode* v, Vec3 normal) {
  // Copied first, because the node's coordinates are overwritten with raster values below while
  // the attributes keep the model point.
  const Vec3 p(v->x, v->y, v->depth);
  // Goes through the top of the render matrix stack, so that stack must hold the object's
  // placement at this moment.
  const Vec3 r = ProjectPoint(p.x, p.y, p.z);
  v->x = r.x;
  v->y = r.y;
  v->depth = r.z;
  v->data = g_vertexDataPool.Take();
  v->data->position = p;
  v->data->normal = normal;
  return v->data;
}

// Runs to the end of the list, so it is called once the triangulation has finished appending. The
// same normal for the whole cap gives it flat shading.
void ProjectCapVertices(VertexNode* from, Vec3 normal) {
  for (VertexNode* v = from; v != nullptr; v = v->next) ProjectVertex(v, normal);
}

// The primitive takes over the list. An empty list is allowed: SetTriangles then leaves firstRow
// above lastRow, and FeedRow yields no spans.
CPolygonPrim* PrimOf(VertexNode* list, RenderMaterial* material) {
  CPolygonPrim* prim = new CPolygonPrim;
  prim->material = material;
  prim->SetTriangles(list);
  return prim;
}

// A padded control grid as its own array, every point through `matrix` when transform is set.
std::unique_ptr<Vec3[]> SurfaceGrid(const CSurfaceObject& s, bool transform, const Matrix4& matrix, int32_t& nR,
                                    int32_t& nC) {
  std::unique_ptr<Vec3[]> grid;
  nR = nC = 0;
  BuildSurfaceGrid(s.points.data(), s.rows, s.cols, s.uStartFree, s.uEndFree, s.uClosed, s.vStartFree, s.vEndFree,
                   s.vClosed, grid, nR, nC);
  // CGridPrim takes its grid sizes as 16-bit numbers, so a larger net is refused here instead of
  // wrapping in the casts.
  if (!grid || nR > 32767 || nC > 32767) {
    nR = nC = 0;
    return nullptr;
  }
  if (transform)
    for (int64_t k = 0; k < static_cast<int64_t>(nR) * nC; ++k) TransformPointInPlace(grid[static_cast<size_t>(k)], matrix);
  return grid;
}

CGridPrim* GridPrimOf(const CSurfaceObject& s, const std::unique_ptr<Vec3[]>& grid, int32_t nR, int32_t nC) {
  const size_t count = static_cast<size_t>(nR) * static_cast<size_t>(nC);
  // The primitive gets its own copy, because ConvertSurfaceObject goes on reading the grid to
  // build the caps.
  std::unique_ptr<Vec3[]> copy(new Vec3[count]);
  std::copy(grid.get(), grid.get() + count, copy.get());
  // The levels are clamped before narrowing: 40000 becomes 32767, where a bare cast would give
  // -25536.
  return new CGridPrim(std::move(copy), static_cast<int16_t>(nR), static_cast<int16_t>(nC),
                       static_cast<int16_t>(std::clamp(s.uLevel, 0, 32767)),
                       static_cast<int16_t>(std::clamp(s.vLevel, 0, 32767)), static_cast<int16_t>(s.uClosed != 0),
                       static_cast<int16_t>(s.vClosed != 0));
}

CCsgNode* ConvertSurfaceObject(CSurfaceObject* surface, const Matrix4& matrix) {
  if (surface->rows < 2 || surface->cols < 2 || surface->points.empty()) return nullptr;
  int32_t nR = 0, nC = 0;
  // In mode 2 the points go through the matrix here. In the other modes they stay model points,
  // since shading needs them, and are projected later through the render matrix stack.
  std::unique_ptr<Vec3[]> grid = SurfaceGrid(*surface, g_spanShadingMode == 2, matrix, nR, nC);
  if (!grid) return nullptr;
  CGridPrim* prim = GridPrimOf(*surface, grid, nR, nC);
  RenderMaterial* material = nullptr;
  if (g_spanShadingMode != 2) {
    material = ObjectMaterial(surface->materialName, surface->mappingType, InvertMatrix4(surface->mappingFrame, 4));
    prim->material = material;
  }
  CCsgNode* caps = nullptr;
  CCsgNode** capTail = &caps;
  auto addCap = [&](CCsgNode* cap) {
    if (cap != nullptr) Append(capTail, cap);
  };
  // A cap's boundary points are formed with the padded rows (columns) on both sides of the one it
  // runs along; a net padded to two of them has none beyond, and gets no caps that need them.
  if (!surface->uClosed && (surface->uLevel < 1 || nR >= 3)) {
    // For a smooth surface the boundary lies between control rows, so the cap needs the rows on
    // either side, nC entries away. At level 0 the offset is 0 and the row's points are used as
    // they are.
    const int32_t offset = surface->uLevel >= 1 ? nC : 0;
    // The cap runs along row 1, the first one inside the padding, and the next along row nR - 2.
    // With nR = 6 these are rows 1 and 4. The directions differ so that the two ends face opposite
    // ways.
    addCap(BuildSurfaceCap(&grid[static_cast<size_t>(nC)], nC, surface->vLevel, surface->vClosed, -1, 1, offset,
                           material, surface->axisFrame));
    addCap(BuildSurfaceCap(&grid[static_cast<size_t>(nR - 2) * nC], nC, surface->vLevel, surface->vClosed, 1, 1,
                           offset, material, surface->axisFrame));
  }
  if (!surface->vClosed && (surface->vLevel < 1 || nC >= 3)) {
    // Along a column the roles swap: successive points are nC apart and the neighbouring columns 1
    // apart. The direction signs are also the reverse of those for the row ends.
    const int32_t offset = surface->vLevel >= 1 ? 1 : 0;
    addCap(BuildSurfaceCap(&grid[1], nR, surface->uLevel, surface->uClosed, 1, nC, offset, material,
                           surface->axisFrame));
    addCap(BuildSurfaceCap(&grid[static_cast<size_t>(nC - 2)], nR, surface->uLevel, surface->uClosed, -1, nC, offset,
                           material, surface->axisFrame));
  }
  if (caps == nullptr) return prim;
  // The surface becomes the first child, with its caps behind it in the same list, so that
  // together they form one body.
  prim->next = caps;
  return new CCsgNode(kCsgUnionOfLeaves, prim);
}

CCsgNode* ConvertFacetObject(CFacetObject* mesh, const Matrix4& matrix) {
  if (mesh->faceCount <= 0 || mesh->faceSizes == nullptr || mesh->faceIndices == nullptr || mesh->points.empty())
    return nullptr;
  const bool shaded = g_spanShadingMode != 2;
  // Used for normals alone. In shaded modes points are projected through the stack, and the matrix
  // argument serves mode 2.
  const Matrix4 linear = CurrentRenderMatrix();
  const int32_t n = mesh->pointCount();
  // Face offsets, and faces whose indices all lie in the mesh.
  std::vector<int64_t> starts(static_cast<size_t>(mesh->faceCount));
  // A face with a bad index or fewer than three corners is skipped on its own, leaving the rest of
  // the mesh in place.
  std::vector<bool> usable(static_cast<size_t>(mesh->faceCount), false);
  int64_t at = 0;
  for (int32_t f = 0; f < mesh->faceCount; ++f) {
    starts[static_cast<size_t>(f)] = at;
    const int32_t size = mesh->faceSizes[f];
    bool ok = size >= 3;
    for (int32_t k = 0; ok && k < size; ++k) {
      const int32_t index = mesh->faceIndices[at + k];
      ok = index >= 0 && index < n;
    }
    usable[static_cast<size_t>(f)] = ok;
    // A skipped face still occupies its indices, so the offset moves past it. Sizes 4, 2, 3 give
    // starts 0, 4, 6, with face 1 unused. A negative size counts as zero.
    at += std::max(0, size);
  }
  auto point = [&](int32_t f, int32_t k) { return mesh->points[mesh->faceIndices[starts[static_cast<size_t>(f)] + k]]; };
  std::vector<Vec3> faceNormals;
  std::vector<Vec3> pointNormals;
  if (shaded) {
    faceNormals.resize(static_cast<size_t>(mesh->faceCount));
    const bool smooth = mesh->flatShaded == 0;
    if (smooth) pointNormals.assign(static_cast<size_t>(n), Vec3());
    for (int32_t f = 0; f < mesh->faceCount; ++f) {
      if (!usable[static_cast<size_t>(f)]) continue;
      const Vec3 p0 = point(f, 0), p1 = point(f, 1), p2 = point(f, 2);
      // The first three corners decide the normal, also for a larger face. It is normalized before
      // being summed into the point normals, so a big face weighs no more than a small one.
      const Vec3 fn = LinearPart(linear, CrossVec3(SubtractVec3(p2, p1), SubtractVec3(p0, p1))).Normalized();
      faceNormals[static_cast<size_t>(f)] = fn;
      if (smooth)
        for (int32_t k = 0; k < mesh->faceSizes[f]; ++k)
          AddToVec3(pointNormals[static_cast<size_t>(mesh->faceIndices[starts[static_cast<size_t>(f)] + k])], fn);
    }
    // For a flat-shaded mesh this list is empty, which is also what makes the corner loop below
    // keep the face normal.
    for (Vec3& p : pointNormals) p = p.Normalized();
  }
  VertexNode* list = nullptr;
  g_vertexAppendCell = &list;
  for (int32_t f = 0; f < mesh->faceCount; ++f) {
    if (!usable[static_cast<size_t>(f)]) continue;
    // Remembers the link where this face's first node will hang. Later faces are not appended yet,
    // so walking from it visits just this face, or nothing if no triangle came out.
    VertexNode** faceStart = g_vertexAppendCell;
    const int32_t size = mesh->faceSizes[f];
    std::vector<Vec3> pts(static_cast<size_t>(size));
    for (int32_t k = 0; k < size; ++k) {
      pts[static_cast<size_t>(k)] = point(f, k);
      // Mode 2 has no later projection step, so the points are transformed before triangulation.
      if (!shaded) TransformPointInPlace(pts[static_cast<size_t>(k)], matrix);
    }
    if (size == 3)
      AppendTriangle(pts[0].x, pts[0].y, pts[0].z, pts[1].x, pts[1].y, pts[1].z, pts[2].x, pts[2].y, pts[2].z);
    else
      TriangulateInto({pts});
    if (!shaded) continue;
    const Vec3 fn = faceNormals[static_cast<size_t>(f)];
    // Matches nodes to face corners. This holds for a triangle, whose nodes are appended in corner
    // order. Triangulating a larger face breaks the match, so those faces keep the face normal.
    int32_t corner = 0;
    for (VertexNode* v = *faceStart; v != nullptr; v = v->next, ++corner) {
      Vec3 normal = fn;
      if (size == 3 && !pointNormals.empty()) {
        const Vec3 pn = pointNormals[static_cast<size_t>(mesh->faceIndices[starts[static_cast<size_t>(f)] + corner])];
        // Smooths only where the averaged normal is within about 26 degrees of the face. Where
        // three perpendicular faces meet with equal weight the dot product is about 0.58, so the
        // edge stays sharp.
        if (DotVec3(pn, fn) >= 0.9f) normal = pn;
      }
      VertexData* data = ProjectVertex(v, normal);
      // Mode 1 interpolates these attributes along the edges, so texture coordinates and tangents
      // are filled in for it alone.
      if (g_spanShadingMode == 1) {
        data->u = data->position.x;
        data->v = data->position.y;
        data->tangentU = TangentForNormal(normal);
        data->tangentV = CrossVec3(normal, data->tangentU);
      }
    }
  }
  // Cleared before the list is handed over, so that no later append can write into nodes the
  // primitive owns.
  g_vertexAppendCell = nullptr;
  RenderMaterial* material = nullptr;
  if (shaded)
    material = ObjectMaterial(mesh->materialName, mesh->mappingType,
                              InvertMatrix4(MultiplyMatrix4(mesh->mappingFrame, mesh->axisFrame), 4));
  return PrimOf(list, material);
}

// A closed outline of a block: its closed control polygon through the point matrix, evaluated, the
// repeated first point dropped.
std::vector<Vec3> BlockOutline(const CCurveObject& curve, const Matrix4& pointMatrix) {
  // Returned empty on any failure; the caller skips outlines of fewer than three points.
  std::vector<Vec3> out;
  if (curve.pointCount() < 2) return out;
  int32_t count = 0;
  std::unique_ptr<Vec3[]> polygon;
  BuildCurveControlPolygon(curve.pointCount(), curve.points.data(), 0, 0, 1, count, polygon);
  if (!polygon) return out;
  for (int32_t k = 0; k < count; ++k) TransformPointInPlace(polygon[static_cast<size_t>(k)], pointMatrix);
  std::unique_ptr<Vec3[]> points;
  int32_t n = 0;
  ComputeCurvePoints(polygon.get(), count, points, n, curve.level);
  if (!points || n < 2) return out;
  out.assign(points.get(), points.get() + n - 1);
  return out;
}

CCsgNode* ConvertBlockObject(CBlockObject* block, const Matrix4& matrix) {
  const bool shaded = g_spanShadingMode != 2;
  // The placement is applied first. Mode 2 appends the matrix at once, as its vertices get no
  // projection later.
  const Matrix4 pointMatrix = shaded ? block->placement : MultiplyMatrix4(block->placement, matrix);
  CCsgNode* children = nullptr;
  CCsgNode** tail = &children;
  for (CSceneObject* o = block->sideSurfaces; o != nullptr; o = o->next) {
    auto* s = dynamic_cast<CSurfaceObject*>(o);
    if (s == nullptr || s->rows < 2 || s->cols < 2 || s->points.empty()) continue;
    int32_t nR = 0, nC = 0;
    // Transformed in both cases, unlike a free surface, because the side surfaces are stored
    // relative to the block's placement.
    std::unique_ptr<Vec3[]> grid = SurfaceGrid(*s, true, pointMatrix, nR, nC);
    if (!grid) continue;
    Append(tail, GridPrimOf(*s, grid, nR, nC));
  }
  std::vector<std::vector<Vec3>> back, front;
  bool isBack = true;
  // The side flips with each list entry, also when the body skips one by continue. Entries 0, 2, 4
  // belong to the back and 1, 3 to the front, so an unusable curve does not shift the others to
  // the wrong side.
  for (CSceneObject* o = block->outlineCurves; o != nullptr; o = o->next, isBack = !isBack) {
    auto* curve = dynamic_cast<CCurveObject*>(o);
    if (curve == nullptr) continue;
    std::vector<Vec3> outline = BlockOutline(*curve, pointMatrix);
    if (outline.size() < 3) continue;
    if (isBack) {
      back.push_back(std::move(outline));
    } else {
      // Reversed so that the front cap winds opposite to the back one.
      std::reverse(outline.begin(), outline.end());
      front.push_back(std::move(outline));
    }
  }
  Vec3 axis;
  if (shaded && block->depthAxis >= 0 && block->depthAxis <= 2) {
    float unit[3] = {0, 0, 0};
    unit[block->depthAxis] = 1;
    axis = LinearPart(CurrentRenderMatrix(), Vec3(unit[0], unit[1], unit[2])).Normalized();
  }
  for (int side = 0; side < 2; ++side) {
    VertexNode* list = nullptr;
    g_vertexAppendCell = &list;
    // The outlines of one side go in together, so the triangulation sees them as contours of one
    // region and not as separate caps.
    TriangulateInto(side == 0 ? back : front);
    g_vertexAppendCell = nullptr;
    if (shaded) ProjectCapVertices(list, side == 0 ? axis : NegateVec3(axis));
    // Appended even if the side has no outline; an empty primitive adds no spans.
    Append(tail, PrimOf(list, nullptr));
  }
  CCsgNode* node = new CCsgNode(kCsgUnionOfLeaves, children);
  if (shaded) {
    // One material is shared by the block's node and its direct children.
    RenderMaterial* material =
        ObjectMaterial(block->materialName, block->mappingType, InvertMatrix4(block->mappingFrame, 4));
    node->material = material;
    // The children are now the node's pending list.
    SetMaterial(node->pending, material);
  }
  return node;
}

CCsgNode* ConvertBooleanObject(CGroupObject* group, const Matrix4& matrix, int jewelContext) {
  int inJewel = jewelContext != 0 ? jewelContext : (IsJewelObject(group) ? 1 : 0);
  const bool subtraction = group->booleanKind == kBooleanSubtraction;
  // The first child is the body that is cut. Without it, or with a state of 2 or more, nothing is
  // left to show.
  if (subtraction && (group->children == nullptr || group->children->state >= 2)) return nullptr;
  CCsgNode* own = nullptr;
  CCsgNode** ownTail = &own;
  int32_t ownCount = 0;
  bool body = true;
  for (CSceneObject* child = group->children; child != nullptr; child = child->next) {
    const bool isBody = body;
    // Cleared before the state test, so a hidden first child still counts as the body and the next
    // child does not take its place.
    body = false;
    if (!IsShownState(child->state)) continue;
    const bool subtractor = subtraction && !isBody;
    if (subtractor) {
      // No body was kept, either because it gave no node or because it went to the scene's jewel
      // list. The break comes before the depth is raised, which keeps the counter balanced.
      if (own == nullptr) break;
      ++g_booleanDepth;
      // Keeps jewels among the parts taken away inside this tree, where they cut, instead of
      // moving them to the scene's jewel list. It stays set, which is harmless as the children
      // that follow are subtractors too.
      inJewel = 1;
    }
    CCsgNode* node = ConvertObjectForRender(child, matrix, inJewel);
    if (node != nullptr) {
      if (g_spanShadingMode != 2 && group->materialName != nullptr)
        node->material =
            ObjectMaterial(group->materialName, group->mappingType, InvertMatrix4(group->mappingFrame, 4));
      // At this point a jewel outside any jewel context leaves the group, so the group's operation
      // does not affect it. Diverted nodes are not counted in ownCount.
      if (inJewel == 0 && IsJewelObject(child)) {
        Append(g_sceneJewelTail, node);
      } else if (g_booleanDepth == 0 && IsSuperSubtractor(child) && !IsJewelObject(child)) {
        Append(g_sceneSuperSubtractorTail, node);
      } else {
        Append(ownTail, node);
        ++ownCount;
      }
    }
    // Lowered after the node is placed, because the super subtractor test above must still see the
    // raised depth.
    if (subtractor) --g_booleanDepth;
  }
  if (own == nullptr) return nullptr;
  // A single operand needs no operator, so it is returned as it is.
  if (ownCount == 1) return own;
  if (subtraction) {
    // The difference is built with two operands. Body A with B and C becomes A minus (B union C);
    // with B alone, B is already the second operand.
    if (ownCount >= 3) {
      CCsgNode* rest = own->next;
      own->next = new CCsgNode(kCsgUnion, rest);
    }
    return new CCsgNode(kCsgDifference, own);
  }
  const uint8_t op = group->booleanKind == kBooleanIntersection ? kCsgIntersection : kCsgUnion;
  return new CCsgNode(op, own);
}

CCsgNode* ConvertJewelObject(CJewelObject* jewel, const Matrix4& matrix) {
  CSceneObject* stone = jewel;
  Matrix4 frame = kIdentityMatrix;
  GetGemFrame(&stone, frame);
  // An unchanged pointer means no stone was found. Going on would convert the jewel itself again
  // without end.
  if (stone == nullptr || stone == jewel) return nullptr;
  const char* ownName = stone->materialName;
  // The stone borrows the jewel's material name for this conversion. Its own name is put back
  // below, since the stone object outlives the call.
  stone->materialName = jewel->materialName;
  PushRenderMatrix();
  // The frame goes into both the stack and the matrix argument, because shaded modes project
  // through the former and mode 2 through the latter. The pop below has to match this push.
  MultiplyRenderMatrix(frame);
  // Context 1 keeps jewels nested in the stone with it, instead of sending them to the scene's
  // list.
  CCsgNode* node = ConvertObjectForRender(stone, MultiplyMatrix4(frame, matrix), 1);
  PopRenderMatrix();
  stone->materialName = ownName;
  return node;
}

}  // namespace

Vec3 TangentForNormal(Vec3 n) {
  // Perpendicular to n, as the products n.x * n.y cancel. For n near the z axis it shrinks to
  // nothing, and the second form takes over: (0, 0, 1) gives (1, 0, 0). The result is not
  // normalized.
  const Vec3 t(n.y, -n.x, 0);
  if (DotVec3(t, t) > 1e-10f) return t;
  return Vec3(n.z, 0, -n.x);
}

CCsgNode* BuildSurfaceCap(const Vec3* points, int32_t count, int32_t level, int32_t closed, int32_t direction,
                          int32_t stride, int32_t offset, RenderMaterial* material, const Matrix4& axisFrame) {
  if (count < 2 || points == nullptr) return nullptr;
  std::vector<Vec3> control(static_cast<size_t>(count));
  for (int32_t k = 0; k < count; ++k) {
    // Computed in 64 bits so that count times stride cannot overflow. With an offset, the caller
    // must guarantee readable points on both sides of the row.
    const int64_t i = static_cast<int64_t>(k) * stride;
    if (offset == 0) {
      control[static_cast<size_t>(k)] = points[i];
    } else {
      const Vec3 a = points[i - offset], b = points[i], c = points[i + offset];
      // The weights 1, 4, 1 over 6 give a uniform cubic B-spline's point at a knot, so the cap
      // meets the surface's true edge. Values 0, 3, 0 give 2.
      control[static_cast<size_t>(k)] =
          Vec3((a.x + 4 * b.x + c.x) / 6, (a.y + 4 * b.y + c.y) / 6, (a.z + 4 * b.z + c.z) / 6);
    }
  }
  std::unique_ptr<Vec3[]> evaluated;
  int32_t n = 0;
  ComputeCurvePoints(control.data(), count, evaluated, n, level);
  if (!evaluated) return nullptr;
  std::vector<Vec3> polygon(evaluated.get(), evaluated.get() + n);
  // A closed curve ends on its first point, and the repeat would add an edge of zero length.
  if (closed && !polygon.empty()) polygon.pop_back();
  if (polygon.size() < 3) return nullptr;
  if (direction > 0) std::reverse(polygon.begin(), polygon.end());
  VertexNode* list = nullptr;
  g_vertexAppendCell = &list;
  TriangulateInto({polygon});
  g_vertexAppendCell = nullptr;
  if (g_spanShadingMode != 2) {
    Vec3 sum;
    // The sum is twice the polygon's area vector, which also works for concave or slightly bent
    // outlines. The unit square in the xy plane gives (0, 0, 2). It follows the winding, so any
    // reversal above has already set its side.
    for (size_t k = 0; k < polygon.size(); ++k) AddToVec3(sum, CrossVec3(polygon[k], polygon[(k + 1) % polygon.size()]));
    const Vec3 normal = LinearPart(CurrentRenderMatrix(), sum).Normalized();
    ProjectCapVertices(list, normal);
    if (g_spanShadingMode == 1) {
      const Matrix4 inverse = InvertMatrix4(axisFrame, 4);
      Vec3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
      for (const Vec3& p : polygon) {
        const Vec3 q = TransformPoint(p, inverse);
        lo = Vec3(std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z));
        hi = Vec3(std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z));
      }
      // One scale for both coordinates avoids stretching. Extents 4, 2, 0 give 0.25, so they run
      // to 1 and 0.5. A tiny outline uses 1 to avoid dividing by almost zero.
      const float extent = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
      const float s = extent > 1e-5f ? 1.0f / extent : 1.0f;
      const Vec3 local = LinearPart(inverse, normal);
      const float ax = std::fabs(local.x), ay = std::fabs(local.y), az = std::fabs(local.z);
      // Of equal magnitudes the later axis.
      const int along = (az >= ay && az >= ax) ? 2 : (ay >= ax ? 1 : 0);
      const Vec3 tangentU = TangentForNormal(normal);
      const Vec3 tangentV = CrossVec3(normal, tangentU);
      for (VertexNode* v = list; v != nullptr; v = v->next) {
        // Reads the model point stored by ProjectVertex, as the node's own coordinates are raster
        // values by now.
        const Vec3 q = TransformPoint(v->data->position, inverse);
        if (along == 0) {
          v->data->u = (q.y - lo.y) * s;
          v->data->v = (q.z - lo.z) * s;
        } else if (along == 1) {
          v->data->u = (q.z - lo.z) * s;
          v->data->v = (q.x - lo.x) * s;
        } else {
          v->data->u = (q.x - lo.x) * s;
          v->data->v = (q.y - lo.y) * s;
        }
        v->data->tangentU = tangentU;
        v->data->tangentV = tangentV;
      }
    }
  }
  return PrimOf(list, material);
}

// Types without a case give no node, and callers treat null as nothing to render. The jewel
// context matters to groups only; a jewel passes its own.
CCsgNode* ConvertObjectForRender(CSceneObject* object, const Matrix4& matrix, int jewelContext) {
  if (object == nullptr) return nullptr;
  // By the type code, and only for objects of the class the code names.
  switch (object->TypeCode()) {
    case kTypeSurface:
      if (auto* surface = dynamic_cast<CSurfaceObject*>(object)) return ConvertSurfaceObject(surface, matrix);
      return nullptr;
    case kTypeFacet:
      if (auto* mesh = dynamic_cast<CFacetObject*>(object)) return ConvertFacetObject(mesh, matrix);
      return nullptr;
    case kTypeBlock:
      if (auto* block = dynamic_cast<CBlockObject*>(object)) return ConvertBlockObject(block, matrix);
      return nullptr;
    case kTypeGroup:
      if (auto* group = dynamic_cast<CGroupObject*>(object)) return ConvertBooleanObject(group, matrix, jewelContext);
      return nullptr;
    case kTypeJewel:
      if (auto* jewel = dynamic_cast<CJewelObject*>(object)) return ConvertJewelObject(jewel, matrix);
      return nullptr;
    default:
      return nullptr;
  }
}

namespace {

// Every surface leaf of a subtree (the nodes of a list and their children), until visit() says stop.
bool VisitSceneSurfaces(CCsgNode* list, const std::function<bool(CGridPrim&)>& visit) {
  for (CCsgNode* node = list; node != nullptr; node = node->next) {
    if (auto* surface = dynamic_cast<CGridPrim*>(node)) {
      if (!visit(*surface)) return false;
    } else if (node->op != kCsgLeaf) {
      // Children may sit in either list, so both are searched. A false from below ends the whole
      // walk at once.
      if (!VisitSceneSurfaces(node->pending, visit) || !VisitSceneSurfaces(node->active, visit)) return false;
    }
  }
  return true;
}

}  // namespace

int32_t CountSceneSurfaces(CCsgNode* scene) {
  int32_t count = 0;
  // The comparison is true for each surface counted, so the walk does not stop early.
  if (scene != nullptr) VisitSceneSurfaces(scene, [&](CGridPrim&) { return ++count > 0; });
  return count;
}

// The step runs after each surface is tessellated; when it returns true the walk stops and the
// result is false. A null scene counts as complete.
bool TessellateSceneSurfaces(CCsgNode* scene, const std::function<bool()>& step) {
  if (scene == nullptr) return true;
  return VisitSceneSurfaces(scene, [&](CGridPrim& surface) {
    // The row is not looked at: a surface tessellates once, on its first start.
    surface.StartRow(surface.firstRow);
    return !step();
  });
}

CCsgNode* BuildRenderScene(const Matrix4& matrix, bool inViewOnly, bool withJewels) {
  InstallRenderMaterialHooks();
  ++g_renderSceneCount;
  CCsgNode* ordinary = nullptr;
  CCsgNode* supers = nullptr;
  CCsgNode* jewels = nullptr;
  CCsgNode** ordinaryTail = &ordinary;
  // Both tails must be set before the first conversion, because groups add nested jewels and super
  // subtractors to these lists themselves.
  g_sceneSuperSubtractorTail = &supers;
  g_sceneJewelTail = &jewels;
  CSceneObject* cursor = nullptr;
  for (CSceneObject* object = NextObject(&cursor, -1, 0); object != nullptr; object = NextObject(&cursor, -1, 0)) {
    if (!IsShownState(object->state) || !IsLayerVisible(object->layer)) continue;
    // Each top-level object starts outside any subtraction.
    g_booleanDepth = 0;
    if (inViewOnly && !IsObjectInView(object)) continue;
    CCsgNode* node = ConvertObjectForRender(object, matrix, 0);
    if (node == nullptr) continue;
    // The jewel test comes first, so an object that passes both tests is kept as a jewel and cuts
    // nothing.
    if (IsJewelObject(object))
      Append(g_sceneJewelTail, node);
    else if (IsSuperSubtractor(object))
      Append(g_sceneSuperSubtractorTail, node);
    else
      Append(ordinaryTail, node);
  }
  g_sceneJewelTail = g_sceneSuperSubtractorTail = nullptr;
  g_booleanDepth = 0;
  CCsgNode* root = nullptr;
  if (ordinary != nullptr) {
    root = new CCsgNode(kCsgUnion, ordinary);
    if (supers != nullptr) {
      // The two unions become the operands of one difference, so each super subtractor cuts the
      // whole of the ordinary scene.
      root->next = new CCsgNode(kCsgUnion, supers);
      root = new CCsgNode(kCsgDifference, root);
    }
  } else {
    // With nothing to cut, the super subtractors have no effect and are freed.
    DeleteList(supers);
  }
  if (!withJewels) {
    DeleteList(jewels);
    jewels = nullptr;
  }
  if (jewels != nullptr) {
    if (root != nullptr) {
      // The jewels join after the difference is formed, so super subtractors do not cut them. The
      // root becomes the first child of the new union. If no list holds anything, the result is
      // null.
      root->next = jewels;
      root = new CCsgNode(kCsgUnion, root);
    } else {
      root = new CCsgNode(kCsgUnion, jewels);
    }
  }
  return root;
}

void ResetRenderSceneState() {
  g_booleanDepth = 0;
  g_sceneJewelTail = nullptr;
  g_sceneSuperSubtractorTail = nullptr;
}

// Registered during static initialization, so the reset is known without an explicit call from
// elsewhere.
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kRender, ResetRenderSceneState);
