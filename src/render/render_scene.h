// The render scene: the visible objects of the object list as one span-CSG tree. Surfaces, facet
// meshes, blocks, Boolean objects and jewels each have a converter; curves and T-lines are not
// rendered. Jewels are never cut by other objects, super subtractors cut every other object, and
// Boolean objects become CSG nodes. The renderer and the measuring code of the output share it.
//
// Shading mode 2 (geometry only): the matrix maps world space straight to raster space and the
// converters apply it. Modes 0 and 1: points go through ProjectPoint and carry surface attributes;
// the matrix only travels along.
#pragma once

#include <functional>

#include <cstdint>

#include "kernel/vector_math.h"
#include "render/span_csg.h"

class CSceneObject;
struct RenderMaterial;

// Subtractor levels the Boolean converter is inside (0 before each top-level object).
extern int32_t g_booleanDepth;
// Tail links of the scene's jewel and super-subtractor lists while a scene is built.
extern CCsgNode** g_sceneJewelTail;
extern CCsgNode** g_sceneSuperSubtractorTail;

// root := union(difference(union(ordinary), union(super subtractors)), jewel nodes...), each part
// left out when empty; null when nothing is rendered. Counts one live scene whatever the result;
// release it with ReleaseRenderScene. Without `withJewels` the jewel nodes (top-level jewels and
// those lifted out of Boolean objects) are left out: what stays is the metal, which jewels never cut.
CCsgNode* BuildRenderScene(const Matrix4& matrix, bool inViewOnly, bool withJewels = true);

// The surfaces of a scene tessellate when the scan line first reaches them, which at fine levels is
// most of a run's time. These count them, and tessellate them ahead of the scan, calling step()
// after each; false when step() returned true (the caller's cancel), with the rest left to the scan.
int32_t CountSceneSurfaces(CCsgNode* scene);
bool TessellateSceneSurfaces(CCsgNode* scene, const std::function<bool()>& step);

// One object's node by its type code (null for curves, T-lines and anything that yields nothing).
CCsgNode* ConvertObjectForRender(CSceneObject* object, const Matrix4& matrix, int jewelContext);

// A cap over one open boundary of a surface (points of the padded grid: count points, every
// stride-th, averaged across the boundary with the neighbours at +-offset unless offset is 0).
CCsgNode* BuildSurfaceCap(const Vec3* points, int32_t count, int32_t level, int32_t closed, int32_t direction,
                          int32_t stride, int32_t offset, RenderMaterial* material, const Matrix4& axisFrame);

// The first tangent of a surface point with the given normal: (n.y, -n.x, 0), or (n.z, 0, -n.x)
// where that is too short to give a direction (a normal along z).
Vec3 TangentForNormal(Vec3 normal);

// Start-up state of the scene builder's globals (tests).
void ResetRenderSceneState();
