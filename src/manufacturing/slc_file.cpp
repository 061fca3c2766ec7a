// SLC slice files: the writer of a slicing run and the bounded reader the converters and the viewer
// share.
#include "manufacturing/slc_file.h"

#include <cstring>

#include "manufacturing/slicing.h"
#include "platform/file_reading.h"
#include "platform/program_state.h"

// Writes and reads slice contours in the binary SLC format. A writing run keeps its state in
// g_slcWriter: ResetSlcWriter starts it, WriteSlcHeader fixes the header's length, WriteSlcLayer
// numbers the layers and gathers the x and y extents, and WriteSlcTermination ends the list; the
// caller then goes back to the start of the file for a second WriteSlcHeader with the final
// extents. Reading follows the file's order on one SlcReader: ReadHeader, ReadSamplingTable, then
// ReadLayer until it returns false, when Terminated tells a regular end from a damaged or cut one.
SlcWriter g_slcWriter;

namespace {

// Clears the offsets and the counting flag too, which ResetSlcWriter keeps.
void ResetSlcWriterState() { g_slcWriter = SlcWriter(); }

[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kRender, ResetSlcWriterState);

std::string HeaderWithDecimals(int unit, const float extents[6], const int decimals[6]) {
  std::string text = "-SLCVER 2.0 -UNIT ";
  text += unit == 1 ? "INCH" : "MM";
  text += " -TYPE PART -PACKAGE Orvanite 4.0 -EXTENTS ";
  for (int k = 0; k < 6; ++k) {
    // Each value is padded to ten places, so the header's length does not vary with ordinary
    // numbers. A wider value that still has decimals is left wide here, for WriteSlcHeader to
    // shorten.
    char value[64];
    // A value too wide even without decimals goes in exponent form, which always fits ten places.
    if (std::snprintf(value, sizeof value, "%10.*f", decimals[k], static_cast<double>(extents[k])) > 10 && decimals[k] == 0)
      std::snprintf(value, sizeof value, "%10.3e", static_cast<double>(extents[k]));
    if (k > 0) text += ',';
    text += value;
  }
  text += ' ';
  return text;
}

// Both helpers write the bytes as they lie in memory, which is how the reader copies them back.
// The file must be open in binary mode, or Windows would expand bytes that happen to equal LF.
void WriteF32(std::FILE* file, float value) { std::fwrite(&value, 4, 1, file); }
void WriteU32(std::FILE* file, uint32_t value) { std::fwrite(&value, 4, 1, file); }

}  // namespace

std::string SlcHeaderText(int unit, float minX, float maxX, float minY, float maxY, float minZ, float maxZ) {
  const float extents[6] = {minX, maxX, minY, maxY, minZ, maxZ};
  const int decimals[6] = {3, 3, 3, 3, 3, 3};
  return HeaderWithDecimals(unit, extents, decimals) + "\r\n\x1a";
}

size_t WriteSlcHeader(std::FILE* file, int unit, float minX, float maxX, float minY, float maxY, float minZ,
                      float maxZ, float thickness) {
  const float extents[6] = {minX, maxX, minY, maxY, minZ, maxZ};
  int decimals[6] = {3, 3, 3, 3, 3, 3};
  std::string text = HeaderWithDecimals(unit, extents, decimals);
  const long wanted = g_slcWriter.headerLength;
  if (wanted > 0) {
    // The layers follow the first header directly: a rewritten header keeps its length. Values that
    // grew past ten characters lose decimals, widest first, until the text fits.
    for (int pass = 0; pass < 3 && static_cast<long>(text.size()) + 3 > wanted; ++pass) {
      // Each pass takes one decimal from every value wider than ten characters: 1234567.875 has
      // eleven and becomes 1234567.88 with ten. The 3 in the length tests stands for the CR LF
      // Ctrl-Z added afterwards.
      for (int k = 0; k < 6; ++k) {
        char value[64];
        const int width = std::snprintf(value, sizeof value, "%.*f", decimals[k], static_cast<double>(extents[k]));
        if (width > 10 && decimals[k] > 0) --decimals[k];
      }
      text = HeaderWithDecimals(unit, extents, decimals);
    }
    for (int k = 0; k < 6 && static_cast<long>(text.size()) + 3 > wanted; ++k) {
      decimals[k] = 0;
      text = HeaderWithDecimals(unit, extents, decimals);
    }
    // With 150 bytes wanted and 140 characters so far, 7 blanks are added and the three closing
    // bytes make up the 150.
    if (static_cast<long>(text.size()) + 3 < wanted) text.append(static_cast<size_t>(wanted - 3) - text.size(), ' ');
  }
  text += "\r\n\x1a";
  if (wanted <= 0) g_slcWriter.headerLength = static_cast<long>(text.size());
  std::fwrite(text.data(), 1, text.size(), file);
  char reserved[kSlcReservedBytes];
  std::memset(reserved, ' ', sizeof reserved);
  std::fwrite(reserved, 1, sizeof reserved, file);
  const uint8_t tableSize = 1;
  std::fwrite(&tableSize, 1, 1, file);
  // The order is that of SlcSamplingEntry: minZ, thickness, lineWidthCompensation, reserved.
  const float entry[4] = {0.0f, thickness, 0.0f, 0.0f};
  return std::fwrite(entry, 4, 4, file);
}

