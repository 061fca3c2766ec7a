// The software renderer: window rows, file pictures with anti-aliasing, outline drawings and
// material samples.
#include "render/software_renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "app/progress.h"
#include "app/shell.h"
#include "platform/image24.h"
#include "platform/safe_file.h"
#include "render/render_material.h"
#include "render/render_primitives.h"
#include "render/render_scene.h"
#include "render/span_csg.h"
#include "view/background_image.h"
#include "view/bmp_file.h"
#include "view/current_view.h"
#include "view/depth_buffer.h"
#include "view/draw_context.h"
#include "view/view_camera.h"

namespace {

// Renders a scene tree row by row into the window, a BMP file or an outline drawing. The entry
// points set the shading mode, viewport and matrices, which are shared globals, before they build
// the scene, then scan and release it. The scans take rows in rising order, advance the tree to
// the row, fetch the crossings of each pixel and give them back. Full shading collects a row's
// requests and shades them together. File pictures are written beside their path and moved into
// place at the end.
constexpr int kUiRenderingToFile = 10124;
constexpr int kUiProcessingOutline = 10125;

// A cancel gives -1 just like a failure; a caller that must tell them apart passes `outcome`.
int Result(RenderOutcome value, RenderOutcome* outcome) {
  if (outcome != nullptr) *outcome = value;
  return value == RenderOutcome::kDone ? 0 : -1;
}

uint8_t ColourByte(float c) {
  const float v = c * 255.0f;
  // The inverted test also sends NaN to 0, since casting NaN to an integer is undefined. Fractions
  // are cut: 0.5 becomes 127.5 and then 127.
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  return static_cast<uint8_t>(v);
}

// The globals one render changes, put back when it ends.
struct SavedRenderState {
  // The initialisers copy the globals at construction, so an instance must be declared before the
  // first change; the destructor then also covers early returns. The matrix stack and
  // g_renderCameraMatrix are not part of it.
  int16_t shadingMode = g_spanShadingMode;
  RasterWindow window = g_rasterWindow;
  float viewport[4] = {g_renderViewport[0], g_renderViewport[1], g_renderViewport[2], g_renderViewport[3]};
  ~SavedRenderState() {
    g_spanShadingMode = shadingMode;
    g_rasterWindow = window;
    for (int k = 0; k < 4; ++k) g_renderViewport[k] = viewport[k];
  }
};

// Moves the picture written beside its path into place (done or cancelled) or drops it (failed).
int FinishPicture(std::FILE* file, ReplacementFile& replacement, RenderOutcome outcome, RenderOutcome* out) {
  const bool keep = outcome != RenderOutcome::kFailed;
  // FinishTemporaryFile runs for a failed picture too, with keep false, and its result then no
  // longer matters. When a picture that should be kept cannot be put in place, done or cancelled
  // turns into failed.
  if (!FinishTemporaryFile(file, keep, replacement) && keep) outcome = RenderOutcome::kFailed;
  return Result(outcome, out);
}

// The header of a picture written beside `path`; null when that file cannot be made.
std::FILE* StartPicture(ReplacementFile& replacement, int w, int h, int32_t ppm) {
  if (!replacement.IsOpen()) return nullptr;
  return WriteBmpHeader(replacement.TemporaryPath(), w, h, ppm, ppm);
}

}  // namespace

