// The application framework: windows that take messages, the message queue, the multiple-document main
// frame with its child frames and views, document templates and documents, command routing with
// update handlers, toolbars, the status bar and cursors. A backend (Qt for the program, headless for
// tests) makes it visible and feeds it input; the framework itself draws nothing on screen.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/accelerators.h"
#include "platform/canvas.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/profile.h"

class Application;
class Backend;
class ChildFrame;
class DocTemplate;
class Document;
class MainFrame;
class View;

// ---------------------------------------------------------------------------------------------------
// Commands and their update state.

// What an update handler sets for one command (a menu item or a toolbar button).
class CommandUI {
 public:
  explicit CommandUI(int id) : id_(id) {}
  int Id() const { return id_; }
  void SetCheck(bool checked) {
    checked_ = checked;
    handled_ = true;
  }
  void Enable(bool enabled) {
    enabled_ = enabled;
    enableSet_ = true;
    handled_ = true;
  }
  bool Checked() const { return checked_; }
  bool Enabled() const { return enabled_; }
  bool EnableWasSet() const { return enableSet_; }
  bool Handled() const { return handled_; }

 private:
  int id_;
  bool checked_ = false;
  bool enabled_ = true;
  bool enableSet_ = false;
  bool handled_ = false;
};

// An object with a command map: command ids to handlers and update handlers.
class CommandTarget {
 public:
  virtual ~CommandTarget() = default;
  void MapCommand(int id, std::function<void()> handler);
  void MapCommandRange(int first, int last, std::function<void(int)> handler);
  void MapUpdate(int id, std::function<void(CommandUI&)> handler);
  void MapUpdateRange(int first, int last, std::function<void(CommandUI&)> handler);

  // This object alone: runs the handler of the id; false when the map has none.
  virtual bool OnCmdMsg(int id);
  // Runs the update handler of the id; false when the map has none.
  virtual bool OnUpdateCmdMsg(CommandUI& ui);
  // True when this object has a command handler for the id.
  virtual bool HasCommand(int id) const;

 private:
  struct Range {
    int first;
    int last;
    std::function<void(int)> handler;
  };
  struct UpdateRange {
    int first;
    int last;
    std::function<void(CommandUI&)> handler;
  };
  std::map<int, std::function<void()>> commands_;
  std::vector<Range> ranges_;
  std::map<int, std::function<void(CommandUI&)>> updates_;
  std::vector<UpdateRange> updateRanges_;
};

// ---------------------------------------------------------------------------------------------------
// Windows.

// Cursor ids beside the custom cursors (which use their command ids, all positive).
enum : int { kCursorArrow = 0, kCursorWait = -1, kCursorBlank = -2, kCursorHelp = -3, kCursorCross = -4 };

// A cursor image that the program draws: colour 0x00BBGGRR, opaque where `mask` is 1.
struct CursorImage {
  int width = 0;
  int height = 0;
  int hotX = 0;
  int hotY = 0;
  std::vector<uint32_t> pixels;
  std::vector<uint8_t> mask;
};
void RegisterCursorImage(int id, CursorImage image);
const CursorImage* FindCursorImage(int id);
// Shows the cursor (the wait cursor stays while it is counted).
void SetCursorShape(int id);
int CurrentCursorShape();
void SetWaitCursorShown(bool on);

// Whether a key or button is held while the current message is handled: kVkShift, kVkControl,
// kVkMenu (Alt), kVkTab, kVkLButton, kVkRButton, kVkMButton.
bool IsKeyHeld(int vk);

// Puts the framework's process-wide state (cursor, capture, custom cursor images) back to its
// start-up values; for tests.
void ResetFrameworkState();

enum class WindowKind { kPlain, kMainFrame, kMdiClient, kChildFrame, kView, kToolBar, kStatusBar, kControl };

class Window : public CommandTarget {
 public:
  Window();
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Creates the window under `parent` (null: a top-level window) at `rect` in the parent's client
  // pixels. Sends the create message; false when it answered -1 (the window is not created).
  bool Create(Window* parent, const Rect& rect, const std::string& caption, bool visible = true);
  // Destroys the children first, then the window; the object itself stays (owners delete it).
  void Destroy();
  bool IsCreated() const { return created_; }
  virtual WindowKind Kind() const { return WindowKind::kPlain; }

