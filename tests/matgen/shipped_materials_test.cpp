// The shipped materials: data/material and the build's copy hold exactly what the generator makes,
// every material finds its reflection map, and the metals and stones look as they should under the
// renderer's lighting.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/settings.h"
#include "model/facet_object.h"
#include "model/object_list.h"
#include "platform/canvas.h"
#include "platform/device_context.h"
#include "tools/kit/current_view.h"
#include "view/draw_context.h"
#include "view/view_camera.h"
#include "model/material_names.h"
#include "render/csg_scene.h"
#include "render/render_material.h"
#include "app/progress.h"
#include "view/background_image.h"
#include "view/background_image.h"
#include "render/software_renderer.h"
#include "render/span_csg.h"
#include "shipped_materials.h"
#include "support/test_paths.h"
#include "view/bmp_file.h"

namespace {

namespace fs = std::filesystem;

// Reads the file as raw bytes, without newline translation. A file that cannot be opened gives an
// empty vector, so two absent files would compare equal; callers that need a file to exist must
// check that separately.
std::vector<char> Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives paths relative to the folder in a sorted set, so two trees compare equal wherever they lie
// and in whatever order the system lists them. Folders themselves are not entered, so an empty
// subfolder makes no difference.
std::set<std::string> FilesBelow(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) names.insert(fs::relative(entry.path(), folder).string());
  return names;
}

class ShippedFolder : public testing::TestWithParam<const char*> {};

TEST_P(ShippedFolder, HoldsExactlyWhatTheGeneratorMakes) {
  const std::string made = testing_support::ScratchDirectory() + "/made";
  ASSERT_TRUE(matgen::WriteShippedMaterials(made));
  const std::set<std::string> expected = FilesBelow(made);
  // The name sets must agree before the contents are compared. This catches a surplus file as well
  // as an absent one, and it stops the test here because the loop below opens each name on both
  // sides.
  ASSERT_EQ(FilesBelow(GetParam()), expected) << "write it anew: cmake --build --target orvanite_update_materials";
  for (const std::string& name : expected)
    EXPECT_EQ(Contents(fs::path(GetParam()) / name), Contents(fs::path(made) / name)) << name;
}

INSTANTIATE_TEST_SUITE_P(Folders, ShippedFolder, testing::Values(ORVANITE_SOURCE_MATERIALS, ORVANITE_BUILT_MATERIALS));

// The seed corpus of the material-file fuzz target: the shipped files, and one cut in its last name.
TEST(MaterialSeedCorpus, HoldsTheShippedMaterialFiles) {
  const fs::path corpus = fs::path(testing_support::TestSourceDirectory()) / ".." / "fuzz" / "corpus" / "material_file";
  // This test writes into the source tree, not into the scratch folder; files already there under
  // the same names are overwritten.
  fs::create_directories(corpus);
  for (const matgen::ShippedMaterial& m : matgen::ShippedMaterials()) {
    const fs::path path = corpus / (m.name + ".mtl");
    ASSERT_TRUE(WriteMaterialFile(path.string(), m.record));
    EXPECT_EQ(Contents(path), Contents(fs::path(ORVANITE_SOURCE_MATERIALS) / (m.name + ".mtl")));
  }
  std::vector<char> cut = Contents(corpus / "Gold.mtl");
  // Gold.mtl comes from the loop above, so the generator's list must contain it. The size is
  // unsigned: a file shorter than three bytes would wrap around to a huge length.
  cut.resize(cut.size() - 3);
  std::ofstream(corpus / "Gold_cut.mtl", std::ios::binary).write(cut.data(), static_cast<std::streamsize>(cut.size()));
}

// Sets the process-wide render state before each test and resets material, background, progress
// and span state afterwards, so no test sees what another one rendered.
class ShippedLook : public testing::Test {
 protected:
  void SetUp() override {
    g_settings.DirMaterial = ORVANITE_SOURCE_MATERIALS;
    // The diamond test counts light pixels as background seen through the stone, which works only
    // with a white background.
    SetRenderBackgroundColour(255, 255, 255);
    folder = testing_support::ScratchDirectory();
  }
  void TearDown() override {
    ResetRenderMaterialState();
    ResetBackgroundImage();
    SetProgressCancelAtStep(0);
    ResetSpanCsgState();
  }
  // Red, green, blue of every pixel of a unit ball in the material that is not the background.
  std::vector<std::array<int, 3>> Ball(const char* material) {
    std::vector<SceneTriangle> triangles;
    AddSphere(triangles, Vec3(0, 0, 0), 0.9f, 48, 24);
    std::unique_ptr<CFacetObject> facet(NewFacetObject(triangles));
    facet->materialName = material;
    const std::string path = folder + "/" + material + ".bmp";
    // The picture goes through a BMP file and is read back, so the test sees what a user of the
    // written image would see.
    EXPECT_EQ(RenderMaterialImage(facet.get(), path, 64, 64, 1), 0);
    Image24 image;
    EXPECT_EQ(ReadBmpFile(path, image), 1);
    std::vector<std::array<int, 3>> out;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        // Rows are stepped by rowBytes and not by three times the width, because BMP rows may be
        // padded.
        const uint8_t* p = image.pixels + static_cast<size_t>(y) * image.rowBytes + static_cast<size_t>(x) * 3;
        const int dx = x - 32, dy = y - 32;
        // Only pixels less than 26 from the centre (32, 32) count, which keeps the ball's rim and
        // the background out. Pixel (32, 7) has 25 * 25 = 625 < 676 and is taken, (32, 6) has
        // exactly 676 and is not. The bytes lie as blue, green, red and are turned round here.
        if (dx * dx + dy * dy < 26 * 26) out.push_back({p[2], p[1], p[0]});
      }
    FreeImage24(image);
    return out;
  }
  std::string folder;
};

