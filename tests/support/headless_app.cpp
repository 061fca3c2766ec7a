/*
 * Builds an application on the headless backend and lets a test feed it input and time by hand.
 * Both constructors install the scripted dialogs and the shell host, and the destructor takes them
 * down again. The Post helpers only put messages in the application's queue, where they wait until
 * the loop runs, as in RunUntilIdle or AdvanceTime. Time is backend.now, which AdvanceTime moves.
 */
#include "support/headless_app.h"

#include <gtest/gtest.h>

HeadlessApp::HeadlessApp(int width, int height, const std::string& appName) {
  InstallSeams(std::make_unique<Application>(backend, appName));
  auto frame = std::make_unique<MainFrame>();
  MainFrame* raw = frame.get();
  app->SetMainFrame(std::move(frame));
  raw->CreateFrame(Rect{0, 0, width, height}, appName);
  raw->Show(true);
}

HeadlessApp::HeadlessApp(const std::function<std::unique_ptr<Application>(HeadlessBackend&)>& makeApp) {
  // The null makes InstallSeams stop after the dialog part, so the scripted dialogs are in place
  // while makeApp runs; the shell host needs the finished application and follows it.
  InstallSeams(nullptr);
  app = makeApp(backend);
  shellHost_ = std::make_unique<FrameworkShellHost>(*app);
  shellHostInstalled_ = std::make_unique<ShellHostInstallation>(*shellHost_);
}

void HeadlessApp::InstallSeams(std::unique_ptr<Application> made) {
  backend.onUnexpected = [](const std::string& what) { ADD_FAILURE() << what; };
  dialogs.onUnexpected = [](const std::string& what) { ADD_FAILURE() << what; };
  dialogsInstalled_ = std::make_unique<DialogBackendInstallation>(dialogs);
  if (!made) return;
  app = std::move(made);
  shellHost_ = std::make_unique<FrameworkShellHost>(*app);
  shellHostInstalled_ = std::make_unique<ShellHostInstallation>(*shellHost_);
}

HeadlessApp::~HeadlessApp() {
  // Documents that close with the frame may still ask the shell.
  app->DestroyMainFrame();
  // The host is uninstalled before it is destroyed, and it goes before the application it was
  // built on.
  shellHostInstalled_.reset();
  shellHost_.reset();
  app.reset();
  dialogsInstalled_.reset();
}

void HeadlessApp::RunUntilIdle() {
  // The program's own loop without waiting. Bounded: a handler that posts forever cannot hang the test.
  LoopPolicy policy;
  policy.turns = 100000;
  policy.wait = false;
  // A quit stays queued rather than being used up, which is why AdvanceTime can meet one still
  // waiting.
  policy.quit = LoopQuit::kLeaveQueued;
  if (app->RunLoop(policy) == LoopEnd::kTurns) ADD_FAILURE() << "the message queue never ran dry";
}

void HeadlessApp::AdvanceTime(uint32_t ms) {
  // Step to every timer due on the way, so that each gets its turn in order.
  uint32_t end = backend.now + ms;
  for (int i = 0; i < 100000; ++i) {
    RunUntilIdle();
    int next = app->Queue().MillisecondsToNextTimer(backend.now);
    // From 100 with ms 50, end is 150: if the next timer is 20 ms ahead each time, the clock stops
    // at 120 and 140, and 160 ends the stepping. A negative answer ends it too. The sum is made in
    // 64 bits so that it cannot wrap.
    if (next < 0 || static_cast<int64_t>(backend.now) + next > static_cast<int64_t>(end)) break;
    backend.now += static_cast<uint32_t>(next == 0 ? 0 : next);
    if (next == 0) {
      // Due now although the loop ran dry: a quit waits in front. The timer still gets its turn.
      LoopPolicy oneTimer = LoopPolicy::PendingTurn();
      oneTimer.timersPerTurn = 1;
      oneTimer.quit = LoopQuit::kLeaveQueuedGoOn;
      app->RunLoop(oneTimer);
    }
  }
  backend.now = end;
  RunUntilIdle();
}

namespace {
void PostTo(Application& app, Window* w, uint32_t message, uint64_t wParam, int64_t lParam, uint32_t modifiers) {
  Message msg;
  msg.window = w;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.modifiers = modifiers;
  msg.time = app.Now();
  app.Queue().PostInput(msg);
}
}  // namespace

void HeadlessApp::PostMouse(Window* w, uint32_t message, int x, int y, uint32_t flags, uint32_t modifiers) {
  PostTo(*app, w, message, flags, MakePointParam(x, y), modifiers);
}

void HeadlessApp::PostWheel(Window* w, int delta, int x, int y, uint32_t flags, uint32_t modifiers) {
  PostTo(*app, w, kMsgMouseWheel, MakeWheelParam(flags, delta), MakePointParam(x, y), modifiers);
}

void HeadlessApp::PostKeyDown(Window* w, int vk, uint32_t modifiers, bool repeat) {
  // Alt alone selects the system variant of the message; other modifiers just travel along in it.
  bool alt = (modifiers & kModAlt) != 0;
  PostTo(*app, w, alt ? kMsgSysKeyDown : kMsgKeyDown, static_cast<uint64_t>(vk), MakeKeyParam(1, repeat, false, alt),
         modifiers);
}

void HeadlessApp::PostKeyUp(Window* w, int vk, uint32_t modifiers) {
  bool alt = (modifiers & kModAlt) != 0;
  // A key-up passes true for both flags, where PostKeyDown passes repeat and false.
  PostTo(*app, w, alt ? kMsgSysKeyUp : kMsgKeyUp, static_cast<uint64_t>(vk), MakeKeyParam(1, true, true, alt),
         modifiers);
}

void HeadlessApp::PostChar(Window* w, int code, uint32_t modifiers) {
  bool alt = (modifiers & kModAlt) != 0;
  PostTo(*app, w, alt ? kMsgSysChar : kMsgChar, static_cast<uint64_t>(code), MakeKeyParam(1, false, false, alt),
         modifiers);
}
