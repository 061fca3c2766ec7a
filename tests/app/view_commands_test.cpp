// The view's commands as the program routes them: the handler forms seen from inside the workers
// (tool slots, undo step, cursor calls), the table against the built menu bar, one command reaching
// its handler from a menu message, a posted command and a hotkey alike, the check marks of menus and
// toolbars following the active view, Undo and Redo, Pick, Language, and what happens without a view.
#include "app/view_commands.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <utility>

#include "app/language_command.h"
#include "app/main_frame.h"
#include "app/menus.h"
#include "app/orva_app.h"
#include "app/settings.h"
#include "app/shell.h"
#include "app/ui_strings.h"
#include "language_test_files.h"
#include "model/object_list.h"
#include "model/scene_model.h"
#include "model/scene_object.h"
#include "model/type_registry.h"
#include "support/headless_app.h"
#include "support/test_paths.h"
#include "tools/input/pick_tools.h"
#include "tools/kit/interactive_tool.h"
#include "tools/kit/snapping.h"
#include "tools/kit/tool_services.h"
#include "tools/transforms/transform_tool.h"
#include "view/orva_view.h"

namespace {

// Stands for whatever tool runs when a command comes: a curve being input, a deformation.
class RecordingTool : public CInteractiveTool {
 public:
  static constexpr int kId = 4242;
  explicit RecordingTool(const ToolKey& key) : CInteractiveTool(key, kToolCommand) {}
  int CommandId() override { return kId; }
  void Undo() override { ++undos; }
  void Redo() override { ++redos; }
  int undos = 0;
  int redos = 0;
};

// What a worker finds when it is called.
struct WorkerCall {
  size_t row = 0;
  CInteractiveTool* active = nullptr;
  CInteractiveTool* base = nullptr;
  bool basePicks = false;
  int newStepPending = -1;
  size_t cursorCalls = 0;
};

std::vector<WorkerCall> g_calls;
RecordingShellHost* g_shell = nullptr;

template <size_t Row>
void RecordingWorker() {
  WorkerCall call;
  call.row = Row;
  call.active = GetTool(0);
  call.base = g_baseTool.get();
  call.basePicks = dynamic_cast<CPickTool*>(g_baseTool.get()) != nullptr;
  if (CSceneModel* model = CurrentUndoModel()) call.newStepPending = model->newStepPending;
  call.cursorCalls = g_shell ? g_shell->cursorIds.size() : 0;
  g_calls.push_back(call);
}

template <size_t... Rows>
constexpr std::array<void (*)(), sizeof...(Rows)> MakeRecordingWorkers(std::index_sequence<Rows...>) {
  return {&RecordingWorker<Rows>...};
}
constexpr size_t kRows = 201;
constexpr auto kRecordingWorkers = MakeRecordingWorkers(std::make_index_sequence<kRows>());

// The table with a recording worker in every row.
std::vector<ViewCommandRow> RecordingTable() {
  std::vector<ViewCommandRow> rows(ViewCommandTable().begin(), ViewCommandTable().end());
  for (size_t i = 0; i < rows.size() && i < kRows; ++i) rows[i].worker = kRecordingWorkers[i];
  return rows;
}

const ViewCommandRow* RowOf(int id) {
  for (const ViewCommandRow& row : ViewCommandTable())
    if (row.id == id) return &row;
  return nullptr;
}

bool Mapped(const ViewCommandRow& row) { return !std::holds_alternative<std::monostate>(row.worker); }

void CollectIds(const Menu& menu, std::vector<int>& ids) {
  for (int pos = 0; pos < menu.Count(); ++pos) {
    if (const Menu* sub = menu.GetSubMenu(pos)) CollectIds(*sub, ids);
    else if (!menu.IsSeparator(pos)) ids.push_back(menu.GetItemId(pos));
  }
}

std::string ItemText(Menu& bar, int id) {
  Menu::Found found = bar.FindCommand(id);
  return found ? found.menu->GetItemText(found.pos) : std::string("(none)");
}

class ViewCommandsTest : public ::testing::Test {
 protected:
  std::unique_ptr<HeadlessApp> h;
  COrvaApp* app = nullptr;
  RecordingShellHost* shell = nullptr;

