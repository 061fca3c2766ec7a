// SLC slices to a closed mesh through the triangle sinks.
#include "manufacturing/slc_mesh.h"

#include <vector>

#include "exchange/facet_writer.h"
#include "kernel/triangulate.h"
#include "manufacturing/slc_file.h"
#include "platform/program_state.h"
#include "app/progress.h"

float g_capUpperLevel = 0.0f;
float g_capLowerLevel = 0.0f;

namespace {

void ResetSlcMeshState() { g_capUpperLevel = g_capLowerLevel = 0.0f; }

[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kRender, ResetSlcMeshState);

void WriteFacet(Vec3 a, Vec3 b, Vec3 c) {
  g_currentFacetWriter->WriteFacet(a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z);
}

}  // namespace

void WriteCapTriangle(Vec3 q1, Vec3 q2, Vec3 q3) {
  const float up = g_capUpperLevel, low = g_capLowerLevel;
  WriteFacet(Vec3(q1.x, q1.y, up), Vec3(q2.x, q2.y, up), Vec3(q3.x, q3.y, up));
  WriteFacet(Vec3(q2.x, q2.y, low), Vec3(q1.x, q1.y, low), Vec3(q3.x, q3.y, low));
}

Vec3 SlcPointToModel(float x, float y, float h, int axis) {
  if (axis == 1) return Vec3(-h, y, x);
  if (axis == 2) return Vec3(x, -h, y);
  return Vec3(x, y, h);
}

int32_t ConvertSlcBytesToMesh(const uint8_t* data, size_t size, int caps, int axis) {
  SlcReader reader(data, size);
  std::string header;
  std::vector<SlcSamplingEntry> table;
  if (!reader.ReadHeader(header) || !reader.ReadSamplingTable(table) || table.empty()) return 0;
  const float t = table.back().thickness;
  std::vector<SlcLayer> layers;
  for (SlcLayer layer; reader.ReadLayer(layer);) layers.push_back(std::move(layer));
  CProgress progress(static_cast<int>(layers.size()), 10127, 1);
  float upper = 0.0f;
  std::vector<std::vector<Vec3>> cap;
  std::vector<int32_t> counts;
  std::vector<const Vec3*> pointers;
  int32_t done = 0;
  for (size_t k = 0; k < layers.size(); ++k) {
    const SlcLayer& layer = layers[k];
    const float lower = k == 0 ? layer.z : upper;
    upper = layer.z + t;
    cap.clear();
    for (const SlcBoundary& b : layer.boundaries) {
      if (b.vertices.empty()) continue;
      Vec3 p = SlcPointToModel(b.vertices[0].x, b.vertices[0].y, lower, axis);
      Vec3 pUp = SlcPointToModel(b.vertices[0].x, b.vertices[0].y, upper, axis);
      if (caps != 0) cap.emplace_back().push_back(p);
      for (size_t v = 1; v < b.vertices.size(); ++v) {
        const Vec3 q = SlcPointToModel(b.vertices[v].x, b.vertices[v].y, lower, axis);
        const Vec3 qUp = SlcPointToModel(b.vertices[v].x, b.vertices[v].y, upper, axis);
        WriteFacet(p, q, pUp);
        WriteFacet(q, qUp, pUp);
        if (caps != 0) cap.back().push_back(q);
        p = q;
        pUp = qUp;
      }
    }
    if (caps != 0 && !cap.empty()) {
      g_capUpperLevel = upper;
      g_capLowerLevel = lower;
      counts.clear();
      pointers.clear();
      for (const std::vector<Vec3>& ring : cap) {
        counts.push_back(static_cast<int32_t>(ring.size()));
        pointers.push_back(ring.data());
      }
      TriangulatePolygons(static_cast<int32_t>(cap.size()), counts.data(), pointers.data(),
                          [](float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3, float z3) {
                            WriteCapTriangle(Vec3(x1, y1, z1), Vec3(x2, y2, z2), Vec3(x3, y3, z3));
                          });
    }
    ++done;
    if (progress.Step()) break;
  }
  return done;
}

bool ConvertSlcToMesh(const std::string& slcPath, const std::string& outputPath, int formatIndex, int caps, int axis) {
  g_currentFacetWriter = FacetWriterForFormat(formatIndex);
  if (g_currentFacetWriter == nullptr) g_currentFacetWriter = FacetWriterForFormat(1);
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(slcPath, bytes)) return false;
  if (!OpenFacetFile(outputPath)) return false;
  g_currentFacetWriter->WriteHeader();
  ConvertSlcBytesToMesh(bytes.data(), bytes.size(), caps, axis);
  g_currentFacetWriter->WriteTrailer();
  return CloseFacetFile();
}
