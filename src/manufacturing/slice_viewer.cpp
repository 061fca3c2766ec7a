// The slice viewer's file side.
#include "manufacturing/slice_viewer.h"

#include <cstdio>
#include <cstring>

#include "manufacturing/slc_file.h"
#include "platform/program_state.h"
#include "view/draw_context.h"

std::string g_sliceFileName = "orva";

namespace {

void ResetSliceViewerState() { g_sliceFileName = "orva"; }

[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kApp, ResetSliceViewerState);

constexpr int kPolylineMode = 1;  // an open polyline

}  // namespace

void SetSliceFileName(const std::string& path) { g_sliceFileName = path; }

SlcLayerIndex IndexSlcLayers(const uint8_t* data, size_t size) {
  SlcLayerIndex index;
  if (size < 4 || std::memcmp(data, "-SLC", 4) != 0) return index;
  index.accepted = true;
  size_t p = 0;
  bool inch = false;
  // The header ends at its Ctrl-Z; after each "-UNIT" the first 'I' or 'M' (before a '-' or the end)
  // names the unit.
  for (; p < size && data[p] != 0x1a; ++p) {
    if (data[p] != '-' || size - p < 5 || std::memcmp(data + p + 1, "UNIT", 4) != 0) continue;
    size_t q = p + 5;
    while (q < size && data[q] != 'I' && data[q] != 'M' && data[q] != '-' && data[q] != 0x1a) ++q;
    if (q < size && (data[q] == 'I' || data[q] == 'M')) inch = data[q] == 'I';
    p = q - 1;
  }
  index.scale = inch ? 25.4f : 1.0f;
  if (p >= size) return index;
  SlcReader reader(data + p + 1, size - p - 1);
  std::vector<SlcSamplingEntry> table;
  if (!reader.ReadSamplingTable(table)) return index;
  for (SlcLayer layer;;) {
    const size_t at = p + 1 + reader.Position();
    if (at > UINT32_MAX || !reader.ReadLayer(layer)) break;
    index.offsets.push_back(static_cast<uint32_t>(at));
  }
  return index;
}

std::string SliceLayerCounter(int position, int count) {
  char text[64];
  std::snprintf(text, sizeof text, " [ %d / %d ]", position, count);
  return text;
}

int SliceViewerScrollPosition(int position, int count, int code, int thumb) {
  int next = position;
  switch (code) {
    case 0: next -= 1; break;
    case 1: next += 1; break;
    case 2: next -= 10; break;
    case 3: next += 10; break;
    case 4:
    case 5: next = thumb; break;
    default: break;
  }
  const int last = count > 0 ? count - 1 : 0;
  return next < 0 ? 0 : next > last ? last : next;
}

void DrawSlcLayer(const uint8_t* data, size_t size, const SlcLayerIndex& index, int layer) {
  if (layer < 0 || static_cast<size_t>(layer) >= index.offsets.size()) return;
  const size_t at = index.offsets[static_cast<size_t>(layer)];
  SlcReader reader(data + at, size - at);
  SlcLayer record;
  if (!reader.ReadLayer(record)) return;
  const float z = record.z * index.scale;
  for (const SlcBoundary& b : record.boundaries) {
    if (b.vertices.empty()) continue;
    BeginPrimitive(kPolylineMode);
    for (const SlcVertex& v : b.vertices) AddVertex(Vec3(v.x * index.scale, v.y * index.scale, z));
    AddVertex(Vec3(b.vertices[0].x * index.scale, b.vertices[0].y * index.scale, z));
    EndPrimitive();
  }
}