  // The program started as it starts itself, every outside program configured, on a new design.
  void Start(const std::vector<std::string>& args = {}) {
    h = std::make_unique<HeadlessApp>([](HeadlessBackend& b) { return std::make_unique<COrvaApp>(b); });
    app = static_cast<COrvaApp*>(h->app.get());
    app->registerWithDesktop = false;
    app->frameRect = Rect{0, 0, 800, 600};
    for (OutsideProgram p : {OutsideProgram::kCimagraphi, OutsideProgram::kDeskProto, OutsideProgram::kObjet,
                             OutsideProgram::kPerfactory})
      h->backend.profile.WriteInt(kOutsideProgramSection, OutsideProgramProfileName(p), 1);
    RegisterObjectFactories();
    ASSERT_TRUE(app->InitInstance(args));
    h->AdvanceTime(kSplashStartTimeout + 1);
    h->RunUntilIdle();
    shell = &ResetRecordingShellHost();
    g_shell = shell;
    g_calls.clear();
  }
  void TearDown() override {
    g_shell = nullptr;
    g_calls.clear();
    if (h) h->app->DestroyMainFrame();
    h.reset();
  }
  CMainFrame* Frame() const { return app->Frame(); }
  COrvaView* View() const { return dynamic_cast<COrvaView*>(Frame()->GetActiveView()); }
  Menu& Bar() const { return *Frame()->GetMenuBar(); }
  void Post(int id) {
    app->PostCommand(id);
    h->RunUntilIdle();
  }
  // The check state the menu shows for the id once its popup is opened.
  bool MenuChecked(int id) {
    Menu::Found found = Bar().FindCommand(id);
    EXPECT_TRUE(found) << id;
    if (!found) return false;
    Frame()->UpdateMenuPopup(*found.menu);
    return found.menu->IsChecked(found.pos);
  }
  // The pressed state of the id's toolbar button after the idle update.
  bool ButtonPressed(int id) {
    Frame()->UpdateToolBars();
    for (const auto& bar : Frame()->ToolBars())
      for (const ToolButton& b : bar->Buttons())
        if (b.command == id) return b.checked;
    ADD_FAILURE() << "no button " << id;
    return false;
  }
  // The ids among `ids` whose menu items are checked.
  std::vector<int> CheckedAmong(std::initializer_list<int> ids) {
    std::vector<int> out;
    for (int id : ids)
      if (MenuChecked(id)) out.push_back(id);
    return out;
  }
};

constexpr std::initializer_list<int> kModeIds = {3100, 3101, 3102, 3103, 3104, 3105};
constexpr std::initializer_list<int> kOrientationIds = {3200, 3201, 3202, 3203, 3204, 3205, 3206};

TEST(ViewCommandTable, HoldsEveryCommandOnceInItsFormAndTheMarksOfModesOrientationsSnapAndAxis) {
  std::map<CommandForm, int> forms;
  std::set<int> ids;
  for (const ViewCommandRow& row : ViewCommandTable()) {
    ++forms[row.form];
    EXPECT_TRUE(ids.insert(row.id).second) << "twice: " << row.id;
  }
  EXPECT_EQ(ViewCommandTable().size(), 201u);
  EXPECT_EQ(forms[CommandForm::kPickToolFirst], 84);
  EXPECT_EQ(forms[CommandForm::kWorkerFirst], 79);
  EXPECT_EQ(forms[CommandForm::kView], 34);
  EXPECT_EQ(forms[CommandForm::kAlone], 4);
  for (int id : {3600, 57643, 57644, 1103}) EXPECT_EQ(RowOf(id)->form, CommandForm::kAlone) << id;
  for (int id = 3100; id <= 3441; ++id)
    if (const ViewCommandRow* row = RowOf(id)) {
      EXPECT_EQ(row->form == CommandForm::kView, id != 3415) << id;
    }
  // The run-time items have their rows from the start; the remap table's ids have none.
  for (int id : {7200, 9301, 9131, 9132, 1005, 1006, 1007, 1008, 1009, 1010, 1011}) EXPECT_NE(RowOf(id), nullptr) << id;
  for (int id : {9032, 10000}) EXPECT_EQ(RowOf(id), nullptr) << id;

  std::set<int> marks;
  for (const ViewUpdateRow& row : ViewUpdateTable()) marks.insert(row.id);
  std::set<int> expected = {3002, 5010};
  expected.insert(kModeIds.begin(), kModeIds.end());
  expected.insert(kOrientationIds.begin(), kOrientationIds.end());
  EXPECT_EQ(marks, expected);
}

// Over every row: a "yes" row's worker meets a fresh Pick tool as the base tool and a new undo step,
// a "no" row's worker the tool that was running; the handler's cursor call comes once, after the
// worker, for those two forms and never for the view's own commands and the alone rows.
TEST_F(ViewCommandsTest, EveryRowMeetsTheToolsItsFormPromisesAndTheCursorFollowsTheWorker) {
  Start();
  const std::vector<ViewCommandRow> rows = RecordingTable();
  InstallViewCommands(*View(), rows);
  CSceneModel* model = CurrentUndoModel();
  ASSERT_NE(model, nullptr);
  for (size_t i = 0; i < rows.size(); ++i) {
    const ViewCommandRow& row = rows[i];
    SCOPED_TRACE(row.id);
    CInteractiveTool* running = MakeTool<RecordingTool>();
    CInteractiveTool* baseBefore = g_baseTool.get();
    model->newStepPending = 0;
    const size_t cursorsBefore = shell->cursorIds.size();
    g_calls.clear();
    Post(row.id);
    ASSERT_EQ(g_calls.size(), 1u);
    const WorkerCall& call = g_calls[0];
    EXPECT_EQ(call.row, i);
    const size_t cursorsAfter = shell->cursorIds.size() - call.cursorCalls;
    switch (row.form) {
      case CommandForm::kPickToolFirst:
        EXPECT_TRUE(call.basePicks);
        EXPECT_NE(call.base, baseBefore);
        EXPECT_EQ(call.active, call.base);
        EXPECT_EQ(call.newStepPending, 1);
        EXPECT_EQ(call.cursorCalls - cursorsBefore, 1u) << "the Pick tool's own";
        EXPECT_EQ(cursorsAfter, 1u);
        EXPECT_EQ(shell->cursorIds.back(), 3600);
        break;
      case CommandForm::kWorkerFirst:
        EXPECT_EQ(call.active, running);
        EXPECT_EQ(call.base, baseBefore);
        EXPECT_EQ(call.newStepPending, 0);
        EXPECT_EQ(call.cursorCalls, cursorsBefore);
        EXPECT_EQ(cursorsAfter, 1u);
        EXPECT_EQ(shell->cursorIds.back(), RecordingTool::kId);
        break;
      case CommandForm::kView:
      case CommandForm::kAlone:
        EXPECT_EQ(call.active, running);
        EXPECT_EQ(call.newStepPending, 0);
        EXPECT_EQ(shell->cursorIds.size(), cursorsBefore);
        break;
    }
  }
}

// The rows whose form is easy to get wrong, each against its neighbour of the other form.
TEST_F(ViewCommandsTest, CurveBooleanAndEstimateCommandsReturnToThePickToolOrNotAsEachNeeds) {
  Start();
  InstallViewCommands(*View(), RecordingTable());
  struct Case {
    int id;
    bool pickFirst;
  };
  const Case cases[] = {
      {7100, false}, {7101, false},  // close and open the curve being input
      {7000, false}, {7102, true},  {7104, true}, {7105, true}, {7106, true}, {7107, true}, {7108, true},
      {7200, true},  {9000, true},  {9001, true}, {9002, false},  // Subtract installs its own tool
      {9200, false}, {9201, true},  {9202, true},
      {9031, false},  // Count Round Jewel: its worker returns to the Pick tool itself
  };
  for (const Case& c : cases) {
    CInteractiveTool* running = MakeTool<RecordingTool>();
    g_calls.clear();
    Post(c.id);
    ASSERT_EQ(g_calls.size(), 1u) << c.id;
    EXPECT_EQ(g_calls[0].active == running, !c.pickFirst) << c.id;
    EXPECT_EQ(g_calls[0].basePicks && g_calls[0].active == g_calls[0].base, c.pickFirst) << c.id;
  }
}

// The menu bar and the table agree: every item is a row of the view or a command of the application,
// the document, the frame or the framework; every row but the two without an item is on the bar.
TEST_F(ViewCommandsTest, EveryMenuItemHasItsRowAndEveryRowItsItem) {
  Start();
  std::vector<int> items;
  CollectIds(Bar(), items);
  std::set<int> others = {57664, 1200, 57600, 57601, 57603, 57604, 57648, 57665, 57667, 57669};
  for (int id = 3500; id <= 3509; ++id) others.insert(id);
  for (int id = 57616; id <= 57631; ++id) others.insert(id);
  std::set<int> onBar;
  for (int id : items) {
    onBar.insert(id);
    EXPECT_TRUE(RowOf(id) != nullptr || others.count(id) != 0) << "item " << id << " has no row";
  }
  for (const ViewCommandRow& row : ViewCommandTable()) {
    const bool itemless = row.id == 3441 || row.id == 9130;
    EXPECT_EQ(onBar.count(row.id) != 0, !itemless) << row.id;
  }
}

// A menu item's message, a posted command and a hotkey reach the same handler with the same result.
TEST_F(ViewCommandsTest, OneCommandFromTheMenuAPostAndAHotkeyGivesOneResult) {
  Start();
  COrvaView* view = View();
  ASSERT_NE(view, nullptr);
  using Road = std::function<void(int id, int key, uint32_t modifiers)>;
  const std::vector<std::pair<const char*, Road>> roads = {
      {"menu message",
       [&](int id, int, uint32_t) {
         Frame()->Post(kMsgCommand, static_cast<uint64_t>(id));
         h->RunUntilIdle();
       }},
      {"posted command", [&](int id, int, uint32_t) { Post(id); }},
      {"hotkey",
       [&](int, int key, uint32_t modifiers) {
         h->PostKeyDown(Frame(), key, modifiers);
         h->RunUntilIdle();
       }},
  };
  for (const auto& [what, road] : roads) {
    SCOPED_TRACE(what);
    // W: Normal wire frame.
    view->renderMode = 400;
    road(3101, 'W', 0);
    EXPECT_EQ(view->renderMode, 0);
    // Space: Pick, which installs a new Pick tool and opens an undo step.
    CInteractiveTool* running = MakeTool<RecordingTool>();
    CSceneModel* model = CurrentUndoModel();
    model->newStepPending = 0;
    road(3600, ' ', 0);
    EXPECT_NE(GetTool(0), running);
    EXPECT_NE(dynamic_cast<CPickTool*>(GetTool(0)), nullptr);
    EXPECT_EQ(model->newStepPending, 1);
    // Ctrl+Z: Undo of the Pick tool with nothing to undo.
    shell->messages.clear();
    road(57643, 'Z', kModControl);
    ASSERT_EQ(shell->messages.size(), 1u);
    EXPECT_EQ(shell->messages[0], "No more undo!");
  }
}

TEST_F(ViewCommandsTest, MenusAndToolbarsMarkTheActiveViewsModeOrientationSnapAndObjectAxis) {
  Start();
  COrvaView* view = View();
  view->renderMode = 400;
  EXPECT_EQ(CheckedAmong(kModeIds), std::vector<int>{3105});
  EXPECT_EQ(ItemText(Bar(), 3105).substr(0, 10), "Ren&dering");
  EXPECT_TRUE(ButtonPressed(3105));
  EXPECT_FALSE(ButtonPressed(3100));

  view->orientation = 5;
  EXPECT_EQ(CheckedAmong(kOrientationIds), std::vector<int>{3205});
  EXPECT_TRUE(ButtonPressed(3205));
  view->orientation = 0;
  EXPECT_EQ(CheckedAmong(kOrientationIds), std::vector<int>{3200});
  EXPECT_TRUE(ButtonPressed(3200));

  // Fine Snap through its command: fine at start, coarse, fine again.
  EXPECT_TRUE(MenuChecked(3002));
  EXPECT_TRUE(ButtonPressed(3002));
  Post(3002);
  EXPECT_FLOAT_EQ(g_snapFactor, 1.0f);
  EXPECT_FALSE(MenuChecked(3002));
  EXPECT_FALSE(ButtonPressed(3002));
  Post(3002);
  EXPECT_FLOAT_EQ(g_snapFactor, 0.1f);
  EXPECT_TRUE(MenuChecked(3002));

  // Object Axis: off at the world origin, on at the object axis.
  EXPECT_FALSE(MenuChecked(5010));
  EXPECT_FALSE(ButtonPressed(5010));
  g_transformReference = 2;
  EXPECT_TRUE(MenuChecked(5010));
  EXPECT_TRUE(ButtonPressed(5010));
  g_transformReference = 0;
  EXPECT_FALSE(MenuChecked(5010));
  // A mark never enables or disables its item.
  for (const ViewUpdateRow& row : ViewUpdateTable()) {
    CommandUI ui(row.id);
    EXPECT_TRUE(Frame()->RouteUpdate(ui)) << row.id;
    EXPECT_FALSE(ui.EnableWasSet()) << row.id;
  }
}

TEST_F(ViewCommandsTest, TheMarksFollowTheViewThatIsActivated) {
  Start();
  COrvaView* first = View();
  first->renderMode = 10;
  Post(57648);  // a second window of the design
  COrvaView* second = View();
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, first);
  second->renderMode = 300;
  EXPECT_EQ(CheckedAmong(kModeIds), std::vector<int>{3104});
  EXPECT_TRUE(ButtonPressed(3104));
  Frame()->MDIActivate(first->GetParentFrame());
  h->RunUntilIdle();
  ASSERT_EQ(View(), first);
  EXPECT_EQ(CheckedAmong(kModeIds), std::vector<int>{3100});
  EXPECT_TRUE(ButtonPressed(3100));
  EXPECT_FALSE(ButtonPressed(3104));
  Frame()->MDIActivate(second->GetParentFrame());
  h->RunUntilIdle();
  EXPECT_EQ(CheckedAmong(kModeIds), std::vector<int>{3104});
}