void WriteSlcLayer(const SliceContour* contours, std::FILE* file, float scaleX, float scaleY, float scaleZ) {
  SlcWriter& w = g_slcWriter;
  uint32_t count = 0;
  for (const SliceContour* c = contours; c != nullptr; c = c->next)
    if (RingPointCount(c->ring) >= 3) ++count;
  // With counting off, empty rows before the first contour get no number; the first written layer
  // switches counting on, and from then on empty rows are numbered as well.
  if (w.counting || count > 0) w.layerCounter += 1.0f;
  if (count == 0) return;
  // If rows 1 and 4 have contours and rows 2 and 3 are empty, lastWritten is 1 and layerCounter 4:
  // with offset 0 and scale 1 an empty record goes out at height 1 and the layer at 3. For
  // neighbouring rows the test is 1 + 1 < 2, which fails.
  if (w.anyLayerWritten && w.lastWritten + 1.0f < w.layerCounter) {
    // One empty record per gap, whatever its length: the layer above it reaches down to it.
    WriteF32(file, (w.offsetZ + w.lastWritten) * scaleZ);
    WriteU32(file, 0);
  }
  WriteF32(file, (w.layerCounter - 1.0f + w.offsetZ) * scaleZ);
  WriteU32(file, count);
  w.counting = true;
  w.anyLayerWritten = true;
  w.lastWritten = w.layerCounter;
  std::vector<float> vertices;
  for (const SliceContour* c = contours; c != nullptr; c = c->next) {
    const uint32_t points = RingPointCount(c->ring);
    if (points < 3) continue;
    // The count includes the first point, repeated below to close the polygon; the zero after it
    // is the gap count the reader skips over.
    WriteU32(file, points + 1);
    WriteU32(file, 0);
    vertices.clear();
    const ContourPoint* p = c->ring;
    do {
      const float x = (w.offsetX + p->x) * scaleX;
      const float y = (w.offsetY + p->y) * scaleY;
      vertices.push_back(x);
      vertices.push_back(y);
      if (x < w.minX) w.minX = x;
      if (x > w.maxX) w.maxX = x;
      if (y < w.minY) w.minY = y;
      if (y > w.maxY) w.maxY = y;
      p = p->next;
    } while (p != c->ring);
    vertices.push_back(vertices[0]);
    vertices.push_back(vertices[1]);
    std::fwrite(vertices.data(), 4, vertices.size(), file);
  }
}

void WriteSlcTermination(std::FILE* file, float scaleZ) {
  // A layer's record carries its lower height, layerCounter - 1, so lastWritten is the top of the
  // last one: layer 4 starts at 3 and the file ends at 4.
  WriteF32(file, (g_slcWriter.lastWritten + g_slcWriter.offsetZ) * scaleZ);
  WriteU32(file, kSlcTerminationCount);
}

