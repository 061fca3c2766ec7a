#include "view/opengl_shading.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/layer_table.h"
#include "app/settings.h"
#include "app/shell.h"
#include "kernel/bspline.h"
#include "kernel/surface.h"
#include "kernel/triangulate.h"
#include "model/block_object.h"
#include "model/curve_object.h"
#include "model/facet_object.h"
#include "model/gem_library.h"
#include "model/group_object.h"
#include "model/object_list.h"
#include "model/scene_object.h"
#include "model/surface_object.h"
#include "platform/canvas.h"
#include "platform/device_context.h"
#include "platform/gl_context.h"
#include "platform/program_state.h"
#include "view/background_image.h"
#include "view/current_view.h"
#include "view/depth_buffer.h"
#include "view/draw_caches.h"
#include "view/draw_context.h"
#include "view/orva_view.h"
#include "view/view_camera.h"

int32_t g_depthReadback = 0;

static_assert(sizeof(GLuint) == sizeof(uint32_t), "kept quads are handed to OpenGL as they are");

namespace {

// Sampling per direction stays at or below this many points.
constexpr int kMostSamplesPerDirection = 256;

// What the image pass needs of the running frame: the window size and the projection, so that a
// window pixel can be found again in model space.
struct FrameState {
  bool active = false;
  bool coarse = false;  // a drag's frame: surfaces from their coarse meshes
  int width = 0;
  int height = 0;
  float zoom = 1.0f;  // zoomScale / halfSize
  Matrix4 worldToView;
  Matrix4 viewToWorld;
};
FrameState g_frame;

ShadedMeshSink g_meshSink = nullptr;

// The views that drew a coarse frame since the last drag ended, by window serial.
std::vector<uint64_t> g_coarseViews;

// A coarse frame's quads are at least this many pixels along each direction of the control net (the
// net's polygon is measured, which is at least as long as the surface's own curves).
constexpr float kCoarseQuadPixels = 2.0f;

std::string g_pendingFailure;

void SetDiffuse(uint32_t colour) {
  const GLfloat rgba[4] = {static_cast<GLfloat>(colour & 0xFF) / 255.0f,
                           static_cast<GLfloat>((colour >> 8) & 0xFF) / 255.0f,
                           static_cast<GLfloat>((colour >> 16) & 0xFF) / 255.0f, 1.0f};
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, rgba);
}

void SetNormal(Vec3 n) { glNormal3f(n.x, n.y, n.z); }

// The fixed state every frame starts from, set once on a fresh context (so everything else is
// OpenGL's default: light 0 white, shining from the viewer into the picture; the default material).
void SetFixedFrameState(int width, int height) {
  glViewport(0, 0, width, height);
  glEnable(GL_LIGHT0);
  glEnable(GL_LIGHTING);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_GEQUAL);
  glClearDepth(0.0);
  glEnable(GL_MAP2_VERTEX_3);
  glEnable(GL_AUTO_NORMAL);
  glEnable(GL_NORMALIZE);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glDisable(GL_LINE_SMOOTH);
  glDisable(GL_POINT_SMOOTH);
  glDisable(GL_POLYGON_SMOOTH);
  glDisable(GL_SCISSOR_TEST);
}

// Contexts are kept from frame to frame: making one (with the rasteriser compiling its shaders
// again) cost a quarter of a frame. A few are kept, one per framebuffer size (the views of a layout
// mostly share one); a new size takes the place of the one least recently used. Every frame loads
// identity matrices, pushes the whole attribute state at its start and pops it at its end, so the
// next frame starts from the fixed state again and nothing of an earlier frame carries over. A
// context that cannot be made current again (lost) is made anew.
constexpr size_t kKeptContexts = 4;

struct KeptContext {
  std::unique_ptr<OffscreenGLContext> context;
  Canvas picture;
  uint64_t lastUse = 0;
  bool inFrame = false;  // a frame that pumps messages may let another view paint meanwhile
};

struct ContextPool {
  std::vector<std::unique_ptr<KeptContext>> kept;  // entries stay put while a frame holds one
  uint64_t clock = 0;
};

ContextPool& Pool() {
  static ContextPool* pool = new ContextPool();  // contexts are never destroyed after exit began
  return *pool;
}