int32_t RenderPixelsPerMetre(float zoomScale, int height) {
  const double ppm = static_cast<double>(zoomScale) * height * 20.0 + 0.5;
  // Catches NaN as well as negative values. With the upper clamp below it keeps the cast in range,
  // as an out-of-range conversion is undefined. A zoomScale of 0.25 and a height of 480 give
  // 2400.5 and so 2400.
  if (!(ppm >= 0)) return 0;
  if (ppm >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(ppm);
}

// One minus the cosine of the angle between the directions (1, s) and (1, t). Equal slopes give 0,
// slopes 0 and 1 (45 degrees) about 0.293, slopes 1 and -1 (a right angle) exactly 1; the value
// nears 2 for steep opposite slopes.
double SlopeBend(double s, double t) { return 1.0 - (1.0 + s * t) / std::sqrt((1.0 + s * s) * (1.0 + t * t)); }

// ---------------------------------------------------------------------------------------------
// Window

void RenderRows(CCsgNode* scene, int x1, int x2, int y1, int y2) {
  if (x2 < x1 || y2 < y1) return;
  const RasterWindow saved = g_rasterWindow;
  // The order is last row, first row, last column, first column, all inclusive. The old window
  // comes back after the loop, which a user abort leaves by break for that reason.
  g_rasterWindow = {y2, y1, x2, x1};
  const int width = x2 - x1 + 1;
  std::vector<uint8_t> row(static_cast<size_t>(Image24RowBytes(width)), 0);
  std::vector<ShadeRequest> shades;
  for (int y = y1; y <= y2; ++y) {
    if (PollUserAbort()) break;
    shades.clear();
    // Where the row's depths lie side by side in the buffer (the rectangle lies in the view) they are
    // written through one pointer; otherwise pixel by pixel.
    float* depthRow = DepthAt(x1, y);
    if (DepthAt(x2, y) != depthRow + (x2 - x1)) depthRow = nullptr;
    // A pixel that shows no surface holds the "no surface" depth, so that a point snapped on it later
    // does not land on a surface an earlier frame drew there.
    for (int x = x1; x <= x2; ++x) {
      SampleBackgroundColour(x, y, &row[static_cast<size_t>(x - x1) * 3]);
      *(depthRow != nullptr ? depthRow + (x - x1) : DepthAt(x, y)) = kNoSurfaceDepth;
    }
    // Rows above the scene's first one keep the background and the "no surface" depth prepared
    // above.
    if (scene != nullptr && y >= scene->firstRow) {
      CCsgNode::AdvanceScanline(scene, y);
      for (int x = std::max(x1, scene->xMin); x <= x2; ++x) {
        DepthCrossing* list = CCsgNode::PixelSpans(scene, x);
        // The list goes in by address because its head can change. It may end up empty, so the
        // null test has to come after this step.
        if (LeadingPairIsThin(list)) DropThinLeadingPairs(&list);
        if (list != nullptr) {
          *(depthRow != nullptr ? depthRow + (x - x1) : DepthAt(x, y)) = list->depth;
          uint8_t* pixel = &row[static_cast<size_t>(x - x1) * 3];
          if (g_spanShadingMode == 0) {
            const SurfaceSample* s = list->span != nullptr ? list->span->sample : nullptr;
            if (s != nullptr) {
              // DIB pixels store blue, green, red, so colour[0] goes into the third byte. A span
              // without a sample leaves the background colour in place.
              pixel[2] = ColourByte(s->colour[0]);
              pixel[1] = ColourByte(s->colour[1]);
              pixel[0] = ColourByte(s->colour[2]);
            }
          } else {
            QueueCrossingShades(&list, x, shades);
          }
        }
        GiveBackCrossings(list);
      }
      ShadeRequests(shades, row.data(), x1, y);
    }
    DrawDibRows(x1, y, width, 1, row.data());
  }
  g_rasterWindow = saved;
}

void RenderToWindow(bool fullShading) {
  // One window render must not start while a scene is live, since both would work on the same
  // global mode, viewport and matrices.
  if (g_renderSceneCount >= 1) return;
  PrepareCurrentView();
  CViewCamera* camera = CurrentCamera();
  if (camera == nullptr) return;
  SavedRenderState saved;
  g_spanShadingMode = fullShading ? 1 : 0;
  int x1, x2, y1, y2;
  if (camera->dirtyRectSet == 1) {
    x1 = camera->dirtyRect[0];
    y1 = camera->dirtyRect[1];
    x2 = camera->dirtyRect[2];
    y2 = camera->dirtyRect[3];
    if (x1 >= x2 || y1 >= y2) return;
  } else {
    x1 = camera->viewport[0];
    y1 = camera->viewport[1];
    // x2 and y2 lie one past the rectangle, hence the -1 in the RenderRows call: a viewport of 800
    // x 600 at (0, 0) draws columns 0 to 799 and rows 0 to 599.
    x2 = x1 + camera->viewport[2];
    y2 = y1 + camera->viewport[3];
  }
  const int vx = camera->viewport[0], vy = camera->viewport[1];
  const int vw = camera->viewport[2], vh = camera->viewport[3];
  g_renderViewport[3] = static_cast<float>(vx + vw / 2);
  g_renderViewport[2] = static_cast<float>(vy + vh / 2);
  g_renderViewport[1] = -1;
  g_renderViewport[0] = static_cast<float>(vh / 2);
  uint8_t background[3];
  // The current background colour is set aside so that the window is drawn with the reset one, and
  // put back at the end. The bytes come out blue first, which is why the restoring call passes
  // them in reverse.
  GetRenderBackgroundColour(background);
  ResetRenderBackgroundColour();
  PushRenderMatrix();
  g_renderMatrixTop->matrix = camera->worldToView;
  // The left factor applies first: a view-space point goes back to world space and then through
  // the composed matrix.
  g_renderCameraMatrix = MultiplyMatrix4(InvertMatrix4(camera->worldToView, 4), GetComposedMatrix());
  CCsgNode* scene = BuildRenderScene(camera->worldToView, true);
  PrepareBackgroundSampling(0, 0, 1, 1);
  RenderRows(scene, x1, x2 - 1, y1, y2 - 1);
  ReleaseRenderScene(scene);
  PopRenderMatrix();
  SetRenderBackgroundColour(background[2], background[1], background[0]);
}

// ---------------------------------------------------------------------------------------------
// Files

int RenderImage(std::FILE* file, CCsgNode* scene, int W, int H, int a, RenderOutcome* outcome) {
  if (file == nullptr || W <= 0 || H <= 0 || a <= 0 || W % a != 0 || H % a != 0)
    return Result(RenderOutcome::kFailed, outcome);
  g_rasterWindow = {H - 1, 0, W - 1, 0};
  g_renderViewport[3] = static_cast<float>(W / 2);
  g_renderViewport[0] = static_cast<float>(H / 2);
  g_renderViewport[2] = g_renderViewport[0];
  g_renderViewport[1] = 1;
  const size_t rowBytes = static_cast<size_t>(W) * 3;
  // Holds one band of `a` supersampled rows without padding between them. Only `out`, the row that
  // is written, has the padded BMP length, and its padding bytes stay 0.
  std::vector<uint8_t> rows(rowBytes * static_cast<size_t>(a));
  const int outWidth = W / a;
  std::vector<uint8_t> out(static_cast<size_t>(Image24RowBytes(outWidth)), 0);
  CProgress progress(H, kUiRenderingToFile, a);
  RenderOutcome result = RenderOutcome::kDone;
  std::vector<ShadeRequest> shades;
  for (int y = 0; y < H; y += a) {
    // The whole band is refilled with background first, since it still holds the colours of the
    // band before; without a scene this background is the picture.
    for (int k = 0; k < a; ++k)
      for (int x = 0; x < W; ++x) SampleBackgroundColour(x, y + k, &rows[rowBytes * static_cast<size_t>(k) + static_cast<size_t>(x) * 3]);
    for (int k = 0; k < a; ++k) {
      const int row = y + k;
      if (scene == nullptr) continue;
      if (row >= scene->firstRow) CCsgNode::AdvanceScanline(scene, row);
      shades.clear();
      for (int x = std::max(0, scene->xMin); x < W; ++x) {
        DepthCrossing* list = CCsgNode::PixelSpans(scene, x);
        if (list == nullptr) continue;
        QueueCrossingShades(&list, x, shades);
        GiveBackCrossings(list);
      }
      ShadeRequests(shades, &rows[rowBytes * static_cast<size_t>(k)], 0, row);
    }
    // Box filter: every output pixel averages its own a x a block.
    for (int i = 0; i < outWidth; ++i)
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int k = 0; k < a; ++k)
          for (int j = 0; j < a; ++j)
            sum += rows[rowBytes * static_cast<size_t>(k) + static_cast<size_t>(i * a + j) * 3 + static_cast<size_t>(c)];
        // The sum is at most 9 * 255 = 2295 for a = 3. With four of nine samples at 255 and the
        // rest 0, 1020 / 9 gives 113.
        out[static_cast<size_t>(i) * 3 + static_cast<size_t>(c)] = static_cast<uint8_t>(sum / (a * a));
      }
    const uint8_t* rowPointer = out.data();
    if (!WriteBmpRows(file, &rowPointer, outWidth, 1)) {
      result = RenderOutcome::kFailed;
      break;
    }
    if (progress.Step()) {
      // A cancel confirmed after the last band changes nothing, as the picture is already
      // complete. With H = 1440 and a = 3 that is the band at y = 1437.
      result = y + a >= H ? RenderOutcome::kDone : RenderOutcome::kCancelled;
      break;
    }
  }
  return Result(result, outcome);
}

