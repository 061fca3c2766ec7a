// SLC slices to Meiko scan programs: golden files of the hatching cases, the hatch directions, the
// skins between full hatches, damaged headers, and shapely's view of where the cuts lie.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/shell.h"
#include "app/ui_strings.h"
#include "manufacturing/meiko_scan.h"
#include "manufacturing/slicing.h"
#include "support/peer_programs.h"
#include "support/test_paths.h"
#include "manufacturing/slc_support.h"

namespace {

using namespace slc_test;

std::string Scan(const std::vector<uint8_t>& slc, float h, int p, float t = 0.1f) {
  g_meikoScan.g = 1.0f / h;
  g_meikoScan.b = 0.04f * g_meikoScan.g;
  g_meikoScan.period = p;
  g_meikoScan.thickness = t;
  std::FILE* out = std::tmpfile();
  EXPECT_EQ(ConvertSlcBytesToScan(slc.data(), slc.size(), out), kScanDone);
  std::rewind(out);
  std::string text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
  std::fclose(out);
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    out.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "every line ends in CR LF";
  return out;
}

// The commands of each layer (from its G02 on).
std::vector<std::vector<std::string>> Layers(const std::vector<std::string>& lines) {
  std::vector<std::vector<std::string>> out;
  for (const std::string& l : lines) {
    if (l.rfind("G02", 0) == 0) out.emplace_back();
    if (!out.empty() && l != "EON") out.back().push_back(l);
  }
  return out;
}

// A stack of square layers (x0, y0, side) with a header of extents.
std::vector<uint8_t> Stack(const std::vector<std::vector<Square>>& layers, float t = 0.1f,
                           const std::string& extents = "-EXTENTS 0.0,10.0,0.0,10.0,0.0,1.0") {
  std::vector<uint8_t> f = SlcHead({t}, "-SLCVER 2.0 -UNIT MM -TYPE PART " + extents + " \r\n");
  for (size_t k = 0; k < layers.size(); ++k) PutLayer(f, static_cast<float>(k) * t, layers[k]);
  PutTermination(f, static_cast<float>(layers.size()) * t);
  return f;
}

// Compares with the stored program of the case; ORVANITE_WRITE_GOLDEN=1 stores it instead.
void ExpectGolden(const std::string& name, const std::string& text) {
  testing_support::ExpectGoldenFile("manufacturing/meiko/" + name + ".nc", text);
}

// Whether a layer (0-based index) begins with an outline: its first move then lies on a corner of the
// squares (at .3 or .8 mm), not on a hatch row (every 50 hundredths along y, along x when swapped).
bool HasOutline(const std::vector<std::string>& layer, size_t index) {
  int x = 0, y = 0, z = 0;
  if (layer.empty() || std::sscanf(layer[0].c_str(), "G02 %d %d %d", &x, &y, &z) != 3) return false;
  return (index % 2 == 0 ? y : x) % 50 != 0;
}

// Whether a layer holds hatch cuts beyond its outline (five cuts round one square).
bool HasHatch(const std::vector<std::string>& layer, bool outlined) {
  size_t moves = 0;
  for (const std::string& l : layer)
    if (l.rfind("G01", 0) == 0 || l.rfind("G03", 0) == 0) ++moves;
  return moves > (outlined ? 5u : 0u);
}

TEST(MeikoScan, OneLayerIsAFullHatchWithoutOutline) {
  const std::string text = Scan(Stack({{{1.3f, 1.3f, 7}}}), 0.5f, 4);
  const std::vector<std::string> lines = Lines(text);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], "BOX 1000 1000 100");
  EXPECT_EQ(lines[1], "HSL 100");
  EXPECT_EQ(lines[2].rfind("G02 ", 0), 0u);
  EXPECT_EQ(lines[lines.size() - 2], "M01");
  EXPECT_EQ(lines.back(), "EON");
  EXPECT_FALSE(HasOutline(Layers(lines)[0], 0));
  ExpectGolden("one_layer", text);
}