// Destroys a kept context; the context current before stays current (none when it was this one).
void DropContext(KeptContext& entry) {
  CurrentGLContextGuard keep;
  entry.context.reset();
}

// Every kept context but those a frame is drawing with.
void DropAllContexts() {
  for (auto& entry : Pool().kept)
    if (!entry->inFrame) DropContext(*entry);
  std::erase_if(Pool().kept, [](const std::unique_ptr<KeptContext>& entry) { return !entry->context; });
}

// The frame's context at the view's size, current and in the fixed state; null when OpenGL cannot
// give one.
KeptContext* AcquireFrameContext(int width, int height) {
  ContextPool& pool = Pool();
  if (!OffscreenGLAvailable()) DropAllContexts();
  std::erase_if(pool.kept, [](const std::unique_ptr<KeptContext>& entry) { return !entry->context; });
  for (auto& entry : pool.kept) {
    if (entry->inFrame || entry->context->Width() != width || entry->context->Height() != height) continue;
    if (entry->context->MakeCurrent()) {
      entry->lastUse = ++pool.clock;
      return entry.get();
    }
    DropContext(*entry);  // lost: a new one takes its place below
    break;
  }
  std::erase_if(pool.kept, [](const std::unique_ptr<KeptContext>& entry) { return !entry->context; });
  if (pool.kept.size() >= kKeptContexts) {
    auto oldest = pool.kept.end();
    for (auto it = pool.kept.begin(); it != pool.kept.end(); ++it)
      if (!(*it)->inFrame && (oldest == pool.kept.end() || (*it)->lastUse < (*oldest)->lastUse)) oldest = it;
    if (oldest != pool.kept.end()) {
      DropContext(**oldest);
      pool.kept.erase(oldest);
    }
  }
  std::unique_ptr<OffscreenGLContext> context = OffscreenGLContext::Create(width, height);
  if (!context) return nullptr;
  SetFixedFrameState(width, height);
  auto entry = std::make_unique<KeptContext>();
  entry->context = std::move(context);
  entry->lastUse = ++pool.clock;
  pool.kept.push_back(std::move(entry));
  return pool.kept.back().get();
}

// One frame on a kept context: current from here to the end of the scope, its state pushed at the
// start and popped at the end, and the context that was current before made current again.
class FrameContext {
 public:
  FrameContext(int width, int height) : context_(AcquireFrameContext(width, height)) {
    if (!context_) return;
    context_->inFrame = true;
    // The matrices are no attribute state: back to the identity a fresh context has.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  }
  ~FrameContext() {
    if (!context_) return;
    // Another view's frame may have run meanwhile (a message pump): this context is made current for
    // its pops. The entry stays where it is while it is in a frame.
    if (context_->context->MakeCurrent()) {
      glPopClientAttrib();
      glPopAttrib();
    } else {
      context_->context.reset();  // lost meanwhile: the next frame makes a new one
    }
    context_->inFrame = false;
  }
  FrameContext(const FrameContext&) = delete;
  FrameContext& operator=(const FrameContext&) = delete;

  OffscreenGLContext* get() const { return context_ ? context_->context.get() : nullptr; }
  // The canvas the frame's colour is read into, kept with the context.
  Canvas& picture() { return context_->picture; }

 private:
  CurrentGLContextGuard previous_;  // made current again last of all
  KeptContext* context_;
};

// Draws the grid's lit quads from the kept mesh, made again first when the grid, the levels or the
// sign differ from the ones it was made from.
void DrawKeptSurfaceGL(KeptShadedMesh& kept, const Vec3* grid, int32_t nR, int32_t nC, int32_t uLevel,
                       int32_t vLevel, int32_t sign) {
  const KeptShadedMesh& mesh = ShadedMesh(kept, grid, nR, nC, uLevel, vLevel, sign);
  if (mesh.triangles.empty()) return;
  if (g_meshSink) {
    g_meshSink(mesh);
    return;
  }
  glVertexPointer(3, GL_FLOAT, sizeof(Vec3), mesh.points.data());
  glNormalPointer(GL_FLOAT, sizeof(Vec3), mesh.normals.data());
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.triangles.size()), GL_UNSIGNED_INT, mesh.triangles.data());
}

