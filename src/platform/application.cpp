// The application: the message loop, pre-translation, the file commands and the recent-file list.
#include <filesystem>

#include "platform/common_dialogs.h"
#include "platform/framework.h"

namespace {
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
  f->MapCommand(kCmdWindowNew, [f] {
    Document* doc = f->GetActiveDocument();
    if (doc == nullptr || doc->GetDocTemplate() == nullptr) return;
    ChildFrame* child = doc->GetDocTemplate()->CreateNewFrame(doc);
    if (child == nullptr) return;
    doc->GetDocTemplate()->InitialUpdateFrame(child, doc, true);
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
  retiredFrame_.reset();
  retiredFrame_ = std::move(mainFrame_);
  // mainFrame_ is null while it goes, so nothing routes into it.
  retiredFrame_->Destroy();
}

DocTemplate* Application::AddDocTemplate(std::unique_ptr<DocTemplate> docTemplate) {
  templates_.push_back(std::move(docTemplate));
  return templates_.back().get();
}

void Application::AddToRecentFileList(const std::string& path) { recentFiles_.Add(path); }

Document* Application::OpenDocumentFile(const std::string& path) {
  DocTemplate* t = FirstTemplate();
  if (t == nullptr) return nullptr;
  return t->OpenDocumentFile(path);
}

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
  if (path) OpenDocumentFile(*path);
}

void Application::OnOpenRecentFile(int id) {
  int index = id - kCmdFileMruFirst;
  if (index < 0 || index >= recentFiles_.Count()) return;
  std::string path = recentFiles_.Files()[static_cast<size_t>(index)];
  if (OpenDocumentFile(path) == nullptr) {
    // Only drop the entry when it still stands where it was (the open may have reordered the list).
    if (index < recentFiles_.Count() && recentFiles_.Files()[static_cast<size_t>(index)] == path)
      recentFiles_.Remove(index);
  }
}

void Application::OnAppExit() {
  if (mainFrame_) mainFrame_->Send(kMsgClose);
  else PostQuit(0);
}

bool Application::ProcessShellCommand(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a.empty() || a[0] == '-') continue;
    return OpenDocumentFile(a) != nullptr;
  }
  OnFileNew();
  return true;
}

bool Application::PreTranslateMessage(Message& msg) { return FrameworkPreTranslate(msg); }

bool Application::FrameworkPreTranslate(Message& msg) {
  if (!mainFrame_ || !IsKeyMessage(msg.message)) return false;
  if (Window::IsLive(msg.window) && msg.window->WantsKeyInput()) return false;
  if (msg.window != nullptr && !mainFrame_->IsAncestorOf(msg.window)) return false;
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
  mainFrame_->Send(kMsgCommand, static_cast<uint64_t>(command));
  return true;
}

void Application::OnIdle() {
  if (mainFrame_) mainFrame_->UpdateToolBars();
}

int Application::MessageBox(const std::string& text, int type) { return MessageBox(text, appName_, type); }

int Application::MessageBox(const std::string& text, const std::string& caption, int type) {
  SetWaitCursorShown(false);
  return backend_.MessageBox(text, caption, type);
}

std::optional<std::string> Application::FileDialog(const FileDialogRequest& request, int& filterIndex) {
  // The overwrite question is asked about the final name (common_dialogs.cpp).
  return RunFileDialog(*this, request, filterIndex);
}

void Application::DispatchMessage(Message& msg, bool preTranslate) {
  if (msg.message != kMsgQuit && msg.window != nullptr && !Window::IsLive(msg.window)) return;
  uint32_t previous = currentModifiers_;
  if (IsKeyMessage(msg.message) || IsMouseMessage(msg.message)) currentModifiers_ = msg.modifiers;
  bool charAfterConsumedKey = dropNextChar_ && (msg.message == kMsgChar || msg.message == kMsgSysChar);
  if (msg.message == kMsgKeyDown || msg.message == kMsgSysKeyDown || msg.message == kMsgKeyUp) dropNextChar_ = false;
  if (charAfterConsumedKey) {
    dropNextChar_ = false;
    return;
  }
  bool consumed = false;
  if (preTranslate && plainPump_ == 0) consumed = PreTranslateMessage(msg);
  if (consumed) {
    if (msg.message == kMsgKeyDown || msg.message == kMsgSysKeyDown) dropNextChar_ = true;
    return;
  }
  if (msg.window == nullptr || !Window::IsLive(msg.window)) return;
  Window* target = msg.window;
  // Mouse input: the set-cursor message first, as a desktop does before every move.
  if (msg.message == kMsgMouseMove && Window::GetCapture() == nullptr)
    target->Send(kMsgSetCursor, reinterpret_cast<uint64_t>(target), (static_cast<int64_t>(msg.message) << 16) | 1);
  if (!target->IsEnabledWithParents() && (IsMouseMessage(msg.message) || IsKeyMessage(msg.message))) return;
  target->WindowProc(msg);
  (void)previous;
}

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
  if (queue_.TakeFirst(out)) return true;
  if (PaintMessage(out)) return true;
  return queue_.TakeDueTimer(out, Now());
}

