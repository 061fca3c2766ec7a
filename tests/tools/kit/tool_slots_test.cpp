// The tool slots: which tool is active, what a new tool replaces and ends, what becomes of tools
// with no current camera, the return to the pick tool, and the tools that belong to a model.
#include <gtest/gtest.h>

#include <memory>

#include "model/document_file.h"
#include "support/headless_app.h"
#include "support/test_paths.h"
#include "tools/input/pick_tools.h"
#include "tools/kit/point_input.h"
#include "tools/kit/tool_dialog.h"
#include "tools/tool_support.h"

namespace {

class ToolSlotsTest : public ToolTest {
 protected:
  CSceneModel model;
  CViewCamera camera;
};

TEST_F(ToolSlotsTest, ANewToolTakesItsSlotAndEndsTheCommandTool) {
  const int statics = LiveToolCount();
  ShowModel(camera, model);
  auto* base = MakeTool<LoggingTool>("base", &log);
  ASSERT_EQ(g_baseTool.get(), base);
  auto* command = MakeTool<LoggingTool>("command", &log, kToolCommand);
  EXPECT_EQ(g_commandTool.get(), command);
  EXPECT_EQ(g_baseTool.get(), base);
  LoggingTool override1(kOverrideTool, "override", &log);  // the command tool ends for every level
  EXPECT_EQ(g_commandTool, nullptr);
  EXPECT_EQ(g_overrideTool, &override1);
  EXPECT_EQ(log, (std::vector<std::string>{"command leaves commit with camera"}));
  EXPECT_EQ(RetiredToolCount(), 1);  // its memory waits for the idle loop
  FreeRetiredTools();
  EXPECT_EQ(log.back(), "command freed");

  struct Active {
    const char* name;
    CInteractiveTool* override;
    bool command;
    CInteractiveTool* expected0;
    CInteractiveTool* expected2;
  };
  auto* command2 = MakeTool<LoggingTool>("command2", &log, kToolCommand);  // clears nothing but the command slot
  g_overrideTool = nullptr;
  const Active cases[] = {
      {"override over all", &override1, true, &override1, &override1},
      {"command over base", nullptr, true, command2, command2},
      {"only the base", nullptr, false, base, nullptr},
  };
  for (const Active& c : cases) {
    g_overrideTool = c.override;
    if (!c.command && g_commandTool) RetireTool(std::move(g_commandTool), true);
    EXPECT_EQ(GetTool(0), c.expected0) << c.name;
    EXPECT_EQ(GetTool(2), c.expected2) << c.name;
    EXPECT_EQ(GetTool(1), base) << c.name;
  }
  // A base tool bound to a camera that is not current is no view's business here.
  CViewCamera other;
  base->boundCamera = &other;
  EXPECT_EQ(GetTool(1), nullptr);
  base->boundCamera = nullptr;

  // A new base tool with a camera: the foreground is cleared, the old base tool commits before the
  // new undo step begins.
  log.clear();
  g_overrideTool = &override1;
  model.newStepPending = 0;
  auto* next = MakeTool<LoggingTool>("next", &log);
  EXPECT_EQ(g_baseTool.get(), next);
  EXPECT_EQ(g_overrideTool, nullptr);
  EXPECT_EQ(model.newStepPending, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"base leaves commit with camera"}));
  FreeRetiredTools();
  EXPECT_EQ(LiveToolCount(), statics + 2);  // next, and the override tool of this test
}

TEST_F(ToolSlotsTest, WithNoCameraANewBaseToolIsNotInstalledAndTheDisplacedOneIsDropped) {
  auto* first = MakeTool<LoggingTool>("first", &log);
  EXPECT_EQ(g_baseTool, nullptr);  // not installed by its construction
  InstallBaseTool(first);
  EXPECT_EQ(g_baseTool.get(), first);

  LoggingTool override1(kOverrideTool, "override", &log);
  auto* second = MakeTool<LoggingTool>("second", &log);
  EXPECT_EQ(g_overrideTool, nullptr);  // cleared even with no camera
  EXPECT_EQ(g_baseTool.get(), first);  // the base slot keeps its tool
  InstallBaseTool(second);
  EXPECT_EQ(g_baseTool.get(), second);
  EXPECT_EQ(log, (std::vector<std::string>{"first leaves drop without camera"}));
  FreeRetiredTools();
  EXPECT_EQ(log.back(), "first freed");
}