// The levels of a coarse frame: the exact levels lowered (never below 1) until a quad spans at least
// kCoarseQuadPixels along the longest row and the longest column of the padded grid on screen.
void CoarseLevels(const Vec3* grid, int32_t nR, int32_t nC, int32_t& uLevel, int32_t& vLevel) {
  const float pixels = static_cast<float>(g_frame.height) * 0.5f * g_frame.zoom;  // per view unit
  std::vector<float> x(static_cast<size_t>(nR) * nC), y(x.size());
  const float* m = g_frame.worldToView.m;
  for (size_t k = 0; k < x.size(); ++k) {
    const Vec3 p = grid[k];
    x[k] = (m[0] * p.x + m[4] * p.y + m[8] * p.z) * pixels;
    y[k] = (m[1] * p.x + m[5] * p.y + m[9] * p.z) * pixels;
  }
  auto along = [&](size_t at, size_t step, int32_t count) {
    float length = 0;
    for (int32_t i = 1; i < count; ++i, at += step)
      length += std::hypot(x[at + step] - x[at], y[at + step] - y[at]);
    return length;
  };
  float uLength = 0, vLength = 0;
  for (int32_t j = 0; j < nC; ++j) uLength = std::max(uLength, along(static_cast<size_t>(j), static_cast<size_t>(nC), nR));
  for (int32_t i = 0; i < nR; ++i) vLength = std::max(vLength, along(static_cast<size_t>(i) * nC, 1, nC));
  auto lower = [](int32_t level, float length, int32_t spans) {
    const float most = length / (static_cast<float>(spans) * kCoarseQuadPixels);
    if (level <= 1 || !(most >= 1.0f)) return std::min(level, 1);  // also a length that is no number
    return most >= static_cast<float>(level) ? level : static_cast<int32_t>(most);
  };
  uLevel = lower(uLevel, uLength, nR - 3);
  vLevel = lower(vLevel, vLength, nC - 3);
}

void DrawSurfaceObjectGL(const CSurfaceObject& surface) {
  if (surface.rows < 2 || surface.cols < 2 || surface.pointCount() < surface.rows * surface.cols) return;
  int32_t uLevel = ShadedSurfaceLevel(surface.uLevel, surface.rows);
  int32_t vLevel = ShadedSurfaceLevel(surface.vLevel, surface.cols);
  std::unique_ptr<Vec3[]> grid;
  int32_t nR = 0, nC = 0;
  BuildSurfaceGrid(surface.points.data(), surface.rows, surface.cols, surface.uStartFree, surface.uEndFree,
                   surface.uClosed, surface.vStartFree, surface.vEndFree, surface.vClosed, grid, nR, nC);
  if (!grid) return;
  // A drag's frame has a mesh of its own, so that the exact one is still kept when the drag ends.
  SurfaceDrawCache& cache = SurfaceCacheOf(surface);
  KeptShadedMesh* kept = &cache.shaded;
  if (g_frame.coarse && nR >= 4 && nC >= 4) {
    CoarseLevels(grid.get(), nR, nC, uLevel, vLevel);
    kept = &cache.coarseShaded;
  }
  DrawKeptSurfaceGL(*kept, grid.get(), nR, nC, uLevel, vLevel, surface.normalSign);
  // A tube gets its two ends filled; a surface closed both ways, or open both ways, has none.
  if (surface.vClosed && !surface.uClosed) {
    DrawSurfaceCapGL(grid.get(), nR, nC, true, false, vLevel, surface.normalSign);
    DrawSurfaceCapGL(grid.get(), nR, nC, true, true, vLevel, -surface.normalSign);
  } else if (surface.uClosed && !surface.vClosed) {
    DrawSurfaceCapGL(grid.get(), nR, nC, false, false, uLevel, surface.normalSign);
    DrawSurfaceCapGL(grid.get(), nR, nC, false, true, uLevel, -surface.normalSign);
  }
}