  Window* Parent() const { return parent_; }
  const std::vector<Window*>& Children() const { return children_; }
  bool IsAncestorOf(const Window* other) const;  // also true for the window itself
  int ControlId() const { return controlId_; }
  void SetControlId(int id) { controlId_ = id; }

  void Show(bool visible);
  bool IsVisible() const { return visible_; }
  // Visible with every parent.
  bool IsShownOnScreen() const;
  void Enable(bool enabled);
  bool IsEnabled() const { return enabled_; }
  bool IsEnabledWithParents() const;
  void SetCaption(const std::string& caption);
  const std::string& Caption() const { return caption_; }

  // Position in the parent's client pixels; the client area is the whole window.
  Rect WindowRect() const { return rect_; }
  void SetWindowRect(const Rect& rect);
  Rect ClientRect() const { return Rect{0, 0, rect_.Width(), rect_.Height()}; }
  int ClientWidth() const { return rect_.Width(); }
  int ClientHeight() const { return rect_.Height(); }

  // Adds the rectangle (null: the whole client area) to the area that the next paint covers.
  void Invalidate(const Rect* rect = nullptr, bool erase = true);
  void InvalidateRect(const Rect& rect, bool erase = true) { Invalidate(&rect, erase); }
  bool NeedsPaint() const { return !invalid_.IsEmpty(); }
  Rect InvalidArea() const { return invalid_; }
  // Paints the invalid area now (nothing when nothing is invalid).
  void Update();
  // Shows canvas pixels drawn outside a paint (render rows as they come) without painting again.
  void Present(const Rect& rect);

  void SetCapture();
  static void ReleaseCapture();
  static Window* GetCapture();
  // The cursor this window shows when the set-cursor message is not answered.
  void SetClassCursor(int id) { classCursor_ = id; }
  int ClassCursor() const { return classCursor_; }

  int64_t Send(uint32_t message, uint64_t wParam = 0, int64_t lParam = 0);
  void Post(uint32_t message, uint64_t wParam = 0, int64_t lParam = 0);
  int SetTimer(int id, int milliseconds);
  void KillTimer(int id);

  // Message handling: handlers first (OnMessage), then the framework's default.
  virtual int64_t WindowProc(const Message& msg);
  // Return true with `result` set when handled.
  virtual bool OnMessage(const Message& msg, int64_t& result);
  virtual int64_t DefaultProc(const Message& msg);
  // Called for the paint message by the default handling, with the clip box.
  virtual void OnPaint(const Rect& clip);
  // The command message: this window's command map, then its parent's routing.
  virtual bool RouteCommand(int id);
  virtual bool RouteUpdate(CommandUI& ui);
  // Edit controls of dialogs answer true: key messages for them are not taken as accelerators.
  virtual bool WantsKeyInput() const { return false; }
  // The canvas that presents the window's client area, when it has one.
  virtual Canvas* GetCanvas() { return nullptr; }

  // True while the window object is alive (for messages still queued for it).
  static bool IsLive(const Window* w);

  // The backend's object for this window.
  void* peer = nullptr;

 protected:
  virtual void OnClientSizeChanged() {}
  virtual void OnDestroying() {}

 private:
  friend class Application;
  Window* parent_ = nullptr;
  std::vector<Window*> children_;
  std::string caption_;
  Rect rect_;
  Rect invalid_;
  bool erase_ = false;
  bool visible_ = false;
  bool enabled_ = true;
  bool created_ = false;
  bool destroying_ = false;
  int controlId_ = 0;
  int classCursor_ = kCursorArrow;
};

// True when the backend's toolkit lays out the frames (Qt): the framework then takes the sizes the
// toolkit reports instead of computing the document area and the views itself.
extern bool g_backendOwnsLayout;

// ---------------------------------------------------------------------------------------------------
// The message queue.

class MessageQueue {
 public:
  void Post(const Message& msg);
  // Looks for the first message for `window` or a window below it (null: any window) whose number
  // lies in [first, last] (0, 0: any); copies it out, removing it only when asked.
  bool Peek(Message* out, const Window* window, uint32_t first, uint32_t last, bool remove) const;
  bool PeekAndRemove(Message* out, const Window* window, uint32_t first, uint32_t last);
  bool Empty() const { return messages_.empty(); }
  size_t Size() const { return messages_.size(); }
  bool TakeFirst(Message& out);
  void RemoveFor(const Window* window);
  void Clear() { messages_.clear(); }

