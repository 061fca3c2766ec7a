// A design changed by a tool that has not yet recorded its work, in the program as it runs on the
// headless backend: the design just saved counts as changed from the tool's first change on, so the
// close box, File > New and Exit ask "Save changes?", and Yes writes the design as it is shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/orva_app.h"
#include "model/curve_object.h"
#include "model/document_file.h"
#include "model/type_registry.h"
#include "model/object_list.h"
#include "model/record_stream.h"
#include "model/scene_model.h"
#include "platform/messages.h"
#include "support/headless_app.h"
#include "support/test_paths.h"
#include "support/view_driver.h"
#include "view/current_view.h"
#include "view/orva_view.h"

namespace {

constexpr int kMove = 5000, kBend = 6000, kTaper = 6002, kTwist = 6008;

std::vector<Vec3> PointsOf(const CPointListObject& object) {
  return std::vector<Vec3>(object.points.begin(), object.points.end());
}

float MostMoved(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
  float most = 0.0f;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    most = std::max({most, std::fabs(a[i].x - b[i].x), std::fabs(a[i].y - b[i].y), std::fabs(a[i].z - b[i].z)});
  return most;
}

// The points of the first curve of a design file, as the reader gives them.
std::vector<Vec3> FirstCurveInFile(const std::string& path) {
  std::vector<Vec3> points;
  FileRecordStream file(path, "rb");
  if (!file.IsOpen()) return points;
  CSceneObject* head = nullptr;
  {
    CurrentStreamGuard guard(&file);
    ReadObjectList(&head);
  }
  for (CSceneObject* o = head; o; o = o->next)
    if (o->TypeCode() == kTypeCurve && points.empty()) points = PointsOf(*static_cast<CPointListObject*>(o));
  DestroyList(head);
  return points;
}

class UnsavedToolChangeTest : public ::testing::Test {
 protected:
  void Start() {
    h = std::make_unique<HeadlessApp>([](HeadlessBackend& b) { return std::make_unique<COrvaApp>(b); });
    app = static_cast<COrvaApp*>(h->app.get());
    app->registerWithDesktop = false;
    app->frameRect = Rect{0, 0, 800, 600};
    RegisterObjectFactories();
    ASSERT_TRUE(app->InitInstance({}));
    h->AdvanceTime(1001);  // the splash goes
    h->RunUntilIdle();
    view = static_cast<COrvaView*>(app->Frame()->GetActiveView());
    ASSERT_NE(view, nullptr);
    // The top view about the origin, ten pixels per unit.
    view->SetStandardView(3);
    view->zoomScale = 1.0f;
    view->Redraw();
    h->RunUntilIdle();
  }
  void TearDown() override {
    if (h) h->app->DestroyMainFrame();
    h.reset();
  }
  void Command(int id) {
    app->Frame()->Send(kMsgCommand, static_cast<uint64_t>(id));
    h->RunUntilIdle();
  }
  // Eleven points along x from -5 to 5 at y = 2, picked: every deformation along x moves them.
  CCurveObject* AddRow() {
    std::vector<Vec3> points;
    for (int i = 0; i <= 10; ++i) points.emplace_back(static_cast<float>(i - 5), 2.0f, 0.0f);
    auto curve = std::make_unique<CCurveObject>();
    curve->SetPoints(static_cast<int64_t>(points.size()), points.data());
    CCurveObject* made = AddNewObject(std::move(curve));
    BeginUndoStep();
    RedrawAllViews();
    h->RunUntilIdle();
    return made;
  }

  std::unique_ptr<HeadlessApp> h;
  COrvaApp* app = nullptr;
  COrvaView* view = nullptr;
};

// Move records as it drags; a deformation only when it ends. Either way the design just saved
// shows a change, so closing it, replacing it or leaving the program asks, and Yes writes the
// design as it is shown.
TEST_F(UnsavedToolChangeTest, ADragNotYetRecordedCountsAsAChangeForCloseNewAndExit) {
  struct ToolCase {
    const char* name;
    int command;
  };
  const ToolCase tools[] = {{"Move", kMove}, {"Bend", kBend}, {"Taper", kTaper}, {"Twist", kTwist}};
  struct Ending {
    const char* name;
    std::function<void()> run;
  };
  const Ending endings[] = {
      {"the close box", [this] { view->GetParentFrame()->Send(kMsgClose, 0); }},
      {"File > New", [this] { Command(kCmdFileNew); }},
      {"Exit", [this] { Command(kCmdAppExit); }},
  };
  const std::string dir = testing_support::ScratchDirectory();
  for (const ToolCase& tool : tools) {
    for (const Ending& ending : endings) {
      SCOPED_TRACE(std::string(tool.name) + ", " + ending.name);
      TearDown();
      Start();
      CCurveObject* row = AddRow();
      const std::string path = dir + "/" + tool.name + std::to_string(&ending - endings) + ".ozd";
      Document* doc = view->GetDocument();
      ASSERT_TRUE(doc->DoSave(path));
      ASSERT_FALSE(doc->IsModified());
      const std::vector<Vec3> saved = PointsOf(*row);

      Command(tool.command);
      ViewDriver(*h, view).Drag({Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(2, 0, 0), Vec3(3, 0, 0)});
      const std::vector<Vec3> shown = PointsOf(*row);
      ASSERT_GT(MostMoved(shown, saved), 1e-3f);

      h->backend.messageBoxTexts.clear();
      h->backend.messageBoxAnswers = {kIdYes};
      ending.run();
      h->RunUntilIdle();
      ASSERT_EQ(h->backend.messageBoxTexts.size(), 1u);
      EXPECT_NE(h->backend.messageBoxTexts[0].find("Save changes"), std::string::npos);
      const std::vector<Vec3> written = FirstCurveInFile(path);
      ASSERT_EQ(written.size(), shown.size());
      EXPECT_LT(MostMoved(written, shown), 1e-5f);
    }
  }
}

}  // namespace