TEST_F(ToolSlotsTest, NewSaveAndReturnToPickLeaveExactlyOneLiveToolWithNoCamera) {
  const int statics = LiveToolCount();
  const std::string path = testing_support::ScratchDirectory() + "/design.ozd";
  LinkObject(MakeLine(Vec3(0, 0, 0), Vec3(1, 0, 0)));
  for (int round = 0; round < 2; ++round) {
    model.NewModel();
    LinkObject(MakeLine(Vec3(0, 0, 0), Vec3(1, 0, 0)));
    ASSERT_EQ(SaveModel(model, path), 1);
    ReturnToPickTool();
    FreeRetiredTools();
    EXPECT_EQ(LiveToolCount(), statics + 1) << round;
    ASSERT_NE(g_baseTool, nullptr);
    EXPECT_EQ(g_baseTool->CommandId(), 3600);
  }
  // With a camera the pick tool installs itself: still one.
  ShowModel(camera, model);
  ReturnToPickTool();
  FreeRetiredTools();
  EXPECT_EQ(LiveToolCount(), statics + 1);
  EXPECT_EQ(shell->statusTexts.back(), "Picking...");
  EXPECT_EQ(shell->cursorIds.back(), 3600);
}

TEST_F(ToolSlotsTest, AToolThatReturnsToPickFromItsOwnHandlerLivesUntilTheHandlerEnds) {
  struct SelfEnding : CInteractiveTool {
    explicit SelfEnding(const ToolKey& key) : CInteractiveTool(key, kToolBase) {}
    int marker = 7;
    int seen = 0;
    void OnLButtonDown(uint32_t, int, int) override {
      ReturnToPickTool();
      FreeRetiredTools();  // an idle turn inside the handler must not free it
      seen = marker;       // still our own memory
    }
  };
  ShowModel(camera, model);
  auto* tool = MakeTool<SelfEnding>();
  ASSERT_EQ(g_baseTool.get(), tool);
  camera.Resize(50, 50);
  camera.OnLButtonDown(1, 5, 5);
  EXPECT_EQ(tool->seen, 7);
  EXPECT_EQ(g_baseTool->CommandId(), 3600);
  EXPECT_EQ(RetiredToolCount(), 1);
  FreeRetiredTools();
  EXPECT_EQ(RetiredToolCount(), 0);
}

TEST_F(ToolSlotsTest, ABaseToolOfAModelFollowsItsViewsAndGoesWithTheModel) {
  auto owned = std::make_unique<CSceneModel>();
  CViewCamera first, second;
  first.model = owned.get();
  second.model = owned.get();
  ShowModel(first, *owned);
  auto* curve = MakeTool<LoggingTool>("curve", &log);
  curve->ownerModel = owned.get();
  curve->boundCamera = &first;
  owned->ownedTool = curve;

  // Another view of the same design takes the tool along; making it current twice changes nothing.
  SetCurrentCamera(&second);
  EXPECT_EQ(curve->boundCamera, &second);
  curve->boundCamera = &first;
  g_listCell = nullptr;
  SetCurrentCamera(&second);
  EXPECT_EQ(curve->boundCamera, &first);
  EXPECT_EQ(g_listCell, nullptr);
  // A view of another design does not.
  SetCurrentCamera(&camera);
  camera.model = &model;
  SetCurrentCamera(nullptr);
  SetCurrentCamera(&camera);
  EXPECT_EQ(curve->boundCamera, &first);
  // A tool with no model binds only to a camera with no model yet.
  CViewCamera bare;
  auto* plain = MakeTool<LoggingTool>("plain", &log);
  EXPECT_EQ(g_baseTool.get(), plain);
  SetCurrentCamera(&bare);
  EXPECT_EQ(plain->boundCamera, &bare);
  SetCurrentCamera(&camera);
  EXPECT_EQ(plain->boundCamera, &bare);

  // The design's end ends its own tool with no camera current, and the camera comes back.
  InstallBaseTool(nullptr);
  FreeRetiredTools();
  log.clear();
  auto* curve2 = MakeTool<LoggingTool>("curve2", &log);
  ASSERT_EQ(g_baseTool.get(), curve2);
  log.clear();
  owned->ownedTool = curve2;
  owned.reset();
  EXPECT_EQ(log.front(), "curve2 leaves drop without camera");
  EXPECT_EQ(g_baseTool, nullptr);
  EXPECT_EQ(g_currentCamera, &camera);
  FreeRetiredTools();
  EXPECT_EQ(log.back(), "curve2 freed");

  // With no owned tool only the binding of a base tool of that model goes.
  CSceneModel third;
  auto* bound = MakeTool<LoggingTool>("bound", &log);
  bound->ownerModel = &third;
  bound->boundCamera = &camera;
  DetachToolsFromModel(&third);
  EXPECT_EQ(bound->boundCamera, nullptr);
  EXPECT_EQ(bound->ownerModel, nullptr);  // nothing points at the design once it is gone
  EXPECT_EQ(g_baseTool.get(), bound);
}

