// The NC milling program generator.
#include "manufacturing/nc_generator.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "kernel/vector_math.h"
#include "manufacturing/grid_scene.h"
#include "manufacturing/height_sampling.h"
#include "manufacturing/nc_writers.h"
#include "platform/program_state.h"

ZMap g_zMap;

namespace {

void ResetZMap() { g_zMap = ZMap(); }

[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kRender, ResetZMap);

// The kernel of an offset: a quarter table indexed by the absolute row and column offsets.
struct OffsetKernel {
  int32_t nx = 1, ny = 1;
  std::vector<float> k;
  float& At(int32_t i, int32_t j) { return k[static_cast<size_t>(i) * static_cast<size_t>(nx) + static_cast<size_t>(j)]; }
};

int32_t KernelCount(float radius, float step) {
  const double n = std::floor(static_cast<double>(radius) / step) + 1.0;
  // A kernel wider than the grid reaches nothing more.
  return static_cast<int32_t>(std::clamp(n, 1.0, 1e6));
}

// out = max (or min) over the kernel of source[neighbour] + K.
void ApplyKernel(const std::vector<float>& source, OffsetKernel& kernel, bool minimum, std::vector<float>& out) {
  const ZMap& z = g_zMap;
  out.assign(source.size(), 0.0f);
  const int32_t ny = std::min(kernel.ny, z.rows), nx = std::min(kernel.nx, z.cols);
  for (int32_t row = 0; row < z.rows; ++row)
    for (int32_t col = 0; col < z.cols; ++col) {
      float best = minimum ? 9999.0f : -9999.0f;
      for (int32_t di = -(ny - 1); di < ny; ++di) {
        const int32_t r = row + di;
        if (r < 0 || r >= z.rows) continue;
        const float* line = &source[static_cast<size_t>(r) * static_cast<size_t>(z.rowStride)];
        for (int32_t dj = -(nx - 1); dj < nx; ++dj) {
          const int32_t c = col + dj;
          if (c < 0 || c >= z.cols) continue;
          const float v = line[c] + kernel.At(std::abs(di), std::abs(dj));
          best = minimum ? std::min(best, v) : std::max(best, v);
        }
      }
      out[static_cast<size_t>(row) * static_cast<size_t>(z.rowStride) + static_cast<size_t>(col)] = best;
    }
}

double Round(double v) { return std::floor(v / g_zMap.rounding + 0.5) * g_zMap.rounding; }

// The ball cutter's heights are sampled this many times finer than the path's grid on each axis, so
// that the finer cells are at most an eighth of the ball's radius (and at most 8 to a grid step).
int32_t BallSubdivision(float radius, float step) {
  const double n = std::ceil(static_cast<double>(step) / (static_cast<double>(radius) / 8.0));
  return static_cast<int32_t>(std::clamp(n, 1.0, 8.0));
}

// The sphere offset taken over the part's heights under the whole ball: `fine` holds the heights on a
// grid fx and fy times finer than g_zMap's (its point (r fy, c fx) is the path's point (r, c)). Every
// cell of four fine points counts with the highest of them, at the cell's nearest point to the
// ball's axis, so that a wall's top edge between the points is never nearer the ball than its cell
// says: the ball keeps its radius from every top whose highest point is a corner of its cell.
void OffsetByBallFootprint(const std::vector<float>& fine, int32_t fineCols, int32_t fineRows, int32_t fx, int32_t fy,
                           float radius, float subtract) {
  ZMap& z = g_zMap;
  const double hx = static_cast<double>(z.xStep) / fx, hy = static_cast<double>(z.yStep) / fy;
  const int32_t cellCols = std::max(1, fineCols - 1), cellRows = std::max(1, fineRows - 1);
  std::vector<float> cellTop(static_cast<size_t>(cellCols) * static_cast<size_t>(cellRows));
  for (int32_t i = 0; i < cellRows; ++i)
    for (int32_t j = 0; j < cellCols; ++j) {
      float top = -9999.0f;
      for (int32_t a = i; a <= std::min(i + 1, fineRows - 1); ++a)
        for (int32_t b = j; b <= std::min(j + 1, fineCols - 1); ++b)
          top = std::max(top, fine[static_cast<size_t>(a) * static_cast<size_t>(fineCols) + static_cast<size_t>(b)]);
      cellTop[static_cast<size_t>(i) * static_cast<size_t>(cellCols) + static_cast<size_t>(j)] = top;
    }
  // The cells a ball reaches lie within ax columns and ay rows of the fine point below its axis.
  const int32_t ax = KernelCount(radius, static_cast<float>(hx)), ay = KernelCount(radius, static_cast<float>(hy));
  const double r2 = static_cast<double>(radius) * radius;
  // The tip's height with the ball's axis over the fine row pi at the fine column position x (not
  // necessarily whole): every cell counts at its nearest point to the axis.
  auto tipAt = [&](int32_t pi, double x) {
    double best = -9999.0;
    const int32_t pj = static_cast<int32_t>(std::floor(x));
    for (int32_t i = std::max(0, pi - ay); i <= std::min(cellRows - 1, pi + ay - 1); ++i) {
      const double gy = (i >= pi ? i - pi : pi - i - 1) * hy;
      const float* line = &cellTop[static_cast<size_t>(i) * static_cast<size_t>(cellCols)];
      for (int32_t j = std::max(0, pj - ax); j <= std::min(cellCols - 1, pj + ax); ++j) {
        const double gx = (j >= x ? j - x : (j + 1 <= x ? x - j - 1 : 0.0)) * hx;
        const double q = r2 - gx * gx - gy * gy;
        if (q >= 0.0) best = std::max(best, line[j] + std::sqrt(q));
      }
    }
    return static_cast<float>(best - subtract);
  };
  std::vector<float> out(z.heights.size());
  // Between two points of a row the cutter moves in a straight line; the tip's heights at this many
  // positions between them must lie below it.
  const int32_t between = std::max(fx, 4);
  std::vector<float> inside(static_cast<size_t>(between));
  for (int32_t row = 0; row < z.rows; ++row) {
    float* line = &out[static_cast<size_t>(row) * static_cast<size_t>(z.rowStride)];
    for (int32_t col = 0; col < z.cols; ++col) line[col] = tipAt(row * fy, static_cast<double>(col) * fx);
    // Where those heights rise above the line (beside a wall's top edge), the line's lower end is
    // raised until it clears them all. Raising a point only lifts the lines that end there, so the run
    // from left to right leaves every line clear.
    for (int32_t col = 0; col + 1 < z.cols; ++col) {
      for (int32_t t = 1; t < between; ++t)
        inside[static_cast<size_t>(t)] = tipAt(row * fy, (col + static_cast<double>(t) / between) * fx);
      const bool leftLower = line[col] <= line[col + 1];
      float& low = leftLower ? line[col] : line[col + 1];
      const float high = leftLower ? line[col + 1] : line[col];
      for (int32_t t = 1; t < between; ++t) {
        const double u = static_cast<double>(leftLower ? t : between - t) / between;  // from the lower end
        const double needed = (inside[static_cast<size_t>(t)] - u * high) / (1.0 - u);
        if (needed > low) low = static_cast<float>(needed);
      }
    }
  }
  z.heights.swap(out);
}

}  // namespace

