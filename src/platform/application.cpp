// The application: the message loop, pre-translation, the file commands and the recent-file list.
#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/common_dialogs.h"
#include "platform/framework.h"

namespace {
// The instance that Current returns. The constructor sets it, and the destructor clears it only if
// it still names the object being destroyed, so an older instance going away does not unset a
// newer one.
Application* g_application = nullptr;

struct FrameworkText {
  int id;
  const char* prompt;
  const char* tip;
};
// The framework's own texts for its command ids, used where the program's string table has none.
const FrameworkText kFrameworkTexts[] = {
    {kIdleMessageId, "Ready", ""},
    {kCmdFileNew, "Create a new document", "New"},
    {kCmdFileOpen, "Open an existing document", "Open"},
    {kCmdFileClose, "Close the active document", "Close"},
    {kCmdFileSave, "Save the active document", "Save"},
    {kCmdFileSaveAs, "Save the active document with a new name", "Save As"},
    {kCmdEditUndo, "Undo the last action", "Undo"},
    {kCmdEditRedo, "Redo the previously undone action", "Redo"},
    {kCmdWindowNew, "Open another window for the active document", "New Window"},
    {kCmdAppAbout, "Display program information, version number and copyright", "About"},
    {kCmdAppExit, "Quit the application; prompts to save documents", "Exit"},
    {kCmdHelpFinder, "List Help topics", "Help Topics"},
    {kCmdContextHelp, "Display help for clicked buttons, menus and windows", "Help"},
};
}  // namespace

std::string FrameworkPromptText(int id) {
  for (const FrameworkText& t : kFrameworkTexts)
    if (t.id == id) return t.prompt;
  // The recent-file ids are a range with one shared text, so they are tested by bounds and not
  // listed in the table.
  if (id >= kCmdFileMruFirst && id <= kCmdFileMruLast) return "Open this document";
  return std::string();
}

std::string FrameworkToolTipText(int id) {
  for (const FrameworkText& t : kFrameworkTexts)
    if (t.id == id) return t.tip;
  return std::string();
}

Application::Application(Backend& backend, std::string appName)
    : backend_(backend), appName_(std::move(appName)) {
  g_application = this;
  MapCommand(kCmdFileNew, [this] { OnFileNew(); });
  MapCommand(kCmdFileOpen, [this] { OnFileOpen(); });
  MapCommandRange(kCmdFileMruFirst, kCmdFileMruLast, [this](int id) { OnOpenRecentFile(id); });
  MapCommand(kCmdAppExit, [this] { OnAppExit(); });
}

Application::~Application() {
  // The windows go before the templates, and g_application is cleared last, so code that runs
  // while a window is destroyed can still reach both.
  DestroyMainFrame();
  retiredFrame_.reset();
  templates_.clear();
  if (g_application == this) g_application = nullptr;
}

Application* Application::Current() { return g_application; }

void Application::SetMainFrame(std::unique_ptr<MainFrame> frame) {
  DestroyMainFrame();
  mainFrame_ = std::move(frame);
  if (!mainFrame_) return;
  // The frame's own commands.
  MainFrame* f = mainFrame_.get();
  // The handlers hold a plain pointer to the frame. They are stored in that same frame, so they do
  // not outlive it.
  f->MapCommand(kCmdWindowNew, [f] {
    Document* doc = f->GetActiveDocument();
    if (doc == nullptr || doc->GetDocTemplate() == nullptr) return;
    ChildFrame* child = doc->GetDocTemplate()->CreateNewFrame(doc);
    if (child == nullptr) return;
    doc->GetDocTemplate()->InitialUpdateFrame(child, doc, true);
    // Every window showing the document gets its title refreshed, not just the new one.
    for (View* v : doc->Views())
      if (ChildFrame* c = v->GetParentFrame()) c->OnUpdateFrameTitle();
  });
  f->MapCommand(kCmdContextHelp, [f] { f->EnterContextHelpMode(); });
  f->MapCommand(kCmdFileSave, [f] {
    if (Document* d = f->GetActiveDocument()) d->DoFileSave();
  });
  f->MapCommand(kCmdFileSaveAs, [f] {
    if (Document* d = f->GetActiveDocument()) d->DoSave(std::string());
  });
}

