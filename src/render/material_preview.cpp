/*
 * Builds a small ball-shaped surface in memory, gives it one material and renders it to an image
 * file named after that material. The path is worked out first, so a name without a place to go
 * ends before any surface or render state is touched. Background colour and drawing are shared
 * render state, changed just for the one render.
 */
#include "render/material_preview.h"

#include <cmath>
#include <memory>

#include "app/shell.h"
#include "model/material_names.h"
#include "model/surface_object.h"
#include "platform/shell_paths.h"
#include "render/render_material.h"
#include "render/software_renderer.h"
#include "view/background_image.h"

CSurfaceObject* NewMaterialPreviewSurface(const char* materialName) {
  constexpr int kSide = 6;
  constexpr double kStep = 60.0 * 3.14159265358979323846 / 180.0;
  // r is 3 / 2.5 = 1.2. A uniform cubic B-spline through ring points 60 degrees apart shrinks to
  // 5/6 of their radius, which 1.2 cancels. The parallels shrink in both directions and take r
  // twice, the height once.
  const double r = 3.0 / (std::cos(kStep) + 2.0);
  auto* surface = new CSurfaceObject();
  surface->SetPoints(kSide * kSide);
  surface->rows = kSide;
  surface->cols = kSide;
  surface->uClosed = 1;
  surface->vStartFree = 1;
  surface->vEndFree = 1;
  surface->materialName = materialName;
  // Row i (from -1) is a parallel of the ball; the six columns run round it at 60 degrees, the net
  // open between the last and the first so that a wedge stays cut out.
  for (int row = 0; row < kSide; ++row) {
    const int i = row - 1;
    const double radius = std::sin(i * kStep) * r * r;
    const double height = -std::cos(i * kStep) * r;
    for (int j = 0; j < kSide; ++j) {
      surface->NetPoint(row, j) = Vec3{static_cast<float>(radius * std::cos(j * kStep)),
                                       static_cast<float>(radius * std::sin(j * kStep)), static_cast<float>(height)};
    }
  }
  return surface;
}

std::string MaterialPreviewPath(const std::string& name) {
  const std::string file = AppendDefaultExtension(name, "bmp");
  const std::string folder = GetMaterialFolder();
  if (folder.empty() && file.front() != '/') return std::string();
  return ResolveStoredName(folder, file);
}

int MaterialPreview(const std::string& name) {
  if (name.empty()) return -1;
  const std::string path = MaterialPreviewPath(name);
  if (path.empty()) return -1;
  std::unique_ptr<CSurfaceObject> surface(NewMaterialPreviewSurface(PoolMaterialName(name)));
  SetRenderBackgroundColour(255, 255, 255);
  SetBackgroundDrawing(0);
  const int result = RenderMaterialImage(surface.get(), path, kMaterialPreviewSize, kMaterialPreviewSize,
                                         kMaterialPreviewAntiAlias);
  // Reached after a failed render too, since the result is only kept until the state is put back.
  SetBackgroundDrawing(1);
  ResetRenderBackgroundColour();
  return result;
}
