// Seeds of the SLC readers' fuzz targets: files of our own slicer and the readers' edge cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "manufacturing/slicing.h"
#include "manufacturing/slc_support.h"
#include "support/test_paths.h"

namespace {

using namespace slc_test;

// Builds a set of SLC byte sequences and stores each one under a single seed name for all the
// listed targets. Some come from slicing solids on the object list to a scratch file and reading
// it back, the rest are put together by hand from a head, layer records and a termination.
const char* const kSlcTargets[] = {"slc_mesh", "meiko_scan", "slice_viewer"};

void WriteSeed(const std::string& name, const std::vector<uint8_t>& bytes) {
  for (const char* target : kSlcTargets) testing_support::WriteSeedFile(target, name, bytes);
}

TEST(SlcFuzzSeeds, OurSlicesAndTheEdgeCases) {
  AddBoxSolid(Vec3(0, 0, 0), Vec3(3, 3, 2));
  std::vector<SceneTriangle> band;
  AddRingBand(band, 2, 3, 3, 4, 12);
  AddSolid(band);
  const std::string path = TempFile("seed.slc");
  ASSERT_EQ(SliceToSlcFile(path, 0, 0.5f, 0.5f, 1, 1, 1, 1, 1, 0, 0, 0), 0);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(path, bytes));
  WriteSeed("sliced_box_and_band", bytes);
  // Overwrites the same scratch file, so the first result has to be read into bytes and stored
  // before this call.
  ASSERT_EQ(SliceToSlcFile(path, 1, 0.5f, 0.5f, 1, 1, 1, 1, 1.0f / 25.4f, 1, 1, 1), 0);
  ASSERT_TRUE(ReadWholeFile(path, bytes));
  WriteSeed("sliced_inch_along_x", bytes);

  std::vector<uint8_t> gap = SlcHead({0.1f});
  // The second square spans 2 to 5 inside the first's 0 to 10 and runs clockwise, which makes it a
  // hole.
  PutLayer(gap, 1.0f, {{0, 0, 10}, {2, 2, 3, true}});
  PutLayer(gap, 1.1f, {});
  PutLayer(gap, 1.5f, {{0, 0, 10}});
  PutTermination(gap, 1.6f);
  WriteSeed("empty_record", gap);
  std::vector<uint8_t> two = SlcHead({0.5f, 0.25f}, "-SLCVER 2.0 -UNIT INCH -EXTENTS 0,10,0,10,1,2 \r\n");
  PutLayer(two, 1.0f, {{0, 0, 10}});
  WriteSeed("two_entries_no_termination", two);
  std::vector<uint8_t> wide(SlcHead({}));
  // With no thicknesses the head ends in its table count byte, so back() is that count; 200
  // entries of four floats need the 3200 bytes added next.
  wide.back() = 200;
  wide.insert(wide.end(), 3200, 0);
  PutLayer(wide, 0.0f, {{0, 0, 1}});
  PutTermination(wide, 0.1f);
  WriteSeed("table_of_200", wide);
  std::vector<uint8_t> damaged = SlcHead({0.1f});
  PutF32(damaged, 1.0f);
  // The file stops right after this boundary count, so no boundary data backs it.
  PutU32(damaged, 0x7fffffff);
  WriteSeed("count_beyond_end", damaged);
  WriteSeed("no_ctrl_z", std::vector<uint8_t>{'-', 'S', 'L', 'C', 'V', 'E', 'R'});
  // A ring with a vertex at +inf beside one with a NaN, and a hole: the mesh leaves those vertices out.
  std::vector<uint8_t> notNumbers = SlcHead({0.1f});
  // Must be taken before PutLayer, while the size is still the offset of the coming record.
  const size_t layer = notNumbers.size();
  PutLayer(notNumbers, 1.0f, {{0, 0, 10}, {2, 2, 3, true}});
  const size_t firstX = layer + 8 + 8 + 8;  // the outer ring's second vertex, after z, count and its counts
  const uint8_t inf[4] = {0x00, 0x00, 0x80, 0x7f}, nan[4] = {0x00, 0x00, 0xc0, 0x7f};
  std::copy(inf, inf + 4, notNumbers.begin() + static_cast<std::ptrdiff_t>(firstX));
  // 12 bytes on skips the second vertex's x and y and the third's x, landing on the third's y.
  std::copy(nan, nan + 4, notNumbers.begin() + static_cast<std::ptrdiff_t>(firstX + 12));
  PutTermination(notNumbers, 1.1f);
  // Reading the bytes back proves that both patches hit the intended coordinates; a change to the
  // record layout would otherwise spoil the seed unnoticed.
  const SlcContents read = ReadSlcBytes(notNumbers);
  ASSERT_EQ(read.layers.size(), 1u);
  EXPECT_TRUE(std::isinf(read.layers[0].boundaries[0].vertices[1].x));
  EXPECT_TRUE(std::isnan(read.layers[0].boundaries[0].vertices[2].y));
  WriteSeed("non_finite_vertices", notNumbers);
}

}  // namespace