bool NcGridCounts(const NcParameters& p, int32_t& cols, int32_t& rows) {
  // The last column and row lie inside the box (rounding to the nearest count put them up to half a
  // step beyond it); an extent a whole number of steps long, up to rounding, reaches its far side.
  const double c = std::trunc(std::fabs(static_cast<double>(p.x2) - p.x1) / p.xStep + 1.0001);
  const double r = std::trunc(std::fabs(static_cast<double>(p.y2) - p.y1) / p.yStep + 1.0001);
  if (!(c >= 1.0 && r >= 1.0 && c < 2147483647.0 && r < 2147483647.0)) return false;
  // A run holds three grids: the heights, the offset's copy and its output.
  if (GridBytes(c * r, 3 * sizeof(float)) == 0) return false;
  cols = static_cast<int32_t>(c);
  rows = static_cast<int32_t>(r);
  return true;
}

void InvertZMapNegative() {
  ZMap& z = g_zMap;
  for (float& v : z.heights) v = v >= 0.0f ? -v : 0.0f;
  // The cavity grows by one cell all round: every inner cell takes the lowest of its 3 x 3 block.
  const std::vector<float> copy = z.heights;
  for (int32_t r = 1; r + 1 < z.rows; ++r)
    for (int32_t c = 1; c + 1 < z.cols; ++c) {
      float low = copy[static_cast<size_t>(r) * z.rowStride + c];
      for (int32_t dr = -1; dr <= 1; ++dr)
        for (int32_t dc = -1; dc <= 1; ++dc)
          low = std::min(low, copy[static_cast<size_t>(r + dr) * z.rowStride + (c + dc)]);
      z.heights[static_cast<size_t>(r) * z.rowStride + c] = low;
    }
}

