// The shell helpers' host backed by the running application: message boxes, file dialogs, status
// texts, cursors, posted commands and abort polling go through the framework.
#pragma once

#include "app/shell.h"

class Application;

class FrameworkShellHost : public ShellHost {
 public:
  explicit FrameworkShellHost(Application& app) : app_(app) {}
  void ShowStatusText(const std::string& text) override;
  int ShowMessage(const std::string& text, const std::string& caption) override;
  std::optional<std::string> RunFileDialog(bool open, int& filterIndex, const std::string& filter, const char* title,
                                           const char* initialName, const char* initialFolder) override;
  void SetWaitCursor(bool on) override;
  void SetCursorById(int cursorId) override;
  void PostCommand(int id) override;
  bool PollUserAbort() override;

 private:
  Application& app_;
};