void ResetSlcWriter() {
  // Offsets and the counting flag are the run's settings and may be set before this call. The
  // cleared headerLength makes the next WriteSlcHeader the one that fixes the length.
  const SlcWriter keep = g_slcWriter;
  g_slcWriter = SlcWriter();
  g_slcWriter.offsetX = keep.offsetX;
  g_slcWriter.offsetY = keep.offsetY;
  g_slcWriter.offsetZ = keep.offsetZ;
  g_slcWriter.counting = keep.counting;
}

// ---------------------------------------------------------------------------------------------
// Reader

bool SlcReader::ReadU32(uint32_t& value) {
  // The unsigned subtraction cannot wrap because position_ never passes size_; each step forward
  // in this class is checked against the bytes left first.
  if (size_ - position_ < 4) return false;
  std::memcpy(&value, data_ + position_, 4);
  position_ += 4;
  return true;
}

bool SlcReader::ReadF32(float& value) {
  if (size_ - position_ < 4) return false;
  std::memcpy(&value, data_ + position_, 4);
  position_ += 4;
  return true;
}

bool SlcReader::ReadHeader(std::string& text) {
  const void* end = size_ > 0 ? std::memchr(data_, 0x1a, size_) : nullptr;
  if (end == nullptr) {
    // With the cursor at the end, later reads fail too instead of taking header bytes for layers.
    position_ = size_;
    return false;
  }
  const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(end) - data_);
  text.assign(reinterpret_cast<const char*>(data_), length);
  position_ = length + 1;
  return true;
}

bool SlcReader::ReadSamplingTable(std::vector<SlcSamplingEntry>& entries) {
  entries.clear();
  if (size_ - position_ < static_cast<size_t>(kSlcReservedBytes) + 1) {
    position_ = size_;
    return false;
  }
  position_ += kSlcReservedBytes;
  // The count is one byte, so there are 0 to 255 entries, and an empty table is accepted.
  const size_t count = data_[position_++];
  if ((size_ - position_) / kSlcSamplingEntryBytes < count) {
    position_ = size_;
    return false;
  }
  for (size_t k = 0; k < count; ++k) {
    SlcSamplingEntry e;
    std::memcpy(&e.minZ, data_ + position_, 4);
    std::memcpy(&e.thickness, data_ + position_ + 4, 4);
    std::memcpy(&e.lineWidthCompensation, data_ + position_ + 8, 4);
    std::memcpy(&e.reserved, data_ + position_ + 12, 4);
    position_ += kSlcSamplingEntryBytes;
    entries.push_back(e);
  }
  return true;
}

bool SlcReader::ReadLayer(SlcLayer& layer) {
  if (terminated_) return false;
  // A record that turns out to be damaged puts the cursor back here. By then `layer` may hold part
  // of it, so its contents count only when the result is true.
  const size_t start = position_;
  uint32_t count = 0;
  float z = 0.0f;
  if (!ReadF32(z) || !ReadU32(count)) {
    position_ = start;
    return false;
  }
  if (count == kSlcTerminationCount) {
    terminated_ = true;
    terminationZ_ = z;
    return false;
  }
  // Each boundary needs at least its two counts: a count beyond the bytes left is damage.
  if (count > (size_ - position_) / 8) {
    position_ = start;
    return false;
  }
  layer.z = z;
  layer.boundaries.resize(count);
  for (uint32_t b = 0; b < count; ++b) {
    uint32_t vertices = 0, gaps = 0;
    // A vertex takes 8 bytes. Dividing the bytes left, rather than multiplying the count, cannot
    // overflow, and testing before the resize keeps a damaged count from asking for a huge
    // allocation.
    if (!ReadU32(vertices) || !ReadU32(gaps) || vertices > (size_ - position_) / 8) {
      position_ = start;
      return false;
    }
    std::vector<SlcVertex>& out = layer.boundaries[b].vertices;
    out.resize(vertices);
    if (vertices > 0) std::memcpy(out.data(), data_ + position_, static_cast<size_t>(vertices) * 8);
    position_ += static_cast<size_t>(vertices) * 8;
  }
  return true;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
  bytes.clear();
  std::FILE* file = OpenFileForReading(path);
  if (file == nullptr) return false;
  uint8_t buffer[65536];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
  // fread returns 0 at the end of the file and on an error alike, so ferror decides. An empty file
  // succeeds with no bytes; after an error `bytes` holds what was read so far.
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok;
}
