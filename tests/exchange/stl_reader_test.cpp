// The STL reader: both encodings and their loose edges, the mesh it adds, the files of numpy-stl and
// admesh, and files whose counts, numbers or words are not to be trusted.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "app/shell.h"
#include "app/ui_strings.h"
#include "exchange/stl_reader.h"
#include "exchange/texture_frame.h"
#include "exchange_test_support.h"
#include "model/facet_object.h"
#include "model/model_test_support.h"
#include "support/peer_programs.h"
#include "tools/kit/tool_services.h"

namespace {

// A binary STL image: the header, the given count, then one record per triangle.
std::string BinaryStl(uint32_t count, const std::vector<Triangle>& triangles, const std::string& header = "") {
  // A longer header is cut and a shorter one padded with spaces, so the count starts at byte 80
  // whatever the caller passes.
  std::string bytes = header.substr(0, 80);
  bytes.resize(80, ' ');
  // The count goes out low byte first and is not checked against the number of triangles: a caller
  // can claim 5 and supply 2. A count of 3 becomes the bytes 03 00 00 00.
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>(count >> (8 * i));
  for (const Triangle& t : triangles) {
    bytes.append(12, '\x7f');  // a normal that the reader ignores
    for (const Vec3& v : {t.a, t.b, t.c}) {
      for (float f : {v.x, v.y, v.z}) {
        uint32_t bits;
        // Copying the bits and shifting them out gives little-endian floats on a host of either
        // byte order.
        std::memcpy(&bits, &f, 4);
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>(bits >> (8 * i));
      }
    }
    // These two bytes end the record, which is 12 + 36 + 2 = 50 bytes long, so a file of n
    // triangles takes 84 + 50n. They hold the attribute count 5 although no attribute bytes
    // follow; a reader that skipped 5 bytes for it would lose its place in the next record.
    bytes += "\x05";
    bytes += '\0';
  }
  return bytes;
}

// Corners are passed as text so that a test can write what no float prints as, such as "0x1p200 0
// 0" or "0 1 NaN(7)". The caller adds the solid and endsolid lines.
std::string AsciiFacet(const char* a, const char* b, const char* c) {
  return std::string("  facet normal 0 0 1\n    outer loop\n      vertex ") + a + "\n      vertex " + b +
         "\n      vertex " + c + "\n    endloop\n  endfacet\n";
}

const Triangle kFirst{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
// Shares the edge from (1, 0, 0) to (0, 1, 0) with kFirst, so the two weld to 4 points instead of
// 6. Like the other two constants, its coordinates are exact in a float, which lets tests compare
// with tolerance 0.
const Triangle kSecond{{1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const Triangle kThird{{2, 2, 2}, {3, 2, 2}, {2, 3, 2.5f}};

// Runs the reader against a live model. Tests judge a read by three things: the return value, the
// objects then found in the global list, and the messages recorded by the host.
class StlReaderTest : public ModelInViewTest<> {
 protected:
  void SetUp() override {
    StartModelTest();
    ShowModel();
    // Taken last, once the model is shown, because some tests expect an empty message list without
    // clearing it first.
    host = &ResetRecordingShellHost();
  }
  void TearDown() override {
    CloseModel();
    FinishModelTest();
  }

  int Objects() const {
    int n = 0;
    // An object with a negative state can be in the list and is not counted, so an undone import
    // counts as gone whether it was unlinked or just marked.
    for (CSceneObject* o = g_objectListHead; o; o = o->next) n += o->state >= 0;
    return n;
  }
  CFacetObject* LastMesh() const {
    CFacetObject* last = nullptr;
    // The result is overwritten at each step, so it describes the last object in the list and
    // nothing earlier: if that object is not a mesh, the result is null even when a mesh precedes
    // it. Callers first check that a read succeeded, then use the pointer without a null test.
    for (CSceneObject* o = g_objectListHead; o; o = o->next) last = dynamic_cast<CFacetObject*>(o);
    return last;
  }
  // The triangles of the mesh, corners looked up through the welded numbers.
  static std::vector<Triangle> Triangles(const CFacetObject& mesh) {
    std::vector<Triangle> out;
    for (int32_t f = 0; f < mesh.faceCount; ++f) {
      EXPECT_EQ(mesh.faceSizes[f], 3);
      // The fixed stride relies on the size checked above: with three corners a face, face 2
      // starts at index 6.
      const int32_t* c = mesh.faceIndices + 3 * f;
      for (int k = 0; k < 3; ++k) EXPECT_TRUE(c[k] >= 0 && c[k] < mesh.pointCount());
      out.push_back({mesh.points[c[0]], mesh.points[c[1]], mesh.points[c[2]]});
    }
    return out;
  }
  static void ExpectTriangles(const std::vector<Triangle>& got, const std::vector<Triangle>& want, float tolerance,
                              const std::string& what) {
    // Order counts here: facet i and its corner k must match the same places in the wanted list. A
    // different size ends this helper but not the test that called it, since ASSERT returns from
    // the current function alone.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
      const Vec3 g[3] = {got[i].a, got[i].b, got[i].c}, w[3] = {want[i].a, want[i].b, want[i].c};
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(g[k].x, w[k].x, tolerance) << what << " facet " << i << " corner " << k;
        EXPECT_NEAR(g[k].y, w[k].y, tolerance) << what << " facet " << i << " corner " << k;
        EXPECT_NEAR(g[k].z, w[k].z, tolerance) << what << " facet " << i << " corner " << k;
      }
    }
  }

  // Points at the host that SetUp was given by reference; the fixture does not delete it.
  RecordingShellHost* host = nullptr;
};

TEST_F(StlReaderTest, ReadsBothEncodingsAndTheirLooseEdges) {
  struct Case {
    const char* what;
    std::string bytes;
    bool added;  // else nothing is added and "Invalid file format!" is shown
    std::vector<Triangle> triangles;
  };
  // What the files that add a mesh say they left out: the loops whose vertex lines cannot be read.
  const std::vector<std::string> oneLeftOut = {"1 facet could not be read and was left out."};
  // The keys must repeat the case names letter for letter. A case that adds a mesh and is not
  // found here is expected to show no message, so renaming a case in one place makes it fail.
  const std::map<std::string, std::vector<std::string>> told = {
      {"ascii loop of two vertices between two facets", oneLeftOut}, {"ascii unreadable number", oneLeftOut}};
  const std::string three = BinaryStl(3, {kFirst, kSecond, kThird});
  std::string solidHeader = "solid but binary \x80";
  std::string random(700, '\0');
  // Plain arithmetic gives the same bytes in each run. The product is formed before the shift, and
  // the cast keeps the low 8 bits: for i = 0, 13 * 2654435761 shifted right by 11 is 16849445,
  // whose low byte is 37.
  for (size_t i = 0; i < random.size(); ++i) random[i] = static_cast<char>((i * 7919u + 13u) * 2654435761u >> 11);
  // Missing data refuses the whole file, while surplus data does not: 212 of the 234 bytes of
  // three facets add nothing, yet "xyz" after a complete facet is ignored. Text without its
  // endsolid is refused even after a whole facet. In the unreadable number case the first loop has
  // four vertex words and is left out; the second reads 1 and 2, meets "vertex" instead of a third
  // number, and so gives (1, 2, 0).
  const std::vector<Case> cases = {
      {"binary, three facets", three, true, {kFirst, kSecond, kThird}},
      {"binary header starting with solid", BinaryStl(1, {kFirst}, solidHeader), true, {kFirst}},
      {"binary header starting with solid, no byte of 0x80", BinaryStl(1, {kThird}, "solid x"), true, {kThird}},
      {"binary with bytes after its facets", BinaryStl(1, {kFirst}, "\x80") + "xyz", true, {kFirst}},
      {"binary cut in its third facet", three.substr(0, 84 + 100 + 28), false, {}},
      {"binary claiming 5 and holding 2", BinaryStl(5, {kFirst, kSecond}), false, {}},
      {"binary count 0", BinaryStl(0, {kFirst}), false, {}},
      {"random bytes", random, false, {}},
      {"ascii", "solid x\n" + AsciiFacet("0 0 0", "1 0 0", "0 1 0") + "endsolid x\n", true, {kFirst}},
      {"ascii with an accented name among its first 128 bytes",
       "solid B\xC3\xA4gue\n" + AsciiFacet("0 0 0", "1 0 0", "0 1 0") + "endsolid\n", true, {kFirst}},
      {"ascii with only solid and endsolid", "solid empty\nendsolid empty\n", false, {}},
      {"ascii cut short after a facet", "solid x\n" + AsciiFacet("0 0 0", "1 0 0", "0 1 0") + "endso", false, {}},
      {"ascii cut short inside a facet", "solid x\n" + AsciiFacet("0 0 0", "1 0 0", "0 1 0").substr(0, 50), false, {}},
      {"ascii loop of two vertices between two facets",
       "solid\n" + AsciiFacet("0 0 0", "1 0 0", "0 1 0") +
           "facet normal 0 0 1 outer loop vertex 5 5 5 vertex 6 6 6 endloop endfacet\n" +
           AsciiFacet("1 0 0", "1 1 0", "0 1 0") + "endsolid\n",
       true, {kFirst, kSecond}},
      {"ascii keywords in any case, exponents, CR LF",
       "SOLID X\r\nFACET NORMAL 0 0 1\r\nOUTER LOOP\r\nVertex 2e0 0.2e1 20e-1\r\nVERTEX 3 2 2\r\nvErTeX 2 3 "
       "2.5\r\nENDLOOP\r\nENDFACET\r\nENDSOLID\r\n",
       true, {kThird}},
      {"ascii 7e0", "solid\nouter loop vertex 7e0 0 0 vertex 0 7 0 vertex 0 0 7 endloop\nendsolid\n", true,
       {{{7, 0, 0}, {0, 7, 0}, {0, 0, 7}}}},
      {"ascii words after endsolid are never read",
       "solid\n" + AsciiFacet("0 0 0", "1 0 0", "0 1 0") + "endsolid\n" + AsciiFacet("1 0 0", "1 1 0", "0 1 0"), true,
       {kFirst}},
      // A number that cannot be read stays 0, and so do the ones after it; its word is read next.
      {"ascii unreadable number",
       "solid\nouter loop vertex 1 x 5 vertex 1 0 0 vertex 0 1 0 vertex 9 9 9 endloop\n"
       "outer loop vertex 1 2\nvertex 1 0 0 vertex 0 1 0 endloop\nendsolid\n",
       true, {{{1, 2, 0}, {1, 0, 0}, {0, 1, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one model and their meshes pile up, so each is measured against the count
    // just before it.
    const int before = Objects();
    // Without this, the message of a refused case would still be there when the next one is
    // checked.
    host->messages.clear();
    EXPECT_EQ(ReadStlBytes(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), c.added ? 1 : 0);
    ASSERT_EQ(Objects(), before + (c.added ? 1 : 0));
    if (c.added) {
      ExpectTriangles(Triangles(*LastMesh()), c.triangles, 0, c.what);
      EXPECT_EQ(host->messages, told.count(c.what) ? told.at(c.what) : std::vector<std::string>());
    } else {
      // Compares the whole list, so a second message would fail the case as well as a wrong one.
      EXPECT_EQ(host->messages, std::vector<std::string>{GetUIString(10016)});
    }
  }
}

TEST_F(StlReaderTest, TheMeshIsSmoothWeldedPickedAndMappedToTheCornersAsRead) {
  // A layer other than 0 shows that the mesh takes the current layer and not a default. The
  // variable is global, so the test puts it back to 0 at its end.
  g_currentLayer = 3;
  // The last corner lies 0.00005 beyond x = 10 and is welded to it; the texture frame still spans it.
  const Triangle beyond{{10.00005f, 0, 0}, {10, 4, 0}, {0, 4, 0}};
  const std::string bytes = BinaryStl(3, {{{0, 0, 0}, {10, 0, 0}, {0, 4, 0}}, {{10, 0, 0}, {10, 4, 0}, {0, 4, 0}}, beyond});
  ASSERT_EQ(ReadStlBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 1);
  CFacetObject* mesh = LastMesh();
  EXPECT_EQ(mesh->faceCount, 3);
  // Nine corners were read; each corner of the third triangle falls on one of the second.
  EXPECT_EQ(mesh->pointCount(), 4);  // two triangles sharing an edge, and the third on their corners
  EXPECT_EQ(mesh->flatShaded, 0);
  EXPECT_EQ(mesh->state, kStatePicked);
  EXPECT_EQ(mesh->layer, 3);
  EXPECT_STREQ(mesh->materialName, "Gold");
  EXPECT_EQ(mesh->mappingType, kMappingPlanar);
  // Entries 0 and 5 hold half the extent in x and y, entries 12 and 13 the centre. With x from 0
  // to 10.00005 both x values are 5.000025; a frame fitted after welding would give 5, which is
  // outside the tolerance of EXPECT_FLOAT_EQ.
  EXPECT_FLOAT_EQ(mesh->mappingFrame[0], 10.00005f / 2);
  EXPECT_FLOAT_EQ(mesh->mappingFrame[5], 2);
  EXPECT_FLOAT_EQ(mesh->mappingFrame[12], 10.00005f / 2);
  EXPECT_FLOAT_EQ(mesh->mappingFrame[13], 2);
  g_currentLayer = 0;
}

TEST_F(StlReaderTest, ImportIsOneUndoStepAndAMissingFileChangesNothing) {
  const std::string dir = testing_support::ScratchDirectory();
  const std::string path = dir + "/two.stl";
  WriteWholeFile(path, BinaryStl(2, {kFirst, kSecond}));
  ReturnToPickTool();  // what the Import command's handler does first
  ASSERT_EQ(ReadStlFile(path), 1);
  EXPECT_EQ(Objects(), 1);
  EXPECT_EQ(LastMesh()->pointCount(), 4);
  // A single Undo must take the whole import back, although it brought in both points and faces.
  model.Undo();
  EXPECT_EQ(Objects(), 0);

  // A path that cannot be read returns 0 in silence, unlike a file with bad contents, which also
  // returns 0 but shows a message.
  EXPECT_EQ(ReadStlFile(dir + "/missing.stl"), 0);
  EXPECT_EQ(ReadStlFile(dir), 0);  // a folder
  EXPECT_EQ(Objects(), 0);
  EXPECT_TRUE(host->messages.empty());
}

TEST_F(StlReaderTest, ReadsWhatNumpyStlAndAdmeshWrite) {
  const std::string python = testing_support::PythonWithModule("stl");
  const std::string dir = testing_support::ScratchDirectory();
  // The fourth triangle adds negative and fractional values. 0.001 has no exact float and the
  // peers print decimals in their ASCII files, hence the tolerance of 1e-5 below.
  const std::vector<Triangle> want = {kFirst, kSecond, kThird, {{-1.5f, 2.25f, 1e-3f}, {4, -5, 6}, {7.125f, 8, -9}}};
  int peers = 0;
  if (!python.empty()) {
    const std::string script =
        "import sys, numpy\n"
        "from stl import mesh, Mode\n"
        "v = numpy.array([[[0,0,0],[1,0,0],[0,1,0]], [[1,0,0],[1,1,0],[0,1,0]], [[2,2,2],[3,2,2],[2,3,2.5]],\n"
        "                 [[-1.5,2.25,1e-3],[4,-5,6],[7.125,8,-9]]])\n"
        "m = mesh.Mesh(numpy.zeros(4, dtype=mesh.Mesh.dtype))\n"
        "m.vectors[:] = v\n"
        "m.save(sys.argv[1] + '/numpy-binary.stl', mode=Mode.BINARY)\n"
        "m.save(sys.argv[1] + '/numpy-ascii.stl', mode=Mode.ASCII)\n";
    // The command's own result is not looked at and its errors are discarded; if the script fails,
    // the reads below find no file and fail instead.
    testing_support::RunCommand(python + " -c " + testing_support::ShellQuote(script) + " " +
                                testing_support::ShellQuote(dir) + " 2>/dev/null");
    for (const char* name : {"numpy-binary.stl", "numpy-ascii.stl"}) {
      ASSERT_EQ(ReadStlFile(dir + "/" + name), 1) << name;
      ExpectTriangles(Triangles(*LastMesh()), want, 1e-5f, name);
    }
    ++peers;
  }
  if (testing_support::ProgramExists("admesh")) {
    WriteWholeFile(dir + "/ours.stl", BinaryStl(4, want));
    // The option -c keeps admesh from checking and repairing the mesh, so the facets should come
    // back in the order they were given.
    testing_support::RunCommand("admesh -c --write-ascii-stl=" + testing_support::ShellQuote(dir + "/admesh-ascii.stl") +
                                " --write-binary-stl=" + testing_support::ShellQuote(dir + "/admesh-binary.stl") + " " +
                                testing_support::ShellQuote(dir + "/ours.stl") + " >/dev/null 2>&1");
    for (const char* name : {"admesh-binary.stl", "admesh-ascii.stl"}) {
      ASSERT_EQ(ReadStlFile(dir + "/" + name), 1) << name;
      ExpectTriangles(Triangles(*LastMesh()), want, 1e-5f, name);
    }
    ++peers;
  }
  // One peer is enough for the test to count; it is skipped when neither ran.
  if (peers == 0) GTEST_SKIP() << "neither numpy-stl nor admesh is installed";
}

// numpy-stl's binary cube has no byte of 0x80 among its first 128 (zero normals, coordinates 0 and
// 10), and its ASCII ring has a UTF-8 name there: each is read in its own encoding all the same.
TEST_F(StlReaderTest, ReadsNumpyStlFilesWhoseFirstBytesLookLikeTheOtherEncoding) {
  const std::string python = testing_support::PythonWithModule("stl");
  if (python.empty()) GTEST_SKIP() << "numpy-stl is not installed";
  const std::string dir = testing_support::ScratchDirectory();
  const std::string script =
      "import sys, math, numpy\n"
      "from stl import mesh, Mode\n"
      "def save(triangles, path, mode, name):\n"
      "    m = mesh.Mesh(numpy.zeros(len(triangles), dtype=mesh.Mesh.dtype))\n"
      "    m.vectors[:] = numpy.array(triangles)\n"
      "    with open(path, 'wb') as fh:\n"
      "        m.save(name, fh=fh, mode=mode, update_normals=False)\n"
      "c = [[x, y, z] for x in (0, 10) for y in (0, 10) for z in (0, 10)]\n"
      "quads = [(0,1,3,2), (4,6,7,5), (0,4,5,1), (2,3,7,6), (0,2,6,4), (1,5,7,3)]\n"
      "cube = [t for a, b, d, e in quads for t in ([c[a], c[b], c[d]], [c[a], c[d], c[e]])]\n"
      "save(cube, sys.argv[1] + '/cube.stl', Mode.BINARY, 'cube')\n"
      "def p(i, j):\n"
      "    u, v = 2 * math.pi * i / 38, 2 * math.pi * j / 20\n"
      "    return [(9 + 1.5 * math.cos(v)) * math.cos(u), (9 + 1.5 * math.cos(v)) * math.sin(u), 1.5 * math.sin(v)]\n"
      "ring = [t for i in range(38) for j in range(20)\n"
      "        for t in ([p(i, j), p(i + 1, j), p(i + 1, j + 1)], [p(i, j), p(i + 1, j + 1), p(i, j + 1)])]\n"
      "save(ring, sys.argv[1] + '/ring.stl', Mode.ASCII, 'Bague_\u00e9t\u00e9'.encode('utf-8'))\n";
  testing_support::RunCommand(python + " -c " + testing_support::ShellQuote(script) + " " +
                              testing_support::ShellQuote(dir) + " 2>/dev/null");
  const std::string cube = ReadWholeFile(dir + "/cube.stl");
  // The size confirms 12 facets in binary form: 84 + 12 * 50 = 684.
  ASSERT_EQ(cube.size(), 684u);
  for (size_t i = 0; i < 128; ++i) ASSERT_LT(static_cast<uint8_t>(cube[i]), 0x80) << i;
  // Together with the loop above, this proves that the peer's files really have the misleading
  // first bytes; otherwise the reads below would pass without testing anything. The name takes 11
  // bytes, as each accented letter is two bytes in UTF-8.
  ASSERT_EQ(ReadWholeFile(dir + "/ring.stl").substr(0, 18), "solid Bague_\xC3\xA9t\xC3\xA9\n");

  ASSERT_EQ(ReadStlFile(dir + "/cube.stl"), 1);
  EXPECT_EQ(LastMesh()->faceCount, 12);
  EXPECT_EQ(LastMesh()->pointCount(), 8);
  for (const Vec3& p : LastMesh()->points)
    for (float v : {p.x, p.y, p.z}) EXPECT_TRUE(v == 0 || v == 10) << v;
  ASSERT_EQ(ReadStlFile(dir + "/ring.stl"), 1);
  EXPECT_EQ(LastMesh()->faceCount, 1520);
  // The ring has 38 * 20 places with two triangles each, 1520 in all. Its seams are computed at
  // full turns, where sine and cosine differ slightly from those at 0, so reaching 760 points
  // depends on welding.
  EXPECT_EQ(LastMesh()->pointCount(), 760);
  // A point of the ring has coordinates that sum to less than 16.4 in absolute value, so 30 leaves
  // room while catching floats assembled from the wrong bytes.
  for (const Vec3& p : LastMesh()->points) EXPECT_LT(std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z), 30) << p.x;
  EXPECT_EQ(Objects(), 2);
  EXPECT_TRUE(host->messages.empty());
}

// Read from disk, a file cut short shows the reader's message and adds nothing.
TEST_F(StlReaderTest, AFileCutShortOnDiskAddsNothingAndSaysSo) {
  const std::string dir = testing_support::ScratchDirectory();
  const std::string ascii = "solid x\n" + AsciiFacet("0 0 0", "1 0 0", "0 1 0") + AsciiFacet("1 0 0", "1 1 0", "0 1 0") +
                            "endsolid x\n";
  const std::string binary = BinaryStl(3, {kFirst, kSecond, kThird});
  for (const std::string& whole : {ascii, binary}) {
    const std::string path = dir + "/cut.stl";
    WriteWholeFile(path, whole);
    const int before = Objects();
    // The whole file is read first, which shows that the refusal below comes from the cut alone.
    // This mesh is the one extra object counted afterwards.
    ASSERT_EQ(ReadStlFile(path), 1);
    // Losing 60 bytes leaves the binary file 174 of its 234, so its second record is incomplete
    // while it still claims three. The text loses its endsolid line and ends inside the second
    // facet.
    WriteWholeFile(path, whole.substr(0, whole.size() - 60));
    host->messages.clear();
    EXPECT_EQ(ReadStlFile(path), 0);
    EXPECT_EQ(Objects(), before + 1);
    EXPECT_EQ(host->messages, std::vector<std::string>{GetUIString(10016)});
  }
}

TEST_F(StlReaderTest, TheClaimedCountAllocatesOnlyWhatTheFileCanHold) {
  // 100 bytes that claim 4,000,000,000 facets: the file cannot hold them, nothing is allocated.
  std::string bytes = BinaryStl(4000000000u, {kThird}).substr(0, 100);
  // The claimed facets would need 200,000,000,084 bytes, a size that does not fit in 32 bits; a
  // product that wrapped there could come out small enough to pass.
  ASSERT_EQ(ReadStlBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
  EXPECT_EQ(Objects(), 0);
  ASSERT_EQ(host->messages.size(), 1u);
  EXPECT_EQ(host->messages[0], GetUIString(10016));
  host->messages.clear();

  // A file (sparse) holding more facets than a mesh can: nothing is added and the user is told.
  const std::string path = testing_support::ScratchDirectory() + "/huge.stl";
  // Three corners for each of 720,000,000 facets make 2,160,000,000, more than the 2,147,483,647
  // an int32_t can hold, and the mesh numbers its faces and corners with that type.
  WriteWholeFile(path, BinaryStl(720000000u, {kFirst}));
  const int fd = open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  // Growing the file leaves a hole that reads as zeros and takes next to no disk space. The 64-bit
  // constant keeps the product, 36,000,000,000, from overflowing an int.
  const bool grown = ftruncate(fd, 84 + 50 * int64_t{720000000}) == 0;
  close(fd);
  if (!grown) GTEST_SKIP() << "no sparse file of 36 GB here";
  EXPECT_EQ(ReadStlFile(path), 0);
  unlink(path.c_str());
  EXPECT_EQ(Objects(), 0);
  ASSERT_EQ(host->messages.size(), 1u);
  // The length agrees with the count here, so the message is a different one from that for an
  // invalid format.
  EXPECT_EQ(host->messages[0], GetUIString(10014));
}

TEST_F(StlReaderTest, FacetsWithCornersThatAreNotFiniteAreDropped) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The bad values sit in different corners and coordinates, and good facets stand on both sides,
  // so the reader has to drop two records and still stay in step for the last.
  const std::string binary = BinaryStl(4, {kFirst, {{0, nan, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 0}, {1, 0, -inf}, {0, 1, 0}}, kSecond});
  ASSERT_EQ(ReadStlBytes(reinterpret_cast<const uint8_t*>(binary.data()), binary.size()), 1);
  ExpectTriangles(Triangles(*LastMesh()), {kFirst, kSecond}, 0, "binary");
  // Five of the seven facets go. 0x1p200 is an ordinary double but too large for a float, so it
  // counts as not finite; 0x1p0 is hexadecimal for 1, and its facet is kept as kSecond.
  const std::string ascii = "solid\n" + AsciiFacet("0 0 0", "1 0 0", "0 1 0") + AsciiFacet("nan 0 0", "1 0 0", "0 1 0") +
                            AsciiFacet("0 0 0", "1 inf 0", "0 1 0") + AsciiFacet("0 0 0", "1 0 0", "0 -Infinity 0") +
                            AsciiFacet("0x1p200 0 0", "1 0 0", "0 1 0") + AsciiFacet("0 0 0", "1 0 0", "0 1 NaN(7)") +
                            AsciiFacet("1 0 0", "0x1p0 1 0", "0 1 0") + "endsolid\n";
  ASSERT_EQ(ReadStlBytes(reinterpret_cast<const uint8_t*>(ascii.data()), ascii.size()), 1);
  ExpectTriangles(Triangles(*LastMesh()), {kFirst, kSecond}, 0, "ascii");
  for (CSceneObject* o = g_objectListHead; o; o = o->next) {
    Vec3 min, max;
    o->GetBoundingBox(min, max, kIdentityMatrix);
    // One test covers six values, because a sum that includes an infinity or a NaN is itself never
    // finite.
    EXPECT_TRUE(std::isfinite(min.x + min.y + min.z + max.x + max.y + max.z));
  }
}

TEST_F(StlReaderTest, AWordLongerThanTheBufferIsSkippedWhole) {
  // Cut into pieces of 79 characters, the long word's tail would read as "endsolid" and end the file.
  const std::string ascii = "solid\n" + std::string(79, 'x') + "endsolid\n" + AsciiFacet("0 0 0", "1 0 0", "0 1 0") +
                            "outer " + std::string(200, 'y') + "loop vertex 5 5 5\n" + AsciiFacet("1 0 0", "1 1 0", "0 1 0") +
                            "endsolid\n";
  ASSERT_EQ(ReadStlBytes(reinterpret_cast<const uint8_t*>(ascii.data()), ascii.size()), 1);
  // Both long words must vanish whole. The second one swallows its "loop", so the "outer" before
  // it opens nothing and the vertex 5 5 5 belongs to no facet.
  ExpectTriangles(Triangles(*LastMesh()), {kFirst, kSecond}, 0, "long words");
}

TEST(FitTextureFrame, SpansTheObjectsXYExtent) {
  CFacetObject mesh;
  const Vec3 points[3] = {{0, -2, 7}, {10, 2, -1}, {4, 0, 3}};
  mesh.SetPoints(3, points);
  // Only x and y count: x runs from 0 to 10, giving half extent 5 and centre 5, and y from -2 to
  // 2, giving 2 and 0. The z values from -1 to 7 leave their entries as in the identity.
  FitTextureFrame(&mesh);
  EXPECT_EQ(mesh.mappingType, kMappingPlanar);
  Matrix4 want = kIdentityMatrix;
  want[0] = 5;
  want[5] = 2;
  want[12] = 5;
  want[13] = 0;
  for (int k = 0; k < 16; ++k) EXPECT_EQ(mesh.mappingFrame[k], want[k]) << k;
  // Without points there is no extent: the identity frame stays.
  CFacetObject empty;
  FitTextureFrame(&empty);
  EXPECT_EQ(empty.mappingType, kMappingPlanar);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(empty.mappingFrame[k], kIdentityMatrix[k]) << k;
}

}  // namespace
