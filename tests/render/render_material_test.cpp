// Material files, render materials built from them, and the per-pixel shading.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/settings.h"
#include "model/record_stream.h"
#include "render/render_material.h"
#include "render/render_scene.h"
#include "app/progress.h"
#include "view/background_image.h"
#include "support/test_paths.h"
#include "view/bmp_file.h"

namespace {

namespace fs = std::filesystem;

// Three groups of tests follow a material from its bytes to a pixel. The record tests send this
// sample, or damaged copies of its bytes, through Encode and Decode, which swap a memory stream in
// as the current stream. The folder tests write real material and texture files and check what the
// render materials take from them under the current g_spanShadingMode, which must be set before a
// material is made. The shading tests call the lighting, mapping and pixel functions directly with
// values that can be worked out by hand.
MaterialRecord SampleRecord() {
  MaterialRecord r;
  // All eleven values differ, so two fields swapped in writing or reading cannot go unnoticed.
  const int32_t values[11] = {1, 2, 3, 200, 150, 50, 250, 240, 230, 80, 10};
  int32_t* fields[11] = {&r.ambient[0],  &r.ambient[1],  &r.ambient[2],  &r.diffuse[0], &r.diffuse[1], &r.diffuse[2],
                         &r.specular[0], &r.specular[1], &r.specular[2], &r.shininess,  &r.transparency};
  for (int k = 0; k < 11; ++k) *fields[k] = values[k];
  r.textureMap = "wood";
  r.bumpMap = "";
  r.reflectionMap = "sub\\studio";
  r.shininessMap = "caf\xc3\xa9";  // one Latin-1 byte on file
  return r;
}

// The record functions work on whichever stream is current, so the previous one is put back before
// the local stream is destroyed.
std::vector<uint8_t> Encode(const MaterialRecord& record) {
  MemoryRecordStream stream;
  RecordStream* previous = SetCurrentStream(&stream);
  WriteMaterialRecord(record);
  SetCurrentStream(previous);
  return stream.Bytes();
}

// Passes on the reader's result: the tests expect 1 for a good record and -1 for a refused one.
int Decode(const std::vector<uint8_t>& bytes, MaterialRecord& record) {
  MemoryRecordStream stream(bytes);
  RecordStream* previous = SetCurrentStream(&stream);
  const int result = ReadMaterialRecord(record);
  SetCurrentStream(previous);
  return result;
}

bool SameRecord(const MaterialRecord& a, const MaterialRecord& b) {
  for (int c = 0; c < 3; ++c)
    if (a.ambient[c] != b.ambient[c] || a.diffuse[c] != b.diffuse[c] || a.specular[c] != b.specular[c]) return false;
  return a.shininess == b.shininess && a.transparency == b.transparency && a.textureMap == b.textureMap &&
         a.bumpMap == b.bumpMap && a.reflectionMap == b.reflectionMap && a.shininessMap == b.shininessMap;
}

// ASSERT_GE returns from the function on failure, which is why this helper returns void.
void PutI32(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
  // Also keeps g++ 12 at -O3 from warning falsely (stringop-overflow) of a write past an empty vector.
  ASSERT_GE(bytes.size(), at + 4);
  // The low byte goes first: 1000000 is stored as 40 42 0F 00 in hex. The unsigned cast makes the
  // shift plain for negative values too.
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

// Points the material directory setting at a scratch folder with a TxtrMap subfolder, so a test
// decides which files can be found.
class MaterialFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetBackgroundImage();
    SetProgressCancelAtStep(0);
    folder = testing_support::ScratchDirectory() + "/materials";
    fs::create_directories(folder + "/TxtrMap");
    g_settings.DirMaterial = folder;
  }
  void TearDown() override {
    ResetRenderMaterialState();
    ResetBackgroundImage();
    SetProgressCancelAtStep(0);
  }
  // Writes a 2 x 2 bitmap of one colour; the parameters follow the blue, green, red order of the
  // bytes in memory.
  void WriteTexture(const std::string& path, uint8_t blue, uint8_t green, uint8_t red) {
    Image24 image;
    image.width = 2;
    image.height = 2;
    image.rowBytes = Image24RowBytes(2);
    std::vector<uint8_t> pixels(static_cast<size_t>(image.rowBytes) * 2, 0);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) {
        uint8_t* p = &pixels[static_cast<size_t>(y * image.rowBytes + x * 3)];
        p[0] = blue;
        p[1] = green;
        p[2] = red;
      }
    // The image only borrows the pixels, so the vector has to live until the file is written.
    image.pixels = pixels.data();
    ASSERT_TRUE(WriteBmpFile(path, image));
  }
  std::string folder;
};

