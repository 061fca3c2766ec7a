// Frames, toolbars, the status bar and the multiple-document main frame.
#pragma once

#include "platform/accelerators.h"
#include "platform/menu.h"
#include "platform/window.h"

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
