// What the benchmark programs share: the short mode of the test script, a scratch folder, a design
// shown in a current view and a row of surfaces to export.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "model/scene_model.h"
#include "model/surface_object.h"
#include "tools/kit/current_view.h"
#include "view/view_camera.h"

namespace bench_support {

// ORVANITE_BENCH_SHORT=1 asks for small inputs (the test script runs every benchmark once).
inline bool ShortRun() {
  const char* value = std::getenv("ORVANITE_BENCH_SHORT");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

// A folder of this process under the temporary folder, "orvanite-bench-<name>-<pid>", made on first use.
inline std::string ScratchFolder(const std::string& name) {
  std::filesystem::path p =
      std::filesystem::temp_directory_path() / ("orvanite-bench-" + name + "-" + std::to_string(getpid()));
  std::filesystem::create_directories(p);
  return p.string();
}

// A document's model and a current view, which the readers add what they read to.
struct ReadTarget {
  CSceneModel model;
  CViewCamera camera;
  ReadTarget() {
    camera.model = &model;
    SetCurrentCamera(&camera);
  }
  ~ReadTarget() {
    model.NewModel();
    SetCurrentCamera(nullptr);
  }
  ReadTarget(const ReadTarget&) = delete;
  ReadTarget& operator=(const ReadTarget&) = delete;
};

// A list of count surfaces of 6 x 6 control points side by side, each a wavy sheet; the caller frees
// it.
inline CSceneObject* NewSurfaceRow(int count) {
  CSceneObject* head = nullptr;
  CSceneObject** tail = &head;
  for (int s = 0; s < count; ++s) {
    CSurfaceObject* surface = new CSurfaceObject();
    surface->SetPoints(36);
    surface->rows = surface->cols = 6;
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j)
        surface->points[i * 6 + j] =
            Vec3(static_cast<float>(s * 7 + i), static_cast<float>(j), std::sin(0.7f * i) * std::cos(0.5f * j));
    *tail = surface;
    tail = &surface->next;
  }
  return head;
}

// Runs a shell command line and returns what it printed on standard output.
inline std::string RunProgram(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

}  // namespace bench_support