// The layout being pinned down is 16 bytes of magic, eleven 4-byte values up to offset 60, then
// four names, each behind a 4-byte length.
TEST(MaterialFile, WrittenRecordReadsBackIdenticalWithTheFileLayout) {
  const MaterialRecord record = SampleRecord();
  const std::vector<uint8_t> bytes = Encode(record);
  ASSERT_GE(bytes.size(), 60u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 16), "QUILLERNMATL0100");
  EXPECT_EQ(bytes[16 + 3 * 4], 200);                    // diffuse red, the fourth value
  EXPECT_EQ(bytes[60], 4);                              // texture name length
  EXPECT_EQ(std::string(bytes.begin() + 64, bytes.begin() + 68), "wood");
  // The terms are the four names with their lengths: 4 + 4, 4 + 0, 4 + 10 and 4 + 4. The last name
  // has five bytes in memory, as its accented letter takes two in UTF-8.
  EXPECT_EQ(bytes.size(), 60u + 8 + 4 + 14 + 8);        // shininess map "caf\xe9" is 4 bytes
  EXPECT_EQ(bytes.back(), 0xE9);
  MaterialRecord read;
  // A value the sample does not hold shows that the reader really replaces the field.
  read.shininess = -5;
  ASSERT_EQ(Decode(bytes, read), 1);
  EXPECT_TRUE(SameRecord(read, record));

  const std::string path = testing_support::ScratchDirectory() + "/round.mtl";
  ASSERT_TRUE(WriteMaterialFile(path, record));
  MaterialRecord fromFile;
  ASSERT_TRUE(ReadMaterialFile(path, fromFile));
  EXPECT_TRUE(SameRecord(fromFile, record));
}

// A reader that filled the record as it went would fail here, most clearly in the last-name case,
// where everything before the cut is valid.
TEST(MaterialFile, DamagedRecordsAreRefusedAndLeaveTheRecordAlone) {
  const std::vector<uint8_t> good = Encode(SampleRecord());
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> magic = good;
  magic[0] = 'X';
  // Forty bytes are the magic and six of the eleven values.
  std::vector<uint8_t> cutInValues(good.begin(), good.begin() + 40);
  // The last name still claims 4 bytes, but only 2 are left.
  std::vector<uint8_t> cutInName(good.begin(), good.end() - 2);
  std::vector<uint8_t> lengthPastEnd = good;
  PutI32(lengthPastEnd, 60, 1000000);
  const Case cases[] = {{"other magic", magic},
                        {"empty", {}},
                        {"cut in the values", cutInValues},
                        {"cut in the last name", cutInName},
                        {"name length past the end", lengthPastEnd}};
  for (const Case& c : cases) {
    MaterialRecord record;
    record.shininess = 42;
    record.textureMap = "kept";
    EXPECT_EQ(Decode(c.bytes, record), -1) << c.what;
    EXPECT_EQ(record.shininess, 42) << c.what;
    EXPECT_EQ(record.textureMap, "kept") << c.what;
  }
}

TEST(MaterialFile, LongNamesKeepTheirFirst255BytesBothWays) {
  MaterialRecord record;
  record.textureMap = std::string(300, 'a');
  const std::vector<uint8_t> bytes = Encode(record);
  // The stored length has to match the shortened name; the low byte of an uncut 300 would be 44.
  EXPECT_EQ(bytes[60], 255);
  // A longer name on file (written by another program) is read as its first 255 bytes.
  std::vector<uint8_t> longer(bytes.begin(), bytes.begin() + 60);
  // Makes room for the length, since PutI32 refuses to write past the end.
  longer.resize(64);
  PutI32(longer, 60, 400);
  longer.insert(longer.end(), 400, 'b');
  // Three empty names end the record. They are found only if the reader skips all 400 bytes of the
  // long name, not just the 255 it keeps; otherwise the next length would be read out of the b's.
  for (int k = 0; k < 3; ++k) longer.insert(longer.end(), 4, 0);
  MaterialRecord read;
  ASSERT_EQ(Decode(longer, read), 1);
  EXPECT_EQ(read.textureMap, std::string(255, 'b'));
  EXPECT_TRUE(read.bumpMap.empty());
}

