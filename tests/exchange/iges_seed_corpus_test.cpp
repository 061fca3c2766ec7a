// Writes the seed corpus of the IGES reader's fuzz target: files of our writer, one of Open CASCADE,
// and the edge cases of the reader (periodic nets, exponents, numbers that are not finite, other
// entities, claims the file cannot hold, an entity cut short, long and short lines).
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "exchange/iges_writer.h"
#include "iges_test_support.h"
#include "support/peer_programs.h"
#include "support/test_paths.h"

namespace iges_test {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

class IgesSeedCorpus : public IgesModelTest {};

TEST_F(IgesSeedCorpus, WritesTheReadersSeeds) {
  const char* target = "iges_reader";
  const std::string dir = testing_support::ScratchDirectory();
  Add(NewCurve({{0, 0, 0}, {1, 2, 0}, {3, 1, 1}}));
  Add(NewCurve({{0, 0, 0}, {4, 0, 1}, {4, 4, 0}, {0, 4, -1}}, 1));
  Add(NewSurface(3, 3, PlainNet(3, 3)));
  Add(NewSurface(5, 4, PlainNet(5, 4), 1, 0));
  CSurfaceObject* free = Add(NewSurface(4, 6, PlainNet(4, 6), 0, 1));
  free->uStartFree = 1;
  ASSERT_TRUE(WriteIgesFile(g_objectListHead, dir + "/ours.igs"));
  WriteSeed("ours.igs", Bytes(ReadWholeFile(dir + "/ours.igs")), target);

#ifdef ORVANITE_OCCT_IGES_PEER
  const std::string occt = dir + "/occt.igs";
  testing_support::RunCommand(std::string(ORVANITE_OCCT_IGES_PEER) + " write " + testing_support::ShellQuote(occt) + " 1");
  ASSERT_FALSE(ReadWholeFile(occt).empty());
  // The dates of writing become one fixed date, so that the seed stays the same from run to run.
  const std::string undated =
      std::regex_replace(ReadWholeFile(occt), std::regex("15H[0-9]{8}\\.[0-9]{6}"), "15H20000101.000000");
  WriteSeed("occt.igs", Bytes(undated), target);
#endif

  const Vec3 a(0, 0, 0), b(1, 2, 0), c(3, 1, 1), d(4, -1, 2), e(2, -3, 1), f(-1, -2, 0.5f);
  std::vector<Vec3> periodic;
  for (const Vec3& p : {a, b, c, d, e, f, a, b, c})
    for (int k = 0; k < 3; ++k) periodic.emplace_back(p.x + k, p.y, p.z);
  WriteSeed("periodic_9_rows.igs", Bytes(IgesAround(SurfaceGroups(9, 3, periodic), "\n")), target);
  std::vector<std::string> exponents = SurfaceGroups(2, 2, PlainNet(2, 2));
  exponents[exponents.size() - 2] = "1.5D2,2.5E-1,-4.0d-1,";
  WriteSeed("exponents.igs", Bytes(IgesAround(exponents)), target);
  WriteSeed("curves_and_lines.igs",
            Bytes(IgesAround({"126,1,1,0,0,0,0,", "0.0,0.0,1.0,1.0,", "1.0,1.0,", "0.0,0.0,0.0,1.0,1.0,1.0,",
                              "0.0,1.0,0.0,0.0,1.0;", "110,0.0,0.0,0.0,1.0,1.0,1.0;"})),
            target);
  std::vector<std::string> notFinite = SurfaceGroups(2, 2, PlainNet(2, 2));
  notFinite[1] = "nan,";
  notFinite[notFinite.size() - 3] = "inf,1.0D999,-1e39,";
  WriteSeed("not_finite.igs", Bytes(IgesAround(notFinite)), target);
  WriteSeed("huge_counts.igs", Bytes(IgesAround({"128,2000000000,2000000000,3,3,0,0,1,0,0,", "0.0,1.0;"})), target);
  WriteSeed("negative_counts.igs", Bytes(IgesAround({"128,-3,1,3,-1,0,0,1,0,0,", "0.0,1.0;"})), target);
  const std::string whole = IgesAround(SurfaceGroups(3, 4, PlainNet(3, 4)));
  WriteSeed("cut_short.igs", Bytes(whole.substr(0, whole.size() * 2 / 3)), target);
  std::string lines = whole;
  lines.insert(lines.find("\r\n", lines.find("128,")), std::string(300, ' ') + "128,1,1,3,3,");
  lines.replace(lines.find("1.0,   "), 20, "1.0,\r\n");
  WriteSeed("long_and_short_lines.igs", Bytes(lines), target);
}

}  // namespace
}  // namespace iges_test
