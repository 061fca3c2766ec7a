// Reads arbitrary bytes as a material file, as the renderer and the material editor read it. A
// record that reads must write back to a record that reads the same; the render material made from
// the file (its colours clamped, its maps looked up and missing) must shade a pixel to a colour.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/settings.h"
#include "fuzz_support.h"
#include "model/record_stream.h"
#include "render/render_material.h"
#include "app/progress.h"
#include "view/background_image.h"

namespace {

bool Same(const MaterialRecord& a, const MaterialRecord& b) {
  for (int c = 0; c < 3; ++c)
    if (a.ambient[c] != b.ambient[c] || a.diffuse[c] != b.diffuse[c] || a.specular[c] != b.specular[c]) return false;
  return a.shininess == b.shininess && a.transparency == b.transparency && a.textureMap == b.textureMap &&
         a.bumpMap == b.bumpMap && a.reflectionMap == b.reflectionMap && a.shininessMap == b.shininessMap;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MaterialRecord record;
  MemoryRecordStream input(data, size);
  SetCurrentStream(&input);
  const int result = ReadMaterialRecord(record);
  SetCurrentStream(nullptr);
  if (result != 1 && result != -1) std::abort();
  if (result == 1) {
    MemoryRecordStream output;
    SetCurrentStream(&output);
    WriteMaterialRecord(record);
    SetCurrentStream(nullptr);
    MaterialRecord again;
    MemoryRecordStream reread(output.Bytes());
    SetCurrentStream(&reread);
    if (ReadMaterialRecord(again) != 1 || !Same(again, record)) std::abort();
    SetCurrentStream(nullptr);
  }

  // The same bytes as the material folder's file "Fuzz.mtl".
  static const fuzz_support::ScratchFile folder("material");
  static const bool made = [] {
    std::filesystem::create_directories(folder.Path());
    g_settings.DirMaterial = folder.Path();
    return true;
  }();
  (void)made;
  const std::string path = folder.Path() + "/Fuzz.mtl";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, out) != size) std::abort();
  std::fclose(out);
  RenderMaterial* material = NewRenderMaterial("Fuzz", true);
  for (float channel : {material->diffuse[0], material->ambient[1], material->specular[2], material->transparency})
    if (!(channel >= 0.0f && channel <= 1.0f)) std::abort();
  uint8_t pixel[3] = {10, 20, 30};
  ShadePixel(material, pixel, 3, 4, 0.25f, -0.75f, Vec3(1, 2, 3), Vec3(0.1f, 0.2f, 0.9f), Vec3(1, 0, 0), Vec3(0, 1, 0));
  FreeRenderMaterials();
  std::remove(path.c_str());
  return 0;
}
