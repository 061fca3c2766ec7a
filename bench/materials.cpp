// The materials: rendering the sample of Gold with its reflection map (the wait after OK in the
// editor), and showing a folder of 200 materials with thumbnails in the browser.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/materials_dialog.h"
#include "app/settings.h"
#include "bench_support.h"
#include "platform/dialog.h"
#include "platform/framework.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/headless_dialogs.h"
#include "platform/image24.h"
#include "render/material_preview.h"
#include "render/render_material.h"
#include "view/bmp_file.h"

namespace {

namespace fs = std::filesystem;

void BM_MaterialPreviewOfGold(benchmark::State& state) {
  // A copy of the shipped folder, so that the thumbnail written is not the shipped one.
  const fs::path folder = fs::path(bench_support::ScratchFolder("materials")) / "preview";
  std::error_code ec;
  // Clears what an earlier run may have left: the copy below has no overwrite option and would
  // report existing files as errors. The copy sets ec anew, so the check after it concerns the
  // copy alone.
  fs::remove_all(folder, ec);
  fs::copy(ORVANITE_SOURCE_DATA_DIR "/material", folder, fs::copy_options::recursive, ec);
  // An error set before the loop makes the loop run no passes.
  if (ec) state.SkipWithError("cannot copy the shipped materials");
  g_settings.DirMaterial = folder.string();
  for (auto _ : state) {
    if (MaterialPreview("Gold") != 0) state.SkipWithError("the sample was not written");
  }
  fs::remove_all(folder, ec);
}
BENCHMARK(BM_MaterialPreviewOfGold)->Unit(benchmark::kMillisecond);

// Writes 200 materials with a picture each, opens the dialog on headless backends, then times only
// the handler that fills the list for the selected folder.
void BM_SelectAFolderOf200MaterialsWithThumbnails(benchmark::State& state) {
  const fs::path folder = fs::path(bench_support::ScratchFolder("materials")) / "many";
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder);
  Image24 picture{kMaterialPreviewSize, kMaterialPreviewSize, Image24RowBytes(kMaterialPreviewSize), nullptr};
  picture.pixels = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(picture.rowBytes) * kMaterialPreviewSize, 1));
  // A repeating byte pattern, cut to 8 bits: i = 37 gives 259, stored as 3.
  for (int i = 0; i < picture.rowBytes * kMaterialPreviewSize; ++i) picture.pixels[i] = static_cast<uint8_t>(i * 7);
  MaterialRecord record;
  for (int i = 0; i < 200; ++i) {
    char title[16];
    // M000 to M199; the .mtl and the .bmp of a material share this base name.
    std::snprintf(title, sizeof title, "M%03d", i);
    WriteMaterialFile((folder / (std::string(title) + ".mtl")).string(), record);
    WriteBmpFile((folder / (std::string(title) + ".bmp")).string(), picture);
  }
  // The one pixel buffer serves all 200 files, so it is freed only after the last write.
  FreeImage24(picture);
  // Must be set before the dialog is created, since it opens on this folder.
  g_settings.DirMaterial = folder.string();

  // The declaration order matters: locals are destroyed in reverse, so the installation and the
  // application go before the dialogs and backend they were given.
  HeadlessBackend backend;
  HeadlessDialogs dialogs;
  DialogBackendInstallation installed(dialogs);
  Application app(backend, "Orvanite Bench");
  app.SetMainFrame(std::make_unique<MainFrame>());
  app.GetMainFrame()->CreateFrame(Rect{0, 0, 800, 600}, "Orvanite Bench");
  CMaterialsDialog dialog;
  dialog.CreateModeless();  // opens on the material folder itself
  for (auto _ : state) {
    dialog.OnTreeSelChanged();
    benchmark::DoNotOptimize(dialog.GetCount(kMaterialsListId));
  }
  // Checked once, after the last pass: exactly 200 also shows that repeated fills do not pile up
  // entries.
  if (dialog.GetCount(kMaterialsListId) != 200) state.SkipWithError("the list lacks materials");
  // The dialog is closed while the main frame still exists, and the folder is removed last.
  dialog.DestroyDialog();
  app.DestroyMainFrame();
  fs::remove_all(folder, ec);
}
BENCHMARK(BM_SelectAFolderOf200MaterialsWithThumbnails)->Unit(benchmark::kMillisecond);

}  // namespace