void Application::DestroyMainFrame() {
  if (!mainFrame_) return;
  // The frame destroyed before this one is deleted only now. The current one moves to
  // retiredFrame_ and stays allocated after Destroy, so a call that began inside one of its own
  // methods can still return through it.
  retiredFrame_.reset();
  retiredFrame_ = std::move(mainFrame_);
  // mainFrame_ is null while it goes, so nothing routes into it.
  retiredFrame_->Destroy();
}

DocTemplate* Application::AddDocTemplate(std::unique_ptr<DocTemplate> docTemplate) {
  templates_.push_back(std::move(docTemplate));
  // The application keeps ownership. The returned pointer stays good when the vector grows,
  // because only the unique_ptr moves, not the template.
  return templates_.back().get();
}

void Application::AddToRecentFileList(const std::string& path) { recentFiles_.Add(path); }

Document* Application::OpenDocumentFile(const std::string& path) {
  DocTemplate* t = FirstTemplate();
  if (t == nullptr) return nullptr;
  return t->OpenDocumentFile(path);
}

Document* Application::OpenChosenFile(const std::string& path) { return OpenDocumentFile(path); }

void Application::OnFileNew() {
  if (DocTemplate* t = FirstTemplate()) t->OpenDocumentFile(std::nullopt);
}

void Application::OnFileOpen() {
  DocTemplate* t = FirstTemplate();
  FileDialogRequest request;
  request.open = true;
  request.filter = t ? t->Filter() : std::string();
  int filterIndex = 1;
  std::optional<std::string> path = FileDialog(request, filterIndex);
  if (path) OpenChosenFile(*path);
}

void Application::OnOpenRecentFile(int id) {
  int index = id - kCmdFileMruFirst;
  if (index < 0 || index >= recentFiles_.Count()) return;
  // A copy, not a reference: opening the file may reorder or change the list while the path is
  // still needed.
  std::string path = recentFiles_.Files()[static_cast<size_t>(index)];
  if (OpenChosenFile(path) == nullptr) {
    // Only drop the entry when it still stands where it was (the open may have reordered the list).
    if (index < recentFiles_.Count() && recentFiles_.Files()[static_cast<size_t>(index)] == path)
      recentFiles_.Remove(index);
  }
}

void Application::OnAppExit() {
  // Closing goes through the frame's own close handling, so the frame decides what happens; the
  // quit is posted directly only when there is no frame.
  if (mainFrame_) mainFrame_->Send(kMsgClose);
  else PostQuit(0);
}

bool Application::ProcessShellCommand(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    // Empty arguments and options are passed over, and the first other one is opened; the rest are
    // ignored. With "-x a b" only a is opened. The program's own name must not be in the list, as
    // it would be taken for a file.
    if (a.empty() || a[0] == '-') continue;
    return OpenDocumentFile(a) != nullptr;
  }
  OnFileNew();
  return true;
}

bool Application::PreTranslateMessage(Message& msg) { return FrameworkPreTranslate(msg); }

bool Application::FrameworkPreTranslate(Message& msg) {
  if (!mainFrame_ || !IsKeyMessage(msg.message)) return false;
  // A window that wants the keys itself, such as one being typed into, gets them before any hotkey
  // does.
  if (Window::IsLive(msg.window) && msg.window->WantsKeyInput()) return false;
  if (msg.window != nullptr && !mainFrame_->IsAncestorOf(msg.window)) return false;
  // A disabled main window (a modal dialog is up) runs no hotkey commands: a key typed ahead must not
  // start a command under the dialog. The key itself is then dropped like any input to a disabled window.
  if (!mainFrame_->IsEnabled()) return false;
  if (msg.message == kMsgKeyDown && msg.wParam == static_cast<uint64_t>(kVkF1) && (msg.modifiers & kModShift) &&
      !(msg.modifiers & (kModControl | kModAlt))) {
    // Shift+F1 starts context help, as every desktop program does.
    if (mainFrame_->Accelerators().Match(msg) == 0) {
      mainFrame_->Send(kMsgCommand, kCmdContextHelp);
      return true;
    }
  }
  if (mainFrame_->InContextHelpMode() && msg.message == kMsgKeyDown && msg.wParam == kVkEscape) {
    mainFrame_->RouteCommand(0);  // leaves the mode
    return true;
  }
  int command = mainFrame_->Accelerators().Match(msg);
  if (command == 0) return false;
  // Sent, not posted, so the command has finished by the time the key is reported as consumed.
  mainFrame_->Send(kMsgCommand, static_cast<uint64_t>(command));
  return true;
}

