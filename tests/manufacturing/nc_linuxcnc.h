// LinuxCNC's standalone interpreter as the judge of our G-code: it must read a program without error,
// and the moves it makes must be ours.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "nc_support.h"
#include "slc_support.h"
#include "support/peer_programs.h"

namespace nc_test {

using Point = std::array<double, 3>;

// The positions our move lines reach, from the origin, without the moves that go nowhere.
inline std::vector<Point> OurMoves(const std::string& program) {
  std::vector<Point> moves;
  Point at{0, 0, 0};
  for (const std::string& line : Lines(program)) {
    if (line.empty() || line[0] != ' ') continue;
    Point next = at;
    for (size_t k = 0; k < line.size(); ++k)
      if (line[k] >= 'X' && line[k] <= 'Z') next[static_cast<size_t>(line[k] - 'X')] = std::atof(line.c_str() + k + 1);
    if (next != at) moves.push_back(next);
    at = next;
  }
  return moves;
}

// The positions of rs274's STRAIGHT_TRAVERSE and STRAIGHT_FEED lines, likewise.
inline std::vector<Point> InterpreterMoves(const std::string& canon) {
  std::vector<Point> moves;
  Point at{0, 0, 0};
  std::istringstream in(canon);
  for (std::string line; std::getline(in, line);) {
    size_t open = line.find("STRAIGHT_TRAVERSE(");
    if (open == std::string::npos) open = line.find("STRAIGHT_FEED(");
    if (open == std::string::npos) continue;
    Point next;
    if (std::sscanf(line.c_str() + line.find('(', open) + 1, "%lf, %lf, %lf", &next[0], &next[1], &next[2]) != 3)
      continue;
    if (next != at) moves.push_back(next);
    at = next;
  }
  return moves;
}

inline bool HaveLinuxCnc() { return !testing_support::RunCommand("command -v rs274").empty(); }

// Runs a G-code program through `rs274 -g` and compares its moves (4 decimals) with ours; at least
// `fewestMoves` moves are expected. The interpreter's canonical calls go to `canonOut` when given.
inline void ExpectLinuxCncMovesAsWeDo(const std::string& program, size_t fewestMoves, std::string* canonOut = nullptr) {
  // The file exactly as the program writes it.
  const std::string path = slc_test::TempFile("prog.nc"), out = slc_test::TempFile("canon.txt");
  std::ofstream(path, std::ios::binary | std::ios::trunc) << program;
  std::remove(out.c_str());
  // Two interpreters running at once crash with a bus error (they share state of their own), and ctest
  // runs the test processes side by side: the runs take turns through a lock file of the build tree.
  const std::string lock = std::string(ORVANITE_TEST_BINARY_DIR) + "/rs274.lock";
  const std::string status =
      testing_support::RunCommand("flock " + testing_support::ShellQuote(lock) + " rs274 -g " +
                                  testing_support::ShellQuote(path) + " " + testing_support::ShellQuote(out) +
                                  " >/dev/null 2>&1; echo $?");
  ASSERT_EQ(status, "0\n");
  std::ifstream in(out);
  const std::string canon((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (canonOut != nullptr) *canonOut = canon;
  const std::vector<Point> ours = OurMoves(program), theirs = InterpreterMoves(canon);
  ASSERT_GE(ours.size(), fewestMoves);
  ASSERT_EQ(ours.size(), theirs.size());
  for (size_t k = 0; k < ours.size(); ++k)
    for (size_t a = 0; a < 3; ++a) ASSERT_NEAR(ours[k][a], theirs[k][a], 0.00005 + 1e-9) << "move " << k;
}

}  // namespace nc_test