// Fills the contours as one polygon with holes, all with one normal.
void FillContoursGL(const std::vector<std::vector<Vec3>>& contours, Vec3 normal) {
  std::vector<int32_t> counts;
  std::vector<const Vec3*> points;
  for (const std::vector<Vec3>& contour : contours) {
    counts.push_back(static_cast<int32_t>(contour.size()));
    points.push_back(contour.data());
  }
  if (counts.empty()) return;
  SetNormal(normal);
  TriangulatePolygons(static_cast<int32_t>(counts.size()), counts.data(), points.data(),
                      [](float ax, float ay, float az, float bx, float by, float bz, float cx, float cy, float cz) {
                        DrawTriangleGL(Vec3(ax, ay, az), Vec3(bx, by, bz), Vec3(cx, cy, cz));
                      });
}

// The points of a closed outline curve in the world: padded as a closed curve, moved by the block's
// placement and evaluated at the curve's level, without the repeated closing point.
std::vector<Vec3> ClosedOutlinePoints(const CCurveObject& curve, const Matrix4& placement) {
  std::vector<Vec3> result;
  int32_t count = 0;
  std::unique_ptr<Vec3[]> polygon;
  BuildCurveControlPolygon(curve.pointCount(), curve.points.data(), 0, 0, 1, count, polygon);
  if (!polygon) return result;
  for (int32_t i = 0; i < count; ++i) polygon[i] = TransformPoint(polygon[i], placement);
  std::unique_ptr<Vec3[]> points;
  int32_t n = 0;
  ComputeCurvePoints(polygon.get(), count, points, n, curve.level);
  if (!points) return result;
  result.assign(points.get(), points.get() + n);
  if (result.size() > 1 && !PointsDiffer(result.front(), result.back())) result.pop_back();
  return result;
}

void DrawBlockGL(const CBlockObject& block) {
  const Matrix4& placement = block.placement;
  const CSurfaceObject* first = dynamic_cast<const CSurfaceObject*>(block.sideSurfaces);
  const int32_t sign = first ? first->normalSign : 1;
  for (const CSceneObject* object = block.sideSurfaces; object; object = object->next) {
    const CSurfaceObject* side = dynamic_cast<const CSurfaceObject*>(object);
    if (!side || side->rows < 1 || side->cols < 1 || side->pointCount() < side->rows * side->cols) continue;
    std::vector<Vec3> moved(side->points.begin(), side->points.begin() + side->rows * side->cols);
    for (Vec3& p : moved) p = TransformPoint(p, placement);
    std::unique_ptr<Vec3[]> grid;
    int32_t nR = 0, nC = 0;
    BuildSurfaceGrid(moved.data(), side->rows, side->cols, side->uStartFree, side->uEndFree, side->uClosed,
                     side->vStartFree, side->vEndFree, side->vClosed, grid, nR, nC);
    if (grid) DrawKeptSurfaceGL(SurfaceCacheOf(*side).shaded, grid.get(), nR, nC, side->uLevel, side->vLevel, sign);
  }

  // The outline curves come in pairs per contour: the first of each pair at the block's depth 0,
  // the second at its far end.
  std::vector<std::vector<Vec3>> ends[2];
  int which = 0;
  for (const CSceneObject* object = block.outlineCurves; object; object = object->next, which ^= 1) {
    const CCurveObject* curve = dynamic_cast<const CCurveObject*>(object);
    if (!curve) continue;
    std::vector<Vec3> contour = ClosedOutlinePoints(*curve, placement);
    if (contour.size() >= 3) ends[which].push_back(std::move(contour));
  }
  Vec3 axis;
  const float along = block.depthAxis == 1 ? 1.0f : -1.0f;
  if (block.depthAxis == 0) axis.x = along;
  else if (block.depthAxis == 1) axis.y = along;
  else axis.z = along;
  Matrix4 turn = placement;
  turn[12] = turn[13] = turn[14] = 0.0f;
  const Vec3 n = TransformPoint(axis, turn).Normalized();
  FillContoursGL(ends[0], n);
  FillContoursGL(ends[1], NegateVec3(n));
}

void DrawGroupGL(const CGroupObject& group) {
  for (CSceneObject* child = group.children; child; child = child->next) {
    if (child->state == kStateShown || child->state == kStatePicked) DrawObjectGL(child);
    if (group.OnlyBodyShown()) break;
  }
}

