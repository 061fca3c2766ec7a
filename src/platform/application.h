// The application: the recent-file list, the message loop, documents opened and commands routed.
#pragma once

#include "platform/accelerators.h"
#include "platform/backend.h"
#include "platform/document.h"
#include "platform/frames.h"
#include "platform/profile.h"

class RecentFileList {
 public:
  explicit RecentFileList(int size = 10) : size_(size) {}
  void Add(const std::string& path);  // to the top; an entry already there moves up
  void Remove(int index);
  int Count() const { return static_cast<int>(files_.size()); }
  const std::vector<std::string>& Files() const { return files_; }
  int Capacity() const { return size_; }
  void Clear() { files_.clear(); }
  // Section "Recent File List", keys "File1" to "File10".
  void ReadList(Profile& profile);
  void WriteList(Profile& profile) const;
  // Fills the menu's placeholder run (57616 and after) with the files ("&1 path"); with no file the
  // placeholder reads "Recent File" and is disabled.
  void UpdateMenu(Menu& menu) const;

 private:
  int size_;
  std::vector<std::string> files_;
};

// ---------------------------------------------------------------------------------------------------
// The message loop's policy. Every loop of the program (the main loop, modal loops, modal dialogs, the
// progress window's pump, drags, the test harness) is Application::RunLoop with one of these, so that
// they all take messages the same way: posted messages first, then input, then paints, then timers.

// What a quit message does to the loop that takes it.
enum class LoopQuit {
  kEnd,               // the loop ends; the quit is taken and its exit code recorded (the main loop)
  kLeaveQueued,       // the loop ends; the quit stays queued for the loop outside
  kLeaveQueuedGoOn,   // the quit stays queued; the turn's timers still run and the loop goes on (batch turns)
};

// Why RunLoop came back.
enum class LoopEnd {
  kUntil,  // `until` answered true
  kQuit,   // a quit was seen
  kDry,    // nothing was pending (no waiting), or nothing can ever arrive
  kTurns,  // the number of turns ran out
};

struct LoopPolicy {
  // Checked before every turn (and between a batch turn's steps); true ends the loop. Null: never.
  std::function<bool()> until;
  // At most this many turns; -1 without limit.
  int turns = -1;
  // A single turn handles one thing: the first posted message or input, or else one paint, or else
  // one due timer. A batch turn handles every message queued when it starts, then every paint, then
  // up to `timersPerTurn` due timers.
  bool batch = false;
  int timersPerTurn = 1;
  // The application's pre-translation and the accelerators run (false: a progress window's pump).
  bool preTranslate = true;
  // The idle handler runs when a single turn finds nothing.
  bool idle = true;
  // When nothing is pending, wait for input (false: the loop ends with kDry).
  bool wait = true;
  // How to wait (at most `timeoutMs`, -1 without limit); false when nothing can ever arrive. Null:
  // the backend's WaitForInput.
  std::function<bool(int timeoutMs)> waitForInput;
  LoopQuit quit = LoopQuit::kEnd;

  // One batch turn over what waits now, without waiting (no timers unless asked for).
  static LoopPolicy PendingTurn() {
    LoopPolicy p;
    p.turns = 1;
    p.batch = true;
    p.timersPerTurn = 0;
    p.idle = false;
    p.wait = false;
    p.quit = LoopQuit::kLeaveQueued;
    return p;
  }
};

// ---------------------------------------------------------------------------------------------------
// The application.

class Application : public CommandTarget {
 public:
  // `appName` is the caption of message boxes and the profile's application name.
  Application(Backend& backend, std::string appName);
  ~Application() override;
  static Application* Current();

  Backend& GetBackend() { return backend_; }
  const std::string& AppName() const { return appName_; }
  // The profile's maker name (the key above the application's).
  void SetRegistryKey(const std::string& maker) { registryKey_ = maker; }
  const std::string& RegistryKey() const { return registryKey_; }
  Profile& GetProfile() { return backend_.GetProfile(); }
  MessageQueue& Queue() { return queue_; }
  uint32_t Now() { return backend_.TickCount(); }

  void SetMainFrame(std::unique_ptr<MainFrame> frame);
  MainFrame* GetMainFrame() const { return mainFrame_.get(); }
  // Destroys the main frame (windows and documents go with it).
  void DestroyMainFrame();

  DocTemplate* AddDocTemplate(std::unique_ptr<DocTemplate> docTemplate);
  DocTemplate* FirstTemplate() const { return templates_.empty() ? nullptr : templates_.front().get(); }
  RecentFileList& RecentFiles() { return recentFiles_; }
  void AddToRecentFileList(const std::string& path);
  void LoadRecentFiles() { recentFiles_.ReadList(GetProfile()); }
  void SaveRecentFiles() { recentFiles_.WriteList(GetProfile()); }