bool Application::PumpMessage() {
  // Input comes in between posted messages too (a toolbar that posts itself its own press must still
  // see the button's release).
  backend_.PullPendingInput();
  Message msg;
  while (!NextMessage(msg)) {
    OnIdle();
    if (NextMessage(msg)) break;
    if (!backend_.WaitForInput(queue_.MillisecondsToNextTimer(Now()))) return false;
  }
  if (msg.message == kMsgQuit) {
    quit_ = true;
    exitCode_ = static_cast<int>(msg.wParam);
    return false;
  }
  if (msg.message == kMsgPaint) {
    msg.window->Update();
    return true;
  }
  DispatchMessage(msg, true);
  return true;
}

bool Application::PumpPending(bool preTranslate) {
  backend_.PullPendingInput();
  if (!preTranslate) ++plainPump_;
  bool quitSeen = false;
  // Only what is there now: messages posted meanwhile wait for the next pump.
  size_t budget = queue_.Size();
  Message msg;
  while (budget-- > 0 && queue_.TakeFirst(msg)) {
    if (msg.message == kMsgQuit) {
      queue_.Post(msg);
      quitSeen = true;
      break;
    }
    DispatchMessage(msg, preTranslate);
  }
  while (!quitSeen && PaintMessage(msg)) msg.window->Update();
  if (!preTranslate) --plainPump_;
  return !quitSeen;
}

bool Application::RunModalLoop(const std::function<bool()>& done) {
  while (!done()) {
    Message msg;
    if (queue_.Peek(&msg, nullptr, kMsgQuit, kMsgQuit, false)) return false;  // leave it for the outer loop
    if (!PumpMessage()) {
      if (quit_) queue_.Post(Message{nullptr, kMsgQuit, static_cast<uint64_t>(exitCode_), 0, 0, 0, Rect{}});
      quit_ = false;
      return false;
    }
  }
  return true;
}

int Application::Run() {
  while (PumpMessage()) {
  }
  return exitCode_;
}

void Application::PostQuit(int code) {
  Message msg;
  msg.message = kMsgQuit;
  msg.wParam = static_cast<uint64_t>(code);
  queue_.Post(msg);
}

bool Application::PeekForMainWindow(uint32_t first, uint32_t last, Message* out) {
  backend_.PullPendingInput();
  return queue_.Peek(out, mainFrame_.get(), first, last, false);
}

bool Application::PeekMessage(const Window* window, uint32_t first, uint32_t last, Message* out) {
  backend_.PullPendingInput();
  return queue_.Peek(out, window, first, last, false);
}

bool Application::PollUserAbort() {
  backend_.PullPendingInput();
  Message m;
  if (queue_.Peek(&m, nullptr, kMsgKeyDown, kMsgKeyDown, false)) {
    // Any Escape among the waiting key presses.
    MessageQueue copy = queue_;
    while (copy.PeekAndRemove(&m, nullptr, kMsgKeyDown, kMsgKeyDown))
      if (m.wParam == static_cast<uint64_t>(kVkEscape)) return true;
  }
  return queue_.Peek(nullptr, nullptr, kMsgLButtonDown, kMsgLButtonDown, false) ||
         queue_.Peek(nullptr, nullptr, kMsgRButtonDown, kMsgRButtonDown, false) ||
         queue_.Peek(nullptr, nullptr, kMsgMouseWheel, kMsgMouseWheel, false);
}

void Application::PostCommand(int id) {
  if (!mainFrame_) return;
  mainFrame_->Post(kMsgCommand, static_cast<uint64_t>(id & 0xFFFF));
}