void DrawJewelGL(CSceneObject* jewel) {
  CSceneObject* stone = jewel;
  Matrix4 frame;
  GetGemFrame(&stone, frame);
  if (!stone || stone == jewel) return;
  // GL's own matrix is kept and put back, so that a jewel among dragged objects leaves the drag
  // transform in place for the objects after it.
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glMultMatrixf(frame.m);
  DrawObjectGL(stone);
  glPopMatrix();
}

bool IsDrawnInFrame(CSceneObject* object) {
  if (object->state != kStateShown && object->state != kStatePicked) return false;
  const int type = object->TypeCode();
  if (type == kTypeCurve || type == kTypeTLine) return false;
  return IsLayerVisible(object->layer) && IsObjectInView(object);
}

// Turns GL's depth (0 to 1, bottom row first) into the draw layer's screen depth, top row first.
// Pixels no surface covered keep the clear depth 0 and get the "no surface" value.
void ReadBackDepth(OffscreenGLContext& context, DepthBuffer* buffer, float h, float zoom) {
  if (!buffer || !buffer->data) return;
  std::vector<float> depth;
  context.ReadDepth(depth);
  GLfloat projection[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  const float s = ((h - 1.0f) / 2.0f * zoom) / projection[10];
  const int w = std::min(buffer->width, context.Width());
  const int rows = std::min(buffer->height, context.Height());
  for (int row = 0; row < rows; ++row) {
    const float* from = depth.data() + static_cast<size_t>(context.Height() - 1 - row) * context.Width();
    float* to = buffer->data + static_cast<size_t>(row) * buffer->width;
    for (int x = 0; x < w; ++x) to[x] = from[x] == 0.0f ? kNoSurfaceDepth : (2.0f * from[x] - 1.0f) * s;
  }
}

[[maybe_unused]] const bool kResetRegistered = RegisterStateReset(StateLayer::kView, ResetOpenGLShading);

}  // namespace

int32_t ShadedSurfaceLevel(int32_t level, int32_t count) {
  // The largest level that keeps the samples within the bound, in one step: lowered one by one, a
  // level as large as a file can hold took two billion steps for every surface of every frame.
  return CappedLevel(level, count, kMostSamplesPerDirection);
}

