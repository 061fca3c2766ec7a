// The message loop: every pump of the program takes posted messages before input, then paints, then
// timers; each pump keeps its own rules about how much it takes, whether it waits and what a quit does.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/framework.h"
#include "platform/progress_window.h"
#include "support/headless_app.h"

namespace {

using Log = std::vector<std::string>;

// Writes down what reaches it.
class Recorder : public Window {
 public:
  explicit Recorder(Log& log) : log_(log) {}
  bool OnMessage(const Message& m, int64_t& result) override {
    switch (m.message) {
      case kMsgCommand:
        log_.push_back("command " + std::to_string(CommandIdOf(m.wParam)));
        if (onCommand) onCommand(CommandIdOf(m.wParam));
        break;
      case kMsgLButtonDown: log_.push_back("press"); break;
      case kMsgKeyDown: log_.push_back("key"); break;
      case kMsgTimer: log_.push_back("timer " + std::to_string(m.wParam)); break;
      default: return false;
    }
    result = 0;
    return true;
  }
  void OnPaint(const Rect&) override { log_.push_back("paint"); }
  std::function<void(int)> onCommand;

 private:
  Log& log_;
};

DialogTemplate OkTemplate() {
  DialogTemplate t;
  t.id = 951;
  t.caption = "Loop";
  t.cx = 100;
  t.cy = 40;
  t.Add(ControlKind::kDefaultButton, kIdOk, "OK", 25, 12, 50, 14, kStyleTabStop);
  return t;
}

class MessageLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Top-level, so a modal dialog or a progress window (which disable the main window) leaves it
    // taking input.
    ASSERT_TRUE(top.Create(nullptr, Rect{0, 0, 40, 40}, "", true));
    // Inside the main window, for paints.
    ASSERT_TRUE(inner.Create(h.frame(), Rect{0, 0, 40, 40}, "", true));
    h.RunUntilIdle();
    log.clear();
  }
  void TearDown() override {
    top.Destroy();
    inner.Destroy();
  }
  // A press from the user, then a command a tool posts: the command runs first.
  void PressThenCommand(Window& w, int command) {
    h.PostMouse(&w, kMsgLButtonDown, 3, 3, kMkLButton);
    w.Post(kMsgCommand, static_cast<uint64_t>(command));
  }
  HeadlessApp h;
  Log log;
  Recorder top{log};
  Recorder inner{log};
};

TEST_F(MessageLoopTest, EveryPumpTakesPostedMessagesBeforeInput) {
  struct Case {
    const char* pump;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"harness", [this] { h.RunUntilIdle(); }},
      {"main loop step",
       [this] {
         h.app->PumpMessage();
         h.app->PumpMessage();
       }},
      {"pending", [this] { h.app->PumpPending(); }},
      {"pending, plain", [this] { h.app->PumpPending(false); }},
      {"modal loop", [this] { h.app->RunModalLoop([this] { return log.size() >= 2; }); }},
      {"progress",
       [this] {
         ProgressWindow p;
         ASSERT_TRUE(p.Open());
         p.PumpMessages();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pump);
    log.clear();
    PressThenCommand(top, 7);
    // Peeks see both, in the order they came.
    Message m;
    ASSERT_TRUE(h.app->PeekMessage(nullptr, 0, 0, &m));
    EXPECT_EQ(m.message, kMsgLButtonDown);
    EXPECT_TRUE(h.app->PollUserAbort());
    ASSERT_TRUE(h.app->PeekMessage(&top, kMsgCommand, kMsgCommand, &m));
    EXPECT_EQ(h.app->Queue().Size(), 2u);
    c.run();
    EXPECT_EQ(log, (Log{"command 7", "press"}));
    h.RunUntilIdle();
  }

  // A modal dialog's loop: the script plays the user between turns.
  log.clear();
  h.dialogs.Expect(951).Call([this](Dialog&) { PressThenCommand(top, 8); }).Ok();
  Dialog d(OkTemplate());
  EXPECT_EQ(d.DoModal(), kIdOk);
  EXPECT_EQ(log, (Log{"command 8", "press"}));
}

TEST_F(MessageLoopTest, AMainLoopStepHandlesOneThingPostedInputPaintThenTimer) {
  inner.SetTimer(5, 10);
  h.backend.now += 10;
  inner.Invalidate();
  h.PostMouse(&inner, kMsgLButtonDown, 1, 1, kMkLButton);
  inner.Post(kMsgCommand, 9);
  const Log expected = {"command 9", "press", "paint", "timer 5"};
  for (size_t step = 0; step < expected.size(); ++step) {
    ASSERT_TRUE(h.app->PumpMessage());
    EXPECT_EQ(log, Log(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(step) + 1));
  }
  inner.KillTimer(5);
  // A quit ends the step, taken, with its code.
  h.app->PostQuit(3);
  EXPECT_FALSE(h.app->PumpMessage());
  EXPECT_TRUE(h.app->QuitRequested());
  EXPECT_EQ(h.app->ExitCode(), 3);
  EXPECT_TRUE(h.app->Queue().Empty());
}