TEST(MeikoScan, PeriodsChooseFullHatchesOutlinesAndSkins) {
  std::vector<std::vector<Square>> seven(7, {{1.3f, 1.3f, 7}});
  const std::vector<std::vector<std::string>> p3 = Layers(Lines(Scan(Stack(seven), 0.5f, 3)));
  ASSERT_EQ(p3.size(), 7u);
  for (size_t k : {2, 5, 6}) EXPECT_FALSE(HasOutline(p3[k], k)) << k + 1;
  for (size_t k : {0, 1, 3, 4}) EXPECT_TRUE(HasOutline(p3[k], k)) << k + 1;
  // Layer 1 has nothing held below it: its whole shrunk section is skin.
  EXPECT_TRUE(HasHatch(p3[0], true));
  ExpectGolden("period_3_of_7", Scan(Stack(seven), 0.5f, 3));
  const std::vector<std::vector<std::string>> p1 = Layers(Lines(Scan(Stack(seven), 0.5f, 1)));
  for (size_t k = 0; k < p1.size(); ++k) EXPECT_FALSE(HasOutline(p1[k], k));

  std::vector<std::vector<Square>> block(20, {{1.3f, 1.3f, 7}});
  const std::vector<std::vector<std::string>> p10 = Layers(Lines(Scan(Stack(block, 0.1f, "-EXTENTS 0,10,0,10,0,2"), 0.5f, 10)));
  ASSERT_EQ(p10.size(), 20u);
  for (size_t k : {1, 2, 3, 4, 5, 6, 7, 11, 12, 13, 14, 15, 16, 17}) {
    EXPECT_TRUE(HasOutline(p10[k], k)) << k + 1;
    EXPECT_FALSE(HasHatch(p10[k], true)) << k + 1;
  }
}

TEST(MeikoScan, ConsecutiveLayersAreHatchedAcrossEachOther) {
  const std::vector<std::vector<std::string>> layers =
      Layers(Lines(Scan(Stack({{{1.3f, 1.3f, 7}}, {{1.3f, 1.3f, 7}}}), 0.5f, 1)));
  ASSERT_EQ(layers.size(), 2u);
  // Hatch rows lie every 50 hundredths: along y in layer 1 (y on the rows), along x in layer 2.
  for (int k = 0; k < 2; ++k)
    for (const std::string& l : layers[static_cast<size_t>(k)]) {
      int x = 0, y = 0;
      if (std::sscanf(l.c_str() + 3, "%d %d", &x, &y) != 2) continue;
      EXPECT_EQ((k == 0 ? y : x) % 50, 0) << k + 1 << ": " << l;
    }
}

TEST(MeikoScan, NarrowSpansLeaveSkinsButStayInFullHatches) {
  // 0.55 mm wide: one hatch interval of 0.5 plus less than twice 0.04.
  // 0.55 mm across the hatch rows of layer 1, 5 mm along them.
  const std::vector<std::vector<Square>> narrow = {{{1.25f, 1.3f, 0.55f, false, 5.0f}}, {{1.25f, 1.3f, 0.55f, false, 5.0f}}};
  std::vector<uint8_t> slc = Stack(narrow);
  const std::vector<std::vector<std::string>> skins = Layers(Lines(Scan(slc, 0.5f, 4)));
  ASSERT_EQ(skins.size(), 2u);
  EXPECT_TRUE(HasOutline(skins[0], 0));
  EXPECT_FALSE(HasHatch(skins[0], true));
  const std::vector<std::vector<std::string>> full = Layers(Lines(Scan(slc, 0.5f, 1)));
  ASSERT_EQ(full.size(), 2u);
  EXPECT_TRUE(HasHatch(full[0], false));
}