TEST_F(ViewCommandsTest, UndoAndRedoGoToTheActiveToolAloneAndPickOpensANewStep) {
  Start();
  // The Pick tool with no history says so.
  Post(3600);
  ASSERT_NE(dynamic_cast<CPickTool*>(GetTool(0)), nullptr);
  shell->messages.clear();
  Post(57643);
  Post(57644);
  EXPECT_EQ(shell->messages, (std::vector<std::string>{"No more undo!", "No more redo!"}));

  // A running tool takes them itself: no tool change, no cursor, no message.
  auto* running = MakeTool<RecordingTool>();
  const size_t cursors = shell->cursorIds.size();
  shell->messages.clear();
  Post(57643);
  Post(57644);
  Post(57643);
  EXPECT_EQ(GetTool(0), running);
  EXPECT_EQ(running->undos, 2);
  EXPECT_EQ(running->redos, 1);
  EXPECT_EQ(shell->cursorIds.size(), cursors);
  EXPECT_TRUE(shell->messages.empty());

  // Pick while Pick is active: a new Pick tool and a new undo step, the cursor set once by Pick.
  Post(3600);
  CInteractiveTool* pick = GetTool(0);
  CSceneModel* model = CurrentUndoModel();
  model->newStepPending = 0;
  const size_t before = shell->cursorIds.size();
  Post(3600);
  EXPECT_NE(GetTool(0), pick);
  EXPECT_NE(dynamic_cast<CPickTool*>(GetTool(0)), nullptr);
  EXPECT_EQ(model->newStepPending, 1);
  EXPECT_EQ(shell->cursorIds.size(), before + 1);
  EXPECT_EQ(shell->statusTexts.back(), "Picking...");
}

