/*
 * Drives the application framework through a headless backend: command routing, the message queue,
 * timers, frames, toolbars, saving, recent files and the shell helpers. Most tests share a fixture
 * whose sample document and view record what reaches them, so a test feeds in input and then
 * compares the recorded values. Posted messages take effect when the queue is run and sent ones at
 * once, which is why RunUntilIdle stands between a post and its check. Answers to message boxes
 * and file dialogs are queued on the backend before the action that asks for them. Tests that need
 * another frame, document or hook build their own application.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/shell.h"
#include "app/shell_host.h"
#include "platform/framework.h"
#include "support/headless_app.h"
#include "support/test_paths.h"

namespace {

// One id is mapped by the sample view and the other by the sample document, so the record that
// changes shows where on the route a command was handled.
constexpr int kCmdViewThing = 3100;
constexpr int kCmdDocThing = 2000;

// Opening and saving succeed without touching the disk and just note the path, so the /tmp names
// used with this class need not exist.
class SampleDoc : public Document {
 public:
  SampleDoc() {
    MapCommand(kCmdDocThing, [this] { ++docCommands; });
  }
  bool OnOpenDocument(const std::string& path) override {
    opened.push_back(path);
    return true;
  }
  bool OnNewDocument() override {
    ++newCount;
    return true;
  }
  bool OnSaveDocument(const std::string& path) override {
    saved.push_back(path);
    // The save itself clears the flag; SaveAsAsksForNameAndTakesIt relies on this when it expects
    // the document to be unmodified afterwards.
    SetModifiedFlag(false);
    return true;
  }
  int docCommands = 0;
  int newCount = 0;
  std::vector<std::string> opened;
  std::vector<std::string> saved;
};

// Keeps one record per kind of input, so a test can tell a key that arrived as a key press from
// one that was turned into a command or a character.
class SampleView : public View {
 public:
  SampleView() {
    MapCommand(kCmdViewThing, [this] {
      commands.push_back(kCmdViewThing);
      if (Application* app = Application::Current()) {
        // A command posted now runs after this handler has finished.
        if (postFrom) {
          // Posting comes before the "handler end" entry on purpose. Were the command run in
          // place, "posted" would be recorded first and the order check would fail.
          app->PostCommand(postFrom);
          order.push_back("handler end");
        }
      }
    });
    MapCommand(4000, [this] { order.push_back("posted"); });
    // Closes its own document (and with it this view) from inside the handler.
    MapCommand(4001, [this] { GetDocument()->OnCloseDocument(); });
    // The field is read when the update runs, not when the handler is mapped, so a test may set
    // checked at a later time and see it in the next update.
    MapUpdate(kCmdViewThing, [this](CommandUI& ui) { ui.SetCheck(checked); });
  }
  // Returns false even for the messages it records, so that noting a message does not claim it as
  // handled and the mapped commands still run. For the three kinds picked out here, wParam carries
  // the timer id, the key code or the character.
  bool OnMessage(const Message& msg, int64_t& result) override {
    messages.push_back(msg.message);
    if (msg.message == kMsgTimer) timers.push_back(static_cast<int>(msg.wParam));
    if (msg.message == kMsgKeyDown) keys.push_back(static_cast<int>(msg.wParam));
    if (msg.message == kMsgChar) chars.push_back(static_cast<int>(msg.wParam));
    (void)result;
    return false;
  }
  // Fills the clip and nothing else; right and bottom are exclusive. A clip of {5, 5, 30, 12}
  // colours x from 5 to 29 and y from 5 to 11.
  void OnDraw(Canvas& canvas, const Rect& clip) override {
    clips.push_back(clip);
    for (int y = clip.top; y < clip.bottom; ++y)
      for (int x = clip.left; x < clip.right; ++x) canvas.SetPixel(x, y, colour);
  }
  std::vector<int> commands;
  std::vector<uint32_t> messages;
  std::vector<int> timers;
  std::vector<int> keys;
  std::vector<int> chars;
  std::vector<std::string> order;
  std::vector<Rect> clips;
  // Id of the command to post from inside the kCmdViewThing handler; 0 posts nothing.
  int postFrom = 0;
  bool checked = false;
  uint32_t colour = MakeColour(10, 20, 30);
};

// Registers a single template, so OnFileNew, opening by path and dropped files all end up with a
// SampleDoc shown by a SampleView in a ChildFrame. The static casts in the tests depend on that.
class FrameworkTest : public ::testing::Test {
 protected:
  FrameworkTest() : h(800, 600) {
    DocStrings strings;
    strings.docName = "Orva";
    strings.fileNewName = "Orva";
    // The file dialog gets these two strings joined as "Orvanite Files (*.ozd)|*.ozd|", and the
    // extension is also what a typed name without one receives.
    strings.filterName = "Orvanite Files (*.ozd)";
    strings.filterExt = ".ozd";
    h.app->AddDocTemplate(std::make_unique<DocTemplate>(
        129, strings, [] { return std::make_unique<SampleDoc>(); }, [] { return std::make_unique<ChildFrame>(); },
        [] { return std::make_unique<SampleView>(); }));
  }
  // A document with two views, both in the document area.
  SampleDoc* OpenWithTwoViews() {
    h.app->OnFileNew();
    // The command opens a second window on the same document and leaves it active, so after this
    // call ActiveView() is Views()[1] and Views()[0] is the one in the background.
    h.frame()->Send(kMsgCommand, kCmdWindowNew);
    h.RunUntilIdle();
    return static_cast<SampleDoc*>(h.frame()->GetActiveDocument());
  }
  // Gives null when no view is active, because casting a null pointer keeps it null; callers that
  // may have closed the last window have to check.
  SampleView* ActiveView() { return static_cast<SampleView*>(h.frame()->GetActiveView()); }
  HeadlessApp h;
};

TEST_F(FrameworkTest, CommandReachesActiveViewAndFollowsActivation) {
  SampleDoc* doc = OpenWithTwoViews();
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->Views().size(), 2u);
  auto* first = static_cast<SampleView*>(doc->Views()[0]);
  auto* second = static_cast<SampleView*>(doc->Views()[1]);
  EXPECT_EQ(ActiveView(), second);

  h.app->PostCommand(kCmdViewThing);
  h.RunUntilIdle();
  EXPECT_EQ(second->commands.size(), 1u);
  EXPECT_TRUE(first->commands.empty());

  // Activation alone redirects the commands: the same id posted again now raises the first view's
  // count, while the second stays at 1.
  h.frame()->MDIActivate(first->GetParentFrame());
  h.app->PostCommand(kCmdViewThing);
  h.RunUntilIdle();
  EXPECT_EQ(first->commands.size(), 1u);
  EXPECT_EQ(second->commands.size(), 1u);

  // The document comes after its view.
  h.app->PostCommand(kCmdDocThing);
  h.RunUntilIdle();
  EXPECT_EQ(doc->docCommands, 1);
  // Captions tell the two windows apart.
  EXPECT_EQ(first->GetParentFrame()->Caption(), "Orva1:1");
  EXPECT_EQ(second->GetParentFrame()->Caption(), "Orva1:2");
}

TEST_F(FrameworkTest, UpdateHandlersFollowTheActiveViewAndGreyUnhandledCommands) {
  SampleDoc* doc = OpenWithTwoViews();
  auto* first = static_cast<SampleView*>(doc->Views()[0]);
  first->checked = true;
  EXPECT_FALSE(h.frame()->UpdateCommand(kCmdViewThing).Checked());
  h.frame()->MDIActivate(first->GetParentFrame());
  EXPECT_TRUE(h.frame()->UpdateCommand(kCmdViewThing).Checked());
  EXPECT_TRUE(h.frame()->UpdateCommand(kCmdViewThing).Enabled());
  // 9999 is mapped by neither frame, document nor view, and a command without a handler is
  // reported as disabled.
  EXPECT_FALSE(h.frame()->UpdateCommand(9999).Enabled());

  auto bar = std::make_unique<ToolBar>();
  ToolBar* tb = h.frame()->AddToolBar(std::move(bar), 131, "View Toolbar", DockSide::kTop);
  // The 0 takes up a place in the button list, so 9999 is button 2 and not button 1.
  tb->SetButtons({kCmdViewThing, 0, 9999});
  h.RunUntilIdle();  // the idle update
  EXPECT_TRUE(tb->Buttons()[0].checked);
  EXPECT_FALSE(tb->Buttons()[2].enabled);
}

// No document is opened here, so the commands meet a frame without an active view. Had the save
// gone ahead, it would have asked for a name and left an entry in fileDialogs.
TEST_F(FrameworkTest, ViewCommandsWithoutActiveViewDoNothing) {
  h.app->PostCommand(kCmdViewThing);
  h.app->PostCommand(kCmdWindowNew);
  h.app->PostCommand(kCmdFileSave);
  h.RunUntilIdle();
  EXPECT_EQ(h.frame()->GetActiveView(), nullptr);
  EXPECT_TRUE(h.backend.fileDialogs.empty());
}

TEST_F(FrameworkTest, WindowsClosedInsideTheirOwnHandlersLeaveTheFrameworkSound) {
  OpenWithTwoViews();
  // The close box of the active window: its frame goes while the close message is handled.
  ChildFrame* active = h.frame()->MDIGetActive();
  // Posted rather than sent, so the frame is still alive on the next line, where its view is used
  // as the target of the key. By the time the queue reaches that key, the close in front of it has
  // removed the window.
  active->Post(kMsgClose);
  h.PostKeyDown(active->GetActiveView(), 'A');  // queued for the window that goes
  h.RunUntilIdle();
  ASSERT_EQ(h.frame()->ChildFrames().size(), 1u);
  ASSERT_NE(ActiveView(), nullptr);
  // A view command that closes the document, twice in the queue: the second finds no view.
  h.app->PostCommand(4001);
  h.app->PostCommand(4001);
  h.RunUntilIdle();
  EXPECT_TRUE(h.frame()->ChildFrames().empty());
  EXPECT_EQ(h.frame()->GetActiveView(), nullptr);
  // A new document after the last one has gone shows that the frame can still take windows.
  h.app->OnFileNew();
  h.RunUntilIdle();
  EXPECT_NE(ActiveView(), nullptr);
}

TEST_F(FrameworkTest, PostedCommandRunsAfterTheCurrentMessage) {
  OpenWithTwoViews();
  SampleView* view = ActiveView();
  view->postFrom = 4000;
  h.app->PostCommand(kCmdViewThing);
  h.RunUntilIdle();
  EXPECT_EQ(view->order, (std::vector<std::string>{"handler end", "posted"}));
}

TEST_F(FrameworkTest, AcceleratorsMatchKeysAndCharactersFirstEntryWins) {
  OpenWithTwoViews();
  SampleView* view = ActiveView();
  // Entries are tried in order and the first match wins. A virtual key entry is compared with key
  // presses and the others with characters, so the same number can stand in both kinds without a
  // clash.
  h.frame()->SetAccelerators(AcceleratorTable({
      {kAccelVirtualKey | kAccelControl, 'N', 4000},
      {kAccelVirtualKey | kAccelControl, 'N', kCmdDocThing},  // shadowed by the first
      {0, '3', kCmdViewThing},                                  // the character '3'
      {kAccelVirtualKey, kVkInsert, kCmdDocThing},              // 0x2D as a virtual key
  }));
  h.PostKeyDown(view, 'N', kModControl);
  h.PostChar(view, 0x0E, kModControl);  // the control character that follows; swallowed
  h.RunUntilIdle();
  EXPECT_EQ(view->order, (std::vector<std::string>{"posted"}));
  EXPECT_TRUE(view->keys.empty());
  EXPECT_TRUE(view->chars.empty());

  h.PostKeyDown(view, '3');
  h.PostChar(view, '3');
  h.RunUntilIdle();
  EXPECT_EQ(view->commands, std::vector<int>{kCmdViewThing});
  EXPECT_EQ(view->keys, std::vector<int>{'3'});  // the key itself still reaches the view

  // '-' as a character is not Insert.
  auto* doc = static_cast<SampleDoc*>(view->GetDocument());
  h.PostChar(view, 0x2D);
  h.RunUntilIdle();
  // Still 0 also proves the shadowed Ctrl+N entry never ran, since it maps to the same document
  // command as Insert.
  EXPECT_EQ(doc->docCommands, 0);
  h.PostKeyDown(view, kVkInsert);
  h.RunUntilIdle();
  EXPECT_EQ(doc->docCommands, 1);
  // Modifiers must match exactly.
  h.PostKeyDown(view, 'N', kModControl | kModShift);
  h.RunUntilIdle();
  EXPECT_EQ(view->order.size(), 1u);
  // TAB reaches the view.
  h.PostKeyDown(view, kVkTab);
  h.RunUntilIdle();
  EXPECT_EQ(view->keys.back(), kVkTab);
  // While the main window is disabled (a modal dialog is up), a key typed ahead runs no command.
  h.frame()->Enable(false);
  h.PostKeyDown(view, kVkInsert);
  // The queue has to be emptied while the window is still disabled. A key left waiting until after
  // Enable(true) would match Insert and raise docCommands to 2.
  h.RunUntilIdle();
  h.frame()->Enable(true);
  EXPECT_EQ(doc->docCommands, 1);
}

TEST_F(FrameworkTest, PeekSeesQueuedButtonPressWithoutRemovingIt) {
  OpenWithTwoViews();
  SampleView* view = ActiveView();
  h.PostMouse(view, kMsgLButtonDown, 10, 20, kMkLButton);
  Message m;
  // The two message arguments are the lower and upper end of a range; giving the same value twice
  // looks for that one message.
  ASSERT_TRUE(h.app->PeekForMainWindow(kMsgLButtonDown, kMsgLButtonDown, &m));
  EXPECT_EQ(m.window, view);
  EXPECT_EQ(ParamPoint(m.lParam), (Point{10, 20}));
  EXPECT_TRUE(h.app->PollUserAbort());
  // One message is still waiting after both the peek and the abort poll, so neither of them took
  // it from the queue.
  EXPECT_EQ(h.app->Queue().Size(), 1u);
  h.RunUntilIdle();
  EXPECT_FALSE(h.app->PollUserAbort());
  EXPECT_NE(std::find(view->messages.begin(), view->messages.end(), kMsgLButtonDown), view->messages.end());

  // Only the first waiting key press counts: Shift in front of an Escape is no abort.
  h.PostKeyDown(view, kVkShift, kModShift);
  EXPECT_FALSE(h.app->PollUserAbort());
  h.PostKeyDown(view, kVkEscape, kModShift);
  EXPECT_FALSE(h.app->PollUserAbort());
  // Clears the Shift and Escape presses. With Shift left at the front, it would remain the first
  // waiting key and the Escape posted below would not count.
  h.RunUntilIdle();
  h.PostKeyDown(view, kVkEscape);
  h.PostKeyDown(view, 'A');
  EXPECT_TRUE(h.app->PollUserAbort());
  EXPECT_EQ(h.app->Queue().Size(), 2u);
  // A click behind a non-Escape key still counts.
  h.RunUntilIdle();
  h.PostKeyDown(view, 'B');
  h.PostMouse(view, kMsgLButtonDown, 1, 1, kMkLButton);
  EXPECT_TRUE(h.app->PollUserAbort());
  h.RunUntilIdle();
}

TEST_F(FrameworkTest, TimerFiresAtItsInterval) {
  OpenWithTwoViews();
  SampleView* view = ActiveView();
  view->SetTimer(7, 100);
  h.AdvanceTime(50);
  EXPECT_TRUE(view->timers.empty());
  // 50 + 60 = 110 ms have passed, which is beyond the first due time of 100, so the timer has
  // fired once.
  h.AdvanceTime(60);
  EXPECT_EQ(view->timers, std::vector<int>{7});
  // Now 310 ms after SetTimer. Two more intervals have ended in these 200 ms, which gives 1 + 2 =
  // 3 firings.
  h.AdvanceTime(200);
  EXPECT_EQ(view->timers.size(), 3u);
  view->KillTimer(7);
  h.AdvanceTime(500);
  EXPECT_EQ(view->timers.size(), 3u);
}

// Asks the queue directly with made-up times instead of running the application's clock. The timer
// that has been due longest must win; going through the timers in a fixed order would give 1 four
// times.
TEST_F(FrameworkTest, TimerThatOutlastsItsIntervalDoesNotStarveTheOthers) {
  OpenWithTwoViews();
  SampleView* view = ActiveView();
  MessageQueue& q = h.app->Queue();
  q.SetTimer(view, 1, 10, 0);  // due at 10
  q.SetTimer(view, 2, 10, 5);  // due at 15
  std::vector<int> fired;
  Message m;
  // Each handler of timer 1 takes 15 ms, longer than its interval.
  for (uint32_t now : {20u, 35u, 50u, 65u}) {
    ASSERT_TRUE(q.TakeDueTimer(m, now));
    fired.push_back(static_cast<int>(m.wParam));
  }
  EXPECT_EQ(fired, (std::vector<int>{1, 2, 1, 2}));
  q.KillTimer(view, 1);
  q.KillTimer(view, 2);
}

// Swallows key presses ahead of the framework's own translation. Other messages, and keys while
// consumeKeys is off, go on to the base class so that its handling is kept.
class HookedApp : public Application {
 public:
  using Application::Application;
  bool PreTranslateMessage(Message& msg) override {
    if (consumeKeys && msg.message == kMsgKeyDown) {
      ++consumed;
      // True ends the message here: it is not dispatched, which is why the counter window sees no
      // key in the first half of the test.
      return true;
    }
    return Application::PreTranslateMessage(msg);
  }
  bool consumeKeys = true;
  int consumed = 0;
};

TEST(FrameworkHookTest, PreTranslateHookConsumesKeyPressButNotInPlainPump) {
  HeadlessBackend backend;
  HookedApp app(backend, "Hooked");
  app.SetMainFrame(std::make_unique<MainFrame>());
  app.GetMainFrame()->CreateFrame(Rect{0, 0, 400, 300}, "Hooked");
  struct Counter : Window {
    int keys = 0;
    bool OnMessage(const Message& m, int64_t&) override {
      if (m.message == kMsgKeyDown) ++keys;
      return false;
    }
  } counter;
  counter.Create(app.GetMainFrame(), Rect{0, 0, 50, 50}, "", true);
  Message key;
  key.window = &counter;
  key.message = kMsgKeyDown;
  key.wParam = 'A';
  app.Queue().Post(key);
  app.PumpPending(true);
  EXPECT_EQ(app.consumed, 1);
  EXPECT_EQ(counter.keys, 0);
  // A progress window's pump skips the application's pre-translation.
  app.Queue().Post(key);
  app.PumpPending(false);
  EXPECT_EQ(app.consumed, 1);
  EXPECT_EQ(counter.keys, 1);
  // The counter lives on the stack but is a child of the main frame, so it is taken down before
  // its parent and before it goes out of scope.
  counter.Destroy();
  app.DestroyMainFrame();
}

TEST_F(FrameworkTest, SaveChangesCancelKeepsEverything) {
  h.app->OnFileNew();
  auto* doc = static_cast<SampleDoc*>(h.frame()->GetActiveDocument());
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(doc->SetPathName("/tmp/orvanite-design.ozd", false));
  doc->SetModifiedFlag(true);
  // Cancel must stop the close before anything is given up: window, modified flag and path are all
  // checked afterwards.
  h.backend.messageBoxAnswers.push_back(kIdCancel);
  h.frame()->GetActiveView()->GetParentFrame()->Send(kMsgClose);
  h.RunUntilIdle();
  ASSERT_EQ(h.backend.messageBoxTexts.size(), 1u);
  EXPECT_EQ(h.backend.messageBoxTexts[0], "Save changes to /tmp/orvanite-design.ozd?");
  EXPECT_EQ(h.frame()->GetActiveDocument(), doc);
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(doc->GetPathName(), "/tmp/orvanite-design.ozd");

  // Exit asks too; Cancel keeps the program running.
  h.backend.messageBoxAnswers.push_back(kIdCancel);
  h.frame()->Send(kMsgCommand, kCmdAppExit);
  EXPECT_NE(h.app->GetMainFrame(), nullptr);
  // A quit message left behind by a cancelled exit would end the next message loop, so the queue
  // is searched for one.
  EXPECT_FALSE(h.app->Queue().Peek(nullptr, nullptr, kMsgQuit, kMsgQuit));

  // No: the window goes, and the document with its last view.
  h.backend.messageBoxAnswers.push_back(kIdNo);
  // The flag is still set, so the question comes a third time. From here on doc points to a
  // deleted document, and the checks go through the frame and the template instead.
  h.frame()->GetActiveView()->GetParentFrame()->Send(kMsgClose);
  EXPECT_EQ(h.frame()->GetActiveDocument(), nullptr);
  EXPECT_TRUE(h.app->FirstTemplate()->Documents().empty());
}

TEST_F(FrameworkTest, SaveAsAsksForNameAndTakesIt) {
  h.app->OnFileNew();
  auto* doc = static_cast<SampleDoc*>(h.frame()->GetActiveDocument());
  doc->SetModifiedFlag(true);
  h.backend.fileDialogAnswers.push_back(std::string("/tmp/orvanite-saved"));
  // A new document has no path yet, so a plain Save turns into a prompt for a name. The typed name
  // has no extension and gets ".ozd"; the title then becomes the file name without its directory,
  // and the frame's caption follows the title.
  h.frame()->Send(kMsgCommand, kCmdFileSave);
  ASSERT_EQ(h.backend.fileDialogs.size(), 1u);
  EXPECT_FALSE(h.backend.fileDialogs[0].open);
  EXPECT_EQ(h.backend.fileDialogs[0].filter, "Orvanite Files (*.ozd)|*.ozd|");
  EXPECT_EQ(doc->saved, std::vector<std::string>{"/tmp/orvanite-saved.ozd"});
  EXPECT_EQ(doc->GetPathName(), "/tmp/orvanite-saved.ozd");
  EXPECT_EQ(doc->GetTitle(), "orvanite-saved.ozd");
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(h.frame()->Caption(), "Orvanite Test - orvanite-saved.ozd");
}

// Save As gives the typed name the document's extension by the same rule as every file prompt of the
// program: a '.' among the last four characters means the name has one.
TEST_F(FrameworkTest, SaveAsAppendsTheExtensionByTheProgramsOneRule) {
  struct Case {
    const char* typed;
    const char* saved;
  };
  // The last four characters of "ring.abc" are ".abc", which hold a dot, so the name is kept.
  // Those of "ring.abcd" are "abcd" without one, so ".ozd" is added although the name has a dot
  // further left.
  const Case cases[] = {{"/tmp/ring.abc", "/tmp/ring.abc"},
                        {"/tmp/ring.abcd", "/tmp/ring.abcd.ozd"},
                        {"/tmp/ring", "/tmp/ring.ozd"}};
  h.app->OnFileNew();
  auto* doc = static_cast<SampleDoc*>(h.frame()->GetActiveDocument());
  for (const Case& c : cases) {
    h.backend.fileDialogAnswers.push_back(std::string(c.typed));
    // The empty path makes DoSave ask for a name, which uses up the answer queued just above.
    ASSERT_TRUE(doc->DoSave(std::string(), false)) << c.typed;
    EXPECT_EQ(doc->saved.back(), c.saved);
    EXPECT_EQ(doc->saved.back(), AppendDefaultExtension(c.typed, "ozd"));
  }
}

TEST_F(FrameworkTest, BadPathIsRefusedBeforeAnythingChanges) {
  h.app->OnFileNew();
  Document* doc = h.frame()->GetActiveDocument();
  std::string before = doc->GetTitle();
  // The refusal is shown in a message box, so an answer has to be ready for it; the same goes for
  // the failed open further down.
  h.backend.messageBoxAnswers.push_back(kIdOk);
  EXPECT_FALSE(doc->SetPathName("/tmp/" + std::string(300, 'x'), true));
  EXPECT_EQ(doc->GetTitle(), before);
  EXPECT_EQ(h.app->RecentFiles().Count(), 0);
  h.backend.messageBoxAnswers.push_back(kIdOk);
  EXPECT_EQ(h.app->OpenDocumentFile(std::string(300, 'y')), nullptr);
  // Just the document from OnFileNew: the refused open left no half-made document in the template.
  EXPECT_EQ(h.app->FirstTemplate()->Documents().size(), 1u);
}

TEST_F(FrameworkTest, RecentFilesKeepTenAndMoveReopenedToTop) {
  // Each opened file goes to the top, so after twelve the list runs from design11 down to design2,
  // and design0 and design1 have dropped off the end.
  for (int i = 0; i < 12; ++i) ASSERT_NE(h.app->OpenDocumentFile("/tmp/design" + std::to_string(i) + ".ozd"), nullptr);
  RecentFileList& recent = h.app->RecentFiles();
  ASSERT_EQ(recent.Count(), 10);
  EXPECT_EQ(recent.Files()[0], "/tmp/design11.ozd");
  EXPECT_EQ(recent.Files()[9], "/tmp/design2.ozd");

  // Command 57616 + 4 opens the fifth entry, which moves to the top.
  std::string fifth = recent.Files()[4];
  // Index 4 holds design7, since 11 - 4 = 7. It is moved and not added a second time, so the count
  // stays at 10 and design11 slips to index 1.
  h.frame()->Send(kMsgCommand, kCmdFileMruFirst + 4);
  EXPECT_EQ(recent.Count(), 10);
  EXPECT_EQ(recent.Files()[0], fifth);
  EXPECT_EQ(recent.Files()[1], "/tmp/design11.ozd");

  // Kept in the profile and back.
  h.app->SaveRecentFiles();
  EXPECT_EQ(h.backend.profile.GetString("Recent File List", "File1", ""), fifth);
  // Emptied first, so that whatever the list holds after loading must have come from the profile.
  recent.Clear();
  h.app->LoadRecentFiles();
  EXPECT_EQ(recent.Count(), 10);
  EXPECT_EQ(recent.Files()[0], fifth);

  // The placeholder item is filled.
  auto bar = std::make_unique<Menu>();
  auto file = std::make_unique<Menu>();
  file->AppendItem(kCmdFileNew, "&New");
  file->AppendSeparator();
  file->AppendItem(kCmdFileMruFirst, "");
  file->AppendSeparator();
  file->AppendItem(kCmdAppExit, "E&xit");
  // The pointer stays good after bar is moved into the frame: moving a unique_ptr hands over
  // ownership but leaves the menu object where it is.
  Menu* f = bar->AppendPopup(std::move(file), "&File");
  h.frame()->SetMenuBar(std::move(bar));
  h.frame()->UpdateMenuPopup(*f);
  // Five items were appended and the placeholder gives way to ten files: 5 - 1 + 10 = 14. The
  // files take positions 2 to 11, the separator 12 and Exit 13. The tenth file gets the digit 0 as
  // its mnemonic, which keeps it to one key.
  EXPECT_EQ(f->Count(), 14);
  EXPECT_EQ(f->GetItemId(2), kCmdFileMruFirst);
  EXPECT_EQ(f->GetItemText(2), "&1 " + fifth);
  EXPECT_EQ(f->GetItemId(11), kCmdFileMruFirst + 9);
  EXPECT_EQ(f->GetItemText(11).substr(0, 3), "&0 ");
  EXPECT_TRUE(f->IsSeparator(12));
}

TEST_F(FrameworkTest, NewAndOpenWithLastWindowClosedMakeAFreshOne) {
  h.app->OnFileNew();
  EXPECT_EQ(static_cast<SampleDoc*>(h.frame()->GetActiveDocument())->newCount, 1);
  EXPECT_EQ(h.frame()->GetActiveDocument()->GetTitle(), "Orva1");
  // The document is unmodified, so it closes without a question and no message box answer is
  // queued.
  h.frame()->GetActiveView()->GetParentFrame()->Send(kMsgClose);
  EXPECT_EQ(h.frame()->GetActiveView(), nullptr);
  h.backend.fileDialogAnswers.push_back(std::string("/tmp/any-name.ozd"));
  h.frame()->Send(kMsgCommand, kCmdFileOpen);
  ASSERT_NE(h.frame()->GetActiveDocument(), nullptr);
  EXPECT_EQ(static_cast<SampleDoc*>(h.frame()->GetActiveDocument())->opened,
            std::vector<std::string>{"/tmp/any-name.ozd"});
}

TEST_F(FrameworkTest, DroppedFilesOpenInOrderTheLastStaysActive) {
  // Queued paths are opened when the queue runs, in the order given, so the second ends up in
  // front.
  h.frame()->QueueDroppedFiles({"/tmp/a.ozd", "/tmp/b.ozd"});
  h.RunUntilIdle();
  ASSERT_NE(h.frame()->GetActiveDocument(), nullptr);
  EXPECT_EQ(h.frame()->GetActiveDocument()->GetPathName(), "/tmp/b.ozd");
}

TEST_F(FrameworkTest, MaximisedStatePassesToTheActivatedChildAndPlacingDoesNotActivate) {
  SampleDoc* doc = OpenWithTwoViews();
  ChildFrame* a = doc->Views()[0]->GetParentFrame();
  ChildFrame* b = doc->Views()[1]->GetParentFrame();
  h.frame()->MDIMaximize(b);
  bool maximized = false;
  EXPECT_EQ(h.frame()->MDIGetActive(&maximized), b);
  EXPECT_TRUE(maximized);
  // A maximised child fills the document area exactly, and its view's canvas grows with it.
  EXPECT_EQ(b->WindowRect(), h.frame()->GetMdiClient()->ClientRect());
  EXPECT_EQ(b->GetActiveView()->GetCanvas()->Width(), h.frame()->GetMdiClient()->ClientWidth());
  // The maximised state belongs to whichever child is active: activating a hands it over and b
  // falls back to its normal size.
  h.frame()->MDIActivate(a);
  EXPECT_TRUE(a->IsMaximized());
  EXPECT_FALSE(b->IsMaximized());
  h.frame()->MDIRestore(a);
  h.frame()->PlaceChild(b, Rect{10, 10, 110, 90});
  EXPECT_EQ(h.frame()->MDIGetActive(), a);
  EXPECT_EQ(b->WindowRect(), (Rect{10, 10, 110, 90}));
  // The view covers its whole frame, so the canvas measures 110 - 10 = 100 by 90 - 10 = 80.
  EXPECT_EQ(b->GetActiveView()->GetCanvas()->Width(), 100);
  EXPECT_EQ(b->GetActiveView()->GetCanvas()->Height(), 80);
}

// With the toolkit laying out the frames (as the program runs on Qt) the framework takes the sizes it
// is given: a larger main window leaves the document area, and a resized child frame its view, to
// the toolkit.
TEST_F(FrameworkTest, FramesLaidOutByTheToolkitKeepTheSizesTheToolkitGives) {
  SampleDoc* doc = OpenWithTwoViews();
  ChildFrame* child = doc->Views()[0]->GetParentFrame();
  View* view = child->GetActiveView();
  h.frame()->MDIRestore(child);
  // Both rectangles are copies, taken before the layout switch, so the comparisons below are
  // against the old sizes.
  const Rect area = h.frame()->GetMdiClient()->WindowRect();
  const Rect viewRect = view->WindowRect();

  h.backend.ownsLayout = true;
  h.frame()->SetWindowRect(Rect{0, 0, 1000, 700});
  EXPECT_EQ(h.frame()->GetMdiClient()->WindowRect(), area);
  child->SetWindowRect(Rect{0, 0, 300, 200});
  EXPECT_EQ(view->WindowRect(), viewRect);
  // The toolkit sizes the view itself; its canvas follows.
  view->SetWindowRect(Rect{0, 0, 290, 170});
  EXPECT_EQ(view->GetCanvas()->Width(), 290);
  EXPECT_EQ(view->GetCanvas()->Height(), 170);

  // The framework's own layout, as the headless runs use it.
  h.backend.ownsLayout = false;
  // The fixture's window starts 800 wide. The 1000 given earlier left the document area alone;
  // with the framework doing the layout again, 1100 must widen it.
  h.frame()->SetWindowRect(Rect{0, 0, 1100, 750});
  EXPECT_GT(h.frame()->GetMdiClient()->WindowRect().Width(), area.Width());
  child->SetWindowRect(Rect{0, 0, 320, 240});
  EXPECT_EQ(view->WindowRect(), child->ClientRect());
}

TEST_F(FrameworkTest, PaintClipIsTheAreaInvalidatedSinceTheLastPaint) {
  OpenWithTwoViews();
  SampleView* view = ActiveView();
  h.RunUntilIdle();
  // Drops the clips of the first paints, so that the count below covers this test's own
  // invalidations.
  view->clips.clear();
  view->InvalidateRect(Rect{5, 5, 10, 10});
  view->InvalidateRect(Rect{20, 8, 30, 12});
  view->Update();
  ASSERT_EQ(view->clips.size(), 1u);
  // One paint for both rectangles, with the box around them as its clip: left 5, top 5, right 30
  // as the larger of 10 and 30, bottom 12 as the larger of 10 and 12.
  EXPECT_EQ(view->clips[0], (Rect{5, 5, 30, 12}));
  view->Update();  // nothing invalid: no paint
  EXPECT_EQ(view->clips.size(), 1u);
  EXPECT_TRUE(std::find(view->messages.begin(), view->messages.end(), kMsgEraseBackground) != view->messages.end());
}

TEST_F(FrameworkTest, GrabOfDocumentAreaHoldsEveryVisibleView) {
  SampleDoc* doc = OpenWithTwoViews();
  auto* a = static_cast<SampleView*>(doc->Views()[0]);
  auto* b = static_cast<SampleView*>(doc->Views()[1]);
  // Different colours let a single pixel tell which view it came from. The frames are placed
  // apart, a at x 0 to 100 and b at 200 to 300, so (50, 50) lies in a and (250, 50) in b.
  a->colour = MakeColour(255, 0, 0);
  b->colour = MakeColour(0, 0, 255);
  h.frame()->PlaceChild(a->GetParentFrame(), Rect{0, 0, 100, 100});
  h.frame()->PlaceChild(b->GetParentFrame(), Rect{200, 0, 300, 100});
  h.RunUntilIdle();
  Canvas grab = h.frame()->GrabDocumentArea();
  EXPECT_EQ(grab.Width(), h.frame()->GetMdiClient()->ClientWidth());
  EXPECT_EQ(grab.Pixel(50, 50), MakeColour(255, 0, 0));
  EXPECT_EQ(grab.Pixel(250, 50), MakeColour(0, 0, 255));
}

TEST_F(FrameworkTest, ToolbarButtonPostsCommandOnReleaseOverIt) {
  OpenWithTwoViews();
  SampleView* view = ActiveView();
  // The frame takes ownership of the bar; the returned pointer is for use while the frame keeps
  // it.
  ToolBar* tb = h.frame()->AddToolBar(std::make_unique<ToolBar>(), 131, "View Toolbar", DockSide::kTop);
  tb->SetButtons({kCmdViewThing, 0, 4000});
  Rect r = tb->ButtonRect(0);
  h.PostMouse(tb, kMsgMouseMove, r.left + 2, r.top + 2);
  h.PostMouse(tb, kMsgLButtonDown, r.left + 2, r.top + 2, kMkLButton);
  // The release is one pixel away from the press. The two points need not be equal, they must lie
  // in the same button.
  h.PostMouse(tb, kMsgLButtonUp, r.left + 3, r.top + 3);
  h.RunUntilIdle();
  EXPECT_EQ(view->commands, std::vector<int>{kCmdViewThing});
  // Released elsewhere: nothing.
  h.PostMouse(tb, kMsgLButtonDown, r.left + 2, r.top + 2, kMkLButton);
  h.PostMouse(tb, kMsgLButtonUp, 1000, 1000);
  h.RunUntilIdle();
  EXPECT_EQ(view->commands.size(), 1u);
  // Status text follows the pointer and falls back to the framework's own text.
  EXPECT_NE(std::find(h.backend.log.begin(), h.backend.log.end(), "status: Ready"), h.backend.log.end());

  // Shown state and dock side survive a save and load.
  h.frame()->ShowToolBar(tb, false);
  h.frame()->DockToolBar(tb, DockSide::kLeft);
  h.frame()->SaveBarState("Orvanite Test");
  // Both settings are changed to the opposite after saving, so the checks can pass only if loading
  // brings the saved values back.
  h.frame()->ShowToolBar(tb, true);
  h.frame()->DockToolBar(tb, DockSide::kTop);
  h.frame()->LoadBarState("Orvanite Test");
  EXPECT_FALSE(tb->IsVisible());
  EXPECT_EQ(tb->Side(), DockSide::kLeft);
}

TEST_F(FrameworkTest, ModalLoopRunsUntilDoneAndNests) {
  OpenWithTwoViews();
  SampleView* view = ActiveView();
  int inner = 0;
  view->SetTimer(1, 10);
  bool outerDone = h.app->RunModalLoop([&] {
    // The inner counter keeps the nested loop from starting again, as the condition is evaluated
    // repeatedly. With two firings seen, the nested loop runs until there are four, and the outer
    // one goes on to the fifth.
    if (view->timers.size() >= 2 && inner == 0) {
      ++inner;
      size_t start = view->timers.size();
      EXPECT_TRUE(h.app->RunModalLoop([&] { return view->timers.size() >= start + 2; }));
    }
    return view->timers.size() >= 5;
  });
  EXPECT_TRUE(outerDone);
  EXPECT_EQ(inner, 1);
  // The timer must go before the last check: while it runs there is always another message to
  // come, and the loop with a condition that stays false would not end.
  view->KillTimer(1);
  // With nothing that could ever arrive, a headless loop ends instead of hanging.
  EXPECT_FALSE(h.app->RunModalLoop([] { return false; }));
}

}  // namespace

namespace {

// A toolbar that repeats its command while the button is held, the way the navigation bar does: the
// press posts itself back until a button release waits in the queue.
class RepeatingBar : public ToolBar {
 public:
  void OnLButtonDown(uint32_t flags, Point point) override {
    Application* app = Application::Current();
    // Only the press that starts the hold goes to the base class. The ones the bar posts to itself
    // skip it, so the button is pressed once and the later release still gives its own command.
    if (lastTime == 0) ToolBar::OnLButtonDown(flags, point);
    int index = HitTest(point);
    if (index < 0) return;
    if (lastTime == 0) lastTime = app->Now();
    // Looks for the release without taking it. It stays in the queue for the base class to handle,
    // while clearing lastTime and not posting again ends the repetition.
    if (app->PeekMessage(this, kMsgLButtonUp, kMsgLButtonUp)) {
      lastTime = 0;
      return;
    }
    // Strictly more than 100 ms: with a clock that moves in steps of 10, the first repeat comes at
    // 110, and the wait then starts afresh.
    if (app->Now() - lastTime > 100) {
      app->PostCommand(Buttons()[static_cast<size_t>(index)].command);
      ++repeats;
      lastTime = app->Now();
    }
    Post(kMsgLButtonDown, flags, MakePointParam(point.x, point.y));
  }
  // Time of the press or of the latest repeat; 0 means that no button is being held.
  uint32_t lastTime = 0;
  int repeats = 0;
};

TEST_F(FrameworkTest, ToolbarCanRepeatByPostingItsOwnPressAndReadingTheClock) {
  OpenWithTwoViews();
  SampleView* view = ActiveView();
  auto* bar = static_cast<RepeatingBar*>(
      h.frame()->AddToolBar(std::make_unique<RepeatingBar>(), 131, "View Toolbar", DockSide::kTop));
  bar->SetButtons({kCmdViewThing});
  Rect r = bar->ButtonRect(0);
  h.PostMouse(bar, kMsgLButtonDown, r.left + 3, r.top + 3, kMkLButton);
  // Each pass of the loop handles the self-posted press once; the clock moves between them.
  for (int i = 0; i < 50; ++i) {
    Message m;
    // Messages are taken one at a time because RunUntilIdle would not come to rest while the bar
    // keeps posting its press. Fifty passes of 10 ms span 500 ms, room for about four repeats, so
    // the test asks for at least three.
    ASSERT_TRUE(h.app->NextMessage(m));
    h.app->DispatchMessage(m);
    h.backend.now += 10;
  }
  h.PostMouse(bar, kMsgLButtonUp, r.left + 3, r.top + 3);
  // The press the bar posted last is ahead of the release, finds it waiting and stops; then the
  // release itself is handled and adds the final command.
  h.RunUntilIdle();
  EXPECT_GE(bar->repeats, 3);
  // The repeats plus the command of the release.
  EXPECT_EQ(static_cast<int>(view->commands.size()), bar->repeats + 1);
  EXPECT_EQ(bar->lastTime, 0u);
}

TEST_F(FrameworkTest, ShellHelpersGoThroughTheFramework) {
  OpenWithTwoViews();
  SampleView* view = ActiveView();
  FrameworkShellHost host(*h.app);
  // The shell functions reach the framework through this pointer to a local object, so it is reset
  // to null before the test returns.
  SetShellHost(&host);
  h.backend.messageBoxAnswers.push_back(kIdOk);
  ShowMessage("Invalid file format!");
  EXPECT_EQ(h.backend.messageBoxTexts.back(), "Invalid file format!");
  ShowStatusText("Picking...");
  EXPECT_EQ(h.frame()->GetStatusBar()->Text(), "Picking...");
  ::PostCommand(kCmdViewThing);
  EXPECT_TRUE(view->commands.empty());
  h.RunUntilIdle();
  EXPECT_EQ(view->commands.size(), 1u);
  BeginWaitCursor();
  BeginWaitCursor();
  EXPECT_EQ(h.backend.cursor, kCursorWait);
  // Wait cursors are counted: of two begins, the first end leaves one open and the cursor
  // unchanged, and the second brings the arrow back.
  EndWaitCursor();
  EXPECT_EQ(h.backend.cursor, kCursorWait);
  EndWaitCursor();
  EXPECT_EQ(h.backend.cursor, kCursorArrow);
  h.PostWheel(view, -kWheelDelta, 5, 5);
  // A waiting wheel message counts as an abort too, and stops doing so once the queue has been
  // run.
  EXPECT_TRUE(::PollUserAbort());
  h.RunUntilIdle();
  EXPECT_FALSE(::PollUserAbort());
  h.backend.fileDialogAnswers.push_back(std::string("/tmp/out"));
  int filter = 1;
  const char* path = PromptFileName(false, filter, "Bitmap (*.bmp)|*.bmp|", nullptr, nullptr, nullptr);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(std::string(path), "/tmp/out.bmp");
  SetShellHost(nullptr);
  ResetFrameworkState();
}

}  // namespace

namespace {

// Notes the ids for which help is asked instead of showing help.
class HelpFrame : public MainFrame {
 public:
  void OnContextHelpFor(int id) override { helpAskedFor.push_back(id); }
  std::vector<int> helpAskedFor;
};

TEST(FrameworkFrameTest, MenuSelectShowsItemTextAndIdleTextReturns) {
  HeadlessBackend backend;
  // Turns whatever the backend reports as unexpected into a test failure, so a stray request
  // cannot pass unnoticed.
  backend.onUnexpected = [](const std::string& what) { ADD_FAILURE() << what; };
  Application app(backend, "Orvanite Test");
  app.SetMainFrame(std::make_unique<HelpFrame>());
  auto* frame = static_cast<HelpFrame*>(app.GetMainFrame());
  ASSERT_TRUE(frame->CreateFrame(Rect{0, 0, 640, 480}, "t"));
  frame->Send(kMsgMenuSelect, kCmdFileOpen);
  EXPECT_EQ(frame->GetStatusBar()->Text(), "Open an existing document");
  frame->Send(kMsgMenuSelect, 0xFFFF0000u);
  EXPECT_EQ(frame->GetStatusBar()->Text(), "Ready");

  // Shift+F1 starts context help; the next command is not run but its help is asked for.
  int opened = 0;
  frame->MapCommand(1100, [&] { ++opened; });
  Message key;
  key.window = frame;
  key.message = kMsgKeyDown;
  key.wParam = kVkF1;
  key.modifiers = kModShift;
  app.Queue().Post(key);
  app.PumpPending();
  EXPECT_TRUE(frame->InContextHelpMode());
  EXPECT_EQ(backend.cursor, kCursorHelp);
  // In help mode a command is used up by the request: its id is recorded, the handler does not run
  // and the mode ends. The same command sent again therefore runs as usual.
  frame->Send(kMsgCommand, 1100);
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(frame->helpAskedFor, std::vector<int>{1100});
  EXPECT_FALSE(frame->InContextHelpMode());
  frame->Send(kMsgCommand, 1100);
  EXPECT_EQ(opened, 1);

  // Keys for a window that takes key input (an edit control) are not accelerators.
  frame->SetAccelerators(AcceleratorTable({{kAccelVirtualKey, 'A', 1100}}));
  struct Edit : Window {
    bool WantsKeyInput() const override { return true; }
    int keys = 0;
    bool OnMessage(const Message& m, int64_t&) override {
      if (m.message == kMsgKeyDown) ++keys;
      return false;
    }
  } edit;
  edit.Create(frame, Rect{0, 0, 10, 10}, "", true);
  key.window = &edit;
  key.wParam = 'A';
  key.modifiers = 0;
  app.Queue().Post(key);
  app.PumpPending();
  EXPECT_EQ(edit.keys, 1);
  EXPECT_EQ(opened, 1);
  key.window = frame;
  // The same key sent to the frame does run the command, so it was the edit's WantsKeyInput that
  // kept the accelerator away before.
  app.Queue().Post(key);
  app.PumpPending();
  EXPECT_EQ(opened, 2);
  edit.Destroy();
  app.DestroyMainFrame();
  ResetFrameworkState();
}

}  // namespace

namespace {

TEST(FrameworkExitTest, ExitWithNoQuitsDestroysDocumentsAndSavesToolbarState) {
  HeadlessBackend backend;
  backend.onUnexpected = [](const std::string& what) { ADD_FAILURE() << what; };
  Application app(backend, "Orvanite Test");
  app.AddDocTemplate(std::make_unique<DocTemplate>(
      129, DocStrings{}, [] { return std::make_unique<Document>(); }, [] { return std::make_unique<ChildFrame>(); },
      [] { return std::make_unique<View>(); }));
  app.SetMainFrame(std::make_unique<MainFrame>());
  MainFrame* frame = app.GetMainFrame();
  ASSERT_TRUE(frame->CreateFrame(Rect{0, 0, 640, 480}, "t"));
  ToolBar* bar = frame->AddToolBar(std::make_unique<ToolBar>(), 136, "Curve Toolbar", DockSide::kRight);
  frame->ShowToolBar(bar, false);
  app.OnFileNew();
  app.GetMainFrame()->GetActiveDocument()->SetModifiedFlag(true);
  app.AddToRecentFileList("/tmp/ring.ozd");
  backend.messageBoxAnswers.push_back(kIdNo);
  // Posted before Run starts, so the loop finds the exit command waiting and can end by itself.
  app.PostCommand(kCmdAppExit);
  EXPECT_EQ(app.Run(), 0);
  // One question for the whole exit: tearing down the windows must not ask again about the same
  // document.
  EXPECT_EQ(backend.messageBoxTexts.size(), 1u);
  EXPECT_EQ(app.GetMainFrame(), nullptr);
  EXPECT_TRUE(app.FirstTemplate()->Documents().empty());
  EXPECT_EQ(backend.profile.GetInt("Orvanite Test-Bar0", "BarID", 0), 136);
  // The fallback values differ from the expected ones here and in the lines around, so a key that
  // was never written fails the check instead of matching by chance.
  EXPECT_EQ(backend.profile.GetInt("Orvanite Test-Bar0", "Visible", 1), 0);
  EXPECT_EQ(backend.profile.GetInt("Orvanite Test-Bar0", "DockSide", -1), static_cast<int>(DockSide::kRight));
  EXPECT_EQ(backend.profile.GetString("Recent File List", "File1", ""), "/tmp/ring.ozd");
}

}  // namespace

namespace {

class FailingDoc : public Document {
 public:
  bool OnSaveDocument(const std::string& path) override {
    // Creates the file, then fails, as a save that runs out of room would.
    std::ofstream(path) << "partial";
    return false;
  }
};

// A new document of the class, in a window of its own.
template <class Doc>
Document* NewDocumentOf(HeadlessApp& h) {
  // HeadlessApp comes without a template here, unlike in the fixture, so one has to be added
  // before OnFileNew can make a document. The returned pointer does not own it.
  h.app->AddDocTemplate(std::make_unique<DocTemplate>(
      129, DocStrings{}, [] { return std::make_unique<Doc>(); }, [] { return std::make_unique<ChildFrame>(); },
      [] { return std::make_unique<View>(); }));
  h.app->OnFileNew();
  return h.frame()->GetActiveDocument();
}

TEST(FrameworkSaveTest, FailedSaveAsKeepsPathFlagAndAnyEarlierFile) {
  HeadlessApp h(400, 300);
  Document* doc = NewDocumentOf<FailingDoc>(h);
  doc->SetModifiedFlag(true);
  std::string before = doc->GetPathName();
  std::filesystem::path dir = testing_support::ScratchDirectory();
  std::filesystem::create_directories(dir);
  std::string fresh = (dir / "fresh.ozd").string();
  std::string existing = (dir / "existing.ozd").string();
  // Removes what an earlier run may have left, so that DoSave sees a path that did not exist
  // before and may clean up after itself.
  std::filesystem::remove(fresh);
  std::ofstream(existing) << "the user's earlier design";

  h.backend.fileDialogAnswers.push_back(fresh);
  EXPECT_FALSE(doc->DoSave(std::string()));
  EXPECT_FALSE(std::filesystem::exists(fresh));  // the failed save's own file goes again
  h.backend.fileDialogAnswers.push_back(existing);
  // Needed for this save alone: the path already exists, so a question about replacing it follows
  // the file dialog.
  h.backend.messageBoxAnswers.push_back(kIdYes);  // replace the earlier file
  EXPECT_FALSE(doc->DoSave(std::string()));
  EXPECT_TRUE(std::filesystem::exists(existing));  // an earlier file is never removed
  EXPECT_EQ(doc->GetPathName(), before);
  EXPECT_TRUE(doc->IsModified());
  std::filesystem::remove_all(dir);
}

// A document whose failed save leaves nothing at the path: a file that another program put there
// meanwhile is not taken away.
class ReplacingDoc : public Document {
 public:
  bool OnSaveDocument(const std::string& path) override {
    std::ofstream(path) << "another program's design";
    return false;
  }
  // False tells DoSave to leave the path alone after a failure. FailingDoc keeps the base class's
  // answer, and its partial file is removed.
  bool FailedSaveMayLeaveAFile() const override { return false; }
};

TEST(FrameworkSaveTest, FailedSaveAsLeavesAnotherProgramsFile) {
  HeadlessApp h(400, 300);
  Document* doc = NewDocumentOf<ReplacingDoc>(h);
  const std::string fresh = testing_support::ScratchDirectory() + "/fresh.ozd";
  std::filesystem::remove(fresh);
  h.backend.fileDialogAnswers.push_back(fresh);
  EXPECT_FALSE(doc->DoSave(std::string()));
  std::ifstream in(fresh);
  // Reads the whole file. Had it been removed, the stream would yield an empty string and the
  // comparison would fail.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "another program's design");
}

TEST(FrameworkRecentTest, AmpersandsInPathsAreNoMnemonics) {
  RecentFileList list;
  list.Add("/tmp/R&D/ring.ozd");
  Menu menu;
  menu.AppendItem(kCmdFileMruFirst, "");
  list.UpdateMenu(menu);
  ASSERT_EQ(menu.Count(), 1);
  // A single & marks the mnemonic, so the one in the path is doubled. DisplayLabel undoes both:
  // the mark before the 1 disappears and && becomes one &.
  EXPECT_EQ(menu.GetItemText(0), "&1 /tmp/R&&D/ring.ozd");
  EXPECT_EQ(Menu::DisplayLabel(menu.GetItemText(0)), "1 /tmp/R&D/ring.ozd");
  RecentFileList empty;
  // The menu already shows a file at this point, so an empty list must be able to put the disabled
  // placeholder back and not just leave an untouched one in place.
  empty.UpdateMenu(menu);
  EXPECT_EQ(menu.GetItemText(0), "Recent File");
  EXPECT_FALSE(menu.IsEnabled(0));
}

}  // namespace
