// Reads arbitrary bytes as an SLC file and converts them into a Meiko scan program, from memory: the
// reader must stop at the end of the bytes, and a grid from damaged extents must be refused rather
// than allocated.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "app/shell.h"
#include "manufacturing/meiko_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::FILE* sink = std::fopen("/dev/null", "wb");
  ResetRecordingShellHost();
  g_meikoRowLimit = 2048;
  g_meikoScan.g = (size & 1) != 0 ? 2.0f : 10.0f;
  g_meikoScan.b = 0.04f * g_meikoScan.g;
  g_meikoScan.period = static_cast<int>(size % 5) + 1;
  g_meikoScan.thickness = 0.1f;
  ConvertSlcBytesToScan(data, size, sink);
  g_meikoScan.out = nullptr;
  return 0;
}
