// The triangle sinks, byte by byte: records, the degenerate-facet test, the binary count, and files
// that cannot be written. ezdxf reads the DXF sink's file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "exchange/facet_writer.h"
#include "exchange_test_support.h"
#include "support/peer_programs.h"
#include "support/test_paths.h"

namespace {

// Each test sends triangles through WriteThroughSink into a scratch file, then checks the bytes or
// has another program read them. Format 0 is ASCII STL, 1 is binary STL and 2 is DXF. The chosen
// writer and the open file are the globals g_currentFacetWriter and g_facetFile, so writes cannot
// be interleaved and the file must be closed before it is read back.
const Triangle kUnit{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

// A failed write is recorded with EXPECT_TRUE, as ASSERT_TRUE cannot be used in a function that
// returns a value; the caller's comparison still runs.
std::string Written(int format, const std::vector<Triangle>& triangles) {
  const std::string path = testing_support::ScratchDirectory() + "/out";
  EXPECT_TRUE(WriteThroughSink(format, path, triangles));
  return ReadWholeFile(path);
}

TEST(FacetWriter, EmptyFilesHoldOnlyHeaderAndTrailer) {
  EXPECT_EQ(Written(0, {}), "solid Orvanite\nendsolid\n");
  const std::string binary = Written(1, {});
  // 8 name bytes, a NUL and 71 spaces fill the 80-byte header; the four zero bytes after it are
  // the facet count, 84 bytes in all. The NUL is appended as a char because a C string literal
  // would end there.
  std::string header = std::string("Orvanite") + '\0' + std::string(71, ' ') + std::string(4, '\0');
  EXPECT_EQ(binary, header);
  EXPECT_EQ(Written(2, {}), "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
  EXPECT_EQ(FacetWriterForFormat(3), nullptr);
  EXPECT_EQ(FacetWriterForFormat(-1), nullptr);
}

TEST(FacetWriter, AsciiAndDxfRecordsOfOneTriangle) {
  EXPECT_EQ(Written(0, {kUnit}),
            "solid Orvanite\n"
            "    facet normal 0 0 1\n"
            "        outer loop\n"
            "            vertex 0 0 0\n"
            "            vertex 1 0 0\n"
            "            vertex 0 1 0\n"
            "        endloop\n"
            "    endfacet\n"
            "endsolid\n");
  // Group codes and values alternate line by line. A 3DFACE has four corners, so codes 13, 23 and
  // 33 repeat the third one.
  EXPECT_EQ(Written(2, {kUnit}),
            "0\nSECTION\n2\nENTITIES\n"
            "0\n3DFACE\n8\n1\n"
            "10\n   0.000\n20\n   0.000\n30\n   0.000\n"
            "11\n   1.000\n21\n   0.000\n31\n   0.000\n"
            "12\n   0.000\n22\n   1.000\n32\n   0.000\n"
            "13\n   0.000\n23\n   1.000\n33\n   0.000\n"
            "0\nENDSEC\n0\nEOF\n");
}

TEST(FacetWriter, StlWritersDropOnlyDegenerateFacets) {
  struct Case {
    const char* what;
    Triangle triangle;
    bool kept;
  };
  // The second edge runs from the first corner to the third. Size alone does not decide: the
  // nearly collinear corners have a cross product of 1e-7 on edges of 1 and 2, a sine of 5e-8,
  // while legs of 0.003 give only 9e-6 but a sine of 1.
  const std::vector<Case> cases = {
      {"unit right triangle", kUnit, true},
      {"first edge within 0.0001", {{0, 0, 0}, {0.00005f, 0, 0}, {0, 1, 0}}, false},
      {"second edge within 0.0001", {{0, 0, 0}, {1, 0, 0}, {0, 0, 0.00009f}}, false},
      {"collinear corners", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, false},
      {"nearly collinear corners", {{0, 0, 0}, {1, 0, 0}, {2, 1e-7f, 0}}, false},
      // Sound small facets: a height grid at 0.005 and a slice wall of 0.00635 by 0.01 have cross
      // products far below 0.0001 in every coordinate.
      {"legs 0.005", {{0, 0, 0}, {0.005f, 0, 0}, {0, 0.005f, 0}}, true},
      {"legs 0.01", {{0, 0, 0}, {0.01f, 0, 0}, {0, 0.01f, 0}}, true},
      {"slice wall 0.00635 x 0.01", {{2, 3, 1}, {2.00635f, 3, 1}, {2, 3, 1.01f}}, true},
      {"legs 0.003", {{0, 0, 0}, {0.003f, 0, 0}, {0, 0.003f, 0}}, true},
  };
  std::vector<Triangle> all;
  size_t kept = 0;
  for (const Case& c : cases) {
    const std::string ascii = Written(0, {c.triangle});
    const std::string binary = Written(1, {c.triangle});
    EXPECT_EQ(ascii != "solid Orvanite\nendsolid\n", c.kept) << c.what;
    // One 50-byte record after the 84-byte header makes 134.
    EXPECT_EQ(binary.size(), c.kept ? 134u : 84u) << c.what;
    if (c.kept) {
      // Every kept facet has a unit normal, even where single precision cannot normalise it.
      const StlFacet f = BinaryFacets(binary).at(0);
      const double length = std::sqrt(double(f.normal.x) * f.normal.x + double(f.normal.y) * f.normal.y +
                                       double(f.normal.z) * f.normal.z);
      EXPECT_NEAR(length, 1.0, 1e-6) << c.what;
    }
    all.push_back(c.triangle);
    kept += c.kept;
  }
  // The count at offset 80 is the number of facets written, not the number offered.
  const std::string binary = Written(1, all);
  // Five of the nine cases are kept, so the file has 84 + 250 = 334 bytes, while the DXF below
  // holds all nine faces.
  EXPECT_EQ(binary.size(), 84 + 50 * kept);
  EXPECT_EQ(CountAt80(binary), kept);
  // The DXF writer has no degenerate test.
  const std::string dxf = Written(2, all);
  size_t faces = 0;
  for (size_t at = dxf.find("3DFACE"); at != std::string::npos; at = dxf.find("3DFACE", at + 1)) ++faces;
  EXPECT_EQ(faces, cases.size());
}

TEST(FacetWriter, EzdxfReadsTheFacesWithTheirThirdCornerRepeated) {
  const std::string python = testing_support::PythonWithModule("ezdxf");
  if (python.empty()) GTEST_SKIP() << "ezdxf is not installed";
  const std::string path = testing_support::ScratchDirectory() + "/faces.dxf";
  // The second triangle's coordinates all differ in value, so a swapped axis or corner shows; 6.5
  // and 9.25 survive the three decimals exactly.
  ASSERT_TRUE(WriteThroughSink(2, path, {kUnit, {{1, 2, 3}, {4, 5, 6.5f}, {-7, 8, 9.25f}}}));
  const std::string script =
      "import sys, ezdxf\n"
      "doc = ezdxf.readfile(sys.argv[1])\n"
      "for e in doc.modelspace():\n"
      "    print(e.dxftype(), e.dxf.layer, *['%g,%g,%g' % tuple(v) for v in (e.dxf.vtx0, e.dxf.vtx1, e.dxf.vtx2, e.dxf.vtx3)])\n";
  // Error output is discarded, so a script that fails shows up as missing lines in the comparison.
  const std::string output = testing_support::RunCommand(python + " -c " + testing_support::ShellQuote(script) + " " +
                                                         testing_support::ShellQuote(path) + " 2>/dev/null");
  EXPECT_EQ(output,
            "3DFACE 1 0,0,0 1,0,0 0,1,0 0,1,0\n"
            "3DFACE 1 1,2,3 4,5,6.5 -7,8,9.25 -7,8,9.25\n");
}

TEST(FacetWriter, AFileThatCannotBeWrittenWholeFailsAndKeepsTheOldOne) {
  const std::string dir = testing_support::ScratchDirectory();
  // No file to open: the producer is told, and the writers write nowhere.
  EXPECT_FALSE(WriteThroughSink(1, dir + "/missing/out.stl", {kUnit}));
  EXPECT_EQ(g_facetFile, nullptr);
  // WriteThroughSink returned before reaching the writer, so these calls exercise it directly with
  // a null g_facetFile.
  g_binaryStlWriter.WriteFacet(0, 0, 0, 1, 0, 0, 0, 1, 0);
  g_binaryStlWriter.WriteTrailer();
  EXPECT_FALSE(CloseFacetFile());

  // A disk that fills up: the close says so and the earlier file stays whole.
  const std::string path = dir + "/mesh.stl";
  ASSERT_TRUE(WriteThroughSink(1, path, {kUnit}));
  const std::string before = ReadWholeFile(path);
  std::vector<Triangle> many;
  // In binary these make 84 + 50 * 2000 = 100084 bytes, far beyond the limit of 4000 set below.
  for (int i = 0; i < 2000; ++i) many.push_back({{0, 0, float(i)}, {1, 0, float(i)}, {0, 1, float(i)}});
  for (int format : {0, 1, 2}) {
    // The limit is lifted again before the file is read back. SIGXFSZ is ignored meanwhile, so an
    // oversized write fails instead of killing the test process.
    EXPECT_FALSE(WithFileSizeLimit(4000, [&] { return WriteThroughSink(format, path, many); })) << format;
    EXPECT_EQ(ReadWholeFile(path), before) << format;
  }
  // Anything but mesh.stl fails here, so another file this test puts in dir would have to be
  // allowed for.
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(entry.path().filename().string(), "mesh.stl") << "a temporary file is left";
}

}  // namespace