int OutlineRender(std::FILE* file, CCsgNode* scene, int Wp, int Hp, int a, float threshold, RenderOutcome* outcome) {
  // The raster is three larger than the picture each way: the edge test at x reads x - 1 to x + 2,
  // so x = 1 to W needs columns 0 to W + 2, and rows likewise.
  const int W = Wp - 3, H = Hp - 3;
  if (file == nullptr || W <= 0 || H <= 0 || a <= 0 || W % a != 0 || H % a != 0)
    return Result(RenderOutcome::kFailed, outcome);
  g_rasterWindow = {Hp - 1, 0, Wp - 1, 0};
  // The depth raster of the whole picture: refused when it would be larger than the program takes.
  const int64_t count = static_cast<int64_t>(Wp) * Hp;
  if (count > kMaxOutlineRasterBytes / static_cast<int64_t>(sizeof(float))) return Result(RenderOutcome::kFailed, outcome);
  std::vector<float> depth;
  try {
    // Pixels without a surface keep this extreme depth. Beside a flat surface the slopes are 0 and
    // -1e20, whose bend is 1, so silhouettes become edges; between two empty pixels the slope is
    // 0.
    depth.assign(static_cast<size_t>(count), -1e20f);
  } catch (const std::bad_alloc&) {
    return Result(RenderOutcome::kFailed, outcome);
  }
  // Widened to double because SlopeBend squares the differences: 1e20 squared is 1e40, beyond the
  // range of float.
  auto z = [&](int x, int y) { return static_cast<double>(depth[static_cast<size_t>(y) * static_cast<size_t>(Wp) + static_cast<size_t>(x)]); };
  {
    // The extra braces end the first progress window before the one for the edge pass is made.
    CProgress progress(Hp, kUiRenderingToFile, 1);
    for (int y = 0; y < Hp; ++y) {
      if (scene != nullptr) {
        if (y >= scene->firstRow) CCsgNode::AdvanceScanline(scene, y);
        for (int x = std::max(0, scene->xMin); x < Wp; ++x) {
          DepthCrossing* list = CCsgNode::PixelSpans(scene, x);
          DropThinLeadingPairs(&list);
          if (list != nullptr) depth[static_cast<size_t>(y) * static_cast<size_t>(Wp) + static_cast<size_t>(x)] = list->depth;
          GiveBackCrossings(list);
        }
      }
      if (progress.Step() && y < Hp - 1) return Result(RenderOutcome::kCancelled, outcome);
    }
  }
  CProgress progress(H, kUiProcessingOutline, a);
  const int outWidth = W / a;
  std::vector<uint8_t> out(static_cast<size_t>(Image24RowBytes(outWidth)), 0);
  std::vector<int> plain(static_cast<size_t>(outWidth));
  const double limit = threshold;
  for (int y0 = 1; y0 <= H; y0 += a) {
    std::fill(plain.begin(), plain.end(), 0);
    for (int y = y0; y < y0 + a; ++y)
      for (int x = 1; x <= W; ++x) {
        const double c = z(x, y);
        const double left = c - z(x - 1, y), right = z(x + 1, y) - c, right2 = z(x + 2, y) - z(x + 1, y);
        const double up = c - z(x, y - 1), down = z(x, y + 1) - c, down2 = z(x, y + 2) - z(x, y + 1);
        // The tests with right2 and down2 skip one step and so find a crease spread over two
        // pixels. Depths 0, 0, 0.41, 1.41 have slopes 0, 0.41 and 1: neighbouring slopes bend by
        // only about 0.075 and 0.078, but 0 against 1 gives 0.293, which passes a limit of 0.1.
        const bool edge = SlopeBend(left, right) >= limit || SlopeBend(up, down) >= limit ||
                          SlopeBend(left, right2) >= limit || SlopeBend(up, down2) >= limit;
        if (!edge) ++plain[static_cast<size_t>((x - 1) / a)];
      }
    for (int i = 0; i < outWidth; ++i) {
      // Samples that are no edge count as white: for a = 3, nine give 255, six give 170 and none
      // gives black.
      const uint8_t grey = static_cast<uint8_t>(plain[static_cast<size_t>(i)] * 255 / (a * a));
      out[static_cast<size_t>(i) * 3] = out[static_cast<size_t>(i) * 3 + 1] = out[static_cast<size_t>(i) * 3 + 2] = grey;
    }
    const uint8_t* rowPointer = out.data();
    if (!WriteBmpRows(file, &rowPointer, outWidth, 1)) return Result(RenderOutcome::kFailed, outcome);
    // After the last band y0 + a is H + 1, so a cancel there is ignored and the finished drawing
    // counts as done.
    if (progress.Step() && y0 + a <= H) return Result(RenderOutcome::kCancelled, outcome);
  }
  return Result(RenderOutcome::kDone, outcome);
}

