#include "exchange/stl_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/shell.h"
#include "app/ui_strings.h"
#include "exchange/left_out.h"
#include "exchange/nothrow_array.h"
#include "exchange/texture_frame.h"
#include "exchange/weld_vertices.h"
#include "model/facet_object.h"
#include "model/object_list.h"
#include "platform/file_reading.h"
#include "view/current_view.h"

namespace {

// The file being read, or bytes in memory, with stdio's sticky end flag: it is set by the first read
// that finds fewer bytes than it asked for.
class StlSource {
 public:
  StlSource(const uint8_t* data, size_t size) : at_(data), end_(data + size), start_(data), size_(size) {}
  StlSource(std::FILE* file, int64_t size) : file_(file), size_(size) {}

  int Get() {
    if (at_ == end_ && !Refill()) {
      atEnd_ = true;
      return -1;
    }
    return *at_++;
  }
  int Peek() {
    if (at_ == end_ && !Refill()) return -1;
    return *at_;
  }
  // Up to n bytes into out (which the caller has zeroed); the end flag when fewer were there.
  void Read(uint8_t* out, size_t n) {
    while (n > 0) {
      if (at_ == end_ && !Refill()) {
        atEnd_ = true;
        return;
      }
      const size_t part = std::min(n, static_cast<size_t>(end_ - at_));
      std::memcpy(out, at_, part);
      at_ += part;
      out += part;
      n -= part;
    }
  }
  // The next n bytes where they lie whole in the buffer (then taken), else null (nothing taken).
  const uint8_t* Contiguous(size_t n) {
    if (static_cast<size_t>(end_ - at_) < n) return nullptr;
    const uint8_t* bytes = at_;
    at_ += n;
    return bytes;
  }
  bool AtEnd() const { return atEnd_; }
  int64_t Size() const { return size_; }
  void Rewind() {
    atEnd_ = false;
    if (file_) {
      std::rewind(file_);
      at_ = end_ = buffer_.get();
    } else {
      at_ = start_;
    }
  }

 private:
  bool Refill() {
    if (!file_) return false;
    if (!buffer_) buffer_.reset(new uint8_t[kBufferSize]);
    const size_t got = std::fread(buffer_.get(), 1, kBufferSize, file_);
    at_ = buffer_.get();
    end_ = at_ + got;
    return got > 0;
  }

  static constexpr size_t kBufferSize = 1 << 16;
  std::FILE* file_ = nullptr;
  std::unique_ptr<uint8_t[]> buffer_;
  const uint8_t* at_ = nullptr;
  const uint8_t* end_ = nullptr;
  const uint8_t* start_ = nullptr;
  int64_t size_ = 0;
  bool atEnd_ = false;
};

void ShowOutOfMemory() { ShowMessage(GetUIString(10014)); }

// The line of the import's message for the facets left out; none when there are none.
std::vector<std::string> FacetsLeftOut(int64_t facets) {
  if (facets == 0) return {};
  return {facets == 1 ? std::string("1 facet could not be read and was left out.")
                      : std::to_string(facets) + " facets could not be read and were left out."};
}

// A file that gives no triangle, or one that is cut short, adds nothing; the user is told.
int RefuseFile(int64_t facetsLeftOut = 0) {
  TellImportOutcome(false, false, FacetsLeftOut(facetsLeftOut));
  return 0;
}

// The corners read, three per triangle, in a nothrow array that grows as it fills.
class CornerArray {
 public:
  bool Reserve(int64_t corners) {
    if (corners <= capacity_) return true;
    if (corners > INT32_MAX - 2 || !GrowNothrowArray(data_, count_, corners)) return false;
    capacity_ = corners;
    return true;
  }
  // Appends a triangle unless a corner is not finite (a facet that would put such points into the
  // design, its boxes and Zoom All is dropped, and counted). False when the array cannot grow.
  bool AddTriangle(const Vec3 t[3]) {
    if (!IsFiniteVec3(t[0]) || !IsFiniteVec3(t[1]) || !IsFiniteVec3(t[2])) {
      ++leftOut;
      return true;
    }
    if (count_ + 3 > capacity_ && !Reserve(std::max<int64_t>(1024, capacity_ * 2))) return false;
    for (int k = 0; k < 3; ++k) data_[static_cast<size_t>(count_++)] = t[k];
    return true;
  }
  int32_t Triangles() const { return static_cast<int32_t>(count_ / 3); }
  // Facets of the file that gave no triangle: a corner that is no finite number, or (ASCII) a loop
  // whose vertex lines could not be read.
  int64_t leftOut = 0;
  Vec3* Release() { return data_.release(); }