TEST_F(MaterialFolderTest, MaterialValuesComeFromTheFileClampedAndMapsFromTxtrMapFirst) {
  MaterialRecord record;
  record.ambient[0] = -20;   // clamped to 0
  record.diffuse[0] = 300;   // clamped to 255
  record.diffuse[1] = 51;
  record.specular[2] = 1000;
  record.shininess = 100;
  record.transparency = 150;
  record.textureMap = "wood";
  record.reflectionMap = "chrome";
  ASSERT_TRUE(WriteMaterialFile(folder + "/Gold.mtl", record));
  WriteTexture(folder + "/TxtrMap/wood.bmp", 0, 0, 255);
  WriteTexture(folder + "/wood.bmp", 255, 0, 0);   // passed over: TxtrMap comes first
  WriteTexture(folder + "/chrome.bmp", 0, 255, 0);  // found in the folder itself

  // The mode is set before the material is made because it decides whether maps are loaded, as the
  // flat case below shows.
  g_spanShadingMode = 1;
  RenderMaterial* m = MakeObjectMaterial("Gold");
  EXPECT_EQ(m->ambient[0], 0.0f);
  EXPECT_EQ(m->diffuse[0], 1.0f);
  EXPECT_FLOAT_EQ(m->diffuse[1], 0.2f);
  EXPECT_EQ(m->specular[2], 1.0f);
  // This is 0.999 squared, from shininess 100; shininess 0 gives 0.001 squared in the next test,
  // so both ends stay just inside 0 and 1.
  EXPECT_FLOAT_EQ(m->threshold, 0.998001f);
  EXPECT_FLOAT_EQ(m->transparency, 1.0f);
  ASSERT_NE(m->texture, nullptr);
  EXPECT_EQ(m->texture->path, folder + "/TxtrMap/wood.bmp");
  ASSERT_NE(m->reflection, nullptr);
  EXPECT_EQ(m->reflection->path, folder + "/chrome.bmp");
  // A texture asks for texture coordinates and a reflection map for the position; with no bump
  // map, tangents are not requested.
  EXPECT_EQ(m->usesTexCoords, 1);
  EXPECT_EQ(m->usesPosition, 1);
  EXPECT_EQ(m->usesTangents, 0);
  // The cache gives the same image to the next material.
  RenderMaterial* again = NewRenderMaterial("Gold", true);
  EXPECT_EQ(again->texture, m->texture);

  // Flat mode loads no maps and blends three quarters of the ambient into the diffuse colour.
  record.ambient[1] = 255;
  ASSERT_TRUE(WriteMaterialFile(folder + "/Flat.mtl", record));
  g_spanShadingMode = 0;
  RenderMaterial* flat = MakeObjectMaterial("Flat");
  EXPECT_EQ(flat->texture, nullptr);
  // With ambient 1 and diffuse 51 / 255 = 0.2, the blend is 0.75 + 0.2 - 0.15 = 0.8. Subtracting
  // the product keeps the result from passing 1.
  EXPECT_FLOAT_EQ(flat->diffuse[1], 0.75f + 0.2f - 0.75f * 0.2f);
  g_spanShadingMode = 0;
}

TEST_F(MaterialFolderTest, SubFolderNamesAndCaseAreFoundMissingFilesGiveDefaults) {
  MaterialRecord record;
  record.shininess = 0;
  fs::create_directories(folder + "/Metals");
  ASSERT_TRUE(WriteMaterialFile(folder + "/Metals/Steel.mtl", record));
  // The file is Metals/Steel.mtl, so the lookup has to take the backslash as a folder separator
  // and ignore case.
  RenderMaterial* steel = NewRenderMaterial("metals\\steel", false);
  EXPECT_NEAR(steel->threshold, 1e-6f, 1e-9f);

  for (const char* name : {"Missing", "", static_cast<const char*>(nullptr)}) {
    RenderMaterial m;
    m.diffuse[0] = 7;  // whatever the memory held
    m.texture = reinterpret_cast<TextureImage*>(8);
    m.threshold = -3;
    // The old contents must be overwritten without being used: the texture pointer set above is
    // not a valid address, so following or freeing it would be fatal.
    InitRenderMaterial(m, name, true);
    EXPECT_EQ(m.diffuse[0], 0.5f);
    EXPECT_EQ(m.texture, nullptr);
    EXPECT_EQ(m.threshold, 1.0f);
    EXPECT_EQ(m.specular[1], 1.0f);
    EXPECT_EQ(m.usesNormal, 1);
    // The default mapping matrix is not the identity, since its first diagonal element is 0; the
    // mapping test below therefore sets its own.
    EXPECT_EQ(m.mappingMatrix[15], 1.0f);
    EXPECT_EQ(m.mappingMatrix[0], 0.0f);
  }
}