TEST(MeikoScan, EmptyFilesAndHeadersWithoutExtents) {
  std::vector<uint8_t> none = SlcHead({0.1f}, "-SLCVER 2.0 -EXTENTS 0,1,0,1,0,1 \r\n");
  PutTermination(none, 0.0f);
  EXPECT_EQ(Scan(none, 0.5f, 4), "BOX 100 100 100\r\nHSL 100\r\nEON\r\n");
  // Blanks in place of commas: the extents are not read, the file's own box stands in.
  const std::string text = Scan(Stack({{{1.3f, 1.3f, 7}}}, 0.1f, "-EXTENTS 0 10 0 10 0 1"), 0.5f, 4);
  EXPECT_EQ(text.rfind("BOX 700 700 0\r\n", 0), 0u) << text.substr(0, 40);
  ExpectGolden("no_extents", text);
}

// Damaged and foreign files end at the end of their bytes: a count that needs more bytes than are
// left ends the layers, so the program is that of the whole layers before it; without the Ctrl-Z that
// ends the header text there are no layers and no extents.
TEST(MeikoScan, DamagedFilesGiveTheProgramOfTheirWholeLayers) {
  const std::string text = "-SLCVER 2.0 -UNIT MM -TYPE PART -EXTENTS 0.0,10.0,0.0,10.0,0.0,1.0 \r\n";
  const std::vector<Square> square = {{1.3f, 1.3f, 7}};
  std::vector<uint8_t> whole = SlcHead({0.1f}, text);  // one whole layer, no termination record
  PutLayer(whole, 0.0f, square);
  const auto plus = [&](std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> out = whole;
    PutF32(out, 0.1f);  // the next layer's level
    for (uint32_t w : words) PutU32(out, w);
    return out;
  };
  std::vector<uint8_t> cutShort = whole;
  PutLayer(cutShort, 0.1f, square);
  cutShort.resize(cutShort.size() - 10);
  std::vector<uint8_t> noCtrlZ = whole;
  noCtrlZ.erase(noCtrlZ.begin() + static_cast<std::ptrdiff_t>(text.size()));
  std::vector<uint8_t> tableBeyondEnd = SlcHead({}, text);
  tableBeyondEnd.back() = 200;
  const std::string oneLayer = Scan(Stack({square}), 0.5f, 4);
  const std::string noLayer = "BOX 1000 1000 100\r\nHSL 100\r\nEON\r\n";
  const std::string nothing = "BOX 0 0 0\r\nHSL 100\r\nEON\r\n";
  ASSERT_NE(oneLayer.find("G01"), std::string::npos);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const std::string& program;
  };
  const Case cases[] = {
      {"boundary count beyond the end", plus({0x7fffffffu}), oneLayer},
      {"vertex count beyond the end", plus({1, 0x7fffffffu, 0}), oneLayer},
      {"vertex list cut short", cutShort, oneLayer},
      {"no termination record", whole, oneLayer},
      {"sampling table beyond the end", tableBeyondEnd, noLayer},
      {"no Ctrl-Z after the header text", noCtrlZ, nothing},
      {"header text alone without Ctrl-Z", std::vector<uint8_t>(text.begin(), text.end()), nothing},
      {"no bytes", {}, nothing},
  };
  for (const Case& k : cases) EXPECT_EQ(Scan(k.bytes, 0.5f, 4), k.program) << k.name;
}

TEST(MeikoScan, AGridTooLargeForMemoryIsReported) {
  LoadBuiltInUIStrings();
  RecordingShellHost& host = ResetRecordingShellHost();
  std::vector<uint8_t> huge = Stack({{{0, 0, 1}}}, 0.1f, "-EXTENTS 0,1e30,0,1,0,1");
  std::FILE* out = std::tmpfile();
  EXPECT_EQ(ConvertSlcBytesToScan(huge.data(), huge.size(), out), kScanTooLarge);
  std::fclose(out);
  EXPECT_EQ(host.messages, (std::vector<std::string>{"Not enough memory to perform operations!"}));
}