void OffsetZMapBySphere(float radius, float subtract, std::vector<float>& out) {
  const ZMap& z = g_zMap;
  const bool below = radius < 0.0f;
  const float r = std::fabs(radius);
  OffsetKernel kernel;
  kernel.nx = KernelCount(r, z.xStep);
  kernel.ny = KernelCount(r, z.yStep);
  kernel.k.resize(static_cast<size_t>(kernel.nx) * static_cast<size_t>(kernel.ny));
  for (int32_t i = 0; i < kernel.ny; ++i)
    for (int32_t j = 0; j < kernel.nx; ++j) {
      const float dx = static_cast<float>(j) * z.xStep, dy = static_cast<float>(i) * z.yStep;
      const float q = r * r - dx * dx - dy * dy;
      float k = q >= 0.0f ? std::sqrt(q) : -999.0f;
      if (below) k = -k;
      kernel.At(i, j) = k - subtract;
    }
  ApplyKernel(z.heights, kernel, below, out);
}

void OffsetZMapForTool(int32_t kind, float R, float d, float t, float A) {
  ZMap& z = g_zMap;
  std::vector<float> out;
  if (kind == kCutterBallPoint) {
    OffsetZMapBySphere(R + d, R, out);
    z.heights.swap(out);
    return;
  }
  std::vector<float> surface;
  if (d >= 0.0f) {
    surface = z.heights;
  } else {
    OffsetZMapBySphere(d, 0.0f, surface);
    d = 0.0f;
  }
  const float Rt = R + d;
  OffsetKernel kernel;
  kernel.nx = KernelCount(Rt, z.xStep);
  kernel.ny = KernelCount(Rt, z.yStep);
  kernel.k.resize(static_cast<size_t>(kernel.nx) * static_cast<size_t>(kernel.ny));
  const double a = static_cast<double>(A) * 3.14159265358979323846 / 360.0;
  const double rt = static_cast<double>(d) + t;
  for (int32_t i = 0; i < kernel.ny; ++i)
    for (int32_t j = 0; j < kernel.nx; ++j) {
      const double dx = static_cast<double>(j) * z.xStep, dy = static_cast<double>(i) * z.yStep;
      const double p2 = dx * dx + dy * dy, p = std::sqrt(p2);
      double k;
      if (kind == kCutterFlatEnd) {
        if (p2 <= static_cast<double>(R) * R) {
          k = d;
        } else if (p2 <= static_cast<double>(Rt) * Rt) {
          const double q = static_cast<double>(d) * d - (p - R) * (p - R);
          k = q >= 0.0 ? std::sqrt(q) : 0.0;
        } else {
          k = -99.0;
        }
      } else if (p > Rt) {
        k = -99.0;
      } else if (p < rt * std::cos(a)) {
        k = d - (rt - std::sqrt(rt * rt - p2));
      } else if (std::sin(a) <= 0.0) {
        // A cone of no angle has no flank: beyond its round tip nothing reaches the part.
        k = -99.0;
      } else {
        k = d - (p / std::tan(a) - (rt / std::sin(a) - rt));
      }
      kernel.At(i, j) = static_cast<float>(k);
    }
  ApplyKernel(surface, kernel, false, out);
  z.heights.swap(out);
}

