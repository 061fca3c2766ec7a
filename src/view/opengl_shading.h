// Fast shading: one OpenGL frame of the current camera's view into its window. Surfaces become lit
// quad meshes, facet meshes lit polygons, blocks get filled end caps, Boolean objects show their
// children and jewels their stones, each object in one flat colour (its layer's, or the picked
// colour). The frame renders offscreen and is read back into the view's canvas; curves, T-lines and
// the grid are drawn over it by the view renderer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/vector_math.h"
#include "platform/messages.h"

class CSceneObject;
class DeviceContext;
struct KeptShadedMesh;

// Set while the Cut & Paste tool runs: the frame then copies its depth into the view's depth buffer.
extern int32_t g_depthReadback;

// One frame into the window of the current camera's view through the device context. False when
// OpenGL could not give a context: nothing was drawn and the caller shows its wire frame instead.
bool RenderOpenGL(DeviceContext* dc);

// While a drag of a tool or of TAB navigation runs (the draw layer's dragging flag is kDragRunning),
// a frame draws every surface from a coarser mesh of its own, kept apart from the exact one: the
// levels lowered (never below 1) until a quad spans about two pixels along the control net's polygon
// on screen, a pixel or two of the surface (block sides and meshes stay as they are). The view then shows a coarse picture
// (CViewCamera::coarsePicture) until its next frame. When the drag ends, EndCoarsePictures posts
// kMsgExactPicture to every view that drew a coarse frame during it; a view that still shows one
// then draws its exact picture (one that has drawn an exact frame meanwhile does nothing).
void EndCoarsePictures();
constexpr uint32_t kMsgExactPicture = kMsgUser + 0x7F1;

// The objects of a frame (the shown ones, then the dragged ones under the drag matrix) on the current
// context, as RenderOpenGL draws them between its clear and its read-back.
void DrawShadedObjectsGL();
// Where the surfaces' kept meshes go: to OpenGL (null, the default), or, for a benchmark that times
// the program's own part of a frame apart from the rasteriser's, to a function that takes each mesh
// in OpenGL's place.
using ShadedMeshSink = void (*)(const KeptShadedMesh& mesh);
void SetShadedMeshSinkForBenchmarks(ShadedMeshSink sink);

// A surface's u or v level as the frame samples it: lowered while it is above 1 and the samples of
// the direction (level x rows or columns of the net) exceed 256.
int32_t ShadedSurfaceLevel(int32_t level, int32_t count);

// The per-type drawing, on the current OpenGL context with the current material.
void DrawObjectGL(CSceneObject* object);
void DrawFacetMeshGL(const Vec3* points, int32_t pointCount, const int32_t* indices, const int32_t* sizes,
                     int32_t faceCount, int32_t flat, int32_t sign);
// The filled end of a surface closed in one direction and open in the other: the boundary at the
// first (lastEnd false) or last end of the open direction. `closedAlongColumns` is true for a
// surface closed in v (its ends are the first and last u rows).
void DrawSurfaceCapGL(const Vec3* grid, int32_t nR, int32_t nC, bool closedAlongColumns, bool lastEnd,
                      int32_t level, int32_t sign);
void DrawTriangleGL(Vec3 a, Vec3 b, Vec3 c);

// Puts the source rectangle (sx, sy, sw, sh; rows bottom-up) of a 24-bit image onto the window
// rectangle (x, y, width, height): through OpenGL while the frame draws the background, else with
// the draw layer's StretchDib.
void DrawImageRect(int x, int y, int width, int height, int sx, int sy, int sw, int sh, int imageWidth,
                   int imageHeight, const uint8_t* pixels);

// The program tells the user once when OpenGL is missing. The report arrives while a view paints, so
// the message box must wait: the handler only keeps the reason, the failed frame posts
// kMsgOpenGLFailure to its view, and the view shows the box (caption "Error") when the message
// comes, out of the paint.
void InstallOpenGLFailureMessage();
// Shows the kept reason, if any, and forgets it. True when a box was shown.
bool ShowPendingOpenGLFailure();
// The view's private message for that.
constexpr uint32_t kMsgOpenGLFailure = kMsgUser + 0x7F0;
// Start-up state: no reason kept, read-back off, no context kept.
void ResetOpenGLShading();

// Tests: every kept context acts as lost; and the state a frame on the kept context of that size
// starts from (lights, material, current values, pixel transfer, enables, clear values, stacks), as
// values read back from OpenGL; empty without OpenGL.
void LoseKeptGLContextsForTests();
std::vector<float> FrameStartStateForTests(int width, int height);
