// Turns grids and matrices made from arbitrary bytes (NaN, infinities and huge values included) into
// meshes written to memory, in both forms: the conversion must stay inside the grid and finish.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <vector>

#include "exchange/facet_writer.h"
#include "manufacturing/grid_mesh.h"

namespace {

class CountingWriter final : public CFacetWriter {
 public:
  void WriteHeader() override {}
  void WriteTrailer() override {}
  void WriteFacet(float, float, float, float, float, float, float, float, float) override { ++facets; }
  size_t facets = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 + 16 * sizeof(float) + sizeof(float)) return 0;
  const int32_t columns = 1 + data[0] % 24, rows = 1 + data[1] % 24;
  Matrix4 m;
  std::memcpy(&m[0], data + 2, 16 * sizeof(float));
  float step = 0;
  std::memcpy(&step, data + 2 + 16 * sizeof(float), sizeof(float));
  const size_t offset = 2 + 17 * sizeof(float);
  std::vector<float> grid(2 * static_cast<size_t>(columns) * static_cast<size_t>(rows), 0.0f);
  const size_t available = (size - offset) / sizeof(float);
  std::memcpy(grid.data(), data + offset, std::min(available, grid.size()) * sizeof(float));
  CountingWriter writer;
  EmitGridMesh(writer, columns, rows, grid.data(), m);
  // At most four facets a cell.
  if (writer.facets > 4 * static_cast<size_t>(columns) * static_cast<size_t>(rows)) std::abort();
  writer.facets = 0;
  EmitRotaryGridMesh(writer, columns, rows, grid.data(), m, step);
  if (writer.facets > 4 * static_cast<size_t>(columns) * static_cast<size_t>(rows)) std::abort();
  return 0;
}
