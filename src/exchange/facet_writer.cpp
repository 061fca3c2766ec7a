#include "exchange/facet_writer.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "platform/safe_file.h"

CAsciiStlWriter g_asciiStlWriter;
CBinaryStlWriter g_binaryStlWriter;
CDxfFaceWriter g_dxfFaceWriter;
CFacetWriter* g_currentFacetWriter = &g_asciiStlWriter;
std::FILE* g_facetFile = nullptr;

namespace {

// Where the open facet file goes once it is written whole.
std::unique_ptr<ReplacementFile> g_facetReplacement;
// A write or seek of the open facet file failed (the stream's error flag does not see a seek).
bool g_facetFileFailed = false;

void WriteFacetBytes(const void* bytes, size_t n) {
  if (!g_facetFile || !WriteAllBytes(g_facetFile, bytes, n)) g_facetFileFailed = true;
}

void WriteFacetText(const char* text) { WriteFacetBytes(text, std::strlen(text)); }

// The degenerate-facet test of the two STL writers and the unit normal of a kept facet. A facet whose
// first or second edge is within 0.0001 of zero in every coordinate is dropped; the cross product is
// measured against the edges, so that a small but sound facet (a fine height grid has legs of 0.005)
// is kept and only a facet whose corners lie on one line is dropped.
bool KeptFacetNormal(Vec3 p1, Vec3 p2, Vec3 p3, Vec3& normal) {
  const Vec3 zero;
  const Vec3 e1 = SubtractVec3(p2, p1);
  if (EqualVec3(e1, zero)) return false;
  const Vec3 e2 = SubtractVec3(p3, p1);
  if (EqualVec3(e2, zero)) return false;
  const Vec3 n = CrossVec3(e1, e2);
  auto length = [](Vec3 v) {
    return std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y + static_cast<double>(v.z) * v.z);
  };
  const double ln = length(n);
  if (!(ln > 1e-6 * length(e1) * length(e2))) return false;
  if (n.x * n.x + n.y * n.y + n.z * n.z > 1e-10f) {
    normal = n.Normalized();
  } else {
    // Too short for the single-precision normalisation, which would leave it as it is.
    normal = Vec3(static_cast<float>(n.x / ln), static_cast<float>(n.y / ln), static_cast<float>(n.z / ln));
  }
  return true;
}

// The corners of a facet as the STL writers take them, and its normal; false for a degenerate one.
bool KeptFacet(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3, float z3,
               Vec3 corners[3], Vec3& normal) {
  corners[0] = Vec3(x1, y1, z1);
  corners[1] = Vec3(x2, y2, z2);
  corners[2] = Vec3(x3, y3, z3);
  return KeptFacetNormal(corners[0], corners[1], corners[2], normal);
}

void WriteDxfCorner(int k, float x, float y, float z) {
  char line[128];
  std::snprintf(line, sizeof line, "%d\n%8.3f\n%d\n%8.3f\n%d\n%8.3f\n", 10 + k, static_cast<double>(x), 20 + k,
                static_cast<double>(y), 30 + k, static_cast<double>(z));
  WriteFacetText(line);
}

void WriteDxfFace(const Vec3 corners[4]) {
  char head[32];
  std::snprintf(head, sizeof head, "0\n3DFACE\n8\n%d\n", 1);
  WriteFacetText(head);
  for (int k = 0; k < 4; ++k) WriteDxfCorner(k, corners[k].x, corners[k].y, corners[k].z);
}

}  // namespace

bool StlWritersKeepFacet(Vec3 p1, Vec3 p2, Vec3 p3) {
  Vec3 normal;
  return KeptFacetNormal(p1, p2, p3, normal);
}

bool WriteAllBytes(std::FILE* file, const void* bytes, size_t n) {
  return n == 0 || std::fwrite(bytes, 1, n, file) == n;
}

