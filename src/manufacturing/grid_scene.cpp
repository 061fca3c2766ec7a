// The samplers' scene over a grid.
#include "manufacturing/grid_scene.h"

#include <cmath>

#include "render/render_scene.h"

namespace {
// A grid past 1 GiB cannot be what the user meant at the resolutions the dialogs offer.
constexpr uint64_t kMaxGridBytes = uint64_t{1} << 30;
}  // namespace

CGridScene::CGridScene(const Matrix4& matrix, int32_t columns, int32_t rows, bool withJewels) : columns_(columns) {
  g_spanShadingMode = 2;
  g_rasterWindow = {rows - 1, 0, columns - 1, 0};
  root_ = BuildRenderScene(matrix, false, withJewels);
}

CGridScene::~CGridScene() { ReleaseRenderScene(root_); }

bool CGridScene::AdvanceTo(int32_t row) {
  if (root_ == nullptr || row < root_->firstRow) return false;
  CCsgNode::AdvanceScanline(root_, row);
  return true;
}

uint64_t GridBytes(double count, uint64_t bytesPerCell) {
  if (!(count >= 1.0) || !std::isfinite(count)) return 0;
  const double bytes = count * static_cast<double>(bytesPerCell);
  if (bytes > static_cast<double>(kMaxGridBytes)) return 0;
  return static_cast<uint64_t>(bytes);
}
