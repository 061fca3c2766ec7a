// What the Open CASCADE peer reads of an IGES file we wrote, for the curve tools' tests.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "kernel/vector_math.h"
#include "support/peer_programs.h"
#include "support/test_paths.h"

#ifdef ORVANITE_OCCT_IGES_PEER

// The points of every curve the peer read, `level` points a span.
inline std::vector<std::vector<Vec3>> PeerCurves(const std::string& path, int level) {
  const std::string out = testing_support::RunCommand(std::string(ORVANITE_OCCT_IGES_PEER) + " read " +
                                                      testing_support::ShellQuote(path) + " " + std::to_string(level));
  std::vector<std::vector<Vec3>> curves;
  std::istringstream lines(out);
  std::string word;
  while (lines >> word) {
    if (word == "root") {
      lines >> word;
      EXPECT_EQ(word, "ok");
    } else if (word == "curve") {
      curves.emplace_back();
      double v;
      for (int i = 0; i < 4; ++i) lines >> v;
    } else if (word == "p") {
      double x, y, z;
      lines >> x >> y >> z;
      if (!curves.empty()) curves.back().emplace_back(float(x), float(y), float(z));
    } else {
      ADD_FAILURE() << "peer said: " << word;
    }
  }
  return curves;
}

#endif
