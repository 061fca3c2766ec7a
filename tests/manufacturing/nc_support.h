// What the NC tests share: programs written to memory-backed files and read back as lines.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "manufacturing/nc_generator.h"

namespace nc_test {

// Everything written to the file so far.
inline std::string FileText(std::FILE* f) {
  std::fflush(f);
  const long end = std::ftell(f);
  std::string text(static_cast<size_t>(end), '\0');
  std::rewind(f);
  if (end > 0 && std::fread(text.data(), 1, text.size(), f) != text.size()) text.clear();
  std::fseek(f, 0, SEEK_END);
  return text;
}

// The lines of a text whose lines all end in CR LF; a line without it is returned with a "<no CRLF>" mark.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at) + "<no CRLF>");
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// The program the generator writes for the parameters (empty when it writes nothing).
inline std::string Program(const NcParameters& p, NcResult* result = nullptr) {
  std::FILE* f = std::tmpfile();
  const NcResult r = GenerateNcProgram(p, f);
  if (result != nullptr) *result = r;
  std::string text = FileText(f);
  std::fclose(f);
  return text;
}

// A small box of three columns and one row on the origin, fine pass only, a flat cutter of no radius:
// every cell is the box bottom -1 in positive mode.
inline NcParameters OneRowBox(int dialect) {
  NcParameters p;
  p.x1 = 0, p.y1 = 0, p.z1 = -1, p.x2 = 2, p.y2 = 0, p.z2 = 0;
  p.xStep = 1, p.yStep = 1;
  p.roughRowInterval = 1;
  p.cutter = kCutterFlatEnd;
  p.cutterRadius = 0;
  p.rough = false;
  p.dialect = dialect;
  return p;
}

}  // namespace nc_test
