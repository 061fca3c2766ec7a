// One reset for the whole program, and the shell with no host or with the harness's host.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/layer_table.h"
#include "app/shell.h"
#include "app/ui_strings.h"
#include "model/curve_object.h"
#include "model/object_list.h"
#include "platform/headless/headless_dialogs.h"
#include "platform/program_state.h"
#include "support/headless_app.h"

namespace {

std::vector<std::string> g_resetOrder;
void ResetPlatformProbe() { g_resetOrder.push_back("platform"); }
void ResetAppProbe() { g_resetOrder.push_back("app"); }
void ResetModelProbe() { g_resetOrder.push_back("model"); }

TEST(ProgramState, ResetsRunOncePerRegistrationLayerByLayer) {
  const int before = RegisteredStateResetCount();
  // Registered out of order, one of them twice.
  RegisterStateReset(StateLayer::kPlatform, ResetPlatformProbe);
  RegisterStateReset(StateLayer::kApp, ResetAppProbe);
  RegisterStateReset(StateLayer::kModel, ResetModelProbe);
  RegisterStateReset(StateLayer::kApp, ResetAppProbe);
  EXPECT_EQ(RegisteredStateResetCount(), before + 3);
  g_resetOrder.clear();
  ResetProgramState();
  EXPECT_EQ(g_resetOrder, (std::vector<std::string>{"app", "model", "platform"}));
  g_resetOrder.clear();
  ResetStateLayer(StateLayer::kModel);
  EXPECT_EQ(g_resetOrder, std::vector<std::string>{"model"});
}

// Globals of every layer, left as a test might leave them, are back at their start-up values.
TEST(ProgramState, ResetPutsTheGlobalsOfEveryLayerBack) {
  HeadlessDialogs dialogs;
  SetDialogBackend(&dialogs);
  RecordingShellHost& host = ResetRecordingShellHost();
  ShowStatusText("busy");
  BeginWaitCursor();
  g_layerTable[3].visible = 0;
  g_currentLayer = 5;
  CSceneObject* curve = new CCurveObject();
  g_objectListHead = curve;
  g_appendCell = &curve->next;
  AppendUIString(7, "changed");
  SetCursorShape(kCursorWait);

  ResetProgramState();
  EXPECT_EQ(GetDialogBackend(), nullptr);
  EXPECT_EQ(InstalledShellHost(), nullptr);
  EXPECT_TRUE(host.statusTexts.empty());
  EXPECT_EQ(g_statusText, "");
  EXPECT_EQ(WaitCursorCount(), 0);
  EXPECT_EQ(IsLayerVisible(3), 1);
  EXPECT_EQ(g_currentLayer, 0);
  EXPECT_EQ(g_objectListHead, nullptr);
  EXPECT_EQ(GetUIString(7), "");
  EXPECT_EQ(CurrentCursorShape(), kCursorArrow);
}

// With no host nobody can see a message box or answer a file dialog: the test that asks for one
// fails. What needs nobody passes quietly.
TEST(ProgramState, ShellWithoutAHostFailsTheTestOnABoxOrAFileDialog) {
  ASSERT_EQ(InstalledShellHost(), nullptr);
  EXPECT_NONFATAL_FAILURE(ShowMessage("Invalid file format!"), "message box with no shell host: Invalid file format!");
  int index = 1;
  const char* chosen = "not asked";
  EXPECT_NONFATAL_FAILURE(chosen = PromptFileName(false, index, "A (*.a)|*.a|", nullptr, nullptr, nullptr),
                          "file dialog with no shell host: save");
  EXPECT_EQ(chosen, nullptr);
  ShowStatusText("Ready");
  BeginWaitCursor();
  EndWaitCursor();
  PostCommand(40001);
  EXPECT_FALSE(PollUserAbort());
  EXPECT_EQ(g_statusText, "Ready");

  // The handler sees what was asked; the program's default writes it out instead.
  std::vector<std::string> reported;
  auto previous = SetMissingShellHostHandler([&](const std::string& what) { reported.push_back(what); });
  EXPECT_EQ(ShowMessage("Cannot open file!"), 1);
  SetMissingShellHostHandler(previous);
  EXPECT_EQ(reported, std::vector<std::string>{"message box with no shell host: Cannot open file!"});
}

// The harness installs the framework's host: a box that model or tool code shows goes to the
// backend's scripts, and one that no script expects fails the test.
TEST(ProgramState, HarnessRoutesShellBoxesThroughTheBackendScripts) {
  {
    HeadlessApp h;
    ASSERT_NE(InstalledShellHost(), nullptr);
    h.backend.messageBoxAnswers = {kIdOk};
    ShowMessage("Invalid file format!");
    EXPECT_NONFATAL_FAILURE(ShowMessage("Not scripted"), "unexpected message box: Not scripted");
    EXPECT_EQ(h.backend.messageBoxTexts, (std::vector<std::string>{"Invalid file format!", "Not scripted"}));
    EXPECT_EQ(GetDialogBackend(), &h.dialogs);
  }
  EXPECT_EQ(InstalledShellHost(), nullptr);
  EXPECT_EQ(GetDialogBackend(), nullptr);

  // A host a test installs inside the harness's life stays until the test takes it away.
  {
    HeadlessApp h;
    RecordingShellHost& host = ResetRecordingShellHost();
    ShowMessage("recorded");
    EXPECT_EQ(host.messages, std::vector<std::string>{"recorded"});
    EXPECT_TRUE(h.backend.messageBoxTexts.empty());
  }
  EXPECT_NE(InstalledShellHost(), nullptr);
}

}  // namespace
