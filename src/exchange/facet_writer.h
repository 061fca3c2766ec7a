// Triangle sinks: the mesh producers hand each triangle to the writer of the user's format (ASCII
// STL, binary STL or a DXF file of 3DFACE entities) and know nothing of the formats. The STL record
// layouts here are also those of the model's own STL export.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "kernel/vector_math.h"

class CFacetWriter {
 public:
  virtual void WriteHeader() = 0;
  virtual void WriteTrailer() = 0;
  // One triangle, corners in the order given.
  virtual void WriteFacet(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3,
                          float z3) = 0;

 protected:
  ~CFacetWriter() = default;
};

class CAsciiStlWriter final : public CFacetWriter {
 public:
  void WriteHeader() override;
  void WriteTrailer() override;
  void WriteFacet(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3,
                  float z3) override;
};

class CBinaryStlWriter final : public CFacetWriter {
 public:
  void WriteHeader() override;
  void WriteTrailer() override;
  void WriteFacet(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3,
                  float z3) override;

  uint32_t facetCount = 0;
};

class CDxfFaceWriter final : public CFacetWriter {
 public:
  void WriteHeader() override;
  void WriteTrailer() override;
  void WriteFacet(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3,
                  float z3) override;
};

extern CAsciiStlWriter g_asciiStlWriter;
extern CBinaryStlWriter g_binaryStlWriter;
extern CDxfFaceWriter g_dxfFaceWriter;

// The writer the producer selected, and the file it writes (both keep their last values).
extern CFacetWriter* g_currentFacetWriter;
extern std::FILE* g_facetFile;

// Whether the two STL writers keep the facet of these corners (in this order) or drop it as degenerate.
bool StlWritersKeepFacet(Vec3 p1, Vec3 p2, Vec3 p3);

// The writer of format index 0 (ASCII STL), 1 (binary STL) or 2 (DXF 3DFACE); null for any other.
CFacetWriter* FacetWriterForFormat(int formatIndex);

// The producers' one open and one close of g_facetFile. The file is written whole: its bytes go
// beside the path (binary mode, so lines end in a bare line feed) and replace the path only when every
// write, the seek and the close succeeded. Open gives false when the file cannot be created (the
// producer then shows "Cannot write to file!" and writes nothing); close gives false when anything
// failed, leaving an earlier file at the path as it was. The writers do nothing without an open file.
bool OpenFacetFile(const std::string& path);
bool CloseFacetFile();

// STL record layouts (also written by the model's export).
constexpr size_t kStlBinaryHeaderSize = 84;  // 80-byte header and the u32 facet count
constexpr size_t kStlBinaryFacetSize = 50;
constexpr size_t kStlAsciiFacetCapacity = 512;
// "Orvanite", one NUL, 71 spaces, then the facet count.
void FillStlBinaryHeader(uint8_t out[kStlBinaryHeaderSize], uint32_t facetCount);
void PackStlBinaryFacet(uint8_t out[kStlBinaryFacetSize], Vec3 normal, const Vec3 corners[3]);
void PutLe32(uint8_t* out, uint32_t value);
// The seven lines of one ASCII facet, each ending in lineEnd; returns the length written.
size_t FormatStlAsciiFacet(char out[kStlAsciiFacetCapacity], Vec3 normal, const Vec3 corners[3],
                           const char* lineEnd);

// Writes n bytes; false when the stream takes fewer.
bool WriteAllBytes(std::FILE* file, const void* bytes, size_t n);