namespace {
std::vector<void (*)()>& IdleTasks() {
  // Built on first use, so a task can be registered from a static initializer in any source file,
  // whatever order those run in.
  static std::vector<void (*)()> tasks;
  return tasks;
}
void RunIdleTasks() {
  for (void (*task)() : IdleTasks()) task();
}
}  // namespace

bool RegisterIdleTask(void (*task)()) {
  std::vector<void (*)()>& tasks = IdleTasks();
  // The same function is kept once, so registering it again does not make it run twice per idle
  // pass.
  if (std::find(tasks.begin(), tasks.end(), task) == tasks.end()) tasks.push_back(task);
  return true;
}

void Application::OnIdle() {
  if (mainFrame_) mainFrame_->UpdateToolBars();
}

int Application::MessageBox(const std::string& text, int type) { return MessageBox(text, appName_, type); }

int Application::MessageBox(const std::string& text, const std::string& caption, int type) {
  // An hourglass left from work in progress would otherwise stay up while the user has to answer.
  // It is not put back afterwards.
  SetWaitCursorShown(false);
  return backend_.MessageBox(text, caption, type);
}

std::optional<std::string> Application::FileDialog(const FileDialogRequest& request, int& filterIndex) {
  // The overwrite question is asked about the final name (common_dialogs.cpp).
  return RunFileDialog(*this, request, filterIndex);
}

// Takes one message from the queue to its window. Messages for dead windows are dropped first,
// then pre-translation may consume the message as a hotkey, and what remains goes to the window
// procedure.
void Application::DispatchMessage(Message& msg, bool preTranslate) {
  if (msg.message != kMsgQuit && msg.window != nullptr && !Window::IsLive(msg.window)) return;
  if (IsKeyMessage(msg.message) || IsMouseMessage(msg.message)) currentModifiers_ = msg.modifiers;
  // A key press can bring a character message after it. When the press was consumed as a hotkey,
  // that character must go too, or the hotkey would also type a letter. The next key-down or
  // key-up clears the flag, so a press without a character does not swallow a later one.
  bool charAfterConsumedKey = dropNextChar_ && (msg.message == kMsgChar || msg.message == kMsgSysChar);
  if (msg.message == kMsgKeyDown || msg.message == kMsgSysKeyDown || msg.message == kMsgKeyUp) dropNextChar_ = false;
  if (charAfterConsumedKey) {
    dropNextChar_ = false;
    return;
  }
  bool consumed = false;
  // plainPump_ counts the running loops that asked for no pre-translation. While it is above 0
  // hotkeys stay off, even in a loop nested inside that does ask for them.
  if (preTranslate && plainPump_ == 0) consumed = PreTranslateMessage(msg);
  if (consumed) {
    if (msg.message == kMsgKeyDown || msg.message == kMsgSysKeyDown) dropNextChar_ = true;
    return;
  }
  // Tested again because pre-translation can run a command that closes the window.
  if (msg.window == nullptr || !Window::IsLive(msg.window)) return;
  Window* target = msg.window;
  // Mouse input: the set-cursor message first, as a desktop does before every move.
  if (msg.message == kMsgMouseMove && Window::GetCapture() == nullptr)
    target->Send(kMsgSetCursor, target->Serial(), (static_cast<int64_t>(msg.message) << 16) | 1);
  // Only mouse and key input stops at a disabled window or one with a disabled parent. Timers,
  // commands and other messages still reach it.
  if (!target->IsEnabledWithParents() && (IsMouseMessage(msg.message) || IsKeyMessage(msg.message))) return;
  target->WindowProc(msg);
}

// Paints are not queued: each is made up on the spot from a window's need for one, so many changes
// to a window lead to a single paint. The caller must let Update settle that need, or the same
// window is found again at once.
bool Application::PaintMessage(Message& out) {
  // The first window (depth first from the main frame) that needs a paint.
  std::function<Window*(Window*)> find = [&](Window* w) -> Window* {
    if (w == nullptr || !w->IsCreated()) return nullptr;
    if (w->IsShownOnScreen() && w->NeedsPaint()) return w;
    for (Window* c : w->Children())
      if (Window* hit = find(c)) return hit;
    return nullptr;
  };
  Window* w = find(mainFrame_.get());
  if (w == nullptr) return false;
  out = Message{};
  out.window = w;
  out.message = kMsgPaint;
  out.time = Now();
  return true;
}

