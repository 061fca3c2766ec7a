// Start-up of the program on the headless backend, opening a design of 250 objects, until its first
// paint is done: the time from the program's start to the design on the screen (goal: below 0.3 s).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/orva_app.h"
#include "app/program_statics.h"
#include "app/shell_host.h"
#include "model/document_file.h"
#include "model/object_list.h"
#include "model/scene_model.h"
#include "model/scene_object.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/headless_dialogs.h"

namespace {

int CountObjectsInList() {
  int n = 0;
  for (CSceneObject* o = g_objectListHead; o; o = o->next) ++n;
  return n;
}

// The sample ring's objects again and again, to 250 objects, written as a design.
std::string MakeDesign(const std::string& folder) {
  const std::string path = folder + "/design250.ozd";
  CSceneModel model;
  OpenModel(model, ORVANITE_BENCH_SOURCE_DIR "/../data/samples/ring.ozd");
  std::vector<CSceneObject*> ring;
  for (CSceneObject* o = g_objectListHead; o; o = o->next) ring.push_back(o);
  CSceneObject* tail = ring.empty() ? nullptr : ring.back();
  for (size_t i = 0; tail && CountObjectsInList() < 250; ++i) {
    CSceneObject* copy = ring[i % ring.size()]->Clone();
    copy->next = nullptr;
    tail->next = copy;
    tail = copy;
  }
  RelinkObjectListCells();
  SaveModel(model, path);
  model.NewModel();
  return path;
}

void BM_StartUpToTheFirstPaint(benchmark::State& state) {
  const std::string folder = std::filesystem::temp_directory_path() / ("orvanite-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  setenv("ORVANITE_HOME", (folder + "/home").c_str(), 1);
  ProgramStatics statics;
  const std::string design = MakeDesign(folder);
  for (auto _ : state) {
    HeadlessBackend backend;
    HeadlessDialogs dialogs;
    DialogBackendInstallation dialogsInstalled(dialogs);
    COrvaApp app(backend);
    app.registerWithDesktop = false;
    FrameworkShellHost host(app);
    ShellHostInstallation hostInstalled(host);
    if (!app.InitInstance({design})) state.SkipWithError("the start-up failed");
    LoopPolicy policy;
    policy.wait = false;
    policy.turns = 100000;
    app.RunLoop(policy);
    state.PauseTiming();
    app.DestroyMainFrame();
    state.ResumeTiming();
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_StartUpToTheFirstPaint)->Unit(benchmark::kMillisecond);

}  // namespace