  // Timers: at most one timer message per timer waits at a time.
  void SetTimer(Window* window, int id, int milliseconds, uint32_t now);
  void KillTimer(Window* window, int id);
  void KillTimersOf(const Window* window);
  // The next due timer's message (and its next due time set), or false.
  bool TakeDueTimer(Message& out, uint32_t now);
  // Milliseconds until the next timer is due (0 when one is due), -1 when there is none.
  int MillisecondsToNextTimer(uint32_t now) const;

 private:
  struct Timer {
    Window* window;
    int id;
    int interval;
    uint32_t due;
  };
  mutable std::deque<Message> messages_;
  std::vector<Timer> timers_;
};

// ---------------------------------------------------------------------------------------------------
// The backend: what makes the framework visible and brings it input.

struct FileDialogRequest {
  bool open = true;
  std::string title;
  std::string filter;  // "desc|*.ext|desc|*.ext|"
  std::string initialName;
  std::string initialFolder;
  // Save: the name that is really written for a chosen path and filter index (the program's default
  // extension appended); the question before an existing file is replaced is asked about that name.
  // Unset: the chosen path itself.
  std::function<std::string(const std::string& path, int filterIndex)> finalName;
  // For backends: whether the toolkit's dialog asks before replacing a file. The framework asks itself
  // (about the final name) and hands backends false.
  bool confirmOverwrite = true;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual void OnWindowCreated(Window&) {}
  virtual void OnWindowDestroyed(Window&) {}
  // Caption, visibility, enabled state or geometry changed.
  virtual void OnWindowChanged(Window&) {}
  // The window's canvas was painted in `rect`.
  virtual void OnPresent(Window&, const Rect&) {}
  virtual void OnMenuChanged(MainFrame&) {}
  virtual void OnToolBarsChanged(MainFrame&) {}
  virtual void OnStatusText(MainFrame&, const std::string&) {}
  // Which child is active, maximised or minimised changed.
  virtual void OnMdiChanged(MainFrame&) {}
  virtual void OnCursorChanged(int) {}
  virtual int MessageBox(const std::string& text, const std::string& caption, int type) = 0;
  virtual std::optional<std::string> FileDialog(const FileDialogRequest& request, int& filterIndex) = 0;
  // Waits for toolkit input (at most `timeoutMs`, -1 without limit) and moves it into the queue.
  // False when nothing can ever arrive (a headless run with nothing left to do).
  virtual bool WaitForInput(int timeoutMs) = 0;
  // Moves the toolkit input that is pending now into the queue without waiting; shows what was
  // painted meanwhile.
  virtual void PullPendingInput() {}
  // Milliseconds since the program started.
  virtual uint32_t TickCount() = 0;
  virtual Profile& GetProfile() = 0;
};

// ---------------------------------------------------------------------------------------------------
// Documents and views.

class View : public Window {
 public:
  View();
  ~View() override;
  WindowKind Kind() const override { return WindowKind::kView; }
  Document* GetDocument() const { return document_; }
  ChildFrame* GetParentFrame() const;
  Canvas* GetCanvas() override { return &canvas_; }

  // Draws the view into its canvas; `clip` is the area to paint.
  virtual void OnDraw(Canvas& canvas, const Rect& clip);
  virtual void OnInitialUpdate() { OnUpdate(nullptr, 0); }
  virtual void OnUpdate(View* sender, int hint);
  // Activation of the view's frame (MDI activation or the main window's).
  virtual void OnActivateView(bool activate, View* activated, View* deactivated);

  void OnPaint(const Rect& clip) override;
  bool RouteCommand(int id) override;
  bool RouteUpdate(CommandUI& ui) override;

 protected:
  void OnClientSizeChanged() override;
  void OnDestroying() override;

 private:
  friend class Document;
  friend class DocTemplate;
  Document* document_ = nullptr;
  Canvas canvas_;
};

class Document : public CommandTarget {
 public:
  Document();
  ~Document() override;

