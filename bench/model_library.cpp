// The model library browser: filling the list of a folder of 500 documents with 256 x 256 pictures
// (each read and stretched to a thumbnail), and walking a tree of 2000 folders.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/model_library.h"
#include "app/settings.h"
#include "platform/dialog.h"
#include "platform/framework.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/headless_dialogs.h"
#include "platform/image24.h"
#include "view/bmp_file.h"

namespace {

namespace fs = std::filesystem;

// A folder under the temporary folder that goes when the object does.
struct BenchFolder {
  BenchFolder() {
    char pattern[] = "/tmp/orvanite-bench-XXXXXX";
    const char* made = mkdtemp(pattern);
    path = made ? made : "";
  }
  ~BenchFolder() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
  std::string path;
};

// A dialog of the browser's template with its controls, on the headless dialogs.
struct OpenBrowser {
  OpenBrowser() : installed(dialogs), app(backend, "Orvanite Bench") {
    auto frame = std::make_unique<MainFrame>();
    MainFrame* raw = frame.get();
    app.SetMainFrame(std::move(frame));
    raw->CreateFrame(Rect{0, 0, 800, 600}, "Orvanite Bench");
    dialog.CreateModeless();
  }
  ~OpenBrowser() {
    dialog.DestroyDialog();
    app.DestroyMainFrame();
  }
  HeadlessBackend backend;
  HeadlessDialogs dialogs;
  DialogBackendInstallation installed;
  Application app;
  ModelLibraryDialog dialog;
};

void BM_FillListOf500DocumentsWithPictures(benchmark::State& state) {
  BenchFolder library;
  const fs::path folder = fs::path(library.path) / "Rings";
  fs::create_directories(folder);
  Image24 picture{256, 256, Image24RowBytes(256), nullptr};
  picture.pixels = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(picture.rowBytes) * 256, 1));
  for (int i = 0; i < picture.rowBytes * 256; ++i) picture.pixels[i] = static_cast<uint8_t>(i * 7);
  for (int i = 0; i < 500; ++i) {
    char title[16];
    std::snprintf(title, sizeof title, "%03d", i);
    if (std::FILE* f = std::fopen((folder / (std::string(title) + ".ozd")).c_str(), "wb")) std::fclose(f);
    WriteBmpFile((folder / (std::string(title) + ".bmp")).string(), picture);
  }
  FreeImage24(picture);
  g_settings.DirDataBase = library.path;  // an absolute library: the program folder stays untouched
  OpenBrowser browser;
  browser.dialog.libraryFolder = library.path;
  const int item = browser.dialog.InsertTreeItem(kLibraryTreeId, "Rings");
  browser.dialog.SelectTreeItem(kLibraryTreeId, item);
  for (auto _ : state) {
    browser.dialog.OnTreeSelChanged();
    benchmark::DoNotOptimize(browser.dialog.GetCount(kLibraryListId));
  }
  if (browser.dialog.GetCount(kLibraryListId) != 500) state.SkipWithError("the list lacks documents");
}
BENCHMARK(BM_FillListOf500DocumentsWithPictures)->Unit(benchmark::kMillisecond);

void BM_WalkATreeOf2000Folders(benchmark::State& state) {
  BenchFolder library;
  // 20 top-level folders of 10 folders of 9 folders each: 20 + 200 + 1800 = 2020.
  for (int a = 0; a < 20; ++a)
    for (int b = 0; b < 10; ++b)
      for (int c = 0; c < 9; ++c)
        fs::create_directories(fs::path(library.path) / ("A" + std::to_string(a)) / ("B" + std::to_string(b)) /
                               ("C" + std::to_string(c)));
  g_settings.DirDataBase = library.path;
  OpenBrowser browser;
  for (auto _ : state) {
    browser.dialog.ResetContent(kLibraryTreeId);
    FillFolderTree(browser.dialog, kLibraryTreeId, -1, library.path);
    benchmark::DoNotOptimize(browser.dialog.GetCount(kLibraryTreeId));
  }
  if (browser.dialog.GetCount(kLibraryTreeId) != 2020) state.SkipWithError("the tree lacks folders");
}
BENCHMARK(BM_WalkATreeOf2000Folders)->Unit(benchmark::kMillisecond);

}  // namespace
