// The backend: what makes the framework visible and brings it input.
#pragma once

#include "platform/profile.h"
#include "platform/window.h"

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
  // The main frame is to fill the screen (the toolkit's maximised state).
  virtual void OnShowMaximized(MainFrame&) {}
  virtual int MessageBox(const std::string& text, const std::string& caption, int type) = 0;
  virtual std::optional<std::string> FileDialog(const FileDialogRequest& request, int& filterIndex) = 0;
  // Waits for toolkit input (at most `timeoutMs`, -1 without limit) and moves it into the queue.
  // False when nothing can ever arrive (a headless run with nothing left to do).
  virtual bool WaitForInput(int timeoutMs) = 0;
  // Moves the toolkit input that is pending now into the queue without waiting; shows what was
  // painted meanwhile.
  virtual void PullPendingInput() {}
  // A press on the toolkit's own parts of the main window (kMsgNcLButtonDown and the like) that
  // pre-translation left: the toolkit handles it now.
  virtual void OnNonClientPress(const Message&) {}
  // Milliseconds since the program started.
  virtual uint32_t TickCount() = 0;
  virtual Profile& GetProfile() = 0;
  // True when the toolkit lays out the frames (Qt): the framework then takes the sizes the toolkit
  // reports instead of computing the document area and the views itself.
  virtual bool OwnsLayout() const { return false; }
};