int RenderToFile(const std::string& path, int w, int h, int a, bool outline, int edgeParameter,
                 RenderOutcome* outcome) {
  CViewCamera* camera = CurrentCamera();
  if (camera == nullptr || w <= 0 || h <= 0 || a < 1 || a > 3 || w > 100000 || h > 100000)
    return Result(RenderOutcome::kFailed, outcome);
  SavedRenderState saved;
  g_spanShadingMode = 1;
  ReplacementFile replacement(path);
  // The resolution comes from the output height h, not from the supersampled H, because the file
  // holds the reduced picture.
  std::FILE* file = StartPicture(replacement, w, h, RenderPixelsPerMetre(camera->zoomScale, h));
  if (file == nullptr) return Result(RenderOutcome::kFailed, outcome);
  const int W = w * a, H = h * a;
  PrepareCurrentView();
  PushRenderMatrix();
  g_renderMatrixTop->matrix = camera->worldToView;
  // Raster pixels per view unit. With H = 1440, zoomScale 1 and halfSize 10, k is 72, so view
  // height 10 lands at 10 * 72 + 720 = 1440, the edge of the raster.
  const float k = (static_cast<float>(H) / 2.0f) * camera->zoomScale / camera->halfSize;
  Matrix4 S = kIdentityMatrix;
  S[0] = S[5] = k;
  S[12] = static_cast<float>(W) / 2.0f;
  S[13] = static_cast<float>(H) / 2.0f;
  g_renderCameraMatrix = S;
  Matrix4 sceneMatrix = S;
  if (outline) {
    // The mode must change before the scene is built, because the converters act on it. Depth is
    // scaled by the same k as x and y, so a surface tilted by 45 degrees changes by 1 per pixel
    // and SlopeBend measures true angles.
    g_spanShadingMode = 2;
    Matrix4 depthScale = kIdentityMatrix;
    depthScale[10] = k;
    sceneMatrix = MultiplyMatrix4(MultiplyMatrix4(camera->worldToView, S), depthScale);
  }
  CCsgNode* scene = BuildRenderScene(sceneMatrix, false);
  const float vw = static_cast<float>(camera->viewport[2]), vh = static_cast<float>(camera->viewport[3]);
  const float r = vh / static_cast<float>(H);
  // Fits the view's height to the picture and centres the width. A view of 800 x 600 and a raster
  // of 1440 x 1440 give r = 0.4167 and start at (800 - 600) / 2 = 100. The negative step makes row
  // 0 sample at vh and later rows at smaller y.
  PrepareBackgroundSampling((vw - static_cast<float>(W) * r) / 2, vh, r, -r);
  RenderOutcome result = RenderOutcome::kDone;
  if (outline)
    OutlineRender(file, scene, W + 3, H + 3, a, 1.0f / static_cast<float>(std::max(1, edgeParameter)), &result);
  else
    RenderImage(file, scene, W, H, a, &result);
  ReleaseRenderScene(scene);
  PopRenderMatrix();
  // Runs after a failed scan too, so that the temporary file is dropped. The scene is released
  // before this and before the redraw, since RenderToWindow returns at once while one is live.
  const int code = FinishPicture(file, replacement, result, outcome);
  RedrawAllViews();
  return code;
}

