// A design changed by a tool that has not yet recorded its work, in the program as it runs on the
// headless backend: the design just saved counts as changed from the tool's first change on, so the
// close box, File > New and Exit ask "Save changes?", and Yes writes the design as it is shown.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "model/document_file.h"
#include "model/object_list.h"
#include "model/record_stream.h"
#include "model/scene_model.h"
#include "platform/messages.h"
#include "running_program.h"
#include "support/test_paths.h"
#include "support/view_driver.h"
#include "tools/drag_row.h"
#include "view/current_view.h"
#include "view/orva_view.h"

namespace {

constexpr int kMove = 5000, kBend = 6000, kTaper = 6002, kTwist = 6008;

using dragrow::MostMoved;
using dragrow::PointsOf;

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

class UnsavedToolChangeTest : public RunningProgramTest {
 protected:
  void SetUp() override {}
  // The program started, its view turned to the top about the origin, ten pixels per unit.
  void Start() {
    StartProgram();
    view = static_cast<COrvaView*>(app->Frame()->GetActiveView());
    ASSERT_NE(view, nullptr);
    view->SetStandardView(3);
    view->zoomScale = 1.0f;
    view->Redraw();
    h->RunUntilIdle();
  }
  void Command(int id) {
    app->Frame()->Send(kMsgCommand, static_cast<uint64_t>(id));
    h->RunUntilIdle();
  }
  // The drag tests' row, picked.
  CCurveObject* AddRow() {
    CCurveObject* made = AddNewObject(dragrow::MakeRow());
    BeginUndoStep();
    RedrawAllViews();
    h->RunUntilIdle();
    return made;
  }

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