bool Application::NextMessage(Message& out) {
  // Queued messages come first, then paints, then timers, so a busy queue delays both drawing and
  // timers.
  if (queue_.TakeFirst(out)) return true;
  if (PaintMessage(out)) return true;
  return queue_.TakeDueTimer(out, Now());
}

bool Application::WaitFor(const LoopPolicy& policy) {
  // The wait is limited to the time left until the next timer, so a timer still fires when no
  // input arrives.
  int timeout = queue_.MillisecondsToNextTimer(Now());
  return policy.waitForInput ? policy.waitForInput(timeout) : backend_.WaitForInput(timeout);
}

// Handles a quit that a loop has met and returns true when that loop must stop. Only kEnd consumes
// the quit and stores its exit code; otherwise it goes back into the queue for an outer loop.
bool Application::TakeQuit(const Message& msg, const LoopPolicy& policy) {
  if (policy.quit == LoopQuit::kEnd) {
    quit_ = true;
    exitCode_ = static_cast<int>(msg.wParam);
    return true;
  }
  queue_.Post(msg);  // for the loop outside
  return policy.quit == LoopQuit::kLeaveQueued;
}

// Handles exactly one message, running idle work and waiting until there is one. It returns kDry
// when nothing is there and the policy does not wait, or when the wait fails.
Application::TurnEnd Application::SingleTurn(const LoopPolicy& policy) {
  // Input comes in between posted messages too (a toolbar that posts itself its own press must still
  // see the button's release).
  backend_.PullPendingInput();
  Message msg;
  while (!NextMessage(msg)) {
    if (policy.idle) {
      OnIdle();
      RunIdleTasks();
      // Idle work may have posted something or made a window need painting, so the queue is tried
      // again before the loop goes to sleep.
      if (NextMessage(msg)) break;
    }
    if (!policy.wait || !WaitFor(policy)) return TurnEnd::kDry;
  }
  if (msg.message == kMsgQuit) return TakeQuit(msg, policy) ? TurnEnd::kQuit : TurnEnd::kGoOn;
  if (msg.message == kMsgPaint) msg.window->Update();
  else DispatchMessage(msg, policy.preTranslate);
  return TurnEnd::kGoOn;
}

// Handles the messages waiting now, then all paints, then a limited number of timers. Unlike
// SingleTurn it runs no idle work.
Application::TurnEnd Application::BatchTurn(const LoopPolicy& policy) {
  backend_.PullPendingInput();
  // Only what is there now: messages posted meanwhile wait for the next turn.
  uint64_t mark = queue_.Mark();
  bool quitSeen = false;
  Message msg;
  while (queue_.TakeFirstBefore(msg, mark)) {
    if (msg.message == kMsgQuit) {
      if (TakeQuit(msg, policy)) return TurnEnd::kQuit;
      // The quit is back in the queue for another loop. The rest of the batch and the paints are
      // left for later, but timers and the until test below still get their turn.
      quitSeen = true;
      break;
    }
    DispatchMessage(msg, policy.preTranslate);
  }
  while (!quitSeen && PaintMessage(msg)) msg.window->Update();
  for (int i = 0; i < policy.timersPerTurn; ++i) {
    // Asked before each timer, so no further timer runs once the loop's condition is met.
    if (policy.until && policy.until()) return TurnEnd::kUntil;
    if (!queue_.TakeDueTimer(msg, Now())) break;
    DispatchMessage(msg, policy.preTranslate);
  }
  if (policy.until && policy.until()) return TurnEnd::kUntil;
  if (!policy.wait) return TurnEnd::kGoOn;
  // Messages posted during this turn are still waiting. Sleeping now would hold them up until new
  // input or a timer came.
  if (!queue_.Empty()) return TurnEnd::kGoOn;
  return WaitFor(policy) ? TurnEnd::kGoOn : TurnEnd::kDry;
}

