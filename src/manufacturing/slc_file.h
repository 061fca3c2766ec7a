// SLC slice files (SLC 2.0): an ASCII header ended by CR LF Ctrl-Z, 256 reserved bytes, a sampling
// table and one record per layer holding closed boundaries as polygons, then a termination record.
//
// The writer works on an open file for one slicing run: the header once, one layer call per slice
// row, the termination record, the header again with the final extents. The reader works on the
// file's bytes in memory and never reads past their end: a count that needs more bytes than are left
// ends the layers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct SliceContour;

constexpr uint32_t kSlcTerminationCount = 0xFFFFFFFFu;
constexpr int kSlcReservedBytes = 256;
constexpr int kSlcSamplingEntryBytes = 16;

// ---------------------------------------------------------------------------------------------
// Writer

struct SlcWriter {
  float offsetX = 0.0f;  // grid cells
  float offsetY = 0.0f;
  float offsetZ = 0.0f;  // layers
  float layerCounter = 0.0f;
  float lastWritten = 0.0f;
  bool counting = true;
  bool anyLayerWritten = false;
  float minX = 1e32f, maxX = -1e32f, minY = 1e32f, maxY = -1e32f;  // written vertices
  // The first header of the run: its length, and its x and y extents (the final header falls back
  // on them when no vertex was written).
  long headerLength = 0;
  float gridMinX = 0.0f, gridMaxX = 0.0f, gridMinY = 0.0f, gridMaxY = 0.0f;
};
extern SlcWriter g_slcWriter;

// The header text for the extents ("MM" for unit 0, "INCH" for unit 1), CR LF Ctrl-Z included.
std::string SlcHeaderText(int unit, float minX, float maxX, float minY, float maxY, float minZ, float maxZ);

// Writes the header text, the reserved section and the sampling table at the current position. The
// first call of a run (headerLength 0) fixes the header's length; a later header keeps that length:
// a value that would make it longer is printed with fewer decimals, a shorter one is padded with
// blanks before the CR. Returns the result of the last write.
size_t WriteSlcHeader(std::FILE* file, int unit, float minX, float maxX, float minY, float maxY, float minZ,
                      float maxZ, float thickness);

// Writes zero, one or two layer records for one slice row's rings (grid units) and advances the
// layer numbering; rings of fewer than three points are neither counted nor written.
void WriteSlcLayer(const SliceContour* contours, std::FILE* file, float scaleX, float scaleY, float scaleZ);

// The termination record after the last written layer.
void WriteSlcTermination(std::FILE* file, float scaleZ);

// Start of a run: counter, last written number and box reset; the header length forgotten.
void ResetSlcWriter();

// ---------------------------------------------------------------------------------------------
// Reader

struct SlcVertex {
  float x;
  float y;
};

struct SlcBoundary {
  std::vector<SlcVertex> vertices;  // as stored: the first point is repeated at the end
};

struct SlcLayer {
  float z = 0.0f;
  std::vector<SlcBoundary> boundaries;  // none for an empty layer record
};

struct SlcSamplingEntry {
  float minZ = 0.0f;
  float thickness = 0.0f;
  float lineWidthCompensation = 0.0f;
  float reserved = 0.0f;
};

// A bounded cursor over an SLC file's bytes.
class SlcReader {
 public:
  SlcReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // The header text before the first Ctrl-Z; false when the file holds no Ctrl-Z (no layers then).
  bool ReadHeader(std::string& text);
  // The sampling table after the reserved section; false when the file ends before it.
  bool ReadSamplingTable(std::vector<SlcSamplingEntry>& entries);
  // The next layer record with its boundaries; false at the termination record, at the end of the
  // file, or at a record whose counts need more bytes than are left.
  bool ReadLayer(SlcLayer& layer);
  // Position just after the last whole layer read (or the start of the layers).
  size_t Position() const { return position_; }
  // True once the termination record was read.
  bool Terminated() const { return terminated_; }
  float TerminationZ() const { return terminationZ_; }

 private:
  bool ReadU32(uint32_t& value);
  bool ReadF32(float& value);

  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
  bool terminated_ = false;
  float terminationZ_ = 0.0f;
};

// The whole file in memory; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes);