  // Opens the file; every road that opens a file ends here. The default opens it in a new frame.
  virtual Document* OpenDocumentFile(const std::string& path);
  // Opens a file the user chose in the Open dialog or the recent-file list; null when nothing was
  // opened (a recent entry then leaves the list). The default opens it as any other.
  virtual Document* OpenChosenFile(const std::string& path);
  // The application's own commands.
  virtual void OnFileNew();
  virtual void OnFileOpen();
  void OnOpenRecentFile(int id);
  void OnAppExit();
  // A file named on the command line opens, otherwise a new document.
  bool ProcessShellCommand(const std::vector<std::string>& args);

  // Offered every message before dispatch; true consumes it. The default is the framework's own
  // pre-translation (accelerators).
  virtual bool PreTranslateMessage(Message& msg);
  bool FrameworkPreTranslate(Message& msg);
  // Runs once when the queue has run dry.
  virtual void OnIdle();

  // Message box over the main window with the application name as caption, or with its own.
  int MessageBox(const std::string& text, int type = kMbOk);
  int MessageBox(const std::string& text, const std::string& caption, int type);
  std::optional<std::string> FileDialog(const FileDialogRequest& request, int& filterIndex);

  // Handles one message now (pre-translation first unless `preTranslate` is false).
  void DispatchMessage(Message& msg, bool preTranslate = true);
  // Takes the next message (posted first, then input, then paints, then due timers); false when none.
  bool NextMessage(Message& out);
  // The one message loop; see LoopPolicy.
  LoopEnd RunLoop(const LoopPolicy& policy);
  // One step of the message loop: waits for a message and handles it; false on quit or when
  // nothing can ever arrive.
  bool PumpMessage();
  // Handles what is pending now (input pulled from the toolkit first), without waiting. With
  // `preTranslate` false (a progress window pumping) neither the application's pre-translation nor
  // the accelerators run. Returns false when a quit was seen (it stays queued for the outer loop).
  bool PumpPending(bool preTranslate = true);
  // Runs messages until `done()` is true; false when the loop ended for another reason (quit, or
  // nothing can ever arrive). Nested loops are allowed.
  bool RunModalLoop(const std::function<bool()>& done);
  // The main message loop until quit; returns the exit code.
  int Run();
  void PostQuit(int code);
  bool QuitRequested() const { return quit_; }
  int ExitCode() const { return exitCode_; }
  // True while a pump without pre-translation runs.
  bool InPlainPump() const { return plainPump_ > 0; }

  // A peek for the main window (also the windows below it) in the queue, after pulling toolkit input.
  bool PeekForMainWindow(uint32_t first, uint32_t last, Message* out = nullptr);
  // A peek for `window` and the windows below it (null: any), after pulling toolkit input, so that
  // input the user gave meanwhile is seen even while posted messages keep the queue busy.
  bool PeekMessage(const Window* window, uint32_t first, uint32_t last, Message* out = nullptr);
  // Escape pressed, left or right button pressed, or the wheel turned, waiting in the queue.
  bool PollUserAbort();
  void PostCommand(int id);

  // Modifier state of the message being handled.
  uint32_t CurrentModifiers() const { return currentModifiers_; }

 private:
  bool PaintMessage(Message& out);
  // One turn of RunLoop.
  enum class TurnEnd { kGoOn, kUntil, kQuit, kDry };
  TurnEnd SingleTurn(const LoopPolicy& policy);
  TurnEnd BatchTurn(const LoopPolicy& policy);
  bool WaitFor(const LoopPolicy& policy);
  // Handles a quit the loop took; true when the loop ends.
  bool TakeQuit(const Message& msg, const LoopPolicy& policy);
  Backend& backend_;
  std::string appName_;
  std::string registryKey_;
  MessageQueue queue_;
  std::unique_ptr<MainFrame> mainFrame_;
  // A destroyed main frame's object lives on until the next one or the end, since its own close
  // handler may be what destroyed it.
  std::unique_ptr<MainFrame> retiredFrame_;
  std::vector<std::unique_ptr<DocTemplate>> templates_;
  RecentFileList recentFiles_{10};
  bool quit_ = false;
  int exitCode_ = 0;
  int plainPump_ = 0;
  bool dropNextChar_ = false;
  uint32_t currentModifiers_ = 0;
};

// Work that waits for the loop to be idle (objects retired from their own handlers are freed there).
// Each task runs after the application's OnIdle whenever a loop that runs the idle handler finds
// nothing to do. Registering the same task twice counts once; returns true (for namespace-scope
// registration).
bool RegisterIdleTask(void (*task)());

// The framework's own status texts and tool tips for its command ids ("Ready" for the idle id).
std::string FrameworkPromptText(int id);
std::string FrameworkToolTipText(int id);
