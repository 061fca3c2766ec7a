// Helpers of the exchange tests: reading written files back and driving the triangle sinks as a mesh
// producer does.
#pragma once

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/facet_writer.h"
#include "kernel/vector_math.h"

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct Triangle {
  Vec3 a, b, c;
};

// The producer's road through a sink: select, open, header, facets, trailer, close.
inline bool WriteThroughSink(int format, const std::string& path, const std::vector<Triangle>& triangles) {
  g_currentFacetWriter = FacetWriterForFormat(format);
  if (!g_currentFacetWriter || !OpenFacetFile(path)) return false;
  g_currentFacetWriter->WriteHeader();
  for (const Triangle& t : triangles)
    g_currentFacetWriter->WriteFacet(t.a.x, t.a.y, t.a.z, t.b.x, t.b.y, t.b.z, t.c.x, t.c.y, t.c.z);
  g_currentFacetWriter->WriteTrailer();
  return CloseFacetFile();
}

// The facets of a binary STL image: normal and three corners each.
struct StlFacet {
  Vec3 normal, corners[3];
};

inline float FloatAt(const std::string& bytes, size_t at) {
  uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

inline uint32_t CountAt80(const std::string& bytes) {
  uint32_t n = 0;
  for (int i = 0; i < 4; ++i) n |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[80 + i])) << (8 * i);
  return n;
}

inline std::vector<StlFacet> BinaryFacets(const std::string& bytes) {
  std::vector<StlFacet> facets;
  for (size_t at = 84; at + 50 <= bytes.size(); at += 50) {
    StlFacet f;
    Vec3* v[4] = {&f.normal, &f.corners[0], &f.corners[1], &f.corners[2]};
    for (int k = 0; k < 4; ++k) *v[k] = Vec3(FloatAt(bytes, at + 12 * k), FloatAt(bytes, at + 12 * k + 4), FloatAt(bytes, at + 12 * k + 8));
    facets.push_back(f);
  }
  return facets;
}

// Runs `write` with writes beyond `limit` bytes of any file refused, as on a full disk.
template <class Write>
auto WithFileSizeLimit(rlim_t limit, Write write) {
  struct rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = limit;
  setrlimit(RLIMIT_FSIZE, &small);
  auto result = write();
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  return result;
}