TEST_F(ShippedLook, EveryMaterialFindsItsMapsAndTheProgramsNamesExist) {
  std::set<std::string> names;
  for (const matgen::ShippedMaterial& m : matgen::ShippedMaterials()) {
    names.insert(m.name);
    RenderMaterial* material = NewRenderMaterial(m.name.c_str(), true);
    EXPECT_NE(material->reflection, nullptr) << m.name;
    // The record holds colours as 0 to 255, the render material as 0 to 1: a byte of 51 becomes
    // 0.2.
    EXPECT_FLOAT_EQ(material->diffuse[0], static_cast<float>(m.record.diffuse[0]) / 255.0f) << m.name;
  }
  for (const char* name : {kMaterialGold, kMaterialDiamond, kMaterialDiamSqr}) EXPECT_EQ(names.count(name), 1u) << name;
  for (const char* name : {"WhiteGold", "RoseGold", "Silver", "Platinum", "Ruby", "Sapphire", "Emerald"})
    EXPECT_EQ(names.count(name), 1u) << name;
}

TEST_F(ShippedLook, GoldIsGoldAndStonesFlashAndShowWhatLiesBehind) {
  int golden = 0, bright = 0;
  const auto gold = Ball(kMaterialGold);
  ASSERT_GT(gold.size(), 1000u);
  for (const auto& p : gold) {
    // Both comparisons are strict, so grey and pure white pixels do not count as golden; the 95
    // percent limit below leaves room for such highlights.
    if (p[0] > p[1] && p[1] > p[2]) ++golden;
    if (p[0] > 240) ++bright;
  }
  EXPECT_GT(golden, static_cast<int>(gold.size()) * 95 / 100);
  EXPECT_GT(bright, 10) << "the softboxes show as highlights";

  int red = 0;
  // The margin of 40 over both other channels keeps pale and greyish pixels from passing as red.
  for (const auto& p : Ball("Ruby"))
    if (p[0] > p[1] + 40 && p[0] > p[2] + 40) ++red;
  EXPECT_GT(red, 500);

  // The white background shows through a diamond where its facets do not flash.
  int light = 0;
  const auto diamond = Ball(kMaterialDiamond);
  for (const auto& p : diamond)
    if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++light;
  EXPECT_GT(light, static_cast<int>(diamond.size()) / 4);
}

// The window render in mode 400 shows a gold band gold: red above green above blue.
TEST_F(ShippedLook, GoldBandInARenderedViewIsGold) {
  CViewCamera camera;
  camera.viewport[2] = 160;
  camera.viewport[3] = 120;
  camera.worldToView = RotationAboutX(55.0f);
  camera.zoomScale = 2.0f;
  SetCurrentCamera(&camera);
  Canvas canvas(160, 120, 0);
  DeviceContext dc(&canvas);
  SetDrawDevice(&dc);
  std::vector<SceneTriangle> band;
  AddRingBand(band, 8.5f, 10.0f, -1.5f, 1.5f, 96);
  CFacetObject* ring = NewFacetObject(band);
  ring->materialName = kMaterialGold;
  ring->next = nullptr;
  *g_appendCell = ring;
  // g_appendCell points at the link the next object goes into. The ring is stored there first,
  // then the cell moves on to the ring's own link, which was set to null to end the list.
  g_appendCell = &ring->next;
  RenderToWindow(true);
  int bandPixels = 0, golden = 0;
  // The background is 200 in all three channels, so the comparison does not depend on the channel
  // order.
  const uint32_t background = 0xC8C8C8;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x) {
      const uint32_t c = canvas.Pixel(x, y) & 0xFFFFFF;
      if (c == background) continue;
      ++bandPixels;
      // Canvas pixels carry red in the lowest byte: 0x0000FF is pure red. The mask above has
      // removed the top byte, so the shift by 16 leaves blue alone.
      const int r = static_cast<int>(c & 0xFF), g = static_cast<int>((c >> 8) & 0xFF), b = static_cast<int>(c >> 16);
      if (r > g && g > b) ++golden;
    }
  // The device and the camera are locals of this test, so the global pointers to them are cleared
  // before they go out of scope.
  SetDrawDevice(nullptr);
  SetCurrentCamera(nullptr);
  ResetObjectList();
  EXPECT_GT(bandPixels, 2000);
  EXPECT_GT(golden, bandPixels * 95 / 100);
}

}  // namespace