// Undelete through the menu's road: the last deletion comes back picked, an older one moves forward.
TEST_F(ViewCommandsTest, UndeleteBringsBackTheLastDeletionPicked) {
  Start({testing_support::TestSourceDirectory() + "/../data/samples/ring.ozd"});
  ASSERT_NE(g_objectListHead, nullptr);
  ASSERT_NE(g_objectListHead->next, nullptr);
  CSceneObject* last = g_objectListHead;
  CSceneObject* older = g_objectListHead->next;
  last->state = -1;
  older->state = -2;
  Post(2001);
  EXPECT_EQ(last->state, 1);
  EXPECT_EQ(older->state, -1);
  EXPECT_NE(dynamic_cast<CPickTool*>(GetTool(0)), nullptr);
}

// Language from the menu: the dialog picks a language file, menus and strings switch, and the item
// then goes back to English without the dialog; a hotkey beside an item survives both switches.
TEST_F(ViewCommandsTest, LanguageSwitchesMenusAndStringsAndBackKeepingTheHotkeyTexts) {
  const std::string file = GetProgramDirectory() + "routing-upper.str";
  langtest::WriteBytes(file, langtest::MakeTranslatedFile("Routing Upper", langtest::Upper));
  Start();
  ASSERT_EQ(ItemText(Bar(), 3101), "Normal &wire frame\tW");
  ASSERT_EQ(ItemText(Bar(), 1103), "&Language");
  bool listed = false;
  h->dialogs.Expect(kChooseLanguageDialogId).Call([&listed](Dialog& d) {
    for (int i = 0; i < d.GetCount(kChooseLanguageListId); ++i) {
      if (d.GetItemString(kChooseLanguageListId, i) != "Routing Upper") continue;
      listed = d.OnUserSelect(kChooseLanguageListId, i);
    }
  }).Ok();
  Frame()->Post(kMsgCommand, 1103);
  h->RunUntilIdle();
  EXPECT_TRUE(listed);
  EXPECT_EQ(g_settings.LanguageStrings, "routing-upper.str");
  EXPECT_EQ(ItemText(Bar(), 3101), "NORMAL &WIRE FRAME\tW");
  EXPECT_EQ(ItemText(Bar(), 1103), "Change to English (&L)");
  EXPECT_EQ(GetUIString(10018), "CANNOT OPEN FILE!");
  // Back to English with no dialog (an unexpected one fails the test).
  Frame()->Post(kMsgCommand, 1103);
  h->RunUntilIdle();
  EXPECT_EQ(g_settings.LanguageStrings, "");
  EXPECT_EQ(ItemText(Bar(), 3101), "Normal &wire frame\tW");
  EXPECT_EQ(ItemText(Bar(), 1103), "&Language");
  EXPECT_EQ(GetUIString(10018), "Cannot open file!");
  EXPECT_TRUE(h->dialogs.scripts.empty());
  std::filesystem::remove(file);
}