TEST(Shading, LightingTermsFollowTheHeadLight) {
  struct Case {
    Vec3 normal;
    float threshold;
    float diffuse;
    float specular;
  };
  const float c45 = std::sqrt(0.5f);
  // For a unit normal turned to the viewer, the diffuse term is n.z and rz is 2 * n.z * n.z - 1;
  // the highlight is (rz - threshold) / (1 - threshold), and 0 below the threshold. The fifth case
  // has n.z squared = 0.75, so rz = 0.5 and the highlight is 0.25 / 0.75. With threshold 1 and rz
  // 1 that quotient would be 0 / 0, and 1 is expected.
  const Case cases[] = {
      {{0, 0, 1}, 1.0f, 1.0f, 1.0f},      // rz reaches 1 exactly
      {{0, 0, -2}, 0.5f, 1.0f, 1.0f},     // turned to face the viewer, normalised
      {{c45, 0, c45}, 1.0f, c45, 0.0f},   // the default threshold: no highlight below rz 1
      {{c45, 0, c45}, 0.0f, c45, 0.0f},   // rz = 0
      {{0.5f, 0, std::sqrt(0.75f)}, 0.25f, std::sqrt(0.75f), (0.5f - 0.25f) / 0.75f},
      {{1, 0, 0}, 0.5f, 0.0f, 0.0f},      // edge-on
  };
  for (const Case& c : cases) {
    float d, s;
    LightingTerms(c.normal, c.threshold, d, s);
    EXPECT_NEAR(d, c.diffuse, 1e-5f) << c.normal.x << " " << c.normal.z;
    EXPECT_NEAR(s, c.specular, 1e-5f) << c.normal.x << " " << c.normal.z;
  }
}

TEST(Shading, TextureCoordinatesWrapArithmeticallyAndNeverGoNaN) {
  // Four columns: red 0, 64, 128, 192 (one row twice).
  std::vector<uint8_t> pixels(16 * 2, 0);
  // Red is the third byte of a pixel, hence the + 2; four pixels fill the 12-byte row without
  // padding.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) pixels[static_cast<size_t>(y * 12 + x * 3 + 2)] = static_cast<uint8_t>(64 * x);
  Image24 image{4, 2, 12, pixels.data()};
  struct Case {
    float u;
    float red;
  };
  // The wrapped u times the width of 4 gives the column: 0.75 lands on column 3, 1.25 wraps to
  // 0.25 and column 1, and 0.125 gives 0.5, the mean of 0 and 64. -1e9 is a whole number, so it
  // wraps to column 0.
  const Case cases[] = {
      {-0.25f, 192 / 255.0f},  // -0.25 wraps to 0.75 of the width
      {0.75f, 192 / 255.0f},   {1.25f, 64 / 255.0f},
      {-1e9f, 0.0f},           // far outside: no loop as long as |u|
      {NAN, 0.0f},             {INFINITY, 0.0f},
      {0.125f, 32 / 255.0f},   // halfway between columns 0 and 1
  };
  for (const Case& c : cases) {
    // No colour is negative, so -1 shows up a lookup that writes nothing; the NaN gradients below
    // serve the same end.
    float rgb[3] = {-1, -1, -1};
    TextureLookup(image, c.u, 0.0f, rgb);
    EXPECT_NEAR(rgb[0], c.red, 1e-5f) << c.u;
    float du = NAN, dv = NAN;
    BumpGradient(image, c.u, 0.0f, du, dv);
    EXPECT_TRUE(std::isfinite(du) && std::isfinite(dv)) << c.u;
  }
}