TEST(MeikoScan, MissingSliceFileWritesNothing) {
  const std::string out = TempFile("x.nc");
  EXPECT_EQ(RunSlcScan(TempFile("missing.slc"), out, 0.1f, 4, 1, 1, 1, 0, 0.1f, 0.0254f, 1, 1, 0, 1), kScanCannotOpen);
  EXPECT_FALSE(std::filesystem::exists(out));
  const std::vector<uint8_t> slc = Stack({{{1.3f, 1.3f, 7}}});
  const std::string in = TempFile("in.slc");
  std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(slc.data()), static_cast<std::streamsize>(slc.size()));
  EXPECT_EQ(RunSlcScan(in, TempFile("no/folder.nc"), 0.1f, 4, 1, 1, 1, 0, 0.1f, 0.0254f, 1, 1, 0, 1), kScanCannotWrite);
}

// Every cut of a full hatch lies inside the layer's polygon grown by one hatch interval.
TEST(MeikoScan, ShapelyFindsEveryFullHatchCutInsideTheLayer) {
  const std::string python = "/usr/bin/python3";
  if (testing_support::RunCommand(python + " -c 'import shapely' >/dev/null 2>&1 && echo yes") != "yes\n")
    GTEST_SKIP() << "python3-shapely is not installed";
  std::vector<SceneTriangle> band;
  AddRingBand(band, 2, 4, 0, 0.5f, 24);
  AddSolid(band);
  const std::string slc = TempFile("band.slc"), nc = TempFile("band.nc");
  ASSERT_EQ(SliceToSlcFile(slc, 0, 0.1f, 0.05f, 1, 1, 1, 1, 1, 0, 0, 0), 0);
  ASSERT_EQ(RunSlcScan(slc, nc, 0.1f, 1, 1, 1, 1, 0, 0.1f, 0.05f, 1, 1, 0, 1), kScanDone);
  const std::string script = TempFile("cuts.py");
  std::ofstream(script) << R"(import struct, sys
from shapely.geometry import Polygon, LineString
from shapely.ops import unary_union
data = open(sys.argv[1], 'rb').read()
head = data[:data.index(b'\x1a')].decode()
e = [float(v) for v in head.split('-EXTENTS')[1].replace(' ', '').split(',')]
p = data.index(b'\x1a') + 1 + 256
p += 1 + 16 * data[p]
layers = []
while True:
    z, count = struct.unpack_from('<fI', data, p); p += 8
    if count == 0xFFFFFFFF: break
    rings = []
    for b in range(count):
        nv, g = struct.unpack_from('<II', data, p); p += 8
        pts = struct.unpack_from('<%df' % (2 * nv), data, p); p += 8 * nv
        rings.append(Polygon([(pts[2*k] - e[0], pts[2*k+1] - e[2]) for k in range(nv)]))
    outer = [r for r in rings if r.exterior.is_ccw]
    holes = [r for r in rings if not r.exterior.is_ccw]
    layers.append(unary_union(outer).difference(unary_union(holes)).buffer(0.1))
layer = -1; pos = None; cuts = 0; bad = 0
for line in open(sys.argv[2], newline='').read().split('\r\n'):
    w = line.split()
    if not w: continue
    if w[0] == 'G02': layer += 1
    if w[0] in ('G01', 'G02', 'G03'):
        q = (int(w[1]) / 100.0, int(w[2]) / 100.0)
        if w[0] == 'G01':
            cuts += 1
            if not layers[layer].contains(LineString([pos, q])): bad += 1
        pos = q
print('layers', len(layers), 'cuts', cuts > 100, 'bad', bad)
)";
  const std::string report = testing_support::RunCommand(python + " " + script + " " + slc + " " + nc);
  EXPECT_EQ(report, "layers 5 cuts True bad 0\n");
}

}  // namespace