// Every command of the menus has its worker, and each is enabled in the start-up state.
TEST_F(ViewCommandsTest, EveryMenuCommandHasItsWorkerAndIsEnabled) {
  Start();
  std::vector<int> unmapped;
  for (const ViewCommandRow& row : ViewCommandTable())
    if (!Mapped(row) && Bar().FindCommand(row.id)) unmapped.push_back(row.id);
  EXPECT_TRUE(unmapped.empty()) << "without a worker: " << ::testing::PrintToString(unmapped);
  for (const ViewCommandRow& row : ViewCommandTable())
    if (Mapped(row)) {
      EXPECT_TRUE(Frame()->UpdateCommand(row.id).Enabled()) << row.id;
    }
}

// With no view open nothing handles a view command, nothing breaks, and the ids that never had a
// handler are quiet too.
TEST_F(ViewCommandsTest, WithNoViewOpenEveryCommandDoesNothing) {
  Start();
  ChildFrame* child = Frame()->MDIGetActive();
  ASSERT_NE(child, nullptr);
  child->Send(kMsgClose);
  h->RunUntilIdle();
  ASSERT_EQ(Frame()->GetActiveView(), nullptr);
  const size_t cursors = shell->cursorIds.size();
  std::vector<int> ids = {9032, 10000};
  for (const ViewCommandRow& row : ViewCommandTable()) ids.push_back(row.id);
  for (int id : ids) {
    Post(id);
    EXPECT_FALSE(Frame()->UpdateCommand(id).Enabled()) << id;
  }
  EXPECT_EQ(shell->cursorIds.size(), cursors);
  EXPECT_TRUE(shell->messages.empty());
  EXPECT_EQ(Frame()->GetActiveView(), nullptr);
}

}  // namespace