bool RenderOpenGL(DeviceContext* dc) {
  CViewCamera* cam = g_currentCamera;
  if (!cam) return true;
  const int w = cam->viewport[2];
  const int h = cam->viewport[3];
  if (w < 1 || h < 1) return true;
  FrameContext frameContext(w, h);
  OffscreenGLContext* context = frameContext.get();
  if (!context) {
    if (!g_pendingFailure.empty())
      if (auto* view = dynamic_cast<COrvaView*>(cam)) view->Post(kMsgOpenGLFailure);
    return false;
  }

  const float z = cam->zoomScale / cam->halfSize;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glScaled(static_cast<double>(h) * z / w, z, 0.02 * z);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(cam->worldToView.m);

  const uint32_t back = g_settings.ColorBack;
  glClearColor(static_cast<GLfloat>(back & 0xFF) / 255.0f, static_cast<GLfloat>((back >> 8) & 0xFF) / 255.0f,
               static_cast<GLfloat>((back >> 16) & 0xFF) / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  g_frame.active = true;
  g_frame.coarse = g_drawContext.dragging == kDragRunning;
  g_frame.width = w;
  g_frame.height = h;
  g_frame.zoom = z;
  g_frame.worldToView = cam->worldToView;
  g_frame.viewToWorld = InvertMatrix4(cam->worldToView, 4);
  if (HasBackgroundImage()) {
    g_drawContext.glImageMode = 1;
    DrawBackgroundImage();
    g_drawContext.glImageMode = 0;
  }

  DrawShadedObjectsGL();
  glFinish();
  glFlush();
  g_frame.active = false;
  if (g_frame.coarse) {
    cam->coarsePicture = true;
    if (auto* view = dynamic_cast<COrvaView*>(cam))
      if (std::find(g_coarseViews.begin(), g_coarseViews.end(), view->Serial()) == g_coarseViews.end())
        g_coarseViews.push_back(view->Serial());
  }

  if (dc && dc->GetCanvas()) {
    Canvas& frame = frameContext.picture();
    context->ReadColour(frame);
    dc->CopyFrom(cam->viewport[0], cam->viewport[1], w, h, frame, 0, 0);
  }
  if (g_depthReadback && !g_drawContext.dragList) {
    COrvaView* view = dynamic_cast<COrvaView*>(cam);
    if (view) ReadBackDepth(*context, view->depthBuffer, static_cast<float>(h), z);
  }
  return true;
}

void DrawShadedObjectsGL() {
  CSceneObject* cursor = nullptr;
  while (CSceneObject* object = NextObject(&cursor, -1, 0)) {
    if (!IsDrawnInFrame(object)) continue;
    SetDiffuse(object->state == kStatePicked ? g_settings.ColorPick : (IsLayerIndex(object->layer) ? g_layerColors[object->layer] : 0u));
    DrawObjectGL(object);
  }
  if (g_drawContext.dragList) {
    glPushMatrix();
    glMultMatrixf(g_drawContext.dragMatrix.m);
    SetDiffuse(g_settings.ColorPick);
    for (CSceneObject* object = g_drawContext.dragList; object; object = object->next) DrawObjectGL(object);
    glPopMatrix();
  }
}

void SetShadedMeshSinkForBenchmarks(ShadedMeshSink sink) { g_meshSink = sink; }

void EndCoarsePictures() {
  for (const uint64_t serial : g_coarseViews)
    if (auto* view = dynamic_cast<COrvaView*>(Window::FromSerial(serial))) view->Post(kMsgExactPicture);
  g_coarseViews.clear();
}

void DrawObjectGL(CSceneObject* object) {
  if (!object) return;
  switch (object->TypeCode()) {
    case kTypeSurface:
      if (auto* surface = dynamic_cast<CSurfaceObject*>(object)) DrawSurfaceObjectGL(*surface);
      break;
    case kTypeFacet:
      if (auto* mesh = dynamic_cast<CFacetObject*>(object))
        DrawFacetMeshGL(mesh->points.data(), mesh->pointCount(), mesh->faceIndices, mesh->faceSizes,
                        mesh->faceCount, mesh->flatShaded, mesh->normalSign);
      break;
    case kTypeBlock:
      if (auto* block = dynamic_cast<CBlockObject*>(object)) DrawBlockGL(*block);
      break;
    case kTypeGroup:
      if (auto* group = dynamic_cast<CGroupObject*>(object)) DrawGroupGL(*group);
      break;
    case kTypeJewel:
      DrawJewelGL(object);
      break;
    default:
      break;  // curves and T-lines are wire frames over the picture
  }
}

void DrawFacetMeshGL(const Vec3* points, int32_t pointCount, const int32_t* indices, const int32_t* sizes,
                     int32_t faceCount, int32_t flat, int32_t sign) {
  if (!points || !indices || !sizes || faceCount <= 0) return;
  auto valid = [&](int32_t index) { return index >= 0 && index < pointCount; };
  std::vector<Vec3> faceNormals(static_cast<size_t>(faceCount));
  int64_t at = 0;
  for (int32_t f = 0; f < faceCount; ++f) {
    const int32_t n = sizes[f];
    if (n >= 3 && valid(indices[at]) && valid(indices[at + 1]) && valid(indices[at + 2])) {
      const Vec3 p0 = points[indices[at]], p1 = points[indices[at + 1]], p2 = points[indices[at + 2]];
      Vec3 normal = CrossVec3(SubtractVec3(p2, p1), SubtractVec3(p0, p1)).Normalized();
      faceNormals[static_cast<size_t>(f)] = sign < 0 ? NegateVec3(normal) : normal;
    }
    at += std::max(n, 0);
  }
  std::vector<Vec3> vertexNormals;
  if (!flat) {
    vertexNormals.assign(static_cast<size_t>(pointCount), Vec3());
    at = 0;
    for (int32_t f = 0; f < faceCount; ++f) {
      for (int32_t k = 0; k < sizes[f]; ++k)
        if (valid(indices[at + k])) AddToVec3(vertexNormals[static_cast<size_t>(indices[at + k])], faceNormals[f]);
      at += std::max(sizes[f], 0);
    }
    for (Vec3& normal : vertexNormals) normal = normal.Normalized();
  }
  at = 0;
  for (int32_t f = 0; f < faceCount; ++f) {
    const Vec3 faceNormal = faceNormals[static_cast<size_t>(f)];
    glBegin(GL_POLYGON);
    for (int32_t k = 0; k < sizes[f]; ++k) {
      const int32_t index = indices[at + k];
      if (!valid(index)) continue;
      // Smooth shading rounds only gentle edges; a sharp crease keeps the face's own normal.
      Vec3 normal = faceNormal;
      if (!flat && DotVec3(vertexNormals[static_cast<size_t>(index)], faceNormal) >= 0.9f)
        normal = vertexNormals[static_cast<size_t>(index)];
      SetNormal(normal);
      glVertex3f(points[index].x, points[index].y, points[index].z);
    }
    glEnd();
    at += std::max(sizes[f], 0);
  }
}

void DrawSurfaceCapGL(const Vec3* grid, int32_t nR, int32_t nC, bool closedAlongColumns, bool lastEnd,
                      int32_t level, int32_t sign) {
  if (!grid || nR < 3 || nC < 3) return;
  // The boundary of the end: the knot points across the three end rows (or columns) of the grid.
  const int32_t n = closedAlongColumns ? nC : nR;
  const int32_t end = closedAlongColumns ? (lastEnd ? nR - 2 : 1) : (lastEnd ? nC - 2 : 1);
  std::vector<Vec3> polygon(static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k) {
    auto at = [&](int32_t e) {
      return closedAlongColumns ? grid[static_cast<size_t>(e) * nC + k] : grid[static_cast<size_t>(k) * nC + e];
    };
    const Vec3 sum = AddVec3(AddVec3(at(end - 1), Vec3TimesScalar(at(end), 4.0f)), at(end + 1));
    polygon[static_cast<size_t>(k)] = Vec3TimesScalar(sum, 1.0f / 6.0f);
  }
  std::unique_ptr<Vec3[]> curve;
  int32_t count = 0;
  ComputeCurvePoints(polygon.data(), n, curve, count, level);
  if (!curve || count < 3) return;
  Vec3 normal;
  for (int32_t i = 0; i < count; ++i) AddToVec3(normal, CrossVec3(curve[i], curve[(i + 1) % count]));
  normal = normal.Normalized();
  FillContoursGL({std::vector<Vec3>(curve.get(), curve.get() + count)}, sign < 0 ? NegateVec3(normal) : normal);
}

void DrawTriangleGL(Vec3 a, Vec3 b, Vec3 c) {
  glBegin(GL_TRIANGLES);
  glVertex3f(a.x, a.y, a.z);
  glVertex3f(b.x, b.y, b.z);
  glVertex3f(c.x, c.y, c.z);
  glEnd();
}

void DrawImageRect(int x, int y, int width, int height, int sx, int sy, int sw, int sh, int imageWidth,
                   int imageHeight, const uint8_t* pixels) {
  if (!g_drawContext.glImageMode || !g_frame.active) {
    StretchDib(x, y, width, height, sx, sy, sw, sh, imageWidth, imageHeight, pixels);
    return;
  }
  if (!pixels || width <= 0 || height <= 0 || sw <= 0 || sh <= 0 || sx < 0 || sy < 0 || sx + sw > imageWidth ||
      sy + sh > imageHeight)
    return;
  glDisable(GL_DEPTH_TEST);
  glDepthFunc(GL_NEVER);
  if (width != sw || height != sh)
    glPixelZoom(static_cast<GLfloat>(width) / static_cast<GLfloat>(sw),
                static_cast<GLfloat>(height) / static_cast<GLfloat>(sh));
  if (sw < imageWidth) {
    glPixelStorei(GL_UNPACK_ROW_LENGTH, imageWidth);
    glPixelStorei(GL_PACK_ROW_LENGTH, imageWidth);
  }
  // The raster position goes to the centre of the window (a point that is always inside the view),
  // then moves by a whole window offset to the rectangle's lower-left corner: the picture lands on
  // the same pixels as the stretched copy of the wire-frame path, wherever the rectangle starts.
  const Vec3 centre = TransformPoint(Vec3(0, 0, 0), g_frame.viewToWorld);
  glRasterPos3f(centre.x, centre.y, centre.z);
  const float moveX = static_cast<float>(x) - static_cast<float>(g_frame.width) * 0.5f;
  const float moveY = static_cast<float>(g_frame.height - y - height) - static_cast<float>(g_frame.height) * 0.5f;
  glBitmap(0, 0, 0.0f, 0.0f, moveX, moveY, nullptr);
  const uint8_t* start = pixels + static_cast<size_t>(sy) * Image24RowBytes(imageWidth) + static_cast<size_t>(sx) * 3;
  glDrawPixels(sw, sh, GL_BGR, GL_UNSIGNED_BYTE, start);
  glPixelZoom(1.0f, 1.0f);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_GEQUAL);
}

