// Writes the seed corpora of the STL reader and welding fuzz targets: small files of both encodings
// with their loose edges, and point clouds with near misses, outliers and numbers that are not finite.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "exchange/facet_writer.h"
#include "exchange_test_support.h"
#include "model/model_test_support.h"
#include "support/test_paths.h"

namespace {

// Builds small STL files and raw point arrays in memory and hands each to WriteSeed with the name
// of its target, stl_reader or weld_vertices. The STL seeds start from one pair of triangles
// written through the real sink in both formats, then are cut, patched or replaced by hand-made
// text. The point seeds grow from one grid of close pairs, so near_misses must be written before
// the outlier joins the cloud.
std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::string SinkFile(int format, const std::vector<Triangle>& triangles) {
  const std::string path = testing_support::ScratchDirectory() + "/seed";
  EXPECT_TRUE(WriteThroughSink(format, path, triangles));
  return ReadWholeFile(path);
}

std::vector<uint8_t> PointBytes(const std::vector<Vec3>& points) {
  std::vector<uint8_t> bytes(points.size() * 12);
  // An empty vector may give a null data pointer, which memcpy must not get even for zero bytes.
  if (!points.empty()) std::memcpy(bytes.data(), points.data(), bytes.size());
  return bytes;
}

TEST(ExchangeSeedCorpus, WritesStlFilesAndPointClouds) {
  const std::vector<Triangle> pair = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}};
  const std::string ascii = SinkFile(0, pair);
  const std::string binary = SinkFile(1, pair);
  WriteSeed("ascii_pair.stl", Bytes(ascii), "stl_reader");
  WriteSeed("binary_pair.stl", Bytes(binary), "stl_reader");
  WriteSeed("binary_cut.stl", Bytes(binary.substr(0, 84 + 50 + 30)), "stl_reader");
  std::string claims = binary;
  // Byte 83 is the high byte of the little-endian count, so 2 facets become 0x7F000002, or
  // 2130706434.
  claims[83] = '\x7f';
  WriteSeed("binary_claims_more.stl", Bytes(claims), "stl_reader");
  WriteSeed("ascii_loose.stl",
            Bytes("solid Loose\r\nFACET NORMAL 0 0 1\r\nOUTER LOOP\r\nVertex 7e0 0x1p1 -3\r\nvertex 1 x 2\r\n"
                  "vertex nan inf 0\r\nENDLOOP\r\nouter loop vertex 1 0 0 vertex 0 1 0 endloop\r\n" +
                  std::string(90, 'w') + "\r\nouter loop vertex 1 2 3 vertex 4 5 6 vertex 7 8 9.5\r\nendsolid\r\n"),
            "stl_reader");
  WriteSeed("ascii_accented_name.stl", Bytes("solid B\xC3\xA4gue\n" + ascii.substr(15)), "stl_reader");

  std::vector<Vec3> cloud;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      cloud.emplace_back(i * 0.0002f, j * 0.00015f, 0);
      // The partner lies about 0.000103 from its grid point, and the 36 pairs make 72 points.
      cloud.emplace_back(i * 0.0002f + 0.00009f, j * 0.00015f, 0.00005f);
    }
  WriteSeed("near_misses", PointBytes(cloud), "weld_vertices");
  // The values are finite, but squaring 3e38 overflows a float.
  cloud.emplace_back(1e6f, -1e6f, 3e38f);
  WriteSeed("far_outlier", PointBytes(cloud), "weld_vertices");
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  WriteSeed("not_finite", PointBytes({{0, 0, 0}, {nan, 0, 0}, {inf, 1, 1}, {inf, 1, 1}, {0.00001f, 0, 0}, {-inf, nan, 2}}),
            "weld_vertices");
}

}  // namespace