TEST(Shading, MappingTypesGiveTheirCoordinates) {
  RenderMaterial m;
  m.mappingMatrix = kIdentityMatrix;
  struct Case {
    int type;
    Vec3 q;
    float u;
    float v;
  };
  const float kPi = 3.14159265f;
  // Type 1 maps x and y from -1..1 to 0..1 and ignores z. Type 2 takes u from the angle about the
  // z axis and v from z, so (0, 1, 0.5) gives a quarter turn and 0.75. Type 3 takes v from the
  // elevation: (-1, 0, 1) rises 45 degrees, which gives 0.25 + 0.5.
  const Case cases[] = {
      {1, {0.5f, -0.5f, 9}, 0.75f, 0.25f},
      {2, {0, 1, 0.5f}, 0.25f, 0.75f},
      {2, {0, -1, 0}, 0.75f, 0.5f},             // the negative y side lies above 0.5
      {2, {0, 0, 0}, 0.0f, 0.5f},               // on the axis
      {2, {1.0000001f, 1e-7f, 0}, 0.0f, 0.5f},  // a cosine that rounds past 1
      {3, {0, 0, 2}, 0.0f, 1.0f},
      {3, {-1, 0, 1}, 0.5f, std::asin(std::sqrt(0.5f)) / kPi + 0.5f},
  };
  for (const Case& c : cases) {
    m.mappingType = c.type;
    // No case expects 0.3, so a coordinate left unwritten fails.
    float u = 0.3f, v = 0.3f;
    MappedCoordinates(m, c.q, u, v);
    EXPECT_NEAR(u, c.u, 1e-5f) << c.type << " " << c.q.x << " " << c.q.y;
    EXPECT_NEAR(v, c.v, 1e-5f) << c.type << " " << c.q.x << " " << c.q.y;
  }
}

TEST(Shading, ShadePixelTransparencyBumpAndFlatColour) {
  g_renderViewport[0] = 50;
  g_renderViewport[1] = 1;
  g_renderViewport[2] = 50;
  g_renderViewport[3] = 50;
  RenderMaterial black;
  black.diffuse[0] = black.diffuse[1] = black.diffuse[2] = 0;
  black.specular[0] = black.specular[1] = black.specular[2] = 0;
  black.transparency = 0.5f;
  uint8_t pixel[3] = {255, 255, 255};
  // The pixel is input as well as output: the white already there shows through the
  // half-transparent black.
  ShadePixel(&black, pixel, 50, 50, 0, 0, Vec3(), Vec3(0, 0, 1), Vec3(1, 0, 0), Vec3(0, 1, 0));
  EXPECT_EQ(pixel[0], 128);  // half of white: 127.5 rounds up
  // Edge-on, three quarters of the transparency stay.
  uint8_t edge[3] = {255, 255, 255};
  ShadePixel(&black, edge, 50, 50, 0, 0, Vec3(), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1));
  // The share kept is 0.5 * 0.75 = 0.375, and 95.625 rounds to 96.
  EXPECT_EQ(edge[1], static_cast<uint8_t>(std::floor(0.375f * 255 + 0.5f)));

  // A bump-mapped face seen straight on: the tangent of a normal along z is not zero, so the pixel
  // gets a colour (the literal tangent (n.y, -n.x, 0) would give NaN).
  const Vec3 tangent = TangentForNormal(Vec3(0, 0, 1));
  EXPECT_GT(DotVec3(tangent, tangent), 0.5f);
  // Equal texels have no slope, so the bump map must leave the normal as it is. Two pixels take 6
  // bytes, padded to 8 per row.
  std::vector<uint8_t> texels(8 * 2, 90);
  TextureImage bump;
  bump.image = Image24{2, 2, 8, texels.data()};
  RenderMaterial bumpy;
  bumpy.bump = &bump;
  bumpy.usesTangents = 1;
  // The second pass hands over a zero tangent, whose cross product is zero as well; the pixel must
  // still get its full colour.
  for (Vec3 t : {tangent, Vec3()}) {
    uint8_t p[3] = {1, 2, 3};
    ShadePixel(&bumpy, p, 50, 50, 0.3f, 0.3f, Vec3(), Vec3(0, 0, 1), t, CrossVec3(Vec3(0, 0, 1), t));
    EXPECT_EQ(p[0], 255);  // grey 0.5 lit head-on with the full highlight of threshold 1 at rz 1
  }

  float rgb[3];
  SetLightColour(1.0f, 0.5f, 2.0f);
  FlatVertexColour(Vec3(0, 0, -2), rgb);
  EXPECT_FLOAT_EQ(rgb[0], 1.0f);
  EXPECT_FLOAT_EQ(rgb[1], 0.5f);
  EXPECT_FLOAT_EQ(rgb[2], 1.0f);  // at most 1
  // Almost edge-on, the brightness is about 0.0005, within the tolerance of black.
  FlatVertexColour(Vec3(1, 0, -0.0005f), rgb);
  EXPECT_NEAR(rgb[0], 0.0f, 1e-3f);
  ResetRenderMaterialState();
}

}  // namespace