int RenderMaterialImage(CSceneObject* object, const std::string& path, int w, int h, int a, RenderOutcome* outcome) {
  // The supersampled size must stay well inside the raster's integer range.
  if (w <= 0 || h <= 0 || a < 1 || a > 3 || w > 100000 || h > 100000) return Result(RenderOutcome::kFailed, outcome);
  SavedRenderState saved;
  g_spanShadingMode = 1;
  ReplacementFile replacement(path);
  std::FILE* file = StartPicture(replacement, w, h, 1000);
  if (file == nullptr) return Result(RenderOutcome::kFailed, outcome);
  const int W = w * a, H = h * a;
  // Saved by hand because this path overwrites the top matrix instead of pushing a new one.
  const Matrix4 savedTop = g_renderMatrixTop->matrix;
  const Matrix4 savedCamera = g_renderCameraMatrix;
  g_renderMatrixTop->matrix = kIdentityMatrix;
  g_renderCameraMatrix = kIdentityMatrix;
  // Maps heights -1 to 1 onto the full raster, with the origin in the middle: for H = 300, y = 1
  // gives 150 + 150 = 300. Width uses the same scale, so shapes are not stretched.
  g_renderCameraMatrix[0] = g_renderCameraMatrix[5] = static_cast<float>(H) / 2.0f;
  g_renderCameraMatrix[12] = static_cast<float>(W) / 2.0f;
  g_renderCameraMatrix[13] = static_cast<float>(H) / 2.0f;
  InstallRenderMaterialHooks();
  CCsgNode* node = ConvertObjectForRender(object, g_renderCameraMatrix, 1);
  CCsgNode* scene = node != nullptr ? new CCsgNode(kCsgUnion, node) : nullptr;
  // The scene is made here without BuildRenderScene, so the live count is raised by hand, also for
  // a null scene, to match the ReleaseRenderScene call below. An object that yields no node leaves
  // just the background.
  ++g_renderSceneCount;
  RenderOutcome result = RenderOutcome::kDone;
  RenderImage(file, scene, W, H, a, &result);
  ReleaseRenderScene(scene);
  g_renderMatrixTop->matrix = savedTop;
  g_renderCameraMatrix = savedCamera;
  const int code = FinishPicture(file, replacement, result, outcome);
  RedrawAllViews();
  return code;
}