  const std::string& GetPathName() const { return pathName_; }
  const std::string& GetTitle() const { return title_; }
  virtual void SetTitle(const std::string& title);
  // Makes the path absolute, takes it as the document's path and its file name as the title, and
  // adds it at the top of the recent-file list when asked. A path that is too long (kMaxPath) is
  // refused with a message before anything changes; returns false then.
  virtual bool SetPathName(const std::string& path, bool addToRecent = true);
  virtual bool IsModified() { return modified_; }
  virtual void SetModifiedFlag(bool modified = true) { modified_ = modified; }

  virtual bool OnNewDocument() { return true; }
  virtual bool OnOpenDocument(const std::string&) { return true; }
  virtual bool OnSaveDocument(const std::string&) { return true; }
  // Destroys every view's frame (and with the last view the document).
  virtual void OnCloseDocument();

  // The save-changes question "Save changes to %1?" (Yes, No, Cancel) when modified; true when the
  // caller may go on (saved, or No), false on Cancel or a failed save.
  virtual bool SaveModified();
  // Save: under the path when it names a writable file, else as Save As.
  bool DoFileSave();
  // Save under `path` (empty: ask for a name with the file dialog). On failure the path and the
  // modified flag stay as they were.
  bool DoSave(const std::string& path, bool replace = true);

  void UpdateAllViews(View* sender, int hint = 0);
  const std::vector<View*>& Views() const { return views_; }
  DocTemplate* GetDocTemplate() const { return template_; }

  void AddView(View* view);
  void RemoveView(View* view);

  // Paths this long or longer are refused.
  static constexpr size_t kMaxPath = 260;

 private:
  friend class DocTemplate;
  friend class View;
  std::string pathName_;
  std::string title_;
  bool modified_ = false;
  std::vector<View*> views_;
  DocTemplate* template_ = nullptr;
  bool closing_ = false;
};

// The document strings of a template.
struct DocStrings {
  std::string windowTitle;
  std::string docName = "Untitled";
  std::string fileNewName = "Untitled";
  std::string filterName;  // "Orvanite Files (*.ozd)"
  std::string filterExt;   // ".ozd"
  std::string regFileTypeId;
  std::string regFileTypeName;
};

// Creates documents with their child frames and views.
class DocTemplate {
 public:
  using DocFactory = std::function<std::unique_ptr<Document>()>;
  using FrameFactory = std::function<std::unique_ptr<ChildFrame>()>;
  using ViewFactory = std::function<std::unique_ptr<View>()>;
  DocTemplate(int resourceId, DocStrings strings, DocFactory doc, FrameFactory frame, ViewFactory view);
  ~DocTemplate();

  int ResourceId() const { return resourceId_; }
  const DocStrings& Strings() const { return strings_; }
  // The file dialog filter of this template ("name|*.ext|").
  std::string Filter() const;

  // A new document in a new frame; with a path the document opens it, else it is new. Null when any
  // step failed (nothing stays behind).
  Document* OpenDocumentFile(const std::optional<std::string>& path, bool makeVisible = true);
  // A further frame and view of the document; null on failure.
  ChildFrame* CreateNewFrame(Document* document);
  void InitialUpdateFrame(ChildFrame* frame, Document* document, bool makeVisible = true);
  // The untitled document's title: the new-file name with a running number.
  void SetDefaultTitle(Document* document);

  const std::vector<std::unique_ptr<Document>>& Documents() const { return documents_; }
  Document* AddDocument(std::unique_ptr<Document> document);
  void DeleteDocument(Document* document);
  void CloseAllDocuments();
  bool SaveAllModified();

 private:
  int resourceId_;
  DocStrings strings_;
  DocFactory docFactory_;
  FrameFactory frameFactory_;
  ViewFactory viewFactory_;
  std::vector<std::unique_ptr<Document>> documents_;
  int untitledCount_ = 0;
};

// ---------------------------------------------------------------------------------------------------
// Frames, toolbars and the status bar.