// Every pump and modal loop runs through here with its own policy. A negative turns value means no
// limit; until is tested before each turn, so a condition already met handles no message at all.
LoopEnd Application::RunLoop(const LoopPolicy& policy) {
  // A counter and not a flag, because loops nest: the inner one ending must not turn hotkeys back
  // on for the outer one.
  if (!policy.preTranslate) ++plainPump_;
  LoopEnd end = LoopEnd::kTurns;
  for (int turn = 0; policy.turns < 0 || turn < policy.turns; ++turn) {
    if (policy.until && policy.until()) {
      end = LoopEnd::kUntil;
      break;
    }
    TurnEnd t = policy.batch ? BatchTurn(policy) : SingleTurn(policy);
    if (t == TurnEnd::kGoOn) continue;
    end = t == TurnEnd::kUntil ? LoopEnd::kUntil : t == TurnEnd::kQuit ? LoopEnd::kQuit : LoopEnd::kDry;
    break;
  }
  if (!policy.preTranslate) --plainPump_;
  return end;
}

bool Application::PumpMessage() {
  LoopPolicy policy;
  policy.turns = 1;
  // True when the one turn ran its course, false when it met a quit or could not get a message.
  return RunLoop(policy) == LoopEnd::kTurns;
}

bool Application::PumpPending(bool preTranslate) {
  LoopPolicy policy = LoopPolicy::PendingTurn();
  policy.preTranslate = preTranslate;
  // Running out of messages still counts as success here; only a quit that stops the loop gives
  // false.
  return RunLoop(policy) != LoopEnd::kQuit;
}

bool Application::RunModalLoop(const std::function<bool()>& done) {
  bool quitWaits = false;
  LoopPolicy policy;
  policy.until = [&] {
    // done is asked first, so a dialog that has finished returns true even if a quit is waiting as
    // well.
    if (done()) return true;
    // A quit waiting anywhere ends the loop before what stands in front of it; it is left for the loop
    // outside.
    quitWaits = queue_.Peek(nullptr, nullptr, kMsgQuit, kMsgQuit);
    return quitWaits;
  };
  // Covers a quit that the test above did not see but the turn then takes: it is put back and the
  // result is false.
  policy.quit = LoopQuit::kLeaveQueued;
  return RunLoop(policy) == LoopEnd::kUntil && !quitWaits;
}

int Application::Run() {
  RunLoop(LoopPolicy{});
  // The code travels as the quit message's wParam: PostQuit(3) ends this loop through TakeQuit,
  // which stores 3 here.
  return exitCode_;
}

void Application::PostQuit(int code) {
  Message msg;
  msg.message = kMsgQuit;
  msg.wParam = static_cast<uint64_t>(code);
  // The quit joins the end of the queue, so messages posted earlier are still handled first in the
  // main loop.
  queue_.Post(msg);
}

bool Application::PeekForMainWindow(uint32_t first, uint32_t last, Message* out) {
  // Input that the backend still holds is moved into the queue first, or the peek would miss it.
  backend_.PullPendingInput();
  return queue_.Peek(out, mainFrame_.get(), first, last);
}

bool Application::PeekMessage(const Window* window, uint32_t first, uint32_t last, Message* out) {
  backend_.PullPendingInput();
  return queue_.Peek(out, window, first, last);
}

// Lets long work ask whether the user wants it stopped, without dispatching anything. Escape
// counts only as the first waiting key press, but a left or right button press or a wheel turn
// counts wherever it stands in the queue.
bool Application::PollUserAbort() {
  backend_.PullPendingInput();
  Message m;
  // Only the first waiting key press counts: Escape typed after another key (Shift held for a later
  // click, say) is that key's business once the long work stops.
  if (queue_.Peek(&m, nullptr, kMsgKeyDown, kMsgKeyDown) && m.wParam == static_cast<uint64_t>(kVkEscape))
    return true;
  return queue_.Peek(nullptr, nullptr, kMsgLButtonDown, kMsgLButtonDown) ||
         queue_.Peek(nullptr, nullptr, kMsgRButtonDown, kMsgRButtonDown) ||
         queue_.Peek(nullptr, nullptr, kMsgMouseWheel, kMsgMouseWheel);
}

void Application::PostCommand(int id) {
  if (!mainFrame_) return;
  // Posted, so the command runs from a later turn of the loop, after the caller has returned. Only
  // the low 16 bits of the id are kept: 0x12345 arrives as 0x2345.
  mainFrame_->Post(kMsgCommand, static_cast<uint64_t>(id & 0xFFFF));
}