TEST_F(ToolSlotsTest, UndoAndRedoReachOnlyTheActiveTool) {
  ShowModel(camera, model);
  ReturnToPickTool();
  GetTool(0)->Undo();
  GetTool(0)->Redo();
  EXPECT_EQ(shell->messages, (std::vector<std::string>{"No more undo!", "No more redo!"}));
  // A picked object's pick is taken back and done again.
  CSceneObject* line = LinkObject(MakeLine(Vec3(0, 0, 0), Vec3(1, 0, 0)));
  BeginUndoStep();
  RecordUndo(line, kUndoSavedCopy);
  line->state = kStatePicked;
  GetTool(0)->Undo();
  EXPECT_EQ(line->state, kStateShown);
  GetTool(0)->Redo();
  EXPECT_EQ(line->state, kStatePicked);

  // While a static input tool is active, nothing happens.
  Vec3 out;
  StartVectorInput(&out, 9000, 1);
  shell->messages.clear();
  GetTool(0)->Undo();
  GetTool(0)->Redo();
  EXPECT_TRUE(shell->messages.empty());
  EXPECT_EQ(line->state, kStatePicked);
  EXPECT_EQ(ActiveToolCommandId(), 4005);
}

TEST_F(ToolSlotsTest, EndOverrideToolClearsTheSlotOrPostsPick) {
  Vec3 out;
  StartCrossHairInput(&out, 9000);
  EndOverrideTool();
  EXPECT_EQ(g_overrideTool, nullptr);
  EXPECT_TRUE(shell->postedCommands.empty());
  EndOverrideTool();
  EXPECT_EQ(shell->postedCommands, (std::vector<int>{3600}));
}

// A tool dialog in the running program: it is the base tool, cancelling it returns to Pick, and a
// dialog displaced with no camera current is closed at once and never runs again.
class ToolDialogTest : public ToolSlotsTest {
 public:
  static DialogTemplate Template() {
    DialogTemplate t;
    t.cx = 100;
    t.cy = 60;
    ControlTemplate cancel;
    cancel.kind = ControlKind::kPushButton;
    cancel.id = kIdCancel;
    cancel.text = "Cancel";
    cancel.cx = 40;
    cancel.cy = 14;
    t.controls.push_back(cancel);
    return t;
  }
};

struct CountingToolDialog : CToolDialog {
  CountingToolDialog(const ToolKey& key, int* runs) : CToolDialog(key, ToolDialogTest::Template()), runs_(runs) {}
  void OnMouseMove(uint32_t, int, int) override { ++*runs_; }
  int* runs_;
};

TEST_F(ToolDialogTest, ADisplacedToolDialogClosesAndIsFreed) {
  HeadlessApp app;
  const int statics = LiveToolCount();
  int runs = 0;
  auto* dialog = MakeTool<CountingToolDialog>(&runs);
  InstallBaseTool(dialog);
  ASSERT_TRUE(dialog->CreateModeless(app.frame()));
  EXPECT_TRUE(dialog->IsOpen());
  ReturnToPickTool();  // no camera: the dialog is dropped
  EXPECT_NE(g_baseTool.get(), static_cast<CInteractiveTool*>(dialog));
  EXPECT_FALSE(Window::IsLive(dialog) && dialog->IsOpen());
  app.RunUntilIdle();  // the idle loop frees it
  EXPECT_EQ(RetiredToolCount(), 0);
  EXPECT_EQ(LiveToolCount(), statics + 1);
  GetTool(0)->OnMouseMove(1, 0, 0);
  EXPECT_EQ(runs, 0);
}

TEST_F(ToolDialogTest, CancelEndsTheOverrideToolFirstThenReturnsToPick) {
  HeadlessApp app;
  ShellHostInstallation recording(*shell);  // the posted commands are kept, not run
  ShowModel(camera, model);
  int runs = 0;
  auto* dialog = MakeTool<CountingToolDialog>(&runs);
  ASSERT_EQ(g_baseTool.get(), static_cast<CInteractiveTool*>(dialog));
  ASSERT_TRUE(dialog->CreateModeless(app.frame()));
  Vec3 out;
  StartVectorInput(&out, 9000, 0);
  dialog->OnCancel();
  EXPECT_EQ(g_overrideTool, nullptr);
  EXPECT_EQ(g_baseTool.get(), static_cast<CInteractiveTool*>(dialog));  // still the base tool
  dialog->OnCancel();
  EXPECT_EQ(shell->postedCommands, (std::vector<int>{3600}));
}

}  // namespace