class ChildFrame : public Window {
 public:
  ChildFrame();
  ~ChildFrame() override;
  WindowKind Kind() const override { return WindowKind::kChildFrame; }
  View* GetActiveView() const { return view_; }
  MainFrame* GetMainFrame() const;
  bool IsMaximized() const { return maximized_; }
  bool IsMinimized() const { return minimized_; }
  // The place the frame goes back to when restored.
  Rect NormalRect() const { return normalRect_; }
  // The caption; the default writes the document's title (with ":n" for its further views).
  virtual void OnUpdateFrameTitle();
  bool OnMessage(const Message& msg, int64_t& result) override;
  bool RouteCommand(int id) override;
  bool RouteUpdate(CommandUI& ui) override;

 protected:
  void OnClientSizeChanged() override;
  void OnDestroying() override;

 private:
  friend class MainFrame;
  friend class DocTemplate;
  std::unique_ptr<View> ownedView_;
  View* view_ = nullptr;
  bool maximized_ = false;
  bool minimized_ = false;
  Rect normalRect_;
};

enum class DockSide { kTop, kBottom, kLeft, kRight, kFloating };

struct ToolButton {
  int command = 0;  // 0: separator
  Canvas image;
  bool checked = false;
  bool enabled = true;
};

class ToolBar : public Window {
 public:
  ToolBar();
  WindowKind Kind() const override { return WindowKind::kToolBar; }
  // Button commands in order; 0 stands for a separator. Images come from `images` in button order
  // (separators take none); a missing image stays blank.
  void SetButtons(const std::vector<int>& commands, const std::vector<Canvas>& images = {});
  const std::vector<ToolButton>& Buttons() const { return buttons_; }
  std::vector<ToolButton>& MutableButtons() { return buttons_; }
  int ButtonCount() const { return static_cast<int>(buttons_.size()); }
  // The button's rectangle in the toolbar's client pixels (laid out along the dock side).
  Rect ButtonRect(int index) const;
  // The button under the point (edges included), -1 for none or a separator.
  int HitTest(Point point) const;
  // The size the toolbar needs.
  Point LayoutSize() const;
  void SetImageSize(int width, int height);
  DockSide Side() const { return side_; }
  void SetSide(DockSide side);
  int ResourceId() const { return resourceId_; }
  void SetResourceId(int id) { resourceId_ = id; }
  int PressedIndex() const { return pressed_; }
  // Dock order within its side (smaller first).
  int DockOrder() const { return dockOrder_; }
  void SetDockOrder(int order) { dockOrder_ = order; }

  bool OnMessage(const Message& msg, int64_t& result) override;
  // The press of the left button; the default presses the button under the point (its command follows
  // when the button is released over it).
  virtual void OnLButtonDown(uint32_t flags, Point point);
  virtual void OnLButtonUp(uint32_t flags, Point point);
  virtual void OnMouseMove(uint32_t flags, Point point);

 private:
  std::vector<ToolButton> buttons_;
  int imageWidth_ = 17;
  int imageHeight_ = 17;
  DockSide side_ = DockSide::kTop;
  int resourceId_ = 0;
  int pressed_ = -1;
  int hover_ = -1;
  int dockOrder_ = 0;
};

class StatusBar : public Window {
 public:
  WindowKind Kind() const override { return WindowKind::kStatusBar; }
  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);

 private:
  std::string text_;
};

// The window that holds the child frames.
class MdiClient : public Window {
 public:
  WindowKind Kind() const override { return WindowKind::kMdiClient; }
  bool OnMessage(const Message& msg, int64_t& result) override;

 protected:
  void OnClientSizeChanged() override;
};

class MainFrame : public Window {
 public:
  MainFrame();
  ~MainFrame() override;
  WindowKind Kind() const override { return WindowKind::kMainFrame; }

  // Creates the frame, its document area and its status bar.
  bool CreateFrame(const Rect& rect, const std::string& caption);
  MdiClient* GetMdiClient() const { return mdiClient_.get(); }
  StatusBar* GetStatusBar() const { return statusBar_.get(); }

  // The menu bar (the frame owns it).
  void SetMenuBar(std::unique_ptr<Menu> bar);
  Menu* GetMenuBar() const { return menuBar_.get(); }
  // Tells the backend to show the menu bar again (after edits).
  void DrawMenuBar();
  // Before a popup opens: check marks and enabled states from the update handlers, recent files.
  void UpdateMenuPopup(Menu& popup);