void InstallOpenGLFailureMessage() {
  SetOffscreenGLFailureHandler([](const std::string& reason) { g_pendingFailure = reason; });
}

bool ShowPendingOpenGLFailure() {
  if (g_pendingFailure.empty()) return false;
  const std::string reason = std::move(g_pendingFailure);
  g_pendingFailure.clear();
  ShowMessage(reason, "Error");
  return true;
}

void ResetOpenGLShading() {
  DropAllContexts();
  g_depthReadback = 0;
  g_pendingFailure.clear();
  g_frame = FrameState();
  g_meshSink = nullptr;
  g_coarseViews.clear();
}

void LoseKeptGLContextsForTests() {
  for (auto& entry : Pool().kept) entry->context->LoseForTests();
}

std::vector<float> FrameStartStateForTests(int width, int height) {
  std::vector<float> state;
  FrameContext frame(width, height);
  if (!frame.get()) return state;
  auto floats = [&](GLenum name, int count) {
    GLfloat v[16] = {};
    glGetFloatv(name, v);
    state.insert(state.end(), v, v + count);
  };
  for (GLenum face : {GL_FRONT, GL_BACK})
    for (GLenum name : {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_EMISSION, GL_SHININESS}) {
      GLfloat v[4] = {};
      glGetMaterialfv(face, name, v);
      state.insert(state.end(), v, v + 4);
    }
  for (GLenum name : {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_POSITION}) {
    GLfloat v[4] = {};
    glGetLightfv(GL_LIGHT0, name, v);
    state.insert(state.end(), v, v + 4);
  }
  floats(GL_CURRENT_NORMAL, 3);
  floats(GL_CURRENT_COLOR, 4);
  floats(GL_CURRENT_RASTER_POSITION, 4);
  floats(GL_ZOOM_X, 1);
  floats(GL_ZOOM_Y, 1);
  floats(GL_COLOR_CLEAR_VALUE, 4);
  floats(GL_DEPTH_CLEAR_VALUE, 1);
  floats(GL_VIEWPORT, 4);
  floats(GL_MODELVIEW_MATRIX, 16);
  floats(GL_PROJECTION_MATRIX, 16);
  for (GLenum name : {GL_UNPACK_ROW_LENGTH, GL_PACK_ROW_LENGTH, GL_UNPACK_ALIGNMENT, GL_DEPTH_FUNC, GL_MATRIX_MODE,
                      GL_SHADE_MODEL, GL_MODELVIEW_STACK_DEPTH, GL_PROJECTION_STACK_DEPTH, GL_ATTRIB_STACK_DEPTH,
                      GL_CLIENT_ATTRIB_STACK_DEPTH, GL_LIGHT_MODEL_TWO_SIDE}) {
    GLint v = 0;
    glGetIntegerv(name, &v);
    state.push_back(static_cast<float>(v));
  }
  for (GLenum name : {GL_LIGHT0, GL_LIGHT1, GL_LIGHTING, GL_DEPTH_TEST, GL_MAP2_VERTEX_3, GL_AUTO_NORMAL, GL_NORMALIZE,
                      GL_LINE_SMOOTH, GL_POINT_SMOOTH, GL_POLYGON_SMOOTH, GL_SCISSOR_TEST, GL_VERTEX_ARRAY,
                      GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_CULL_FACE, GL_BLEND, GL_TEXTURE_2D, GL_COLOR_MATERIAL})
    state.push_back(glIsEnabled(name) ? 1.0f : 0.0f);
  return state;
}