void MachineZMapLevel(int32_t k, float level, float top, bool toAndFro) {
  ZMap& z = g_zMap;
  CNcWriter& w = *z.writer;
  const float safe = top + 2.0f;
  bool forward = true;
  for (int32_t r = 0; r < z.rowsSampled; r += k) {
    const float y = static_cast<float>(Round(static_cast<double>(r) * z.yStep + z.yOrigin));
    const float s = forward ? z.xStep : -z.xStep;
    bool inRun = false;
    float px = 0.0f, pz = 0.0f;
    auto endRun = [&]() {
      w.MoveTo(px, y, pz);
      w.MoveTo(px, y, safe);
      inRun = false;
    };
    for (int32_t c = 0; c < z.cols; ++c) {
      const int32_t j = forward ? c : z.cols - 1 - c;
      const float h = level + z.heights[static_cast<size_t>(r) * z.rowStride + j];
      if (!(h < top)) {
        if (inRun) endRun();
        continue;
      }
      const float x = static_cast<float>(Round(static_cast<double>(j) * z.xStep + z.xOrigin));
      if (!inRun) {
        w.RapidMode();
        w.MoveTo(x, y, safe);
        w.FeedMode();
        w.MoveTo(x, y, static_cast<float>(Round(h)));
        px = x;
        pz = static_cast<float>(Round(h));
        inRun = true;
        continue;
      }
      // Points on one straight line in the X-Z plane collapse into one move.
      if (std::fabs((w.lastX - px) * (h - pz) - (w.lastZ - pz) * s) > 0.001f) w.MoveTo(px, y, pz);
      px = x;
      pz = static_cast<float>(Round(h));
    }
    if (inRun) endRun();
    if (toAndFro) forward = !forward;
  }
}

void MachineZMap(float top) {
  ZMap& z = g_zMap;
  CNcWriter& w = *z.writer;
  w.lastX = z.xOrigin + 1.0f;
  w.lastY = z.yOrigin + 1.0f;
  w.lastZ = top + 3.0f;
  w.Begin();
  if (z.rough) {
    const double n = std::ceil((static_cast<double>(z.boxZ2) - z.boxZ1 - z.allowance) / z.roughZStep) - 1.0;
    for (int32_t i = static_cast<int32_t>(std::min(n, 1e6)); i >= 1; --i)
      MachineZMapLevel(z.roughRowInterval, static_cast<float>(i) * z.roughZStep, top, z.toAndFro);
    MachineZMapLevel(z.roughRowInterval, z.allowance, top, z.toAndFro);
  }
  if (z.fine) MachineZMapLevel(1, 0.0f, top, z.toAndFro);
  w.End();
}