  // Accelerators of the frame.
  void SetAccelerators(AcceleratorTable table) { accelerators_ = std::move(table); }
  const AcceleratorTable& Accelerators() const { return accelerators_; }

  // Child frames.
  ChildFrame* MDIGetActive(bool* maximized = nullptr) const;
  void MDIActivate(ChildFrame* child);
  void MDIMaximize(ChildFrame* child);
  void MDIRestore(ChildFrame* child);
  void MDIMinimize(ChildFrame* child);
  // Moves the child to the rectangle (document-area pixels) without activating it.
  void PlaceChild(ChildFrame* child, const Rect& rect);
  std::vector<ChildFrame*> ChildFrames() const;  // back to front
  View* GetActiveView() const;
  Document* GetActiveDocument() const;
  // Puts a new child frame into the document area (the frame is created here, the area owns it).
  bool AddChildFrame(std::unique_ptr<ChildFrame> child, const std::string& caption);
  void DestroyChildFrame(ChildFrame* child);

  // Toolbars (the frame owns them).
  ToolBar* AddToolBar(std::unique_ptr<ToolBar> bar, int resourceId, const std::string& title, DockSide side);
  const std::vector<std::unique_ptr<ToolBar>>& ToolBars() const { return toolBars_; }
  ToolBar* FindToolBar(int resourceId) const;
  void ShowToolBar(ToolBar* bar, bool show);
  void DockToolBar(ToolBar* bar, DockSide side);
  void RecalcLayout();
  // Stores which toolbars are shown and where in sections named after `profileName`.
  void SaveBarState(const std::string& profileName);
  void LoadBarState(const std::string& profileName);

  // Status text: the message pane shows it; the idle text returns when a menu or button is left.
  void SetMessageText(const std::string& text);
  void SetMessageTextForCommand(int id);
  void ShowIdleMessage() { SetMessageTextForCommand(kIdleMessageId); }
  // The status text of a command id; the default takes the framework's own texts.
  virtual std::string GetMessageString(int id);
  // The tool tip of a command id (empty: no tool tip).
  virtual std::string GetToolTipText(int id);
  // Writes the frame's title; the default: the application name, " - " and the active document's title.
  virtual void OnUpdateFrameTitle();

  // Context-help mode (Shift+F1): the next command chosen is not run but its help is asked for.
  bool InContextHelpMode() const { return helpMode_; }
  void EnterContextHelpMode();
  virtual void OnContextHelpFor(int id);

  // Routing: active view, its document, its frame, this frame, the application.
  bool RouteCommand(int id) override;
  bool RouteUpdate(CommandUI& ui) override;
  // Update of one command id through the routing; `ui.Enabled()` is false when nothing handles it.
  CommandUI UpdateCommand(int id);
  // Sets the toolbar buttons' pressed and enabled states from the update handlers.
  void UpdateToolBars();

  bool OnMessage(const Message& msg, int64_t& result) override;
  // Files dropped on the frame: each opens through the application's open, in order.
  void OnDropFiles(const std::vector<std::string>& paths);
  void QueueDroppedFiles(std::vector<std::string> paths);

  // Close: the save-changes question for every document, then the frame is destroyed.
  virtual void OnClose();
  // The pixels of the whole document area with every visible child frame's view in it.
  Canvas GrabDocumentArea() const;

 protected:
  void OnClientSizeChanged() override;
  void OnDestroying() override;

 private:
  void ApplyMaximized(ChildFrame* child);
  std::unique_ptr<MdiClient> mdiClient_;
  std::unique_ptr<StatusBar> statusBar_;
  std::unique_ptr<Menu> menuBar_;
  std::vector<std::unique_ptr<ChildFrame>> children_;  // back to front
  ChildFrame* active_ = nullptr;
  std::vector<std::unique_ptr<ToolBar>> toolBars_;
  AcceleratorTable accelerators_;
  bool helpMode_ = false;
  std::vector<std::vector<std::string>> droppedFiles_;
};

// ---------------------------------------------------------------------------------------------------
// The recent-file list.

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
  // Takes the next message (posted and input first, then paints, then due timers); false when none.
  bool NextMessage(Message& out);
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

// The framework's own status texts and tool tips for its command ids ("Ready" for the idle id).
std::string FrameworkPromptText(int id);
std::string FrameworkToolTipText(int id);
