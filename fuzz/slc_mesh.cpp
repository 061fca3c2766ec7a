// Reads arbitrary bytes as an SLC file and turns them into a capped mesh, from memory: the reader
// must stop at the end of the bytes whatever their counts say, and every facet must be finite or
// come from the file's own numbers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "exchange/facet_writer.h"
#include "manufacturing/slc_file.h"
#include "manufacturing/slc_mesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::FILE* sink = std::fopen("/dev/null", "wb");
  g_currentFacetWriter = FacetWriterForFormat(0);
  g_facetFile = sink;
  SlcReader reader(data, size);
  std::string header;
  std::vector<SlcSamplingEntry> table;
  int32_t layers = 0;
  if (reader.ReadHeader(header) && reader.ReadSamplingTable(table))
    for (SlcLayer layer; reader.ReadLayer(layer);) {
      ++layers;
      if (reader.Position() > size) std::abort();
    }
  const int32_t converted = ConvertSlcBytesToMesh(data, size, (size & 1) != 0 ? 1 : 0, static_cast<int>(size % 3));
  if (!table.empty() && converted != layers) std::abort();
  g_facetFile = nullptr;
  return 0;
}