NcResult GenerateNcProgram(const NcParameters& p, std::FILE* file) {
  if (!(p.xStep > 0.0f && p.yStep > 0.0f && p.roughZStep > 0.0f && p.rounding > 0.0f && p.roughRowInterval >= 1 &&
        p.objectScale > 0.0f && p.feedRate > 0.0f && std::isfinite(p.feedRate)))
    return NcResult::kBadParameters;
  int32_t cols = 0, rows = 0;
  if (!NcGridCounts(p, cols, rows)) return NcResult::kNoMemory;
  const float x1 = std::min(p.x1, p.x2), x2 = std::max(p.x1, p.x2);
  const float y1 = std::min(p.y1, p.y2);
  const float z1 = std::min(p.z1, p.z2), z2 = std::max(p.z1, p.z2);
  const float s = p.objectScale;
  Matrix4 m = kIdentityMatrix;
  m[0] = (p.negative ? -s : s) / p.xStep;
  m[5] = s / p.yStep;
  m[10] = s;
  m[12] = (p.negative ? x2 : -x1) / p.xStep;
  m[13] = -y1 / p.yStep;
  m[14] = p.negative ? -z1 : -z2;

  ZMap& z = g_zMap;
  z = ZMap();
  try {
    z.heights.assign(static_cast<size_t>(cols) * static_cast<size_t>(rows), p.negative ? 0.0f : z1 - z2);
  } catch (const std::bad_alloc&) {
    z = ZMap();
    return NcResult::kNoMemory;
  }
  z.rowStride = z.cols = cols;
  z.rows = rows;
  // A ball in positive mode takes the part's heights under its whole footprint, from a finer sampling
  // whose every fx-th column and fy-th row are the path's grid (heights at the path's points alone let
  // it cut into the tops of walls that stand between them).
  const float ballRadius = p.cutterRadius + p.offsetRadius;
  const bool footprint = !p.negative && p.cutter == kCutterBallPoint && ballRadius > 0.0f;
  std::vector<float> fine;
  int32_t fx = 1, fy = 1, fineCols = cols, fineRows = rows;
  if (footprint) {
    fx = BallSubdivision(ballRadius, p.xStep);
    fy = BallSubdivision(ballRadius, p.yStep);
    const double fc = (static_cast<double>(cols) - 1) * fx + 1, fr = (static_cast<double>(rows) - 1) * fy + 1;
    if (fc * fr > 2147483647.0 || GridBytes(fc * fr, 2 * sizeof(float)) == 0) fx = fy = 1;
    fineCols = (cols - 1) * fx + 1;
    fineRows = (rows - 1) * fy + 1;
    try {
      fine.assign(static_cast<size_t>(fineCols) * static_cast<size_t>(fineRows), z1 - z2);
    } catch (const std::bad_alloc&) {
      z = ZMap();
      return NcResult::kNoMemory;
    }
    Matrix4 fineMatrix = m;
    fineMatrix[0] *= static_cast<float>(fx);
    fineMatrix[12] *= static_cast<float>(fx);
    fineMatrix[5] *= static_cast<float>(fy);
    fineMatrix[13] *= static_cast<float>(fy);
    const int32_t fineSampled = BuildZMap(fine.data(), fineMatrix, fineCols, fineRows);
    for (int32_t r = 0; r < rows; ++r)
      for (int32_t c = 0; c < cols; ++c)
        z.heights[static_cast<size_t>(r) * static_cast<size_t>(cols) + static_cast<size_t>(c)] =
            fine[static_cast<size_t>(r) * static_cast<size_t>(fy) * static_cast<size_t>(fineCols) +
                 static_cast<size_t>(c) * static_cast<size_t>(fx)];
    z.rowsSampled = fineSampled >= fineRows ? rows : (fineSampled > 0 ? (fineSampled - 1) / fy + 1 : 0);
  } else {
    z.rowsSampled = BuildZMap(z.heights.data(), m, cols, rows);
  }
  z.xStep = p.xStep;
  z.yStep = p.yStep;
  z.xOrigin = p.negative ? -x2 : x1;
  z.yOrigin = y1;
  z.boxZ1 = z1;
  z.boxZ2 = z2;
  z.toAndFro = p.toAndFro;
  z.rough = p.rough;
  z.fine = p.fine;
  z.rounding = p.rounding;
  z.allowance = p.allowance;
  z.roughZStep = p.roughZStep;
  z.roughRowInterval = p.roughRowInterval;
  if (p.negative) InvertZMapNegative();
  if (footprint)
    OffsetByBallFootprint(fine, fineCols, fineRows, fx, fy, ballRadius, p.cutterRadius);
  else
    OffsetZMapForTool(p.cutter, p.cutterRadius, p.offsetRadius, p.tipRadius, p.tipAngle);
  std::unique_ptr<CNcWriter> writer(NewNcWriter(p.dialect, file));
  if (writer == nullptr) writer.reset(NewNcWriter(0, file));
  writer->feedRate = p.feedRate;
  z.writer = writer.get();
  MachineZMap(0.0f);
  const bool failed = writer->failed;
  z = ZMap();
  return failed ? NcResult::kWriteFailed : NcResult::kWritten;
}

NcResult GenerateNcProgram(float x1, float y1, float z1, float x2, float y2, float z2, float xStep, float yStep,
                           int32_t roughRowInterval, float roughZStep, float allowance, int32_t cutter,
                           float cutterRadius, float tipRadius, float tipAngle, float offsetRadius, bool rough,
                           bool fine, bool negative, bool toAndFro, float objectScale, float rounding,
                           std::FILE* file, int32_t dialect, float feedRate) {
  NcParameters p;
  p.x1 = x1, p.y1 = y1, p.z1 = z1, p.x2 = x2, p.y2 = y2, p.z2 = z2;
  p.xStep = xStep, p.yStep = yStep;
  p.roughRowInterval = roughRowInterval;
  p.roughZStep = roughZStep;
  p.allowance = allowance;
  p.cutter = cutter;
  p.cutterRadius = cutterRadius, p.tipRadius = tipRadius, p.tipAngle = tipAngle, p.offsetRadius = offsetRadius;
  p.rough = rough, p.fine = fine, p.negative = negative, p.toAndFro = toAndFro;
  p.objectScale = objectScale;
  p.rounding = rounding;
  p.dialect = dialect;
  p.feedRate = feedRate;
  return GenerateNcProgram(p, file);
}