TEST_F(MessageLoopTest, PendingPumpTakesWhatWaitedThenPaintsNoTimersAndLeavesAQuit) {
  inner.SetTimer(5, 10);
  h.backend.now += 10;
  // A command posted by a handler waits for the next pump.
  inner.onCommand = [this](int id) {
    if (id == 1) inner.Post(kMsgCommand, 2);
  };
  h.PostMouse(&inner, kMsgLButtonDown, 1, 1, kMkLButton);
  inner.Post(kMsgCommand, 1);
  inner.Invalidate();
  EXPECT_TRUE(h.app->PumpPending());
  EXPECT_EQ(log, (Log{"command 1", "press", "paint"}));
  EXPECT_EQ(h.app->Queue().Size(), 1u);
  log.clear();
  // A quit comes after what was posted and input, even when posted before them; it stops the pump
  // and stays queued, and no paint follows it.
  h.app->PostQuit(0);
  inner.Post(kMsgCommand, 3);
  h.PostKeyDown(&inner, 'Q');
  inner.Invalidate();
  EXPECT_FALSE(h.app->PumpPending());
  EXPECT_EQ(log, (Log{"command 2", "command 3", "key"}));
  EXPECT_TRUE(inner.NeedsPaint());
  EXPECT_TRUE(h.app->Queue().Peek(nullptr, nullptr, kMsgQuit, kMsgQuit));
  EXPECT_FALSE(h.app->QuitRequested());
  inner.KillTimer(5);
  h.app->Queue().Clear();
}

TEST_F(MessageLoopTest, ModalLoopEndsBeforeAWaitingQuitAndLeavesIt) {
  inner.Post(kMsgCommand, 4);
  h.app->PostQuit(0);
  EXPECT_FALSE(h.app->RunModalLoop([] { return false; }));
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(h.app->Queue().Size(), 2u);
  EXPECT_FALSE(h.app->QuitRequested());
  // The harness leaves it too, after what stands before it.
  h.RunUntilIdle();
  EXPECT_EQ(log, (Log{"command 4"}));
  EXPECT_TRUE(h.app->Queue().Peek(nullptr, nullptr, kMsgQuit, kMsgQuit));
  h.app->Queue().Clear();
}

TEST_F(MessageLoopTest, ModalDialogTakesOneTimerATurnAndAQuitCancelsIt) {
  top.SetTimer(1, 1);
  top.SetTimer(2, 1);
  h.backend.now += 5;
  // Both timers are due when the dialog starts; its first turn takes one, the next turn the other.
  Log seenAtSecondStep;
  h.dialogs.Expect(951).Call([](Dialog&) {}).Call([&](Dialog&) { seenAtSecondStep = log; }).Ok();
  Dialog d(OkTemplate());
  EXPECT_EQ(d.DoModal(), kIdOk);
  EXPECT_EQ(seenAtSecondStep, (Log{"timer 1", "timer 2"}));
  top.KillTimer(1);
  top.KillTimer(2);

  // A quit cancels the dialog and waits for the loop outside.
  h.dialogs.Expect(951).Call([this](Dialog&) { h.app->PostQuit(0); }).Ok();
  Dialog quitting(OkTemplate());
  EXPECT_EQ(quitting.DoModal(), kIdCancel);
  EXPECT_TRUE(h.app->Queue().Peek(nullptr, nullptr, kMsgQuit, kMsgQuit));
  h.app->Queue().Clear();
  h.dialogs.scripts.clear();
}

TEST_F(MessageLoopTest, ProgressPumpRunsTimersWithoutPreTranslationAndLetsAQuitWait) {
  int accelerated = 0;
  h.frame()->MapCommand(4243, [&] { ++accelerated; });
  h.frame()->SetAccelerators(AcceleratorTable({AccelEntry{kAccelVirtualKey, 'K', 4243}}));
  ProgressWindow p;
  ASSERT_TRUE(p.Open());
  for (int id = 1; id <= 20; ++id) top.SetTimer(id, 1);
  h.backend.now += 5;
  h.PostKeyDown(&top, 'K');
  h.app->PostQuit(0);
  p.PumpMessages();
  // The key reached the window (no accelerator ran); the quit waits; sixteen timers had their turn.
  ASSERT_GE(log.size(), 1u);
  EXPECT_EQ(log.front(), "key");
  EXPECT_EQ(accelerated, 0);
  EXPECT_EQ(log.size(), 17u);
  EXPECT_TRUE(h.app->Queue().Peek(nullptr, nullptr, kMsgQuit, kMsgQuit));
  for (int id = 1; id <= 20; ++id) top.KillTimer(id);
  h.app->Queue().Clear();
}

// A message waits for a window that goes; another window is made at the same address before the
// message is handled. It must not get the message.
TEST_F(MessageLoopTest, AMessageForAGoneWindowDoesNotReachOneAtItsAddress) {
  alignas(Recorder) unsigned char storage[sizeof(Recorder)];
  Log gone;
  auto* first = new (storage) Recorder(gone);
  first->Post(kMsgCommand, 11);
  uint64_t firstSerial = first->Serial();
  first->~Recorder();
  Log fresh;
  auto* second = new (storage) Recorder(fresh);
  EXPECT_NE(second->Serial(), firstSerial);
  EXPECT_EQ(Window::FromSerial(firstSerial), nullptr);
  EXPECT_EQ(Window::FromSerial(second->Serial()), second);
  h.RunUntilIdle();
  EXPECT_TRUE(gone.empty());
  EXPECT_TRUE(fresh.empty());
  second->~Recorder();
}

}  // namespace