void PutLe32(uint8_t* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

void FillStlBinaryHeader(uint8_t out[kStlBinaryHeaderSize], uint32_t facetCount) {
  std::memcpy(out, "Orvanite", 8);
  out[8] = 0;
  std::memset(out + 9, ' ', 71);
  PutLe32(out + 80, facetCount);
}

void PackStlBinaryFacet(uint8_t out[kStlBinaryFacetSize], Vec3 normal, const Vec3 corners[3]) {
  const Vec3 vectors[4] = {normal, corners[0], corners[1], corners[2]};
  uint8_t* at = out;
  for (const Vec3& v : vectors) {
    for (float f : {v.x, v.y, v.z}) {
      uint32_t bits;
      std::memcpy(&bits, &f, sizeof bits);
      PutLe32(at, bits);
      at += 4;
    }
  }
  at[0] = 0;  // the attribute word
  at[1] = 0;
}

size_t FormatStlAsciiFacet(char out[kStlAsciiFacetCapacity], Vec3 normal, const Vec3 corners[3],
                           const char* lineEnd) {
  auto d = [](float f) { return static_cast<double>(f); };
  const char* e = lineEnd;
  int n = std::snprintf(out, kStlAsciiFacetCapacity,
                        "    facet normal %g %g %g%s        outer loop%s"
                        "            vertex %g %g %g%s            vertex %g %g %g%s            vertex %g %g %g%s"
                        "        endloop%s    endfacet%s",
                        d(normal.x), d(normal.y), d(normal.z), e, e, d(corners[0].x), d(corners[0].y),
                        d(corners[0].z), e, d(corners[1].x), d(corners[1].y), d(corners[1].z), e, d(corners[2].x),
                        d(corners[2].y), d(corners[2].z), e, e, e);
  if (n < 0) return 0;
  return static_cast<size_t>(n) < kStlAsciiFacetCapacity ? static_cast<size_t>(n) : kStlAsciiFacetCapacity - 1;
}

CFacetWriter* FacetWriterForFormat(int formatIndex) {
  switch (formatIndex) {
    case 0: return &g_asciiStlWriter;
    case 1: return &g_binaryStlWriter;
    case 2: return &g_dxfFaceWriter;
    default: return nullptr;
  }
}

bool OpenFacetFile(const std::string& path) {
  if (g_facetFile) {
    // A file left open by an earlier producer is given up, never placed.
    FinishTemporaryFile(g_facetFile, false, *g_facetReplacement);
    g_facetFile = nullptr;
  }
  g_facetFileFailed = false;
  g_facetReplacement = std::make_unique<ReplacementFile>(path);
  if (g_facetReplacement->IsOpen()) g_facetFile = std::fopen(g_facetReplacement->TemporaryPath().c_str(), "wb");
  if (!g_facetFile) g_facetReplacement.reset();
  return g_facetFile != nullptr;
}

bool CloseFacetFile() {
  if (!g_facetFile) return false;
  std::FILE* file = g_facetFile;
  g_facetFile = nullptr;
  const bool written = !g_facetFileFailed && std::fflush(file) == 0 && !std::ferror(file);
  const bool placed = FinishTemporaryFile(file, written, *g_facetReplacement);
  g_facetReplacement.reset();
  return placed;
}

void CAsciiStlWriter::WriteHeader() { WriteFacetText("solid Orvanite\n"); }

void CAsciiStlWriter::WriteTrailer() { WriteFacetText("endsolid\n"); }

void CAsciiStlWriter::WriteFacet(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3,
                                 float z3) {
  Vec3 corners[3], normal;
  if (!KeptFacet(x1, y1, z1, x2, y2, z2, x3, y3, z3, corners, normal)) return;
  char text[kStlAsciiFacetCapacity];
  WriteFacetBytes(text, FormatStlAsciiFacet(text, normal, corners, "\n"));
}

void CBinaryStlWriter::WriteHeader() {
  uint8_t header[kStlBinaryHeaderSize];
  FillStlBinaryHeader(header, 0);
  WriteFacetBytes(header, sizeof header);
  facetCount = 0;
}

void CBinaryStlWriter::WriteTrailer() {
  if (!g_facetFile || std::fseek(g_facetFile, 80, SEEK_SET) != 0) {
    g_facetFileFailed = true;
    return;
  }
  uint8_t count[4];
  PutLe32(count, facetCount);
  WriteFacetBytes(count, sizeof count);
}

void CBinaryStlWriter::WriteFacet(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3,
                                  float z3) {
  Vec3 corners[3], normal;
  if (!KeptFacet(x1, y1, z1, x2, y2, z2, x3, y3, z3, corners, normal)) return;
  uint8_t record[kStlBinaryFacetSize];
  PackStlBinaryFacet(record, normal, corners);
  WriteFacetBytes(record, sizeof record);
  ++facetCount;
}

void CDxfFaceWriter::WriteHeader() { WriteFacetText("0\nSECTION\n2\nENTITIES\n"); }

void CDxfFaceWriter::WriteTrailer() { WriteFacetText("0\nENDSEC\n0\nEOF\n"); }

void CDxfFaceWriter::WriteFacet(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3,
                                float z3) {
  // A triangular 3DFACE repeats its third corner as the fourth.
  const Vec3 corners[4] = {Vec3(x1, y1, z1), Vec3(x2, y2, z2), Vec3(x3, y3, z3), Vec3(x3, y3, z3)};
  WriteDxfFace(corners);
}