 private:
  std::unique_ptr<Vec3[]> data_;
  int64_t count_ = 0;
  int64_t capacity_ = 0;
};

// The new mesh of the triangles read: smooth shaded, its texture frame fitted to the corners as read,
// then its corners welded. Added to the design unless the arrays cannot be had (then nothing is
// added and the user is told) or no view is current.
int AddStlMesh(CornerArray& corners) {
  const int32_t faces = corners.Triangles();
  if (faces == 0) return RefuseFile(corners.leftOut);
  const int32_t count = faces * 3;
  std::unique_ptr<Vec3[]> points(corners.Release());
  CFacetObject* mesh = new CFacetObject();
  mesh->flatShaded = 0;
  // The frame spans the corners as read, before they are merged.
  Vec3 min(1e30f, 1e30f, 1e30f), max(-1e30f, -1e30f, -1e30f);
  for (int32_t i = 0; i < count; ++i) {
    const Vec3 p = points[static_cast<size_t>(i)];
    min = Vec3(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
    max = Vec3(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
  }
  FitTextureFrameToBox(mesh, min, max);
  int32_t* sizes = faces > 0 ? new (std::nothrow) int32_t[static_cast<size_t>(faces)] : nullptr;
  WeldedPoints welded;
  const bool ok = (count == 0 || sizes) && WeldVertices(points.get(), count, welded) &&
                  (welded.count == 0 || mesh->SetPoints(welded.count, welded.points.get()));
  if (!ok) {
    delete[] sizes;
    mesh->Destroy(1);
    ShowOutOfMemory();
    return 0;
  }
  std::fill(sizes, sizes + faces, 3);
  mesh->SetFaces(faces, sizes, welded.renumbering.release());

  // Adding sets the standard mapping; the frame fitted before welding is kept.
  const int32_t mappingType = mesh->mappingType;
  const Matrix4 mappingFrame = mesh->mappingFrame;
  if (!AddNewObject(std::unique_ptr<CFacetObject>(mesh))) return 0;  // no view: nowhere to add it
  mesh->mappingType = mappingType;
  mesh->mappingFrame = mappingFrame;
  TellImportOutcome(true, true, FacetsLeftOut(corners.leftOut));
  return 1;
}

float Le32Float(const uint8_t* p) {
  const uint32_t bits = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                        static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

int ReadBinaryStl(StlSource& in) {
  uint8_t head[84] = {};
  in.Read(head, sizeof head);
  const uint32_t claimed = static_cast<uint32_t>(head[80]) | static_cast<uint32_t>(head[81]) << 8 |
                           static_cast<uint32_t>(head[82]) << 16 | static_cast<uint32_t>(head[83]) << 24;
  // The file must hold every facet it claims (bytes after them are passed over): one cut short, or
  // bytes that only look binary, add nothing.
  const int64_t facets = claimed;
  if (claimed == 0 || in.Size() < 84 + 50 * facets) return RefuseFile();
  CornerArray corners;
  if (!corners.Reserve(facets * 3)) {
    ShowOutOfMemory();
    return 0;
  }
  for (int64_t i = 0; i < facets && !in.AtEnd(); ++i) {
    // Read in place where the record lies whole in the buffer, else copied across its end.
    uint8_t copy[50] = {};
    const uint8_t* record = in.Contiguous(sizeof copy);
    if (record == nullptr) {
      in.Read(copy, sizeof copy);
      record = copy;
    }
    Vec3 t[3];
    for (int k = 0; k < 3; ++k) {
      const uint8_t* p = record + 12 + 12 * k;
      t[k] = Vec3(Le32Float(p), Le32Float(p + 4), Le32Float(p + 8));
    }
    corners.AddTriangle(t);  // never grows: the room is there
  }
  return AddStlMesh(corners);
}

bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
int Lower(int c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

struct StlWord {
  char text[kStlMaxWordLength + 1] = {};
  int length = 0;
  bool overlong = false;  // a longer word: skipped whole, never matched

  bool Is(const char* keyword) const {
    if (overlong || static_cast<size_t>(length) != std::strlen(keyword)) return false;
    for (int i = 0; i < length; ++i)
      if (Lower(static_cast<unsigned char>(text[i])) != keyword[i]) return false;
    return true;
  }
};

// The next run of characters without white space; false at the end of the file.
bool ReadWord(StlSource& in, StlWord& word) {
  int c;
  do c = in.Get();
  while (c >= 0 && IsSpace(c));
  if (c < 0) return false;
  word.length = 0;
  word.overlong = false;
  for (; c >= 0 && !IsSpace(c); c = in.Get()) {
    if (word.length < kStlMaxWordLength) word.text[word.length++] = static_cast<char>(c);
    else word.overlong = true;
  }
  word.text[word.length] = 0;
  return true;
}

bool IsDigit(int c, bool hex) {
  return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

// One number as "%f" reads it: white space skipped, then the longest run that can begin a C
// floating-point number (decimal, hexadecimal, inf, infinity, nan). False when the run is no number;
// what follows the run is read next.
bool ScanFloat(StlSource& in, float& value) {
  int c = in.Peek();
  while (c >= 0 && IsSpace(c)) {
    in.Get();
    c = in.Peek();
  }
  char text[512];
  size_t length = 0;
  auto take = [&] {
    const int taken = in.Get();
    if (length + 1 < sizeof text) text[length++] = static_cast<char>(taken);
    c = in.Peek();
  };
  if (c == '+' || c == '-') take();
  if (Lower(c) == 'i') {
    for (const char* k = "infinity"; *k && Lower(c) == *k; ++k) take();
  } else if (Lower(c) == 'n') {
    const char* k = "nan";
    for (; *k && Lower(c) == *k; ++k) take();
    if (!*k && c == '(') {
      take();
      while (IsDigit(c, true) || (Lower(c) >= 'a' && Lower(c) <= 'z') || c == '_') take();
      if (c == ')') take();
    }
  } else {
    bool hex = false, digits = false;
    if (c == '0') {
      take();
      digits = true;
      if (Lower(c) == 'x') {
        take();
        hex = true;
      }
    }
    while (IsDigit(c, hex)) take(), digits = true;
    if (c == '.') {
      take();
      while (IsDigit(c, hex)) take(), digits = true;
    }
    if (digits && Lower(c) == (hex ? 'p' : 'e')) {
      take();
      if (c == '+' || c == '-') take();
      while (IsDigit(c, false)) take();
    }
  }
  text[length] = 0;
  char* end = nullptr;
  const float parsed = std::strtof(text, &end);
  if (end == text) return false;
  value = parsed;
  return true;
}

enum class AsciiResult { kWhole, kCutShort, kOutOfMemory };

// Gathers the triangles of an ASCII file up to its "endsolid"; a file that ends before it is cut short.
AsciiResult GatherAsciiTriangles(StlSource& in, CornerArray& corners) {
  if (!corners.Reserve(1024)) return AsciiResult::kOutOfMemory;
  StlWord word;
  while (ReadWord(in, word)) {
    if (word.Is("endsolid")) return AsciiResult::kWhole;
    if (!word.Is("outer")) continue;  // the name, "facet", "normal" and its numbers, "endloop", ...
    if (!ReadWord(in, word)) break;
    if (!word.Is("loop")) continue;
    Vec3 t[3];
    int read = 0;
    for (; read < 3; ++read) {
      if (!ReadWord(in, word) || !word.Is("vertex")) break;
      float xyz[3] = {0, 0, 0};
      for (float& v : xyz)
        if (!ScanFloat(in, v)) break;  // it and the numbers after it stay 0
      t[read] = Vec3(xyz[0], xyz[1], xyz[2]);
    }
    if (read < 3) ++corners.leftOut;
    else if (!corners.AddTriangle(t)) return AsciiResult::kOutOfMemory;
  }
  return AsciiResult::kCutShort;
}

int AddAsciiTriangles(AsciiResult result, CornerArray& corners) {
  if (result == AsciiResult::kOutOfMemory) {
    ShowOutOfMemory();
    return 0;
  }
  if (result == AsciiResult::kCutShort) return RefuseFile();
  return AddStlMesh(corners);
}

int ReadAsciiStl(StlSource& in) {
  CornerArray corners;
  const AsciiResult result = GatherAsciiTriangles(in, corners);
  return AddAsciiTriangles(result, corners);
}

bool StartsWithSolid(const uint8_t* head, size_t length) {
  static const char kSolid[] = "solid";
  if (length < 5) return false;
  for (int i = 0; i < 5; ++i)
    if (Lower(head[i]) != kSolid[i]) return false;
  return true;
}

// The encoding, told from the bytes: a file of exactly the size its facet count gives is binary; one
// that starts with "solid" and holds ASCII triangles is ASCII; any other file is binary when a byte
// of 0x80 or more stands among its first 128.
int ReadStl(StlSource& in) {
  uint8_t head[128] = {};
  in.Read(head, sizeof head);
  const size_t length = static_cast<size_t>(std::min<int64_t>(in.Size(), sizeof head));
  in.Rewind();
  if (in.Size() >= 84) {
    const uint32_t claimed = static_cast<uint32_t>(head[80]) | static_cast<uint32_t>(head[81]) << 8 |
                             static_cast<uint32_t>(head[82]) << 16 | static_cast<uint32_t>(head[83]) << 24;
    if (in.Size() == 84 + 50 * int64_t{claimed}) return ReadBinaryStl(in);
  }
  if (StartsWithSolid(head, length)) {
    CornerArray corners;
    const AsciiResult result = GatherAsciiTriangles(in, corners);
    if (corners.Triangles() > 0 || result == AsciiResult::kOutOfMemory) return AddAsciiTriangles(result, corners);
    in.Rewind();
  }
  bool binary = false;
  for (size_t i = 0; i < length && !binary; ++i) binary = head[i] >= 0x80;
  return binary ? ReadBinaryStl(in) : ReadAsciiStl(in);
}

}  // namespace

int ReadStlBytes(const uint8_t* data, size_t size) {
  StlSource in(data, size);
  return ReadStl(in);
}

int ReadStlFile(const std::string& path) {
  // The binary reader sizes its arrays by the file's length, which only a regular file has.
  struct stat info;
  std::FILE* file = OpenFileForReading(path, &info);
  if (!file) return 0;
  StlSource in(file, static_cast<int64_t>(info.st_size));
  const int added = ReadStl(in);
  std::fclose(file);
  RedrawAllViews();
  return added;
}
